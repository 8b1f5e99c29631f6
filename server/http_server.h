// http_server.h -- the score service's HTTP side: libmicrohttpd's event loops in a pool of threads.
#ifndef SNUFFLEWICK_SERVER_HTTP_SERVER_H
#define SNUFFLEWICK_SERVER_HTTP_SERVER_H

#include <atomic>
#include <string>

#include "server/score_api.h"

class RateLimiter;
struct MHD_Daemon;

struct ListenAddress {
    std::string host;
    int port = 0;
};

// "HOST:PORT", "[V6ADDRESS]:PORT"; false with a message when it is not one.
bool ParseListenAddress(const std::string& text, ListenAddress& out, std::string& error);

class HttpServer {
public:
    HttpServer(ScoreBackend& backend, RateLimiter& limiter) : backend_(backend), limiter_(limiter) {}
    ~HttpServer();
    // Listens and serves in `threads` event-loop threads; the port actually
    // bound (for port 0) is then Port().
    bool Start(const ListenAddress& address, int threads, std::string& error);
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
    RateLimiter& limiter_;
    std::atomic<int> inFlight_{0};
    std::atomic<bool> draining_{false};
    ListCache cache_;

private:
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
};

#endif
