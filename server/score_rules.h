// score_rules.h -- what a posted score may be, and how a stored one is shown.
#ifndef SNUFFLEWICK_SERVER_SCORE_RULES_H
#define SNUFFLEWICK_SERVER_SCORE_RULES_H

#include <cstdint>
#include <string>
#include <vector>

// The highest score a 50-stage game can reach. One play of a stage pays at
// most what its 50 x 28 cells can hold: every cell a token (30 points each in
// a Normal game, the dearest thing a cell can hold) is 42,000, with the queen
// (20), the Ants Cleared Bonus (200), 25 hatched ants (125) and a time bonus
// of up to 300 s at 15 points a second (4,500): under 47,000 a stage, under
// 2.35 million for 50 stages. The real stages pay far less: one perfect pass
// through all 50 (every creature, every token, the whole time bonus) is about
// 97,000. A lost life plays the stage again with its ants and tokens back, so
// the ceiling leaves room for a hundred such passes; no real game comes near
// it, and it stays below 2^24, the range the rank tallies are built for.
constexpr int64_t kScoreCeiling = 10000000;
constexpr int kStageCount = 50;
constexpr int kNameMaxCharacters = 20;
constexpr int kTopListMax = 100;

enum class Difficulty { Easy, Normal };

struct NewScore {
    std::string name;  // already trimmed and checked
    int64_t score = 0;
    int stage = 0;
    Difficulty difficulty = Difficulty::Normal;
    int64_t postedMs = 0;  // ms since 1970-01-01 UTC, by the clock of the service that took it
    // The client's network ("203.0.113.0/24", "2001:db8:1:2::/64") whose posts
    // the rate limit counts, in the store, over every process sharing it;
    // empty: not counted.
    std::string network;
    std::vector<uint8_t> replay;  // the file that proved the score; empty: none
};

// Trims ASCII blanks from both ends into `trimmed` and checks the game's name
// rules: valid UTF-8, 1 to 20 characters, no ';' (the settings file's comment
// mark), no control characters (C0, DEL, C1), no text-direction controls, and
// at least one character that is not a space or invisible (a name of only
// U+200B, U+00A0, U+3000 or a byte-order mark looks empty). Returns "" when
// the name is good, otherwise the reason.
std::string CheckName(const std::string& raw, std::string& trimmed);

// The text the high-score screen shows after the score: "Stage 12, Normal".
std::string ExtraText(int stage, Difficulty difficulty);
const char* DifficultyName(Difficulty difficulty);  // "easy" / "normal", as posted
bool ParseDifficulty(const std::string& text, Difficulty& out);

// "2026-12-18T18:40:00Z" for a time in ms since 1970-01-01 UTC.
std::string IsoTimeUtc(int64_t ms);

#endif
