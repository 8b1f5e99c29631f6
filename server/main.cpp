// main.cpp -- snufflewick-scores: the online high-score service of the game, and its moderators' tool.
#include <getopt.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "server/http_server.h"
#include "server/level_api.h"
#include "server/level_store.h"
#include "server/score_store.h"
#include "server/store_backend.h"

namespace {
constexpr int kDrainMs = 10000;  // the longest a request in flight holds up the end
// Descriptors kept back from the connection cap: the store's files and
// sockets, the log, and the event loops' own.
constexpr unsigned kReservedDescriptors = 256;

// A 0 means two different things here. For threads, workers and maxConnections it stands for a
// value main works out at start; for ratePerMinute and maxPerAddress it switches the limit off.
// ParseOptions therefore accepts 0 only for those last two, and the first three reach 0 only by
// being left out.
struct Options {
    std::string listen = "127.0.0.1:8737";
    std::string db = "sqlite:scores.sqlite";
    int threads = 0;  // 0: one per CPU, at least 4
    int workers = 0;  // 0: as many as threads
    int ratePerMinute = 30;
    int maxConnections = 0;  // 0: as many as the descriptor limit allows
    int maxPerAddress = 64;
    int maxQueuedPosts = 4096;
    int checksPerNetwork = 2;
    bool trustClaims = false;
    // Held in the form CanonicalAddress gives, not as typed, and as a set, so naming the same
    // proxy twice is harmless.
    std::set<std::string> trustedProxies;
};

// The defaults in this text are written out by hand (30, 64, 4096, 2 and the admin list's 50), so
// changing one in Options or Admin means changing it here as well. Both the service and the admin
// tool print it to standard output.
void PrintHelp(FILE* out) {
    fprintf(out,
            "Usage: snufflewick-scores [--listen HOST:PORT] [--db URL] [--threads N] [--workers N]\n"
            "                          [--rate-limit N] [--trusted-proxy ADDR]... [--max-connections N]\n"
            "                          [--max-connections-per-address N] [--max-queued-posts N]\n"
            "                          [--checks-per-network N] [--trust-claims]\n"
            "       snufflewick-scores admin --db URL list [N] | hide ID | unhide ID\n"
            "       snufflewick-scores admin --db URL list-levels [N] | hide-level ID | unhide-level ID\n"
            "\n"
            "The online high-score service of Snufflewick: the game posts its high scores here and\n"
            "reads the best 100 of all time and of the last 24 hours.\n"
            "\n"
            "  --listen HOST:PORT  address to serve HTTP on (default 127.0.0.1:8737; port 0 picks a\n"
            "                      free one; [::1]:PORT for IPv6)\n"
            "  --db URL            where the scores are kept (default sqlite:scores.sqlite):\n"
            "                        sqlite:PATH          an SQLite file, created on first start\n"
            "                        postgresql://USER@HOST:PORT/DATABASE?...\n"
            "                                             a PostgreSQL database that any number of\n"
            "                                             service processes may share\n"
            "  --threads N         HTTP event-loop threads (default: one per CPU, at least 4)\n"
            "  --workers N         store worker threads, each with a read connection (default: as\n"
            "                      many as --threads)\n"
            "  --rate-limit N      posts one network (an IPv4 /24, an IPv6 /64) may make per minute,\n"
            "                      counted in the store for every service sharing it; more get 429\n"
            "                      (default 30; 0 = no limit)\n"
            "  --trusted-proxy ADDR\n"
            "                      a reverse proxy in front (repeatable): for connections from ADDR\n"
            "                      the client is the last address in X-Forwarded-For that is not a\n"
            "                      trusted proxy; the header is ignored from anyone else\n"
            "  --max-connections N open connections in all (default: the descriptor limit less 256)\n"
            "  --max-connections-per-address N\n"
            "                      open connections from one client address (default 64; 0 = no\n"
            "                      cap; trusted proxies have none)\n"
            "  --max-queued-posts N posts waiting for the store at most; more get 503 with\n"
            "                      Retry-After (default 4096)\n"
            "  --checks-per-network N\n"
            "                      posted replays one network may have waiting for or in checking\n"
            "                      at once; more get 429 (default 2)\n"
            "  --trust-claims      also take posts without a replay, on the client's word (a private\n"
            "                      table; anyone can then post any score)\n"
            "  --help              this text\n"
            "\n"
            "API (JSON bodies; posts as Content-Type: application/json):\n"
            "  GET  /                                  200 an HTML page of both lists\n"
            "  GET  /v1/health                         200 {\"status\":\"ok\",\"store\":KIND}, 503 when the\n"
            "                                          store cannot read or write\n"
            "  POST /v1/scores  {\"name\",\"replay\": base64 of the .snreplay file[,\"score\"]}\n"
            "                                          201 {\"rank_all\",\"rank_day\",\"score\",\"stage\",\n"
            "                                          \"difficulty\",\"id\"} as the replay proves them;\n"
            "                                          422 {\"error\"} when it does not check\n"
            "  GET  /v1/scores?period=all|day&limit=1..100\n"
            "                                          200 {\"period\",\"scores\":[{\"id\",\"name\",\"score\",\n"
            "                                          \"extra\",\"when\",\"replay\"}]}\n"
            "  GET  /v1/replays/ID                     200 the replay file posted with score ID\n"
            "  POST /v1/levels  {\"name\",\"author\",\"level\",\"replay\"}   201 {\"id\":n}\n"
            "  GET  /v1/levels?sort=new|plays&limit=1..100   GET /v1/levels/ID\n"
            "  POST /v1/levels/ID/scores {\"name\",\"replay\"}  GET /v1/levels/ID/scores\n"
            "                                          shared levels, each posted with a replay that\n"
            "                                          wins it\n"
            "\n"
            "admin: list shows the newest N scores (default 50) with their ids, hidden ones too;\n"
            "hide takes a score out of both lists and every rank, unhide puts it back;\n"
            "list-levels, hide-level and unhide-level do the same for shared levels.\n"
            "\n"
            "Logs one line per request to standard error; SIGTERM or SIGINT ends it after the\n"
            "requests in flight have been answered.\n");
}

// Takes a whole decimal number from low to 1000000. Text that is empty or has anything after the
// digits is refused: "12x" stops at the x, so *end is not 0. A number too big for long comes back
// from strtol as the largest long and fails the upper bound. On refusal out is not touched, so a
// default already in it stays.
bool ParseCount(const char* text, int low, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

// getopt_long's own messages name the program and the option; this says where to look.
int Usage() {
    // Status 2 stands for a wrong command line and 1 for something that failed while running; the
    // rest of the program keeps to this.
    fprintf(stderr, "snufflewick-scores: see --help\n");
    return 2;
}

int WantsNumber(const char* option, const char* value) {
    fprintf(stderr, "snufflewick-scores: --%s wants a whole number, not '%s'\n", option, value);
    return 2;
}

// 0 to go on, -1 to end at once with status 0, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    // The values start at 1 and follow the order of kOptions, so kOptions[code - 1] is the entry
    // for a code: kRate is 5 and entry 4 is "rate-limit". A new option has to go into the same
    // place in both lists, with kHelp staying last. The numbers also stay well below the
    // characters 'h' and '?', which getopt_long can return too.
    enum { kListen = 1, kDb, kThreads, kWorkers, kRate, kProxy, kMaxConnections, kPerAddress, kQueue, kChecks, kTrust, kHelp };
    static const option kOptions[] = {
        {"listen", required_argument, nullptr, kListen},
        {"db", required_argument, nullptr, kDb},
        {"threads", required_argument, nullptr, kThreads},
        {"workers", required_argument, nullptr, kWorkers},
        {"rate-limit", required_argument, nullptr, kRate},
        {"trusted-proxy", required_argument, nullptr, kProxy},
        {"max-connections", required_argument, nullptr, kMaxConnections},
        {"max-connections-per-address", required_argument, nullptr, kPerAddress},
        {"max-queued-posts", required_argument, nullptr, kQueue},
        {"checks-per-network", required_argument, nullptr, kChecks},
        {"trust-claims", no_argument, nullptr, kTrust},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };
    optind = 1;
    int code;
    // The leading + stops the scan at the first word that is not an option instead of moving such
    // words to the end, so a stray word is left at optind for the check below the loop.
    while ((code = getopt_long(argc, argv, "+h", kOptions, nullptr)) != -1) {
        // Used in the number messages only. The range test keeps the '?' of an unknown option and
        // the 'h' of -h from indexing past the table.
        const char* name = code > 0 && code < kHelp ? kOptions[code - 1].name : "";
        switch (code) {
        case kListen: options.listen = optarg; break;
        case kDb: options.db = optarg; break;
        case kThreads:
            if (!ParseCount(optarg, 1, options.threads)) return WantsNumber(name, optarg);
            break;
        case kWorkers:
            if (!ParseCount(optarg, 1, options.workers)) return WantsNumber(name, optarg);
            break;
        case kRate:
            if (!ParseCount(optarg, 0, options.ratePerMinute)) return WantsNumber(name, optarg);
            break;
        case kMaxConnections:
            if (!ParseCount(optarg, 1, options.maxConnections)) return WantsNumber(name, optarg);
            break;
        case kPerAddress:
            if (!ParseCount(optarg, 0, options.maxPerAddress)) return WantsNumber(name, optarg);
            break;
        case kQueue:
            if (!ParseCount(optarg, 1, options.maxQueuedPosts)) return WantsNumber(name, optarg);
            break;
        case kChecks:
            if (!ParseCount(optarg, 1, options.checksPerNetwork)) return WantsNumber(name, optarg);
            break;
        case kTrust: options.trustClaims = true; break;
        case kProxy: {
            // An empty result means the text is not an address. Nothing is resolved by name here,
            // so a host name ends in the message below.
            std::string address = CanonicalAddress(optarg);
            if (address.empty()) {
                fprintf(stderr, "snufflewick-scores: --trusted-proxy wants an IPv4 or IPv6 address, not '%s'\n",
                        optarg);
                return 2;
            }
            options.trustedProxies.insert(address);
            break;
        }
        case kHelp:
        // The -1 tells main to end with status 0, which a plain 0 could not do since that means go
        // on.
        case 'h': PrintHelp(stdout); return -1;
        // An unknown option or a missing value lands here, after getopt_long has printed its own
        // message.
        default: return Usage();
        }
    }
    // The service takes options only, so a leftover word is an error. This also catches options
    // that follow such a word, since the scan stopped there.
    if (optind < argc) {
        fprintf(stderr, "snufflewick-scores: unexpected argument '%s' (see --help)\n", argv[optind]);
        return 2;
    }
    return 0;
}

// Every idle connection is a file descriptor: allow as many as the system lets us.
rlim_t RaiseFileLimit() {
    rlimit limit;
    // When the limit cannot be read, 1024 is assumed, a common soft limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit as far as the hard one without special rights.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again because setrlimit may be refused; main sizes the connection cap from the
        // result, so it has to be the limit really in force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

// admin list-levels [N] | hide-level ID | unhide-level ID
int AdminLevels(const std::string& db, const std::string& command, int number) {
    std::string error;
    // Opening makes the level tables if they are missing, so the tool also works on a database
    // that no service has used for levels yet.
    std::unique_ptr<LevelStore> store = LevelStore::Open(db, error);
    if (!store) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 1;
    }
    if (command == "list-levels") {
        std::vector<SharedLevel> rows;
        // Recent, not List, so that hidden levels are shown and their ids can be found for
        // unhide-level.
        if (!store->Recent(number, rows)) {
            fprintf(stderr, "snufflewick-scores: %s\n", store->Error().c_str());
            return 1;
        }
        printf("%-10s %-20s %6s %8s %-6s %s\n", "ID", "POSTED", "PLAYS", "BEST", "SHOWN", "NAME / AUTHOR");
        for (const SharedLevel& row : rows) {
            auto quoted = [](const std::string& text) {
                // Dumped as JSON, a line break in a posted name comes out as \n inside the quotes
                // and cannot break the table. The replace handler matters for bytes that are not
                // valid UTF-8, on which dump would throw by default.
                return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            };
            printf("%-10lld %-20s %6lld %8lld %-6s %s / %s\n", static_cast<long long>(row.id),
                   IsoTimeUtc(row.postedMs).c_str(), static_cast<long long>(row.plays),
                   static_cast<long long>(row.bestScore), row.hidden ? "hidden" : "yes", quoted(row.name).c_str(),
                   quoted(row.author).c_str());
        }
        return 0;
    }
    bool found = false;
    // Admin has already refused other commands, so whatever is neither list-levels nor hide-level
    // is unhide-level.
    const bool hide = command == "hide-level";
    if (!store->SetHidden(number, hide, found)) {
        fprintf(stderr, "snufflewick-scores: %s\n", store->Error().c_str());
        return 1;
    }
    // The store reports found for any level with this id, whatever its state was, so hiding one
    // that is already hidden succeeds and only an unknown id ends here.
    if (!found) {
        fprintf(stderr, "snufflewick-scores: no level has the id %d\n", number);
        return 1;
    }
    printf("level %d is %s\n", number, hide ? "hidden" : "shown");
    return 0;
}

// snufflewick-scores admin --db URL list [N] | hide ID | unhide ID | list-levels [N] | hide-level ID | unhide-level ID
int Admin(int argc, char** argv) {
    static const option kOptions[] = {
        {"db", required_argument, nullptr, 'd'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string db;
    optind = 1;
    int code;
    // Again the + matters: the scan stops at the command, which leaves the command and its value
    // at optind and optind + 1. The --db option has to come before them.
    while ((code = getopt_long(argc, argv, "+h", kOptions, nullptr)) != -1) {
        if (code == 'd') {
            db = optarg;
        } else if (code == 'h') {
            PrintHelp(stdout);
            return 0;
        } else {
            return Usage();
        }
    }
    std::string command = optind < argc ? argv[optind] : "";
    // Null when the command is the last word; list and list-levels may do without a value.
    const char* value = optind + 1 < argc ? argv[optind + 1] : nullptr;
    const bool levels = command == "list-levels" || command == "hide-level" || command == "unhide-level";
    const bool takesId = command == "hide" || command == "unhide" || command == "hide-level" ||
                         command == "unhide-level";
    // The last test refuses anything after the value. For "admin --db URL hide 5" argc is 5 and
    // optind is 3, so 3 + 2 < 5 is false and it passes; one more word makes argc 6 and it is
    // refused.
    if (db.empty() || !(command == "list" || command == "list-levels" || takesId) || (takesId && !value) ||
        optind + 2 < argc) {
        fprintf(stderr,
                "snufflewick-scores: admin wants --db URL and list [N], hide ID, unhide ID, list-levels [N], "
                "hide-level ID or unhide-level ID\n");
        return 2;
    }
    // The default applies to the two list commands only. The commands that take an id were refused
    // above when they had no value, so 50 can never be taken for an id.
    int number = 50;
    if (value && !ParseCount(value, 1, number)) return WantsNumber(command.c_str(), value);
    std::string error;
    // Levels have their own store class over the same database URL, so they branch off before the
    // score store is made.
    if (levels) return AdminLevels(db, command, number);
    std::unique_ptr<ScoreStore> store = MakeScoreStore(db, error);
    // One check below covers both steps, since without a store the connection is null as well. The
    // connection is declared after the store and so is destroyed before it.
    std::unique_ptr<ScoreConnection> connection = store ? store->Open(error, OpenFor::Writing) : nullptr;
    if (!connection) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 1;
    }
    if (command == "list") {
        std::vector<StoredScore> rows;
        if (!connection->Recent(number, rows)) {
            fprintf(stderr, "snufflewick-scores: %s\n", connection->Error().c_str());
            return 1;
        }
        printf("%-10s %-20s %8s %5s %-10s %-6s %s\n", "ID", "POSTED", "SCORE", "STAGE", "DIFFICULTY", "SHOWN",
               "NAME");
        for (const StoredScore& row : rows) {
            // The name as a JSON string: whatever it holds, one line of text.
            std::string name = nlohmann::json(row.name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            printf("%-10lld %-20s %8lld %5d %-10s %-6s %s\n", static_cast<long long>(row.id),
                   IsoTimeUtc(row.postedMs).c_str(), static_cast<long long>(row.score), row.stage,
                   DifficultyName(row.difficulty), row.hidden ? "hidden" : "yes", name.c_str());
        }
        return 0;
    }
    bool found = false;
    // Only hide and unhide get this far, so comparing with "hide" is enough to tell them apart.
    if (!connection->SetHidden(number, command == "hide", found)) {
        fprintf(stderr, "snufflewick-scores: %s\n", connection->Error().c_str());
        return 1;
    }
    if (!found) {
        fprintf(stderr, "snufflewick-scores: no score has the id %d\n", number);
        return 1;
    }
    printf("score %d is %s\n", number, command == "hide" ? "hidden" : "shown");
    return 0;
}
}  // namespace

// Statuses: 0 after an orderly end or --help, 2 for options that cannot be used, 1 for a failure
// while starting, running or stopping. The objects are declared in the order they depend on one
// another, store, backend, level store, then server, so they are destroyed the other way round and
// the server goes first.
int main(int argc, char** argv) {
    // Shifting by one puts the word admin where the program name would be, so getopt_long skips it
    // and starts at the tool's own options.
    if (argc > 1 && std::strcmp(argv[1], "admin") == 0) return Admin(argc - 1, argv + 1);
    Options options;
    int parsed = ParseOptions(argc, argv, options);
    // -1 is the help case and becomes status 0; anything else that is not 0 is already an exit
    // status.
    if (parsed != 0) return parsed < 0 ? 0 : parsed;
    std::string error;
    ListenAddress address;
    // Checked before a store is made, so a mistyped address ends the program without touching the
    // database.
    if (!ParseListenAddress(options.listen, address, error)) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<ScoreStore> store = MakeScoreStore(options.db, error);
    if (!store) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 2;
    }
    // hardware_concurrency may return 0 when it does not know, and the minimum of 4 covers that
    // case too: 2 CPUs give 4 threads, 8 give 8.
    if (options.threads == 0) options.threads = static_cast<int>(std::max(4u, std::thread::hardware_concurrency()));
    // Has to come after the line above, as it copies the number worked out there.
    if (options.workers == 0) options.workers = options.threads;

    // The signals are taken by sigwait below, so every thread started from here on blocks them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    // A new thread inherits the mask of the thread that creates it, so this has to stay ahead of
    // backend.Start and server.Start. A thread with the signals unblocked could receive SIGTERM
    // itself, and the process would die without finishing its requests.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);
    const rlim_t descriptors = RaiseFileLimit();
    // Each worker adds 4 descriptors to the fixed reserve: with 4 workers it is 256 + 16 = 272.
    const unsigned reserve = kReservedDescriptors + 4u * static_cast<unsigned>(options.workers);
    // With a limit of 1024 and a reserve of 272, 752 connections fit. The comparison comes before
    // the subtraction because these are unsigned numbers: a limit of 256 less 272 would wrap round
    // to a huge value, so small limits get a flat 16.
    const unsigned fit = descriptors > reserve + 16 ? static_cast<unsigned>(descriptors) - reserve : 16u;
    HttpSettings http;
    http.threads = options.threads;
    // --max-connections can only lower the cap. Asking for 5000 where 752 fit gives 752, and no
    // message says so except the start line, which prints the number in use.
    http.maxConnections = options.maxConnections > 0 ? std::min(fit, static_cast<unsigned>(options.maxConnections)) : fit;
    http.maxPerAddress = static_cast<unsigned>(options.maxPerAddress);
    http.trustedProxies = options.trustedProxies;
    http.checksPerNetwork = options.checksPerNetwork;
    http.trustClaims = options.trustClaims;

    BackendSettings storeSettings;
    storeSettings.workers = options.workers;
    storeSettings.postsPerMinute = options.ratePerMinute;
    storeSettings.maxQueuedPosts = static_cast<size_t>(options.maxQueuedPosts);
    // Holds on to the store made above, which therefore has to live as long as the backend does.
    StoreBackend backend(*store, storeSettings);
    if (!backend.Start(error)) {
        fprintf(stderr, "snufflewick-scores: cannot open the %s store: %s\n", store->Kind(), error.c_str());
        return 1;
    }
    // Shared levels live beside the scores; a store that cannot keep them
    // answers their requests 503 and serves the scores as before.
    std::unique_ptr<LevelStore> levelStore = LevelStore::Open(options.db, error);
    // Not fatal: levelStore stays null and the start goes on.
    if (!levelStore) fprintf(stderr, "snufflewick-scores: no shared levels: %s\n", error.c_str());
    LevelApi levelApi;
    // A plain pointer, null when there is no level store. levelStore keeps the ownership until
    // main returns, after the server has stopped.
    levelApi.store = levelStore.get();
    // The same figure the scores use, since both kinds of post count in rate_posts; a different
    // one here would make the limit depend on which kind came last.
    levelApi.postsPerMinute = options.ratePerMinute;
    // Comes before server.Start, so no request can arrive ahead of it.
    ServeLevels(levelApi);
    HttpServer server(backend, http);
    if (!server.Start(address, error)) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 1;
    }
    // Prints the values in use and not those asked for. The port comes from the server because
    // port 0 lets the system pick one, and this line is then where to read it.
    fprintf(stderr,
            "snufflewick-scores: listening on %s:%d, %s store, %d threads, %d store workers, %d posts per network "
            "a minute, %u connections (%u per address), %zu trusted proxies\n",
            address.host.c_str(), server.Port(), store->Kind(), options.threads, options.workers,
            options.ratePerMinute, http.maxConnections, http.maxPerAddress, http.trustedProxies.size());
    fflush(stderr);

    int received = 0;
    // Main waits here for the whole life of the service. sigwait takes a pending signal without a
    // handler, so the code after it is ordinary code, free to lock and print, which a handler
    // could not do.
    sigwait(&endSignals, &received);
    fprintf(stderr, "snufflewick-scores: %s: finishing the requests in flight\n", strsignal(received));
    // New connections are shut out first; otherwise fresh requests could keep the server from ever
    // becoming idle.
    server.StopAccepting();
    server.WaitIdle(kDrainMs);
    // Answers every post it still holds; a store that does not answer is not waited for long.
    if (!backend.Stop(kDrainMs)) {
        // The backend gave up after its wait, and this short one gives the last 503 answers time
        // to leave. If each wait takes its full time, this path ends after about 10 + 10 + 1 = 21
        // seconds.
        server.WaitIdle(1000);
        fprintf(stderr, "snufflewick-scores: stopped; the store did not answer, and what it held was answered 503\n");
        fflush(stderr);
        // _exit runs no destructors and flushes no stdio buffers, which is why the flush stands
        // before it.
        _exit(1);  // the threads stuck in the store are not waited for
    }
    // A second wait, because stopping the backend has just answered the posts it held, and those
    // answers still have to reach their clients before the server is stopped.
    server.WaitIdle(kDrainMs);
    server.Stop();
    fprintf(stderr, "snufflewick-scores: stopped\n");
    return 0;
}
