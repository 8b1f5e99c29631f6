// http_server.h -- the score service's HTTP side: libmicrohttpd's event loops in a pool of threads.
#ifndef SNUFFLEWICK_SERVER_HTTP_SERVER_H
#define SNUFFLEWICK_SERVER_HTTP_SERVER_H

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/score_api.h"

struct MHD_Daemon;
struct ConnectionState;

struct ListenAddress {
    std::string host;
    int port = 0;
};

// "HOST:PORT", "[V6ADDRESS]:PORT"; false with a message when it is not one.
bool ParseListenAddress(const std::string& text, ListenAddress& out, std::string& error);

// A numeric IPv4 or IPv6 address written the one way the service compares
// them (an IPv4 address mapped into IPv6 as plain IPv4); "" when it is none.
std::string CanonicalAddress(const std::string& text);

// The client a request comes from: the connection's own address, unless that
// is a trusted proxy; then the last address in X-Forwarded-For that is not one
// (the proxy appends the address it was reached from), or the proxy's own
// when the header names none that can be read.
std::string ClientBehindProxies(const std::string& peer, const std::string& forwardedFor,
                                const std::set<std::string>& trustedProxies);

// Escapes a field for a log line: control bytes, bytes past ASCII, '"' and
// '\' as \xHH, so a line is one line of plain text whatever a client sent.
std::string LogField(const std::string& text, size_t maxBytes = 200);

struct HttpSettings {
    int threads = 4;
    unsigned maxConnections = 1000;       // all connections; past it new ones are closed at once
    unsigned maxPerAddress = 64;          // from one client address (never for a trusted proxy)
    std::set<std::string> trustedProxies; // canonical addresses
    const PostCheck* postCheck = nullptr; // run on the store workers before a post is stored
    int checksPerNetwork = 2;             // replays one network may have waiting for or in checking
    bool trustClaims = false;             // posts without a replay are taken on the client's word
};

class HttpServer {
public:
    HttpServer(ScoreBackend& backend, HttpSettings settings) : backend_(backend), settings_(std::move(settings)) {}
    ~HttpServer();
    // Listens and serves in the settings' event-loop threads; the port
    // actually bound (for port 0) is then Port().
    bool Start(const ListenAddress& address, std::string& error);
    int Port() const { return port_; }
    // Ending: no new connections, and "Connection: close" on every reply.
    void StopAccepting();
    // Waits up to maxWaitMs for the requests in flight to be answered; false
    // when some are still open.
    bool WaitIdle(int maxWaitMs);
    // Ends every thread and closes every connection. Posts still waiting for
    // the store must have been answered first (the store's writer stopped).
    void Stop();

    // For the event loops (static callbacks in http_server.cpp).
    ScoreBackend& backend_;
    const HttpSettings settings_;
    std::atomic<int> inFlight_{0};
    std::atomic<bool> draining_{false};
    ListCache cache_;
    CheckBudget checks_{settings_.checksPerNetwork};

    // Every open connection, for the per-address cap and the deadlines.
    std::mutex connectionsMutex_;
    std::unordered_set<ConnectionState*> connections_;
    std::map<std::string, unsigned> perAddress_;
    unsigned openConnections_ = 0;
    // One line a second per address about refused connections, not one each.
    std::map<std::string, std::pair<int64_t, unsigned>> refusals_;

private:
    void ReaperLoop();

    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::thread reaper_;
    std::mutex reaperMutex_;
    std::condition_variable reaperWake_;
    bool reaperStop_ = false;
};

#endif
