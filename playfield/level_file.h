// level_file.h -- a level as a text file: reading it, writing it, and the level it holds.
//
// The format is described in docs/level-format.md. The built-in levels are
// compiled from such files when the game is built; the level editor and user
// levels read and write them at run time. Nothing here draws or plays.
#ifndef SNUFFLEWICK_PLAYFIELD_LEVEL_FILE_H
#define SNUFFLEWICK_PLAYFIELD_LEVEL_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "playfield/level_table.h"

// A file longer than this is not a level (a map with its fields is under 2 KB).
constexpr size_t kMaxLevelFileBytes = 64 * 1024;
// The longest level name and author name.
constexpr int kMaxLevelNameLength = 40;
constexpr int kMaxLevelBonusSeconds = 999;
constexpr int kLevelSceneCount = 10;
// The first line of every level file (after any remark lines).
constexpr char kLevelFileHeader[] = "snufflewick level 1";

// One level, owning its text. A LevelFile that ReadLevelText made is always
// one that WriteLevelText writes and ReadLevelText reads back equal.
struct LevelFile {
    std::string map;                   // 28 rows of 50 legend characters, top row first
    int32_t bonusSeconds = 0;          // the bonus time is (bonusSeconds + 1) * 1000 ms
    std::vector<int32_t> commentIds;   // at most kMaxComments comment text ids, in trigger order
    std::string name;                  // "" when the file names none
    std::string author;                // "" when the file names none
    int scene = 0;                     // 1..10, or 0: the scene of the stage it is played as

    // A view the play code can load; valid while this LevelFile lives unchanged.
    LevelRecord Record() const;
    bool operator==(const LevelFile& other) const;
    bool operator!=(const LevelFile& other) const { return !(*this == other); }
};

// The record as a level file (no name, author or scene).
LevelFile LevelFileFromRecord(const LevelRecord& record);

// Parses text as a level file. On failure returns false and sets *error to
// "<fileName>:<line>:<column>: <what is wrong>" (lines and columns count from 1).
// The reader checks the syntax only; CheckLevelRules checks the map.
// firstMapLine, when given, receives the line of the map's top row.
bool ReadLevelText(std::string_view text, const std::string& fileName, LevelFile* level, std::string* error,
                   int* firstMapLine = nullptr);
// Reads the file at path (at most kMaxLevelFileBytes); errors name the path.
bool LoadLevelFile(const std::string& path, LevelFile* level, std::string* error, int* firstMapLine = nullptr);

// The text of a level as ReadLevelText reads it back. level must be one the
// reader could have made: legend characters only, comment ids with a name,
// numbers, name and author in range.
std::string WriteLevelText(const LevelFile& level);
// Writes the file through a temporary beside it, so a failed save leaves the
// old file whole. On failure returns false with the reason in *error.
bool SaveLevelFile(const std::string& path, const LevelFile& level, std::string* error);

// The name a level file gives comment text id, or nullptr for an id that is no comment text.
const char* CommentName(int32_t textId);

#endif
