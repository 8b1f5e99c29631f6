// main.cpp -- snufflewick-scores: the online high-score service of the game.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/http_server.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"
#include "server/store_backend.h"

namespace {
constexpr int kDrainMs = 10000;  // the longest a request in flight holds up the end

struct Options {
    std::string listen = "127.0.0.1:8737";
    std::string db = "sqlite:scores.sqlite";
    // The 0 stands only for an absent option: ParseOptions accepts no --threads value below 1, and
    // main replaces it before use.
    int threads = 0;  // 0: one per CPU, at least 4
    int ratePerMinute = 30;
};

void PrintHelp(FILE* out) {
    fprintf(out,
            "Usage: snufflewick-scores [--listen HOST:PORT] [--db URL] [--threads N] [--rate-limit N]\n"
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
            "  --rate-limit N      posts one client address may make per minute; more get 429\n"
            "                      (default 30; 0 = no limit)\n"
            "  --help              this text\n"
            "\n"
            "API (JSON bodies):\n"
            "  GET  /v1/health                         200 {\"status\":\"ok\"}\n"
            "  POST /v1/scores  {\"name\",\"score\",\"stage\",\"difficulty\"}\n"
            "                                          201 {\"rank_all\":n,\"rank_day\":n}\n"
            "  GET  /v1/scores?period=all|day&limit=1..100\n"
            "                                          200 {\"period\",\"scores\":[{\"name\",\"score\",\"extra\",\"when\"}]}\n"
            "\n"
            "Logs one line per request to standard error; SIGTERM or SIGINT ends it after the\n"
            "requests in flight have been answered.\n");
}

// Accepts a whole decimal number from low to 1000000 and leaves out unchanged otherwise. "12x"
// fails on the leftover text, an empty string on the first test, and a number too big for long is
// clamped by strtol and so fails the upper bound.
bool ParseCount(const char* text, int low, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

// 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            PrintHelp(stdout);
            // Negative so that main can tell help from "go on" (0) and from an error (2); it turns
            // this into exit status 0.
            return -1;
        }
        const char* value = nullptr;
        size_t equals = option.find('=');
        // Without an equals sign the position is npos, and substr then yields the whole option.
        std::string name = option.substr(0, equals);
        if (equals != std::string::npos) {
            // Points into argv, past the equals sign. "--db=" therefore gives an empty value,
            // which is not the same as a missing one.
            value = argv[i] + equals + 1;
        } else if (i + 1 < argc) {
            // Steps over the value, so that the loop does not read it as an option.
            value = argv[++i];
        }
        bool known = name == "--listen" || name == "--db" || name == "--threads" || name == "--rate-limit";
        if (!known) {
            fprintf(stderr, "snufflewick-scores: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
        if (!value) {
            fprintf(stderr, "snufflewick-scores: %s needs a value (see --help)\n", name.c_str());
            return 2;
        }
        bool ok = true;
        if (name == "--listen") options.listen = value;
        if (name == "--db") options.db = value;
        if (name == "--threads") ok = ParseCount(value, 1, options.threads);
        // 0 is allowed here, unlike for threads, because it turns the limit off.
        if (name == "--rate-limit") ok = ParseCount(value, 0, options.ratePerMinute);
        if (!ok) {
            fprintf(stderr, "snufflewick-scores: %s wants a whole number, not '%s'\n", name.c_str(), value);
            return 2;
        }
    }
    return 0;
}

// Every idle connection is a file descriptor: allow as many as the system lets us.
void RaiseFileLimit() {
    rlimit limit;
    // Raises the soft limit to the hard one, which needs no privileges. A failure is ignored: the
    // service then runs with the limit it already had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}
}  // namespace

// Checks the options, opens the store, starts the server and sleeps until a signal asks it to end.
// Exit status 2 means a bad command line, 1 that the store or the address could not be opened, 0
// help or an orderly end.
int main(int argc, char** argv) {
    Options options;
    int parsed = ParseOptions(argc, argv, options);
    if (parsed != 0) return parsed < 0 ? 0 : parsed;
    std::string error;
    ListenAddress address;
    if (!ParseListenAddress(options.listen, address, error)) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 2;
    }
    // Declared before the backend and the server, so it is destroyed after both of them.
    std::unique_ptr<ScoreStore> store = MakeScoreStore(options.db, error);
    if (!store) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown; the minimum of 4 covers that
    // too.
    if (options.threads == 0) options.threads = std::max(4u, std::thread::hardware_concurrency());

    // The signals are taken by sigwait below, so every thread started from here on blocks them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    // Threads inherit the mask of the thread that creates them, so this has to come before the
    // backend and the server start theirs. Otherwise a signal could reach one of those threads and
    // kill the process instead of waking sigwait.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit();

    StoreBackend backend(*store);
    // Started before the server, because the very first request may already need the store.
    if (!backend.Start(error)) {
        fprintf(stderr, "snufflewick-scores: cannot open the %s store: %s\n", store->Kind(), error.c_str());
        return 1;
    }
    RateLimiter limiter(options.ratePerMinute);
    HttpServer server(backend, limiter);
    if (!server.Start(address, options.threads, error)) {
        fprintf(stderr, "snufflewick-scores: %s\n", error.c_str());
        return 1;
    }
    // Prints server.Port() rather than the requested port, so a start with port 0 shows where to
    // connect.
    fprintf(stderr, "snufflewick-scores: listening on %s:%d, %s store, %d threads, %d posts per address a minute\n",
            address.host.c_str(), server.Port(), store->Kind(), options.threads, options.ratePerMinute);
    fflush(stderr);

    int received = 0;
    // The main thread does nothing more until SIGTERM or SIGINT arrives; requests are served by
    // the server's threads.
    sigwait(&endSignals, &received);
    fprintf(stderr, "snufflewick-scores: %s: finishing the requests in flight\n", strsignal(received));
    server.StopAccepting();
    // The result is not needed: whether or not requests remain after 10 seconds, the shutdown goes
    // on.
    server.WaitIdle(kDrainMs);
    // Must come before server.Stop, since a post still suspended has to be resumed before the
    // daemon may be stopped.
    backend.Stop();  // answers every post it still holds
    // The posts just answered still have to be sent by the event loops, so they get a second wait
    // of up to 10 seconds; it ends at once when none are open.
    server.WaitIdle(kDrainMs);
    server.Stop();
    fprintf(stderr, "snufflewick-scores: stopped\n");
    return 0;
}
