// test_parallel_games.cpp -- games as values: many at once on threads end as each does alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bot/parallel_runs.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/play_session.h"

namespace {
bool SameResult(const StageResult& a, const StageResult& b) {
    return a.stage == b.stage && a.type == b.type && a.won == b.won && a.livesLost == b.livesLost &&
           a.playMs == b.playMs && a.points == b.points && a.bonusSecondsLeft == b.bonusSecondsLeft;
}

TEST(ParallelGames, StagesPlayedOnThreadsEndAsWhenPlayedOneByOne) {
    std::vector<PlayRequest> requests;
    for (int stage : {2, 5, 9, 14})
        for (GameType type : {GameEasy, GameNormal}) requests.push_back({stage, type, 16});
    constexpr int kLimitMs = 10 * 60 * 1000;
    std::vector<StageResult> alone = PlayInParallel(requests, 1, kLimitMs, false);
    std::vector<StageResult> together = PlayInParallel(requests, 4, kLimitMs, false);
    ASSERT_EQ(alone.size(), together.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameResult(alone[i], together[i]));
        EXPECT_GT(alone[i].points, 0);
    }
}

// Two games advanced frame by frame in turn: neither sees the other's moves.
TEST(ParallelGames, InterleavedSessionsKeepToThemselves) {
    // Frame i of a game: the tongue is sent down at the first, then it runs.
    auto frame = [](PlaySession& game, int i) {
        if (i == 0) ApplyPlayInput(game, PlayInput::SteerDownPressed);
        RunPlayFrame(game, 16);
        DiscardFrameRecords(game);
    };
    constexpr int kFrames = 600;
    PlaySession alone;
    StartGame(alone, GameNormal, 5);
    for (int i = 0; i < kFrames; ++i) frame(alone, i);

    PlaySession first, second;
    StartGame(first, GameNormal, 5);
    StartGame(second, GameEasy, 12);
    for (int i = 0; i < kFrames; ++i) {
        frame(first, i);
        frame(second, i);
    }
    GameEnd a = ReadGameEnd(alone), b = ReadGameEnd(first);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.lives, b.lives);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(std::vector<MapCell>(alone.tongue), std::vector<MapCell>(first.tongue));
    EXPECT_EQ(0, std::memcmp(alone.liveMap.cells, first.liveMap.cells, sizeof alone.liveMap.cells));
    EXPECT_EQ(ReadGameEnd(second).firstStage, 12);
    EXPECT_EQ(ReadGameEnd(second).difficulty, DifficultyEasy);
}
}  // namespace
