// continue_codes.h -- the phrase shown after a completed section, per difficulty.
#ifndef SNUFFLEWICK_RULES_CONTINUE_CODES_H
#define SNUFFLEWICK_RULES_CONTINUE_CODES_H

constexpr int kContinuePhraseCount = 16;

// Entry 1..16: 1..8 for Easy games after sections 1..8, 9..16 for the others.
const char* ContinuePhrase(int entry);

#endif
