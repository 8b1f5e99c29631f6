// http_stub.h -- a tiny HTTP/1.1 listener on loopback that answers as a test tells it.
//
// For the cases a real score service never shows: garbage, an answer that
// comes too late or never, a body without end. Each connection gets one
// answer and is closed.
//
//     HttpStub stub;                        // listens on 127.0.0.1:<free port>
//     stub.Answer(200, "{\"scores\":[]}");  // every request gets this
//     ... a client asks stub.BaseUrl() ...
//     stub.Requests()                       // "GET /v1/scores?period=all&limit=100", ...
//
// Hold() keeps every answer back until Release() (or the stub's end), so a
// test can act while a request is in flight; WaitForRequests(n) waits until n
// requests have arrived.
#ifndef SNUFFLEWICK_TESTS_SUPPORT_HTTP_STUB_H
#define SNUFFLEWICK_TESTS_SUPPORT_HTTP_STUB_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpStub {
public:
    HttpStub();
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Every later request gets this status and body.
    void Answer(int status, const std::string& body);
    // A body of this many bytes, sent in pieces for as long as the client reads.
    void AnswerEndlessly(size_t bytes);
    // Closes each connection without a word once the request has arrived.
    void HangUp();
    void Hold();
    void Release();

    // "METHOD target" of each request so far, and the bodies, in order.
    std::vector<std::string> Requests() const;
    std::vector<std::string> Bodies() const;
    // True once n requests have arrived, false after timeoutMs.
    bool WaitForRequests(size_t n, int timeoutMs = 10000) const;

    // A loopback port nothing listens on (bound, then closed again).
    static int UnusedPort();

private:
    void Serve();
    void Handle(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int status_ = 200;
    std::string body_;
    size_t endlessBytes_ = 0;
    bool hangUp_ = false;
    bool held_ = false;
    std::vector<std::string> requests_;
    std::vector<std::string> bodies_;
};

#endif
