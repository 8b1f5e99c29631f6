// test_level_file.cpp -- level files: every error at its place, the round trip of every
// built-in level, the files under playfield/levels/ read at run time, and the map rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "playfield/level_file.h"
#include "playfield/level_map.h"
#include "playfield/level_rules.h"
#include "playfield/level_table.h"
#include "rules/stages.h"

namespace {
// Drops whatever follows the last '\n', so Join(Lines(t)) gives back t when t ends in a newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The first tutorial as a file: line 1 the header, lines 2-29 the map, line 30
// "bonus 30", line 31 the comments.
std::string TutorialText() { return WriteLevelText(LevelFileFromRecord(kTutorialRecords[0])); }

using Edit = std::function<void(std::vector<std::string>&)>;

// The edit sees the lines without their ends and counted from 0, while the message counts lines
// and columns from 1.
struct BadFile {
    // Becomes the test's name once characters other than letters and digits are replaced by '_',
    // so two cases must still differ after that.
    const char* what;
    Edit edit;
    const char* message;
};

const BadFile kBadFiles[] = {
    {"unknown map character", [](auto& l) { l[11][30] = 'K'; }, "bad.level:12:31: unknown map character 'K'"},
    {"short row", [](auto& l) { l[4].erase(3, 1); }, "bad.level:5:51: map row 4 has 49 cells, not 50"},
    {"long row", [](auto& l) { l[4].insert(3, "X"); }, "bad.level:5:53: map row 4 has 51 cells, not 50"},
    {"row without its closing bar", [](auto& l) { l[4].pop_back(); }, "bad.level:5:52: map row 4 has no closing '|'"},
    {"text after a row", [](auto& l) { l[4] += " x"; }, "bad.level:5:53: text after the closing '|' of map row 4"},
    {"too few rows", [](auto& l) { l.erase(l.begin() + 9); },
     "bad.level:29:1: map row 28 of 28 expected: a row is '|', 50 cells and '|'"},
    {"too many rows", [](auto& l) { l.insert(l.begin() + 5, l[5]); },
     "bad.level:30:1: a map row too many: a map has 28 rows"},
    {"the file ends inside the map", [](auto& l) { l.resize(11); }, "bad.level:11:1: the map ends after 10 of 28 rows"},
    {"a newer format", [](auto& l) { l[0] = "snufflewick level 2"; },
     "bad.level:1:1: expected 'snufflewick level 1', found 'snufflewick level 2'"},
    {"empty", [](auto& l) { l.clear(); }, "bad.level:1:1: no level: the file must start with 'snufflewick level 1'"},
    {"only remarks", [](auto& l) { l = {"# a", "", "# b"}; },
     "bad.level:3:1: no level: the file must start with 'snufflewick level 1'"},
    {"a field before the map", [](auto& l) { l.insert(l.begin() + 1, "bonus 3"); },
     "bad.level:2:1: the bonus line belongs after the map"},
    {"a NUL byte", [](auto& l) { l[2][4] = '\0'; }, "bad.level:3:5: a NUL byte: not a text file"},
    {"a byte above ASCII", [](auto& l) { l.push_back("name Caf\xc3\xa9"); },
     "bad.level:32:9: byte 0xC3 is not printable ASCII"},
    {"a control byte", [](auto& l) { l[6][10] = '\x1b'; }, "bad.level:7:11: byte 0x1B is not printable ASCII"},
    {"a tab", [](auto& l) { l[29] = "bonus\t30"; }, "bad.level:30:6: a tab: use spaces"},
    {"no bonus", [](auto& l) { l.erase(l.begin() + 29); },
     "bad.level:30:1: no bonus line: every level gives its bonus seconds"},
    {"bonus not a number", [](auto& l) { l[29] = "bonus 3x"; },
     "bad.level:30:8: bonus must be a whole number from 0 to 999, not '3x'"},
    {"bonus too large", [](auto& l) { l[29] = "bonus 1000"; },
     "bad.level:30:7: bonus must be a whole number from 0 to 999, not '1000'"},
    {"bonus negative", [](auto& l) { l[29] = "bonus -1"; },
     "bad.level:30:7: bonus must be a whole number from 0 to 999, not '-1'"},
    {"bonus with a trailing space", [](auto& l) { l[29] = "bonus 30 "; },
     "bad.level:30:9: bonus must be a whole number from 0 to 999, not '30 '"},
    {"bonus far too long", [](auto& l) { l[29] = "bonus 99999999999999999999"; },
     "bad.level:30:7: bonus must be a whole number from 0 to 999, not '99999999999999999999'"},
    {"bonus without a value", [](auto& l) { l[29] = "bonus"; }, "bad.level:30:6: bonus without a value"},
    {"bonus twice", [](auto& l) { l.push_back("bonus 12"); }, "bad.level:32:1: bonus given twice (first on line 30)"},
    {"unknown field", [](auto& l) { l.push_back("bonsu 3"); }, "bad.level:32:1: unknown field 'bonsu'"},
    {"a long unknown line", [](auto& l) { l.push_back(std::string(5000, 'w')); },
     "bad.level:32:1: unknown field 'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...'"},
    {"unknown comment", [](auto& l) { l[30] = "comments Arrows Retreat"; },
     "bad.level:31:17: unknown comment 'Retreat'"},
    {"two spaces between comments", [](auto& l) { l[30] = "comments Arrows  Retract"; },
     "bad.level:31:17: an empty comment name: separate names by one space"},
    {"ten comments", [](auto& l) { l[30] = "comments Queen Queen Queen Queen Queen Queen Queen Queen Queen Larvae"; },
     "bad.level:31:64: more than 9 comments"},
    {"scene out of range", [](auto& l) { l.push_back("scene 11"); },
     "bad.level:32:7: scene must be a whole number from 1 to 10, not '11'"},
    {"scene zero", [](auto& l) { l.push_back("scene 0"); },
     "bad.level:32:7: scene must be a whole number from 1 to 10, not '0'"},
    {"name too long", [](auto& l) { l.push_back("name " + std::string(41, 'n')); },
     "bad.level:32:46: name longer than 40 characters"},
    {"author with a trailing space", [](auto& l) { l.push_back("author Nubby "); },
     "bad.level:32:8: author begins or ends with a space"},
    {"a remark inside the map", [](auto& l) { l[8] = "# here"; },
     "bad.level:9:1: map row 8 of 28 expected: a row is '|', 50 cells and '|'"},
};

class BadLevelFileTest : public ::testing::TestWithParam<BadFile> {};

// Each case splits a fresh copy of the tutorial text and applies a single edit, so the message can
// be put down to that edit.
TEST_P(BadLevelFileTest, IsRefusedWithItsPlace) {
    std::vector<std::string> lines = Lines(TutorialText());
    GetParam().edit(lines);
    LevelFile level;
    // A mark to look for after the call: a reader that filled the caller's level as it went along
    // could overwrite it before reaching the error.
    level.name = "untouched";
    std::string error;
    EXPECT_FALSE(ReadLevelText(Join(lines), "bad.level", &level, &error));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(level.name, "untouched") << "a refused file leaves the level as it was";
}

// GoogleTest takes letters, digits and '_' in a parameter name and refuses duplicates, hence the
// generator: "a NUL byte" becomes a_NUL_byte.
INSTANTIATE_TEST_SUITE_P(Cases, BadLevelFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name;
                             // The cast matters where char is signed, since std::isalnum is
                             // undefined for negative values other than EOF.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The padding is one remark line after a complete level, so the size is the ground for the refusal
// and not the syntax.
TEST(LevelFile, AFileOverTheSizeCapIsRefusedBeforeAnythingElse) {
    std::string text = TutorialText() + "#" + std::string(kMaxLevelFileBytes, 'x') + "\n";
    LevelFile level;
    std::string error;
    EXPECT_FALSE(ReadLevelText(text, "big.level", &level, &error));
    EXPECT_EQ(error, "big.level:1:1: larger than 65536 bytes: not a level file");
}

TEST(LevelFile, LineEndsRemarksAndBlankLinesDoNotChangeTheLevel) {
    const std::string lf = TutorialText();
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    std::vector<std::string> lines = Lines(lf);
    // Inserted from the back to the front, so each index still counts in the unedited file: 29 is
    // the bonus line, 1 the first map row. The second insert at 29 lands ahead of the first, which
    // puts the remark before the blank line.
    lines.insert(lines.begin() + 29, "");
    lines.insert(lines.begin() + 29, "# the fields");
    lines.insert(lines.begin() + 1, "");
    lines.insert(lines.begin(), "# Tutorial 1");
    std::string remarked = Join(lines);
    LevelFile expected;
    std::string error;
    ASSERT_TRUE(ReadLevelText(lf, "t.level", &expected, &error)) << error;
    for (const std::string& text : {crlf, cr, lf.substr(0, lf.size() - 1), remarked, lf + "\n\n"}) {
        LevelFile level;
        EXPECT_TRUE(ReadLevelText(text, "t.level", &level, &error)) << error;
        EXPECT_EQ(level, expected);
    }
    int firstMapLine = 0;
    ASSERT_TRUE(ReadLevelText(remarked, "t.level", &expected, &error, &firstMapLine));
    EXPECT_EQ(firstMapLine, 4);
}

TEST(LevelFile, EveryBuiltInRecordWritesAndReadsBackEqual) {
    std::vector<const LevelRecord*> records;
    for (const LevelRecord& r : kStageRecords) records.push_back(&r);
    for (const LevelRecord& r : kTutorialRecords) records.push_back(&r);
    for (const LevelRecord* r : records) {
        LevelFile written = LevelFileFromRecord(*r), read;
        std::string error;
        ASSERT_TRUE(ReadLevelText(WriteLevelText(written), "r.level", &read, &error)) << error;
        EXPECT_EQ(read, written);
        LevelRecord view = read.Record();
        EXPECT_EQ(view.bonusSeconds, r->bonusSeconds);
        EXPECT_EQ(std::string(view.map), std::string(r->map));
        // Runs over all kMaxComments slots, so the unused ones must come back equal as well.
        for (int i = 0; i < kMaxComments; ++i) EXPECT_EQ(view.commentIds[i], r->commentIds[i]);
    }
}

// Scene and author sit at their upper limits, 10 and kMaxLevelNameLength characters; scene 11 and
// a name of 41 characters are among the refused cases above.
TEST(LevelFile, NameSceneAndAuthorWriteAndReadBack) {
    LevelFile level = LevelFileFromRecord(kStageRecords[0]);
    level.name = "The Long Way Down";
    level.scene = 10;
    level.author = std::string(kMaxLevelNameLength, 'a');
    LevelFile read;
    std::string error;
    ASSERT_TRUE(ReadLevelText(WriteLevelText(level), "n.level", &read, &error)) << error;
    EXPECT_EQ(read, level);
}

// The files the build compiled, read again by the game at run time: the same levels.
TEST(LevelFile, TheFilesOfTheBuiltInLevelsReadAtRunTimeEqualTheCompiledTable) {
    const std::string folder = std::string(SNUFFLEWICK_SOURCE_DIR) + "/playfield/levels/";
    // ASSERT_TRUE returns from the lambda and not from the test, so one unreadable file does not
    // keep the others from being checked.
    auto check = [&](const std::string& file, const LevelRecord& compiled) {
        LevelFile level;
        std::string error;
        ASSERT_TRUE(LoadLevelFile(folder + file, &level, &error)) << error;
        EXPECT_EQ(level, LevelFileFromRecord(compiled)) << file;
    };
    // The files are numbered by stage but the records are not stored in that order, so kStageOrder
    // gives the record of a stage. Stages count from 1 and the table from 0: stage 2 looks at
    // kStageOrder[1].
    for (int stage = 1; stage <= LastStage; ++stage) {
        char file[32];
        std::snprintf(file, sizeof file, "stage%02d.level", stage);
        check(file, kStageRecords[kStageOrder[stage - 1]]);
    }
    check("tutorial1.level", kTutorialRecords[0]);
    check("tutorial2.level", kTutorialRecords[1]);
}

TEST(LevelFile, ALoadedLevelPlaysLikeTheCompiledOne) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(LoadLevelFile(std::string(SNUFFLEWICK_SOURCE_DIR) + "/playfield/levels/tutorial2.level", &level,
                              &error))
        << error;
    LevelMap fromFile, compiled;
    CommentList fileComments, compiledComments;
    LoadLevelRecord(level.Record(), fromFile, fileComments);
    LoadLevelRecord(kTutorialRecords[1], compiled, compiledComments);
    EXPECT_EQ(0, std::memcmp(fromFile.cells, compiled.cells, sizeof fromFile.cells));
    EXPECT_EQ(fileComments, compiledComments);
    // Two empty lists would be equal too, so the number is checked as well; tutorial 2 carries the
    // comment ids 80 to 87.
    EXPECT_EQ(fileComments.size(), 8u);
}

TEST(LevelFile, SavedLevelsLoadBackAndAFailedSaveSaysWhy) {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/snuff_levels_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/mine.level";
    LevelFile level = LevelFileFromRecord(kTutorialRecords[1]), read;
    level.name = "Mine";
    std::string error;
    ASSERT_TRUE(SaveLevelFile(path, level, &error)) << error;
    ASSERT_TRUE(LoadLevelFile(path, &read, &error)) << error;
    EXPECT_EQ(read, level);
    // rmdir removes a folder only when it is empty, so the file has to go first.
    std::remove(path.c_str());

    // The parent folders do not exist, so opening fails for writing and reading alike. The save
    // error names just the path, while the load error adds the place 1:1.
    const std::string nowhere = std::string(folder) + "/no/such/folder/mine.level";
    EXPECT_FALSE(SaveLevelFile(nowhere, level, &error));
    EXPECT_EQ(error, nowhere + ": cannot save: No such file or directory");
    EXPECT_FALSE(LoadLevelFile(nowhere, &read, &error));
    EXPECT_EQ(error, nowhere + ":1:1: cannot open: No such file or directory");
    rmdir(folder);
}

TEST(LevelFile, AnOversizedFileOnDiskIsRefused) {
    char path[] = "/tmp/snuff_big_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // TutorialText ends in a newline, so the run of '#' forms one remark after a complete level,
    // and again the size alone is at fault.
    std::string text = TutorialText() + std::string(10 * 1024 * 1024, '#');
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    LevelFile level;
    std::string error;
    EXPECT_FALSE(LoadLevelFile(path, &level, &error));
    EXPECT_EQ(error, std::string(path) + ":1:1: larger than 65536 bytes: not a level file");
    std::remove(path);
}

// ---- the map rules ----

LevelFile StageOne() { return LevelFileFromRecord(kStageRecords[0]); }
// Cells are stored row by row: (24, 2) is index 2 * 50 + 24 = 124. The range is not checked, so
// col and row must lie on the map.
void Put(LevelFile& l, int col, int row, char c) { l.map[row * kMapWidth + col] = c; }
// Stage 1's queen fills (16, 11) to (17, 12).
void MoveQueen(LevelFile& l, int col, int row) {
    // The old block turns to dirt before the new one is laid; the other way round would wipe out
    // the new queen as well.
    for (char& c : l.map)
        if (c == 'Q') c = 'X';
    for (int dr = 0; dr < 2; ++dr)
        for (int dc = 0; dc < 2; ++dc) Put(l, col + dc, row + dr, 'Q');
}

// An edit of stage 1 and the complete list of messages CheckLevelRules must give for it, in order.
// An empty list means the map keeps the rules.
struct RuleCase {
    const char* what;
    std::function<void(LevelFile&)> edit;
    std::vector<std::string> problems;
};

// The cases for a sealed queen build on each other: shut in by dirt she is a problem, with a drill
// on the map she is not, and behind a ring of rock she is one again despite the drill. Closing the
// root yields two messages, because the way to the queen starts there.
const RuleCase kRuleCases[] = {
    {"stage 1 as it is", [](LevelFile&) {}, {}},
    {"no queen: a bonus level", [](LevelFile& l) { for (char& c : l.map) if (c == 'Q') c = 'X'; }, {}},
    {"the root closed", [](LevelFile& l) { Put(l, 24, 0, 'X'); },
     {"the root (24, 0) is not a tunnel", "the queen at (16, 11) cannot be reached from the root"}},
    {"a tongue cell", [](LevelFile& l) { Put(l, 24, 1, 'T'); },
     {"a tongue cell at (24, 1): the game lays the tongue"}},
    {"a fifth queen cell", [](LevelFile& l) { Put(l, 14, 11, 'Q'); },
     {"the queen is not one 2 x 2 block: 5 queen cells, the first at (14, 11)"}},
    {"two queens", [](LevelFile& l) { MoveQueen(l, 4, 4); Put(l, 16, 11, 'Q'); Put(l, 17, 11, 'Q');
                                      // Lays the old block again after MoveQueen has cleared it,
                                      // which makes 8 queen cells. The cell named is the first one
                                      // row by row, so (4, 4) comes before (16, 11).
                                      Put(l, 16, 12, 'Q'); Put(l, 17, 12, 'Q'); },
     {"the queen is not one 2 x 2 block: 8 queen cells, the first at (4, 4)"}},
    {"a queen split across the map's edge",
     [](LevelFile& l) { for (char& c : l.map) if (c == 'Q') c = ' ';
                        // These are cells 1049, 1050, 1099 and 1100, spaced like a true block in
                        // the row-by-row array, yet two lie in the last column and two in the
                        // first. A check by index alone would accept them.
                        Put(l, 49, 20, 'Q'); Put(l, 0, 21, 'Q'); Put(l, 49, 21, 'Q'); Put(l, 0, 22, 'Q'); },
     {"the queen is not one 2 x 2 block: 4 queen cells, the first at (49, 20)"}},
    {"a queen sealed in dirt", [](LevelFile& l) { MoveQueen(l, 10, 20); },
     {"the queen at (10, 20) cannot be reached from the root"}},
    {"a queen sealed in dirt, a drill on the map", [](LevelFile& l) { MoveQueen(l, 10, 20); Put(l, 24, 1, 'D'); },
     {}},
    {"a queen sealed in rock, a drill on the map",
     [](LevelFile& l) { MoveQueen(l, 10, 20); Put(l, 24, 1, 'D');
                        // The two loops close a ring round the queen at (10, 20) to (11, 21): rows
                        // 19 and 22 from column 9 to 12, then columns 9 and 12 beside her. Both
                        // rock characters are used, so both must stop a drill.
                        for (int c = 9; c <= 12; ++c) { Put(l, c, 19, 'r'); Put(l, c, 22, 'R'); }
                        for (int r = 20; r <= 21; ++r) { Put(l, 9, r, 'R'); Put(l, 12, r, 'r'); } },
     {"the queen at (10, 20) cannot be reached from the root"}},
    {"a comment trigger without its comment", [](LevelFile& l) { l.commentIds = {72, 73}; Put(l, 24, 2, '3'); },
     {"comment trigger '3' at (24, 2) but the level has 2 comments"}},
    {"a map of the wrong size", [](LevelFile& l) { l.map.pop_back(); }, {"the map has 1399 cells, not 1400"}},
    {"a character outside the legend", [](LevelFile& l) { Put(l, 3, 4, 'K'); },
     {"unknown map character 'K' at (3, 4)"}},
};

class LevelRulesTest : public ::testing::TestWithParam<RuleCase> {};

// The messages are compared as a whole list, so one problem too many fails a case just as a
// missing one does.
TEST_P(LevelRulesTest, FindsWhatMakesAMapUnplayable) {
    LevelFile level = StageOne();
    GetParam().edit(level);
    std::vector<std::string> found;
    for (const LevelProblem& p : CheckLevelRules(level)) found.push_back(p.message);
    EXPECT_EQ(found, GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelRulesTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             std::string name;
                             // A colon and the space after it give two '_': "no queen: a bonus
                             // level" becomes no_queen__a_bonus_level.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(LevelRules, EveryBuiltInLevelKeepsThem) {
    for (const LevelRecord& r : kStageRecords) EXPECT_TRUE(CheckLevelRules(LevelFileFromRecord(r)).empty());
    for (const LevelRecord& r : kTutorialRecords) EXPECT_TRUE(CheckLevelRules(LevelFileFromRecord(r)).empty());
}

TEST(LevelRules, AProblemIsNamedByItsPlaceInTheFile) {
    EXPECT_EQ(LevelProblemText("s.level", 4, {24, 0, "the root (24, 0) is not a tunnel"}),
              "s.level:4:26: the root (24, 0) is not a tunnel");
    EXPECT_EQ(LevelProblemText("s.level", 2, {0, 27, "x"}), "s.level:29:2: x");
    // Column and row -1 stand for a problem of the map as a whole, so the text gives neither line
    // nor column.
    EXPECT_EQ(LevelProblemText("s.level", 2, {-1, -1, "the map has 1 cells"}), "s.level: the map has 1 cells");
}
}  // namespace
