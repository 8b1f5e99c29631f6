// end_game_mode.cpp -- the end-of-game screen: music, picture, and the way on.
#include "screens/end_game_mode.h"

#include <string>
#include <utility>

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "core/clock.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "screens/replay_mode.h"
#include "screens/replay_shelf.h"
#include "screens/stage_summary_mode.h"

namespace {
constexpr const char* kPicture = "endgame.png";
constexpr int kSoundFadeMs = 1000;


// The game's figures stand in the empty evening sky at the top right.
constexpr int kFiguresLeft = 520;
constexpr int kFiguresRight = 720;
constexpr int kFiguresTop = 150;
constexpr int kFiguresStep = 24;

}  // namespace

// Starts the half-second wait that Update measures. The mode object is one static instance used
// for every game, so done_ must be cleared here, or the prompts of an earlier game would show at
// once and keys would pass without a wait.
void EndGameMode::Enter() {
    g_sound->FadeOutAllSounds(kSoundFadeMs);
    done_ = false;
    startTime_ = GetTicks();
    PlayMusicPiece(GetGameRecord().won ? Sound::WinGame : Sound::LoseGame, true);
    picture_ = GetImage(kPicture);
}

Mode* EndGameMode::Update(SDL_Surface* screen, int) {
    // Once the wait is over nothing more is drawn from here, so the prompts are painted a single
    // time.
    if (done_) return this;
    if (GetTicks() - startTime_ < kKeyGateMs) return this;
    // Set before Redraw, which leaves the prompts out while it is false.
    done_ = true;
    Redraw(screen);
    return this;
}

void EndGameMode::Redraw(SDL_Surface* screen) {
    if (!picture_) picture_ = GetImage(kPicture);
    picture_->Draw(screen, 0, 0);
    DrawGameFigures(screen);
    if (!done_) return;
    // The same replay test guards the W key in KeyDown, so the hint shows only when there is a
    // game to watch.
    if (LastGameReplay()) DrawCentredColorText(screen, 18, ColorWhite(), 551, GetExtraText(ExtraWatchGame));
    DrawCentredColorText(screen, 18, ColorWhite(), 575, GetText(TextPressAnyKey));
}

void EndGameMode::DrawGameFigures(SDL_Surface* screen) const {
    const GameRecord& record = GetGameRecord();
    DrawCentredColorText(screen, 32, ColorYellow(), 28, GetText(TextThanksForPlaying));
    DrawCentredColorText(screen, 24, ColorWhite(), 70,
                         (GetText(TextLabelTotalScore) + IntToString(record.score)).c_str());
    const std::pair<int, std::string> rows[] = {
        {TextLabelHighestStage, IntToString(record.stage)},
        {TextLabelTime, TimeToString(record.totalPlayTime / 1000)},
        {TextLabelAnts, IntToString(record.totalAnts)},
        {TextLabelTokens, IntToString(record.totalTokens)},
        {TextLabelPowerUps, IntToString(record.totalPowerUps)},
    };
    int y = kFiguresTop;
    for (const auto& row : rows) {
        DrawColorText(screen, 18, ColorWhite(), kFiguresLeft, y, GetText(row.first));
        // Right-aligned by its measured width: a value 40 pixels wide starts at 680 and ends at
        // 720. The five rows stand at y 150, 174, 198, 222 and 246.
        DrawColorText(screen, 18, ColorWhite(), kFiguresRight - TextWidth(18, row.second), y, row.second.c_str());
        y += kFiguresStep;
    }
}

Mode* EndGameMode::KeyDown(SDL_Surface*, SDLKey key, int, int) {
    if (!done_) return this;
    // If the replay does not start, W falls through and leads on like any other key.
    if (key == SDLK_w && LastGameReplay() && GetReplayMode()->Start(*LastGameReplay(), this)) return GetReplayMode();
    int score = GetGameRecord().score;
    if (!GetLocalScores().IsHighScore(score)) return GetMenuMode();
    // The score is handed over before the name entry becomes the current mode.
    GetNameEntryMode()->SetScore(score);
    return GetNameEntryMode();
}

EndGameMode* GetEndGameMode() {
    static EndGameMode mode;
    return &mode;
}
