// test_high_score.cpp -- the local table (insertion, storage) and the high-score page's views.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/extra_texts.h"
#include "core/settings_file.h"
#include "core/text_table.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "online/score_server.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "tests/support/game_test.h"

namespace {
// The section of the settings file that holds the local table, with the keys name0 to name9 and
// score0 to score9.
constexpr const char* kSection = "high scores";

// A table with ten names A..J and the scores 100, 90, ..., 10.
void FillTable(LocalScoreTable& table) {
    // Goes from J with 10 points up to A with 100, so each new entry beats those before it and
    // lands in slot 0. The table has to be empty for the slots to come out as described.
    for (int i = kLocalScoreCount - 1; i >= 0; --i) {
        table.Insert(std::string(1, static_cast<char>('A' + i)).c_str(), 100 - 10 * i);
    }
}

std::vector<int> Scores(const LocalScoreTable& table) {
    std::vector<int> scores;
    for (int i = 0; i < kLocalScoreCount; ++i) scores.push_back(table.Score(i));
    return scores;
}
}  // namespace

// ---- the table -------------------------------------------------------------------

struct AddCase {
    const char* name;
    int score;
    bool added;
    // Not read when added is false, since the test returns before using it.
    int slot;  // where it lands, when added
};

class AddEntryTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddEntryTest, ANewScoreGoesBelowEqualScoresAndTheLastEntryDropsOut) {
    const AddCase& c = GetParam();
    LocalScoreTable table;
    FillTable(table);
    std::vector<int> before = Scores(table);
    EXPECT_EQ(table.Insert("New", c.score), c.added);
    if (!c.added) {
        EXPECT_EQ(Scores(table), before);
        return;
    }
    EXPECT_EQ(table.Name(c.slot), "New");
    EXPECT_EQ(table.Score(c.slot), c.score);
    // Slots above the new entry keep their scores, and those below hold what was one slot higher.
    // With 55 in slot 5, slot 6 now has the 50 that was in slot 5.
    for (int i = 0; i < c.slot; ++i) EXPECT_EQ(table.Score(i), before[i]);
    for (int i = c.slot + 1; i < kLocalScoreCount; ++i) EXPECT_EQ(table.Score(i), before[i - 1]);
    if (c.slot < kLocalScoreCount - 1) {
        EXPECT_EQ(table.Name(kLocalScoreCount - 1), "I");  // J has dropped out
    }
}

// Slot i holds 100 - 10 * i, so E in slot 4 has 60. A new 60 goes below it into slot 5, and 55
// lands there too, above F's 50. An 11 just replaces J, while a 10 would rank below J and so falls
// off the table.
INSTANTIATE_TEST_SUITE_P(Scores, AddEntryTest,
                         ::testing::Values(AddCase{"Best", 1000, true, 0},
                                           AddCase{"EqualToSlotFour", 60, true, 5},
                                           AddCase{"BetweenSlots", 55, true, 5},
                                           AddCase{"JustAboveTheLast", 11, true, 9},
                                           AddCase{"EqualToTheLast", 10, false, 0},
                                           AddCase{"BelowTheLast", 3, false, 0}),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// A score has to be strictly above the one it replaces, and an empty slot counts as 0, so 1 is the
// lowest score that gets in.
TEST(HighScoreTable, AnEmptyTableTakesAnyPositiveScoreButNoneBelowOne) {
    LocalScoreTable table;
    EXPECT_FALSE(table.IsHighScore(0));
    EXPECT_FALSE(table.IsHighScore(-5));
    EXPECT_TRUE(table.IsHighScore(1));
    EXPECT_FALSE(table.Insert("Zero", 0));
    EXPECT_FALSE(table.Insert("Minus", -1));
    EXPECT_TRUE(table.Insert("One", 1));
    EXPECT_EQ(table.Name(0), "One");
}

TEST(HighScoreTable, AFullTableTakesOnlyScoresAboveItsTenthEntry) {
    LocalScoreTable table;
    FillTable(table);
    EXPECT_FALSE(table.IsHighScore(10));
    EXPECT_TRUE(table.IsHighScore(11));
}

TEST(HighScoreTable, LoadingKeepsTheStoredOrderAndEmptiesBadSlots) {
    SettingsFile settings;
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> stored = {
        {0, {"Ann", "300"}}, {1, {"Bob", "900"}},  // not sorted: kept as stored
        {2, {"", "500"}},                          // no name
        {3, {"Cid", "-5"}},                        // no positive score
        {4, {"Dee", "0"}},
        {5, {"Eve", "abc"}},                       // reads as 0
        // 6 to 9 missing
    };
    for (const auto& entry : stored) {
        // Scores are written as strings so that text such as "abc" can be stored as well as
        // numbers.
        settings.SetString(kSection, "name" + std::to_string(entry.first), entry.second.first);
        settings.SetString(kSection, "score" + std::to_string(entry.first), entry.second.second);
    }
    LocalScoreTable table;
    table.Load(settings);
    EXPECT_EQ(table.Name(0), "Ann");
    EXPECT_EQ(table.Score(0), 300);
    EXPECT_EQ(table.Name(1), "Bob");
    EXPECT_EQ(table.Score(1), 900);
    // A slot with either half unusable loses both: the 500 without a name goes, and so does the
    // name Cid with its score of -5.
    for (int i = 2; i < kLocalScoreCount; ++i) {
        EXPECT_EQ(table.Name(i), "") << "slot " << i;
        EXPECT_EQ(table.Score(i), 0) << "slot " << i;
    }

    // Saving writes every slot, the emptied ones as an empty name and 0.
    SettingsFile out;
    // Saved into a fresh settings object, so what is counted below was written by Save and not
    // left over from the input.
    table.Save(out);
    ASSERT_EQ(out.Sections().size(), 1u);
    const SettingsSection& section = out.Sections()[0];
    EXPECT_EQ(section.name, kSection);
    // Ten slots with a name and a score each. Slot i has its name at entry 2 * i and its score
    // right after, which puts slot 3 at entries 6 and 7.
    ASSERT_EQ(section.entries.size(), 20u);
    EXPECT_EQ(section.entries[0].key, "name0");
    EXPECT_EQ(section.entries[1].key, "score0");
    EXPECT_EQ(section.entries[19].key, "score9");
    EXPECT_EQ(section.entries[6].value, "");   // name3
    EXPECT_EQ(section.entries[7].value, "0");  // score3
}

TEST(HighScoreTable, EntriesSurviveARestartThroughTheSettingsFile) {
    TempDir dir;
    std::string file = dir.File("Grubbin.ini");
    {
        SettingsFile settings;
        // There is no file yet, so the result is not checked. The call is still needed, because
        // Save takes no path and has to know the one given here.
        settings.Load(file.c_str());
        LocalScoreTable table;
        table.Load(settings);
        table.Insert("Winnie", 4200);
        // An equals sign inside a name must not be mistaken for the one between key and value.
        // Added second but with the higher score, this entry must also come back first.
        table.Insert("Pooh = Bear", 9000);
        table.Save(settings);
        ASSERT_TRUE(settings.Save());
    }
    // A new object outside the block above, so everything it holds has come from the file.
    SettingsFile settings;
    ASSERT_TRUE(settings.Load(file.c_str()));
    LocalScoreTable table;
    table.Load(settings);
    EXPECT_EQ(table.Name(0), "Pooh = Bear");
    EXPECT_EQ(table.Score(0), 9000);
    EXPECT_EQ(table.Name(1), "Winnie");
    EXPECT_EQ(table.Score(1), 4200);
    EXPECT_EQ(table.Name(2), "");
}

TEST(HighScoreList, EmptySlotsLeaveAGapAndTakeNoRank) {
    HighScoreMode table;
    const std::string names[] = {"Ann", "", "Bob"};
    const int scores[] = {30, 0, 10};
    // Slot i is drawn at 36 + 27 * i whether or not earlier slots are empty. Bob in slot 2 is at
    // 90 although his rank is 2, and the list ends 18 pixels lower at 108.
    table.BuildList("Title", 3, names, scores, nullptr);
    const auto& items = table.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->rank, -1);
    EXPECT_EQ(items[0]->text, "Title");
    EXPECT_EQ(items[1]->rank, 1);
    EXPECT_EQ(items[1]->y, 36);
    EXPECT_EQ(items[2]->rank, 2);
    EXPECT_EQ(items[2]->text, "Bob");
    EXPECT_EQ(items[2]->y, 36 + 2 * 27);
    EXPECT_EQ(table.ListHeight(), 36 + 2 * 27 + 18);
}

// ---- the page ------------------------------------------------------------------

class HighScorePageTest : public GameTest {
protected:
    std::vector<std::string> log;
    // Declared after log because members are built in declaration order and this one is given log
    // when it is made.
    ScriptedMode before{"M", log};
    HighScoreMode* page = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        page = GetHighScoreMode();
        // Filled before the page is entered, since the list on show is built from the table at
        // that moment. The page is then reached through a mode change in the loop, as in the game.
        FillTable(GetLocalScores());
        before.nextOnUpdate = page;
        StartMode(&before);
        RunFrames(1);
        ASSERT_EQ(g_mode, page);
    }

    // The four button states in order: 0 is plain, 1 is under the mouse and 2 is the current view.
    std::vector<int> States() const {
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) states.push_back(page->Button(i).state);
        return states;
    }

    // Press and release each get a frame of their own, so the page sees the button go down before
    // it comes up.
    void Click(int x, int y) {
        MoveMouse(x, y);
        MouseButton(SDL_BUTTON_LEFT, true);
        RunFrames(1);
        MouseButton(SDL_BUTTON_LEFT, false);
        RunFrames(1);
    }
    void ClickButton(int index) { Click(page->Button(index).x, page->Button(index).y); }

    // Pixels of the colour inside a button's text box.
    int InButton(int index, Uint32 rgb) const {
        const HighScoreButton& b = page->Button(index);
        // A button's x and y are its centre, so half its size is taken off to find the corner.
        // Click can aim at the same x and y directly.
        return CountPixels(b.x - b.width / 2, b.y - b.height / 2, b.width, b.height, rgb);
    }
};

TEST_F(HighScorePageTest, EveryVisitOpensOnTheStillLocalTable) {
    EXPECT_EQ(page->View(), ViewLocal);
    // The title and ten names. The height follows from the last row: 36 + 9 * 27 + 18 = 297.
    ASSERT_EQ(page->Items().size(), 11u);
    EXPECT_EQ(page->Items()[0]->text, GetText(15));
    EXPECT_EQ(page->ListHeight(), 297);
    RunFrames(60);
    EXPECT_EQ(page->ScrollY(), 150.0f);
    EXPECT_EQ(page->Items()[0]->lastY, 150);
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0, 0}));

    // A still list draws nothing from frame to frame.
    ResetDirtyRegion(g_screen);
    // Update is called on its own, so anything in the dirty region would come from the page. A
    // maxX of -1 means nothing was marked.
    page->Update(g_screen, 16);
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

// Two copies of the game in one folder: at exit each takes in what the other saved.
struct MergeCase {
    const char* name;
    // All three are listed in slot order. The merged list leaves out empty slots.
    std::vector<std::pair<std::string, int>> ours, file, merged;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

// Goes through Load and not Insert, because Load keeps the order as given. The expected tables are
// therefore exactly what the cases say, even where scores are equal.
LocalScoreTable TableOf(const std::vector<std::pair<std::string, int>>& entries) {
    SettingsFile settings;
    for (size_t i = 0; i < entries.size(); ++i) {
        settings.SetString("high scores", "name" + std::to_string(i), entries[i].first);
        settings.SetInt("high scores", "score" + std::to_string(i), entries[i].second);
    }
    LocalScoreTable table;
    table.Load(settings);
    return table;
}

TEST_P(MergeTest, KeepsTheTenBestOfBothAndNoEntryTwice) {
    const MergeCase& c = GetParam();
    LocalScoreTable table = TableOf(c.ours);
    table.Merge(TableOf(c.file));
    std::vector<std::pair<std::string, int>> got;
    for (int i = 0; i < kLocalScoreCount; ++i) {
        // Empty slots are skipped so that a short table can be compared with a short list.
        if (!table.Name(i).empty()) got.push_back({table.Name(i), table.Score(i)});
    }
    EXPECT_EQ(got, c.merged);
    EXPECT_TRUE(TableOf(c.merged) == table);
}

// For example, a top of 995 and a step of 10 give b0 with 995, b1 with 985 and so on down to b9
// with 905.
std::vector<std::pair<std::string, int>> Ranked(const char* prefix, int count, int top, int step) {
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < count; ++i) entries.push_back({prefix + std::to_string(i), top - i * step});
    return entries;
}

// An entry is the same only if name and score both match, and it is kept as often as the table
// that has it most: two Jo entries here and one in the file make two, not three. In the ten-best
// case the lists interleave in steps of 5, so b4 with 955 is the tenth and last to fit.
INSTANTIATE_TEST_SUITE_P(
    Tables, MergeTest,
    ::testing::Values(
        MergeCase{"TheOtherCopyAddedAScore", {{"Ada", 900}, {"Bo", 400}}, {{"Ada", 900}, {"Cy", 500}, {"Bo", 400}},
                  {{"Ada", 900}, {"Cy", 500}, {"Bo", 400}}},
        MergeCase{"BothAddedScores", {{"New", 950}, {"Ada", 900}}, {{"Ada", 900}, {"Other", 300}},
                  {{"New", 950}, {"Ada", 900}, {"Other", 300}}},
        MergeCase{"TheSameScoreTwiceStaysTwiceWhereOneTableHasItTwice", {{"Jo", 500}, {"Jo", 500}}, {{"Jo", 500}},
                  {{"Jo", 500}, {"Jo", 500}}},
        MergeCase{"OnlyTheTenBest", Ranked("a", 10, 1000, 10), Ranked("b", 10, 995, 10),
                  {{"a0", 1000}, {"b0", 995}, {"a1", 990}, {"b1", 985}, {"a2", 980}, {"b2", 975}, {"a3", 970},
                   {"b3", 965}, {"a4", 960}, {"b4", 955}}},
        MergeCase{"EqualScoresKeepThisCopysFirst", {{"Mine", 700}}, {{"Theirs", 700}}, {{"Mine", 700}, {"Theirs", 700}}},
        MergeCase{"AnEmptyFile", {{"Ada", 900}}, {}, {{"Ada", 900}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(HighScorePageTest, NamesOfAnyLengthAreCutToTheirColumnAndStayOnThePage) {
    SettingsFile settings;
    settings.SetString("high scores", "name0", std::string(10000, 'W'));
    settings.SetInt("high scores", "score0", 900);
    settings.SetString("high scores", "name1", "Bo");
    settings.SetInt("high scores", "score1", 800);
    // Narrow letters followed by wide ones: cutting after a fixed number of characters would not
    // do, since the column is measured in pixels.
    settings.SetString("high scores", "name2", std::string(30, 'i') + std::string(30, 'M'));
    settings.SetInt("high scores", "score2", 700);
    GetLocalScores().Load(settings);
    // Setting the view again rebuilds the list; the items made on entry still show the old table.
    page->SetView(g_screen, ViewLocal);
    RunFrames(2);
    ASSERT_GE(page->Items().size(), 4u);
    const Font* font = getFont(18);
    int w, h, column;
    // The column is as wide as kMaxNameLength capital Ws, which is why the all-W name is cut to
    // exactly that many letters.
    font->MeasureText(std::string(kMaxNameLength, 'W').c_str(), &column, &h);
    for (size_t i = 1; i < 4; ++i) {
        const HighScoreItem& item = *page->Items()[i];
        // Item 0 is the title, so item i belongs to table slot i - 1. An rfind that may only match
        // at position 0 is a test for a prefix.
        EXPECT_EQ(GetLocalScores().Name(static_cast<int>(i - 1)).rfind(item.text, 0), 0u) << "a prefix of the name";
        font->MeasureText(item.text.c_str(), &w, &h);
        EXPECT_LE(w, column) << i;
        EXPECT_GE(item.lastX, 0) << i;
        EXPECT_LE(item.lastX + item.lastWidth, 800) << i;
    }
    EXPECT_EQ(page->Items()[1]->text, std::string(kMaxNameLength, 'W'));
    EXPECT_EQ(page->Items()[2]->text, "Bo");
    EXPECT_EQ(GetLocalScores().Name(0).size(), 10000u) << "the table keeps the name whole";
}

TEST_F(HighScorePageTest, TheButtonsAreDrawnWithThePage) {
    EXPECT_GT(InButton(0, 0xFFFF00), 0);  // the current view's button is yellow
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(InButton(i, 0x000000), 0) << "button " << i;
        EXPECT_EQ(InButton(i, 0xFFFF00), 0) << "button " << i;
    }
}

TEST_F(HighScorePageTest, SpaceCyclesTheViewsAndAFailedOnlineViewShowsTheMessage) {
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_EQ(page->View(), ViewMessage);
    // The view is the message, but the lit button is the one that was asked for, so the player can
    // see which list failed.
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 0, 0}));  // "Last 24 Hrs" lit
    // From the message view space asks for the last 24 hours again.
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_EQ(page->View(), ViewMessage);
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 0, 0}));

    ClickButton(2);  // "All Time": only its button is lit now
    EXPECT_EQ(page->View(), ViewMessage);
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 2, 0}));
    // The state alone is not enough: the button that was left must also have been painted over in
    // its plain colour.
    EXPECT_EQ(InButton(1, 0xFFFF00), 0);

    ClickButton(0);
    EXPECT_EQ(page->View(), ViewLocal);
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(InButton(2, 0xFFFF00), 0);
    EXPECT_GT(InButton(0, 0xFFFF00), 0);
}

// With no score service set (score_server empty) the online views say that
// online scores are switched off, not that a download failed.
TEST_F(HighScorePageTest, WithOnlineScoresSwitchedOffTheMessageViewSaysSo) {
    ASSERT_TRUE(ScoreServer().empty());
    EXPECT_FALSE(page->SetView(g_screen, ViewAllTime));
    int w, h;
    getFont(24)->MeasureText(GetExtraText(ExtraOnlineOff), &w, &h);
    int failedWidth, failedHeight;
    getFont(24)->MeasureText(GetText(TextDownloadFailed), &failedWidth, &failedHeight);
    // If both notices were equally wide, the measurement below could not tell which of them was
    // drawn.
    ASSERT_NE(w, failedWidth);
    // The white text spans exactly the switched-off notice's width, centred.
    int left = 800, right = -1;
    // Finds the leftmost and rightmost white pixel in the band where a centred line of this height
    // lies. If there is no white at all, left stays 800 and right -1, and the width comes out as
    // -800, which fails.
    for (int y = (600 - h) / 2; y < (600 + h) / 2; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (Pixel(x, y) != 0xFFFFFF) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // A few pixels are allowed because a glyph's ink need not reach the edges of its measured box.
    EXPECT_NEAR(right - left + 1, w, 4);
    EXPECT_NEAR(left, (800 - w) / 2, 3);
    // It is drawn once: later frames leave it alone.
    ResetDirtyRegion(g_screen);
    page->Update(g_screen, 16);
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

TEST_F(HighScorePageTest, HoverLightsAButtonWhiteButNeverTheCurrentOne) {
    const HighScoreButton& allTime = page->Button(2);
    MoveMouse(allTime.x, allTime.y);
    RunFrames(1);
    EXPECT_EQ(allTime.state, 1);
    EXPECT_GT(InButton(2, 0xFFFFFF), 0);
    // x is the centre, so moving a whole width to the right ends half a width outside the button.
    MoveMouse(allTime.x + allTime.width, allTime.y);
    RunFrames(1);
    EXPECT_EQ(allTime.state, 0);
    EXPECT_EQ(InButton(2, 0xFFFFFF), 0);
    MoveMouse(page->Button(0).x, page->Button(0).y);
    RunFrames(1);
    // The mouse is over the current view's button, which stays at 2 and does not drop to the hover
    // state.
    EXPECT_EQ(page->Button(0).state, 2);
}

struct LeaveCase {
    SDLKey key;
    bool leaves;
};

class HighScoreKeyTest : public HighScorePageTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(HighScoreKeyTest, EscapeAndReturnGoBackToTheMenu) {
    TapKey(GetParam().key);
    RunFrames(1);
    // The cast gives both arms of the conditional a common type; the two pointers are of unrelated
    // mode classes otherwise.
    EXPECT_EQ(g_mode, GetParam().leaves ? static_cast<Mode*>(GetMenuMode()) : page);
}

INSTANTIATE_TEST_SUITE_P(Keys, HighScoreKeyTest,
                         ::testing::Values(LeaveCase{SDLK_ESCAPE, true}, LeaveCase{SDLK_RETURN, true},
                                           LeaveCase{SDLK_KP_ENTER, true}, LeaveCase{SDLK_a, false},
                                           LeaveCase{SDLK_UP, false}));

TEST_F(HighScorePageTest, TheMainMenuButtonLeavesAndTheNextVisitStartsAfresh) {
    TapKey(SDLK_SPACE);
    RunFrames(1);
    ClickButton(3);
    ASSERT_EQ(g_mode, GetMenuMode());
    // Leaving drops the list, so the next visit has to build it again instead of showing the old
    // one.
    EXPECT_TRUE(page->Items().empty());
    // All four keys are handled by the menu in the single frame below, and that frame also brings
    // the page up.
    TapKey(SDLK_DOWN);
    TapKey(SDLK_DOWN);
    TapKey(SDLK_DOWN);
    TapKey(SDLK_RETURN);  // the menu's High Scores
    RunFrames(1);
    ASSERT_EQ(g_mode, page);
    EXPECT_EQ(page->View(), ViewLocal);
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0, 0}));
}

class HighScoreScrollTest : public HighScorePageTest {
protected:
    std::string names[kOnlineScoreCount];
    int scores[kOnlineScoreCount];

    void SetUp() override {
        HighScorePageTest::SetUp();
        for (int i = 0; i < kOnlineScoreCount; ++i) {
            names[i] = "Player " + std::to_string(i);
            // Falling scores keep the rows in rank order, as a real list would be.
            scores[i] = 100000 - i;
        }
        // Built directly, so a list taller than the screen can be tested without a score service.
        page->BuildList("Top", kOnlineScoreCount, names, scores, nullptr);
        RunFrames(1);  // the first frame places the list at the bottom
    }
};

TEST_F(HighScoreScrollTest, ATallListRisesTwentyPixelsASecondAndStartsAgainFromBelow) {
    // One hundred rows: 36 + 99 * 27 + 18 = 2727.
    EXPECT_EQ(page->ListHeight(), 2727);
    EXPECT_EQ(page->ScrollY(), 500.0f);
    RunFrames(50, 20);  // one second
    EXPECT_NEAR(page->ScrollY(), 480.0f, 0.01f);
    // A stalled frame counts as 150 ms: 3 pixels.
    float before = page->ScrollY();
    // The cap keeps a long stall from making the list jump: 150 milliseconds at 20 pixels a second
    // is 3 pixels, where the full two seconds would be 40.
    RunFrames(1, 2000);
    EXPECT_NEAR(before - page->ScrollY(), 3.0f, 0.01f);

    // On up to the end of the list: from 500 down past -2727.
    int frames = 0;
    float lowest = page->ScrollY();
    // Runs until the position goes up instead of down, which is the jump back to the bottom;
    // lowest then holds the last place before it. From about 477 to -2727 takes some 1068 steps of
    // 3 pixels, so the limit of 2000 is reached only if the list does not come round.
    while (page->ScrollY() <= lowest && frames < 2000) {
        lowest = page->ScrollY();
        RunFrames(1, 150);
        ++frames;
    }
    // The jump must come within one step of the list's end: not while a row could still be seen,
    // and not after scrolling on past it.
    EXPECT_LT(lowest, -2727.0f + 3.01f);
    EXPECT_GE(lowest, -2727.0f);
    EXPECT_EQ(page->ScrollY(), 500.0f);
}
