// test_credits.cpp -- the credits: the table's group structure and the roll's motion and restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "screens/credits_mode.h"
#include "screens/credits_table.h"
#include "tests/support/game_test.h"

namespace {
enum Kind { Heading, Separator, Spacer, LargeLine, SmallLine };

// The order of the tests decides the kind: a text id makes a heading whatever else is set, then a
// picture makes a separator, and a record with neither of these nor any text is a spacer. Text of
// any height other than 24 counts as small.
Kind KindOf(const CreditRecord& r) {
    if (r.textId != -1) return Heading;
    if (r.pictureName) return Separator;
    if (!r.text) return Spacer;
    return r.fontHeight == 24 ? LargeLine : SmallLine;
}

// The table as groups: each begins at a heading.
std::vector<std::vector<const CreditRecord*>> Groups() {
    std::vector<std::vector<const CreditRecord*>> groups;
    for (int i = 0; i < kCreditCount; ++i) {
        const CreditRecord& r = kCredits[i];
        // A heading directly after another heading belongs to the same group. That keeps records
        // 106 and 107 together as one two-line heading instead of opening a ninth group.
        bool continuesHeading = i > 0 && KindOf(kCredits[i - 1]) == Heading;
        if (KindOf(r) == Heading && !continuesHeading) groups.emplace_back();
        // Records ahead of the first heading would get a group of their own, so back() below has
        // something to return.
        if (groups.empty()) groups.emplace_back();
        groups.back().push_back(&r);
    }
    return groups;
}
}  // namespace

TEST(CreditsTable, EightGroupsUnderTheirHeadingsEachOpenedBySeparatorAndSpacer) {
    auto groups = Groups();
    ASSERT_EQ(groups.size(), 8u);
    const std::vector<std::vector<int>> headings = {{99}, {100}, {101}, {102}, {103}, {104}, {105}, {106, 107}};
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const auto& records = groups[g];
        size_t n = headings[g].size();
        // Beyond the n headings there must be a separator, a spacer and at least two more records,
        // which also keeps the indexes used below in range.
        ASSERT_GT(records.size(), n + 3);
        for (size_t h = 0; h < n; ++h) {
            EXPECT_EQ(KindOf(*records[h]), Heading);
            EXPECT_EQ(records[h]->textId, headings[g][h]);
            EXPECT_EQ(records[h]->fontHeight, 24);
            // The colour is compared by address: the record must point at the shared ColorYellow,
            // not at an equal colour elsewhere.
            EXPECT_EQ(records[h]->color, &ColorYellow);
        }
        EXPECT_EQ(KindOf(*records[n]), Separator);
        EXPECT_STREQ(records[n]->pictureName, "pinkcurlyline.png");
        EXPECT_EQ(KindOf(*records[n + 1]), Spacer);
        bool last = g + 1 == groups.size();
        if (last) {
            EXPECT_EQ(KindOf(*records.back()), LargeLine);
        } else {
            // Every entry ends with a spacer, and the group with one more.
            EXPECT_EQ(KindOf(*records[records.size() - 1]), Spacer);
            EXPECT_EQ(KindOf(*records[records.size() - 2]), Spacer);
        }
    }
}

TEST(CreditsTable, EveryEntryIsANameWithAtMostOneRoleExceptTheMusicPieces) {
    auto groups = Groups();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g][0]->textId == 104) continue;
        std::vector<Kind> entry;
        // Index 2 is the spacer after one heading and its separator; the last group has two
        // headings, so it starts at 3. That opening spacer finds the entry still empty and is
        // skipped like a closing one.
        for (size_t i = 2 + (g == 7); i < groups[g].size(); ++i) {
            Kind kind = KindOf(*groups[g][i]);
            if (kind != Spacer) {
                entry.push_back(kind);
                continue;
            }
            if (entry.empty()) continue;  // the group's closing spacer
            EXPECT_EQ(entry[0], LargeLine) << "group " << g << " record " << i;
            EXPECT_LE(entry.size(), 2u) << "group " << g << " record " << i;
            if (entry.size() == 2) {
                EXPECT_EQ(entry[1], SmallLine) << "group " << g << " record " << i;
            }
            // A spacer ends an entry, so the collected kinds are judged at that point and cleared
            // for the next name.
            entry.clear();
        }
    }
}

TEST(CreditsTable, TheMusicGroupCreditsFifteenPiecesEachWithLabelTitleCreditsAndPublisher) {
    const std::vector<const CreditRecord*>* music = nullptr;
    auto groups = Groups();
    for (const auto& group : groups) {
        // The pointer refers into groups, so the loop must take each group by reference; with a
        // copy it would dangle after the loop.
        if (group[0]->textId == 104) music = &group;
    }
    ASSERT_NE(music, nullptr);
    std::vector<std::string> titles;
    std::vector<Kind> piece;
    // Indexes 0 to 2 are the heading, separator and spacer. From there each piece runs up to the
    // next spacer: a large label, a large title, then two or three small lines.
    for (size_t i = 3; i < music->size(); ++i) {
        const CreditRecord& r = *(*music)[i];
        if (KindOf(r) != Spacer) {
            piece.push_back(KindOf(r));
            // The title is the second line of a piece, so it is taken when the piece has just
            // reached size 2.
            if (piece.size() == 2) titles.push_back(r.text);
            continue;
        }
        if (piece.empty()) continue;
        ASSERT_GE(piece.size(), 4u);
        ASSERT_LE(piece.size(), 5u);
        EXPECT_EQ(piece[0], LargeLine);
        EXPECT_EQ(piece[1], LargeLine);
        for (size_t k = 2; k < piece.size(); ++k) EXPECT_EQ(piece[k], SmallLine);
        piece.clear();
    }
    EXPECT_EQ(titles.size(), 15u);
    EXPECT_EQ(titles.front(), "Snufflewick Stomp");
    EXPECT_EQ(titles.back(), "Empty Tummy");
}

// Reaches the credits through a real mode change: a scripted opener hands over to them on its
// first update, so each test starts with the credits already entered.
class CreditsTest : public GameTest {
protected:
    std::vector<std::string> log;
    // Built from log, so log has to be declared above it: members are initialised in order of
    // declaration.
    ScriptedMode opener{"M", log};
    CreditsMode* credits = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        credits = GetCreditsMode();
        opener.nextOnUpdate = credits;
        StartMode(&opener);
        RunFrames(1);
        ASSERT_EQ(g_mode, credits);
    }
};

// The first line sits at 0 and the total height is the bottom edge of the last one, so line
// positions are relative to the roll. ScrollY places the roll's top on the screen, and 600 is just
// below the bottom row.
TEST_F(CreditsTest, TheRollIsAsTallAsItsLinesAndStartsBelowTheScreen) {
    const auto& lines = credits->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->Y(), 0);
    EXPECT_STREQ(lines[0]->Text(), GetText(99));  // headings come from the text table
    EXPECT_EQ(credits->TotalHeight(), lines.back()->Y() + lines.back()->Height());
    EXPECT_EQ(credits->ScrollY(), 600.0f);
}

// 25 frames of 40 ms make 1000 ms, so the roll goes from 600 to 570. The single 1000 ms frame is
// cut to 150 ms, and 0.15 s at 30 pixels a second is 4.5 pixels.
TEST_F(CreditsTest, TheRollRisesThirtyPixelsASecondAndAStalledFrameCountsAs150Ms) {
    RunFrames(25, 40);  // one second
    EXPECT_NEAR(credits->ScrollY(), 570.0f, 0.01f);
    float before = credits->ScrollY();
    RunFrames(1, 1000);
    EXPECT_NEAR(before - credits->ScrollY(), 4.5f, 0.01f);
}

TEST_F(CreditsTest, TheFirstDrawIsTheBareBackgroundTheLinesComeWithTheFirstPixelOfMotion) {
    // Entering drew only the background: the roll has not moved yet.
    EXPECT_EQ(credits->Lines()[0]->LastY(), -1);
    RunFrames(1, 1);  // 600 to 599.97: the roll's top is now on pixel row 599
    EXPECT_EQ(credits->Lines()[0]->LastY(), 599);
    // A frame that does not move the roll by a whole pixel draws nothing.
    ResetDirtyRegion(g_screen);
    // Another millisecond takes the roll from 599.97 to 599.94, still on row 599. The region was
    // emptied just before, so a maxX of -1 proves that nothing was marked.
    AdvanceFakeTicks(1);
    credits->Update(g_screen, 1);
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

TEST_F(CreditsTest, TheRollStartsAgainOnceTheLastLineHasLeftTheTop) {
    // The roll must travel the screen height plus its own height at 30 pixels a second. Stopping
    // 0.1 s early leaves it 3 pixels short, inside the 4 allowed; the next 0.2 s moves 6 pixels,
    // passes the end and puts it back at 600.
    float toEnd = (600.0f + credits->TotalHeight()) / 30.0f;
    credits->Scroll(g_screen, toEnd - 0.1f);
    EXPECT_GE(credits->ScrollY(), -credits->TotalHeight());
    EXPECT_LT(credits->ScrollY(), -credits->TotalHeight() + 4);
    credits->Scroll(g_screen, 0.2f);
    EXPECT_EQ(credits->ScrollY(), 600.0f);
    // Every visit starts again from the bottom.
    credits->Scroll(g_screen, 3.0f);
    credits->Enter();
    EXPECT_EQ(credits->ScrollY(), 600.0f);
}

TEST_F(CreditsTest, ASeparatorShowsOnlyWholeWhileTextShowsEvenCutOff) {
    const CreditRecord* heading = nullptr;
    const CreditRecord* separator = nullptr;
    for (int i = 0; i < kCreditCount && !separator; ++i) {
        if (kCredits[i].textId != -1 && !heading) heading = &kCredits[i];
        if (kCredits[i].pictureName) separator = &kCredits[i];
    }
    ASSERT_TRUE(heading && separator);
    // Half the separator's height, so that a top of -cut hides its upper half and 600 - cut its
    // lower half.
    int cut = CreditLine(*separator, 0).Height() / 2;

    // A fresh line each time: a drawn line wipes its old place when drawn again.
    auto drawsAt = [&](const CreditRecord& record, int top) {
        CreditLine line(record, 0);
        FillScreen(0x102030);
        line.Draw(g_screen, top);
        return 800 * 600 - CountPixels(0, 0, 800, 600, 0x102030) > 0;
    };
    EXPECT_FALSE(drawsAt(*separator, -cut));
    EXPECT_FALSE(drawsAt(*separator, 600 - cut));
    EXPECT_TRUE(drawsAt(*separator, 300));
    // With a 24-pixel font, a top of -8 cuts the heading at the upper edge and 590 cuts it at the
    // lower one, yet some of it must show both times.
    EXPECT_TRUE(drawsAt(*heading, -8));
    EXPECT_TRUE(drawsAt(*heading, 590));
}

struct CreditsKey {
    SDLKey key;
    bool leaves;
};

// Adds the parameter through WithParamInterface because CreditsTest already brings the test base
// class; TestWithParam would bring a second one.
class CreditsKeyTest : public CreditsTest, public ::testing::WithParamInterface<CreditsKey> {};

TEST_P(CreditsKeyTest, SpaceEscapeAndReturnGoBackToTheMenu) {
    TapKey(GetParam().key);
    RunFrames(1);
    // The cast gives both arms of the choice the common type Mode*. Keys that do not leave must
    // keep the credits as the current mode.
    EXPECT_EQ(g_mode, GetParam().leaves ? static_cast<Mode*>(GetMenuMode()) : credits);
}

INSTANTIATE_TEST_SUITE_P(Keys, CreditsKeyTest,
                         ::testing::Values(CreditsKey{SDLK_SPACE, true}, CreditsKey{SDLK_ESCAPE, true},
                                           CreditsKey{SDLK_RETURN, true}, CreditsKey{SDLK_KP_ENTER, true},
                                           CreditsKey{SDLK_a, false}, CreditsKey{SDLK_DOWN, false}));
