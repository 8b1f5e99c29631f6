// replay_file.cpp -- the .snreplay layout: a fixed header, the steps delta-coded and deflated, the result, a CRC.
#include "rules/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "rules/stages.h"

namespace {
// Turns a Replay into .snreplay bytes and back, and reads and writes such files. EncodeReplay
// packs the steps with EncodeSteps, deflates them, and puts a fixed header before them and the
// result and a checksum after. DecodeReplay checks sizes, checksum and fields first, and only then
// inflates the body and hands it to DecodeSteps. The writer lays out the fields by the order of
// its Put calls while the reader uses fixed offsets, so the two must change together.
// LoadReplayFile and SaveReplayFile wrap them with file access.
constexpr uint8_t kMagic[8] = {0x89, 'S', 'N', 'R', 'P', 'L', 'Y', '\n'};
// 8 magic, 2 version, 2 zero, 4 rules version, 8 levels hash, 4 for type, difficulty, stage and a
// zero, then 4 + 4 for the two lengths: 36.
constexpr size_t kHeaderBytes = 36;   // magic .. compressed length
// 8 score, 1 stage, 1 end, 2 zero, 4 frames, 8 play ms: 24.
constexpr size_t kTrailerBytes = 24;  // score .. play ms
constexpr size_t kCrcBytes = 4;
// Caps the buffer DecodeReplay allocates from a length the file itself states.
constexpr uint32_t kMaxRawBytes = 32u << 20;

// Body codes: a frame whose ms differ from the previous frame's by -48..47
// (zigzag), a frame with its ms in the next byte, a run of frames as long as
// the previous one (a varint count), or an input (0x80 | code).
constexpr int kDeltaCodes = 96;
constexpr uint8_t kAbsoluteFrame = 0x60;
constexpr uint8_t kRepeatFrames = 0x61;
constexpr uint8_t kInputByte = 0x80;
constexpr int kShortestRun = 3;  // shorter runs are written frame by frame
constexpr int kLongestVarint = 5;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// False for a varint cut short or longer than five bytes.
bool GetVarint(const std::vector<uint8_t>& in, size_t& i, uint64_t& v) {
    v = 0;
    for (int shift = 0, n = 0; n < kLongestVarint; ++n, shift += 7) {
        if (i >= in.size()) return false;
        uint8_t b = in[i++];
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Folds signed differences into small codes: 0, -1, 1, -2 become 0, 1, 2, 3. So -48 gives 95, the
// last delta code, while 48 gives 96 and no longer fits.
int Zigzag(int d) { return d >= 0 ? 2 * d : -2 * d - 1; }
int Unzigzag(int z) { return z % 2 == 0 ? z / 2 : -(z + 1) / 2; }

// Low byte first by shifting, so the file is the same whatever the machine's byte order; Get is
// the inverse.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

ReplayReadResult Fail(ReplayError error, const std::string& message) { return {error, message}; }

// Six frames of 16 ms at the start become three bytes: 0x20 (zigzag of 16 - 0), then 0x61 0x02 for
// the five repeats, stored as 5 - 3.
std::vector<uint8_t> EncodeSteps(const std::vector<ReplayStep>& steps) {
    std::vector<uint8_t> raw;
    raw.reserve(steps.size());
    int previous = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        ReplayStep s = steps[i];
        if (s.IsInput()) {
            // Inputs leave previous alone, so the next frame is still coded against the last
            // frame. DecodeSteps does the same.
            raw.push_back(static_cast<uint8_t>(kInputByte | s.InputCode()));
            continue;
        }
        // Counts frames equal to the previous one, this step included; it stays 0 when this frame
        // differs, and an input ends the run.
        size_t run = 0;
        while (i + run < steps.size() && steps[i + run].value == ReplayStep::Frame(previous).value) ++run;
        if (run >= kShortestRun) {
            raw.push_back(kRepeatFrames);
            PutVarint(raw, run - kShortestRun);
            // One less than the run, because the loop's own ++i takes the last step.
            i += run - 1;
            continue;
        }
        int z = Zigzag(s.FrameMs() - previous);
        if (z < kDeltaCodes) {
            raw.push_back(static_cast<uint8_t>(z));
        } else {
            raw.push_back(kAbsoluteFrame);
            raw.push_back(static_cast<uint8_t>(s.FrameMs()));
        }
        previous = s.FrameMs();
    }
    return raw;
}

// Undoes EncodeSteps and holds the steps to the bounds of a replay.
ReplayReadResult DecodeSteps(const std::vector<uint8_t>& raw, std::vector<ReplayStep>& steps) {
    steps.clear();
    steps.reserve(raw.size());
    // Must change at the same points as previous in EncodeSteps, or every later delta decodes
    // wrong.
    int previous = 0, inputsSinceFrame = 0;
    int64_t frames = 0, playMs = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        uint8_t b = raw[i];
        if (b & kInputByte) {
            int code = b & ~kInputByte;
            if (code >= kReplayInputCodes) return Fail(ReplayError::Damaged, "an unknown input");
            if (++inputsSinceFrame > kReplayMaxInputsPerFrame)
                return Fail(ReplayError::Damaged, "more inputs in one frame than a player can give");
            steps.push_back(ReplayStep::Input(code));
            continue;
        }
        if (b == kRepeatFrames) {
            uint64_t run;
            if (!GetVarint(raw, ++i, run)) return Fail(ReplayError::Damaged, "a run of frames cut short");
            // GetVarint leaves i past the count; step back so that the loop's ++i lands on the
            // next code.
            --i;
            run += kShortestRun;
            // Tested before the insert, because a few bytes can claim billions of frames. A
            // five-byte count stays below 2^35 and previous is at most 150, so the products fit in
            // 64 bits.
            if (frames + static_cast<int64_t>(run) > kReplayMaxFrames ||
                playMs + static_cast<int64_t>(run) * previous > kReplayMaxPlayMs)
                return Fail(ReplayError::TooLong, "longer than four hours of play");
            frames += static_cast<int64_t>(run);
            playMs += static_cast<int64_t>(run) * previous;
            steps.insert(steps.end(), run, ReplayStep::Frame(previous));
            inputsSinceFrame = 0;
            continue;
        }
        int ms;
        if (b < kDeltaCodes) {
            // A delta can leave the valid range, as code 95 after a 10 ms frame gives -38; the
            // check below refuses it.
            ms = previous + Unzigzag(b);
        } else if (b == kAbsoluteFrame && i + 1 < raw.size()) {
            ms = raw[++i];
        } else {
            return Fail(ReplayError::Damaged, "a step of an unknown kind");
        }
        if (ms < 0 || ms > kReplayMaxFrameMs) return Fail(ReplayError::Damaged, "a frame longer than the rules allow");
        playMs += ms;
        // Both totals are needed: frames of 0 ms add no play time but still take memory.
        if (++frames > kReplayMaxFrames || playMs > kReplayMaxPlayMs)
            return Fail(ReplayError::TooLong, "longer than four hours of play");
        inputsSinceFrame = 0;
        previous = ms;
        steps.push_back(ReplayStep::Frame(ms));
    }
    return {};
}

bool StartIsValid(const ReplayStart& s) {
    if (s.gameType < 0 || s.gameType > 2) return false;
    // Game type 1 goes with difficulty 0, the other two with 1, the same pairing
    // CurrentReplayStart makes.
    if (s.difficulty != (s.gameType == 1 ? 0 : 1)) return false;
    int last = s.gameType == 0 ? 2 : LastStage;
    return s.firstStage >= 1 && s.firstStage <= last;
}

bool ResultIsValid(const ReplayResult& r) {
    // A recording that stops as the last stage is won stands one past it.
    return r.stage >= 1 && r.stage <= LastStage + 1 && static_cast<int>(r.ended) <= static_cast<int>(ReplayEnd::Won);
}
}  // namespace

const char* ReplayEndName(ReplayEnd end) {
    switch (end) {
        case ReplayEnd::GameOver: return "game over";
        case ReplayEnd::Won: return "won";
        case ReplayEnd::Quit: break;
    }
    return "quit";
}

int64_t Replay::CountFrames() const {
    int64_t n = 0;
    for (ReplayStep s : steps) n += !s.IsInput();
    return n;
}

int64_t Replay::CountPlayMs() const {
    int64_t ms = 0;
    for (ReplayStep s : steps)
        if (!s.IsInput()) ms += s.FrameMs();
    return ms;
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
    std::vector<uint8_t> raw = EncodeSteps(replay.steps);
    // The worst case for deflated data, so the output fits; compress2 then sets packedSize to the
    // length really used, and the buffer is cut to it.
    uLongf packedSize = compressBound(raw.size());
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), raw.size(), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    const ReplayStart& s = replay.start;
    Put(out, kReplayFormatVersion, 2);
    Put(out, 0, 2);
    Put(out, s.rulesVersion, 4);
    Put(out, s.levelsHash, 8);
    Put(out, s.gameType, 1);
    Put(out, s.difficulty, 1);
    Put(out, s.firstStage, 1);
    Put(out, 0, 1);
    Put(out, raw.size(), 4);
    Put(out, packed.size(), 4);
    out.insert(out.end(), packed.begin(), packed.end());
    const ReplayResult& r = replay.result;
    Put(out, static_cast<uint64_t>(r.score), 8);
    Put(out, r.stage, 1);
    Put(out, static_cast<uint8_t>(r.ended), 1);
    Put(out, 0, 2);
    Put(out, r.frames, 4);
    Put(out, r.playMs, 8);
    // Covers all bytes before it, header and result included, so it has to be the last field
    // added.
    Put(out, crc32(0, out.data(), out.size()), 4);
    return out;
}

ReplayReadResult DecodeReplay(const uint8_t* data, size_t size, Replay& replay) {
    // The size test comes first, so memcmp never reads past a short buffer.
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return Fail(ReplayError::NotAReplay, "not a Snufflewick replay");
    if (size < 10) return Fail(ReplayError::Truncated, "the replay is cut short");
    // Read before the rest of the header is looked at, so a file of another version is reported as
    // such even if its layout or length differs.
    if (Get(data + 8, 2) != static_cast<uint64_t>(kReplayFormatVersion))
        return Fail(ReplayError::OtherVersion, "a replay of format version " + std::to_string(Get(data + 8, 2)) +
                                                   ", this game reads version " + std::to_string(kReplayFormatVersion));
    if (size < kHeaderBytes) return Fail(ReplayError::Truncated, "the replay is cut short");
    uint32_t rawSize = static_cast<uint32_t>(Get(data + 28, 4));
    uint64_t packedSize = Get(data + 32, 4);
    if (packedSize > kReplayMaxFileBytes) return Fail(ReplayError::Damaged, "the replay is damaged (its length)");
    // The file must have exactly this size. With 1000 packed bytes it is 36 + 1000 + 24 + 4 =
    // 1064; fewer is Truncated, more is Damaged.
    uint64_t total = kHeaderBytes + packedSize + kTrailerBytes + kCrcBytes;
    if (size < total) return Fail(ReplayError::Truncated, "the replay is cut short");
    if (size > total) return Fail(ReplayError::Damaged, "the replay is damaged (bytes after its end)");
    if (crc32(0, data, size - kCrcBytes) != Get(data + size - kCrcBytes, 4))
        return Fail(ReplayError::Damaged, "the replay is damaged (its checksum does not match)");

    // Filled in a local, so the caller's replay stays as it was when any later check fails.
    Replay r;
    r.start.rulesVersion = static_cast<uint32_t>(Get(data + 12, 4));
    r.start.levelsHash = Get(data + 16, 8);
    r.start.gameType = data[24];
    r.start.difficulty = data[25];
    r.start.firstStage = data[26];
    const uint8_t* t = data + kHeaderBytes + packedSize;
    r.result.score = static_cast<int64_t>(Get(t, 8));
    r.result.stage = t[8];
    // May hold a value outside the enum's names until ResultIsValid has checked it.
    r.result.ended = static_cast<ReplayEnd>(t[9]);
    r.result.frames = static_cast<int64_t>(Get(t + 12, 4));
    r.result.playMs = static_cast<int64_t>(Get(t + 16, 8));
    // A score with its top bit set reads back as negative and is refused here.
    if (!StartIsValid(r.start) || !ResultIsValid(r.result) || r.result.score < 0)
        return Fail(ReplayError::Damaged, "the replay is damaged (its start or end)");
    if (rawSize > kMaxRawBytes) return Fail(ReplayError::TooLong, "longer than four hours of play");

    std::vector<uint8_t> raw(rawSize);
    // Both lengths go in as limits and come out as the bytes really produced and consumed.
    uLongf rawLength = rawSize;
    uLong packedLength = packedSize;
    int z = uncompress2(raw.data(), &rawLength, data + kHeaderBytes, &packedLength);
    // A match on both means that the body holds one whole stream of the stated size, with nothing
    // left over behind it.
    if (z != Z_OK || rawLength != rawSize || packedLength != packedSize)
        return Fail(ReplayError::Damaged, "the replay is damaged (its frames do not unpack)");
    ReplayReadResult steps = DecodeSteps(raw, r.steps);
    if (!steps.ok()) return Fail(steps.error, "the replay is damaged (" + steps.message + ")");
    // The totals are counted again from the steps, so the recorded result cannot disagree with
    // them.
    if (r.CountFrames() != r.result.frames || r.CountPlayMs() != r.result.playMs)
        return Fail(ReplayError::Damaged, "the replay is damaged (its frames do not add up)");
    replay = std::move(r);
    return {};
}

ReplayReadResult DecodeReplay(const std::vector<uint8_t>& bytes, Replay& replay) {
    return DecodeReplay(bytes.data(), bytes.size(), replay);
}

ReplayReadResult LoadReplayFile(const std::string& path, Replay& replay) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(ReplayError::NotAReplay, path + ": cannot be read: " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    char buffer[65536];
    // The last block is usually short: read then fails but gcount is above 0, so its bytes are
    // still added. The following pass gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Checked after each block, so an oversized file is given up at most 64 KiB past the
        // limit.
        if (bytes.size() > kReplayMaxFileBytes) return Fail(ReplayError::TooLong, path + ": too large for a replay");
    }
    ReplayReadResult result = DecodeReplay(bytes, replay);
    if (!result.ok()) result.message = path + ": " + result.message;
    return result;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    // Beside the target, since rename replaces a file in one step only within a file system. The
    // process id keeps two running games from sharing a temporary file.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from what was written; a call
        // interrupted by a signal is simply tried again.
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data reaches the disk before the name does, so a crash leaves the old file or the new one.
    bool ok = written == bytes.size() && fsync(fd) == 0;
    // Kept because close may overwrite the errno of a failed write or fsync.
    int savedErrno = errno;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    // If ok is still true here, it was the rename that failed and errno is its own.
    error = path + ": " + std::strerror(ok ? errno : savedErrno);
    std::remove(temp.c_str());
    return false;
}

bool SaveReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    return WriteFileAtomically(path, EncodeReplay(replay), error);
}
