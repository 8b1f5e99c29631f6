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

constexpr size_t kMaxBodyBytes = 4096;
// A score's post carries its replay file in base64.
constexpr size_t kMaxScoreBodyBytes = 256 * 1024;
// A shared level with the replay that wins it (or a level's score) may be larger.
constexpr size_t kMaxLevelBodyBytes = 384 * 1024;
// The body limit of a request for this path.
size_t BodyLimitFor(const std::string& path);

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::string body;
    bool bodyTooLarge = false;  // more than BodyLimitFor(path) came (body holds none of it)
    bool nulInTarget = false;   // the path or the query, as sent, held a NUL byte (%00)
    std::string contentType;    // as sent; "" when none
    std::string clientAddress;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string allow;          // for 405: the methods the path takes
    int retryAfterSeconds = 0;  // for 429 and 503
};

struct StoreHealth {
    const char* kind = "";
    bool read = false, write = false;
    std::string problem;  // why not, when either is false
};

// What the API needs of the store; blocking calls, false when the store
// cannot be reached.
class ScoreBackend {
public:
    virtual ~ScoreBackend() = default;
    virtual bool Post(const NewScore& score, PostedRanks& ranks) = 0;
    virtual bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) = 0;
    virtual bool Newest(StoreMark& out) = 0;
    // The replay posted with a visible score; found false when there is none.
    virtual bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) = 0;
    virtual StoreHealth Health() { return StoreHealth{"", true, true, ""}; }
    // Stores the score and then calls done, perhaps on another thread; this
    // one blocks in Post.
    using PostDone = std::function<void(bool stored, const PostedRanks& ranks)>;
    virtual void PostAsync(const NewScore& score, PostDone done) {
        PostedRanks ranks;
        bool stored = Post(score, ranks);
        done(stored, ranks);
    }
    // Runs the job where blocking on the store holds up no HTTP event loop
    // (here: at once); false when it cannot be taken now (too much waiting).
    using Job = std::function<void()>;
    virtual bool Defer(Job job) {
        job();
        return true;
    }
};

// The lists and the page as last sent, by kind: sent again while the store's
// mark is the same (no score stored, none hidden or shown since) and, for the
// day's list, none of its scores has aged out and the clock has not gone back
// behind the moment it was made (a step back can bring an aged-out score back
// into the day). Shared by every thread.
class ListCache {
public:
    struct Entry {
        StoreMark mark;
        int64_t madeAtMs = 0;      // the store's clock when it was made
        int64_t validUntilMs = 0;  // the first moment it is out of date
        std::string body;
    };
    bool Find(int key, const StoreMark& mark, int64_t nowMs, std::string& body);
    void Keep(int key, Entry entry);

private:
    std::mutex mutex_;
    std::map<int, Entry> entries_;
};

// How many posted replays from one network (as the rate limit counts them)
// may wait for or be in checking at once: one client cannot take every
// worker from the others. Shared by every thread.
class CheckBudget {
public:
    explicit CheckBudget(int perNetwork) : perNetwork_(perNetwork) {}
    bool Take(const std::string& network);
    void Give(const std::string& network);

private:
    const int perNetwork_;
    std::mutex mutex_;
    std::map<std::string, int> inCheck_;
};

// The seam for the checks of a post that are too slow for an event loop
// (playing a posted game again, say): called on a store worker thread, never
// on an HTTP event thread, after the body has passed the score rules and
// before the score goes to the writer. It may refine the score; a reply with
// status 0 lets the post go on, any other reply is the answer and nothing is
// stored.
using PostCheck = std::function<HttpReply(const HttpRequest& request, NewScore& score)>;

struct ApiContext {
    ScoreBackend& backend;
    int64_t nowMs;
    ListCache* cache = nullptr;            // none: every list is read from the store
    const PostCheck* postCheck = nullptr;  // none: the posted replay alone decides
    // Takes posts without a replay on the client's word (a private table):
    // off, a post must carry the replay that proves it.
    bool trustClaims = false;
};

//   GET  /                                 200 an HTML page of both lists
//   GET  /v1/health                        200 {"status":"ok","store":kind} (503 when the store cannot read or write)
//   POST /v1/scores {name,replay[,score]}  201 {"rank_all","rank_day","score","stage","difficulty","id"}
//                                          (422 {"error"} for a replay that does not prove a score)
//   GET  /v1/scores?period=all|day&limit=1..100   200 {"period":p,"scores":[{id,name,score,extra,when,replay}]}
//   GET  /v1/replays/ID                    200 the posted replay file (application/x-snufflewick-replay)
// Errors: 400/404/405/413/415/422/429/503 with {"error":"..."}.
HttpReply HandleRequest(const HttpRequest& request, ApiContext& context);

struct ApiStep;
// Routes served beside the scores' (the shared levels, server/level_api.h):
// true when the path is theirs, with the step that answers it in step.
using ExtraRoutes = std::function<bool(const HttpRequest& request, ApiContext& context, ApiStep& step)>;
// Set once at start, before any request; an empty function takes them away.
void SetExtraRoutes(ExtraRoutes routes);
// Sections the page shows after the lists (HTML), made afresh for each page
// (the page is then never sent from the cache); "" for none.
using PageSections = std::function<std::string()>;
void SetPageSections(PageSections sections);

// The same in steps, for a server whose event loops never wait for the
// store: BeginRequest answers what needs no store (next = Answer); a read
// (next = Read) is answered by `read`, and a post by the rules (next =
// Check) goes through CheckPost and then the store, and FinishPost answers
// it; both wherever the server runs its store work.
struct ApiStep {
    enum class Next { Answer, Read, Check };
    Next next = Next::Answer;
    HttpReply reply;
    NewScore score;
    std::string replay;  // the posted replay in base64; "" for a claim taken on trust
    bool hasClaim = false;
    int claimedStage = 0;                  // 0: none sent
    const char* claimedDifficulty = nullptr;  // nullptr: none sent
    std::function<HttpReply(ApiContext&)> read;
};
ApiStep BeginRequest(const HttpRequest& request, ApiContext& context);
// Plays the posted replay again and puts what it proves in step.score.
// Status 0: store the score; anything else is the answer.
HttpReply CheckPost(const HttpRequest& request, ApiStep& step, ApiContext& context);
HttpReply FinishPost(bool stored, const PostedRanks& ranks, const NewScore& score);
// 429 for a network with as many replays in checking as it may have.
HttpReply ChecksBusy();
// 503 for a store that cannot take more work now.
HttpReply StoreBusy();

#endif
