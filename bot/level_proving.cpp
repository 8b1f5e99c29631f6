// level_proving.cpp -- one run of the bot on a level file's level.
#include "bot/level_proving.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bot/headless_game.h"
#include "rules/level_proof.h"

namespace {
constexpr double kGoodPlayerFactor = 1.3;  // as for the campaign: a good player is this much slower than the bot
constexpr int kMinBonusSeconds = 12;
constexpr int kEndingLimitMs = 10 * 1000;
}  // namespace

int SuggestBonusSeconds(int playMs) {
    int seconds = static_cast<int>(std::lround(kGoodPlayerFactor * playMs / 1000.0));
    return std::clamp(seconds, kMinBonusSeconds, kMaxLevelBonusSeconds);
}

LevelProving ProveLevel(const LevelFile& level, GameType type, int frameMs, int limitMs) {
    LevelProving proving;
    HeadlessGame game;
    proving.result = PlayLevel(game, std::make_shared<const LevelFile>(level), type, frameMs, limitMs);
    // The bot stops at the eaten queen; the game ends once her points have
    // flown to the score, and only then does the run record its win.
    for (int ms = 0; proving.result.won && game.InPlay() && ms < kEndingLimitMs; ms += frameMs) game.RunFrame(frameMs);
    if (game.TakeReplay(proving.replay)) {
        MarkAsPlayedOn(proving.replay, level);
        proving.haveReplay = true;
    }
    if (proving.result.won) proving.suggestedBonusSeconds = SuggestBonusSeconds(proving.result.playMs);
    return proving;
}
