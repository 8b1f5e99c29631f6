// replay_proof.cpp -- base64, the replay's reading, where it may start, and its check.
#include "server/replay_proof.h"

#include "rules/continue_codes.h"
#include "rules/replay_check.h"
#include "rules/replay_file.h"
#include "rules/stages.h"

namespace {
// Anything outside the 64 characters gives -1, '=' included, so padding anywhere but at the
// stripped end makes DecodeBase64 fail.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// A game for the online table starts at stage 1 or where a continue code
// leads (the code shown after section k starts section k + 1).
bool StartsWhereAGameMay(int firstStage) {
    if (firstStage == 1) return true;
    for (int section = 2; section <= kSectionsWithCode + 1; ++section)
        if (firstStage == FirstStageOfSection(section)) return true;
    return false;
}

ReplayProof Refuse(int status, const std::string& error) {
    ReplayProof p;
    p.status = status;
    p.error = error;
    return p;
}
}  // namespace

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    // At most two trailing '=' are cut off; a third stays in the text and makes the decoding fail.
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=' && text.size() - end < 2) --end;
    // One character left over after the groups of four holds 6 bits, less than a byte, so no bytes
    // encode to such a length.
    if (end % 4 == 1) return false;
    // The + 2 is room for the last, partial group: 7 characters give 7 / 4 * 3 + 2 = 5 bytes.
    out.reserve(end / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        int v = Sextet(text[i]);
        if (v < 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two characters left over hold 12 bits: one byte and four spare bits, which the shift drops.
    // "QQ" is 16 and 16, so bits is 1040, and 1040 >> 4 is 65, the byte 'A'.
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    // Three hold 18 bits: two bytes, and two spare bits that are dropped.
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

// The first failed test decides the answer. The length is bounded before anything is decoded, and
// the game is checked only once the file has been read and its start is allowed.
ReplayProof ProveReplay(const std::string& base64, bool hasClaim, int64_t claimedScore) {
    if (base64.empty()) return Refuse(400, "a replay is required");
    if (base64.size() > kMaxPostedReplayChars) return Refuse(422, "the replay is too large");
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(base64, bytes)) return Refuse(400, "the replay is not base64");
    Replay replay;
    ReplayReadResult read = DecodeReplay(bytes, replay);
    if (!read.ok()) return Refuse(422, read.message);
    if (replay.start.gameType == 0) return Refuse(422, "the online table takes no tutorials");
    if (!StartsWhereAGameMay(replay.start.firstStage))
        return Refuse(422, "the replay starts at stage " + std::to_string(replay.start.firstStage) +
                               ", not at stage 1 or where a continue code leads");
    ReplayCheck check = CheckReplay(replay);
    if (!check.ok) return Refuse(422, check.error);
    if (check.result.ended == ReplayEnd::Quit) return Refuse(422, "the replay's game was left before its end");
    if (hasClaim && claimedScore != check.result.score)
        return Refuse(422, "the score sent (" + std::to_string(claimedScore) + ") is not the replay's (" +
                               std::to_string(check.result.score) + ")");
    ReplayProof p;
    p.status = 201;
    p.score = check.result.score;
    // A stage above LastStage is reported as LastStage, and CheckPost compares a claimed stage
    // with this capped value.
    p.stage = check.result.stage > LastStage ? LastStage : check.result.stage;
    p.difficulty = replay.start.difficulty;
    p.bytes = std::move(bytes);
    return p;
}
