// continue_codes.h -- the phrase shown after a completed section, per difficulty.
#ifndef SNUFFLEWICK_RULES_CONTINUE_CODES_H
#define SNUFFLEWICK_RULES_CONTINUE_CODES_H

#include <string>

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

// A typed phrase with its letters in lower case, every run of blanks made one
// space and the blanks at both ends dropped: how a typed code is compared.
std::string NormalisedPhrase(const std::string& typed);

// Where a typed code resumes: the section to start (2..9) and the game type.
struct ContinuePoint {
    int section;
    GameType type;
};

// The entry (1..16) whose phrase the typed text is, compared as normalised;
// 0 when it is none of them.
int FindContinuePhrase(const std::string& typed);

// Where the typed code resumes a game; false when it is no code, or when the
// section it leads to lies beyond the last stage of the game.
bool FindContinuePoint(const std::string& typed, ContinuePoint& point);

#endif
