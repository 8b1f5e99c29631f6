// replay_fuzzer.cpp -- libFuzzer target: any bytes as a .snreplay file, read and, when it reads, checked on the rules.
//
// The first byte chooses how the rest is taken: odd, the rest is a file as
// it stands; even, its rules version, levels hash and CRC are first made
// right, so that mutated steps get past the checksum to the checker. Checked
// on every input:
//   - reading never crashes, hangs or reads out of bounds, and a refused file
//     always says why;
//   - a file that reads writes back to bytes that read to the same replay;
//   - the checker plays any replay that reads without crashing, and a check
//     that fails says why.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/replay_check.h"
#include "rules/replay_file.h"
#include "rules/replay_rules.h"

namespace {
// Longer replays read fine but would take the checker past the fuzzer's time per input.
constexpr int64_t kMostFramesChecked = 200000;

void PutLe(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void MakeFitForTheseRules(std::vector<uint8_t>& b) {
    if (b.size() < 40) return;
    PutLe(b, 12, kRulesVersion, 4);
    PutLe(b, 16, LevelsHash(), 8);
    PutLe(b, b.size() - 4, crc32(0, b.data(), b.size() - 4), 4);
}

bool SameSteps(const Replay& a, const Replay& b) {
    if (a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i].value != b.steps[i].value) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) MakeFitForTheseRules(bytes);
    Replay replay;
    ReplayReadResult read = DecodeReplay(bytes, replay);
    if (!read.ok()) {
        if (read.message.empty()) abort();
        return 0;
    }
    Replay again;
    if (!DecodeReplay(EncodeReplay(replay), again).ok() || !SameSteps(replay, again)) abort();
    if (replay.result.frames > kMostFramesChecked) return 0;
    ReplayCheck check = CheckReplay(replay);
    if (!check.ok && check.error.empty()) abort();
    return 0;
}
