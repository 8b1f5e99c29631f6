// level_api_fuzzer.cpp -- libFuzzer target: any request to the level API, against a real SQLite store.
//
// The input is a request in lines: the method, the path, the query
// ("key=value&key=value", %XX decoded), then the body (sent as JSON).
// Checked on every input:
//   - the reply is JSON with one of the statuses the API names, and an error
//     reply carries its "error" text;
//   - a level is stored (201) only when the text posted reads and keeps the
//     map rules (checked here with the reader and the rules), and it then
//     downloads as the very text posted;
//   - a list holds at most its limit, each row with its fields, newest first
//     or most played first.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "playfield/level_file.h"
#include "playfield/level_rules.h"
#include "server/level_api.h"
#include "server/level_store.h"

namespace {
using nlohmann::json;

// Aborting, where returning would let the run go on, makes libFuzzer stop and keep the input that
// broke the check. Unlike assert, it also works in builds with NDEBUG.
void Require(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "level API check failed: %s\n", what);
    abort();
}

// The level API reads nothing of the scores' store.
class NoScores : public ScoreBackend {
public:
    // Each call fails and leaves its output arguments untouched, so a route that came to depend on
    // scores would meet a failure, not made-up data.
    bool Post(const NewScore&, PostedRanks&) override { return false; }
    bool Top(Period, int, int64_t, std::vector<StoredScore>&) override { return false; }
    bool Newest(StoreMark&) override { return false; }
    bool Replay(int64_t, std::vector<uint8_t>&, bool&) override { return false; }
};

// What lasts from one input to the next. api.store borrows the object that store owns, so store
// has to stay open as long as requests are made. The clock starts at a fixed value and is moved by
// hand, so a run does not depend on the wall clock.
struct World {
    std::string dir;
    std::unique_ptr<LevelStore> store;
    LevelApi api;
    NoScores scores;
    int64_t nowMs = 1700000000000;
};

// Built on the first call and then shared, so levels stored by one input are still there for later
// ones, and a failing list may need the earlier inputs to show again. The object is held by a
// plain pointer and never deleted, so it still exists when the exit handler uses it.
World& TheWorld() {
    static World* world = [] {
        auto* made = new World;
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/snufflewick-levels-fuzz-XXXXXX";
        // mkdtemp writes the finished name over the X's in place, hence the pointer into the
        // string's own buffer.
        if (!mkdtemp(&pattern[0])) abort();
        made->dir = pattern;
        std::string error;
        made->store = LevelStore::Open("sqlite:" + made->dir + "/scores.sqlite", error);
        if (!made->store) {
            fprintf(stderr, "cannot open the store: %s\n", error.c_str());
            abort();
        }
        made->api.store = made->store.get();
        made->api.postsPerMinute = 0;
        atexit([] {
            World& world = TheWorld();
            // The store is closed before its files are unlinked, and rmdir comes last because it
            // removes only an empty directory.
            world.store.reset();
            for (const char* file : {"/scores.sqlite", "/scores.sqlite-wal", "/scores.sqlite-shm"})
                unlink((world.dir + file).c_str());
            rmdir(world.dir.c_str());
        });
        return made;
    }();
    return *world;
}

// Moves at past the newline, or to the end of the input. From "GET\n/x" the first call gives "GET"
// and sets at to 4, the second gives "/x" and sets it to 6, and further calls give "". at never
// passes the size, so substr cannot throw.
std::string TakeLine(const std::string& input, size_t& at) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(at, end - at);
    at = end < input.size() ? end + 1 : end;
    return line;
}

// Splits each pair at its first '=': "limit=5&sort" gives ("limit", "5") and ("sort", ""). Empty
// text gives no pairs, but a trailing '&' adds an empty one.
std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> query;
    size_t at = 0;
    while (!text.empty() && at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(at, end - at);
        size_t equals = pair.find('=');
        query.emplace_back(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
        at = end + 1;
    }
    return query;
}

// Runs both halves of a request at once: the first either answers directly or hands back a read
// step, which is called here while context is still alive. When routed comes back false the reply
// is only a placeholder.
HttpReply Ask(World& world, const HttpRequest& request, bool& routed) {
    ApiContext context{world.scores, world.nowMs};
    ApiStep step;
    routed = BeginLevelRequest(world.api, request, context, step);
    if (!routed) return HttpReply{};
    return step.next == ApiStep::Next::Read ? step.read(context) : step.reply;
}

// find gives end() for anything but an object, so a body that did not parse is simply false. The
// rules run only on a level that was read.
bool LevelKeepsTheRules(const json& body) {
    auto text = body.find("level");
    if (text == body.end() || !text->is_string()) return false;
    LevelFile level;
    std::string error;
    return ReadLevelText(text->get<std::string>(), "level", &level, &error) && CheckLevelRules(level).empty();
}

void CheckList(const json& reply, const HttpRequest& request) {
    size_t limit = 100;
    for (const auto& pair : request.query)
        if (pair.first == "limit") limit = static_cast<size_t>(std::atoi(pair.second.c_str()));
    Require(reply.contains("levels") && reply["levels"].is_array(), "a list has its levels");
    const json& levels = reply["levels"];
    Require(levels.size() <= limit, "a list holds at most its limit");
    const bool byPlays = reply.value("sort", "") == "plays";
    for (size_t i = 0; i < levels.size(); ++i) {
        for (const char* field : {"id", "name", "author", "plays", "best", "when"})
            Require(levels[i].contains(field), "a listed level has every field");
        if (i == 0) continue;
        const json& before = levels[i - 1];
        // Equal play counts may stand side by side, but ids must strictly fall, so a level listed
        // twice in a row fails too.
        if (byPlays)
            Require(before["plays"].get<int64_t>() >= levels[i]["plays"].get<int64_t>(), "most played first");
        else
            Require(before["id"].get<int64_t>() > levels[i]["id"].get<int64_t>(), "newest first");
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
    request.body = input.substr(at);
    request.contentType = "application/json";
    request.clientAddress = "192.0.2.7";
    world.nowMs += 1000;
    bool routed = false;
    HttpReply reply = Ask(world, request, routed);
    if (!routed) return 0;
    const int status = reply.status;
    // No 5xx status is accepted, so a reply reporting a server failure also ends the run.
    Require(status == 200 || status == 201 || status == 400 || status == 404 || status == 405 || status == 413 ||
                status == 415 || status == 422,
            "the status is one the API names");
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // fails the next check.
    json body = json::parse(reply.body, nullptr, false);
    Require(body.is_object(), "the reply is a JSON object");
    if (status >= 400) Require(body.contains("error") && body["error"].is_string(), "an error says what is wrong");
    if (status == 405) Require(!reply.allow.empty(), "405 names the methods");
    const bool postsALevel = request.method == "POST" && (request.path == "/v1/levels" || request.path == "/v1/levels/");
    if (status == 201 && postsALevel) {
        json posted = json::parse(request.body, nullptr, false);
        Require(LevelKeepsTheRules(posted), "only a level that reads and keeps the rules is stored");
        HttpRequest get;
        get.method = "GET";
        get.path = "/v1/levels/" + std::to_string(body["id"].get<int64_t>());
        HttpReply download = Ask(world, get, routed);
        Require(download.status == 200, "a stored level downloads");
        // The parsed strings are compared, so different JSON escaping of the same text does not
        // matter.
        Require(json::parse(download.body)["level"] == posted["level"], "it downloads as the text posted");
    }
    if (status == 200 && request.method == "GET" && (request.path == "/v1/levels" || request.path == "/v1/levels/"))
        CheckList(body, request);
    return 0;
}
