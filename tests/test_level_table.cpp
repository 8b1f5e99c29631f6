// test_level_table.cpp -- every built-in level: shape, legend, contents, root, queen, reachability,
// the drill rule, and the curve of the campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "playfield/level_table.h"
#include "playfield/tile.h"
#include "rules/game_record.h"
#include "rules/stages.h"

namespace {
// What a built-in level must hold, written out by hand so that an accidental change to a map or
// its record is noticed.
struct LevelCase {
    const char* name;
    const LevelRecord* record;
    int bonusSeconds;
    // Compared with the counts of the map as a whole, so a character left out here must not occur
    // in it. The numbers add up to 1400: for record 0, 147 + 1236 + 12 + 1 + 4.
    std::map<char, int> counts;
    std::vector<int> comments;
};

// The static is built on the first call, so the list is ready when the suite below asks for it,
// whatever the order in which globals are set up.
const std::vector<LevelCase>& Cases() {
    static const std::vector<LevelCase> cases = {
        {"record 0", &kStageRecords[0], 26, {{' ', 147}, {'X', 1236}, {'a', 12}, {'B', 1}, {'Q', 4}}, {}},
        {"record 1", &kStageRecords[1], 30,
         {{' ', 237}, {'X', 1073}, {'r', 25}, {'R', 19}, {'a', 25}, {'B', 3}, {'L', 2}, {'Q', 4}, {'$', 8},
          {'f', 1}, {'F', 1}, {'D', 2}},
         {}},
        {"record 2", &kStageRecords[2], 38,
         {{' ', 191}, {'X', 1153}, {'r', 2}, {'R', 2}, {'a', 37}, {'p', 2}, {'B', 5}, {'L', 2}, {'Q', 4}, {'@', 2}},
         {}},
        {"record 3", &kStageRecords[3], 14, {{' ', 216}, {'X', 1085}, {'$', 97}, {'f', 1}, {'D', 1}}, {}},
        {"record 4", &kStageRecords[4], 110,
         {{' ', 386}, {'X', 896}, {'r', 5}, {'R', 7}, {'a', 80}, {'p', 6}, {'B', 9}, {'L', 7}, {'Q', 4}}, {}},
        {"tutorial 1", &kTutorialRecords[0], 30,
         {{' ', 41}, {'X', 1340}, {'a', 4}, {'p', 1}, {'L', 1}, {'Q', 4}, {'+', 1}, {'1', 1}, {'2', 1}, {'3', 1},
          {'4', 1}, {'5', 1}, {'6', 1}, {'7', 1}, {'8', 1}},
         {72, 73, 74, 75, 76, 77, 78, 79}},
        {"tutorial 2", &kTutorialRecords[1], 30,
         {{' ', 144}, {'X', 1137}, {'r', 40}, {'R', 31}, {'a', 27}, {'B', 2}, {'L', 1}, {'Q', 4}, {'S', 1},
          {'f', 1}, {'F', 1}, {'D', 1}, {'@', 1}, {'%', 1}, {'1', 1}, {'2', 1}, {'3', 1}, {'4', 1}, {'5', 1},
          {'6', 1}, {'7', 1}, {'8', 1}},
         {80, 81, 82, 83, 84, 85, 86, 87}},
    };
    return cases;
}

// Does not check its range; Flood tests column and row before calling it.
char Cell(const LevelRecord& r, int col, int row) { return r.map[row * 50 + col]; }
// Dirt and the two rocks block the way. Everything else counts as open, creatures, items and the
// queen included.
bool Solid(char c) { return c == 'X' || c == 'r' || c == 'R'; }

// Cells reached from the root moving through cells for which passable holds.
template <typename Passable>
std::vector<bool> Flood(const LevelRecord& r, Passable passable) {
    // A breadth-first search over the four neighbours. The root, cell 24 or (24, 0), is marked
    // without asking passable, so a closed root has to be caught by a test of its own.
    std::vector<bool> seen(1400, false);
    std::queue<int> open;
    seen[24] = true;
    open.push(24);
    while (!open.empty()) {
        int at = open.front();
        open.pop();
        int col = at % 50, row = at / 50;
        const int dc[4] = {-1, 1, 0, 0}, dr[4] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            int c = col + dc[k], w = row + dr[k];
            // The order matters: the bounds come first, so neither seen nor the map is read
            // outside its 1400 cells. Testing the column by itself also keeps a step right from
            // (49, 0) from arriving at cell 50, which is (0, 1).
            if (c < 0 || c >= 50 || w < 0 || w >= 28 || seen[w * 50 + c] || !passable(Cell(r, c, w))) continue;
            // Marked when queued and not when taken out, so a cell enters the queue once.
            seen[w * 50 + c] = true;
            open.push(w * 50 + c);
        }
    }
    return seen;
}

// Characters that do not occur get no entry, which lets the result be compared with a table that
// lists just those present.
std::map<char, int> CountCells(const LevelRecord& r) {
    std::map<char, int> counts;
    for (int i = 0; i < 1400; ++i) ++counts[r.map[i]];
    return counts;
}

// The maps whose counts are fixed cell by cell: the first five stages and the tutorials.
class FixedLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(FixedLevelTest, HasTheBonusTimeCountsAndCommentsOfItsDesign) {
    const LevelCase& c = GetParam();
    // An assertion and not an expectation, because CountCells reads 1400 characters and would run
    // past the end of a shorter map.
    ASSERT_EQ(std::strlen(c.record->map), 1400u);
    EXPECT_EQ(c.record->bonusSeconds, c.bonusSeconds);
    EXPECT_EQ(CountCells(*c.record), c.counts);
    std::vector<int> ids;
    for (int id : c.record->commentIds) {
        // A negative id ends the list; a record whose slots are all in use ends with the array
        // instead.
        if (id < 0) break;
        ids.push_back(id);
    }
    EXPECT_EQ(ids, c.comments);
}

INSTANTIATE_TEST_SUITE_P(BuiltInLevels, FixedLevelTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// Every map the game can play: the fifty stages in stage order and the two tutorials.
struct PlayedMap {
    std::string name;
    const LevelRecord* record;
    bool tutorial;
    // Marks the one stage that must have no queen.
    bool bonusStage;
};

std::vector<PlayedMap> PlayedMaps() {
    std::vector<PlayedMap> maps;
    for (int stage = 1; stage <= LastStage; ++stage)
        maps.push_back({"stage_" + std::to_string(stage), &SelectLevelRecord(GameNormal, stage), false,
                        stage == kBonusStage});
    for (int stage = 1; stage <= 2; ++stage)
        maps.push_back({"tutorial_" + std::to_string(stage), &SelectLevelRecord(GameTutorial, stage), true, false});
    return maps;
}

// What a map carrying a drill may hide behind dirt: tokens, the extras and the floor of their pockets.
// Creatures and the queen always lie on the walking tunnels; tutorial 2 is the exception, since its
// lesson hands out a drill to dig the lower half open, queen included.
const char* BehindDirt(const PlayedMap& m) { return m.tutorial ? " aLQ@f78" : " $+SfF@%"; }

class PlayedMapTest : public ::testing::TestWithParam<PlayedMap> {};

TEST_P(PlayedMapTest, IsFourteenHundredLegendCellsWithoutStrayComments) {
    const PlayedMap& m = GetParam();
    ASSERT_EQ(std::strlen(m.record->map), 1400u);
    for (int i = 0; i < 1400; ++i) {
        char ch = m.record->map[i];
        EXPECT_GE(LegendIndex(ch), 0) << "cell " << i << " holds '" << ch << "'";
        // A separate check, because 'T' is a legend character and passes the one above.
        EXPECT_NE(ch, 'T') << "cell " << i << ": the tongue is never part of a map";
        if (!m.tutorial) {
            EXPECT_FALSE(ch >= '1' && ch <= '9') << "a comment trigger at cell " << i;
        }
    }
    EXPECT_GT(m.record->bonusSeconds, 0);
}

TEST_P(PlayedMapTest, OpensAtTheRootAndHoldsOneTwoByTwoQueen) {
    const PlayedMap& m = GetParam();
    EXPECT_EQ(Cell(*m.record, 24, 0), ' ');
    std::vector<int> queen;
    // Cells are gathered in rising order, so queen[0] is the upper left one. Stage 1's queen at
    // (16, 11) gives 566, 567, 616 and 617, the offsets 0, 1, 50 and 51 expected below.
    for (int i = 0; i < 1400; ++i)
        if (m.record->map[i] == 'Q') queen.push_back(i);
    if (m.bonusStage) {
        EXPECT_TRUE(queen.empty());
        return;
    }
    ASSERT_EQ(queen.size(), 4u);
    int top = queen[0];
    EXPECT_EQ(queen[1], top + 1);
    EXPECT_EQ(queen[2], top + 50);
    EXPECT_EQ(queen[3], top + 51);
    EXPECT_LT(top % 50, 49) << "the block may not wrap round the right edge";
    // The tutorials are left out because the lesson of the second has the player dig the way to
    // the queen.
    if (!m.tutorial) {
        std::vector<bool> walked = Flood(*m.record, [](char ch) { return !Solid(ch); });
        EXPECT_TRUE(walked[top] || walked[top + 1] || walked[top + 50] || walked[top + 51])
            << "the queen cannot be reached without drilling";
    }
}

TEST_P(PlayedMapTest, EverythingIsReachableFromTheRoot) {
    const PlayedMap& m = GetParam();
    const LevelRecord& r = *m.record;
    // Two floods from the root: walked passes open cells, while dug passes dirt too and stops at
    // rock. A cell that is open but not walked is accepted when the map has a drill, BehindDirt
    // lists its character and dug reaches it.
    std::vector<bool> walked = Flood(r, [](char ch) { return !Solid(ch); });
    bool hasDrill = std::strchr(r.map, 'D') != nullptr;
    // A drill digs through dirt but never through a rock, hidden or not.
    std::vector<bool> dug = Flood(r, [](char ch) { return ch != 'r' && ch != 'R'; });
    for (int i = 0; i < 1400; ++i) {
        char ch = r.map[i];
        if (Solid(ch) || walked[i]) continue;
        EXPECT_TRUE(hasDrill && std::strchr(BehindDirt(m), ch) && dug[i])
            << "'" << ch << "' at (" << i % 50 << ", " << i / 50 << ") cannot be reached";
    }
    for (int i = 0; i < 1400; ++i) {
        // BehindDirt does not list 'D', so the loop above rejects such a drill as well; this one
        // gives the reason.
        if (r.map[i] == 'D') {
            EXPECT_TRUE(walked[i]) << "a drill behind dirt at (" << i % 50 << ", " << i / 50 << ") can never be used";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllMaps, PlayedMapTest, ::testing::ValuesIn(PlayedMaps()),
                         [](const ::testing::TestParamInfo<PlayedMap>& info) { return info.param.name; });

TEST(Campaign, NoTwoMapsAreAlike) {
    std::vector<PlayedMap> maps = PlayedMaps();
    // Starting j at i + 1 compares each pair once and no map with itself: 52 maps make 1326 pairs.
    for (size_t i = 0; i < maps.size(); ++i)
        for (size_t j = i + 1; j < maps.size(); ++j)
            EXPECT_NE(std::strcmp(maps[i].record->map, maps[j].record->map), 0)
                << maps[i].name << " and " << maps[j].name << " are the same map";
}

// Adds up the creatures marked 'a', 'p' and 'B'. A missing one counts as 0, since operator[] on
// the local map inserts it: record 1 has no 'p' and gives 25 + 0 + 3 = 28.
int Walkers(const LevelRecord& r) {
    std::map<char, int> k = CountCells(r);
    return k['a'] + k['p'] + k['B'];
}

// Stages 6 to 50: counts within what a stage can hold and a player can take in. The curve itself
// (what each stage costs a player) is measured by bench/campaign_curve.py, not read from the counts.
TEST(Campaign, CountsStayWithinWhatAStageCanHold) {
    // Stages 1 to 5 have their exact counts above and would not fit these limits: record 0 has 13
    // walkers, below the 15 required, and record 3 has 97 '$', above the 25 allowed.
    for (int stage = 6; stage <= LastStage; ++stage) {
        const LevelRecord& r = SelectLevelRecord(GameNormal, stage);
        std::map<char, int> k = CountCells(r);
        EXPECT_GE(Walkers(r), 15) << "stage " << stage;
        EXPECT_LE(Walkers(r), 110) << "stage " << stage;
        EXPECT_LE(k['B'], 15) << "stage " << stage;
        EXPECT_LE(k['L'], 16) << "stage " << stage;
        EXPECT_LE(k['$'], 25) << "stage " << stage;
        EXPECT_LE(k['+'], 1) << "stage " << stage << ": extra lives are rare";
        // The limit of 4 holds for each kind of item by itself, not for their sum.
        for (char item : std::string("SfFD@%")) EXPECT_LE(k[item], 4) << "stage " << stage << " item " << item;
    }
}

// Compares addresses, so SelectLevelRecord must return a reference into the tables and not to a
// copy. Stages 2 and 3 show that stage order differs from table order: they are records 2 and 1.
TEST(SelectLevelRecord, FollowsTheStageOrderAndTheTutorial) {
    const struct {
        GameType type;
        int stage;
        const LevelRecord* want;
    } cases[] = {
        {GameNormal, 1, &kStageRecords[0]}, {GameNormal, 2, &kStageRecords[2]}, {GameEasy, 3, &kStageRecords[1]},
        {GameEasy, 4, &kStageRecords[3]},   {GameNormal, 5, &kStageRecords[4]}, {GameTutorial, 1, &kTutorialRecords[0]},
        {GameTutorial, 2, &kTutorialRecords[1]}, {GameEasy, 6, &kStageRecords[5]}, {GameNormal, 50, &kStageRecords[49]},
    };
    for (const auto& c : cases) EXPECT_EQ(&SelectLevelRecord(c.type, c.stage), c.want) << c.type << " " << c.stage;
}
}  // namespace
