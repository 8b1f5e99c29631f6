// level_file_fuzzer.cpp -- libFuzzer target: any bytes as a level file, then the map rules.
//
// Checked on every input:
//   - a file that does not read gives one "fuzz.level:<line>:<column>: ..." line;
//   - a file that reads writes a text that reads back as the same level, and
//     writing that again gives the very same bytes;
//   - the map rules run on what was read, and on the first 1400 bytes taken as
//     a map whatever they hold (the editor builds maps cell by cell), and every
//     problem names a cell inside the map or none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playfield/level_file.h"
#include "playfield/level_map.h"
#include "playfield/level_rules.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "level_file_fuzzer: %s\n", what);
    std::abort();
}

void CheckErrorPlace(const std::string& error) {
    int line = 0, column = 0;
    Check(std::sscanf(error.c_str(), "fuzz.level:%d:%d: ", &line, &column) == 2, "an error without its place");
    Check(line >= 1 && column >= 1, "a place before the start of the file");
    Check(error.find('\n') == std::string::npos, "an error of more than one line");
}

void CheckRules(const LevelFile& level) {
    for (const LevelProblem& p : CheckLevelRules(level)) {
        Check(!p.message.empty(), "a problem without a message");
        Check((p.col == -1 && p.row == -1) || InsideMap(p.col, p.row), "a problem outside the map");
        LevelProblemText("fuzz.level", 1, p);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    LevelFile level;
    std::string error;
    if (!ReadLevelText(text, "fuzz.level", &level, &error)) {
        CheckErrorPlace(error);
    } else {
        std::string written = WriteLevelText(level);
        LevelFile again;
        Check(ReadLevelText(written, "written.level", &again, &error), "a written level does not read back");
        Check(again == level, "a written level reads back different");
        Check(WriteLevelText(again) == written, "writing the level again gives other bytes");
        Check(again.map.size() == static_cast<size_t>(kMapCells), "a map of the wrong size read");
        CheckRules(level);
    }
    LevelFile raw;
    raw.map = text.substr(0, kMapCells);
    if (size > kMapCells) raw.commentIds.assign(data[kMapCells] % (kMaxComments + 1), 72);
    CheckRules(raw);
    return 0;
}
