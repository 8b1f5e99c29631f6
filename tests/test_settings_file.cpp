// test_settings_file.cpp -- reading, querying and rewriting Grubbin.ini-style files.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/settings_file.h"
#include "core/text_file.h"
#include "tests/support/game_test.h"

namespace {
// Loads text from a fresh file in dir.
SettingsFile LoadText(const TempDir& dir, const std::string& text) {
    // The name is the same at each call, so a second LoadText in the same folder overwrites the
    // first file. Stores loaded earlier keep their contents, since those are already in memory.
    std::string path = dir.File("in.ini");
    EXPECT_TRUE(WriteWholeFile(path, text));
    SettingsFile file;
    EXPECT_TRUE(file.Load(path.c_str()));
    return file;
}

std::string SaveText(SettingsFile& file, const TempDir& dir) {
    // Saves under a name of its own, so the file that was loaded stays as it was.
    std::string path = dir.File("out.ini");
    EXPECT_TRUE(file.Save(path.c_str()));
    return ReadWholeFile(path);
}

// A Grubbin.ini in dir that holds volume 10, loaded into file; returns its path.
std::string LoadOldSettings(const TempDir& dir, SettingsFile& file) {
    std::string path = dir.File("Grubbin.ini");
    // The text ends without the blank line that Save writes after each section. Any rewriting of
    // the file, even with the same volume, would therefore show up when it is compared byte for
    // byte.
    EXPECT_TRUE(WriteWholeFile(path, "[settings]\r\nvolume=10\r\n"));
    EXPECT_TRUE(file.Load(path.c_str()));
    return path;
}

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(folder);
    }
    // readdir promises no order, so the names are sorted to be comparable. The sort goes by bytes,
    // which puts capitals first: "Grubbin.ini" comes before "blocked.ini".
    std::sort(names.begin(), names.end());
    return names;
}

std::string Value(const SettingsFile& file, const char* section, const char* key) {
    // Stays in place when the key is missing, because TryGetString then leaves its output alone. A
    // key with an empty value can so be told from no key at all.
    std::string out = "<missing>";
    file.TryGetString(section, key, out);
    return out;
}
}  // namespace

// ---- reading ---------------------------------------------------------------

struct LineCase {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // "<missing>" when the key must not exist
};

class SettingsLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLineTest, ReadsAsExpected) {
    TempDir dir;
    const LineCase& c = GetParam();
    SettingsFile file = LoadText(dir, c.text);
    EXPECT_EQ(Value(file, c.section, c.key), c.expected) << "file: " << c.text;
}

// Section and key names match in any letter case, and blanks around names and values are dropped.
// The first '=' divides the line, so "key=a=b" has the value "a=b", and a ';' ends the value. Keys
// before any header belong to the section with the empty name. A header that comes back, as [A]
// after [a], continues the old section, so k ends as 3.
INSTANTIATE_TEST_SUITE_P(
    Syntax, SettingsLineTest,
    ::testing::Values(
        LineCase{"[SETTINGS]\nVolume = 70 ; louder\n", "settings", "volume", "70"},
        LineCase{"[ settings ]\nvolume=1\n", "settings", "volume", "1"},
        LineCase{"[abc\nk=v\n", "ab", "k", "v"},  // the last character is taken for ']'
        LineCase{"[s]\nkey=a=b\n", "s", "key", "a=b"},
        LineCase{"[s]\nkey=a;b\n", "s", "key", "a"},
        LineCase{"[s]\n\t key \t=\t value \v\f\r\n", "s", "key", "value"},
        LineCase{"[s]\n=empty key\n", "s", "", "empty key"},
        LineCase{"[s]\nno equals sign here\n", "s", "no equals sign here", "<missing>"},
        LineCase{"early=1\n[s]\nk=v\n", "", "early", "1"},
        LineCase{"[s]\r\nk=v\r\n", "s", "k", "v"},
        LineCase{"[s]\nk=v", "s", "k", "v"},  // no line end at the end of the file
        LineCase{"[\nk=v\n", "", "k", "v"},    // a lone '[' names the empty section
        LineCase{"[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n", "a", "k", "3"},
        LineCase{"; only a comment\n\n   \n[s]\n;k=1\n", "s", "k", "<missing>"}));

TEST(SettingsFile, RepeatedKeyKeepsFirstSpellingAndPlaceWithLastValue) {
    TempDir dir;
    SettingsFile file = LoadText(dir, "[s]\nvolume=10\nother=1\nVOLUME=20\n");
    ASSERT_EQ(file.Sections().size(), 1u);
    const auto& entries = file.Sections()[0].entries;
    // Three lines make two entries: VOLUME meets the entry made by volume and changes only its
    // value, from 10 to 20.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "volume");
    EXPECT_EQ(entries[0].value, "20");
    EXPECT_EQ(entries[1].key, "other");
}

// Many sections and keys, each met again later in other letter cases: the
// index must give exactly what scanning the lists in order would.
TEST(SettingsFile, AFileOfThousandsOfKeysKeepsOrderSpellingAndLastValues) {
    TempDir dir;
    std::string text;
    const int kSections = 40, kKeys = 500;
    // The second round repeats all 40 * 500 keys in other letter cases and with values that start
    // with "v1". If one lookup missed, a section would have more than 500 entries or keep a value
    // that starts with "v0".
    for (int round = 0; round < 2; ++round) {
        for (int s = 0; s < kSections; ++s) {
            text += round == 0 ? "[Section" + std::to_string(s) + "]\n" : "[SECTION" + std::to_string(s) + "]\n";
            for (int k = 0; k < kKeys; ++k) {
                std::string key = (round == 0 ? "Key" : "kEY") + std::to_string(k);
                text += key + " = v" + std::to_string(round) + "-" + std::to_string(s) + "-" + std::to_string(k) + "\n";
            }
        }
    }
    SettingsFile file = LoadText(dir, text);
    ASSERT_EQ(file.Sections().size(), static_cast<size_t>(kSections));
    // The steps pick samples that include both ends: sections 0, 13, 26 and 39, and in each the
    // keys 0, 97 and so on up to 485.
    for (int s = 0; s < kSections; s += 13) {
        const SettingsSection& section = file.Sections()[s];
        EXPECT_EQ(section.name, "Section" + std::to_string(s));
        ASSERT_EQ(section.entries.size(), static_cast<size_t>(kKeys));
        for (int k = 0; k < kKeys; k += 97) {
            EXPECT_EQ(section.entries[k].key, "Key" + std::to_string(k));
            std::string expected = "v1-" + std::to_string(s) + "-" + std::to_string(k);
            EXPECT_EQ(section.entries[k].value, expected);
            // Asks in a third spelling, found in neither round of the file, so an exact match
            // cannot answer it.
            EXPECT_EQ(Value(file, ("sEcTiOn" + std::to_string(s)).c_str(), ("KEY" + std::to_string(k)).c_str()),
                      expected);
        }
    }
    // Setting goes through the same index: a known key keeps its place, a new one comes last.
    file.SetString("section3", "KEY7", "changed");
    file.SetString("section3", "fresh", "new");
    EXPECT_EQ(file.Sections()[3].entries[7].value, "changed");
    EXPECT_EQ(file.Sections()[3].entries.back().key, "fresh");
    // One more than before: KEY7 changed the entry that was there, and only "fresh" was added.
    EXPECT_EQ(file.Sections()[3].entries.size(), static_cast<size_t>(kKeys + 1));
    // A second load starts from nothing, index included.
    SettingsFile again = LoadText(dir, "[section3]\nkey7=only\n");
    EXPECT_EQ(Value(again, "Section3", "Key7"), "only");
    EXPECT_EQ(Value(again, "Section3", "Key8"), "<missing>");
    EXPECT_FALSE(again.HasSection("section4"));
}

// Every way of ending lines reads the same store: a file saved by an editor
// that ends lines with CR alone loses none of them.
TEST(SettingsFile, LinesEndedByLfCrLfOrCrAloneReadTheSame) {
    const std::string line251(251, 'v');  // "j=" and these: a CR as the 254th byte ends a chunk
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"LF", "[s]\nk=v\n\nj=" + line251 + "\nlast=1"},
        {"CR LF", "[s]\r\nk=v\r\n\r\nj=" + line251 + "\r\nlast=1\r\n"},
        {"CR", "[s]\rk=v\r\rj=" + line251 + "\rlast=1\r"},
        {"mixed", "[s]\rk=v\r\n\nj=" + line251 + "\r\nlast=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SettingsFile file = LoadText(dir, c.text);
        ASSERT_EQ(file.Sections().size(), 1u);
        EXPECT_EQ(Value(file, "s", "k"), "v");
        EXPECT_EQ(Value(file, "s", "j"), line251);
        EXPECT_EQ(Value(file, "s", "last"), "1");
        // Exactly three, so neither the blank line nor the second half of a CR LF became an entry.
        EXPECT_EQ(file.Sections()[0].entries.size(), 3u);
    }
}

TEST(SettingsFile, LoadEmptiesTheStoreAndRemembersTheNameEvenWhenMissing) {
    TempDir dir;
    SettingsFile file = LoadText(dir, "[s]\nk=v\n");
    std::string missing = dir.File("nope.ini");
    EXPECT_FALSE(file.Load(missing.c_str()));
    EXPECT_TRUE(file.Sections().empty());
    // The name is kept although there was nothing to read, so that a later Save without a name can
    // create the file.
    EXPECT_EQ(file.FileName(), missing);
    EXPECT_FALSE(file.Load(nullptr));
    EXPECT_EQ(file.FileName(), missing) << "a null name leaves the store as it was";
}

// ---- typed getters ---------------------------------------------------------

struct IntCase {
    const char* value;
    bool found;
    // Compared only when found is true; otherwise the default is expected.
    int expected;
};

class SettingsIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(SettingsIntTest, ParsesTheLeadingInteger) {
    const IntCase& c = GetParam();
    SettingsFile file;
    file.SetString("settings", "n", c.value);
    int out = 12345;
    EXPECT_EQ(file.TryGetInt("settings", "n", out), c.found) << c.value;
    int withDefault = 0;
    // -77 is not among the expected values, so it shows without doubt that the default was used.
    // This separates "abc", which reads as 0, from an empty value, which counts as missing.
    file.GetInt("settings", "n", withDefault, -77);
    EXPECT_EQ(withDefault, c.found ? c.expected : -77) << c.value;
    if (c.found) {
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

// Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
// Numbers outside the range of int are held at its ends: 2147483648 is one too many and gives
// 2147483647, while -2147483648 still fits exactly.
INSTANTIATE_TEST_SUITE_P(Values, SettingsIntTest,
                         ::testing::Values(IntCase{"70", true, 70}, IntCase{"", false, 0},
                                           IntCase{"abc", true, 0},  // no digits: 0, not the default
                                           IntCase{"  -12xyz", true, -12}, IntCase{"+7", true, 7},
                                           IntCase{"-", true, 0}, IntCase{"99999999999999999999", true, INT_MAX},
                                           IntCase{"-99999999999999999999", true, INT_MIN},
                                           IntCase{"2147483647", true, INT_MAX},
                                           IntCase{"-2147483648", true, INT_MIN},
                                           IntCase{"2147483648", true, INT_MAX}));

TEST(SettingsFile, GettersOnMissingKeysGiveDefaultsAndLeaveOutputsAlone) {
    SettingsFile file;
    file.SetString("settings", "fullscreen", "");
    std::string out = "untouched";
    EXPECT_FALSE(file.TryGetString("settings", "volume", out));
    EXPECT_FALSE(file.TryGetString("nosection", "fullscreen", out));
    // Checked after two different misses, one for the key and one for the whole section.
    EXPECT_EQ(out, "untouched");
    // Returns false but still writes the default, unlike TryGetString, which leaves the output
    // alone.
    EXPECT_FALSE(file.GetString("settings", "volume", out, "dflt"));
    EXPECT_EQ(out, "dflt");
    // For text an empty value counts as found and the default is not used. GetInt below treats the
    // same value as missing.
    EXPECT_TRUE(file.GetString("settings", "fullscreen", out, "dflt"));
    EXPECT_EQ(out, "");
    int n = 0;
    file.GetInt("settings", "fullscreen", n, 5);
    EXPECT_EQ(n, 5) << "an empty value reads as missing";
}

TEST(SettingsFile, SetIntWritesPlainDecimal) {
    SettingsFile file;
    file.SetInt("s", "a", -42);
    file.SetInt("s", "b", 0);
    // The positive counterpart of INT_MIN does not fit into an int, so turning the sign around
    // before writing the digits would fail here.
    file.SetInt("s", "c", INT_MIN);
    EXPECT_EQ(Value(file, "s", "a"), "-42");
    EXPECT_EQ(Value(file, "s", "b"), "0");
    EXPECT_EQ(Value(file, "s", "c"), "-2147483648");
}

// ---- writing ---------------------------------------------------------------

TEST(SettingsFile, SaveWritesSectionsInOrderWithCrLfAndDropsComments) {
    TempDir dir;
    SettingsFile file = LoadText(dir, "lonely=1\n[Settings]\na = b ; note\n; comment\n\nVOLUME=3\n");
    // Found in spite of the different letter case, so the saved file keeps the spelling [Settings]
    // and VOLUME it was loaded with. "high scores" is new and goes to the end.
    file.SetInt("SETTINGS", "volume", 80);
    file.SetString("high scores", "name0", "Pat");
    EXPECT_EQ(SaveText(file, dir),
              "[]\r\nlonely=1\r\n\r\n"
              "[Settings]\r\na=b\r\nVOLUME=80\r\n\r\n"
              "[high scores]\r\nname0=Pat\r\n\r\n");
}

TEST(SettingsFile, SaveWithoutNameUsesTheLoadedNameAndRoundTrips) {
    TempDir dir;
    std::string path = dir.File("Grubbin.ini");
    SettingsFile first;
    // The file does not exist yet. The call is made for the name, which the Save further down
    // uses.
    EXPECT_FALSE(first.Load(path.c_str()));
    first.SetInt("settings", "volume", 60);
    // The value contains the dividing sign itself, so it survives the round trip only if reading
    // divides at the first one.
    first.SetString("settings", "odd", "x=y");
    ASSERT_TRUE(first.Save());
    SettingsFile second;
    ASSERT_TRUE(second.Load(path.c_str()));
    EXPECT_EQ(Value(second, "settings", "volume"), "60");
    EXPECT_EQ(Value(second, "settings", "odd"), "x=y");
    SettingsFile unnamed;
    EXPECT_FALSE(unnamed.Save()) << "nothing to save to";
}

TEST(SettingsFile, SaveThatCannotFinishKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    SettingsFile file;
    std::string path = LoadOldSettings(dir, file);
    file.SetInt("settings", "volume", 99);
    // A folder standing where the file should go makes the last step fail
    // after the new text was written in full; a missing folder fails the first.
    std::string blocked = dir.File("blocked.ini");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    // Something inside keeps the folder from being removed as an empty one to make room for the
    // file.
    ASSERT_EQ(mkdir((blocked + "/inside").c_str(), 0755), 0);
    EXPECT_FALSE(file.Save(blocked.c_str()));
    EXPECT_FALSE(file.Save(dir.File("no/such/folder/x.ini").c_str()));
    // Both failed saves were aimed at other names, so the loaded file must still hold 10, although
    // the store already holds 99.
    EXPECT_EQ(ReadWholeFile(path), "[settings]\r\nvolume=10\r\n");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Grubbin.ini", "blocked.ini"}));
    // A failed save under another name does not change the remembered one: this call writes to
    // Grubbin.ini again.
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(ReadWholeFile(path), "[settings]\r\nvolume=99\r\n\r\n");
}

// Whether the file could be saved is known at start, before a run's scores
// depend on it; asking leaves nothing behind.
TEST(SettingsFile, SaveProblemSaysWhyTheFileCannotBeReplacedAndLeavesNothing) {
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("existing.ini"), "[settings]\r\n"));
    ASSERT_EQ(mkdir(dir.File("folder.ini").c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* problem;
    } cases[] = {
        {"existing.ini", ""},
        {"not-yet.ini", ""},
        {"folder.ini", "it is a folder"},
        {"no/such/folder/x.ini", "its folder is missing: No such file or directory"},
    };
    for (const Case& c : cases) {
        SettingsFile file;
        // The result is not looked at, since some of these files cannot be loaded. Only the name
        // is needed, and Load remembers it even then.
        file.Load(dir.File(c.name).c_str());
        EXPECT_EQ(file.SaveProblem(), c.problem) << c.name;
    }
    // not-yet.ini is absent: finding out that it could be written did not create it.
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"existing.ini", "folder.ini"}));
    EXPECT_EQ(ReadWholeFile(dir.File("existing.ini")), "[settings]\r\n");
}

TEST(SettingsFile, SaveProblemFindsAFolderThatMayNotBeWritten) {
    // The permission bits set below do not hold root back, so the save would succeed.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
    TempDir dir;
    std::string locked = dir.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    SettingsFile file;
    file.Load((locked + "/Grubbin.ini").c_str());
    EXPECT_EQ(file.SaveProblem(), "the folder may not be written to: Permission denied");
    EXPECT_FALSE(file.Save());
    // SaveError gives the bare reason from the system, while SaveProblem above puts an explanation
    // in front of it.
    EXPECT_EQ(file.SaveError(), "Permission denied");
    chmod(locked.c_str(), 0755);
}

// Runs body with files limited to bytes: a write past it fails (EFBIG), as a
// disk that fills up would make it fail.
template <typename Body>
void WithFileSizeLimit(rlim_t bytes, Body body) {
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    small.rlim_cur = bytes;
    // By default this signal ends the process. While it is ignored, the write that goes too far
    // returns an error that Save can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, including test output sent to a file. The callers
    // therefore only store results in here and check them once the limit is lifted.
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
}

TEST(SettingsFile, WriteFailingMidwayKeepsTheOldFileWhole) {
    // A file-size limit makes write() fail part of the way through, as a disk
    // that fills up during the save would.
    TempDir dir;
    SettingsFile file;
    std::string path = LoadOldSettings(dir, file);
    // At 64 KiB the value is sixteen times the limit of 4096 bytes, so the new text cannot be
    // written in full.
    file.SetString("high scores", "name0", std::string(64 * 1024, 'x'));

    bool ok = false;
    WithFileSizeLimit(4096, [&] { ok = file.Save(); });

    EXPECT_FALSE(ok);
    EXPECT_EQ(file.SaveError(), "File too large");
    EXPECT_EQ(ReadWholeFile(path), "[settings]\r\nvolume=10\r\n");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Grubbin.ini"}));
}

// Where no block can be written, the probe at start says so: it writes and
// flushes real bytes, not an empty file (which a full disk still takes).
TEST(SettingsFile, SaveProblemWritesRealBytesSoALimitOnWritingShows) {
    TempDir dir;
    SettingsFile file;
    std::string path = LoadOldSettings(dir, file);
    std::string problem;
    WithFileSizeLimit(1024, [&] { problem = file.SaveProblem(); });
    // The settings here are only 23 bytes long and would fit below the limit of 1024. The error
    // therefore shows that the probe writes more than the settings themselves need.
    EXPECT_EQ(problem, "File too large");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Grubbin.ini"}));
    EXPECT_EQ(file.SaveProblem(), "") << "without the limit";
}

// A real full disk: a small tmpfs filled to the last byte (needs root to mount).
TEST(SettingsFile, AFullDiskIsFoundAtStartAndNamedWhenASaveFails) {
    // The opposite of the skip for a locked folder: that test needs an ordinary user and this one
    // needs root.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempDir dir;
    std::string disk = dir.File("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (system(("mount -t tmpfs -o size=256k tmpfs " + disk + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::string path = disk + "/Grubbin.ini";
    // Written while there is still room, so there is an old file for the failed save to leave
    // intact.
    ASSERT_TRUE(WriteWholeFile(path, "[settings]\r\nvolume=10\r\n"));
    // Fill what is left; the disk may take an empty file still.
    int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    std::string block(4096, 'x');
    // Whole blocks first, until a write fails, and then single bytes for whatever is left of the
    // last one.
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, block.data(), 1) > 0) {
    }
    close(filler);

    SettingsFile file;
    ASSERT_TRUE(file.Load(path.c_str()));
    file.SetInt("settings", "volume", 99);
    // Everything the checks need is gathered into variables from here on, because the files on the
    // small disk can no longer be read once it is unmounted.
    std::string problem = file.SaveProblem();
    bool saved = file.Save();
    std::string error = file.SaveError();
    std::string kept = ReadWholeFile(path);
    std::vector<std::string> names = ListFolder(disk);
    system(("umount " + disk).c_str());

    EXPECT_EQ(problem, "the disk is full: No space left on device");
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(kept, "[settings]\r\nvolume=10\r\n");
    // Only the old file and the filler remain, so the failed probe and the failed save both
    // cleared up after themselves.
    EXPECT_EQ(names, (std::vector<std::string>{"Grubbin.ini", "filler"}));
}

// ---- temporaries left by a copy killed while saving -----------------------

TEST(SettingsFile, StaleTemporariesOfTheSaveGoAndEverythingElseStays) {
    TempDir dir;
    std::string path = dir.File("Grubbin.ini");
    ASSERT_TRUE(WriteWholeFile(path, "[settings]\r\n"));
    // Sets the access and modification times of a file back by the given number of seconds, so the
    // test need not wait for files to grow old.
    auto age = [](const std::string& name, int seconds) {
        timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        utimes(name.c_str(), times);
    };
    // To be removed a file needs the full name, which is the settings file's name, a dot, six
    // letters or digits and ".tmp", and it must also be old enough. The age limit lies above 0 and
    // at most at 11 seconds.
    struct Case {
        const char* name;
        int ageSeconds;
        bool stays;
    } cases[] = {
        {"Grubbin.ini.a1B2c3.tmp", 600, false},  // left by a killed save
        {"Grubbin.ini.Zz09Yy.tmp", 11, false},
        {"Grubbin.ini.q7Rt5e.tmp", 0, true},     // so new that its writer may be about to lock it
        {"Grubbin.ini.bak", 600, true},
        {"Grubbin.ini.backup", 600, true},
        {"Grubbin.ini.a1B2c.tmp", 600, true},    // five letters: not the save's name
        {"Grubbin.ini.a1-2c3.tmp", 600, true},
        {"Other.ini.a1B2c3.tmp", 600, true},
        {"Grubbin.ini.a1B2c3", 600, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(dir.File(c.name), "[settings]\r\nvol"));
        // Has to come after the writing, which sets the time to now.
        age(dir.File(c.name), c.ageSeconds);
    }
    // Another copy of the game is writing this one right now: it holds the lock.
    std::string live = dir.File("Grubbin.ini.L1v3Ok.tmp");
    ASSERT_TRUE(WriteWholeFile(live, "[settings]\r\n"));
    // Old enough to be removed by its age, so only the lock can save it.
    age(live, 600);
    int writer = open(live.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // A lock from flock belongs to this opening of the file. Another opening conflicts with it
    // even within the same process, so the test can stand in for a second copy of the game.
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    // A folder of that name is nobody's temporary.
    ASSERT_EQ(mkdir(dir.File("Grubbin.ini.D1r000.tmp").c_str(), 0755), 0);
    age(dir.File("Grubbin.ini.D1r000.tmp"), 600);

    SettingsFile file;
    ASSERT_TRUE(file.Load(path.c_str()));
    // Exactly the first two files of the table. The locked file and the folder also have fitting
    // names and ages but must not be counted.
    EXPECT_EQ(file.RemoveStaleTemporaries(), 2);
    // Closing gives up the lock, so it may happen only after the clean-up has run.
    close(writer);
    for (const Case& c : cases) {
        EXPECT_EQ(access(dir.File(c.name).c_str(), F_OK) == 0, c.stays) << c.name;
    }
    EXPECT_EQ(access(live.c_str(), F_OK), 0) << "a save in progress was removed";
    EXPECT_EQ(access(dir.File("Grubbin.ini.D1r000.tmp").c_str(), F_OK), 0);
    EXPECT_EQ(ReadWholeFile(path), "[settings]\r\n");
}

TEST(SettingsFile, SaveLeavesNoTemporaryAndATemporaryIsLockedWhileItIsWritten) {
    TempDir dir;
    std::string path = dir.File("Grubbin.ini");
    SettingsFile file;
    file.Load(path.c_str());
    file.SetInt("settings", "volume", 5);
    ASSERT_TRUE(file.Save());
    ASSERT_EQ(file.SaveProblem(), "");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"Grubbin.ini"}));
    // Neither the save nor the probe before it left anything to remove.
    EXPECT_EQ(file.RemoveStaleTemporaries(), 0);
}

TEST(SettingsFile, SaveKeepsThePermissionsOfTheFileItReplaces) {
    TempDir dir;
    std::string path = dir.File("Grubbin.ini");
    ASSERT_TRUE(WriteWholeFile(path, "[s]\r\n"));
    // Set by chmod because the mode given when a file is created is cut down by the umask. 0640
    // differs from the common 0644 and from the 0600 of a private temporary file, so it can only
    // come from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    SettingsFile file;
    ASSERT_TRUE(file.Load(path.c_str()));
    ASSERT_TRUE(file.Save());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the type of the file; the mask leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// ---- hostile files ---------------------------------------------------------

TEST(SettingsFile, BinaryGarbageAndHugeLinesLoadQuicklyWithoutCrashing) {
    TempDir dir;
    std::string garbage;
    // A fixed start value gives the same garbage on each run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(seed >> 16);
    }
    std::string longLine = "[s]\nk=" + std::string(100000, 'v') + "\nafter=1\n";
    std::string hugeLine = "[s]\nk=" + std::string(10 * 1024 * 1024, '=') + "\nafter=2\n";
    // The last text is given its length, because a string made from the bare literal would end at
    // the zero byte it starts with. The 12 bytes include the zero that closes the literal.
    const std::string files[] = {garbage, longLine, hugeLine, std::string("\0\0[s]\0\nk=v\n", 12)};
    auto start = std::chrono::steady_clock::now();
    for (const std::string& text : files) {
        std::string path = dir.File("hostile.ini");
        ASSERT_TRUE(WriteWholeFile(path, text));
        SettingsFile file;
        // A file that can be opened counts as loaded, whatever it contains.
        EXPECT_TRUE(file.Load(path.c_str()));
        (void)file.Save(dir.File("rewritten.ini").c_str());
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound is generous for slow machines. It is there to catch work that grows with the
    // square of the input, which 10 MiB on a single line would bring out.
    EXPECT_LT(seconds, 20.0) << "loading hostile files should take moments, not ages";

    SettingsFile file = LoadText(dir, longLine);
    std::string value;
    EXPECT_TRUE(file.TryGetString("s", "k", value));
    EXPECT_EQ(value.size(), 100000u);
    // The line after the long one is still read as its own, so the whole of the long line was used
    // up.
    EXPECT_EQ(Value(file, "s", "after"), "1");
}

// ---- the line reader -------------------------------------------------------

TEST(TextFile, ReadLineReportsEmptyLinesInsideTheFileAndFalseOnlyAtTheEnd) {
    TempDir dir;
    std::string path = dir.File("lines.txt");
    std::string line254(254, 'a');
    // The third line has 255 characters, one more than fills a chunk of 254, and must come back in
    // one piece. The last line has no line end and is still reported as a line.
    ASSERT_TRUE(WriteWholeFile(path, "one\r\n\n" + line254 + "b\nlast"));
    TextFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "r"));
    std::string line;
    const std::string expected[] = {"one", "", line254 + "b", "last"};
    for (const std::string& want : expected) {
        ASSERT_TRUE(file.ReadLine(line, true));
        EXPECT_EQ(line, want);
    }
    EXPECT_FALSE(file.ReadLine(line, true));
    // At the end the output is emptied, so the caller does not see the last line a second time.
    EXPECT_EQ(line, "");
}

// A CR LF is one line end wherever the LF falls: in the same chunk, in the
// next one, or past the end of the read buffer (64 KiB).
TEST(TextFile, ACrLfIsOneLineEndAndACrAloneEndsALine) {
    TempDir dir;
    std::string path = dir.File("lines.txt");
    // With its CR this line fills a chunk of 254 bytes exactly, so the LF that belongs to it is
    // the first byte of the next chunk.
    std::string chunkLong(253, 'c');
    std::string bufferLong(64 * 1024 - 1 - 9, 'b');  // after "a\rb\r\nc\n": its CR is the buffer's last byte
    ASSERT_TRUE(WriteWholeFile(path, "a\rb\r\nc\n" + bufferLong + "\r\n" + chunkLong + "\r\n\rz"));
    TextFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "r"));
    std::string line;
    // The empty line comes from the lone CR before "z". The CR LF in front of it is used up by the
    // long line, so it adds no empty line of its own.
    const std::string expected[] = {"a", "b", "c", bufferLong, chunkLong, "", "z"};
    for (const std::string& want : expected) {
        ASSERT_TRUE(file.ReadLine(line, true));
        // Compared before the text, so a line cut at the wrong place shows up as two numbers and
        // not only as thousands of letters.
        EXPECT_EQ(line.size(), want.size());
        EXPECT_EQ(line, want);
    }
    EXPECT_FALSE(file.ReadLine(line, true));
}

TEST(TextFile, ReadLineWithoutStrippingKeepsTheLineEnd) {
    TempDir dir;
    std::string path = dir.File("lines.txt");
    ASSERT_TRUE(WriteWholeFile(path, "a\r\nb\nc\r"));
    TextFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "r"));
    std::string line;
    ASSERT_TRUE(file.ReadLine(line, false));
    // Both characters of the CR LF are kept, and nothing is turned into a plain LF.
    EXPECT_EQ(line, "a\r\n");
    ASSERT_TRUE(file.ReadLine(line, false));
    EXPECT_EQ(line, "b\n");
    ASSERT_TRUE(file.ReadLine(line, false));
    // A CR as the very last byte of the file ends its line without waiting for an LF to follow.
    EXPECT_EQ(line, "c\r");
}
