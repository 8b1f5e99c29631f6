// score_api.cpp -- routing, checking and answering the score service's requests.
#include "server/score_api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "server/api_replies.h"
#include "server/replay_proof.h"
#include "server/score_page.h"

using json = nlohmann::ordered_json;

// An entry serves from madeAtMs up to but not including validUntilMs, and only under an equal
// mark. On a miss body is left as it was, and the caller makes the list anew.
bool ListCache::Find(int key, const StoreMark& mark, int64_t nowMs, std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || !(it->second.mark == mark) || nowMs < it->second.madeAtMs ||
        nowMs >= it->second.validUntilMs)
        return false;
    body = it->second.body;
    return true;
}

void ListCache::Keep(int key, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An equal mark replaces too, so a day's list made again because a score aged out takes the
    // place of the expired one. With id 7 and moderation 2 kept, an entry with id 7 and moderation
    // 1 is dropped, while id 8 gets in whatever its moderation.
    Entry& kept = entries_[key];
    // A slower reader must not put back what a newer mark has replaced.
    if (entry.mark.latestId > kept.mark.latestId ||
        (entry.mark.latestId == kept.mark.latestId && entry.mark.moderation >= kept.mark.moderation))
        kept = std::move(entry);
}

// Each true must be paid back with one Give for the same network, or the place stays taken. A
// refusal takes no place and needs no Give.
bool CheckBudget::Take(const std::string& network) {
    std::lock_guard<std::mutex> lock(mutex_);
    int& count = inCheck_[network];
    if (count >= perNetwork_) return false;
    ++count;
    return true;
}

// The entry goes when its count reaches 0, so the table does not keep networks whose checks have
// ended. A network without an entry is ignored.
void CheckBudget::Give(const std::string& network) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = inCheck_.find(network);
    if (it != inCheck_.end() && --it->second <= 0) inCheck_.erase(it);
}

namespace {
constexpr int kStoreRetrySeconds = 5;
// An array, not a pointer: sizeof counts its characters and the closing NUL, so sizeof - 1 is the
// prefix length, 12, wherever paths are matched or cut.
constexpr char kReplayPath[] = "/v1/replays/";

HttpReply StoreUnavailable() {
    HttpReply reply = Error(503, "the score store is not available; try again later");
    reply.retryAfterSeconds = kStoreRetrySeconds;
    return reply;
}

// Looks at the flag for the target as sent and also at the decoded path, keys and values, since a
// NUL in one of them is enough to refuse the request.
bool HoldsNul(const HttpRequest& request) {
    if (request.nulInTarget || request.path.find('\0') != std::string::npos) return true;
    for (const auto& pair : request.query)
        if (pair.first.find('\0') != std::string::npos || pair.second.find('\0') != std::string::npos) return true;
    return false;
}

// An integer field of the posted object, within [low, high]; "" when good.
std::string ReadInteger(const json& object, const char* field, int64_t low, int64_t high, int64_t& out) {
    std::string wanted = std::string(field) + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high);
    auto it = object.find(field);
    if (it == object.end()) return std::string(field) + " is missing";
    // The library counts a non-negative integer as both unsigned and integer, so this test must
    // come first: it compares values above INT64_MAX before they are narrowed to int64_t. A number
    // with a fraction or exponent, such as 5.0, is a float and gets the wanted message.
    if (it->is_number_unsigned()) {
        uint64_t value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(high)) return wanted;
        out = static_cast<int64_t>(value);
    } else if (it->is_number_integer()) {
        out = it->get<int64_t>();
    } else {
        return wanted;
    }
    // out may already hold a value outside the range here, so callers must use it only when the
    // message is empty.
    return out < low || out > high ? wanted : "";
}

// The claims of a post taken on trust: score, stage and difficulty.
std::string ReadClaims(const json& object, NewScore& score) {
    std::string problem;
    // A score taken on trust must be at least 1, whereas one sent beside a replay may be 0,
    // because there it is only compared.
    if (!(problem = ReadInteger(object, "score", 1, kScoreCeiling, score.score)).empty()) return problem;
    int64_t stage = 0;
    if (!(problem = ReadInteger(object, "stage", 1, kStageCount, stage)).empty()) return problem;
    score.stage = static_cast<int>(stage);
    auto difficulty = object.find("difficulty");
    if (difficulty == object.end()) return "difficulty is missing";
    if (!difficulty->is_string() || !ParseDifficulty(difficulty->get_ref<const std::string&>(), score.difficulty))
        return "difficulty must be \"easy\" or \"normal\"";
    return "";
}

// The posted object as a name and a replay (with perhaps the score it is
// said to prove), or the message naming the first bad field; the status of
// the answer in `status`.
std::string ReadPost(const std::string& body, bool trustClaims, ApiStep& step, int& status) {
    status = 400;
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing, and the next line turns it into a message.
    json object = json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return "body must be a JSON object";
    auto name = object.find("name");
    if (name == object.end()) return "name is missing";
    if (!name->is_string()) return "name must be a string";
    std::string problem = CheckName(name->get_ref<const std::string&>(), step.score.name);
    if (!problem.empty()) return problem;
    auto replay = object.find("replay");
    // A missing replay and an empty string count as none. Any other type, null included, falls
    // through to the type error below, even when claims are trusted.
    if (replay == object.end() || (replay->is_string() && replay->get_ref<const std::string&>().empty())) {
        if (trustClaims) return ReadClaims(object, step.score);
        return "a replay is required";
    }
    if (!replay->is_string()) return "replay must be a string (the replay file in base64)";
    step.replay = replay->get<std::string>();
    // The claim is parked in step.score.score. CheckPost hands it to ProveReplay for comparison
    // and then overwrites it with the computed score; hasClaim tells a claim of 0 from no claim.
    if (object.contains("score")) {
        if (!(problem = ReadInteger(object, "score", 0, kScoreCeiling, step.score.score)).empty()) return problem;
        step.hasClaim = true;
    }
    // A stage or difficulty sent along must be what the replay proves, too.
    if (object.contains("stage")) {
        // The lower bound of 1 leaves 0 free to mean that no stage was sent. The upper bound is
        // one more than ReadClaims takes.
        int64_t stage = 0;
        if (!(problem = ReadInteger(object, "stage", 1, kStageCount + 1, stage)).empty()) return problem;
        step.claimedStage = static_cast<int>(stage);
    }
    if (object.contains("difficulty")) {
        Difficulty difficulty;
        const json& sent = object["difficulty"];
        if (!sent.is_string() || !ParseDifficulty(sent.get_ref<const std::string&>(), difficulty))
            return "difficulty must be \"easy\" or \"normal\"";
        step.claimedDifficulty = DifficultyName(difficulty);
    }
    return "";
}

// Leaves next at its default, Answer, so the caller sends the reply without any further step.
ApiStep Answered(HttpReply reply) {
    ApiStep step;
    step.reply = std::move(reply);
    return step;
}

// A browser sends a cross-site form or text/plain post without asking first:
// only a JSON content type, which it must ask about, is taken.
ApiStep PostScore(const HttpRequest& request, ApiContext& context) {
    if (!IsJson(request.contentType)) return Answered(Error(415, "a score must be posted as application/json"));
    ApiStep step;
    int status = 400;
    std::string problem = ReadPost(request.body, context.trustClaims, step, status);
    if (!problem.empty()) return Answered(Error(status, problem));
    // The time is taken when the request begins, before the replay is checked, so a long check
    // does not make the post look later.
    step.score.postedMs = context.nowMs;
    step.score.network = NetworkOf(request.clientAddress);
    // A claim taken on trust goes this way too: CheckPost skips the proof for it but still runs
    // the postCheck hook.
    step.next = ApiStep::Next::Check;
    return step;
}

HttpReply RenderList(Period period, const std::vector<StoredScore>& rows);
constexpr int kPageKey = 5000;  // the page's place in the list cache, beside the lists' keys

// The first of several equal keys wins. A key sent without a value gives a pointer to "", not
// nullptr, so "period=" is refused rather than read as the default. The pointer is into the
// request and lives no longer than it.
const std::string* QueryValue(const HttpRequest& request, const char* key) {
    for (const auto& pair : request.query)
        if (pair.first == key) return &pair.second;
    return nullptr;
}

// "1" to "100" exactly: digits only, no sign, no blanks.
bool ParseLimit(const std::string& text, int& out) {
    // Three characters at most keep the sum small: the loop can reach 999 and never overflow, and
    // the range test at the end decides.
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return value >= 1 && value <= kTopListMax;
}

// The lists change when a score is stored, hidden or shown (the store's mark)
// and, the day's, when its first score ages out. The day is counted on the
// store's clock, which never goes back: a service whose clock stepped back
// still sees the newest scores inside it.
template <typename Render>
HttpReply CachedRead(ApiContext& context, int key, Render render) {
    StoreMark mark;
    // The mark must be read before the rows. A score stored in between then leaves newer rows
    // under an older mark, which the next request misses and renders again; the other way round,
    // old rows could be kept under the new mark and served as current.
    if (!context.backend.Newest(mark)) return StoreUnavailable();
    const int64_t nowMs = std::max(context.nowMs, mark.newestPostedMs);
    HttpReply reply;
    if (context.cache && context.cache->Find(key, mark, nowMs, reply.body)) {
        // The cache keeps only the body, so the content type is worked out again from the key.
        reply.contentType = key == kPageKey ? "text/html; charset=utf-8" : "application/json";
        return reply;
    }
    // Stays at this value unless render lowers it, which means the entry goes out of date by a
    // change of mark alone.
    int64_t validUntil = INT64_MAX;
    if (!render(nowMs, reply, validUntil)) return StoreUnavailable();
    if (context.cache) context.cache->Keep(key, ListCache::Entry{mark, nowMs, validUntil, reply.body});
    return reply;
}

// The oldest listed score leaves the day first and sets the limit: rows posted at 1000 and 5000
// are valid until 1000 + kDayMs. Scores outside the list do not matter, as their ageing out
// changes nothing shown. An empty list has no limit, since only a new mark can fill it.
int64_t DayValidUntil(const std::vector<StoredScore>& rows) {
    int64_t validUntil = INT64_MAX;
    for (const StoredScore& row : rows) validUntil = std::min(validUntil, row.postedMs + kDayMs);
    return validUntil;
}

HttpReply GetScores(const HttpRequest& request, ApiContext& context) {
    Period period = Period::AllTime;
    if (const std::string* text = QueryValue(request, "period")) {
        if (*text == "day")
            period = Period::Day;
        else if (*text != "all")
            return Error(400, "period must be \"all\" or \"day\"");
    }
    int limit = kTopListMax;
    if (const std::string* text = QueryValue(request, "limit")) {
        if (!ParseLimit(*text, limit)) return Error(400, "limit must be a whole number from 1 to 100");
    }
    // Each period and limit has its own entry: limit 50 is key 50 for all time and 1050 for the
    // day. Limits must stay below 1000 for the two ranges to be apart, and both stay clear of
    // kPageKey.
    const int key = (period == Period::Day ? 1000 : 0) + limit;
    // The nowMs given to the lambda is the one CachedRead moved forward to the newest score, not
    // context.nowMs; the day must be counted from it to agree with the cache's times.
    return CachedRead(context, key, [&](int64_t nowMs, HttpReply& reply, int64_t& validUntil) {
        std::vector<StoredScore> rows;
        if (!context.backend.Top(period, limit, nowMs, rows)) return false;
        reply = RenderList(period, rows);
        if (period == Period::Day) validUntil = DayValidUntil(rows);
        return true;
    });
}

PageSections g_pageSections;

HttpReply GetPage(ApiContext& context) {
    PageSections sections = g_pageSections;
    // Only this copy loses its cache; the backend is a reference, so both contexts read the same
    // store. With sections set, the page is neither looked up nor kept.
    ApiContext uncached = context;
    if (sections) uncached.cache = nullptr;
    return CachedRead(uncached, kPageKey, [&](int64_t nowMs, HttpReply& reply, int64_t& validUntil) {
        std::vector<StoredScore> all, day;
        if (!context.backend.Top(Period::AllTime, kTopListMax, nowMs, all) ||
            !context.backend.Top(Period::Day, kTopListMax, nowMs, day))
            return false;
        reply.body = RenderScorePage(all, day, sections ? sections() : "");
        reply.contentType = "text/html; charset=utf-8";
        // The page holds the day's list as well, so it goes out of date as soon as that list does.
        validUntil = DayValidUntil(day);
        return true;
    });
}

// BeginRequest calls this directly instead of deferring it, so Health runs on the thread that
// begins the request. Reading and writing must both work for a 200.
HttpReply GetHealth(ApiContext& context) {
    StoreHealth health = context.backend.Health();
    if (health.read && health.write) return Reply(200, json{{"status", "ok"}, {"store", health.kind}});
    HttpReply reply = Reply(503, json{{"status", "unavailable"},
                                      {"store", health.kind},
                                      {"read", health.read},
                                      {"write", health.write},
                                      {"error", health.problem.empty() ? "the store does not answer" : health.problem}});
    reply.retryAfterSeconds = kStoreRetrySeconds;
    return reply;
}

HttpReply RenderList(Period period, const std::vector<StoredScore>& rows) {
    json scores = json::array();
    for (const StoredScore& row : rows) {
        json entry{{"id", row.id},
                   {"name", row.name},
                   {"score", row.score},
                   {"extra", ExtraText(row.stage, row.difficulty)},
                   {"when", IsoTimeUtc(row.postedMs)}};
        // The link is left out, not sent empty, when a score has no replay, as with one taken on
        // trust.
        if (row.hasReplay) entry["replay"] = kReplayPath + std::to_string(row.id);
        scores.push_back(std::move(entry));
    }
    return Reply(200, json{{"period", period == Period::Day ? "day" : "all"}, {"scores", std::move(scores)}});
}

// "/v1/replays/ID", ID a stored score's: its replay file as posted.
HttpReply GetReplay(const HttpRequest& request, ApiContext& context) {
    // BeginRequest has matched the prefix, so the path is at least this long and substr cannot
    // throw.
    const std::string id = request.path.substr(sizeof kReplayPath - 1);
    // Eighteen digits always fit in int64_t, so stoll below cannot throw. A leading zero is
    // refused, which leaves one path for each id and excludes 0.
    const bool digits = !id.empty() && id.size() <= 18 && id[0] != '0' &&
                        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return Error(404, "no such replay");
    std::vector<uint8_t> bytes;
    bool found = false;
    // A store that cannot be reached is a 503 worth trying again; a store that answers without a
    // replay is a 404.
    if (!context.backend.Replay(std::stoll(id), bytes, found)) return StoreUnavailable();
    if (!found) return Error(404, "no such replay");
    HttpReply reply;
    reply.body.assign(bytes.begin(), bytes.end());
    reply.contentType = "application/x-snufflewick-replay";
    return reply;
}
}  // namespace

namespace {
ExtraRoutes g_extraRoutes;
}

void SetExtraRoutes(ExtraRoutes routes) { g_extraRoutes = std::move(routes); }
void SetPageSections(PageSections sections) { g_pageSections = std::move(sections); }

size_t BodyLimitFor(const std::string& path) {
    // Position 0 makes rfind a test of the beginning, so every path under /v1/levels gets the
    // larger limit, whereas /v1/scores must match exactly.
    if (path.rfind("/v1/levels", 0) == 0) return kMaxLevelBodyBytes;
    return path == "/v1/scores" ? kMaxScoreBodyBytes : kMaxBodyBytes;
}

HttpReply ChecksBusy() {
    HttpReply reply = Error(429, "this network has as many replays in checking as it may; try again in a moment");
    reply.retryAfterSeconds = 1;
    return reply;
}

// stored only says that the store dealt with the post. A post over the rate limit arrives with
// stored true and rateLimitedSeconds set, so that must be tested before the 201. When stored is
// false, ranks.busy picks the shorter wait of StoreBusy.
HttpReply FinishPost(bool stored, const PostedRanks& ranks, const NewScore& score) {
    if (!stored) return ranks.busy ? StoreBusy() : StoreUnavailable();
    if (ranks.rateLimitedSeconds > 0) {
        HttpReply reply = Error(429, "too many posts from this network; try again later");
        reply.retryAfterSeconds = ranks.rateLimitedSeconds;
        return reply;
    }
    // These are the values after CheckPost, so the client learns what was proven even if it sent
    // no score, stage or difficulty.
    return Reply(201, json{{"rank_all", ranks.rankAll},
                           {"rank_day", ranks.rankDay},
                           {"score", score.score},
                           {"stage", score.stage},
                           {"difficulty", DifficultyName(score.difficulty)},
                           {"id", ranks.id}});
}

HttpReply StoreBusy() {
    HttpReply reply = Error(503, "the score service is busy; try again in a moment");
    reply.retryAfterSeconds = 1;
    return reply;
}

// Must run before the score goes to the store, because for a post with a replay the stage,
// difficulty and replay bytes are filled in only here. The stage and difficulty claims are
// compared before anything in score is overwritten.
HttpReply CheckPost(const HttpRequest& request, ApiStep& step, ApiContext& context) {
    NewScore& score = step.score;
    if (!step.replay.empty()) {
        // What is stored is what the rules computed, never what was claimed.
        ReplayProof proof = ProveReplay(step.replay, step.hasClaim, score.score);
        if (proof.status != 201) return Error(proof.status, proof.error);
        const char* difficulty = proof.difficulty == 0 ? "easy" : "normal";
        if (step.claimedStage != 0 && step.claimedStage != proof.stage)
            return Error(422, "the stage sent (" + std::to_string(step.claimedStage) + ") is not the replay's (" +
                                  std::to_string(proof.stage) + ")");
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        if (step.claimedDifficulty && std::string(step.claimedDifficulty) != difficulty)
            return Error(422, std::string("the difficulty sent (") + step.claimedDifficulty + ") is not the replay's (" +
                                  difficulty + ")");
        score.score = proof.score;
        score.stage = proof.stage;
        score.difficulty = proof.difficulty == 0 ? Difficulty::Easy : Difficulty::Normal;
        score.replay = std::move(proof.bytes);
        // The base64 text is no longer needed once the decoded bytes are in score, so its memory
        // is released before the post goes on to the store. A step passes here once: with replay
        // empty, a second call would skip the proof.
        step.replay.clear();
        step.replay.shrink_to_fit();
    }
    // Both the pointer and the function behind it may be empty, and calling an empty std::function
    // throws. The hook sees the proven values, not the claimed ones, when there was a replay.
    if (context.postCheck && *context.postCheck) return (*context.postCheck)(request, score);
    HttpReply goOn;
    // A fresh HttpReply has status 200, which callers would take for an answer and store nothing.
    goOn.status = 0;
    return goOn;
}

// The NUL and size tests come before routing, so they hold for the extra routes as well. Within a
// path the method is tested before any work is deferred.
ApiStep BeginRequest(const HttpRequest& request, ApiContext& context) {
    if (HoldsNul(request)) return Answered(Error(400, "the path and the query must not hold a NUL byte"));
    if (request.bodyTooLarge)
        return Answered(Error(413, "body must be at most " + std::to_string(BodyLimitFor(request.path)) + " bytes"));
    const bool read = request.method == "GET" || request.method == "HEAD";
    // The request is copied into the step because read may run after the caller's own request is
    // gone. The context is not captured: the one passed to read is used, with its own clock and
    // cache.
    auto deferred = [](HttpReply (*answer)(const HttpRequest&, ApiContext&), const HttpRequest& request) {
        ApiStep step;
        step.next = ApiStep::Next::Read;
        step.read = [answer, request](ApiContext& context) { return answer(request, context); };
        return step;
    };
    if (request.path == "/") {
        if (!read) return Answered(NotAllowed("GET, HEAD"));
        return deferred([](const HttpRequest&, ApiContext& context) { return GetPage(context); }, request);
    }
    if (request.path == "/v1/health") {
        if (!read) return Answered(NotAllowed("GET, HEAD"));
        return Answered(GetHealth(context));
    }
    if (request.path == "/v1/scores") {
        if (request.method == "POST") return PostScore(request, context);
        if (!read) return Answered(NotAllowed("GET, HEAD, POST"));
        return deferred(GetScores, request);
    }
    // A path shorter than the prefix simply compares unequal, so "/v1/replays" without the last
    // slash goes on to the routes below.
    if (request.path.compare(0, sizeof kReplayPath - 1, kReplayPath) == 0) {
        if (!read) return Answered(NotAllowed("GET, HEAD"));
        return deferred(GetReplay, request);
    }
    ApiStep extra;
    // Asked last, so an extra route cannot take over a path answered above.
    if (g_extraRoutes && g_extraRoutes(request, context, extra)) return extra;
    return Answered(Error(404, "no such resource: try /, /v1/scores or /v1/health"));
}

// Runs all the steps in turn on the calling thread, which waits for the store and for the check of
// a replay. Only a status of 0 from CheckPost leads on to Post.
HttpReply HandleRequest(const HttpRequest& request, ApiContext& context) {
    ApiStep step = BeginRequest(request, context);
    if (step.next == ApiStep::Next::Answer) return step.reply;
    if (step.next == ApiStep::Next::Read) return step.read(context);
    HttpReply checked = CheckPost(request, step, context);
    if (checked.status != 0) return checked;
    PostedRanks ranks;
    bool stored = context.backend.Post(step.score, ranks);
    return FinishPost(stored, ranks, step.score);
}
