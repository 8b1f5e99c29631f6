// replay_shelf.cpp -- naming, keeping and pruning the replay files of replays/.
#include "screens/replay_shelf.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "screens/local_score_table.h"

namespace {
// Owned here. LastGameReplay hands out a bare pointer into it, which dangles once
// KeepLastGameReplay or ForgetLastGameReplay replaces the object.
std::unique_ptr<Replay> g_lastGame;
bool g_useFolder = false;

// 32-bit FNV-1a, counting on unsigned wrap-around. The result is part of the file names on disk:
// change it and FindEntryReplay misses the existing files while PruneEntryReplays deletes them.
unsigned NameHash(const std::string& name) {
    unsigned h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

bool MakeFolder() {
    if (mkdir(kReplayFolder, 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "Cannot make the folder %s for replays: %s\n", kReplayFolder, std::strerror(errno));
    return false;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Entry files look like "123-89abcdef-0.snreplay".
bool IsEntryFileName(const std::string& name) {
    unsigned score, hash, k;
    char tail[16];
    // All four conversions must succeed, and %15s fills tail with its terminator. "last.snreplay"
    // fails at the first number, so pruning leaves it alone.
    return std::sscanf(name.c_str(), "%u-%8x-%u%15s", &score, &hash, &k, tail) == 4 &&
           std::strcmp(tail, kReplayExtension) == 0;
}
}  // namespace

std::string EntryReplayPath(const LocalScoreTable& table, int slot) {
    int k = 0;
    // Adds one for each equal entry above the slot: with "ANN" 500 in slots 0 and 2, slot 0 gets k
    // = 0 and slot 2 gets k = 1.
    for (int i = 0; i < slot; ++i) k += table.Name(i) == table.Name(slot) && table.Score(i) == table.Score(slot);
    char name[64];
    std::snprintf(name, sizeof name, "%s/%d-%08x-%d%s", kReplayFolder, table.Score(slot), NameHash(table.Name(slot)),
                  k, kReplayExtension);
    return name;
}

void UseReplayFolder(bool on) { g_useFolder = on; }

bool KeepLastGameReplay(const Replay& replay) {
    // The memory copy comes first, so LastGameReplay has the game even when the folder or the file
    // fails.
    g_lastGame = std::make_unique<Replay>(replay);
    if (!g_useFolder) return true;
    if (!MakeFolder()) return false;
    std::string error;
    if (SaveReplayFile(kLastGameReplay, replay, error)) return true;
    std::fprintf(stderr, "Cannot save the game's replay: %s\n", error.c_str());
    return false;
}

const Replay* LastGameReplay() { return g_lastGame.get(); }

void ForgetLastGameReplay() { g_lastGame.reset(); }

void KeepEntryReplay(const LocalScoreTable& before, const LocalScoreTable& table, const std::string& name,
                     int score) {
    // Runs ahead of the early return below, so a fallen entry's file goes even when there is no
    // replay to save for the new one.
    DropReplaysOfFallenEntries(before, table);
    int slot = -1;
    // No break at the first match: slot must end as the lowest of the equal entries.
    for (int i = 0; i < kLocalScoreCount; ++i)
        if (table.Name(i) == name && table.Score(i) == score) slot = i;
    if (slot < 0 || !g_useFolder || !g_lastGame || !MakeFolder()) return;
    // A new entry goes below every entry of an equal score, so the entries with
    // its name and score all stand above it and keep their numbers.
    std::string error;
    if (!SaveReplayFile(EntryReplayPath(table, slot), *g_lastGame, error))
        std::fprintf(stderr, "Cannot keep the replay of the high score: %s\n", error.c_str());
}

// Works from the folder's contents, with no earlier table to compare; files whose names do not
// parse as an entry's stay.
void PruneEntryReplays(const LocalScoreTable& table) {
    if (!g_useFolder) return;
    std::set<std::string> kept;
    for (int slot = 0; slot < kLocalScoreCount; ++slot)
        if (!table.Name(slot).empty()) kept.insert(EntryReplayPath(table, slot));
    DIR* dir = opendir(kReplayFolder);
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        std::string path = std::string(kReplayFolder) + "/" + e->d_name;
        if (IsEntryFileName(e->d_name) && !kept.count(path)) std::remove(path.c_str());
    }
    closedir(dir);
}

// Compares paths, not slots, so an entry that only moved down keeps its file. When the lower of
// two equal entries falls off, only the k = 1 path is missing from kept.
void DropReplaysOfFallenEntries(const LocalScoreTable& before, const LocalScoreTable& after) {
    if (!g_useFolder) return;
    std::set<std::string> kept;
    for (int slot = 0; slot < kLocalScoreCount; ++slot)
        if (!after.Name(slot).empty()) kept.insert(EntryReplayPath(after, slot));
    for (int slot = 0; slot < kLocalScoreCount; ++slot) {
        if (before.Name(slot).empty()) continue;
        std::string path = EntryReplayPath(before, slot);
        if (!kept.count(path)) std::remove(path.c_str());
    }
}

std::string FindEntryReplay(const LocalScoreTable& table, int slot) {
    if (table.Name(slot).empty()) return "";
    std::string path = EntryReplayPath(table, slot);
    return FileExists(path) ? path : "";
}
