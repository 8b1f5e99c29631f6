// score_store.h -- where the scores live: one connection to SQLite or PostgreSQL.
#ifndef SNUFFLEWICK_SERVER_SCORE_STORE_H
#define SNUFFLEWICK_SERVER_SCORE_STORE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/score_rules.h"

enum class Period { AllTime, Day };

struct StoredScore {
    std::string name;
    int64_t score = 0;
    int stage = 0;
    Difficulty difficulty = Difficulty::Normal;
    int64_t postedMs = 0;
};

struct PostedRanks {
    int64_t rankAll = 0;
    int64_t rankDay = 0;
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
    virtual ~ScoreConnection() = default;
    // Stores every score of the batch in one transaction, durable on disk when
    // it returns true; ranks[i] is where batch[i] stands at once after it was
    // stored (equal scores rank in the order posted).
    virtual bool PostBatch(const std::vector<NewScore>& batch, std::vector<PostedRanks>& ranks) = 0;
    // The best `limit` scores, best first, equal ones in the order posted; Day
    // keeps those posted in the 24 hours up to nowMs.
    virtual bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) = 0;
    // The id of the newest score (0 for none): the lists cannot have changed
    // while it stays the same (the day's list but for scores ageing out).
    virtual bool LatestId(int64_t& out) = 0;
    const std::string& Error() const { return error_; }

protected:
    std::string error_;
};

// The store behind a --db URL: "sqlite:PATH" or "postgresql://..." (also
// "postgres://..."). Open() connects (creating the schema on first start).
class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    virtual std::unique_ptr<ScoreConnection> Open(std::string& error) = 0;
    virtual const char* Kind() const = 0;
};

// nullptr and a message for a URL of no known kind.
std::unique_ptr<ScoreStore> MakeScoreStore(const std::string& url, std::string& error);
std::unique_ptr<ScoreStore> MakeSqliteStore(const std::string& path);
std::unique_ptr<ScoreStore> MakePostgresStore(const std::string& url);

#endif
