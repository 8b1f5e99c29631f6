// test_startup.cpp -- the whole program headless: start-up reads the settings, shutdown writes them.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "app/main_loop.h"
#include "app/mode_switch.h"
#include "app/startup.h"
#include "audio/sound_service.h"
#include "tests/support/game_test.h"

namespace {
// A working directory with the game's data linked in and a settings file of
// the test's own (or none).
void MirrorData(const TempDir& dir, const std::string* ini) {
    if (DIR* data = opendir(SNUFFLEWICK_DATA_DIR)) {
        while (dirent* entry = readdir(data)) {
            std::string name = entry->d_name;
            if (name == "." || name == ".." || name == "Grubbin.ini") continue;
            std::string from = std::string(SNUFFLEWICK_DATA_DIR) + "/" + name;
            if (symlink(from.c_str(), dir.File(name).c_str()) != 0) std::perror("symlink");
        }
        closedir(data);
    }
    if (ini) WriteWholeFile(dir.File("Grubbin.ini"), *ini);
}

// Runs the program in a fresh process in dir, closes its window as soon as the
// first mode is up, and returns what the child reports: its exit status and
// "fullscreen=<0|1> sound=<service name>" as seen at the end of the run.
void RunTheGameIn(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(3);
    std::thread closer([] {
        // The queue works once the first mode is current; one SDL_QUIT
        // ends the loop, long before shutdown quits SDL.
        for (int i = 0; i < 3000 && !__atomic_load_n(&g_mode, __ATOMIC_ACQUIRE); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        SDL_Event quit;
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    int status = RunGame(0, nullptr);
    closer.join();
    std::printf("fullscreen=%d sound=%s\n", g_fullscreen ? 1 : 0, g_sound ? g_sound->Name().c_str() : "none");
    std::fflush(stdout);
    _exit(status);
}
[[maybe_unused]] const bool kWholeGameRegistered = RegisterFreshBody("whole game", &RunTheGameIn);

FatalOutcome RunWholeGame(const TempDir& dir) { return RunFreshProgram("whole game", dir.Path()); }

// The last line of the child's output (earlier lines are the game's own).
std::string Report(const FatalOutcome& outcome) {
    std::string text = outcome.output;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    size_t lastLine = text.rfind('\n');
    return lastLine == std::string::npos ? text : text.substr(lastLine + 1);
}
}  // namespace

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    TempDir dir;
};

TEST_F(StartupTest, FirstRunStartsWindowedWithSoundAndWritesTheSettingsAtExit) {
    MirrorData(dir, nullptr);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(Report(outcome), "fullscreen=0 sound=SDL");
    std::string ini = ReadWholeFile(dir.File("Grubbin.ini"));
    // The high scores come first on a first run; the settings keys follow in
    // the order shutdown sets them.
    size_t scores = ini.find("[high scores]\r\n");
    size_t settings = ini.find("[settings]\r\nvolume=90\r\ndisable_sound=0\r\ndisable_music=0\r\nframe_limit=0\r\n"
                               "score_server=http://127.0.0.1:8737\r\n\r\n");
    EXPECT_NE(settings, std::string::npos) << ini;
    if (scores != std::string::npos) {
        EXPECT_LT(scores, settings) << ini;
    }
    EXPECT_EQ(ini.find("aud_sampfreq"), std::string::npos) << "keys never set are not written";
}

TEST_F(StartupTest, SettingsOfTheFileAreUsedAndKeptThroughTheRun) {
    std::string ini =
        "[settings]\r\nfullscreen=1\r\naud_sampfreq=44100\r\nvolume=40\r\ndisable_sound=1\r\ndisable_music=1\r\n";
    MirrorData(dir, &ini);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(Report(outcome), "fullscreen=1 sound=SDL");
    std::string written = ReadWholeFile(dir.File("Grubbin.ini"));
    EXPECT_NE(written.find("[settings]\r\nfullscreen=1\r\naud_sampfreq=44100\r\nvolume=40\r\ndisable_sound=1\r\n"
                           "disable_music=1\r\n"),
              std::string::npos)
        << written;
}

// What the player muted comes back muted, and nothing else: the mixer opens
// for every choice, with the effects and the music muted as stored.
TEST_F(StartupTest, TheMuteFlagsSurviveARunAsTheyWere) {
    for (const char* flags : {"disable_sound=1\r\ndisable_music=0", "disable_sound=0\r\ndisable_music=1",
                              "disable_sound=1\r\ndisable_music=1", "disable_sound=0\r\ndisable_music=0"}) {
        SCOPED_TRACE(flags);
        std::string ini = std::string("[settings]\r\n") + flags + "\r\n";
        TempDir run;
        MirrorData(run, &ini);
        FatalOutcome outcome = RunWholeGame(run);
        ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
        EXPECT_EQ(Report(outcome), "fullscreen=0 sound=SDL");
        std::string written = ReadWholeFile(run.File("Grubbin.ini"));
        EXPECT_NE(written.find(std::string("[settings]\r\n") + flags + "\r\nvolume=90\r\n"), std::string::npos)
            << written;
    }
}

TEST_F(StartupTest, AudioThatCannotOpenRunsSilentAndKeepsTheStoredFlags) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::string ini = "[settings]\r\ndisable_sound=1\r\ndisable_music=0\r\n";
    MirrorData(dir, &ini);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(Report(outcome), "fullscreen=0 sound=No Sound");
    std::string written = ReadWholeFile(dir.File("Grubbin.ini"));
    EXPECT_NE(written.find("[settings]\r\ndisable_sound=1\r\ndisable_music=0\r\n"), std::string::npos) << written;
}

// A file that is not a settings file is copied aside, byte for byte, before
// the game's own settings replace it; the player is told once.
struct ForeignCase {
    const char* name;
    std::string bytes;
    bool foreign;
    std::string volume = "";  // for a file of the game's own: the volume it holds, kept
};

class ForeignSettingsTest : public StartupTest, public ::testing::WithParamInterface<ForeignCase> {};

std::string Utf16(const std::string& ascii) {
    std::string wide = "\xFF\xFE";
    for (char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

TEST_P(ForeignSettingsTest, IsCopiedToTheBackupBeforeItIsReplaced) {
    const ForeignCase& c = GetParam();
    MirrorData(dir, &c.bytes);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    std::string notice = "Grubbin.ini is not a settings file this game can read: it was copied to Grubbin.ini.bak";
    size_t first = outcome.output.find(notice);
    std::string written = ReadWholeFile(dir.File("Grubbin.ini"));
    EXPECT_NE(written.find("[settings]\r\n"), std::string::npos) << "the game's own settings were written";
    if (c.foreign) {
        EXPECT_NE(first, std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find(notice, first + 1), std::string::npos) << "said once: " << outcome.output;
        EXPECT_EQ(ReadWholeFile(dir.File("Grubbin.ini.bak")), c.bytes);
        EXPECT_EQ(written.find('\0'), std::string::npos) << "nothing of the foreign file is written back";
        EXPECT_EQ(written.find("[window]"), std::string::npos) << written;
        // The file written is the game's own: the next start keeps it and the backup stays the original.
        FatalOutcome again = RunWholeGame(dir);
        ASSERT_EQ(again.exitStatus, 0) << again.output << again.errors;
        EXPECT_EQ(again.output.find("is not a settings file"), std::string::npos) << again.output;
        EXPECT_EQ(ReadWholeFile(dir.File("Grubbin.ini.bak")), c.bytes);
        EXPECT_NE(access(dir.File("Grubbin.ini.bak.1").c_str(), F_OK), 0);
    } else {
        EXPECT_EQ(first, std::string::npos) << outcome.output;
        EXPECT_FALSE(access(dir.File("Grubbin.ini.bak").c_str(), F_OK) == 0);
        if (!c.volume.empty()) {
            EXPECT_NE(written.find("volume=" + c.volume + "\r\n"), std::string::npos) << written;
        }
    }
}

// A backup is never written over: a second foreign file goes to the next free number.
TEST_F(StartupTest, AnEarlierBackupIsKeptAndTheNextOneIsNumbered) {
    std::string foreign = Utf16("[settings]\r\nvolume=40\r\n");
    MirrorData(dir, &foreign);
    ASSERT_TRUE(WriteWholeFile(dir.File("Grubbin.ini.bak"), "the first backup"));
    ASSERT_TRUE(WriteWholeFile(dir.File("Grubbin.ini.bak.1"), "the second backup"));
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(ReadWholeFile(dir.File("Grubbin.ini.bak")), "the first backup");
    EXPECT_EQ(ReadWholeFile(dir.File("Grubbin.ini.bak.1")), "the second backup");
    EXPECT_EQ(ReadWholeFile(dir.File("Grubbin.ini.bak.2")), foreign);
    EXPECT_NE(outcome.output.find("it was copied to Grubbin.ini.bak.2 before being replaced"), std::string::npos)
        << outcome.output;
}

// What a save killed half way left behind goes at the next start; the settings stay.
TEST_F(StartupTest, TemporariesOfAKilledSaveAreRemovedAtStart) {
    std::string ini = "[settings]\r\nvolume=40\r\n";
    MirrorData(dir, &ini);
    std::string leftover = dir.File("Grubbin.ini.k1LLed.tmp");
    ASSERT_TRUE(WriteWholeFile(leftover, "[settings]\r\nvol"));
    timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(leftover.c_str(), old), 0);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_NE(access(leftover.c_str(), F_OK), 0) << "the leftover is still there";
    EXPECT_NE(outcome.output.find("Removed 1 temporary file left beside Grubbin.ini"), std::string::npos)
        << outcome.output;
    EXPECT_NE(ReadWholeFile(dir.File("Grubbin.ini")).find("volume=40\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignSettingsTest,
    ::testing::Values(
        ForeignCase{"Utf16", Utf16("[settings]\r\nvolume=40\r\n"), true},
        ForeignCase{"NulBytes", std::string("[settings]\r\nvol\0ume=40\r\n", 24), true},
        ForeignCase{"NoKnownSection", "[window]\r\nwidth=1024\r\n", true},
        ForeignCase{"KeysWithoutASection", "volume=40\r\n", true},
        ForeignCase{"TheGamesOwn", "[settings]\r\nvolume=40\r\n", false, "40"},
        ForeignCase{"TheGamesOwnWithCrLineEnds", "[settings]\rvolume=40\rdisable_sound=1\r", false, "40"},
        ForeignCase{"OnlyHighScores", "[High Scores]\r\nname0=Ada\r\nscore0=5\r\n", false},
        ForeignCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, MusicDisabledInTheFileStartsTheMixerWithMusicMuted) {
    std::string ini = "[settings]\r\ndisable_music=1\r\n";
    MirrorData(dir, &ini);
    FatalOutcome outcome = RunWholeGame(dir);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
    EXPECT_EQ(Report(outcome), "fullscreen=0 sound=SDL");
    std::string written = ReadWholeFile(dir.File("Grubbin.ini"));
    // Keys read from the file keep their places; the new ones follow.
    EXPECT_NE(written.find("[settings]\r\ndisable_music=1\r\nvolume=90\r\ndisable_sound=0\r\nframe_limit=0\r\n"
                           "score_server=http://127.0.0.1:8737\r\n\r\n"),
              std::string::npos)
        << written;
}

TEST_F(StartupTest, TheFrameLimitIsReadAndWrittenBackAsItWas) {
    for (const char* limit : {"60", "0", "-5"}) {
        SCOPED_TRACE(limit);
        std::string ini = std::string("[settings]\r\nframe_limit=") + limit + "\r\n";
        TempDir run;
        MirrorData(run, &ini);
        FatalOutcome outcome = RunWholeGame(run);
        ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
        std::string written = ReadWholeFile(run.File("Grubbin.ini"));
        EXPECT_NE(written.find(std::string("[settings]\r\nframe_limit=") + limit + "\r\nvolume=90\r\n"),
                  std::string::npos)
            << written;
    }
}

TEST_F(StartupTest, TheScoreServerOfTheFileIsKeptAndAnEmptyOneStaysEmpty) {
    const std::pair<std::string, std::string> cases[] = {
        {"score_server=http://scores.example:9000/\r\n", "score_server=http://scores.example:9000/\r\n"},
        {"score_server=\r\n", "score_server=\r\n"},
    };
    for (const auto& c : cases) {
        TempDir run;
        std::string ini = "[settings]\r\ndisable_sound=1\r\n" + c.first;
        MirrorData(run, &ini);
        FatalOutcome outcome = RunWholeGame(run);
        ASSERT_EQ(outcome.exitStatus, 0) << outcome.output << outcome.errors;
        std::string written = ReadWholeFile(run.File("Grubbin.ini"));
        EXPECT_NE(written.find(c.second), std::string::npos) << written;
    }
}
