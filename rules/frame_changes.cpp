// frame_changes.cpp -- appending to the record of what the screen is to show anew.
#include "rules/frame_changes.h"

#include "playfield/tongue.h"
#include "rules/game_record.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"

namespace {
constexpr int kIconBlinkMs = 2000;  // icons blink in their last two seconds
constexpr int kBlinkCycleMs = 200;  // 100 ms on, 100 ms off

// Appends an entry with every field but kind at its default, for the caller to fill in. The
// reference holds only until the next append, which may move the vector's storage.
FrameChange& Add(PlaySession& session, ChangeKind kind) {
    FrameChanges& changes = session.changes;
    changes.emplace_back();
    changes.back().kind = kind;
    return changes.back();
}

// The stub's look is read when it is drawn over, not when the record is.
FrameChange& AddWithStub(PlaySession& session, ChangeKind kind) {
    FrameChange& change = Add(session, kind);
    change.steel = IsPowerUpActive(session, SteelTongue);
    return change;
}
}  // namespace

HudValues CurrentHudValues(const PlaySession& session) {
    const PlayState& play = session.play;
    const GameRecord& record = session.record;
    // The values follow the field order of HudValues. The timer is cut to whole seconds, so its
    // last 999 ms already give 0, which hides the bonus label.
    return {play.sceneNumber, record.stage, record.score, play.lives, play.bonusTimer / 1000};
}

// Stores the place and not the tile, so it may be called before or after the map is changed, as
// long as both happen before drawing.
void ChangedCell(PlaySession& session, int x, int y) {
    FrameChange& change = Add(session, ChangeKind::Cell);
    change.x = x;
    change.y = y;
}

void ChangedTonguePiece(PlaySession& session, int x, int y) {
    FrameChange& change = Add(session, ChangeKind::TonguePiece);
    change.x = x;
    change.y = y;
}

// The path may grow again before the record is drawn.
void ChangedTongueHead(PlaySession& session) { Add(session, ChangeKind::TongueHead).count = static_cast<int>(session.tongue.size()); }
void ChangedWholeTongue(PlaySession& session) { AddWithStub(session, ChangeKind::WholeTongue); }
void ChangedAntCells(PlaySession& session) { Add(session, ChangeKind::AntCells); }
// The numbers are copied here, so call this after changing the score, lives or stage.
void ChangedHud(PlaySession& session) { Add(session, ChangeKind::Hud).hud = CurrentHudValues(session); }
void ChangedBonusBox(PlaySession& session) { Add(session, ChangeKind::BonusBox).hud = CurrentHudValues(session); }

int ShownPowerUpIcons(const PlaySession& session) {
    const PlayState& play = session.play;
    int shown = 0;
    for (int i = 0; i < kPowerUpKindCount; ++i) {
        int t = play.powerUpTimers[i];
        // Steady above 2000 ms; below that, shown in the lower half of each 200 ms cycle. At 1950
        // ms the remainder is 150 and the icon is hidden, at 1890 it is 90 and the icon shows. A
        // timer at 0 shows nothing.
        if (t > kIconBlinkMs || (t > 0 && t % kBlinkCycleMs < kBlinkCycleMs / 2)) shown |= 1 << i;
    }
    return shown;
}

// count holds a bit mask here, not a number of icons: kinds 0 and 2 showing give 5.
void ChangedPowerUpIcons(PlaySession& session) { Add(session, ChangeKind::PowerUpIcons).count = ShownPowerUpIcons(session); }

void ShowedPain(PlaySession& session) { AddWithStub(session, ChangeKind::PainPicture); }

// Needs the rectangle the text covers before it moves, which is why UpdateFlyingTexts calls this
// ahead of each advance.
void FlyingTextLeft(PlaySession& session, int x, int y, int w, int h) {
    FrameChange& change = Add(session, ChangeKind::FlyingTextLeft);
    change.x = x;
    change.y = y;
    change.w = w;
    change.h = h;
}

// count refers to the front of the session's text list, so it is taken after arrived texts have
// been removed.
void FlyingTextsShown(PlaySession& session, int count) { Add(session, ChangeKind::FlyingTextsShown).count = count; }
void LoadedScenePicture(PlaySession& session, int scene) { Add(session, ChangeKind::ScenePicture).x = scene; }
void ChangedSceneGraphics(PlaySession& session, int scene) { Add(session, ChangeKind::SceneGraphics).x = scene; }

// Carries both the stub's look and the label numbers, since a full redraw shows them all and
// either may change before it is drawn.
void ChangedPlayfield(PlaySession& session) {
    FrameChange& change = AddWithStub(session, ChangeKind::Playfield);
    change.hud = CurrentHudValues(session);
}

void ShowedPauseBox(PlaySession& session) { Add(session, ChangeKind::PauseBox); }
void ShowedCommentBox(PlaySession& session, int comment) { Add(session, ChangeKind::CommentBox).count = comment; }
void ClosedMessageBox(PlaySession& session) { Add(session, ChangeKind::MessageBoxClosed); }
