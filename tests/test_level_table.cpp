// test_level_table.cpp -- every built-in level: shape, legend, contents, root, queen, reachability.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "playfield/level_table.h"
#include "playfield/tile.h"
#include "rules/game_record.h"

namespace {
struct LevelCase {
    const char* name;
    const LevelRecord* record;
    int bonusSeconds;
    std::map<char, int> counts;
    std::vector<int> comments;
    bool hasQueen;
    // Characters that may lie behind dirt, reached only by digging with a drill of the same map.
    const char* behindDirt;
};

const std::vector<LevelCase>& Cases() {
    static const std::vector<LevelCase> cases = {
        {"record 0", &kStageRecords[0], 26, {{' ', 147}, {'X', 1236}, {'a', 12}, {'B', 1}, {'Q', 4}}, {}, true, ""},
        {"record 1", &kStageRecords[1], 30,
         {{' ', 237}, {'X', 1073}, {'r', 25}, {'R', 19}, {'a', 25}, {'B', 3}, {'L', 2}, {'Q', 4}, {'$', 8},
          {'f', 1}, {'F', 1}, {'D', 2}},
         {}, true, "$"},
        {"record 2", &kStageRecords[2], 38,
         {{' ', 191}, {'X', 1153}, {'r', 2}, {'R', 2}, {'a', 37}, {'p', 2}, {'B', 5}, {'L', 2}, {'Q', 4}, {'@', 2}},
         {}, true, ""},
        {"record 3", &kStageRecords[3], 14, {{' ', 216}, {'X', 1085}, {'$', 97}, {'f', 1}, {'D', 1}}, {}, false, "$"},
        {"record 4", &kStageRecords[4], 110,
         {{' ', 386}, {'X', 896}, {'r', 5}, {'R', 7}, {'a', 80}, {'p', 6}, {'B', 9}, {'L', 7}, {'Q', 4}}, {}, true, ""},
        {"tutorial 1", &kTutorialRecords[0], 30,
         {{' ', 41}, {'X', 1340}, {'a', 4}, {'p', 1}, {'L', 1}, {'Q', 4}, {'+', 1}, {'1', 1}, {'2', 1}, {'3', 1},
          {'4', 1}, {'5', 1}, {'6', 1}, {'7', 1}, {'8', 1}},
         {72, 73, 74, 75, 76, 77, 78, 79}, true, ""},
        {"tutorial 2", &kTutorialRecords[1], 30,
         {{' ', 144}, {'X', 1137}, {'r', 40}, {'R', 31}, {'a', 27}, {'B', 2}, {'L', 1}, {'Q', 4}, {'S', 1},
          {'f', 1}, {'F', 1}, {'D', 1}, {'@', 1}, {'%', 1}, {'1', 1}, {'2', 1}, {'3', 1}, {'4', 1}, {'5', 1},
          {'6', 1}, {'7', 1}, {'8', 1}},
         // The lower half, queen included, is dug into with the drill the lesson hands out.
         {80, 81, 82, 83, 84, 85, 86, 87}, true, " aLQ@f78"},
    };
    return cases;
}

char Cell(const LevelRecord& r, int col, int row) { return r.map[row * 50 + col]; }
bool Solid(char c) { return c == 'X' || c == 'r' || c == 'R'; }

// Cells reached from the root moving through cells for which passable holds.
template <typename Passable>
std::vector<bool> Flood(const LevelRecord& r, Passable passable) {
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
            if (c < 0 || c >= 50 || w < 0 || w >= 28 || seen[w * 50 + c] || !passable(Cell(r, c, w))) continue;
            seen[w * 50 + c] = true;
            open.push(w * 50 + c);
        }
    }
    return seen;
}

class LevelTableTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTableTest, HasTheSizeLegendAndCountsOfItsDesign) {
    const LevelCase& c = GetParam();
    ASSERT_EQ(std::strlen(c.record->map), 1400u);
    EXPECT_EQ(c.record->bonusSeconds, c.bonusSeconds);
    std::map<char, int> counts;
    for (int i = 0; i < 1400; ++i) {
        EXPECT_GE(LegendIndex(c.record->map[i]), 0) << "cell " << i << " holds '" << c.record->map[i] << "'";
        ++counts[c.record->map[i]];
    }
    EXPECT_EQ(counts, c.counts);
}

TEST_P(LevelTableTest, ListsItsCommentsUpToTheEndMark) {
    const LevelCase& c = GetParam();
    std::vector<int> ids;
    for (int id : c.record->commentIds) {
        if (id < 0) break;
        ids.push_back(id);
    }
    EXPECT_EQ(ids, c.comments);
}

TEST_P(LevelTableTest, OpensAtTheRootAndHoldsOneTwoByTwoQueen) {
    const LevelCase& c = GetParam();
    EXPECT_EQ(Cell(*c.record, 24, 0), ' ');
    std::vector<int> queen;
    for (int i = 0; i < 1400; ++i)
        if (c.record->map[i] == 'Q') queen.push_back(i);
    if (!c.hasQueen) {
        EXPECT_TRUE(queen.empty());
        return;
    }
    ASSERT_EQ(queen.size(), 4u);
    int top = queen[0];
    EXPECT_EQ(queen[1], top + 1);
    EXPECT_EQ(queen[2], top + 50);
    EXPECT_EQ(queen[3], top + 51);
    EXPECT_LT(top % 50, 49) << "the block may not wrap round the right edge";
}

TEST_P(LevelTableTest, EverythingIsReachableFromTheRoot) {
    const LevelCase& c = GetParam();
    const LevelRecord& r = *c.record;
    std::vector<bool> walked = Flood(r, [](char ch) { return !Solid(ch); });
    bool hasDrill = std::strchr(r.map, 'D') != nullptr;
    // A drill digs through dirt but never through a rock, hidden or not.
    std::vector<bool> dug = Flood(r, [](char ch) { return ch != 'r' && ch != 'R'; });
    for (int i = 0; i < 1400; ++i) {
        char ch = r.map[i];
        if (Solid(ch) || walked[i]) continue;
        EXPECT_TRUE(hasDrill && std::strchr(c.behindDirt, ch) && dug[i])
            << c.name << ": '" << ch << "' at (" << i % 50 << ", " << i / 50 << ") cannot be reached";
    }
    for (int i = 0; i < 1400; ++i) {
        if (r.map[i] == 'D') {
            EXPECT_TRUE(walked[i]) << c.name << ": a drill behind dirt can never be used";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInLevels, LevelTableTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(SelectLevelRecord, FollowsTheStageOrderAndTheTutorial) {
    const struct {
        GameType type;
        int stage;
        const LevelRecord* want;
    } cases[] = {
        {GameNormal, 1, &kStageRecords[0]}, {GameNormal, 2, &kStageRecords[2]}, {GameEasy, 3, &kStageRecords[1]},
        {GameEasy, 4, &kStageRecords[3]},   {GameNormal, 5, &kStageRecords[4]}, {GameTutorial, 1, &kTutorialRecords[0]},
        {GameTutorial, 2, &kTutorialRecords[1]},
    };
    for (const auto& c : cases) EXPECT_EQ(&SelectLevelRecord(c.type, c.stage), c.want) << c.type << " " << c.stage;
}
}  // namespace
