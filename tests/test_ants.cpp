// test_ants.cpp -- walking, biting, Ant Freeze, the static pull and larvae hatching.
#include "play_fixture.h"

#include <vector>

#include "core/random.h"
#include "rules/ants.h"
#include "rules/power_ups.h"

namespace {
class AntsTest : public PlayTest {
public:
    using PlayTest::UseMap;
    using PlayTest::sound;
    using PlayTest::Heard;

protected:
    void SetUp() override {
        PlayTest::SetUp();
        StartGame(GameNormal);
    }
    // The tongue straight down from the root to row `row`.
    static void TongueDownTo(int row) {
        for (int r = 1; r <= row; ++r) ASSERT_TRUE(TongueStep(Game(), 0, 1));
    }
    static std::vector<MapCell> AntCells() {
        std::vector<MapCell> cells;
        for (const auto& ant : Game().ants) cells.push_back({ant->x, ant->y});
        return cells;
    }
};

TEST_F(AntsTest, EveryStartOfAStageReplaysTheSameWalk) {
    std::vector<std::vector<MapCell>> first, second;
    for (std::vector<std::vector<MapCell>>* run : {&first, &second}) {
        ResetStage(Game());
        play().antTimer = 0;
        for (int i = 0; i < 40; ++i) {
            RunFrames(32);  // one ant step per 500 ms at stage 1
            run->push_back(AntCells());
        }
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the ants did walk";
}

// The step at which the ant beside the tongue bites, for the game seeded with seed;
// -1 when it has not bitten after 60 steps.
int BiteStep(AntsTest& test, Uint32 seed);

TEST_F(AntsTest, AnAntBesideTheTongueBitesSoonAndTheSameSeedBitesAtTheSameStep) {
    // The ant at (23, 1) has the tongue's side to its right and a tunnel to its left.
    int firstStepBites = 0;
    for (Uint32 seed = 1; seed <= 40; ++seed) {
        int step = BiteStep(*this, seed);
        ASSERT_GE(step, 0) << "seed " << seed << ": an ant beside the tongue bites sooner or later";
        EXPECT_EQ(BiteStep(*this, seed), step) << "seed " << seed << ": the same game bites at the same step";
        if (step == 0) ++firstStepBites;
    }
    // It rolls to bite before it thinks of walking: most bite at once, not all.
    EXPECT_GT(firstStepBites, 20);
    EXPECT_LT(firstStepBites, 40);
}

int BiteStep(AntsTest& test, Uint32 seed) {
    test.UseMap({"XXXX XXXX", "XX a XXXX", "XXXX XXXX", "XXXX XXXX"});
    for (int r = 1; r <= 3; ++r) TongueStep(Game(), 0, 1);
    GetPlayState().deathTimer = 0;  // as when the last death pause is over
    Game().random.Seed(seed);
    test.Heard().Clear();
    for (int step = 0; step < 60; ++step) {
        MoveAnts(Game());
        if (GetPlayState().deathTimer == 0) continue;
        // The player sees the ant on the tongue, hears the bite and Nubby is in pain.
        EXPECT_TRUE(test.Heard().Contains("play sound/sndAntBite.ogg"));
        EXPECT_EQ(GetPlayState().deathTimer, 1500);
        EXPECT_EQ(Game().ants.size(), 1u);
        EXPECT_EQ(Game().ants.front()->x, 24);
        return step;
    }
    return -1;
}

TEST_F(AntsTest, AnAntInACorridorMostlyWalksOnSometimesStopsOrTurnsAndNeverLeavesTheTunnel) {
    UseMap({"XXXX XXXX", "X a    XX"});
    int straight = 0, back = 0, stays = 0;
    int x = Game().ants.front()->x, heading = 0;
    for (int step = 0; step < 400; ++step) {
        MoveAnts(Game());
        ASSERT_EQ(Game().ants.size(), 1u);
        const WalkingAnt& ant = *Game().ants.front();
        ASSERT_EQ(ant.y, 1) << "step " << step;
        ASSERT_GE(ant.x, 21) << "step " << step;
        ASSERT_LE(ant.x, 26) << "step " << step;
        int dx = ant.x - x;
        ASSERT_LE(dx * dx, 1) << "one cell a step at most";
        if (dx == 0) {
            ++stays;
        } else if (heading != 0 && x + heading >= 21 && x + heading <= 26) {
            // A turn is only a choice where the way ahead was open.
            if (dx == heading) ++straight;
            else ++back;
        }
        if (dx != 0) heading = dx;
        x = ant.x;
    }
    EXPECT_GT(straight, 2 * back) << "an ant keeps its heading more often than it turns";
    EXPECT_GT(back, 0);
    EXPECT_GT(stays, 0);
}

TEST_F(AntsTest, SteelKeepsAntsOffTheTongue) {
    UseMap({"XXXX XXXX", "XX a XXXX", "XX   XXXX", "XXXX XXXX"});
    TongueDownTo(3);
    PowerUpOn(Game(), SteelTongue);
    for (int i = 0; i < 200; ++i) MoveAnts(Game());
    EXPECT_EQ(play().deathTimer, 0);
    for (const MapCell& cell : Game().tongue) EXPECT_EQ(At(cell.x, cell.y), Tongue);
}

TEST_F(AntsTest, TheHeadIsNeverBitten) {
    // The only tongue cell beside the ant is the head.
    UseMap({"XXXX XXXX", "XXXX aXXX"});
    TongueDownTo(1);
    for (int i = 0; i < 200; ++i) MoveAnts(Game());
    EXPECT_EQ(AntCells(), (std::vector<MapCell>{{25, 1}}));
    EXPECT_EQ(play().deathTimer, 0);
}

TEST_F(AntsTest, FreezeStopsAllButBullAntsAndTheLarvae) {
    UseMap({"XXXX XXXXXXXXXXXXX", "XX a     B      LX"});
    const MapCell ant = AntCells()[0];
    PowerUpOn(Game(), AntFreeze);
    Paint();
    EXPECT_TRUE(CellShows(23, 1, antStrip, 1)) << "a frozen ant is drawn frozen";
    int bullMoves = 0;
    MapCell bull = AntCells()[1];
    for (int i = 0; i < 400; ++i) {  // 6.4 s: past Normal's hatching period, within the 7 s freeze
        RunFrames(1);
        ASSERT_EQ(AntCells().size(), 2u) << "no larva hatches";
        EXPECT_EQ(AntCells()[0], ant);
        if (!(AntCells()[1] == bull)) ++bullMoves;
        bull = AntCells()[1];
    }
    EXPECT_GT(bullMoves, 0) << "the bull ant walks";
}

TEST_F(AntsTest, StaticPullsAntsToTheHeadAndPopsThem) {
    UseMap({"XXXX XXXX", "XXXX     a"});
    TongueDownTo(1);  // head (24, 1); the ant five cells to its right
    PowerUpOn(Game(), StaticCharge);
    for (int x = 28; x >= 25; --x) {
        MoveAnts(Game());
        EXPECT_EQ(AntCells(), std::vector<MapCell>{(MapCell{x, 1})});
    }
    Heard().Clear();
    int score = record().score;
    MoveAnts(Game());
    EXPECT_TRUE(Game().ants.empty());
    EXPECT_EQ(At(25, 1), Tunnel);
    EXPECT_EQ(record().score, score + 5 + 200) << "an ant and the Ants Cleared Bonus";
    EXPECT_TRUE(Heard().Contains("play sound/sndStaticPop.wav"));
    EXPECT_EQ(Heard().CountPrefix("play sound/sndEatAnt"), 0) << "a pop makes no eat sound";
}

TEST_F(AntsTest, APoppedPowerAntStillGivesItsPowerUp) {
    UseMap({"XXXX XXXX", "XXXX pXXX"});
    TongueDownTo(1);
    PowerUpOn(Game(), StaticCharge);
    int lives = play().lives;
    int score = record().score;
    MoveAnts(Game());
    EXPECT_TRUE(Game().ants.empty());
    EXPECT_EQ(record().score, score + 15 + 200);
    EXPECT_NE(IsPowerUpActive(Game(), SteelTongue), play().lives == lives + 1) << "Steel Tongue or an extra life";
}

TEST_F(AntsTest, AFrozenAntIsNeitherPulledNorPopped) {
    UseMap({"XXXX XXXX", "XXXX aXXX"});
    TongueDownTo(1);
    PowerUpOn(Game(), StaticCharge);
    PowerUpOn(Game(), AntFreeze);
    MoveAnts(Game());
    EXPECT_EQ(AntCells(), (std::vector<MapCell>{{25, 1}}));
}

TEST_F(AntsTest, LarvaeHatchIntoTheirFirstFreeNeighbour) {
    // Up is dirt, left is free: the new ant appears on the left.
    UseMap({"XXXX XXXX", "XXXX  LXX"});
    RunFor(6000 - 16);
    EXPECT_TRUE(Game().ants.empty());
    RunFrames(1);
    EXPECT_EQ(AntCells(), (std::vector<MapCell>{{25, 1}}));
    EXPECT_EQ(play().hatchedCount, 1);
}

TEST_F(AntsTest, TwoLarvaeAlwaysTryTheFirstOneFirst) {
    // Larva A (23, 2) comes first in the list, larva B (27, 2) second.
    UseMap({"XXXX XXXXX", "XXXX XXXXX", "XX L   L X"});
    const std::vector<MapCell> want = {{22, 2}, {24, 2}, {26, 2}, {28, 2}};
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(HatchLarva(Game()));
        EXPECT_EQ(AntCells().back(), want[i]) << "hatch " << i;
    }
    EXPECT_FALSE(HatchLarva(Game())) << "no larva has room left";
}

TEST_F(AntsTest, HatchingStopsAtTwentyFiveAnts) {
    UseMap({"XXXX XXXX", "XXXX  LXX"});
    play().hatchedCount = 25;
    EXPECT_TRUE(HatchLarva(Game()));
    EXPECT_TRUE(Game().ants.empty());
}

TEST_F(AntsTest, ALarvaWithNoRoomTriesAgainAfterOneAntStep) {
    UseMap({"XXXX XXXX", "XXXXXLXXX"});
    EXPECT_FALSE(HatchLarva(Game()));
    RunFor(6000);
    EXPECT_TRUE(Game().ants.empty());
    EXPECT_EQ(play().larvaTimer, 5500) << "one ant step (500 ms) short of another try";
}
}  // namespace
