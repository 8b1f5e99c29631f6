// score_api.cpp -- routing, checking and answering the score service's requests.
#include "server/score_api.h"

#include <nlohmann/json.hpp>

#include "server/rate_limiter.h"

using json = nlohmann::ordered_json;

// A hit needs the very same newest id and a time strictly before validUntilMs, so an entry asked
// for at exactly that millisecond is a miss. The body is copied out under the lock, since Keep on
// another thread may replace the entry as soon as it is released.
bool ListCache::Find(int key, int64_t latestId, int64_t nowMs, std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.latestId != latestId || nowMs >= it->second.validUntilMs) return false;
    body = it->second.body;
    return true;
}

void ListCache::Keep(int key, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A key seen for the first time gets a default entry with latestId -1, so even a list read
    // from an empty store (id 0) is kept.
    Entry& kept = entries_[key];
    // A slow request that read an older id cannot overwrite a newer list. Equal ids must still
    // replace: a day's list that ran out is rebuilt under the same id when nothing new was posted.
    if (entry.latestId >= kept.latestId) kept = std::move(entry);
}

namespace {
constexpr int kStoreRetrySeconds = 5;

HttpReply Reply(int status, const json& body) {
    HttpReply reply;
    reply.status = status;
    // Names are checked as UTF-8 before they are stored; replacing keeps any
    // stray byte from ever breaking a reply.
    reply.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return reply;
}

HttpReply Error(int status, const std::string& message) { return Reply(status, json{{"error", message}}); }

HttpReply StoreUnavailable() {
    HttpReply reply = Error(503, "the score store is not available; try again later");
    reply.retryAfterSeconds = kStoreRetrySeconds;
    return reply;
}

HttpReply NotAllowed(const char* allow) {
    HttpReply reply = Error(405, "method not allowed");
    reply.allow = allow;
    return reply;
}

// An integer field of the posted object, within [low, high]; "" when good.
std::string ReadInteger(const json& object, const char* field, int64_t low, int64_t high, int64_t& out) {
    std::string wanted = std::string(field) + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high);
    auto it = object.find(field);
    if (it == object.end()) return std::string(field) + " is missing";
    // The library stores non-negative integers as unsigned, and is_number_integer is true for
    // those too, so this test has to come first. Comparing before the cast keeps a value above
    // INT64_MAX from turning negative. A number such as 5.0 is a float and fails both tests.
    if (it->is_number_unsigned()) {
        uint64_t value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(high)) return wanted;
        out = static_cast<int64_t>(value);
    } else if (it->is_number_integer()) {
        out = it->get<int64_t>();
    } else {
        return wanted;
    }
    // The unsigned branch has checked only the upper end; a score of 0 with low = 1 is refused
    // here.
    return out < low || out > high ? wanted : "";
}

// The posted object as a score, or the message naming the first bad field.
std::string ReadScore(const std::string& body, NewScore& score) {
    // With exceptions off, malformed text gives a discarded value instead of throwing.
    json object = json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return "body must be a JSON object";
    auto name = object.find("name");
    if (name == object.end()) return "name is missing";
    if (!name->is_string()) return "name must be a string";
    std::string problem = CheckName(name->get_ref<const std::string&>(), score.name);
    if (!problem.empty()) return problem;
    if (!(problem = ReadInteger(object, "score", 1, kScoreCeiling, score.score)).empty()) return problem;
    int64_t stage = 0;
    if (!(problem = ReadInteger(object, "stage", 1, kStageCount, stage)).empty()) return problem;
    // The range check has already held stage to 1..kStageCount, so narrowing it to int loses
    // nothing.
    score.stage = static_cast<int>(stage);
    auto difficulty = object.find("difficulty");
    if (difficulty == object.end()) return "difficulty is missing";
    if (!difficulty->is_string() || !ParseDifficulty(difficulty->get_ref<const std::string&>(), score.difficulty))
        return "difficulty must be \"easy\" or \"normal\"";
    return "";
}

ApiStep Answered(HttpReply reply) {
    ApiStep step;
    step.reply = std::move(reply);
    return step;
}

// The limiter is asked before the body is parsed, so a malformed post uses up the address's
// allowance as well. A good post leaves with store = true and its reply unfilled; FinishPost
// supplies the answer later.
ApiStep PostScore(const HttpRequest& request, ApiContext& context) {
    int retryAfter = 0;
    if (!context.limiter.Allow(request.clientAddress, context.nowMs, retryAfter)) {
        HttpReply reply = Error(429, "too many posts from this address; try again later");
        reply.retryAfterSeconds = retryAfter;
        return Answered(std::move(reply));
    }
    ApiStep step;
    std::string problem = ReadScore(request.body, step.score);
    if (!problem.empty()) return Answered(Error(400, problem));
    step.score.postedMs = context.nowMs;
    step.store = true;
    return step;
}

HttpReply RenderList(Period period, const std::vector<StoredScore>& rows);

// The first of several equal keys wins. The pointer refers into the request and lives no longer
// than it does; null means the key is absent, while "limit=" gives a pointer to an empty string,
// which ParseLimit refuses.
const std::string* QueryValue(const HttpRequest& request, const char* key) {
    for (const auto& pair : request.query)
        if (pair.first == key) return &pair.second;
    return nullptr;
}

// "1" to "100" exactly: digits only, no sign, no blanks.
bool ParseLimit(const std::string& text, int& out) {
    // Three digits at most keep value at 999 or below, so the sum cannot overflow.
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return value >= 1 && value <= kTopListMax;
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
    // Limits run from 1 to 100, so the two periods never share a key: the day's top 10 is 1010,
    // the all-time top 10 is 10.
    const int key = (period == Period::Day ? 1000 : 0) + limit;
    int64_t latestId = 0;
    if (context.cache) {
        // The id must be read before the rows. A post landing in between then leaves newer rows
        // under an older id, which the next lookup misses; the other order could file old rows
        // under the new id and keep serving them.
        if (!context.backend.LatestId(latestId)) return StoreUnavailable();
        HttpReply cached;
        if (context.cache->Find(key, latestId, context.nowMs, cached.body)) return cached;
    }
    std::vector<StoredScore> rows;
    if (!context.backend.Top(period, limit, context.nowMs, rows)) return StoreUnavailable();
    HttpReply reply = RenderList(period, rows);
    if (context.cache) {
        // The day's list changes when its first score ages out.
        int64_t validUntil = INT64_MAX;
        // The earliest expiry among the rows counts. An empty day's list keeps INT64_MAX, because
        // only a new post can change it, and that changes the id.
        if (period == Period::Day)
            for (const StoredScore& row : rows) validUntil = std::min(validUntil, row.postedMs + kDayMs);
        context.cache->Keep(key, ListCache::Entry{latestId, validUntil, reply.body});
    }
    return reply;
}

HttpReply RenderList(Period period, const std::vector<StoredScore>& rows) {
    json scores = json::array();
    for (const StoredScore& row : rows) {
        scores.push_back(json{{"name", row.name},
                              {"score", row.score},
                              {"extra", ExtraText(row.stage, row.difficulty)},
                              {"when", IsoTimeUtc(row.postedMs)}});
    }
    return Reply(200, json{{"period", period == Period::Day ? "day" : "all"}, {"scores", std::move(scores)}});
}
}  // namespace

HttpReply FinishPost(bool stored, const PostedRanks& ranks) {
    if (!stored) return StoreUnavailable();
    return Reply(201, json{{"rank_all", ranks.rankAll}, {"rank_day", ranks.rankDay}});
}

ApiStep BeginRequest(const HttpRequest& request, ApiContext& context) {
    // This comes before routing because an oversized body was not kept, so there is nothing to
    // parse.
    if (request.bodyTooLarge) return Answered(Error(413, "body must be at most 4096 bytes"));
    const bool read = request.method == "GET" || request.method == "HEAD";
    if (request.path == "/v1/health") {
        if (!read) return Answered(NotAllowed("GET, HEAD"));
        return Answered(Reply(200, json{{"status", "ok"}}));
    }
    if (request.path == "/v1/scores") {
        // Only this branch can return a step with store = true; the others carry a finished reply.
        if (request.method == "POST") return PostScore(request, context);
        if (!read) return Answered(NotAllowed("GET, HEAD, POST"));
        return Answered(GetScores(request, context));
    }
    return Answered(Error(404, "no such resource: try /v1/scores or /v1/health"));
}

// The blocking form: the calling thread waits in Post, and a failed store becomes a 503 through
// FinishPost.
HttpReply HandleRequest(const HttpRequest& request, ApiContext& context) {
    ApiStep step = BeginRequest(request, context);
    if (!step.store) return step.reply;
    PostedRanks ranks;
    bool stored = context.backend.Post(step.score, ranks);
    return FinishPost(stored, ranks);
}
