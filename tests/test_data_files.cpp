// test_data_files.cpp -- the files the game cannot do without, checked at start, and what a fatal end still saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "audio/sound_table.h"
#include "core/fatal_error.h"
#include "tests/support/game_test.h"

namespace {
std::set<std::string> TableNames() {
    std::set<std::string> names;
    for (const DataFile& file : FilesTheGameCannotDoWithout()) names.insert(file.name);
    return names;
}

// A folder holding links to every file of the table but those in left out.
void LinkAllBut(const TempDir& dir, const std::set<std::string>& leftOut) {
    for (const DataFile& file : FilesTheGameCannotDoWithout()) {
        if (leftOut.count(file.name)) continue;
        std::filesystem::path target = std::filesystem::path(dir.Path()) / file.name;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::create_symlink(std::filesystem::absolute(file.name), target);
    }
}

std::string FirstMissingIn(const TempDir& dir) {
    std::string here = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::vector<DataFile> files = FilesTheGameCannotDoWithout();
    const DataFile* missing = FirstMissingDataFile(files);
    std::string name = missing ? missing->name : "";
    std::filesystem::current_path(here);
    return name;
}
}  // namespace

TEST(DataFiles, EveryFileOfTheTableIsInTheDataFolder) {
    const std::vector<DataFile> files = FilesTheGameCannotDoWithout();
    const DataFile* missing = FirstMissingDataFile(files);
    EXPECT_EQ(missing, nullptr) << (missing ? missing->name : "");
}

// A picture named anywhere in the game's code but missing from the table would
// be found only when first needed, in the middle of a game.
TEST(DataFiles, EveryPictureTheCodeNamesIsInTheTable) {
    const std::set<std::string> table = TableNames();
    const std::set<std::string> optional = {"icon.png"};  // the window icon: the game runs without it
    const std::regex literal("\"([a-z0-9_/]+\\.png)\"");
    for (const char* folder : {"app", "gfx", "playfield", "rules", "screens", "audio", "core"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(SNUFFLEWICK_SOURCE_DIR) + "/" + folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                std::string name = (*it)[1];
                if (optional.count(name)) continue;
                EXPECT_TRUE(table.count(name)) << name << " (named in " << entry.path().filename() << ")";
            }
        }
    }
    for (int scene = 1; scene <= 10; ++scene) {
        for (std::string name : {"scenes/scene" + std::to_string(scene) + ".png", "tunnel" + std::to_string(scene) + ".png",
                                 "ant" + std::to_string(scene) + ".png", "sound/sndScene" + std::to_string(scene) + ".ogg"}) {
            EXPECT_TRUE(table.count(name)) << name;
        }
    }
}

// What an installation ships of data/: every file the game reads, each once,
// and none of what a run from the source tree leaves there.
TEST(DataFiles, TheShippedFilesAreWhatTheGameReadsAndNothingARunLeaves) {
    const std::vector<std::string> shipped = FilesTheGameShips();
    EXPECT_TRUE(std::is_sorted(shipped.begin(), shipped.end()));
    EXPECT_EQ(std::adjacent_find(shipped.begin(), shipped.end()), shipped.end());
    const std::set<std::string> names(shipped.begin(), shipped.end());
    std::vector<std::string> read = {"icon.png", "sdl.txt"};
    for (const DataFile& file : FilesTheGameCannotDoWithout()) read.push_back(file.name);
    for (const SoundFile& sound : kSoundFiles) read.push_back(sound.fileName);
    for (const std::string& name : read) EXPECT_TRUE(names.count(name)) << name << " is not shipped";
    for (const char* leftover : {"Grubbin.ini", "Grubbin.ini.bak", "scores.sqlite", "scores.log", "last-run.log",
                                 "replays/last.snreplay"})
        EXPECT_FALSE(names.count(leftover)) << leftover;

    // Every file of data/ is one the game reads, so nothing there is left out
    // of the packages by mistake; a run's leftovers and the demo replays
    // (shipped by the install rules) aside.
    const std::regex runLeftover("(Grubbin\\.ini.*|scores\\.sqlite.*|scores\\.log|last-run\\.log|replays/.*)");
    const std::filesystem::path data = std::string(SNUFFLEWICK_SOURCE_DIR) + "/data";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        std::string name = std::filesystem::relative(entry.path(), data).generic_string();
        if (std::regex_match(name, runLeftover) || name.rfind("demos/", 0) == 0) continue;
        EXPECT_TRUE(names.count(name)) << "data/" << name << " is in the source tree but not shipped";
    }
    for (const std::string& name : shipped) {
        struct stat info;
        EXPECT_TRUE(stat((data / name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) << name;
    }
}

// A file is there only as a regular file with something in it.
TEST(DataFiles, TheFirstFileMissingEmptyOrNotAFileIsTheOneReported) {
    TempDir missing;
    LinkAllBut(missing, {"arial24b.png", "scroll.png"});
    EXPECT_EQ(FirstMissingIn(missing), "arial24b.png");

    TempDir empty;
    LinkAllBut(empty, {"scroll.png"});
    WriteWholeFile(empty.File("scroll.png"), "");
    EXPECT_EQ(FirstMissingIn(empty), "scroll.png");

    TempDir folder;
    LinkAllBut(folder, {"sound/sndScene3.ogg"});
    mkdir(folder.File("sound/sndScene3.ogg").c_str(), 0755);
    EXPECT_EQ(FirstMissingIn(folder), "sound/sndScene3.ogg");

    TempDir whole;
    LinkAllBut(whole, {});
    EXPECT_EQ(FirstMissingIn(whole), "");
}

// Each file is reported as its own loader would report it.
TEST(DataFiles, AMissingFileEndsTheGameWithItsLoadersReport) {
    struct Case {
        const char* name;
        const char* report;
    };
    for (const Case& c : {Case{"scroll.png", "Couldn't load 'scroll.png'\n\n"}, Case{"splash.png", "Couldn't load 'splash.png'\n"},
                          Case{"sound/sndScene3.ogg", "sound/sndScene3.ogg failed to load\n\n"},
                          Case{"ant4.png", "Couldn't find \"ant4.png\"\n\n"}}) {
        TempDir dir;
        LinkAllBut(dir, {c.name});
        FatalOutcome outcome = RunFatal([&dir] {
            if (chdir(dir.Path().c_str()) != 0) _exit(3);
            CheckDataFiles();
            _exit(0);
        });
        EXPECT_EQ(outcome.exitStatus, 255) << c.name;
        EXPECT_EQ(outcome.output, std::string(c.report) + "Press any key to exit\n") << c.name;
    }
}

TEST(FatalErrorHook, RunsOnceAfterTheReportAndBeforeThePrompt) {
    FatalOutcome outcome = RunFatal([] {
        SetFatalErrorHook([] {
            std::printf("saving\n");
            FatalError("broken while saving");  // ends at once, without the hook again
        });
        FatalError("Couldn't load '%s'\n", "scroll.png");
    });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_EQ(outcome.output, "Couldn't load 'scroll.png'\n\nsaving\nbroken while saving\nPress any key to exit\n");
}
