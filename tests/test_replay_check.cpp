// test_replay_check.cpp -- replays played again on the rules: the bot's whole campaign, the game's own recording, forgeries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bot/parallel_runs.h"
#include "rules/game_mode.h"
#include "rules/replay_check.h"
#include "rules/replay_file.h"
#include "rules/stages.h"
#include "screens/replay_shelf.h"
#include "support/game_test.h"

namespace {
constexpr int kLimitMs = 10 * 60 * 1000;

std::string ReplayDir() {
    char name[] = "/tmp/snuff-replays-XXXXXX";
    return mkdtemp(name);
}

// The bot's replay of one stage, made as snufflewick-bot --replay makes it.
struct BotRun {
    StageResult result;
    Replay replay;
};

std::vector<BotRun> BotRuns(const std::vector<PlayRequest>& requests) {
    std::vector<StageResult> results = PlayInParallel(requests, 6, kLimitMs, false);
    std::vector<BotRun> runs;
    for (size_t i = 0; i < requests.size(); ++i) {
        BotRun run{results[i], {}};
        ReplayReadResult read = LoadReplayFile(requests[i].replayPath, run.replay);
        EXPECT_TRUE(read.ok()) << read.message;
        std::remove(requests[i].replayPath.c_str());
        runs.push_back(run);
    }
    return runs;
}

std::vector<PlayRequest> Requests(const std::string& dir, const std::vector<int>& stages) {
    std::vector<PlayRequest> requests;
    for (int n : stages)
        for (GameType type : {GameEasy, GameNormal})
            requests.push_back({n, type, 16, dir + "/" + std::to_string(n) + "-" + std::to_string(type) + ".snreplay"});
    return requests;
}
}  // namespace

// Every stage the bot plays, on both difficulties, checks to the bot's own score and stage.
TEST_F(GameTest, TheBotsReplaysOfEveryStageCheckToItsScores) {
    std::string dir = ReplayDir();
    std::vector<int> stages;
    for (int n = 1; n <= LastStage; ++n) stages.push_back(n);
    for (const BotRun& run : BotRuns(Requests(dir, stages))) {
        SCOPED_TRACE("stage " + std::to_string(run.result.stage) + " type " + std::to_string(run.result.type));
        ASSERT_GT(run.replay.result.frames, 0);
        EXPECT_EQ(run.replay.start.firstStage, run.result.stage);
        ReplayCheck check = CheckReplay(run.replay);
        EXPECT_TRUE(check.ok) << check.error;
        EXPECT_EQ(check.result.score, run.result.points);
        EXPECT_EQ(check.result.stage, run.result.won ? run.result.stage + 1 : run.result.stage);
    }
    rmdir(dir.c_str());
}

// Replays whose checksum is right but whose game is not the one they claim.
TEST_F(GameTest, ForgedReplaysDoNotCheck) {
    std::string dir = ReplayDir();
    std::vector<BotRun> runs = BotRuns(Requests(dir, {7}));
    rmdir(dir.c_str());
    const Replay& real = runs[1].replay;  // Normal
    ASSERT_TRUE(CheckReplay(real).ok);
    struct Case {
        const char* what;
        void (*forge)(Replay&);
    } cases[] = {
        {"a higher score claimed", [](Replay& r) { r.result.score += 100; }},
        {"another stage", [](Replay& r) { r.start.firstStage = 8; }},
        {"another difficulty", [](Replay& r) { r.start.gameType = GameEasy, r.start.difficulty = DifficultyEasy; }},
        {"other maps", [](Replay& r) { r.start.levelsHash ^= 1; }},
        {"other rules", [](Replay& r) { r.start.rulesVersion += 1; }},
        {"the inputs cut", [](Replay& r) { r.steps.resize(r.steps.size() / 2); }},
        {"a game over claimed", [](Replay& r) { r.result.ended = ReplayEnd::GameOver; }},
        {"an input the rules lack", [](Replay& r) { r.steps.insert(r.steps.begin() + 1, ReplayStep::Input(60)); }},
    };
    for (const Case& c : cases) {
        Replay forged = real;
        c.forge(forged);
        forged.result.frames = forged.CountFrames();
        forged.result.playMs = forged.CountPlayMs();
        Replay read;
        ASSERT_TRUE(DecodeReplay(EncodeReplay(forged), read).ok()) << c.what;
        ReplayCheck check = CheckReplay(read);
        EXPECT_FALSE(check.ok) << c.what;
        EXPECT_FALSE(check.error.empty()) << c.what;
    }
}

// The game records itself through the real play mode: a game lost to the
// R key (every life given up) checks as a game over with its score.
TEST_F(GameTest, AGameGivenUpWithRChecksAsAGameOver) {
    StartMode(GetGameMode());
    GetGameMode()->NewGame(g_screen, 1, GameNormal);
    RunFrames(3);
    for (int life = 0; life < 5; ++life) {
        PressKey(SDLK_DOWN);
        RunFrames(20, 7 + life);  // frames of a few lengths, as a real display gives
        ReleaseKey(SDLK_DOWN);
        TapKey(SDLK_r);
        RunFrames(60, 33);  // the death pause
    }
    RunFrames(200);
    ASSERT_NE(LastGameReplay(), nullptr);
    const Replay& replay = *LastGameReplay();
    EXPECT_EQ(replay.result.ended, ReplayEnd::GameOver);
    ReplayCheck check = CheckReplay(replay);
    EXPECT_TRUE(check.ok) << check.error;
    EXPECT_EQ(check.result.ended, ReplayEnd::GameOver);
    EXPECT_EQ(check.result.score, GetGameRecord().score);
}

// The window closed in the middle of a game: what was played is kept, as a game left.
TEST_F(GameTest, AGameCutShortByTheWindowClosingIsKeptAsLeft) {
    StartMode(GetGameMode());
    GetGameMode()->NewGame(g_screen, 1, GameEasy);
    PressKey(SDLK_DOWN);
    RunFrames(40, 13);
    PushQuit();
    RunFrames(1);
    GetGameMode()->KeepUnfinishedGame();  // as start-up does once the loop has ended
    ASSERT_NE(LastGameReplay(), nullptr);
    EXPECT_EQ(LastGameReplay()->result.ended, ReplayEnd::Quit);
    ReplayCheck check = CheckReplay(*LastGameReplay());
    EXPECT_TRUE(check.ok) << check.error;
    EXPECT_EQ(check.result.frames, 41);  // the last frame ran before the loop saw the window close
}
