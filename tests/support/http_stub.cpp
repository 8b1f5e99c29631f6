// http_stub.cpp -- the scripted loopback listener: one thread, one connection at a time.
#include "tests/support/http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {
// A background thread accepts loopback connections one at a time, records each request and sends
// back whatever reply the test has set. The test's thread and the serving thread share the reply
// settings, the hold flag and the recorded requests under mutex_, with changed_ signalling both
// new requests and releases. Handle records a request before it waits on the hold and picks the
// reply only afterwards, so a test can hold a request, see it arrive, change the answer and then
// release it.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// After a bind to port 0 this is how the port chosen by the system is learned.
int PortOf(int socketFd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// One send may take only part of the data, so it loops. MSG_NOSIGNAL turns a client that has gone
// into a false result instead of a SIGPIPE that would kill the test process.
bool SendAll(int connection, const char* data, size_t size) {
    while (size > 0) {
        ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 429: return "Too Many Requests";
    default: return "Status";
    }
}
}  // namespace

HttpStub::HttpStub() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
        std::abort();  // a test machine without loopback sockets cannot run these tests
    }
    port_ = PortOf(listener_);
    // Started last, because Serve uses listener_ at once.
    thread_ = std::thread([this] { Serve(); });
}

HttpStub::~HttpStub() {
    // Set before Release, whose notification wakes a held Handle. The listener is closed only
    // after the join, since Serve polls it until it ends.
    stopping_ = true;
    Release();
    thread_.join();
    close(listener_);
}

void HttpStub::Answer(int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = body;
    endlessBytes_ = 0;
    hangUp_ = false;
}

// The status from the last Answer still applies; only the body is replaced, until the next Answer
// resets the count.
void HttpStub::AnswerEndlessly(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    endlessBytes_ = bytes;
    hangUp_ = false;
}

void HttpStub::HangUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    hangUp_ = true;
}

void HttpStub::Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void HttpStub::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

std::vector<std::string> HttpStub::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> HttpStub::Bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
}

bool HttpStub::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

// The socket never listens and is closed before returning, so a connection to the port is refused
// as long as nobody else takes it.
int HttpStub::UnusedPort() {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int port = PortOf(probe);
    close(probe);
    return port;
}

void HttpStub::Serve() {
    while (!stopping_) {
        pollfd ready = {listener_, POLLIN, 0};
        // The 50 ms limit makes the loop look at stopping_ regularly even when no client connects.
        if (poll(&ready, 1, 50) <= 0) continue;
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        Handle(connection);
        close(connection);
    }
}

void HttpStub::Handle(int connection) {
    // The head, then as much body as Content-Length says.
    std::string request;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[4096];
    while (!stopping_) {
        // The 4 skips the blank line's "\r\n\r\n". With the head ending at 100 and a
        // Content-Length of 20, reading stops at 124 bytes.
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + wanted) break;
        pollfd ready = {connection, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<size_t>(got));
        // The whole text is searched again after each read, so an end marker split across two
        // reads is still found.
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            std::string head = request.substr(0, headEnd);
            for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            size_t length = head.find("content-length:");
            // The name and its colon are 15 characters, and strtoul skips the space after them.
            // Without the header, wanted stays 0 and the body is recorded as empty.
            if (length != std::string::npos) wanted = std::strtoul(head.c_str() + length + 15, nullptr, 10);
        }
    }
    if (headEnd == std::string::npos) return;
    std::string line = request.substr(0, request.find("\r\n"));
    // Cuts the protocol version: "GET /a HTTP/1.1" is recorded as "GET /a".
    std::string methodAndTarget = line.substr(0, line.rfind(' '));

    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(methodAndTarget);
    bodies_.push_back(request.substr(headEnd + 4, wanted));
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_ || stopping_; });
    if (hangUp_) return;
    // Copied under the lock, so sending to a slow client does not block the test's calls.
    int status = status_;
    std::string body = body_;
    size_t endless = endlessBytes_;
    lock.unlock();

    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                       "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (endless > 0) {
        head += "Content-Length: " + std::to_string(endless) + "\r\n\r\n";
        if (!SendAll(connection, head.data(), head.size())) return;
        std::string piece(16384, ' ');
        for (size_t sent = 0; sent < endless && !stopping_; sent += piece.size()) {
            if (!SendAll(connection, piece.data(), piece.size())) return;  // the client gave up
        }
        return;
    }
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    SendAll(connection, head.data(), head.size());
    SendAll(connection, body.data(), body.size());
}
