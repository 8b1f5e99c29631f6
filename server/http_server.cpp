// http_server.cpp -- requests from libmicrohttpd to the API and back, one log line each.
#include "server/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "server/score_api.h"

namespace {
// An idle keep-alive connection, or one that stops sending, is closed after this.
constexpr unsigned kIdleTimeoutSeconds = 30;
// Each open connection holds a file descriptor, so this many are reachable only if the process's
// descriptor limit allows them; main raises that limit before Start.
constexpr unsigned kConnectionLimit = 60000;

// Wall-clock milliseconds since the epoch, handed to the API as the time of the request. Durations
// in the log use the steady clock instead.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// What one request gathers between its calls.
struct RequestState {
    // Taken when Answer first sees the request, on the steady clock, so setting the system time
    // cannot distort the logged duration.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string method, path, client;
    std::string body;
    // Once set it stays set: later pieces of the body are dropped even if they would fit by
    // themselves.
    bool tooLarge = false;
    // 0 means no reply has been made yet. Send sets it, and both Answer and Completed test it to
    // tell an answered request from an open one.
    int status = 0;
    size_t replyBytes = 0;
    // A post waits, suspended, for the writer's commit; the writer leaves the
    // reply here and resumes the connection.
    bool suspended = false;
    HttpReply stored;
    // Guards stored, which one thread writes and an event loop reads: the reply may be used only
    // after this reads true.
    std::atomic<bool> storedReady{false};
};

// Numeric address without the port, so all connections from one host give the same text. Stays "-"
// when the address is unknown or of another family. The text goes both to the log and to the API
// as clientAddress.
std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// Called by libmicrohttpd once per query argument. Order and duplicates are kept, and an argument
// without a value becomes an empty string: "?period=day&limit" gives ("period", "day") and
// ("limit", "").
MHD_Result CollectQuery(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto* query = static_cast<std::vector<std::pair<std::string, std::string>>*>(target);
    query->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// Queues the reply and records its status and size for the log line. When it returns MHD_NO,
// libmicrohttpd closes the connection.
MHD_Result Send(MHD_Connection* connection, HttpServer& server, RequestState& state, const HttpReply& reply) {
    // The body is copied because the reply may be a temporary of the caller, gone before the bytes
    // are sent.
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (!reply.allow.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, reply.allow.c_str());
    if (reply.retryAfterSeconds > 0)
        MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                                std::to_string(reply.retryAfterSeconds).c_str());
    // While the server is ending, a keep-alive client would otherwise keep its connection and send
    // further requests on it.
    if (server.draining_) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    // Set before queueing, since a non-zero status is what marks the request as answered in later
    // calls.
    state.status = reply.status;
    state.replyBytes = reply.body.size();
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Drops only our own reference; a queued response is kept alive by libmicrohttpd until it has
    // been sent.
    MHD_destroy_response(response);
    return queued;
}

// libmicrohttpd calls this several times for one request: once with the headers, once for each
// piece of the body, once at the end with no data, and again after a suspended post is resumed.
// The RequestState in *context carries progress between the calls; Completed frees it.
MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* upload, size_t* uploadSize, void** context) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    auto* state = static_cast<RequestState*>(*context);
    if (!state) {
        // Headers are in: the body, if any, comes in the calls that follow.
        state = new RequestState;
        *context = state;
        // Paired with the decrement in Completed, so WaitIdle counts a request from its headers
        // until it has ended.
        ++server.inFlight_;
        state->method = method;
        state->path = url;
        state->client = ClientAddress(connection);
        // A chunked body announces no length and passes this test; it is then measured piece by
        // piece as it arrives.
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length && std::strtoull(length, nullptr, 10) > kMaxBodyBytes) {
            // Refused before a byte of it is read; the connection then closes.
            HttpRequest request;
            request.bodyTooLarge = true;
            ApiContext api{server.backend_, server.limiter_, NowMs()};
            return Send(connection, server, *state, HandleRequest(request, api));
        }
        return MHD_YES;
    }
    // Setting the size to 0 tells libmicrohttpd that the piece was taken. Pieces of an oversized
    // body are taken too, just not kept, so the request still reaches its end and gets a proper
    // reply.
    if (*uploadSize > 0) {
        if (state->body.size() + *uploadSize > kMaxBodyBytes) {
            state->tooLarge = true;
            state->body.clear();
        }
        if (!state->tooLarge) state->body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (state->status != 0) return MHD_YES;  // answered already
    if (state->suspended) {
        // Resumed: the post has been committed (or has failed).
        if (!state->storedReady.load(std::memory_order_acquire)) return MHD_YES;
        return Send(connection, server, *state, state->stored);
    }
    HttpRequest request;
    request.method = state->method;
    request.path = state->path;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &request.query);
    // The body can be moved out because this point is reached once: later calls leave at the
    // status or suspended test above.
    request.body = std::move(state->body);
    request.bodyTooLarge = state->tooLarge;
    request.clientAddress = state->client;
    ApiContext api{server.backend_, server.limiter_, NowMs(), &server.cache_};
    // Either the reply is ready at once, or step.score has to be stored first and the reply is
    // made from its ranks by FinishPost.
    ApiStep step = BeginRequest(request, api);
    if (!step.store) return Send(connection, server, *state, step.reply);
    // The event loop goes on serving others while the post waits for its group commit.
    state->suspended = true;
    // Must come before PostAsync: the callback may run on another thread right away, and it has to
    // find the connection suspended to resume it.
    MHD_suspend_connection(connection);
    server.backend_.PostAsync(step.score, [state, connection](bool stored, const PostedRanks& ranks) {
        state->stored = FinishPost(stored, ranks);
        // The release pairs with the acquire in Answer, making the finished reply visible to the
        // event loop. It must precede the resume, after which Answer may run at once and the state
        // may soon be deleted, so nothing here touches it afterwards.
        state->storedReady.store(true, std::memory_order_release);
        MHD_resume_connection(connection);
    });
    return MHD_YES;
}

// One line per request on standard error, written in one call so that lines
// from different threads never mix.
void Completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode how) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    auto* state = static_cast<RequestState*>(*context);
    // The request ended before Answer was ever called for it, so it was never counted and there is
    // nothing to log or free.
    if (!state) return;
    *context = nullptr;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - state->start).count();
    time_t now = time(nullptr);
    struct tm parts;
    gmtime_r(&now, &parts);
    char when[32];
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
    // Long paths are cut to 200 characters plus "...", which keeps the whole line within the
    // buffer below.
    std::string path = state->path.size() > 200 ? state->path.substr(0, 200) + "..." : state->path;
    // Control characters become "?", so a path holding %0A, decoded to a newline, cannot break the
    // log into extra lines. The cast keeps bytes from 0x80 up from comparing as negative.
    for (char& c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    char line[512];
    int length;
    // A non-zero status with another ending means a reply was queued but did not get through;
    // without a status there was none to send.
    if (how == MHD_REQUEST_TERMINATED_COMPLETED_OK || state->status != 0) {
        length = snprintf(line, sizeof line, "%s %s %.10s %s %d %zu %.2fms%s\n", when, state->client.c_str(),
                          state->method.c_str(), path.c_str(), state->status, state->replyBytes, ms,
                          how == MHD_REQUEST_TERMINATED_COMPLETED_OK ? "" : " (reply not delivered)");
    } else {
        length = snprintf(line, sizeof line, "%s %s %.10s %s - 0 %.2fms (connection ended before a reply)\n", when,
                          state->client.c_str(), state->method.c_str(), path.c_str(), ms);
    }
    if (length > 0) {
        // snprintf returns the length the full text would need, so it is capped at the 511
        // characters the buffer can hold.
        size_t size = static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
        ssize_t written = write(STDERR_FILENO, line, size);
        (void)written;
    }
    delete state;
    // Last, so that WaitIdle sees 0 only when the line is written and the state freed.
    --server.inFlight_;
}
}  // namespace

// Splits at the last colon, so the colons inside an IPv6 address stay with the host: "[::1]:8737"
// gives "::1" and 8737. On failure out is left unchanged.
bool ParseListenAddress(const std::string& text, ListenAddress& out, std::string& error) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "--listen wants HOST:PORT, e.g. 127.0.0.1:8737";
        return false;
    }
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    long number = port.empty() ? -1 : std::strtol(port.c_str(), &end, 10);
    // The empty test comes first because end is still null when there was no text to convert.
    if (port.empty() || *end != '\0' || number < 0 || number > 65535) {
        error = "--listen: '" + port + "' is not a port number (0 to 65535)";
        return false;
    }
    out.host = host;
    out.port = static_cast<int>(number);
    return true;
}

HttpServer::~HttpServer() {
    if (daemon_) MHD_stop_daemon(daemon_);
}

bool HttpServer::Start(const ListenAddress& address, int threads, std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string port = std::to_string(address.port);
    // Resolves names as well as numeric addresses; of several results only the first is used.
    int status = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
    if (status != 0 || !found) {
        error = "cannot resolve '" + address.host + "': " + gai_strerror(status);
        return false;
    }
    sockaddr_storage bound{};
    // Copied into storage large enough for any family, because the list is freed before the daemon
    // starts.
    std::memcpy(&bound, found->ai_addr, found->ai_addrlen);
    bool v6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);

    // Without MHD_ALLOW_SUSPEND_RESUME, Answer could not park a post while it waits for its
    // commit.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                     (v6 ? MHD_USE_IPv6 : 0);
    // Both callbacks get this object as their argument, so it must stay in place until the daemon
    // has stopped.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Answer, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&bound),
                               MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(threads),
                               MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
                               MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
                               MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096u,
                               MHD_OPTION_NOTIFY_COMPLETED, &Completed, this,
                               MHD_OPTION_END);
    if (!daemon_) {
        error = "cannot listen on " + address.host + ":" + port + ": " + std::strerror(errno);
        return false;
    }
    // With port 0 the system picks the port, so the real one is asked back from the daemon.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : address.port;
    return true;
}

// The flag is set first, so replies made from here on already carry "Connection: close". Quiescing
// hands the listening socket back to the caller, who has to close it; open connections go on being
// served.
void HttpServer::StopAccepting() {
    if (!daemon_) return;
    draining_ = true;
    MHD_socket listening = MHD_quiesce_daemon(daemon_);
    if (listening != MHD_INVALID_SOCKET) close(listening);
}

// Polls every 5 ms. The count falls in Completed, after a reply has gone out, not when it is
// merely queued.
bool HttpServer::WaitIdle(int maxWaitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    while (inFlight_ > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return inFlight_ == 0;
}

void HttpServer::Stop() {
    if (daemon_) MHD_stop_daemon(daemon_);
    // Cleared so that the destructor does not stop the daemon a second time.
    daemon_ = nullptr;
}
