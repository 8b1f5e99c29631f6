// test_continue_codes.cpp -- the continue phrases: their form, and which one a game is shown.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/continue_codes.h"
#include "rules/stages.h"

namespace {
// A word is counted at each non-space character that opens the phrase or follows a space, so runs
// of spaces add nothing and an empty phrase gives 0. In "red dust storm" the hits are at indexes
// 0, 4 and 9, giving 3.
int WordCount(const std::string& phrase) {
    int words = 0;
    for (size_t i = 0; i < phrase.size(); ++i) words += phrase[i] != ' ' && (i == 0 || phrase[i - 1] == ' ');
    return words;
}

// Lower-case letters and single spaces between words, nothing else.
bool IsWellFormed(const std::string& phrase) {
    // The empty test has to come first: front() and back() on an empty string are undefined.
    if (phrase.empty() || phrase.front() == ' ' || phrase.back() == ' ') return false;
    if (phrase.find("  ") != std::string::npos) return false;
    for (char ch : phrase) {
        if (ch != ' ' && (ch < 'a' || ch > 'z')) return false;
    }
    return true;
}
}  // namespace

// Entries count from 1, not 0. The set swallows repeats, so two equal phrases would leave it
// smaller than kContinuePhraseCount.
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

// An entry below 1 or past the end must give an empty string, not null: EXPECT_STREQ tells the two
// apart, and other tests here build a std::string straight from the result.
TEST(ContinueCodes, EntriesOutsideTheTableGiveNoPhrase) {
    EXPECT_STREQ(ContinuePhrase(0), "");
    EXPECT_STREQ(ContinuePhrase(kContinuePhraseCount + 1), "");
    EXPECT_STREQ(ContinuePhrase(-3), "");
}

// One row of the mapping from a game's type and finished section to a table entry. Easy games use
// the section itself, the others add 8: normal section 1 gives 9, tutorial section 3 gives 11.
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

// ---- typed codes -------------------------------------------------------------

struct TypedCase {
    const char* typed;
    int entry;  // 0: no code
};

class TypedCodeTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCodeTest, LetterCaseAndBlanksDoNotMatterAnythingElseDoes) {
    EXPECT_EQ(FindContinuePhrase(GetParam().typed), GetParam().entry) << "'" << GetParam().typed << "'";
}

// Tabs count as blanks just as spaces do, so " \tzebra \t stripes\t" is still entry 1. Blanks may
// be stretched between words but neither dropped nor added inside one.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedCodeTest,
    ::testing::Values(TypedCase{"zebra stripes", 1}, TypedCase{"ZEBRA STRIPES", 1}, TypedCase{"Zebra Stripes", 1},
                      TypedCase{"zEbRa sTrIpEs", 1}, TypedCase{"zebra    stripes", 1},
                      TypedCase{"   zebra stripes   ", 1}, TypedCase{" \tzebra \t stripes\t", 1},
                      TypedCase{"red dust storm", 8}, TypedCase{"red  dust   storm", 8},
                      TypedCase{"lion pride roars", 9}, TypedCase{"Rover Tracks", 16},
                      // Not codes: blanks inside a word, a word short or too many, empty input.
                      TypedCase{"zebrastripes", 0}, TypedCase{"zeb ra stripes", 0}, TypedCase{"zebra stripe", 0},
                      TypedCase{"zebra stripes x", 0}, TypedCase{"stripes zebra", 0}, TypedCase{"zebra", 0},
                      TypedCase{"", 0}, TypedCase{"      ", 0}, TypedCase{"zebra_stripes", 0},
                      TypedCase{"zebra stripes.", 0}));

// Punctuation and digits pass through unchanged, which is why "zebra_stripes" and "zebra stripes."
// fail to match a phrase made of letters and single spaces.
TEST(ContinueCodes, NormalisingLowersLettersAndSqueezesBlanks) {
    EXPECT_EQ(NormalisedPhrase("  Bat   ROOST "), "bat roost");
    EXPECT_EQ(NormalisedPhrase("a\t\tb"), "a b");
    EXPECT_EQ(NormalisedPhrase("   "), "");
    EXPECT_EQ(NormalisedPhrase("Sphinx-Riddle 2"), "sphinx-riddle 2");
}

// Every code the summary shows resumes the same difficulty at the next section,
// once the game has that many stages.
TEST(ContinueCodes, EveryShownCodeResumesItsDifficultyAtTheNextSection) {
    // Tutorial games are left out because they share the second half of the table with normal
    // games, so a phrase from that half cannot lead back to the tutorial type.
    for (GameType type : {GameEasy, GameNormal}) {
        for (int section = 1; section <= kSectionsWithCode; ++section) {
            std::string shown = ContinuePhrase(ContinuePhraseEntry(type, section));
            SCOPED_TRACE(shown);
            // The starting values are ones no expected result has: section -1, and a type the loop
            // does not use. A call that returned true without filling in the point would therefore
            // fail below.
            ContinuePoint point = {-1, GameTutorial};
            bool resumes = FindContinuePoint(shown, point);
            // The last sections may have a phrase although no stage follows them. Such a phrase
            // must be refused, and the checks on the point are skipped because there is nothing to
            // resume.
            if (FirstStageOfSection(section + 1) > LastStage) {
                EXPECT_FALSE(resumes) << "a code past the last stage starts nothing";
                continue;
            }
            ASSERT_TRUE(resumes);
            EXPECT_EQ(point.section, section + 1);
            EXPECT_EQ(point.type, type);
            // Typed in capitals with stray blanks it is the same code.
            std::string shouted = "  ";
            // The shift to capitals works because the table's phrases hold just a to z and spaces.
            // "red dust storm" becomes "  RED   DUST   STORM", which must normalise back to the
            // same phrase.
            for (char ch : shown) shouted += ch == ' ' ? std::string("   ") : std::string(1, char(ch - 'a' + 'A'));
            ContinuePoint again = {-1, GameTutorial};
            ASSERT_TRUE(FindContinuePoint(shouted, again)) << shouted;
            EXPECT_EQ(again.section, point.section);
            EXPECT_EQ(again.type, point.type);
        }
    }
}

// "ant base" has the right form but is not in the table, so form alone is not enough. Both calls
// share one point, and its section must still be -1 afterwards: a refusal leaves the caller's
// point alone.
TEST(ContinueCodes, WhatIsNoCodeResumesNothing) {
    ContinuePoint point = {-1, GameTutorial};
    EXPECT_FALSE(FindContinuePoint("ant base", point));
    EXPECT_FALSE(FindContinuePoint("", point));
    EXPECT_EQ(point.section, -1);
}
