// replay_proof.h -- a posted replay checked on the rules: the score, stage and difficulty it proves, or why not.
//
// For the score service's validation step: POST /v1/scores carries
// {"name", "replay": base64 of the .snreplay file, optionally "score"}. The
// service stores what the rules computed, never what was claimed. Pure and
// thread-safe: each call plays its own game on the rules alone.
#ifndef SNUFFLEWICK_SERVER_REPLAY_PROOF_H
#define SNUFFLEWICK_SERVER_REPLAY_PROOF_H

#include <cstdint>
#include <string>
#include <vector>

// The largest base64 replay a post may carry (the body limit is 256 KB).
constexpr size_t kMaxPostedReplayChars = 256 * 1024;

struct ReplayProof {
    int status = 422;     // 201 proven; 400 no replay or no base64; 422 it does not check
    std::string error;    // the reason, for the {"error"} body; "" when proven
    int64_t score = 0;
    int stage = 0;
    int difficulty = 0;   // 0 Easy, 1 Normal
    std::vector<uint8_t> bytes;  // the decoded file, to store and serve again
};

// hasClaim: the post carried a "score", which must equal the checked one.
ReplayProof ProveReplay(const std::string& base64, bool hasClaim, int64_t claimedScore);

// Standard base64 (RFC 4648, padding optional, no line breaks); false for anything else.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out);

#endif
