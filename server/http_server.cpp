// http_server.cpp -- requests from libmicrohttpd to the API and back, one log line each.
#include "server/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "server/score_api.h"

// One TCP connection, from accept to close. The reaper ends it (shutting its
// socket down, which the event loop then sees and closes) when its deadline
// passes: the request line and headers must be in within kHeaderSeconds of
// the connection or of the last reply, the body within kBodySeconds of the
// headers, however slowly the bytes trickle in.
struct ConnectionState {
    std::string client;  // the peer's canonical address
    MHD_socket socket = MHD_INVALID_SOCKET;
    int64_t deadlineMs = 0;  // steady clock; 0: none (the store or the reply is under way)
    const char* waitingFor = "";
    bool shut = false;
};

namespace {
constexpr unsigned kIdleTimeoutSeconds = 30;  // silence, at any point
constexpr int64_t kHeaderSeconds = 10;
constexpr int64_t kBodySeconds = 20;
constexpr int64_t kKeepAliveSeconds = 30;  // from a reply to the next request's last header

// Wall-clock milliseconds since the epoch, handed to the API as the time of the request. Durations
// in the log use the steady clock instead.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string TimeStamp() {
    time_t now = time(nullptr);
    struct tm parts;
    gmtime_r(&now, &parts);
    char when[32];
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return when;
}

// One line on standard error, written in one call so that lines from
// different threads never mix.
void WriteLine(const std::string& line) {
    std::string text = line + "\n";
    ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written;
}

// What one request gathers between its calls, from its request line on.
struct RequestState {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string method = "-", target, client;
    std::string body;
    bool nulInTarget = false;
    bool headersSeen = false;  // the library passed the request to us (else it refused it itself)
    bool tooLarge = false;
    size_t bodyLimit = kMaxBodyBytes;  // of the path asked for
    bool closeAfter = false;
    int status = 0;
    size_t replyBytes = 0;
    // Work for the store is done on its workers while the connection is
    // suspended; they leave the reply here and resume it.
    bool suspended = false;
    HttpReply stored;
    std::atomic<bool> storedReady{false};
};

std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "-";
    if (!address) return text;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    std::string canonical = CanonicalAddress(text);
    return canonical.empty() ? text : canonical;
}

ConnectionState* StateOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

void SetDeadline(HttpServer& server, MHD_Connection* connection, int64_t seconds, const char* waitingFor) {
    ConnectionState* state = StateOf(connection);
    if (!state) return;
    std::lock_guard<std::mutex> lock(server.connectionsMutex_);
    state->deadlineMs = seconds > 0 ? SteadyMs() + seconds * 1000 : 0;
    state->waitingFor = waitingFor;
}

// Called by libmicrohttpd once per query argument. Order and duplicates are kept, and an argument
// without a value becomes an empty string: "?period=day&limit" gives ("period", "day") and
// ("limit", "").
MHD_Result CollectQuery(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto* query = static_cast<std::vector<std::pair<std::string, std::string>>*>(target);
    query->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// The headers that decide where a request's body ends, as sent.
struct Framing {
    std::vector<std::string> lengths;
    std::vector<std::string> encodings;
    std::string forwardedFor;
};

MHD_Result CollectFraming(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto* framing = static_cast<Framing*>(target);
    if (!key) return MHD_YES;
    std::string text = value ? value : "";
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) framing->lengths.push_back(text);
    if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) framing->encodings.push_back(text);
    if (strcasecmp(key, "X-Forwarded-For") == 0)
        framing->forwardedFor += (framing->forwardedFor.empty() ? "" : ",") + text;
    return MHD_YES;
}

// A request whose body could be read two ways is refused, so that no proxy
// in front and this service ever disagree on where the next request starts.
std::string FramingProblem(const Framing& framing) {
    if (!framing.lengths.empty() && !framing.encodings.empty())
        return "a request must not carry both Transfer-Encoding and Content-Length";
    for (const std::string& length : framing.lengths) {
        if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
            return "Content-Length must be a whole number";
        if (length != framing.lengths.front()) return "a request must not carry two different Content-Lengths";
    }
    if (framing.encodings.size() > 1 || (framing.encodings.size() == 1 && strcasecmp(framing.encodings[0].c_str(),
                                                                                      "chunked") != 0))
        return "the only Transfer-Encoding taken is chunked";
    return "";
}

MHD_Result Send(MHD_Connection* connection, HttpServer& server, RequestState& state, const HttpReply& reply) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (reply.contentType.rfind("text/html", 0) == 0)
        MHD_add_response_header(response, "Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    if (!reply.allow.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, reply.allow.c_str());
    if (reply.retryAfterSeconds > 0)
        MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                                std::to_string(reply.retryAfterSeconds).c_str());
    if (server.draining_ || state.closeAfter) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    state.status = reply.status;
    state.replyBytes = reply.body.size();
    SetDeadline(server, connection, 0, "");
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

HttpReply ErrorReply(int status, const std::string& message) {
    HttpReply reply;
    reply.status = status;
    reply.body = "{\"error\":\"" + message + "\"}";  // the texts here hold nothing JSON must escape
    return reply;
}

// Hands the connection's store work to the workers and suspends it until
// they have answered.
void Suspend(MHD_Connection* connection, HttpServer& server, RequestState& state, ApiStep step,
             const HttpRequest& request) {
    state.suspended = true;
    MHD_suspend_connection(connection);
    auto finish = [state = &state, connection](HttpReply reply) {
        state->stored = std::move(reply);
        state->storedReady.store(true, std::memory_order_release);
        MHD_resume_connection(connection);
    };
    ScoreBackend& backend = server.backend_;
    const PostCheck* check = server.settings_.postCheck;
    ListCache* cache = &server.cache_;
    bool taken;
    if (step.next == ApiStep::Next::Read) {
        taken = backend.Defer([&backend, cache, finish, read = std::move(step.read)] {
            ApiContext api{backend, NowMs(), cache};
            finish(read(api));
        });
    } else {
        // A replay's check is the one costly piece of work a client can ask
        // for: each network gets a few at a time, waiting or running.
        CheckBudget* budget = step.replay.empty() ? nullptr : &server.checks_;
        const std::string network = step.score.network;
        if (budget && !budget->Take(network)) return finish(ChecksBusy());
        taken = backend.Defer([&backend, check, finish, request, budget, network, step = std::move(step)]() mutable {
            ApiContext api{backend, NowMs(), nullptr, check};
            HttpReply checked = CheckPost(request, step, api);
            if (budget) budget->Give(network);
            if (checked.status != 0) return finish(std::move(checked));
            backend.PostAsync(step.score, [finish, score = step.score](bool stored, const PostedRanks& ranks) {
                finish(FinishPost(stored, ranks, score));
            });
        });
        if (!taken && budget) budget->Give(network);
    }
    if (!taken) finish(StoreBusy());
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* upload, size_t* uploadSize, void** context) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    auto* state = static_cast<RequestState*>(*context);
    if (!state) return MHD_NO;  // the request-line callback always makes one
    if (!state->headersSeen) {
        // Headers are in: the body, if any, comes in the calls that follow.
        state->headersSeen = true;
        state->method = method;
        Framing framing;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectFraming, &framing);
        ConnectionState* socket = StateOf(connection);
        std::string peer = socket ? socket->client : "-";
        state->client = ClientBehindProxies(peer, framing.forwardedFor, server.settings_.trustedProxies);
        std::string problem = FramingProblem(framing);
        if (!problem.empty()) {
            state->closeAfter = true;
            return Send(connection, server, *state, ErrorReply(400, problem));
        }
        state->bodyLimit = BodyLimitFor(url ? url : "");
        if (!framing.lengths.empty() && std::strtoull(framing.lengths[0].c_str(), nullptr, 10) > state->bodyLimit) {
            // Refused before a byte of it is read; the connection then closes.
            HttpRequest request;
            request.path = url ? url : "";
            request.bodyTooLarge = true;
            ApiContext api{server.backend_, NowMs()};
            state->closeAfter = true;
            return Send(connection, server, *state, HandleRequest(request, api));
        }
        SetDeadline(server, connection, kBodySeconds, "the body");
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (state->body.size() + *uploadSize > state->bodyLimit) {
            state->tooLarge = true;
            state->body.clear();
        }
        if (!state->tooLarge) state->body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (state->status != 0) return MHD_YES;  // answered already
    if (state->suspended) {
        // Resumed: the store's work is done.
        if (!state->storedReady.load(std::memory_order_acquire)) return MHD_YES;
        return Send(connection, server, *state, state->stored);
    }
    SetDeadline(server, connection, 0, "");
    HttpRequest request;
    request.method = state->method;
    request.path = url;
    request.nulInTarget = state->nulInTarget;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &request.query);
    const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    request.contentType = type ? type : "";
    request.body = std::move(state->body);
    request.bodyTooLarge = state->tooLarge;
    request.clientAddress = state->client;
    ApiContext api{server.backend_, NowMs(), &server.cache_};
    api.trustClaims = server.settings_.trustClaims;
    ApiStep step = BeginRequest(request, api);
    if (step.next == ApiStep::Next::Answer) return Send(connection, server, *state, step.reply);
    // The event loop goes on serving others while the store works for this one.
    Suspend(connection, server, *state, std::move(step), request);
    return MHD_YES;
}

// Called once the request line is read: the request is ours from here on, so
// that even one the library refuses later gets its log line.
void* RequestLine(void* cls, const char* uri, MHD_Connection* connection) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    auto* state = new RequestState;
    ++server.inFlight_;
    state->target = uri ? uri : "";
    // The library decodes %00 into a NUL that ends the path and the query.
    for (size_t at = state->target.find('%'); at != std::string::npos; at = state->target.find('%', at + 1))
        if (state->target.compare(at + 1, 2, "00") == 0) state->nulInTarget = true;
    ConnectionState* socket = StateOf(connection);
    state->client = socket ? socket->client : "-";
    return state;
}

const char* EndedHow(MHD_RequestTerminationCode how) {
    switch (how) {
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED: return "timed out";
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN: return "service stopping";
    case MHD_REQUEST_TERMINATED_READ_ERROR: return "read error";
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT: return "client went away";
    default: return "malformed";
    }
}

void Completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode how) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    auto* state = static_cast<RequestState*>(*context);
    if (!state) return;
    *context = nullptr;
    SetDeadline(server, connection, kKeepAliveSeconds, "the next request");
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - state->start).count();
    std::string head = TimeStamp() + " " + LogField(state->client) + " " + LogField(state->method, 16) + " " +
                       LogField(state->target);
    char tail[160];
    if (!state->headersSeen) {
        snprintf(tail, sizeof tail, " - 0 %.2fms (refused by the HTTP library: %s)", ms, EndedHow(how));
    } else if (how == MHD_REQUEST_TERMINATED_COMPLETED_OK || state->status != 0) {
        snprintf(tail, sizeof tail, " %d %zu %.2fms%s", state->status, state->replyBytes, ms,
                 how == MHD_REQUEST_TERMINATED_COMPLETED_OK ? "" : " (reply not delivered)");
    } else {
        snprintf(tail, sizeof tail, " - 0 %.2fms (connection ended before a reply: %s)", ms, EndedHow(how));
    }
    WriteLine(head + tail);
    delete state;
    --server.inFlight_;
}

bool Trusted(const HttpServer& server, const std::string& address) {
    return server.settings_.trustedProxies.count(address) != 0;
}

// The library's own messages, with the time; the request's line follows with its client.
void LibraryLog(void*, const char* format, va_list arguments) {
    char message[512];
    vsnprintf(message, sizeof message, format, arguments);
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    WriteLine(TimeStamp() + " snufflewick-scores: http: " + LogField(text, 300));
}

void Refuse(HttpServer& server, const std::string& address, const char* why) {
    int64_t now = SteadyMs();
    auto& [last, suppressed] = server.refusals_[address];
    if (last != 0 && now - last < 1000) {
        ++suppressed;
        return;
    }
    std::string line = TimeStamp() + " " + LogField(address) + " - - connection refused: " + why;
    if (suppressed) line += " (and " + std::to_string(suppressed) + " more since the last such line)";
    last = now;
    suppressed = 0;
    if (server.refusals_.size() > 10000) server.refusals_.clear();
    WriteLine(line);
}

// Every new connection passes here before the library takes it: one address
// holds at most maxPerAddress, and all of them stay below maxConnections, so
// descriptors never run out and the library never stops accepting.
MHD_Result AcceptPolicy(void* cls, const sockaddr* address, socklen_t) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    std::string client = AddressText(address);
    std::lock_guard<std::mutex> lock(server.connectionsMutex_);
    if (server.openConnections_ >= server.settings_.maxConnections) {
        Refuse(server, client, "the service holds as many connections as it takes");
        return MHD_NO;
    }
    unsigned& fromHere = server.perAddress_[client];
    if (server.settings_.maxPerAddress > 0 && !Trusted(server, client) && fromHere >= server.settings_.maxPerAddress) {
        Refuse(server, client, "too many connections from this address");
        return MHD_NO;
    }
    // Counted here, not once the library has set the connection up: the event
    // threads accept at once, and each must see the others' new connections.
    // (Should the library fail to set one up after this, it stays counted.)
    ++fromHere;
    ++server.openConnections_;
    return MHD_YES;
}

void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                      MHD_ConnectionNotificationCode code) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* state = new ConnectionState;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        state->client = AddressText(info ? info->client_addr : nullptr);
        info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        state->socket = info ? info->connect_fd : MHD_INVALID_SOCKET;
        state->deadlineMs = SteadyMs() + kHeaderSeconds * 1000;
        state->waitingFor = "the request's headers";
        *socketContext = state;
        std::lock_guard<std::mutex> lock(server.connectionsMutex_);
        server.connections_.insert(state);
        return;
    }
    auto* state = static_cast<ConnectionState*>(*socketContext);
    if (!state) return;
    *socketContext = nullptr;
    {
        // The library closes the socket only after this: the reaper, which
        // shuts sockets down under the same lock, never touches a closed one.
        std::lock_guard<std::mutex> lock(server.connectionsMutex_);
        server.connections_.erase(state);
        --server.openConnections_;
        auto it = server.perAddress_.find(state->client);
        if (it != server.perAddress_.end() && --it->second == 0) server.perAddress_.erase(it);
    }
    delete state;
}
}  // namespace

std::string CanonicalAddress(const std::string& text) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, out, sizeof out);
    std::string bare = text.size() > 2 && text.front() == '[' && text.back() == ']' ? text.substr(1, text.size() - 2)
                                                                                    : text;
    if (inet_pton(AF_INET6, bare.c_str(), bytes) != 1) return "";
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(kMapped, kMapped + 12, bytes)) return inet_ntop(AF_INET, bytes + 12, out, sizeof out);
    return inet_ntop(AF_INET6, bytes, out, sizeof out);
}

std::string ClientBehindProxies(const std::string& peer, const std::string& forwardedFor,
                                const std::set<std::string>& trustedProxies) {
    if (!trustedProxies.count(peer)) return peer;
    size_t end = forwardedFor.size();
    while (end > 0) {
        size_t comma = forwardedFor.rfind(',', end - 1);
        size_t begin = comma == std::string::npos ? 0 : comma + 1;
        std::string entry = forwardedFor.substr(begin, end - begin);
        size_t first = entry.find_first_not_of(" \t"), last = entry.find_last_not_of(" \t");
        std::string address = first == std::string::npos ? "" : CanonicalAddress(entry.substr(first, last - first + 1));
        if (address.empty()) return peer;  // unreadable: the proxy is the client we know
        if (!trustedProxies.count(address)) return address;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return peer;
}

std::string LogField(const std::string& text, size_t maxBytes) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out.empty() ? "-" : out;
}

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

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(const ListenAddress& address, std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string port = std::to_string(address.port);
    int status = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
    if (status != 0 || !found) {
        error = "cannot resolve '" + address.host + "': " + gai_strerror(status);
        return false;
    }
    sockaddr_storage bound{};
    std::memcpy(&bound, found->ai_addr, found->ai_addrlen);
    bool v6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                     (v6 ? MHD_USE_IPv6 : 0);
    // The library's own cap sits above ours (which the accept policy keeps), so
    // that it never stops listening for a while at its limit.
    const unsigned libraryLimit = settings_.maxConnections + 64u * static_cast<unsigned>(settings_.threads);
    daemon_ = MHD_start_daemon(flags, 0, &AcceptPolicy, this, &Answer, this,
                               MHD_OPTION_EXTERNAL_LOGGER, &LibraryLog, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&bound),
                               MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(settings_.threads),
                               MHD_OPTION_CONNECTION_LIMIT, libraryLimit,
                               MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
                               MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096u,
                               MHD_OPTION_URI_LOG_CALLBACK, &RequestLine, this,
                               MHD_OPTION_NOTIFY_CONNECTION, &NotifyConnection, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &Completed, this,
                               MHD_OPTION_END);
    if (!daemon_) {
        error = "cannot listen on " + address.host + ":" + port + ": " + std::strerror(errno);
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : address.port;
    reaper_ = std::thread([this] { ReaperLoop(); });
    return true;
}

// Ends the connections whose deadline has passed.
void HttpServer::ReaperLoop() {
    std::unique_lock<std::mutex> wake(reaperMutex_);
    while (!reaperStop_) {
        reaperWake_.wait_for(wake, std::chrono::milliseconds(250));
        const int64_t now = SteadyMs();
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(connectionsMutex_);
            for (ConnectionState* state : connections_) {
                if (state->shut || state->deadlineMs == 0 || now < state->deadlineMs) continue;
                state->shut = true;
                if (state->socket != MHD_INVALID_SOCKET) shutdown(state->socket, SHUT_RDWR);
                if (lines.size() < 20)
                    lines.push_back(TimeStamp() + " " + LogField(state->client) + " - - connection closed: " +
                                    state->waitingFor + " did not come in time");
            }
        }
        for (const std::string& line : lines) WriteLine(line);
    }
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
    if (reaper_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(reaperMutex_);
            reaperStop_ = true;
        }
        reaperWake_.notify_all();
        reaper_.join();
    }
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}
