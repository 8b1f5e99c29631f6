// frame_changes.cpp -- appending to the record of what the screen is to show anew.
#include "rules/frame_changes.h"

#include "playfield/tongue.h"
#include "rules/game_record.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"

namespace {
// Rule code reports every visible change through the small functions below, each of which appends
// one entry to a single shared list, so the list keeps the order of the calls. Cells and tongue
// pieces store only their coordinates. Labels, icon blink, tongue length and the stub's look are
// copied at the call, because the state behind them may move on before the list is drawn.
constexpr int kIconBlinkMs = 2000;  // icons blink in their last two seconds
constexpr int kBlinkCycleMs = 200;  // 100 ms on, 100 ms off

// The reference points into the vector, so fill in the entry before anything else is added: growth
// may move the storage.
FrameChange& Add(ChangeKind kind) {
    FrameChanges& changes = GetFrameChanges();
    changes.emplace_back();
    changes.back().kind = kind;
    return changes.back();
}

// The stub's look is read when it is drawn over, not when the record is.
FrameChange& AddWithStub(ChangeKind kind) {
    FrameChange& change = Add(kind);
    change.steel = IsPowerUpActive(SteelTongue);
    return change;
}
}  // namespace

FrameChanges& GetFrameChanges() {
    static FrameChanges changes;
    return changes;
}

HudValues CurrentHudValues() {
    const PlayState& play = GetPlayState();
    const GameRecord& record = GetGameRecord();
    // The division drops part seconds: 1999 ms shows as 1, and anything below 1000 ms as 0, which
    // hides the bonus label.
    return {play.sceneNumber, record.stage, record.score, play.lives, play.bonusTimer / 1000};
}

void ChangedCell(int x, int y) {
    FrameChange& change = Add(ChangeKind::Cell);
    change.x = x;
    change.y = y;
}

void ChangedTonguePiece(int x, int y) {
    FrameChange& change = Add(ChangeKind::TonguePiece);
    change.x = x;
    change.y = y;
}

// The path may grow again before the record is drawn.
void ChangedTongueHead() { Add(ChangeKind::TongueHead).count = static_cast<int>(GetTonguePath().size()); }
void ChangedWholeTongue() { AddWithStub(ChangeKind::WholeTongue); }
void ChangedAntCells() { Add(ChangeKind::AntCells); }
void ChangedHud() { Add(ChangeKind::Hud).hud = CurrentHudValues(); }
void ChangedBonusBox() { Add(ChangeKind::BonusBox).hud = CurrentHudValues(); }

int ShownPowerUpIcons() {
    const PlayState& play = GetPlayState();
    int shown = 0;
    for (int i = 0; i < kPowerUpKindCount; ++i) {
        int t = play.powerUpTimers[i];
        // Above 2000 ms an icon is steady. With 250 ms left, 250 % 200 = 50 is below 100, so it
        // shows; with 350 ms the remainder is 150, so it is hidden. A timer at 0 sets no bit.
        if (t > kIconBlinkMs || (t > 0 && t % kBlinkCycleMs < kBlinkCycleMs / 2)) shown |= 1 << i;
    }
    return shown;
}

void ChangedPowerUpIcons() { Add(ChangeKind::PowerUpIcons).count = ShownPowerUpIcons(); }

void ShowedPain() { AddWithStub(ChangeKind::PainPicture); }

void FlyingTextLeft(int x, int y, int w, int h) {
    FrameChange& change = Add(ChangeKind::FlyingTextLeft);
    change.x = x;
    change.y = y;
    change.w = w;
    change.h = h;
}

void FlyingTextsShown(int count) { Add(ChangeKind::FlyingTextsShown).count = count; }
void LoadedScenePicture(int scene) { Add(ChangeKind::ScenePicture).x = scene; }
void ChangedSceneGraphics(int scene) { Add(ChangeKind::SceneGraphics).x = scene; }

void ChangedPlayfield() {
    // The whole screen includes both stub and labels, so this entry carries both snapshots.
    FrameChange& change = AddWithStub(ChangeKind::Playfield);
    change.hud = CurrentHudValues();
}

void ShowedPauseBox() { Add(ChangeKind::PauseBox); }
void ShowedCommentBox(int comment) { Add(ChangeKind::CommentBox).count = comment; }
void ClosedMessageBox() { Add(ChangeKind::MessageBoxClosed); }
