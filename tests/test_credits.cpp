// test_credits.cpp -- the credits: the table's group structure and the roll's motion and restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The fields are tested in order of rank: a text id makes a record a heading whatever else it
// holds, then a picture name counts before plain text. A record with none of the three is a
// spacer, and literal text in any height but 24 counts as a small line.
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
        // A heading straight after another heading stays in the same group, so text ids 106 and
        // 107 open one group together instead of two.
        bool continuesHeading = i > 0 && KindOf(kCredits[i - 1]) == Heading;
        if (KindOf(r) == Heading && !continuesHeading) groups.emplace_back();
        // Keeps groups.back() valid should the table ever begin with something other than a
        // heading; such records would form a group of their own.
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
        // At least n + 4 records keep the closing spacers apart from the opening one: with one
        // heading and five records, size - 2 is index 3, past the opening spacer at index 2.
        ASSERT_GT(records.size(), n + 3);
        for (size_t h = 0; h < n; ++h) {
            EXPECT_EQ(KindOf(*records[h]), Heading);
            EXPECT_EQ(records[h]->textId, headings[g][h]);
            EXPECT_EQ(records[h]->fontHeight, 24);
            // The record stores a function that is called to get the colour, so this compares
            // which function it is, not the colour value.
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
        // The music pieces run to four or five lines each and have a test of their own below.
        if (groups[g][0]->textId == 104) continue;
        std::vector<Kind> entry;
        // Starts at the spacer after the separator: index 2 under a single heading, index 3 in the
        // last group, which has two. That spacer finds an empty entry and is skipped; from then on
        // a spacer ends the entry gathered before it.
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
            entry.clear();
        }
    }
}

TEST(CreditsTable, TheMusicGroupCreditsFifteenPiecesEachWithLabelTitleCreditsAndPublisher) {
    const std::vector<const CreditRecord*>* music = nullptr;
    auto groups = Groups();
    for (const auto& group : groups) {
        // The loop variable must be a reference, since the pointer kept here has to point into
        // groups and not at a copy that dies with the iteration.
        if (group[0]->textId == 104) music = &group;
    }
    ASSERT_NE(music, nullptr);
    std::vector<std::string> titles;
    std::vector<Kind> piece;
    // Index 3 is the first record after the heading, the separator and the opening spacer.
    for (size_t i = 3; i < music->size(); ++i) {
        const CreditRecord& r = *(*music)[i];
        if (KindOf(r) != Spacer) {
            piece.push_back(KindOf(r));
            // The second line of a piece is its title; the large line before it is the label.
            if (piece.size() == 2) titles.push_back(r.text);
            continue;
        }
        if (piece.empty()) continue;
        // Two large lines, then two or three small ones.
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

// Starts each test inside the credits, reached by a real change of mode: the opener names the
// credits as the next mode, and one frame carries the change out. The log is declared before the
// opener because members are initialised in that order and the opener is built from it.
class CreditsTest : public GameTest {
protected:
    std::vector<std::string> log;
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

TEST_F(CreditsTest, TheRollIsAsTallAsItsLinesAndStartsBelowTheScreen) {
    const auto& lines = credits->Lines();
    ASSERT_FALSE(lines.empty());
    // Y() is a line's place within the roll, while ScrollY() is where the top of the roll stands
    // on the screen; a line's screen row is the sum of the two.
    EXPECT_EQ(lines[0]->Y(), 0);
    EXPECT_STREQ(lines[0]->Text(), GetText(99));  // headings come from the text table
    EXPECT_EQ(credits->TotalHeight(), lines.back()->Y() + lines.back()->Height());
    EXPECT_EQ(credits->ScrollY(), 600.0f);
}

TEST_F(CreditsTest, TheRollRisesThirtyPixelsASecondAndAStalledFrameCountsAs150Ms) {
    RunFrames(25, 40);  // one second
    EXPECT_NEAR(credits->ScrollY(), 570.0f, 0.01f);
    float before = credits->ScrollY();
    // Only 150 ms of this frame count: 0.15 s at 30 pixels a second is 4.5 pixels, where the full
    // second would give 30.
    RunFrames(1, 1000);
    EXPECT_NEAR(before - credits->ScrollY(), 4.5f, 0.01f);
}

TEST_F(CreditsTest, OnlyTheBandBetweenTheBordersIsDrawnAndOnlyWhenTheRollMovesAPixel) {
    // Entering drew the whole screen, with no line on it yet: the roll has not moved.
    EXPECT_EQ(credits->Lines()[0]->LastY(), -1);
    SDL_Rect band = CreditsMode::Band();
    EXPECT_EQ(band.y, GetImage("scrltop.png")->Height());
    EXPECT_EQ(band.y + band.h, 600 - GetImage("scrlbot.png")->Height());

    // Ten seconds on, the first lines stand in the band.
    RunFrames(250, 40);
    // Emptied so that the region holds just what the next Update marks. Its 40 ms move the roll
    // 1.2 pixels, from about 300 to 298.8, so the whole-pixel position is sure to change.
    ResetDirtyRegion(g_screen);
    AdvanceFakeTicks(40);
    credits->Update(g_screen, 40);
    const DirtyRegion& moved = GetDirtyRegion();
    EXPECT_EQ(moved.minX, 0);
    EXPECT_EQ(moved.maxX, 800);
    EXPECT_EQ(moved.minY, band.y);
    EXPECT_EQ(moved.maxY, band.y + band.h);
    EXPECT_EQ(credits->Lines()[0]->LastY(), static_cast<int>(credits->ScrollY()));

    // A frame that does not move the roll by a whole pixel draws nothing.
    ResetDirtyRegion(g_screen);
    // One millisecond is 0.03 pixels: 298.8 becomes 298.77 and both cut to row 298. The maxX of -1
    // below means nothing was marked since the reset.
    AdvanceFakeTicks(1);
    credits->Update(g_screen, 1);
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

namespace {
// The roll as a player saw it when every line was drawn glyph by glyph over the
// background, shadow first, and both borders over the lines.
void DrawRollGlyphByGlyph(SDL_Surface* screen, const CreditsMode& credits) {
    GetImage("scroll.png")->Draw(screen, 0, 0);
    int offset = static_cast<int>(credits.ScrollY());
    for (const auto& line : credits.Lines()) {
        int top = line->Y() + offset;
        if (line->IsPicture()) {
            const Image* picture = GetImage("pinkcurlyline.png");
            // A separator is left out unless all of it fits on the screen, the same rule the
            // separator test further down checks on CreditLine.
            if (top >= 0 && top + picture->Height() < 600) picture->Draw(screen, (800 - picture->Width()) >> 1, top);
            continue;
        }
        const CreditRecord* record = nullptr;
        // A line gives out its text and height but not its colour, so the record is looked up by
        // those two. The first match wins, so records alike in both must share a colour for this
        // picture to be right.
        for (int i = 0; i < kCreditCount && !record; ++i) {
            const char* text = kCredits[i].textId != -1 ? GetText(kCredits[i].textId) : kCredits[i].text;
            if (text && kCredits[i].fontHeight == line->Height() && std::string(text) == line->Text())
                record = &kCredits[i];
        }
        // A failed ASSERT returns from this helper only, not from the calling test, and it needs
        // the helper to return void.
        ASSERT_NE(record, nullptr) << line->Text();
        int width = 0, height = 0;
        getFont(record->fontHeight)->MeasureText(line->Text(), &width, &height);
        int x = (800 - width) >> 1;
        DrawColorText(screen, record->fontHeight, {64, 40, 20}, x + 1, top + 1, line->Text());
        DrawColorText(screen, record->fontHeight, record->color(), x, top, line->Text());
    }
    // The borders go on last so that they cover the lines running under them.
    GetImage("scrltop.png")->Draw(screen, 0, 0);
    const Image* bottom = GetImage("scrlbot.png");
    bottom->Draw(screen, 0, 600 - bottom->Height());
}

// The largest difference of any colour channel between two pictures of the screen.
int LargestDifference(SDL_Surface* a, SDL_Surface* b) {
    int largest = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            Uint8 ra, ga, ba, rb, gb, bb;
            // Rows are stepped by pitch, not by width, because a surface may pad its rows.
            const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * a->format->BytesPerPixel;
            const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * b->format->BytesPerPixel;
            // Zeroed first because a pixel may have fewer than four bytes, and the copy fills only
            // those; SDL_GetRGB then turns each value into channels by its own surface's format.
            Uint32 va = 0, vb = 0;
            std::memcpy(&va, pa, a->format->BytesPerPixel);
            std::memcpy(&vb, pb, b->format->BytesPerPixel);
            SDL_GetRGB(va, a->format, &ra, &ga, &ba);
            SDL_GetRGB(vb, b->format, &rb, &gb, &bb);
            largest = std::max({largest, std::abs(ra - rb), std::abs(ga - gb), std::abs(ba - bb)});
        }
    return largest;
}
}  // namespace

// The lines are drawn once into pictures of their own and only the band is
// drawn: the player must see what the glyph-by-glyph drawing showed, to within
// the rounding of one blend instead of two.
TEST_F(CreditsTest, TheRollLooksAsWhenEveryLineWasDrawnGlyphByGlyph) {
    // Same depth and masks as the screen, so that differences come from the drawing and not from
    // another pixel format.
    SDL_Surface* reference = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, g_screen->format->BitsPerPixel,
                                                  g_screen->format->Rmask, g_screen->format->Gmask,
                                                  g_screen->format->Bmask, 0);
    ASSERT_NE(reference, nullptr);
    // Headings, separators, names, roles and the music group, and lines cut by the borders.
    for (float seconds : {12.0f, 33.3f, 61.7f, 100.0f, 140.5f}) {
        // Enter puts the roll back at 600, so each time counts from the start and not from the
        // last one. Scroll takes the whole span in one call: 33.3 s moves 999 pixels, to -399.
        credits->Enter();
        credits->Scroll(g_screen, seconds);
        DrawRollGlyphByGlyph(reference, *credits);
        EXPECT_LE(LargestDifference(g_screen, reference), 2) << "after " << seconds << " s";
    }
    SDL_FreeSurface(reference);
}

TEST_F(CreditsTest, TheRollStartsAgainOnceTheLastLineHasLeftTheTop) {
    // The roll travels the screen's height plus its own at 30 pixels a second. Stopping 0.1 s
    // early leaves 3 pixels to go, hence the margin of 4; the next 0.2 s would move 6, which
    // passes the end and restarts the roll at exactly 600.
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
    // Half the separator's height, so that it sticks out over the top edge at -cut and over the
    // bottom edge at 600 - cut.
    int cut = CreditLine(*separator, 0).Height() / 2;

    // A fresh line each time: a drawn line wipes its old place when drawn again.
    auto drawsAt = [&](const CreditRecord& record, int top) {
        CreditLine line(record, 0);
        FillScreen(0x102030);
        line.Draw(g_screen, top);
        // Any pixel that no longer has the fill colour means the line drew something.
        return 800 * 600 - CountPixels(0, 0, 800, 600, 0x102030) > 0;
    };
    EXPECT_FALSE(drawsAt(*separator, -cut));
    EXPECT_FALSE(drawsAt(*separator, 600 - cut));
    EXPECT_TRUE(drawsAt(*separator, 300));
    EXPECT_TRUE(drawsAt(*heading, -8));
    EXPECT_TRUE(drawsAt(*heading, 590));
}

struct CreditsKey {
    SDLKey key;
    bool leaves;
};

// The parameter comes in through WithParamInterface because CreditsTest already brings the test
// base class with it.
class CreditsKeyTest : public CreditsTest, public ::testing::WithParamInterface<CreditsKey> {};

TEST_P(CreditsKeyTest, SpaceEscapeAndReturnGoBackToTheMenu) {
    TapKey(GetParam().key);
    RunFrames(1);
    // The cast gives both branches a common type; pointers to two different mode classes could not
    // meet in one conditional expression.
    EXPECT_EQ(g_mode, GetParam().leaves ? static_cast<Mode*>(GetMenuMode()) : credits);
}

// The letter and the arrow key are the counter-examples: they show that leaving is tied to certain
// keys and not to just any press.
INSTANTIATE_TEST_SUITE_P(Keys, CreditsKeyTest,
                         ::testing::Values(CreditsKey{SDLK_SPACE, true}, CreditsKey{SDLK_ESCAPE, true},
                                           CreditsKey{SDLK_RETURN, true}, CreditsKey{SDLK_KP_ENTER, true},
                                           CreditsKey{SDLK_a, false}, CreditsKey{SDLK_DOWN, false}));
