// continue_codes.h -- the phrase shown after a completed section, per difficulty.
#ifndef SNUFFLEWICK_RULES_CONTINUE_CODES_H
#define SNUFFLEWICK_RULES_CONTINUE_CODES_H

#include "rules/game_record.h"

constexpr int kContinuePhraseCount = 16;
// Codes are shown after sections 1 to 8: the ninth section leads to the last.
constexpr int kSectionsWithCode = 8;

// Entry 1..16: 1..8 for Easy games after sections 1..8, 9..16 for the others.
// Any other entry gives "".
const char* ContinuePhrase(int entry);

// The entry shown after finishedSection (1..8) of a game of this type: Easy
// games use the first half of the table, every other game the second.
int ContinuePhraseEntry(GameType type, int finishedSection);

#endif
