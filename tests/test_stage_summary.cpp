// test_stage_summary.cpp -- the stage summary: number formats, the table, timing, music, code, colours, legibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "screens/stage_summary_mode.h"
#include "tests/support/game_test.h"

// ---- number formats ----------------------------------------------------------

struct TimeCase {
    int seconds;
    const char* text;
};

class TimeFormatTest : public ::testing::TestWithParam<TimeCase> {};

// Minutes are never padded and never roll over into hours: 9 gives "0:09", while 6000 seconds
// gives "100:00".
TEST_P(TimeFormatTest, MinutesThenTwoDigitSeconds) {
    EXPECT_EQ(TimeToString(GetParam().seconds), GetParam().text);
}

// The values sit on both sides of each change in width: 59 to 60 seconds carries into the minutes,
// and 600 and 6000 add a minute digit.
INSTANTIATE_TEST_SUITE_P(Times, TimeFormatTest,
                         ::testing::Values(TimeCase{0, "0:00"}, TimeCase{9, "0:09"}, TimeCase{59, "0:59"},
                                           TimeCase{60, "1:00"}, TimeCase{65, "1:05"}, TimeCase{600, "10:00"},
                                           TimeCase{3599, "59:59"}, TimeCase{6000, "100:00"}));

TEST(IntFormat, DecimalWithASignOnlyWhenNegative) {
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(12345), "12345");
    EXPECT_EQ(IntToString(-40), "-40");
}

// ---- the table's layout ----------------------------------------------------------

class StageTableTest : public GameTest {
protected:
    static int Width(const std::string& text) {
        int w, h;
        MeasureText(text.c_str(), &w, &h);
        return w;
    }
    // A cell's x is its left edge, so a right-aligned column shows equal sums of x and text width,
    // not equal x values.
    static int Right(const StageTable& t, int row, int col) { return t.x[row][col] + Width(t.cells[row][col]); }

    // The figures add up, so the record is one a real stage could leave: 1200 for ants, 150 for
    // tokens, 650 for time and 5000 for clearing make the stage score of 7000. Only the play time
    // varies between tests, and it is in milliseconds while timeLeftSeconds is in seconds.
    GameRecord Record(int playTimeMs) const {
        GameRecord r;
        r.playTime = playTimeMs;
        r.ants = 12;
        r.antPoints = 1200;
        r.tokens = 3;
        r.tokenPoints = 150;
        r.timeLeftSeconds = 65;
        r.timeBonus = 650;
        r.clearedBonus = 5000;
        r.stageScore = 7000;
        return r;
    }
};

// Cells are indexed row first, then column. Milliseconds are cut down to whole seconds, not
// rounded: 59999 becomes 59 and prints as "0:59". Cells without a figure hold an empty string,
// which still measures and lays out like the others.
TEST_F(StageTableTest, CellsHoldTheStageFiguresInTheirFormats) {
    StageTable t = LayoutStageTable(Record(59999));
    EXPECT_EQ(t.cells[0][0], GetText(37));
    EXPECT_EQ(t.cells[0][1], "0:59");  // 59999 ms is not yet a minute
    EXPECT_EQ(t.cells[0][2], "");
    EXPECT_EQ(t.cells[0][3], "");
    EXPECT_EQ(t.cells[1][1], "12");
    EXPECT_EQ(t.cells[1][3], "1200");
    EXPECT_EQ(t.cells[3][1], "1:05");
    EXPECT_EQ(t.cells[4][0], "");
    EXPECT_EQ(t.cells[4][2], GetText(39));
    EXPECT_EQ(t.cells[5][3], "7000");
    EXPECT_EQ(LayoutStageTable(Record(600000)).cells[0][1], "10:00");
}

// Each column is compared with one reference row: row 0 for the labels and the first figures, row
// 1 for the two columns that are empty in row 0.
TEST_F(StageTableTest, LabelsAlignLeftNumbersRightAndTheTableIsCentredOnThePanel) {
    StageTable t = LayoutStageTable(Record(83000));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(t.x[row][0], t.x[0][0]) << "row " << row;
        EXPECT_EQ(Right(t, row, 1), Right(t, 0, 1)) << "row " << row;
        EXPECT_EQ(Right(t, row, 2), Right(t, 1, 2)) << "row " << row;
    }
    for (int row = 2; row <= 5; ++row) EXPECT_EQ(Right(t, row, 3), Right(t, 1, 3)) << "row " << row;
    // The long labels of the last two rows end where the "Score" labels end...
    EXPECT_EQ(Right(t, 4, 2), Right(t, 1, 2));
    EXPECT_EQ(Right(t, 5, 2), Right(t, 1, 2));
    // ...and reach further left than their column starts.
    EXPECT_LT(t.x[4][2], Right(t, 1, 1));
    int left = t.x[0][0];
    int right = Right(t, 1, 3);
    // The middle of the panel is x = 235, the same centre the finished section's name is checked
    // against. One pixel of slack allows for halving an odd width in integers.
    EXPECT_NEAR((left + right) / 2.0, 235.0, 1.0);
}

// 600000000 ms is 600000 seconds, which prints as "10000:00" against "1:23" for the normal record,
// and still fits in an int.
TEST_F(StageTableTest, AVeryLongTimeOnlyWidensItsOwnColumn) {
    StageTable normal = LayoutStageTable(Record(83000));
    StageTable long_ = LayoutStageTable(Record(600000000));
    int grow = Width(long_.cells[0][1]) - Width(normal.cells[0][1]);
    // Without real growth the comparisons below would hold trivially and prove nothing.
    ASSERT_GT(grow, 0);
    // Columns 2 and 3 keep their widths; the table moves left by half the growth.
    EXPECT_EQ(Right(long_, 1, 3) - Right(long_, 1, 1), Right(normal, 1, 3) - Right(normal, 1, 1));
    // A centred table that grows by some width gives up half of it on each side, so the left edge
    // moves by half the growth, give or take the rounding.
    EXPECT_NEAR(normal.x[0][0] - long_.x[0][0], grow / 2.0, 1.0);
}

// ---- the screen through the loop ----------------------------------------------

class SummaryTest : public GameTest {
protected:
    // Must stay declared before play: members are initialised in declaration order, and play's
    // initialiser uses the log.
    std::vector<std::string> log;
    ScriptedMode play{"P", log};
    StageSummaryMode* summary = nullptr;
    // Clock reading at the moment the summary became the current mode; FrameAt adds its offsets to
    // it.
    Uint32 enteredAt = 0;

    // The game record is global, so it is put back to its defaults after the base set-up;
    // otherwise figures from an earlier test would reach the page.
    void SetUp() override {
        GameTest::SetUp();
        summary = GetStageSummaryMode();
        GetGameRecord() = GameRecord();
    }

    // Opens the summary for a game whose next stage is nextStage, as the play
    // mode does when a stage is won.
    void Open(int nextStage) {
        // The record already names the stage to come when the summary opens, so the stage just won
        // is nextStage - 1.
        GetGameRecord().stage = nextStage;
        GetGameRecord().score = 12345;
        play.nextOnUpdate = summary;
        StartMode(&play);
        RunFrames(1);
        ASSERT_EQ(g_mode, summary);
        enteredAt = GetTicks();
    }

    // One frame at this many milliseconds after the summary opened.
    void FrameAt(Uint32 ms) {
        // The clock is set, not advanced, so two calls with the same value run two frames at the
        // same instant. The tests use this to deliver a key without letting time pass.
        SetFakeTicks(enteredAt + ms);
        loop.RunFrame();
    }

    // Pixels of this colour that the page added over its background picture.
    int Added(int x, int y, int w, int h, Uint32 rgb) const {
        // Counts the colour on the screen minus the same colour in the picture, so what the
        // background already holds cancels out. With 10 white pixels in the picture and 30 more
        // from the letters, the result is 40 - 10 = 30. Letters drawn over pixels of their own
        // colour add nothing, and covering such pixels with another colour subtracts. The picture
        // is compared from the screen's top left corner, unscaled.
        const Image* back = GetImage("summaryback.png");
        int added = 0;
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) added += (Pixel(i, j) == rgb) - (PicturePixel(back, i, j) == rgb);
        }
        return added;
    }

    // Reads one pixel of the unmodified picture as 0xRRGGBB, the form the colour constants use.
    // Rows are pitch bytes apart, which can be more than width times pixel size. The bytes are
    // joined lowest first, which gives SDL's pixel value on a little-endian machine, and
    // SDL_GetRGB then resolves masks or a palette. The surface stays locked only while its bytes
    // are read.
    static Uint32 PicturePixel(const Image* image, int x, int y) {
        SDL_Surface* s = image->surface;
        SDL_LockSurface(s);
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 value = 0;
        for (int b = 0; b < s->format->BytesPerPixel; ++b) value |= static_cast<Uint32>(p[b]) << (8 * b);
        SDL_UnlockSurface(s);
        Uint8 r, g, bl;
        SDL_GetRGB(value, s->format, &r, &g, &bl);
        return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | bl;
    }
};

constexpr Uint32 kWhite = 0xFFFFFF;
constexpr Uint32 kYellow = 0xFFFF00;
constexpr Uint32 kBrown = 0x64573D;

// Pins both limits to the millisecond. A key at 499 is dropped, and the page is still waiting at
// 500; the prompt appears at 501, in the frame where Waiting turns false.
TEST_F(SummaryTest, KeysCountFromHalfASecondOnThePromptOnlyAfterIt) {
    Open(3);  // stage 2 of section 1 was won
    int w, h;
    MeasureText(GetText(24), &w, &h);
    // Evaluated anew on each call, so it reflects the frame drawn last. The box is centred on a
    // screen 800 wide.
    auto promptPixels = [&] { return Added((800 - w) / 2, 575, w, h, kWhite); };

    FrameAt(499);
    TapKey(SDLK_SPACE);
    FrameAt(499);
    EXPECT_EQ(g_mode, summary);
    FrameAt(500);
    EXPECT_TRUE(summary->Waiting());
    EXPECT_EQ(promptPixels(), 0);
    FrameAt(501);
    EXPECT_FALSE(summary->Waiting());
    EXPECT_GT(promptPixels(), 0);
}

// At exactly 500 ms a key already counts although the prompt is not drawn until 501. NewGame comes
// before Open so that the stage and score Open writes are the last ones put in the record.
TEST_F(SummaryTest, AKeyAtHalfASecondStartsTheNextStage) {
    LoadPlayfieldGraphics();
    GetGameMode()->NewGame(g_screen, 1, GameNormal);
    Open(2);
    FrameAt(500);
    TapKey(SDLK_a);
    FrameAt(500);
    EXPECT_EQ(g_mode, GetGameMode());
    EXPECT_EQ(GetGameRecord().stage, 2);
}

struct TutorialCase {
    int nextStage;
    bool toMenu;
};

// SummaryTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SummaryTutorialTest : public SummaryTest, public ::testing::WithParamInterface<TutorialCase> {};

// The game type given to NewGame matters here: the tutorial goes back to the menu once the
// record's next stage is 3. The key is sent at 600 ms, clear of the half-second limit.
TEST_P(SummaryTutorialTest, TheFirstTutorialStageLeadsToTheSecondTheSecondToTheMenu) {
    LoadPlayfieldGraphics();
    GetGameMode()->NewGame(g_screen, 1, GameTutorial);
    Open(GetParam().nextStage);
    FrameAt(600);
    TapKey(SDLK_RETURN);
    FrameAt(600);
    if (GetParam().toMenu) {
        EXPECT_EQ(g_mode, GetMenuMode());
    } else {
        EXPECT_EQ(g_mode, GetGameMode());
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, SummaryTutorialTest,
                         ::testing::Values(TutorialCase{2, false}, TutorialCase{3, true}));

struct MusicCase {
    int nextStage;
    bool endSceneMusic;  // started when the page opens, once
    bool stopsMusic;     // half a second after it opens
};

class SummaryMusicTest : public SummaryTest, public ::testing::WithParamInterface<MusicCase> {};

// The frame at 501 is the first that may stop the music, and the one at 900 shows that the stop is
// not repeated. The last check makes sure the end music is played through once and not looped.
TEST_P(SummaryMusicTest, MusicFollowsThePositionOfTheStageJustWon) {
    const MusicCase& c = GetParam();
    Open(c.nextStage);
    EXPECT_EQ(sound.Count("music sound/sndEndScene.ogg"), c.endSceneMusic ? 1 : 0) << sound.Joined();
    FrameAt(500);
    EXPECT_EQ(sound.Count("stopmusic"), 0);
    FrameAt(501);
    FrameAt(900);
    EXPECT_EQ(sound.Count("stopmusic"), c.stopsMusic ? 1 : 0) << sound.Joined();
    EXPECT_EQ(sound.CountPrefix("music sound/sndEndScene.ogg loop"), 0);
}

// The stage won is one less than the number given: 5 means stage 4 was won, position 4, which
// stops the music. 6 and 46 mean stages 5 and 45, both position 5 in their section, which start
// the end music.
INSTANTIATE_TEST_SUITE_P(Positions, SummaryMusicTest,
                         ::testing::Values(MusicCase{2, false, false}, MusicCase{4, false, false},
                                           MusicCase{5, false, true}, MusicCase{6, true, false},
                                           MusicCase{46, true, false}));

// Where codeShown is false, codeColor is 0 and is not checked; the test looks for all three text
// colours instead.
struct PageCase {
    const char* name;
    int nextStage;
    bool codeShown;
    Uint32 finishedNameColor, nextNameColor, nextStageColor, codeColor;
};

class SummaryPageTest : public SummaryTest, public ::testing::WithParamInterface<PageCase> {
protected:
    // Pixels of the colour added inside the box of a text line centred on
    // centreX (400: the screen's middle).
    int AddedInLine(int height, int centreX, int y, const std::string& text, Uint32 rgb) const {
        int w, h;
        getFont(height)->MeasureText(text.c_str(), &w, &h);
        // The two ways of centring differ by a pixel for odd widths. With w = 101 the screen's
        // middle gives (800 - 101) >> 1 = 349, while 400 - (101 >> 1) would give 350.
        int x = centreX == 400 ? (800 - w) >> 1 : centreX - (w >> 1);
        return Added(x, y, w, h, rgb);
    }
};

TEST_P(SummaryPageTest, TheCodeAndTheColoursDependOnTheNextSection) {
    const PageCase& c = GetParam();
    Open(c.nextStage);
    FrameAt(600);
    int h24 = getFont(24)->Height();
    int h18 = getFont(18)->Height();
    // Stages count from 1, so one is taken off before dividing by five. For nextStage 6 the
    // finished stage is 5 in section 1, the next section is 2, and the names are texts 88 and 89.
    int finished = c.nextStage - 1;
    int finishedSection = (finished - 1) / 5 + 1;
    int nextSection = (c.nextStage - 1) / 5 + 1;

    EXPECT_GT(AddedInLine(24, 235, 107, GetText(87 + finishedSection), c.finishedNameColor), 0);
    EXPECT_GT(AddedInLine(24, 400, 363, GetText(87 + nextSection), c.nextNameColor), 0);
    // The page shows the position inside the section, not the running stage number: nextStage 6
    // reads as stage 1, nextStage 5 as stage 5.
    std::string stageLine = std::string(GetText(27)) + std::to_string((c.nextStage - 1) % 5 + 1) + " " + GetText(98);
    EXPECT_GT(AddedInLine(18, 400, 363 + h24, stageLine, c.nextStageColor), 0);

    int codeTitle = AddedInLine(18, 574, 172, GetText(48), kWhite);
    // The widest phrase is far narrower than the right-hand block.
    int codePixels = Added(574 - 150, 172 + h18, 300, h24, c.codeColor);
    if (c.codeShown) {
        EXPECT_GT(codeTitle, 0);
        EXPECT_GT(codePixels, 0);
    } else {
        EXPECT_EQ(codeTitle, 0);
        // Both lines of the block are searched in every colour the page writes in, so a code
        // without its title, or one in an unexpected colour of these, is caught too.
        EXPECT_EQ(Added(574 - 150, 172, 300, h18 + h24, kWhite), 0);
        EXPECT_EQ(Added(574 - 150, 172, 300, h18 + h24, kYellow), 0);
        EXPECT_EQ(Added(574 - 150, 172, 300, h18 + h24, kBrown), 0);
    }
}

// The code appears when the next stage opens a new section, here sections 2, 3 and 9, but not for
// stage 46, which opens section 10. Stages 3 and 5 stay inside section 1.
INSTANTIATE_TEST_SUITE_P(
    Sections, SummaryPageTest,
    ::testing::Values(PageCase{"WithinTheFirstSection", 3, false, kYellow, kYellow, kWhite, 0},
                      PageCase{"AfterPositionFourNoCode", 5, false, kYellow, kYellow, kWhite, 0},
                      PageCase{"IntoSectionTwo", 6, true, kWhite, kBrown, kBrown, kBrown},
                      PageCase{"IntoSectionThree", 11, true, kYellow, kWhite, kWhite, kYellow},
                      PageCase{"IntoSectionNine", 41, true, kYellow, kYellow, kWhite, kYellow},
                      PageCase{"AfterSectionNineNoCode", 46, false, kYellow, kYellow, kWhite, 0}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// ---- legibility ----------------------------------------------------------------

// Relative luminance of an sRGB colour, as in the usual contrast ratio: 0 black, 1 white.
double Luminance(Uint32 rgb) {
    // Undoes the sRGB curve for one channel; near black the curve is a straight line, hence the
    // two branches.
    auto linear = [](Uint32 v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Shifts bind tighter than &, so each term isolates one byte. The weights add up to 1, which
    // keeps white at 1.
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

enum class Line { NextName, NextStage, CodeTitle, Code };

struct LegibleCase {
    const char* name;
    int nextStage;
    Line line;
    Uint32 colour;
};

class SummaryLegibilityTest : public SummaryTest, public ::testing::WithParamInterface<LegibleCase> {
protected:
    // The box of a line as the page places it. The code phrase is the game's own
    // choice, so its box is the whole width of the block under the title.
    void LineBox(const LegibleCase& c, int& x, int& y, int& w, int& h) const {
        int h18 = getFont(18)->Height(), h24 = getFont(24)->Height();
        int nextSection = (c.nextStage - 1) / 5 + 1;
        std::string stageLine = std::string(GetText(27)) + std::to_string((c.nextStage - 1) % 5 + 1) + " " + GetText(98);
        // Each case is one comma expression: Centred fills x and w, then y and h are set.
        switch (c.line) {
        case Line::NextName: Centred(24, 400, GetText(87 + nextSection), x, w), y = 363, h = h24; break;
        case Line::NextStage: Centred(18, 400, stageLine, x, w), y = 363 + h24, h = h18; break;
        case Line::CodeTitle: Centred(18, 574, GetText(48), x, w), y = 172, h = h18; break;
        case Line::Code: x = 574 - 150, w = 300, y = 172 + h18, h = h24; break;
        }
    }

    // The letters' solid pixels against the pixels within two of them: what the eye
    // tells the letters apart from, be it the picture or a halo. The median, so that
    // the letters' own soft edges count no more than they show.
    double EdgeContrast(int x, int y, int w, int h, Uint32 rgb) const {
        // Solid letter pixels are those that have exactly the text colour where the picture does
        // not, so background of the same colour is not mistaken for a letter.
        const Image* back = GetImage("summaryback.png");
        auto core = [&](int i, int j) { return Pixel(i, j) == rgb && PicturePixel(back, i, j) != rgb; };
        std::vector<double> around;
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                if (core(i, j)) continue;
                bool near = false;
                // Tests the 5 by 5 square around the pixel, which may reach two pixels outside the
                // box.
                for (int dj = -2; dj <= 2; ++dj)
                    for (int di = -2; di <= 2; ++di) near = near || core(i + di, j + dj);
                if (near) around.push_back(Luminance(Pixel(i, j)));
            }
        }
        // With nothing bordering a letter there is no median to take; 0 is below any possible
        // ratio, so the test fails instead of reading an empty vector.
        if (around.empty()) return 0;
        // A full sort is not needed: only the middle element has to be in place. For an even count
        // it is the upper of the two middle values.
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        return ContrastRatio(around[around.size() / 2], Luminance(rgb));
    }

private:
    // Uses the same placement as AddedInLine, including its rounding. The measured height is
    // dropped because LineBox takes the font's line height.
    static void Centred(int height, int centreX, const std::string& text, int& x, int& w) {
        int h;
        getFont(height)->MeasureText(text.c_str(), &w, &h);
        x = centreX == 400 ? (800 - w) >> 1 : centreX - (w >> 1);
    }
};

TEST_P(SummaryLegibilityTest, EachLineStandsOutFromWhatBordersItsLetters) {
    const LegibleCase& c = GetParam();
    Open(c.nextStage);
    FrameAt(600);
    int x = 0, y = 0, w = 0, h = 0;
    LineBox(c, x, y, w, h);
    // Checked first because the contrast means little without letters: a handful of stray pixels
    // must not pass for a line.
    ASSERT_GT(Added(x, y, w, h, c.colour), 20) << "the line is not drawn in this colour";
    EXPECT_GE(EdgeContrast(x, y, w, h, c.colour), 4.5);  // the ratio asked of ordinary body text
}

// Every colour the page writes in, on each place it writes it.
INSTANTIATE_TEST_SUITE_P(
    Lines, SummaryLegibilityTest,
    ::testing::Values(LegibleCase{"YellowNameOnTheBanner", 3, Line::NextName, kYellow},
                      LegibleCase{"WhiteStageOnTheBanner", 3, Line::NextStage, kWhite},
                      LegibleCase{"WhiteNameOnTheBanner", 11, Line::NextName, kWhite},
                      LegibleCase{"BrownNameOnTheBanner", 6, Line::NextName, kBrown},
                      LegibleCase{"BrownStageOnTheBanner", 6, Line::NextStage, kBrown},
                      LegibleCase{"WhiteCodeTitleOnTheSky", 6, Line::CodeTitle, kWhite},
                      LegibleCase{"BrownCodeOnTheSky", 6, Line::Code, kBrown},
                      LegibleCase{"YellowCodeOnTheSky", 11, Line::Code, kYellow}),
    [](const ::testing::TestParamInfo<LegibleCase>& info) { return std::string(info.param.name); });
