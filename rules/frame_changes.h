// frame_changes.h -- what the rules changed on the play screen, in the order it happened.
//
// Rule code changes state only: the live map, the play state, the game record.
// Whatever a player would see change is appended here as it happens, and the
// play mode draws the whole record once the rules of the frame have run
// (playfield/frame_painter.h), so the rules also run with no screen at all.
// Cells and tongue pieces are drawn as the map and the path stand when the
// record is drawn; a change whose picture would differ by then (a label's
// number, an icon's blink, the stub's look) carries what it showed.
#ifndef SNUFFLEWICK_RULES_FRAME_CHANGES_H
#define SNUFFLEWICK_RULES_FRAME_CHANGES_H

#include <cstdint>
#include <vector>

// The four main labels of the top band and the bonus timer's whole seconds.
struct HudValues {
    int scene = 0;
    int stage = 0;
    int score = 0;
    int lives = 0;
    int bonusSeconds = 0;  // 0: the bonus label is not shown
};

enum class ChangeKind : uint8_t {
    Cell,              // cell (x, y) of the live map
    TonguePiece,       // the tongue piece of cell (x, y), whatever the cell holds
    TongueHead,        // the last two pieces of the path when it was count cells long
    WholeTongue,       // the stub (steel) and every piece of the path
    AntCells,          // every ant and power-ant cell
    Hud,               // the four main labels show hud
    BonusBox,          // the bonus label shows hud.bonusSeconds
    PowerUpIcons,      // icon i shown where bit i of count is set
    PainPicture,       // the head in pain, then the stub (steel)
    FlyingTextLeft,    // a flying text left the rectangle (x, y, w, h)
    FlyingTextsShown,  // the first count flying texts are drawn where they are
    ScenePicture,      // scene x's picture is loaded (once for the whole run)
    SceneGraphics,     // the play pictures are composed for scene x
    Playfield,         // the whole play screen, its labels showing hud
    PauseBox,
    CommentBox,        // the level's comment number count
    MessageBoxClosed,
};

struct FrameChange {
    ChangeKind kind = ChangeKind::Cell;
    int x = 0, y = 0, w = 0, h = 0;  // a cell, a scene number or a screen rectangle
    int count = 0;
    bool steel = false;              // the stub is drawn in steel
    HudValues hud;
};

using FrameChanges = std::vector<FrameChange>;
struct PlaySession;

// What the labels show for the game as it stands.
HudValues CurrentHudValues(const PlaySession& session);
// Bit i set: the icon of power-up kind i is showing now, steady or in the
// visible half of its blink.
int ShownPowerUpIcons(const PlaySession& session);

void ChangedCell(PlaySession& session, int x, int y);
void ChangedTonguePiece(PlaySession& session, int x, int y);
void ChangedTongueHead(PlaySession& session);
void ChangedWholeTongue(PlaySession& session);
void ChangedAntCells(PlaySession& session);
void ChangedHud(PlaySession& session);
void ChangedBonusBox(PlaySession& session);
void ChangedPowerUpIcons(PlaySession& session);
void ShowedPain(PlaySession& session);
void FlyingTextLeft(PlaySession& session, int x, int y, int w, int h);
void FlyingTextsShown(PlaySession& session, int count);
void LoadedScenePicture(PlaySession& session, int scene);
void ChangedSceneGraphics(PlaySession& session, int scene);
void ChangedPlayfield(PlaySession& session);
void ShowedPauseBox(PlaySession& session);
void ShowedCommentBox(PlaySession& session, int comment);
void ClosedMessageBox(PlaySession& session);

#endif
