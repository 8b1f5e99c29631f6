// level_api.cpp -- reading, proving, storing and listing shared levels and their scores.
#include "server/level_api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "playfield/level_file.h"
#include "playfield/level_rules.h"
#include "rules/level_proof.h"
#include "rules/replay_file.h"
#include "server/api_replies.h"
#include "server/level_store.h"
#include "server/replay_proof.h"
#include "server/score_page.h"
#include "server/score_rules.h"
#include "server/score_store.h"

using json = nlohmann::ordered_json;

namespace {
constexpr int kListMax = 100;
constexpr int kPageLevels = 20;  // the newest levels the public page shows
constexpr char kLevelFileName[] = "level";  // how the reader's messages name the posted text

HttpReply Unavailable(const std::string& why) {
    HttpReply reply = Error(503, why);
    reply.retryAfterSeconds = 5;
    return reply;
}

HttpReply RateLimited(int seconds) {
    HttpReply reply = Error(429, "too many posts from this network; try again later");
    reply.retryAfterSeconds = seconds;
    return reply;
}

// Digits only, 1 to high; false for anything else.
bool ParseNumber(const std::string& text, int64_t high, int64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return value >= 1 && value <= high;
}

const std::string* QueryValue(const HttpRequest& request, const char* key) {
    for (const auto& pair : request.query)
        if (pair.first == key) return &pair.second;
    return nullptr;
}

bool ReadLimit(const HttpRequest& request, int& limit, HttpReply& refusal) {
    limit = kListMax;
    const std::string* text = QueryValue(request, "limit");
    int64_t value = 0;
    if (text && !ParseNumber(*text, kListMax, value)) {
        refusal = Error(400, "limit must be a whole number from 1 to 100");
        return false;
    }
    if (text) limit = static_cast<int>(value);
    return true;
}

// A string field of the posted object; "" when good.
std::string ReadString(const json& object, const char* field, std::string& out) {
    auto it = object.find(field);
    if (it == object.end()) return std::string(field) + " is missing";
    if (!it->is_string()) return std::string(field) + " must be a string";
    out = it->get<std::string>();
    return "";
}

// A name field checked as a player name.
std::string ReadName(const json& object, const char* field, std::string& out) {
    std::string raw;
    std::string problem = ReadString(object, field, raw);
    if (!problem.empty()) return problem;
    problem = CheckName(raw, out);
    return problem.empty() ? "" : std::string(field) + ": " + problem;
}

// The posted replay, decoded and read; status 0 when good, else the refusal.
HttpReply ReadReplay(const std::string& base64, Replay& replay) {
    HttpReply goOn;
    goOn.status = 0;
    if (base64.empty()) return Error(400, "a replay is required");
    if (base64.size() > kMaxPostedReplayChars) return Error(422, "the replay is too large");
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(base64, bytes)) return Error(400, "the replay is not base64");
    ReplayReadResult read = DecodeReplay(bytes, replay);
    if (!read.ok()) return Error(422, "the replay does not read: " + read.message);
    return goOn;
}

json LevelRow(const SharedLevel& level) {
    return json{{"id", level.id},         {"name", level.name},        {"author", level.author},
                {"plays", level.plays},   {"best", level.bestScore},  {"when", IsoTimeUtc(level.postedMs)}};
}

HttpReply PostLevel(const LevelApi& api, const HttpRequest& request, int64_t nowMs) {
    json object = json::parse(request.body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return Error(400, "body must be a JSON object");
    SharedLevel level;
    std::string replayText, problem;
    if (!(problem = ReadName(object, "name", level.name)).empty() ||
        !(problem = ReadName(object, "author", level.author)).empty() ||
        !(problem = ReadString(object, "level", level.text)).empty() ||
        !(problem = ReadString(object, "replay", replayText)).empty())
        return Error(400, problem);
    if (level.text.size() > kMaxLevelFileBytes)
        return Error(413, "a level must be at most " + std::to_string(kMaxLevelFileBytes) + " bytes");
    LevelFile file;
    std::string error;
    int firstMapLine = 0;
    if (!ReadLevelText(level.text, kLevelFileName, &file, &error, &firstMapLine)) return Error(422, error);
    std::vector<LevelProblem> problems = CheckLevelRules(file);
    if (!problems.empty()) return Error(422, LevelProblemText(kLevelFileName, firstMapLine, problems.front()));
    Replay replay;
    HttpReply refused = ReadReplay(replayText, replay);
    if (refused.status != 0) return refused;
    ReplayCheck check = CheckLevelProof(file, replay);
    if (!check.ok) return Error(422, "the replay does not prove the level: " + check.error);
    level.postedMs = nowMs;
    int64_t id = 0;
    int limited = 0;
    if (!api.store->Add(level, NetworkOf(request.clientAddress), api.postsPerMinute, id, limited))
        return Unavailable("the level store is not available; try again later");
    if (limited > 0) return RateLimited(limited);
    HttpReply reply = Reply(201, json{{"id", id}});
    return reply;
}

HttpReply ListLevels(const LevelApi& api, const HttpRequest& request) {
    bool byPlays = false;
    if (const std::string* sort = QueryValue(request, "sort")) {
        if (*sort == "plays")
            byPlays = true;
        else if (*sort != "new")
            return Error(400, "sort must be \"new\" or \"plays\"");
    }
    int limit = 0;
    HttpReply refusal;
    if (!ReadLimit(request, limit, refusal)) return refusal;
    std::vector<SharedLevel> rows;
    if (!api.store->List(byPlays, limit, rows)) return Unavailable("the level store is not available; try again later");
    json levels = json::array();
    for (const SharedLevel& row : rows) levels.push_back(LevelRow(row));
    return Reply(200, json{{"sort", byPlays ? "plays" : "new"}, {"levels", std::move(levels)}});
}

// The stored, visible level, or the reply that says why not (status != 0).
HttpReply FindLevel(const LevelApi& api, int64_t id, SharedLevel& level) {
    bool found = false;
    if (!api.store->Find(id, false, level, found)) return Unavailable("the level store is not available; try again later");
    if (!found) return Error(404, "no level has the id " + std::to_string(id));
    HttpReply goOn;
    goOn.status = 0;
    return goOn;
}

HttpReply GetLevel(const LevelApi& api, int64_t id) {
    SharedLevel level;
    HttpReply refused = FindLevel(api, id, level);
    if (refused.status != 0) return refused;
    json body = LevelRow(level);
    body["level"] = level.text;
    return Reply(200, body);
}

HttpReply PostLevelScore(const LevelApi& api, const HttpRequest& request, int64_t id, int64_t nowMs) {
    json object = json::parse(request.body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return Error(400, "body must be a JSON object");
    LevelScore score;
    std::string replayText, problem;
    if (!(problem = ReadName(object, "name", score.name)).empty() ||
        !(problem = ReadString(object, "replay", replayText)).empty())
        return Error(400, problem);
    SharedLevel level;
    HttpReply refused = FindLevel(api, id, level);
    if (refused.status != 0) return refused;
    LevelFile file;
    std::string error;
    if (!ReadLevelText(level.text, kLevelFileName, &file, &error)) return Error(422, error);
    Replay replay;
    refused = ReadReplay(replayText, replay);
    if (refused.status != 0) return refused;
    // Like the campaign's: a game lost to its end counts, one left before it does not.
    ReplayCheck check = CheckLevelProof(file, replay);
    const bool lostToItsEnd = check.result.ended == ReplayEnd::GameOver && replay.result.ended == ReplayEnd::GameOver &&
                              check.result.score == replay.result.score && check.result.stage == replay.result.stage;
    if (!check.ok && !lostToItsEnd) return Error(422, "the replay is no game of this level: " + check.error);
    score.score = check.result.score;
    score.difficulty = replay.start.difficulty;
    score.postedMs = nowMs;
    int64_t rank = 0;
    int limited = 0;
    if (!api.store->AddScore(id, score, NetworkOf(request.clientAddress), api.postsPerMinute, rank, limited))
        return Unavailable("the level store is not available; try again later");
    if (limited > 0) return RateLimited(limited);
    return Reply(201, json{{"rank", rank}, {"score", score.score}});
}

HttpReply ListLevelScores(const LevelApi& api, const HttpRequest& request, int64_t id) {
    int limit = 0;
    HttpReply refused;
    if (!ReadLimit(request, limit, refused)) return refused;
    SharedLevel level;
    refused = FindLevel(api, id, level);
    if (refused.status != 0) return refused;
    std::vector<LevelScore> rows;
    if (!api.store->Scores(id, limit, rows)) return Unavailable("the level store is not available; try again later");
    json scores = json::array();
    for (const LevelScore& row : rows)
        scores.push_back(json{{"name", row.name},
                              {"score", row.score},
                              {"difficulty", row.difficulty == 0 ? "easy" : "normal"},
                              {"when", IsoTimeUtc(row.postedMs)}});
    return Reply(200, json{{"id", id}, {"scores", std::move(scores)}});
}

ApiStep Answer(HttpReply reply) {
    ApiStep step;
    step.reply = std::move(reply);
    return step;
}

// The work that needs the store, for a store worker.
ApiStep Deferred(std::function<HttpReply(ApiContext&)> read) {
    ApiStep step;
    step.next = ApiStep::Next::Read;
    step.read = std::move(read);
    return step;
}
// A browser sends a cross-site form without asking first: only a JSON
// content type, which it must ask about, is taken.
ApiStep JsonOnly(const HttpRequest& request, std::function<HttpReply(ApiContext&)> post) {
    if (!IsJson(request.contentType))
        return Answer(Error(415, "a level or its score must be posted as application/json"));
    return Deferred(std::move(post));
}
}  // namespace

bool BeginLevelRequest(const LevelApi& api, const HttpRequest& request, ApiContext&, ApiStep& step) {
    const std::string root = "/v1/levels";
    const std::string& path = request.path;
    if (path.compare(0, root.size(), root) != 0 || (path.size() > root.size() && path[root.size()] != '/'))
        return false;
    const bool read = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    if (!api.store) {
        step = Answer(Unavailable("this service keeps no shared levels"));
        return true;
    }
    // "/v1/levels", "/v1/levels/ID" or "/v1/levels/ID/scores".
    std::string rest = path.substr(root.size());
    if (rest.empty() || rest == "/") {
        if (post)
            step = JsonOnly(request, [&api, request](ApiContext& context) {
                return PostLevel(api, request, context.nowMs);
            });
        else if (read)
            step = Deferred([&api, request](ApiContext&) { return ListLevels(api, request); });
        else
            step = Answer(NotAllowed("GET, HEAD, POST"));
        return true;
    }
    rest.erase(0, 1);
    const size_t slash = rest.find('/');
    const std::string idText = rest.substr(0, slash);
    const std::string tail = slash == std::string::npos ? "" : rest.substr(slash);
    int64_t id = 0;
    if (!ParseNumber(idText, INT64_MAX / 10, id) || (!tail.empty() && tail != "/scores")) {
        step = Answer(Error(404, "no such resource: try /v1/levels, /v1/levels/ID or /v1/levels/ID/scores"));
        return true;
    }
    if (tail.empty()) {
        if (read)
            step = Deferred([&api, id](ApiContext&) { return GetLevel(api, id); });
        else
            step = Answer(NotAllowed("GET, HEAD"));
    } else if (post) {
        step = JsonOnly(request, [&api, request, id](ApiContext& context) {
            return PostLevelScore(api, request, id, context.nowMs);
        });
    } else if (read) {
        step = Deferred([&api, request, id](ApiContext&) { return ListLevelScores(api, request, id); });
    } else {
        step = Answer(NotAllowed("GET, HEAD, POST"));
    }
    return true;
}

std::string NewestLevelsSection(const LevelApi& api) {
    std::vector<SharedLevel> rows;
    std::string html = "<section><h2>Newest Shared Levels</h2>";
    if (!api.store || !api.store->List(false, kPageLevels, rows)) return html + "<p class=\"empty\">Shared levels are not available.</p></section>\n";
    if (rows.empty()) return html + "<p class=\"empty\">No levels yet.</p></section>\n";
    html += "<table><thead><tr><th>Level</th><th>Author</th><th>Plays</th><th>Best</th><th>When</th></tr></thead><tbody>\n";
    for (const SharedLevel& row : rows)
        html += "<tr><td class=\"name\">" + EscapeHtml(row.name) + "</td><td class=\"name\">" + EscapeHtml(row.author) +
                "</td><td class=\"score\">" + std::to_string(row.plays) + "</td><td class=\"score\">" +
                std::to_string(row.bestScore) + "</td><td class=\"when\"><time datetime=\"" + IsoTimeUtc(row.postedMs) +
                "\">" + PageTimeText(row.postedMs) + "</time></td></tr>\n";
    return html + "</tbody></table></section>\n";
}

void ServeLevels(const LevelApi& api) {
    static LevelApi served;
    served = api;
    SetPageSections([] { return NewestLevelsSection(served); });
    SetExtraRoutes([](const HttpRequest& request, ApiContext& context, ApiStep& step) {
        return BeginLevelRequest(served, request, context, step);
    });
}
