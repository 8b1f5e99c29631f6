// level_client.cpp -- the level API's requests and the reading of its answers.
#include "online/level_client.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <utility>

#include "online/score_server.h"
#include "online/service_request.h"

namespace {
using Json = nlohmann::json;

constexpr long kStatusOk = 200;
// Uploads and score posts insist on this exact status, so even a 200 in reply to one of them is
// reported as a failure.
constexpr long kStatusCreated = 201;

// Each request path is joined on with its own leading slash, so trailing ones are cut here:
// "host//" becomes "host", and the joined address has no doubled slash.
std::string Trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A whole number field within 0..INT_MAX; false when missing or anything else.
bool ReadInt(const Json& object, const char* field, int& out) {
    auto it = object.find(field);
    if (it == object.end() || !it->is_number_integer()) return false;
    // Read wide first so that the range check sees the real number: 2147483648 is one above
    // INT_MAX and is refused here, where a direct read as int could wrap to a negative value.
    long long value = it->get<long long>();
    if (value < 0 || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Like ReadInt, it leaves out untouched on failure, so a caller may preset a default and ignore
// the result.
bool ReadText(const Json& object, const char* field, std::string& out) {
    auto it = object.find(field);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Id, name and author are required, the rest is optional. Fields are written as they are read, so
// after a false return out may be half filled and has to be discarded.
bool ReadInfo(const Json& row, SharedLevelInfo& out) {
    if (!row.is_object() || !ReadInt(row, "id", out.id) || !ReadText(row, "name", out.name) ||
        !ReadText(row, "author", out.author))
        return false;
    out.name = ForTheFont(out.name);
    out.author = ForTheFont(out.author);
    // The results are ignored on purpose: a missing or malformed count stays at the 0 it was given
    // in SharedLevelInfo.
    ReadInt(row, "plays", out.plays);
    ReadInt(row, "best", out.best);
    ReadText(row, "when", out.when);
    out.when = WithoutControls(out.when);
    // ReadInt lets 0 through, so an id of 0 is turned away here.
    return out.id > 0;
}

// The replace handler puts U+FFFD where text is not valid UTF-8; the default handler would throw.
// Indent -1 keeps the JSON on one line.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The answer's JSON object when it came with the status expected; else the reason in error.
bool Expect(const ServiceAnswer& answer, long status, Json& json, std::string& error) {
    if (answer.ok && answer.status == status) {
        // With exceptions off, a body that cannot be parsed gives a discarded value, which is not
        // an object. It then falls through to ServiceError, which sees the expected status and
        // blames the body.
        json = Json::parse(answer.body, nullptr, false);
        if (json.is_object()) return true;
    }
    error = ServiceError(answer, status);
    return false;
}
}  // namespace

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits, first byte on top, and cut into four 6-bit indexes.
        // A lone 0x4D becomes 0x4D0000, giving indexes 19 and 16 and, with padding, "TQ==".
        uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) bits |= bytes[i + 2];
        out += kAlphabet[(bits >> 18) & 63];
        out += kAlphabet[(bits >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(bits >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[bits & 63] : '=';
    }
    return out;
}

LevelClient::LevelClient(std::string baseUrl, ScoreTimeouts timeouts)
    : baseUrl_(Trimmed(std::move(baseUrl))), timeouts_(timeouts), caFile_(ScoreCaFile()) {}

// All or nothing: one bad row empties the list and leaves ok false. The limit goes into the
// address as given, without a range check.
SharedLevelList LevelClient::List(LevelSort sort, int limit, const std::atomic<bool>& cancel) const {
    SharedLevelList list;
    std::string url = baseUrl_ + "/v1/levels?sort=" + (sort == LevelSort::MostPlayed ? "plays" : "new") +
                      "&limit=" + std::to_string(limit);
    Json json;
    if (!Expect(ServiceRequest(url, nullptr, timeouts_, caFile_, cancel), kStatusOk, json, list.error)) return list;
    auto levels = json.find("levels");
    if (levels == json.end() || !levels->is_array()) {
        list.error = "the list has no \"levels\" array";
        return list;
    }
    for (const Json& row : *levels) {
        SharedLevelInfo info;
        if (!ReadInfo(row, info)) {
            list.error = "a level of the list has no id, name or author";
            list.levels.clear();
            return list;
        }
        list.levels.push_back(std::move(info));
    }
    list.ok = true;
    return list;
}

LevelDownload LevelClient::Download(int id, const std::atomic<bool>& cancel) const {
    LevelDownload got;
    Json json;
    std::string url = baseUrl_ + "/v1/levels/" + std::to_string(id);
    if (!Expect(ServiceRequest(url, nullptr, timeouts_, caFile_, cancel), kStatusOk, json, got.error)) return got;
    // The answer object is itself the info row, with the level text as one more field. A failure
    // may leave got.info partly filled, so ok has to be tested first.
    if (!ReadInfo(json, got.info) || !ReadText(json, "level", got.text)) {
        got.error = "the level came without its text";
        got.text.clear();
        return got;
    }
    got.ok = true;
    return got;
}

LevelUpload LevelClient::Upload(const std::string& name, const std::string& author, const std::string& levelText,
                                const std::vector<uint8_t>& replay, const std::atomic<bool>& cancel) const {
    LevelUpload sent;
    // The body is a named local because ServiceRequest hands curl a pointer into it, which must
    // stay valid until the transfer ends.
    std::string body =
        Dump(Json{{"name", name}, {"author", author}, {"level", levelText}, {"replay", EncodeBase64(replay)}});
    Json json;
    if (!Expect(ServiceRequest(baseUrl_ + "/v1/levels", &body, timeouts_, caFile_, cancel), kStatusCreated, json,
                sent.error))
        return sent;
    // Without a usable id the upload is reported as failed, although the 201 says the level was
    // stored; trying again may store it twice.
    if (!ReadInt(json, "id", sent.id) || sent.id <= 0) {
        sent.error = "the service stored the level but named no id";
        return sent;
    }
    sent.ok = true;
    return sent;
}

LevelScorePost LevelClient::PostScore(int id, const std::string& name, const std::vector<uint8_t>& replay,
                                      const std::atomic<bool>& cancel) const {
    LevelScorePost posted;
    std::string body = Dump(Json{{"name", name}, {"replay", EncodeBase64(replay)}});
    std::string url = baseUrl_ + "/v1/levels/" + std::to_string(id) + "/scores";
    Json json;
    if (!Expect(ServiceRequest(url, &body, timeouts_, caFile_, cancel), kStatusCreated, json, posted.error))
        return posted;
    // A 201 means the score is stored; the rank and points are welcome extras.
    ReadInt(json, "rank", posted.rank);
    ReadInt(json, "score", posted.score);
    posted.ok = true;
    return posted;
}

LevelScoreList LevelClient::Scores(int id, int limit, const std::atomic<bool>& cancel) const {
    LevelScoreList list;
    std::string url = baseUrl_ + "/v1/levels/" + std::to_string(id) + "/scores?limit=" + std::to_string(limit);
    Json json;
    if (!Expect(ServiceRequest(url, nullptr, timeouts_, caFile_, cancel), kStatusOk, json, list.error)) return list;
    auto scores = json.find("scores");
    if (scores == json.end() || !scores->is_array()) {
        list.error = "the list has no \"scores\" array";
        return list;
    }
    for (const Json& row : *scores) {
        LevelScoreRow score;
        std::string difficulty;
        if (!row.is_object() || !ReadText(row, "name", score.name) || !ReadInt(row, "score", score.score)) {
            list.error = "a row of the list has no name or no score";
            list.scores.clear();
            return list;
        }
        score.name = ForTheFont(score.name);
        // Only the exact text "easy" sets the flag; a missing field or any other difficulty counts
        // as not easy, without failing the row.
        score.easy = ReadText(row, "difficulty", difficulty) && difficulty == "easy";
        list.scores.push_back(std::move(score));
    }
    list.ok = true;
    return list;
}
