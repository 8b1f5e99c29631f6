// end_game_mode.cpp -- the end-of-game screen: music, picture, and the way on.
#include "screens/end_game_mode.h"

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "core/clock.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "rules/game_record.h"
#include "screens/high_score_mode.h"
#include "screens/name_entry_mode.h"

namespace {
constexpr const char* kPicture = "endgame.png";
constexpr const char* kWinMusic = "sound/sndWinGame.ogg";
constexpr const char* kLoseMusic = "sound/sndLoseGame.ogg";
constexpr int kSoundFadeMs = 1000;
}  // namespace

void EndGameMode::ClearTotals() {
    totalPlayTime_ = totalTokens_ = totalPowerUps_ = totalAnts_ = 0;
}

void EndGameMode::AddStageTotals() {
    const GameRecord& record = GetGameRecord();
    totalPlayTime_ += record.playTime;
    totalTokens_ += record.tokens;
    totalPowerUps_ += record.powerUps;
    totalAnts_ += record.ants;
}

void EndGameMode::Enter() {
    g_sound->FadeOutAllSounds(kSoundFadeMs);
    done_ = false;
    startTime_ = GetTicks();
    g_sound->PlayMusic(GetGameRecord().won ? kWinMusic : kLoseMusic, true);
    picture_ = GetImage(kPicture);
}

Mode* EndGameMode::Update(SDL_Surface* screen) {
    if (done_) return this;
    if (GetTicks() - startTime_ < kKeyGateMs) return this;
    done_ = true;
    Redraw(screen);
    return this;
}

void EndGameMode::Redraw(SDL_Surface* screen) {
    picture_->Draw(screen, 0, 0);
}

Mode* EndGameMode::KeyDown(SDL_Surface*, SDLKey, int, int) {
    if (!done_) return this;
    int score = GetGameRecord().score;
    if (!GetHighScoreMode()->IsHighScore(score)) return GetMenuMode();
    GetNameEntryMode()->SetScore(score);
    return GetNameEntryMode();
}

EndGameMode* GetEndGameMode() {
    static EndGameMode mode;
    return &mode;
}
