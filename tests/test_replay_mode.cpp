// test_replay_mode.cpp -- watching replays in the play screen, the menu's demo, and where the game keeps replays.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/screens/menu_mode.h"
#include "rules/replay_check.h"
#include "screens/end_game_mode.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/replay_mode.h"
#include "screens/replay_shelf.h"
#include "tests/play_fixture.h"

namespace {
Replay LoadReplay(const std::string& path) {
    Replay replay;
    ReplayReadResult read = LoadReplayFile(path, replay);
    EXPECT_TRUE(read.ok()) << read.message;
    return replay;
}

Replay LoadDemo(const std::string& name) {
    return LoadReplay(std::string(SNUFFLEWICK_DATA_DIR "/") + kDemoFolder + "/" + name);
}

// A folder of its own as the working directory, with the data folder's pictures and sounds linked in.
class ReplayFolderTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        char name[] = "/tmp/snuff-shelf-XXXXXX";
        dir_ = mkdtemp(name);
        if (DIR* data = opendir(SNUFFLEWICK_DATA_DIR)) {
            while (dirent* e = readdir(data)) {
                std::string entry = e->d_name;
                if (entry[0] == '.' || entry == kReplayFolder || entry == "Grubbin.ini") continue;
                EXPECT_EQ(symlink((SNUFFLEWICK_DATA_DIR "/" + entry).c_str(), (dir_ + "/" + entry).c_str()), 0);
            }
            closedir(data);
        }
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        UseReplayFolder(true);
    }
    void TearDown() override {
        UseReplayFolder(false);
        if (DIR* d = opendir(kReplayFolder)) {
            while (dirent* e = readdir(d)) std::remove((std::string(kReplayFolder) + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(kReplayFolder);
        EXPECT_EQ(chdir(SNUFFLEWICK_DATA_DIR), 0);
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) unlink((dir_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(dir_.c_str());
        PlayTest::TearDown();
    }
    std::string dir_;
};

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
}  // namespace

// Every bundled demo was made for the rules and maps of this build, and plays to its recorded end.
TEST_F(PlayTest, EveryBundledDemoChecks) {
    int demos = 0;
    DIR* dir = opendir(kDemoFolder);
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.find(kReplayExtension) == std::string::npos) continue;
        ReplayCheck check = CheckReplay(LoadDemo(name));
        EXPECT_TRUE(check.ok) << name << ": " << check.error << " (remake the demos with tools/make_demos.sh)";
        ++demos;
    }
    closedir(dir);
    EXPECT_GE(demos, 3);
}

// Watching plays the stage to the same score in the play screen, twice as
// fast at 2x, and Escape gives back the screen it came from, whose game is untouched.
TEST_F(PlayTest, AWatchedReplayPlaysToItsScoreAndEscapeGoesBack) {
    Replay replay = LoadDemo("stage07.snreplay");
    GetGameRecord().score = 4321;  // the game the end-of-game screen shows
    StartMode(GetEndGameMode());
    RunFrames(40);
    ASSERT_TRUE(GetReplayMode()->Start(replay, GetEndGameMode()));
    StartMode(GetReplayMode());
    RunFrames(2);
    TapKey(SDLK_2);
    RunFrames(2);
    EXPECT_EQ(GetReplayMode()->Speed(), 2);
    // At 2x the recorded play time passes in half the time.
    RunFor(static_cast<int>(replay.result.playMs / 2) + 500);
    EXPECT_TRUE(GetReplayMode()->Ended());
    EXPECT_EQ(GetReplayMode()->Session().record.score, replay.result.score);
    EXPECT_EQ(GetReplayMode()->Session().record.stage, replay.result.stage);
    EXPECT_EQ(GetGameRecord().score, 4321) << "the game of the play mode is left alone";
    TapKey(SDLK_ESCAPE);
    RunFrames(2);
    EXPECT_EQ(g_mode, GetEndGameMode());
    EXPECT_EQ(GetGameRecord().score, 4321);
}

TEST_F(PlayTest, PausedWatchingStandsStill) {
    ASSERT_TRUE(GetReplayMode()->Start(LoadDemo("stage07.snreplay"), GetMenuMode()));
    StartMode(GetReplayMode());
    RunFrames(30);
    TapKey(SDLK_p);
    RunFrames(1);
    size_t played = GetReplayMode()->StepsPlayed();
    RunFrames(100);
    EXPECT_TRUE(GetReplayMode()->Paused());
    EXPECT_EQ(GetReplayMode()->StepsPlayed(), played);
    TapKey(SDLK_p);
    RunFrames(10);
    EXPECT_GT(GetReplayMode()->StepsPlayed(), played);
}

// After 30 s without input the menu plays a demo; a key gives the menu back with its music.
TEST_F(PlayTest, TheMenuPlaysADemoWhenLeftAloneAndAKeyEndsIt) {
    StartMode(GetMenuMode());
    RunFor(MenuMode::kDemoIdleMs - 1000);
    PressKey(SDLK_DOWN);  // a key starts the wait again
    RunFor(MenuMode::kDemoIdleMs - 1000);
    EXPECT_EQ(g_mode, GetMenuMode());
    RunFor(2000);
    ASSERT_EQ(g_mode, GetReplayMode());
    EXPECT_TRUE(GetReplayMode()->IsDemo());
    RunFor(3000);
    sound.Clear();
    TapKey(SDLK_x);
    RunFrames(2);
    EXPECT_EQ(g_mode, GetMenuMode());
    EXPECT_TRUE(sound.Contains("music sound/sndTitle.ogg loop")) << sound.Joined();
}

TEST_F(PlayTest, AClickEndsTheDemo) {
    ASSERT_EQ(StartDemo(GetMenuMode()), GetReplayMode());
    StartMode(GetReplayMode());
    RunFrames(5);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(2);
    EXPECT_EQ(g_mode, GetMenuMode());
}

// A game ends: its replay is the last game's; entered in the table, it is the
// entry's, found by the high-score view, and it goes when the entry falls off.
TEST_F(ReplayFolderTest, AHighScoreKeepsItsReplayWhileItStands) {
    Replay replay = LoadDemo("stage07.snreplay");
    ASSERT_TRUE(KeepLastGameReplay(replay));
    EXPECT_TRUE(Exists(kLastGameReplay));
    LocalScoreTable table;
    for (int i = 0; i < kLocalScoreCount; ++i) table.Insert("Old", 1000 - i);
    LocalScoreTable before = table;
    ASSERT_TRUE(table.Insert("Nubby", 996));  // slot 5; "Old 991" falls off
    KeepEntryReplay(before, table, "Nubby", 996);
    EXPECT_EQ(FindEntryReplay(table, 5), EntryReplayPath(table, 5));
    EXPECT_EQ(FindEntryReplay(table, 4), "");
    Replay back;
    ASSERT_TRUE(LoadReplayFile(FindEntryReplay(table, 5), back).ok());
    EXPECT_EQ(back.result.score, replay.result.score);

    // Two entries of the same name and score keep a file each.
    before = table;
    ASSERT_TRUE(table.Insert("Nubby", 996));
    KeepEntryReplay(before, table, "Nubby", 996);
    EXPECT_NE(EntryReplayPath(table, 5), EntryReplayPath(table, 6));
    EXPECT_NE(FindEntryReplay(table, 6), "");

    // Pushed down and out by better games, its file goes.
    for (int i = 0; i < 6; ++i) {
        before = table;
        ASSERT_TRUE(table.Insert("Best", 2000));
        DropReplaysOfFallenEntries(before, table);
    }
    int files = 0;
    DIR* d = opendir(kReplayFolder);
    while (dirent* e = readdir(d)) files += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(files, 1) << "only last.snreplay is left";
    EXPECT_EQ(FindEntryReplay(table, 9), "");
}

TEST_F(ReplayFolderTest, ARowWithAReplayIsWatchedFromTheLocalView) {
    ASSERT_TRUE(KeepLastGameReplay(LoadDemo("stage07.snreplay")));
    LocalScoreTable& table = GetLocalScores();
    table = LocalScoreTable();
    LocalScoreTable before = table;
    table.Insert("Nubby", 605);
    KeepEntryReplay(before, table, "Nubby", 605);
    StartMode(GetHighScoreMode());
    RunFrames(2);
    const auto& items = GetHighScoreMode()->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->extra, "replay");
    MoveMouse(items[1]->lastX + 5, items[1]->lastY + 5);
    RunFrames(1);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(2);
    EXPECT_EQ(g_mode, GetReplayMode());
    MouseButton(SDL_BUTTON_LEFT, false);
    TapKey(SDLK_ESCAPE);
    RunFrames(2);
    EXPECT_EQ(g_mode, GetHighScoreMode());
}
