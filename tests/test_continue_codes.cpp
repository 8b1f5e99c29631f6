// test_continue_codes.cpp -- the continue phrases: their form, and which one a game is shown.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/continue_codes.h"

namespace {
int WordCount(const std::string& phrase) {
    int words = 0;
    for (size_t i = 0; i < phrase.size(); ++i) words += phrase[i] != ' ' && (i == 0 || phrase[i - 1] == ' ');
    return words;
}

// Lower-case letters and single spaces between words, nothing else.
bool IsWellFormed(const std::string& phrase) {
    if (phrase.empty() || phrase.front() == ' ' || phrase.back() == ' ') return false;
    if (phrase.find("  ") != std::string::npos) return false;
    for (char ch : phrase) {
        if (ch != ' ' && (ch < 'a' || ch > 'z')) return false;
    }
    return true;
}
}  // namespace

TEST(ContinueCodes, EverySixteenPhrasesAreDistinctAndOfTheGivenForm) {
    std::set<std::string> seen;
    for (int entry = 1; entry <= kContinuePhraseCount; ++entry) {
        std::string phrase = ContinuePhrase(entry);
        SCOPED_TRACE("entry " + std::to_string(entry) + ": '" + phrase + "'");
        EXPECT_TRUE(IsWellFormed(phrase));
        EXPECT_GE(phrase.size(), 8u);
        EXPECT_LE(phrase.size(), 17u);
        EXPECT_GE(WordCount(phrase), 1);
        EXPECT_LE(WordCount(phrase), 4);
        seen.insert(phrase);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kContinuePhraseCount));
}

TEST(ContinueCodes, EntriesOutsideTheTableGiveNoPhrase) {
    EXPECT_STREQ(ContinuePhrase(0), "");
    EXPECT_STREQ(ContinuePhrase(kContinuePhraseCount + 1), "");
    EXPECT_STREQ(ContinuePhrase(-3), "");
}

struct EntryCase {
    GameType type;
    int finishedSection;
    int entry;
};

class ContinueEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ContinueEntryTest, EasyGamesUseTheFirstHalfEveryOtherGameTheSecond) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(ContinuePhraseEntry(c.type, c.finishedSection), c.entry);
}

INSTANTIATE_TEST_SUITE_P(Halves, ContinueEntryTest,
                         ::testing::Values(EntryCase{GameEasy, 1, 1}, EntryCase{GameEasy, 8, 8},
                                           EntryCase{GameNormal, 1, 9}, EntryCase{GameNormal, 8, 16},
                                           EntryCase{GameTutorial, 3, 11}));
