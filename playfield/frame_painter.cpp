// frame_painter.cpp -- each kind of recorded change drawn the way the play screen shows it.
#include "playfield/frame_painter.h"

#include "gfx/font.h"
#include "playfield/hud.h"
#include "playfield/level_map.h"
#include "playfield/map_renderer.h"
#include "playfield/playfield_graphics.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"

namespace {
// Texts that start flying later in the frame are first drawn in the next one.
void DrawFlyingTexts(SDL_Surface* screen, const PlaySession& session, int count) {
    const std::vector<FlyingText>& texts = session.flyingTexts;
    // The count comes from the recorded change, so the loop stops there even if the list has grown
    // since; the size test covers a list that is now shorter.
    for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
        const FlyingText& f = texts[i];
        DrawText(screen, f.x, f.y, f.text.c_str());
        // A text can fly over the top band. Without this call DrawPowerUpIcons would believe the
        // icons beneath it still intact and skip them.
        ForgetPowerUpIcons(f.x, f.y, f.width, f.height);
    }
}

void DrawCommentBox(SDL_Surface* screen, const PlaySession& session, int comment) {
    const CommentList& comments = session.comments;
    // Comments count from 1, so comment 1 is index 0. A 0 becomes -1 and wraps to a huge size_t,
    // which fails the size test and gives a box with an empty text.
    size_t k = static_cast<size_t>(comment - 1);
    ShowCommentBox(screen, k < comments.size() ? comments[k].c_str() : "");
}

// The fields of a change mean different things by kind: count is a number of texts, an icon bit
// mask or a comment number, and x is a cell, a pixel or the argument of the scene loaders.
void Paint(SDL_Surface* screen, const PlaySession& session, const FrameChange& c) {
    switch (c.kind) {
        case ChangeKind::Cell: RenderTile(screen, c.x, c.y); break;
        case ChangeKind::TonguePiece: DrawTongueCell(screen, c.x, c.y); break;
        case ChangeKind::TongueHead: DrawTongueHead(screen, c.count); break;
        case ChangeKind::WholeTongue: RedrawTongue(screen, c.steel); break;
        case ChangeKind::AntCells: RedrawAntCells(screen); break;
        case ChangeKind::Hud: UpdateHud(screen, c.hud); break;
        case ChangeKind::BonusBox: UpdateBonusBox(screen, c.hud.bonusSeconds); break;
        case ChangeKind::PowerUpIcons: DrawPowerUpIcons(screen, c.count); break;
        case ChangeKind::PainPicture: DrawPainedHead(screen, c.steel); break;
        case ChangeKind::FlyingTextLeft: RedrawPlayfieldRect(screen, c.x, c.y, c.w, c.h, nullptr, true); break;
        case ChangeKind::FlyingTextsShown: DrawFlyingTexts(screen, session, c.count); break;
        case ChangeKind::ScenePicture: LoadScenePicture(c.x); break;
        case ChangeKind::SceneGraphics: SetUpSceneGraphics(c.x); break;
        case ChangeKind::Playfield: RedrawPlayfield(screen, c.hud, c.steel); break;
        case ChangeKind::PauseBox: ShowPauseBox(screen); break;
        case ChangeKind::CommentBox: DrawCommentBox(screen, session, c.count); break;
        case ChangeKind::MessageBoxClosed: CloseMessageBox(screen); break;
    }
}
}  // namespace

void PaintFrameChanges(SDL_Surface* screen, PlaySession& session) {
    // RenderTile and most of the other painters get no session argument, so this one must be made
    // current before the first change is drawn.
    ShowSession(&session);
    FrameChanges& changes = session.changes;
    for (const FrameChange& change : changes) Paint(screen, session, change);
    // Left in place, the same changes would be painted again at the next call.
    changes.clear();
}
