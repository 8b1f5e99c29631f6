// test_level_map.cpp -- reading the grid, decoding a level and restarting a stage from its template.
#include "play_fixture.h"

#include <cstring>

#include "core/random.h"
#include "core/text_table.h"
#include "rules/ants.h"

namespace {
class LevelMapTest : public PlayTest {};

TEST_F(LevelMapTest, OutsideTheGridIsRock) {
    const int cells[][2] = {{-1, 0}, {50, 27}, {0, -1}, {49, 28}, {-100, 500}};
    for (const auto& c : cells) EXPECT_EQ(GetTile(Game().liveMap, c[0], c[1]), Rock) << c[0] << ", " << c[1];
    // Without a check of column and row, (50, 0) would be cell 50, which is (0, 1), and (-1, 27)
    // cell 1349, which is (49, 26). Both lie inside the array, so a stray write would show in the
    // comparison with this copy.
    LevelMap before = Game().liveMap;
    SetTile(Game().liveMap, 50, 0, Tunnel);  // outside: nothing is written
    SetTile(Game().liveMap, -1, 27, Tunnel);
    EXPECT_EQ(std::memcmp(before.cells, Game().liveMap.cells, sizeof before.cells), 0);
}

TEST_F(LevelMapTest, ALevelDecodesIntoTheTemplateWithItsTimeAndComments) {
    Game().comments.clear();
    LoadLevelRecord(kTutorialRecords[0], Game().templateMap, Game().comments);
    // The record gives 30 bonus seconds; the time comes out one second longer.
    EXPECT_EQ(LevelBonusTimeMs(kTutorialRecords[0]), 31000);
    EXPECT_EQ(GetTile(Game().templateMap, 24, 1), Comment1);
    EXPECT_EQ(GetTile(Game().templateMap, 35, 3), ExtraLifeItem);
    EXPECT_EQ(GetTile(Game().templateMap, 33, 9), Queen);
    ASSERT_EQ(Game().comments.size(), 8u);
    EXPECT_EQ(Game().comments[0], GetText(72));
    EXPECT_EQ(Game().comments[7], GetText(79));
}

TEST_F(LevelMapTest, ARestartBringsBackTheMapButNotTheTakenExtraLife) {
    StartGame(GameTutorial);
    LevelMap fresh = Game().liveMap;
    // Eat along the top passage: comments 1 to 4, two ants, the extra life.
    for (int i = 0; i < 3; ++i) TongueStep(Game(), 0, 1);
    // Three steps down and eleven to the right lead from the root (24, 0) to (35, 3), the cell of
    // the extra life.
    for (int i = 0; i < 11; ++i) TongueStep(Game(), 1, 0);
    ASSERT_EQ(Head(), (MapCell{35, 3}));
    ResetStage(Game());
    EXPECT_EQ(PathLength(), 1);
    for (int i = 0; i < kMapCells; ++i) {
        int col = i % kMapWidth, row = i / kMapWidth;
        TileCode want = col == 35 && row == 3 ? Tunnel : fresh.cells[i];
        EXPECT_EQ(Game().liveMap.cells[i], want) << col << ", " << row;
    }
    // The map holds four 'a' and one 'p', so the ants eaten on the way are back.
    EXPECT_EQ(Game().ants.size(), 5u);
    EXPECT_EQ(Game().larvae.size(), 1u);
}

TEST_F(LevelMapTest, EveryRestartReplaysTheSameRandomNumbers) {
    StartGame(GameNormal, 2);
    std::vector<int> first, second;
    ResetStage(Game());
    for (int i = 0; i < 10; ++i) first.push_back(Game().random.Int(1000));
    ResetStage(Game());
    for (int i = 0; i < 10; ++i) second.push_back(Game().random.Int(1000));
    EXPECT_EQ(first, second);
    // A new generator seeded with 2 must give the same first number, so the reset has to leave the
    // game's generator as if just seeded.
    Random stageTwo;
    stageTwo.Seed(2);
    EXPECT_EQ(first[0], stageTwo.Int(1000)) << "seeded with the stage number";
}
}  // namespace
