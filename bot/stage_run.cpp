// stage_run.cpp -- the bot's frame: look, decide, press, and one frame of the real game.
#include "bot/stage_run.h"

#include <utility>

#include "bot/planner.h"
#include "bot/sight.h"
#include "rules/play_session.h"
#include "rules/stages.h"

namespace {
// Plays the game as StartStage or StartLevel left it, at stage.
StageResult PlayStarted(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs, bool trace) {
    StageResult result;
    result.stage = stage;
    result.type = type;
    // The look taken before the loop gives the planner its starting state and sets the life count
    // that later frames are compared with.
    Sight sight = LookAtGame(game.Session(), stage, game.Now());
    Planner planner;
    planner.Trace(trace);
    int difficulty = type == GameEasy ? DifficultyEasy : DifficultyNormal;
    planner.Begin(sight, AntStepPeriodFor(difficulty, stage), frameMs);
    int lives = sight.lives;
    const GameRecord& record = game.Session().record;
    // The limit is tested before a frame, so the last one may carry play time past limitMs; with a
    // limit of 0 no frame runs.
    while (record.playTime < limitMs) {
        bool tapComment = false;
        SDLKey key = planner.Decide(sight, tapComment);
        if (tapComment) game.Tap(key);
        else game.Hold(key);
        game.RunFrame(frameMs);
        sight = LookAtGame(game.Session(), stage, game.Now());
        // Lives are compared frame by frame, so a gained life hides no later loss: 3, 4, 3 counts
        // one lost, though start and end agree.
        if (sight.lives < lives) {
            result.livesLost += lives - sight.lives;
            planner.LifeLost();
        }
        lives = sight.lives;
        if (sight.stageWon || lives < 1 || !game.InPlay()) break;
    }
    game.Hold(SDLK_UNKNOWN);
    // A stage won in the same frame that takes the last life counts as lost, and running into the
    // limit leaves this false too.
    result.won = sight.stageWon && lives > 0;
    result.playMs = record.playTime;
    result.points = record.score;
    result.bonusSecondsLeft = record.timeLeftSeconds;
    return result;
}
}  // namespace

StageResult PlayStage(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs, bool trace) {
    game.StartStage(stage, type);
    return PlayStarted(game, stage, type, frameMs, limitMs, trace);
}

StageResult PlayLevel(HeadlessGame& game, std::shared_ptr<const LevelFile> level, GameType type, int frameMs,
                      int limitMs, bool trace) {
    game.StartLevel(std::move(level), type);
    // A level has no stage number of its own, so it runs as stage 1, which also picks the ant step
    // period.
    return PlayStarted(game, 1, type, frameMs, limitMs, trace);
}
