// replay_shelf.h -- the replays the game keeps: the last game's, and one for each entry of the local table.
#ifndef SNUFFLEWICK_SCREENS_REPLAY_SHELF_H
#define SNUFFLEWICK_SCREENS_REPLAY_SHELF_H

#include <string>

#include "rules/replay_file.h"

class LocalScoreTable;

// The folder beside Grubbin.ini (the working directory) that holds them.
constexpr const char* kReplayFolder = "replays";
constexpr const char* kLastGameReplay = "replays/last.snreplay";

// An entry's file is named after its score, a hash of its name and which of
// the entries with that same name and score it is (0 for the highest), so the
// table in Grubbin.ini keeps its format and still finds its replays:
// "replays/<score>-<name hash>-<k>.snreplay".
std::string EntryReplayPath(const LocalScoreTable& table, int slot);

// The game keeps its replays in files only once this is called (start-up
// does); the tests and the bot keep them in memory.
void UseReplayFolder(bool on);

// Keeps the game just ended as the last game's replay (memory and file).
// False, with the reason on standard error, when the file cannot be written.
bool KeepLastGameReplay(const Replay& replay);
// The last game's replay; null when no game has ended in this run.
const Replay* LastGameReplay();
// As at the start of a run, no game ended: the test harness calls it between
// tests that share a process; the game never does.
void ForgetLastGameReplay();

// After the last game went into the table as (name, score), before being the
// table as it was: the game's replay becomes the entry's, and the replay of
// the entry that fell off goes.
void KeepEntryReplay(const LocalScoreTable& before, const LocalScoreTable& after, const std::string& name, int score);
// Removes the entry replays of entries no longer in the table (at start-up).
void PruneEntryReplays(const LocalScoreTable& table);
// Removes the replays of the entries of before that after no longer holds:
// the entry that fell off when one was added. Files another copy of the game
// running meanwhile keeps for its own entries are left alone.
void DropReplaysOfFallenEntries(const LocalScoreTable& before, const LocalScoreTable& after);
// The slot's replay file, or "" when that entry has none.
std::string FindEntryReplay(const LocalScoreTable& table, int slot);

#endif
