// score_client.cpp -- HTTP with libcurl and JSON with nlohmann::json, both without exceptions escaping.
#include "online/score_client.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <mutex>
#include <utility>

#include "online/score_server.h"
#include "online/service_request.h"

namespace {
using Json = nlohmann::json;

constexpr const char* kUserAgent = "Snufflewick";
constexpr long kStatusOk = 200;
constexpr long kStatusCreated = 201;
// Lets the font read a name as UTF-8 rather than one byte per character.
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// The state the two curl callbacks share with ServiceRequest. It lives on that function's stack,
// which is enough because curl_easy_perform blocks until the transfer is over.
struct Transfer {
    std::string body;
    bool tooLong = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Curl calls this once per piece received, so the size is checked against the total so far before
// anything is appended. An answer of exactly kMaxAnswerBytes still passes.
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer.body.size() + bytes > kMaxAnswerBytes) {
        // Curl reports only a general write error for the 0 returned below; this flag lets
        // ServiceRequest name the real cause.
        transfer.tooLong = true;
        return 0;  // ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Curl calls this repeatedly during the transfer, also while no data arrives, so a cancel is
// noticed without waiting for the time-out. The abort comes back as CURLE_ABORTED_BY_CALLBACK.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const Transfer& transfer = *static_cast<const Transfer*>(user);
    return transfer.cancel->load() ? 1 : 0;  // non-zero aborts
}

}  // namespace

// Sends a POST when body is given, otherwise a GET, and blocks until it ends. The answer's ok
// means only that an HTTP answer arrived: a 404 is also ok, so callers must compare the status
// themselves.
ServiceAnswer ServiceRequest(const std::string& url, const std::string* body, const ScoreTimeouts& timeouts,
               const std::string& caFile, const std::atomic<bool>& cancel) {
    ServiceAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "cannot start a request";
        return answer;
    }
    Transfer transfer;
    transfer.cancel = &cancel;
    char errorText[CURL_ERROR_SIZE] = "";
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The address comes from the settings file: it may name a web server and
    // nothing else, and an answer elsewhere is not followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as an ordinary answer with its 3xx status, which callers
    // treat as unexpected.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name, in addition to the issuer
    // check above.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty path leaves curl with its own default certificate store.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Worker threads must not get the signals curl would use for time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    // The total includes the connect phase: with 3000 and 15000 the whole request ends after about
    // 15 seconds, not 18.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress callback only when NOPROGRESS is off; without this line cancel would
    // have no effect during a transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        // A header name with nothing after the colon removes that header. Otherwise curl may
        // announce a larger body with "Expect: 100-continue" and wait for the server's go-ahead
        // before sending it.
        headers = curl_slist_append(headers, "Expect:");
        // Setting the fields turns the request into a POST. Curl keeps the pointer without
        // copying, so the caller's string must outlive the call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    // Set after the last append so that the finished list is used. Curl does not copy it, so it is
    // freed only after the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        answer.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.body = std::move(transfer.body);
    } else if (transfer.tooLong) {
        answer.error = "the answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes";
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        answer.error = "cancelled";
    } else {
        // Curl does not fill the buffer for every error; the generic text for the code then stands
        // in.
        answer.error = errorText[0] ? errorText : curl_easy_strerror(result);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

// Drops bytes 0 to 31 and 127. Bytes from 128 up are kept, so multi-byte UTF-8 characters stay
// whole.
std::string WithoutControls(const std::string& text) {
    std::string clean;
    for (char ch : text) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte != 127) clean += ch;
    }
    return clean;
}

// Plain ASCII stays one byte per character; anything else is marked as UTF-8.
std::string ForTheFont(const std::string& text) {
    std::string clean = WithoutControls(text);
    for (char ch : clean) {
        if (static_cast<unsigned char>(ch) >= 0x80) return kUtf8Mark + clean;
    }
    return clean;
}

namespace {
// Stricter than the level lists about names: one that is empty once its control characters are
// gone fails the row. A missing or non-text extra just becomes empty.
bool ReadRow(const Json& row, OnlineScore& out) {
    if (!row.is_object()) return false;
    auto name = row.find("name");
    auto score = row.find("score");
    if (name == row.end() || !name->is_string()) return false;
    if (score == row.end() || !score->is_number_integer()) return false;
    long long value = score->get<long long>();
    if (value < 0 || value > INT_MAX) return false;
    out.name = ForTheFont(name->get<std::string>());
    out.score = static_cast<int>(value);
    auto extra = row.find("extra");
    out.extra = extra != row.end() && extra->is_string() ? ForTheFont(extra->get<std::string>()) : "";
    return !out.name.empty();
}

std::string Trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

// Builds the one-line reason for a failed call. A 404 whose JSON has the error "no such level"
// gives "the service answered 404: no such level"; without such a field only the status is named.
std::string ServiceError(const ServiceAnswer& answer, long expected) {
    if (!answer.ok) return answer.error;
    std::string text = "the service answered " + std::to_string(answer.status);
    Json json = Json::parse(answer.body, nullptr, false);
    if (json.is_object()) {
        auto error = json.find("error");
        if (error != json.end() && error->is_string()) text += ": " + WithoutControls(error->get<std::string>());
    }
    // Callers also come here when the status was right but the body could not be used, and the
    // number alone would then read like a success.
    if (answer.status == expected) text += " with a body that is not the one expected";
    return text;
}

// Must run before the first request: curl_easy_init would otherwise do the global set-up itself,
// possibly on several worker threads at once. Repeated calls do nothing.
void StartScoreClients() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rows are cleared at the start and again on a bad row, so a false return leaves them empty, with
// the reason in error.
bool ParseScoreList(const std::string& body, std::vector<OnlineScore>& rows, std::string& error) {
    rows.clear();
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "the list is not a JSON object";
        return false;
    }
    auto scores = json.find("scores");
    if (scores == json.end() || !scores->is_array()) {
        error = "the list has no \"scores\" array";
        return false;
    }
    for (const Json& row : *scores) {
        // Rows past the limit are not even looked at, so a malformed one there does not spoil the
        // list.
        if (rows.size() == static_cast<size_t>(kOnlineListLength)) break;
        OnlineScore score;
        if (!ReadRow(row, score)) {
            error = "a row of the list has no name or no score";
            rows.clear();
            return false;
        }
        rows.push_back(std::move(score));
    }
    return true;
}

namespace {
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Absent bytes count as zero bits: 0x4D 0x61 packs to 0x4D6100, giving indexes 19, 22 and
        // 4, and "TWE=" with the padding.
        uint32_t v = uint32_t{bytes[i]} << 16 | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += left > 1 ? kAlphabet[v >> 6 & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}
}  // namespace

std::string ScorePostBody(const ScorePost& post) {
    // With its replay a post sends the score it expects the service to prove;
    // the stage and difficulty the service reads from the replay itself.
    Json json = post.replay.empty() ? Json{{"name", post.name},
                                           {"score", post.score},
                                           {"stage", post.stage},
                                           {"difficulty", post.easy ? "easy" : "normal"}}
                                    : Json{{"name", post.name}, {"replay", Base64(post.replay)}, {"score", post.score}};
    // Names are the game's own ASCII; anything else is replaced, never thrown over.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ScoreClient::ScoreClient(std::string baseUrl, ScoreTimeouts timeouts)
    : baseUrl_(Trimmed(std::move(baseUrl))), timeouts_(timeouts), caFile_(ScoreCaFile()) {}

// Two requests one after the other, each with its own time-outs, so the call may take twice the
// total. If the second fails, allTime is already filled but ok stays false.
OnlineLists ScoreClient::FetchLists(const std::atomic<bool>& cancel) const {
    OnlineLists lists;
    const std::pair<const char*, std::vector<OnlineScore>*> periods[] = {
        {"all", &lists.allTime},
        {"day", &lists.lastDay},
    };
    // Each period is paired with the list it fills, so both go through the same request and
    // checks.
    for (const auto& period : periods) {
        std::string url = baseUrl_ + "/v1/scores?period=" + period.first + "&limit=" +
                          std::to_string(kOnlineListLength);
        ServiceAnswer answer = ServiceRequest(url, nullptr, timeouts_, caFile_, cancel);
        if (!answer.ok || answer.status != kStatusOk) {
            lists.error = ServiceError(answer, kStatusOk);
            return lists;
        }
        if (!ParseScoreList(answer.body, *period.second, lists.error)) return lists;
    }
    lists.ok = true;
    return lists;
}

// Only a 201 counts as stored. After that nothing in the body can turn the outcome into a failure:
// fields that are missing or not whole numbers leave the outcome's initial values in place.
PostOutcome ScoreClient::Post(const ScorePost& post, const std::atomic<bool>& cancel) const {
    PostOutcome outcome;
    std::string body = ScorePostBody(post);
    ServiceAnswer answer = ServiceRequest(baseUrl_ + "/v1/scores", &body, timeouts_, caFile_, cancel);
    if (!answer.ok || answer.status != kStatusCreated) {
        outcome.error = ServiceError(answer, kStatusCreated);
        return outcome;
    }
    Json json = Json::parse(answer.body, nullptr, false);
    // The ranks are welcome but not needed: a 201 means the score is stored.
    if (json.is_object()) {
        auto all = json.find("rank_all");
        auto day = json.find("rank_day");
        if (all != json.end() && all->is_number_integer()) outcome.rankAllTime = all->get<int>();
        if (day != json.end() && day->is_number_integer()) outcome.rankLastDay = day->get<int>();
        auto checked = json.find("score");
        if (checked != json.end() && checked->is_number_integer()) outcome.checkedScore = checked->get<int>();
    }
    outcome.ok = true;
    return outcome;
}
