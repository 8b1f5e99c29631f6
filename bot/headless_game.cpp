// headless_game.cpp -- the play mode's frame and keys on a session of the bot's own.
#include "bot/headless_game.h"

#include <utility>

#include <algorithm>

#include "rules/game_mode.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/stages.h"

namespace {
constexpr Uint32 kStartTicks = 50000;  // the clock a stage starts at
constexpr int kLongestFrameMs = 150;   // as the frame loop's clock caps a stalled frame
constexpr Uint32 kSummaryKeyGateMs = 500;  // the summary ignores keys for its first half second
constexpr int kTutorialStages = 2;
}  // namespace

void HeadlessGame::StartStage(int stage, GameType type) { Start(stage, type, nullptr); }

void HeadlessGame::StartLevel(std::shared_ptr<const LevelFile> level, GameType type) {
    Start(1, type, std::move(level));
}

void HeadlessGame::Start(int stage, GameType type, std::shared_ptr<const LevelFile> level) {
    keys_.clear();  // a player's hands are off the keys between stages
    held_ = SDLK_UNKNOWN;
    now_ = kStartTicks;
    StartGame(game_, type, stage, std::move(level));
    recorder_.Begin(type, stage);
    haveEnded_ = false;
    DiscardFrameRecords(game_);
    screen_ = Screen::Play;
    firstFrame_ = true;
    RunFrame(0);  // enters the play mode; no time passes
}

void HeadlessGame::Hold(SDLKey key) {
    if (key == held_) return;
    if (held_ != SDLK_UNKNOWN) keys_.push_back({held_, false});
    if (key != SDLK_UNKNOWN) keys_.push_back({key, true});
    held_ = key;
}

void HeadlessGame::Tap(SDLKey key) {
    Hold(SDLK_UNKNOWN);
    keys_.push_back({key, true});
    keys_.push_back({key, false});
}

void HeadlessGame::FinishFrame() {
    switch (NextPlayStep(game_)) {
        case PlayStep::Playing: return;
        case PlayStep::StageWon:
            EndStage(game_);
            screen_ = Screen::Summary;
            summarySince_ = now_;
            return;
        case PlayStep::GameEnded:
            EndGame(game_);
            haveEnded_ = recorder_.Finish(game_.record.won ? ReplayEnd::Won : ReplayEnd::GameOver, game_.record.score,
                                          game_.record.stage, ended_);
            screen_ = Screen::Elsewhere;
            return;
    }
}

void HeadlessGame::HandleKey(const KeyEvent& k) {
    if (screen_ == Screen::Summary) {
        if (!k.pressed || now_ - summarySince_ < kSummaryKeyGateMs) return;
        if (game_.play.gameType == GameTutorial && game_.record.stage > kTutorialStages) {
            screen_ = Screen::Elsewhere;  // the tutorial's last summary leads to the menu
            return;
        }
        ::StartStage(game_);
        MarkOverlaysForRedraw(game_);  // the play mode is entered and drawn anew
        screen_ = Screen::Play;
        return;
    }
    if (screen_ != Screen::Play) return;
    // As the play mode's key handlers: a press the game does not take now
    // changes nothing and is not followed by a look.
    PlayInput input;
    if (PlayInputOfKey(k.key, k.pressed, game_, input)) {
        bool taken = ApplyPlayInput(game_, input);
        if (taken) recorder_.Input(input);
        if (!taken && k.pressed) return;
    } else if (k.pressed && !TakesEveryPlayKey(game_)) {
        return;
    }
    FinishFrame();
}

void HeadlessGame::RunFrame(int frameMs) {
    now_ += static_cast<Uint32>(frameMs);
    // The frame loop's first frame is always of no time.
    int dt = firstFrame_ ? 0 : std::min(frameMs, kLongestFrameMs);
    firstFrame_ = false;
    if (screen_ == Screen::Play) {
        recorder_.Frame(dt);
        RunPlayFrame(game_, dt);
        FinishFrame();
    }
    for (const KeyEvent& k : keys_) HandleKey(k);
    keys_.clear();
    DiscardFrameRecords(game_);
}

bool HeadlessGame::TakeReplay(Replay& replay) {
    if (recorder_.Finish(ReplayEnd::Quit, game_.record.score, game_.record.stage, replay)) return true;
    if (!haveEnded_) return false;
    replay = ended_;
    return true;
}
