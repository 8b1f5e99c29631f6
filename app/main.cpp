// main.cpp -- the program's entry: everything happens in RunGame.
//
// The program is also where the bot joins the game: the level editor's "prove
// with the bot" is handed the bot's player here, as the layers below the bot
// cannot call up into it.
#include "app/startup.h"
#include "bot/level_proving.h"
#include "screens/editor_mode.h"

namespace {
BotProving ProveWithTheBot(const LevelFile& level, GameType type) {
    LevelProving run = ProveLevel(level, type);
    return {run.result.won, run.result.playMs, run.suggestedBonusSeconds, run.replay, run.haveReplay};
}
}  // namespace

int main(int argc, char** argv) {
    SetLevelProver(ProveWithTheBot);
    return RunGame(argc, argv);
}
