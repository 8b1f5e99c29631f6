// human_run.cpp -- the bot's frame with human hands: look, remember, plan from an older look, press when the hand can.
#include "bot/human_run.h"

#include "bot/planner.h"
#include "rules/game_record.h"
#include "rules/play_session.h"
#include "rules/stages.h"

namespace {
// Before the ants have been watched a player braces for the fastest pace of the game.
constexpr int kPaceGuessMs = 350;
constexpr int kSummaryLimitMs = 60 * 1000;  // the summary must give way to the next stage by then
constexpr int kSummaryKeyEveryMs = 250;     // a key press on the summary until it gives way

// Plays on from the start of `stage`, which the game is in.
HandRun PlayOn(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs, const HandsSettings& hands,
               KeyHand& hand, bool trace) {
    HandRun run;
    run.result.stage = stage;
    run.result.type = type;
    const GameRecord& record = game.Session().record;
    const int scoreBefore = record.score;
    run.bonusSeconds = record.stageBonusTime / 1000;
    Sight sight = LookAtGame(game.Session(), stage, game.Now());
    DelayedSight eyes(hands.reactionMs);
    eyes.See(sight);
    PaceWatch pace(kPaceGuessMs);
    Planner planner;
    planner.Trace(trace);
    planner.SetReactionMs(hands.reactionMs);
    planner.Begin(sight, kPaceGuessMs, frameMs);
    int lives = sight.lives;
    while (record.playTime < limitMs) {
        const Sight& late = eyes.Seen(game.Now());
        pace.Watch(late);
        const Sight seen = PlayersView(late, sight);
        planner.SetAntStepMs(pace.PaceMs());
        bool tapComment = false;
        SDLKey key = planner.Decide(seen, tapComment);
        if (tapComment) {
            if (hand.MayTap(game.Now())) game.Tap(key);
        } else {
            game.Hold(hand.Press(key, game.Now()));
        }
        game.RunFrame(frameMs);
        sight = LookAtGame(game.Session(), stage, game.Now());
        eyes.See(sight);
        if (sight.lives < lives) {
            run.result.livesLost += lives - sight.lives;
            planner.LifeLost();
        }
        lives = sight.lives;
        if (sight.stageWon || lives < 1 || !game.InPlay()) break;
    }
    game.Hold(hand.Press(SDLK_UNKNOWN, game.Now()));
    run.result.won = sight.stageWon && lives > 0;
    run.result.playMs = record.playTime;
    run.result.points = record.score - scoreBefore;
    run.result.bonusSecondsLeft = record.timeLeftSeconds;
    run.livesAfter = lives;
    run.score = record.score;
    return run;
}

// From a won stage to the start of the next: the flying points arrive, the
// summary comes up and a key press moves on. False if the game went elsewhere.
bool ThroughSummary(HeadlessGame& game, int frameMs, KeyHand& hand) {
    const Uint32 start = game.Now();
    Uint32 lastTry = start;
    while (game.InPlay()) {
        if (game.Now() - start > kSummaryLimitMs) return false;
        game.RunFrame(frameMs);
    }
    while (!game.InPlay()) {
        if (game.Now() - start > kSummaryLimitMs) return false;
        if (game.Now() - lastTry >= kSummaryKeyEveryMs && hand.MayTap(game.Now())) {
            lastTry = game.Now();
            game.Tap(SDLK_SPACE);
        }
        game.RunFrame(frameMs);
    }
    return true;
}
}  // namespace

HandRun PlayStageByHand(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs,
                        const HandsSettings& hands, bool trace) {
    KeyHand hand(hands);
    game.StartStage(stage, type);
    return PlayOn(game, stage, type, frameMs, limitMs, hands, hand, trace);
}

std::vector<HandRun> PlayCampaignByHand(HeadlessGame& game, int firstStage, GameType type, int frameMs, int limitMs,
                                        const HandsSettings& hands, bool trace) {
    std::vector<HandRun> runs;
    KeyHand hand(hands);
    game.StartStage(firstStage, type);
    for (int stage = firstStage; stage <= LastStage; ++stage) {
        runs.push_back(PlayOn(game, stage, type, frameMs, limitMs, hands, hand, trace));
        if (!runs.back().result.won || stage == LastStage) break;
        if (!ThroughSummary(game, frameMs, hand)) break;
    }
    return runs;
}
