// score_store.h -- where the scores live: one connection to SQLite or PostgreSQL.
#ifndef SNUFFLEWICK_SERVER_SCORE_STORE_H
#define SNUFFLEWICK_SERVER_SCORE_STORE_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/score_rules.h"

enum class Period { AllTime, Day };

struct StoredScore {
    int64_t id = 0;
    bool hidden = false;  // by a moderator: in no list and no rank
    std::string name;
    int64_t score = 0;
    int stage = 0;
    Difficulty difficulty = Difficulty::Normal;
    int64_t postedMs = 0;
    bool hasReplay = false;  // stored with the replay that proved it
};

struct PostedRanks {
    int64_t id = 0;  // the stored score's
    int64_t rankAll = 0;
    int64_t rankDay = 0;
    // Over the rate limit: not stored, and the whole seconds until the
    // network may post again.
    int rateLimitedSeconds = 0;
    // Not stored because too many posts were waiting for the store already.
    bool busy = false;
};

// What tells whether the lists can have changed: the newest score's id, the
// count of moderators' changes, and the newest time stamp stored (the store's
// "now" never goes back, even when the clock of a service does).
struct StoreMark {
    int64_t latestId = 0;
    int64_t moderation = 0;
    int64_t newestPostedMs = 0;
    bool operator==(const StoreMark& other) const {
        return latestId == other.latestId && moderation == other.moderation;
    }
};

constexpr int64_t kMinuteMs = 60 * 1000;
constexpr int64_t kHourMs = 60 * kMinuteMs;
constexpr int64_t kDayMs = 24 * kHourMs;

// The 24 hours up to a moment, as the tallies count it: the whole hours from
// firstWholeHour on, the whole minutes of the hour before them from
// firstWholeMinute to lastMinuteOfFirstHour, and the part of the minute
// before those from cutoffMs on.
struct DayWindow {
    int64_t cutoffMs;
    int64_t firstWholeHour;
    int64_t firstWholeMinute;
    int64_t lastMinuteOfFirstHour;
};
inline DayWindow DayWindowAt(int64_t nowMs) {
    const int64_t cutoff = nowMs - kDayMs;
    const int64_t firstHour = cutoff / kHourMs + 1;
    return {cutoff, firstHour, cutoff / kMinuteMs + 1, firstHour * 60 - 1};
}

// Rank tallies: how many scores lie in each slot at three levels (a slot of
// level L covers 256^L consecutive scores), overall and per hour of posting.
// "How many scores are at least s" is then a sum over at most 255 slots per
// level, however many scores are stored.
constexpr int kTallyLevels = 3;
constexpr int kTallyBits = 8;
static_assert(kScoreCeiling < (int64_t{1} << (kTallyLevels * kTallyBits)), "tallies must cover every score");

// The slot ranges, per level, that together cover every score >= s:
// level 0 [s, s | 255], level 1 [(s >> 8) + 1, (s >> 8) | 255], level 2 [(s >> 16) + 1, last].
struct TallyRange {
    int level;
    int64_t first, last;
};
void TallyRangesAtLeast(int64_t score, TallyRange out[kTallyLevels]);
int64_t TallySlot(int64_t score, int level);

// One connection. Not shared between threads; each thread opens its own.
// Every operation returns false when the database cannot be reached or
// fails; `Error()` then says why.
class ScoreConnection {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~ScoreConnection() = default;
    // Stores every score of the batch in one transaction, durable on disk when
    // it returns true; ranks[i] is where batch[i] stands at once after it was
    // stored (equal scores rank in the order posted), or, past postsPerMinute
    // (0: no limit) for its network, that it was refused. A score is stamped
    // no earlier than the newest one stored, so that a clock stepping back
    // never puts it behind the day's window.
    virtual bool PostBatch(const std::vector<NewScore>& batch, int postsPerMinute,
                           std::vector<PostedRanks>& ranks) = 0;
    // The best `limit` visible scores, best first, equal ones in the order
    // posted; Day keeps those posted in the 24 hours up to nowMs.
    virtual bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) = 0;
    virtual bool Newest(StoreMark& out) = 0;
    // Moderation: the newest `limit` scores, hidden ones too, newest first;
    // hiding takes a score out of both lists and every rank, unhiding puts it
    // back. found is false for an id that is not stored.
    virtual bool Recent(int limit, std::vector<StoredScore>& out) = 0;
    virtual bool SetHidden(int64_t id, bool hidden, bool& found) = 0;
    // The replay file posted with a visible score; found is false for an id
    // that is not stored, is hidden or came without a replay.
    virtual bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) = 0;
    // Calls from now on fail once this moment has passed (a database that
    // stops answering must not hold a caller for long); Clock::time_point::max():
    // no deadline.
    virtual void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // False, with the reason in Error(), when the store this connection writes
    // to is no longer the one its address names (an SQLite file deleted or
    // replaced under it).
    virtual bool Intact() { return true; }
    const std::string& Error() const { return error_; }

protected:
    std::string error_;
    Clock::time_point deadline_ = Clock::time_point::max();
};

enum class OpenFor {
    Writing,  // creates or brings up to date the schema
    Reading,  // takes no lock a writer could hold up: the writer made the schema
};

// The store behind a --db URL: "sqlite:PATH" or "postgresql://..." (also
// "postgres://..."). Open() connects (creating the schema on first start).
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    virtual std::unique_ptr<ScoreConnection> Open(std::string& error, OpenFor purpose = OpenFor::Writing) = 0;
    virtual const char* Kind() const = 0;
    // Once the store was found deleted or replaced: moves aside what this
    // service kept beside it (an SQLite write-ahead log would otherwise be
    // played into whatever file takes the name next); says what it did.
    virtual std::string SetAside() { return ""; }
};

// The network a client address belongs to for the rate limit: the /24 of an
// IPv4 address (also one written as ::ffff:a.b.c.d), the /64 of an IPv6 one;
// the address itself when it is neither.
std::string NetworkOf(const std::string& address);

// nullptr and a message for a URL of no known kind.
std::unique_ptr<ScoreStore> MakeScoreStore(const std::string& url, std::string& error);
std::unique_ptr<ScoreStore> MakeSqliteStore(const std::string& path);
std::unique_ptr<ScoreStore> MakePostgresStore(const std::string& url);

#endif
