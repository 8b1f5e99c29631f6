// score_api_fuzzer.cpp -- libFuzzer target: any request to the score service's API, against a real SQLite store.
//
// The input is a request in lines: the method, the path, the query
// ("key=value&key=value", %XX decoded), the seconds the clock moves before
// it (on, so that posts age out of the day's list, or back, as a wall clock
// set right may), then the body. Checked on every input:
//   - the reply is JSON with one of the statuses the API names, an error
//     reply carries its "error" text, and 503 never comes from a healthy store;
//   - 201 only for a POST to /v1/scores whose body is a score by the rules
//     (checked here on its own, not by the service's code), and its ranks lie
//     between 1 and the number of scores stored, and while a list holds every
//     score of its period the rank is the new score's place in it;
//   - every list holds at most its limit, best first, with names by the rules
//     and the extra text "Stage N, Easy|Normal", and the list kept in the
//     cache is the one read from the store at that moment;
//   - the page is HTML in which no name becomes markup.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "server/score_api.h"
#include "server/score_store.h"

namespace {
using nlohmann::json;

void Require(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "score API check failed: %s\n", what);
    abort();
}

class DirectBackend : public ScoreBackend {
public:
    explicit DirectBackend(ScoreConnection& connection) : connection_(connection) {}
    bool Post(const NewScore& score, PostedRanks& ranks) override {
        std::vector<PostedRanks> out;
        if (!connection_.PostBatch({score}, kPostsPerMinute, out)) return false;
        ranks = out[0];
        if (ranks.rateLimitedSeconds == 0) ++stored;
        return true;
    }
    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override {
        return connection_.Top(period, limit, nowMs, out);
    }
    bool Newest(StoreMark& out) override { return connection_.Newest(out); }
    bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) override {
        return connection_.Replay(id, bytes, found);
    }
    static constexpr int kPostsPerMinute = 40;
    int64_t stored = 0;

private:
    ScoreConnection& connection_;
};

struct World {
    std::string dir;
    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<ScoreConnection> connection;
    std::unique_ptr<DirectBackend> backend;
    ListCache cache;
    int64_t nowMs = 1700000000000;
};

World& TheWorld() {
    static World* world = [] {
        auto* made = new World;
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/snufflewick-scores-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) abort();
        made->dir = pattern;
        made->store = MakeSqliteStore(made->dir + "/scores.sqlite");
        std::string error;
        made->connection = made->store->Open(error);
        if (!made->connection) {
            fprintf(stderr, "cannot open the store: %s\n", error.c_str());
            abort();
        }
        made->backend = std::make_unique<DirectBackend>(*made->connection);
        atexit([] {
            World& world = TheWorld();
            world.backend.reset();
            world.connection.reset();
            for (const char* file : {"/scores.sqlite", "/scores.sqlite-wal", "/scores.sqlite-shm"})
                unlink((world.dir + file).c_str());
            rmdir(world.dir.c_str());
        });
        return made;
    }();
    return *world;
}

std::string TakeLine(const std::string& input, size_t& at) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(at, end - at);
    at = end < input.size() ? end + 1 : end;
    return line;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> query;
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(at, end - at);
        size_t equals = pair.find('=');
        query.emplace_back(Decode(pair.substr(0, equals)),
                           equals == std::string::npos ? "" : Decode(pair.substr(equals + 1)));
        at = end + 1;
    }
    return query;
}

bool InRange(const json& value, int64_t low, int64_t high) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(high) &&
                                           value.get<uint64_t>() >= static_cast<uint64_t>(low);
    return value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high;
}

// The name rules in plain terms: a string that, blanks trimmed, has 1 to 20
// code points, none of them ';' or a control character.
bool NameByTheRules(const std::string& name) {
    size_t begin = name.find_first_not_of(" \t"), end = name.find_last_not_of(" \t");
    if (begin == std::string::npos) return false;
    std::string trimmed = name.substr(begin, end - begin + 1);
    std::u32string points;
    for (size_t i = 0; i < trimmed.size();) {
        unsigned char c = static_cast<unsigned char>(trimmed[i]);
        int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(trimmed[i + k]) & 0x3F);
        points += point;
        i += static_cast<size_t>(length);
    }
    if (points.size() > 20) return false;
    bool visible = false;
    for (char32_t point : points) {
        if (point == ';' || point < 0x20 || (point >= 0x7F && point <= 0x9F)) return false;
        if ((point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) || point == 0x200E ||
            point == 0x200F || point == 0x061C)
            return false;  // turns the text's direction
        // Spaces and marks that draw nothing: a name of these alone looks empty.
        const bool blank = point == ' ' || point == 0xA0 || point == 0xAD || point == 0x3000 || point == 0xFEFF ||
                           (point >= 0x2000 && point <= 0x200D) || point == 0x202F || point == 0x2060 ||
                           point == 0x3164 || point == 0x115F || point == 0x1160 || point == 0xFFA0;
        visible = visible || !blank;
    }
    return visible;
}

bool ScoreByTheRules(const std::string& body) {
    json object = json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return false;
    for (const char* field : {"name", "score", "stage", "difficulty"})
        if (!object.contains(field)) return false;
    return object["name"].is_string() && NameByTheRules(object["name"].get<std::string>()) &&
           InRange(object["score"], 1, kScoreCeiling) && InRange(object["stage"], 1, kStageCount) &&
           object["difficulty"].is_string() &&
           (object["difficulty"] == "easy" || object["difficulty"] == "normal");
}

void CheckList(const json& reply, const HttpRequest& request) {
    Require(reply.contains("period") && reply.contains("scores") && reply["scores"].is_array(), "list fields");
    const json& rows = reply["scores"];
    Require(rows.size() <= static_cast<size_t>(kTopListMax), "at most 100 rows");
    static const std::regex extra("Stage ([1-9]|[1-4][0-9]|50), (Easy|Normal)");
    int64_t previous = INT64_MAX;
    for (const json& row : rows) {
        const bool replayLink = row.contains("replay");
        Require(row.size() == (replayLink ? 6u : 5u) && row["id"].is_number_integer() && row["name"].is_string() &&
                    row["extra"].is_string() && row["when"].is_string(),
                "row fields");
        Require(!replayLink || row["replay"] == "/v1/replays/" + std::to_string(row["id"].get<int64_t>()),
                "a row's replay is its own");
        Require(NameByTheRules(row["name"].get<std::string>()), "stored names keep the rules");
        Require(std::regex_match(row["extra"].get<std::string>(), extra), "extra text");
        Require(InRange(row["score"], 1, kScoreCeiling) && row["score"].get<int64_t>() <= previous, "best first");
        previous = row["score"].get<int64_t>();
    }
    for (const auto& pair : request.query)
        if (pair.first == "limit") {
            Require(rows.size() <= static_cast<size_t>(std::atoi(pair.second.c_str())), "the limit holds");
            break;
        }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    HttpRequest request;
    request.method = TakeLine(input, at);
    request.path = TakeLine(input, at);
    request.query = ParseQuery(TakeLine(input, at));
    world.nowMs += std::strtoll(TakeLine(input, at).c_str(), nullptr, 10) % (3 * kDayMs / 1000) * 1000 + 1;
    request.body = input.substr(at);
    request.bodyTooLarge = request.body.size() > BodyLimitFor(request.path);  // as the HTTP side decides it
    if (request.bodyTooLarge) request.body.clear();
    request.clientAddress = size % 3 ? "127.0.0.1" : "::1";
    request.contentType = "application/json";

    ApiContext context{*world.backend, world.nowMs, &world.cache};
    // Most posts are claims, which reach the store; a posted replay is played again.
    context.trustClaims = true;
    int64_t storedBefore = world.backend->stored;
    HttpReply reply = HandleRequest(request, context);

    if (request.path == "/" && reply.status == 200) {
        Require(reply.body.rfind("<!DOCTYPE html>", 0) == 0, "the page is HTML");
        Require(reply.body.find("<script") == std::string::npos, "no name becomes markup on the page");
        ApiContext fresh{*world.backend, world.nowMs, nullptr};
        Require(HandleRequest(request, fresh).body == reply.body, "the cached page is the stored page");
        return 0;
    }
    json body = json::parse(reply.body, nullptr, false);
    Require(!body.is_discarded() && body.is_object(), "the reply is a JSON object");
    switch (reply.status) {
    case 200:
        if (request.path == "/v1/scores") {
            CheckList(body, request);
            // A list from the cache is the list the store gives now.
            ApiContext fresh{*world.backend, world.nowMs, nullptr};
            Require(HandleRequest(request, fresh).body == reply.body, "the cached list is the stored list");
        }
        break;
    case 201: {
        Require(request.method == "POST" && request.path == "/v1/scores", "201 only for posts");
        Require(ScoreByTheRules(request.body), "201 only for a score by the rules");
        Require(world.backend->stored == storedBefore + 1, "a 201 stored one score");
        int64_t all = body["rank_all"].get<int64_t>(), day = body["rank_day"].get<int64_t>();
        Require(all >= 1 && all <= world.backend->stored && day >= 1 && day <= all, "ranks in range");
        // While a list is short it holds every score of its period: the rank is then the new
        // score's place in it (the last of its equals).
        // The day is the store's: it never goes back behind the newest score.
        const int64_t score = json::parse(request.body)["score"].get<int64_t>();
        StoreMark mark;
        Require(world.connection->Newest(mark), "read the newest score");
        const int64_t now = std::max(world.nowMs, mark.newestPostedMs);
        for (Period period : {Period::AllTime, Period::Day}) {
            std::vector<StoredScore> rows;
            Require(world.connection->Top(period, kTopListMax, now, rows), "read back");
            if (rows.size() >= static_cast<size_t>(kTopListMax)) continue;
            int64_t place = 0;
            for (const StoredScore& row : rows) place += row.score >= score;
            Require(place == (period == Period::AllTime ? all : day), "the rank is the place in the list");
        }
        break;
    }
    case 400: case 404: case 405: case 413: case 415: case 429:
        Require(body.contains("error") && body["error"].is_string(), "an error says what is wrong");
        Require(world.backend->stored == storedBefore, "nothing stored on an error");
        break;
    default:
        Require(false, "a status the API does not give");
    }
    return 0;
}
