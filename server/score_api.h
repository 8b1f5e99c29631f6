// score_api.h -- the HTTP/JSON API of the score service, apart from any socket.
#ifndef SNUFFLEWICK_SERVER_SCORE_API_H
#define SNUFFLEWICK_SERVER_SCORE_API_H

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/score_store.h"

class RateLimiter;

constexpr size_t kMaxBodyBytes = 4096;

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::string body;
    bool bodyTooLarge = false;  // more than kMaxBodyBytes came (body holds none of it)
    std::string clientAddress;
};

struct HttpReply {
    int status = 200;
    std::string body;        // JSON
    std::string allow;       // for 405: the methods the path takes
    int retryAfterSeconds = 0;  // for 429 and 503
};

// What the API needs of the store; blocking calls, false when the store
// cannot be reached.
class ScoreBackend {
public:
    virtual ~ScoreBackend() = default;
    virtual bool Post(const NewScore& score, PostedRanks& ranks) = 0;
    virtual bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) = 0;
    virtual bool LatestId(int64_t& out) = 0;
    // Stores the score and then calls done, perhaps on another thread; this
    // one blocks in Post.
    using PostDone = std::function<void(bool stored, const PostedRanks& ranks)>;
    virtual void PostAsync(const NewScore& score, PostDone done) {
        PostedRanks ranks;
        bool stored = Post(score, ranks);
        done(stored, ranks);
    }
};

// The lists as last sent, by period and limit: sent again while no score has
// been stored since (the newest id is the same) and, for the day's list, none
// of its scores has aged out. Shared by every request thread.
class ListCache {
public:
    struct Entry {
        int64_t latestId = -1;
        int64_t validUntilMs = 0;
        std::string body;
    };
    bool Find(int key, int64_t latestId, int64_t nowMs, std::string& body);
    void Keep(int key, Entry entry);

private:
    std::mutex mutex_;
    std::map<int, Entry> entries_;
};

struct ApiContext {
    ScoreBackend& backend;
    RateLimiter& limiter;
    int64_t nowMs;
    ListCache* cache = nullptr;  // none: every list is read from the store
};

//   GET  /v1/health                        200 {"status":"ok"}
//   POST /v1/scores {name,score,stage,difficulty}  201 {"rank_all":n,"rank_day":n}
//   GET  /v1/scores?period=all|day&limit=1..100   200 {"period":p,"scores":[{name,score,extra,when}]}
// Errors: 400/404/405/413/429/503 with {"error":"..."}.
HttpReply HandleRequest(const HttpRequest& request, ApiContext& context);

// The same in two halves, for a server that does not wait for the store's
// commit: BeginRequest answers everything but a good post, which it hands
// back as `score` (store = true); FinishPost answers it once it is stored.
struct ApiStep {
    bool store = false;
    NewScore score;
    HttpReply reply;
};
ApiStep BeginRequest(const HttpRequest& request, ApiContext& context);
HttpReply FinishPost(bool stored, const PostedRanks& ranks);

#endif
