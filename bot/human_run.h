// human_run.h -- stages and whole games played by the bot with a person's hands (human_hands.h).
#ifndef SNUFFLEWICK_BOT_HUMAN_RUN_H
#define SNUFFLEWICK_BOT_HUMAN_RUN_H

#include <vector>

#include "bot/headless_game.h"
#include "bot/human_hands.h"
#include "bot/stage_run.h"

struct HandRun {
    StageResult result;     // points: what this stage scored
    int bonusSeconds = 0;   // the stage's bonus time
    int livesAfter = 0;     // lives left when the stage ended
    int score = 0;          // the game's score when the stage ended
};

// One stage from its own start (a new game moved on to it, as the game's
// stage summary starts it), played until won, lost or limitMs of play.
HandRun PlayStageByHand(HeadlessGame& game, int stage, GameType type, int frameMs, int limitMs,
                        const HandsSettings& hands, bool trace = false);

// A whole game from firstStage (started as a continue code starts it: the
// difficulty's lives, no score) to the last stage or the last life, through
// every stage summary with a key press, lives, score and running power-ups
// carried over. One entry per stage played.
std::vector<HandRun> PlayCampaignByHand(HeadlessGame& game, int firstStage, GameType type, int frameMs, int limitMs,
                                        const HandsSettings& hands, bool trace = false);

#endif
