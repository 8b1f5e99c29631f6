// replay_file.h -- a played game as data: its start, every frame's milliseconds and inputs, and what it came to.
//
// The rules are deterministic given the start, the milliseconds of each frame
// and the inputs applied between frames, so a replay holds exactly those. The
// layout of a .snreplay file is in docs/replay-format.md. Reading never trusts
// the file: a foreign, damaged, truncated or oversized one is refused with a
// reason, in time and memory bounded by the limits below.
#ifndef SNUFFLEWICK_RULES_REPLAY_FILE_H
#define SNUFFLEWICK_RULES_REPLAY_FILE_H

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kReplayExtension = ".snreplay";
constexpr int kReplayFormatVersion = 1;

// Bounds of a replay the game will read: four hours of play, frames no longer
// than the frame loop ever hands the rules, a handful of inputs between frames.
constexpr int64_t kReplayMaxPlayMs = 4LL * 60 * 60 * 1000;
constexpr int kReplayMaxFrameMs = 150;
constexpr int64_t kReplayMaxFrames = kReplayMaxPlayMs;  // at least a millisecond a frame on average
constexpr int kReplayMaxInputsPerFrame = 32;
constexpr int kReplayInputCodes = 64;  // input codes 0..63; the rules give each its meaning
constexpr size_t kReplayMaxFileBytes = 1 << 20;

enum class ReplayEnd : uint8_t { Quit = 0, GameOver = 1, Won = 2 };
const char* ReplayEndName(ReplayEnd end);  // "quit", "game over", "won"

// Where the game began, and for which rules and maps it was played.
struct ReplayStart {
    int gameType = 0;    // GameType: Tutorial 0, Easy 1, Normal 2
    int difficulty = 0;  // Difficulty: 0 Easy, 1 Normal and Tutorial
    int firstStage = 1;
    uint32_t rulesVersion = 0;
    uint64_t levelsHash = 0;
};

// What the recording game saw at the end; a check must come to the same.
struct ReplayResult {
    int64_t score = 0;
    int stage = 0;
    ReplayEnd ended = ReplayEnd::Quit;
    int64_t frames = 0;
    int64_t playMs = 0;  // milliseconds handed to the rules, all frames together
};

// One step of a game: a frame of ms milliseconds, or one input applied
// between frames, in the order they happened.
struct ReplayStep {
    static constexpr uint16_t kInputFlag = 0x100;
    uint16_t value;  // 0..150: a frame of that many ms; kInputFlag | code: an input

    static ReplayStep Frame(int ms) { return {static_cast<uint16_t>(ms)}; }
    static ReplayStep Input(int code) { return {static_cast<uint16_t>(kInputFlag | code)}; }
    bool IsInput() const { return value & kInputFlag; }
    int FrameMs() const { return value; }
    int InputCode() const { return value & ~kInputFlag; }
};

struct Replay {
    ReplayStart start;
    std::vector<ReplayStep> steps;
    ReplayResult result;

    // The frames and play time the steps add up to.
    int64_t CountFrames() const;
    int64_t CountPlayMs() const;
};

enum class ReplayError {
    None,
    NotAReplay,    // no replay's magic number: some other file
    OtherVersion,  // a replay of a format version this game does not read
    Truncated,     // cut short
    Damaged,       // the checksum, the compressed body or a field is wrong
    TooLong,       // beyond the bounds above
};

struct ReplayReadResult {
    ReplayError error = ReplayError::None;
    std::string message;  // one line for the player; "" when read
    bool ok() const { return error == ReplayError::None; }
};

// The file's bytes. The writer trusts the replay (frames up to 255 ms, codes below 64); the reader does not.
std::vector<uint8_t> EncodeReplay(const Replay& replay);
ReplayReadResult DecodeReplay(const uint8_t* data, size_t size, Replay& replay);
ReplayReadResult DecodeReplay(const std::vector<uint8_t>& bytes, Replay& replay);

// Reads a file (at most kReplayMaxFileBytes) and decodes it.
ReplayReadResult LoadReplayFile(const std::string& path, Replay& replay);
// Writes the file under a temporary name in the same folder and renames it
// into place, so that a killed game never leaves a broken file where a good
// one stood. False (and the reason in error) when it could not be written.
bool SaveReplayFile(const std::string& path, const Replay& replay, std::string& error);
// The same atomic write for any bytes.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

#endif
