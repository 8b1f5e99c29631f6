// score_client.h -- talks to the online score service: the two top-100 lists and posting a score.
#ifndef SNUFFLEWICK_ONLINE_SCORE_CLIENT_H
#define SNUFFLEWICK_ONLINE_SCORE_CLIENT_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// One row of an online list, as the high-score page shows it.
struct OnlineScore {
    std::string name;
    std::string extra;  // the service's text after the score, e.g. the stage and the difficulty
    int score = 0;
};

// Both lists the high-score page shows, or why they could not be had.
struct OnlineLists {
    bool ok = false;
    std::string error;               // one line for standard error when not ok
    std::vector<OnlineScore> allTime;
    std::vector<OnlineScore> lastDay;
};

// A finished game as the service stores it.
struct ScorePost {
    std::string name;
    int score = 0;
    int stage = 1;
    bool easy = false;  // "easy", otherwise "normal"
    // The .snreplay file of the game, which the service plays again: it
    // stores the score the replay proves. Empty: the claims alone are sent.
    std::vector<uint8_t> replay;
};

struct PostOutcome {
    bool ok = false;
    std::string error;
    int rankAllTime = 0;
    int rankLastDay = 0;
    int checkedScore = -1;  // the score the service computed from the replay; -1: not told
};

// How long one request may take. A player waits on these, so they are short.
struct ScoreTimeouts {
    long connectMs = 3000;
    long totalMs = 5000;
};

// The most rows a list holds and the largest answer read: two full lists of
// the longest names are far below it; anything bigger is no score list.
constexpr int kOnlineListLength = 100;
constexpr size_t kMaxAnswerBytes = 256 * 1024;

// A blocking client of one service, for a worker thread: every call returns
// within the time-outs, or soon after cancel becomes true. It touches nothing
// but its own arguments, so any number may run at once.
class ScoreClient {
public:
    // baseUrl like "http://127.0.0.1:8737" or "https://scores.example.org" (a trailing '/' is allowed);
    // an https service must show a certificate the system trusts, or one the
    // score_ca_file setting (read here, at construction) vouches for.
    explicit ScoreClient(std::string baseUrl, ScoreTimeouts timeouts = {});

    // Asks for both top-100 lists; ok only when both arrive whole and well formed.
    OnlineLists FetchLists(const std::atomic<bool>& cancel) const;
    PostOutcome Post(const ScorePost& post, const std::atomic<bool>& cancel) const;

private:
    std::string baseUrl_;
    ScoreTimeouts timeouts_;
    std::string caFile_;  // the score_ca_file setting when the client was made
};

// Reads the service's list answer; false (and error set) for anything that is
// not an object with a "scores" array of rows with a string "name" and an
// integer "score". Rows past kOnlineListLength are ignored; a missing or
// non-text "extra" is empty. Names and extras lose their control characters.
bool ParseScoreList(const std::string& body, std::vector<OnlineScore>& rows, std::string& error);

// The JSON body of a post.
std::string ScorePostBody(const ScorePost& post);

// Must run once on the main thread before the first worker starts a request.
void StartScoreClients();

#endif
