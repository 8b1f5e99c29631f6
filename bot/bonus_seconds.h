// bonus_seconds.h -- each stage's bonus time proposed from how long the bot takes over it.
#ifndef SNUFFLEWICK_BOT_BONUS_SECONDS_H
#define SNUFFLEWICK_BOT_BONUS_SECONDS_H

#include <string>
#include <vector>

struct BonusProposal {
    std::string table;     // stage, the level's bonus seconds before, the bot's times, the proposal
    bool allWon = true;    // every run won its stage
};

// Plays every stage on both difficulties at four frame lengths (eight runs
// each: the bot takes other paths at other frame rates) and proposes
// bonusSeconds = 1.3 x the median time, rounded, at least a floor a human can
// reach; the bonus stage keeps its own (its timer is the stage's clock).
BonusProposal ProposeBonusSeconds(const std::vector<int>& stages, int jobs, int limitMs);

#endif
