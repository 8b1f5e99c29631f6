// sqlite_store.cpp -- the embedded store: one SQLite file in WAL mode, every commit on disk before it is answered.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include <algorithm>
#include <array>
#include <queue>

#include "server/score_store.h"

namespace {
// One schema for both stores (see postgres_store.cpp for the other's spelling).
// scores_best serves the all-time list; scores_hour_best the last 24 hours,
// read as the 25 hours it touches, each already in score order, merged: a
// day's list never sorts a day's rows. The tallies answer the ranks:
// tally_all counts every score, tally_day those of the last 24 hours, from
// which each score is taken away again as it ages out (in posting order,
// through scores_recent; meta keeps how far that has gone). Hidden scores are
// in no tally. rate_posts counts each network's posts per second of the last
// minute, for every process sharing the file.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    difficulty TEXT NOT NULL,
    posted_at INTEGER NOT NULL,
    hour INTEGER NOT NULL,
    hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS scores_best ON scores (score DESC, id);
CREATE INDEX IF NOT EXISTS scores_hour_best ON scores (hour, score DESC, id);
CREATE INDEX IF NOT EXISTS scores_recent ON scores (posted_at, score);
CREATE TABLE IF NOT EXISTS tally_all (
    level INTEGER NOT NULL, slot INTEGER NOT NULL, n INTEGER NOT NULL,
    PRIMARY KEY (level, slot)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tally_day (
    level INTEGER NOT NULL, slot INTEGER NOT NULL, n INTEGER NOT NULL,
    PRIMARY KEY (level, slot)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rate_posts (
    network TEXT NOT NULL, second INTEGER NOT NULL, n INTEGER NOT NULL,
    PRIMARY KEY (network, second)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS rate_posts_old ON rate_posts (second);
)SQL";
// A file made before moderation gets its column.
const char* const kHasHidden = "SELECT count(*) FROM pragma_table_info('scores') WHERE name = 'hidden'";
// The default is needed: SQLite adds a NOT NULL column to a table only with a default that is not
// NULL. Rows already there count as visible.
const char* const kAddHidden = "ALTER TABLE scores ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0";
// The posted replay file that proved the score; NULL for the scores of the
// service's first versions, which took the client's word.
const char* const kHasReplay = "SELECT count(*) FROM pragma_table_info('scores') WHERE name = 'replay'";
// kSchema makes the table without this column, so a new file passes through this step and
// kHideUnproven as well. On an empty table that hides nothing and sets day_expired_until and the
// moderation count to 1.
const char* const kAddReplay = "ALTER TABLE scores ADD COLUMN replay BLOB";
// Scores taken before replays proved them are kept, but hidden: out of every
// list and rank (a moderator may still show one again). Nothing else is
// stored yet when the column comes, so the tallies start again from empty,
// and the day's expiry starts after the newest of them.
const char* const kHideUnproven =
    "UPDATE scores SET hidden = 1 WHERE replay IS NULL;"
    "DELETE FROM tally_all; DELETE FROM tally_day;"
    "INSERT INTO meta (key, value) SELECT 'day_expired_until', coalesce(max(posted_at), 0) + 1 FROM scores WHERE true "
    "ON CONFLICT (key) DO UPDATE SET value = max(value, excluded.value);"
    "INSERT INTO meta (key, value) VALUES ('moderation', 1) ON CONFLICT (key) DO UPDATE SET value = value + 1";
// A hidden score, one without a replay and an unknown id all give no row, so Replay() reports the
// three alike.
const char* const kReplay = "SELECT replay FROM scores WHERE id = ?1 AND NOT hidden AND replay IS NOT NULL";

// No id is given: SQLite takes the highest one plus one, so ids rise in the order of storing,
// which the lists use to order equal scores.
const char* const kInsert =
    "INSERT INTO scores (name, score, stage, difficulty, posted_at, hour, replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
const char* const kTallyAll =
    "INSERT INTO tally_all (level, slot, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + 1";
const char* const kTallyDay =
    "INSERT INTO tally_day (level, slot, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + 1";
// ?1 to ?6 are the first and last slot of levels 0, 1 and 2, in the order BindRanges gives them.
// Each sum needs its coalesce: the sum of no rows is NULL, and one NULL would make the whole count
// NULL. A change of kTallyLevels must be made here too.
const char* const kCountAll =
    "SELECT (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 0 AND slot BETWEEN ?1 AND ?2)"
    "     + (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 1 AND slot BETWEEN ?3 AND ?4)"
    "     + (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 2 AND slot BETWEEN ?5 AND ?6)";
const char* const kCountDay =
    "SELECT (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 0 AND slot BETWEEN ?1 AND ?2)"
    "     + (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 1 AND slot BETWEEN ?3 AND ?4)"
    "     + (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 2 AND slot BETWEEN ?5 AND ?6)";
// Takes the scores posted in [?1, ?2) out of the day's tally.
const char* const kExpire =
    "UPDATE tally_day SET n = n - gone.c FROM ("
    "    SELECT level, slot, count(*) AS c FROM ("
    "        SELECT 0 AS level, score AS slot FROM scores WHERE posted_at >= ?1 AND posted_at < ?2"
    "        UNION ALL SELECT 1, score >> 8 FROM scores WHERE posted_at >= ?1 AND posted_at < ?2"
    "        UNION ALL SELECT 2, score >> 16 FROM scores WHERE posted_at >= ?1 AND posted_at < ?2)"
    "    GROUP BY level, slot) AS gone "
    "WHERE tally_day.level = gone.level AND tally_day.slot = gone.slot";
const char* const kGetExpired = "SELECT coalesce((SELECT value FROM meta WHERE key = 'day_expired_until'), 0)";
const char* const kSetExpired =
    "INSERT INTO meta (key, value) VALUES ('day_expired_until', ?1) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// Ascending id after descending score puts the earlier of two equal scores first, the same order
// scores_best keeps, so that the rows need no sort.
const char* const kTopAll =
    "SELECT name, score, stage, difficulty, posted_at, id, hidden, replay IS NOT NULL FROM scores WHERE NOT hidden "
    "ORDER BY score DESC, id LIMIT ?1";
// Hiding or showing a score leaves max(id) as it is; the moderation count is what makes such a
// change visible to a caller that compares marks.
const char* const kNewest =
    "SELECT coalesce(max(id), 0), coalesce((SELECT value FROM meta WHERE key = 'moderation'), 0), "
    "coalesce((SELECT max(posted_at) FROM scores), 0) FROM scores";
const char* const kNewestPosted = "SELECT coalesce(max(posted_at), 0) FROM scores";
// The limit holds for one hour, and it must be the full one: all of the day's best may have been
// posted in the same hour. The test on posted_at trims the first hour, which may lie in the window
// only in part.
const char* const kTopHour =
    "SELECT name, score, stage, difficulty, posted_at, id, hidden, replay IS NOT NULL FROM scores "
    "WHERE hour = ?1 AND posted_at >= ?2 AND NOT hidden ORDER BY score DESC, id LIMIT ?3";
const char* const kRecent =
    "SELECT name, score, stage, difficulty, posted_at, id, hidden, replay IS NOT NULL FROM scores ORDER BY id DESC LIMIT ?1";
const char* const kRateCount =
    "SELECT coalesce(sum(n), 0), coalesce(min(second), 0) FROM rate_posts WHERE network = ?1 AND second > ?2";
const char* const kRateNote =
    "INSERT INTO rate_posts (network, second, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (network, second) DO UPDATE SET n = n + 1";
const char* const kRateForget = "DELETE FROM rate_posts WHERE second <= ?1";
// Moderation, in one transaction: the flag, then the tallies (the day's only
// while the score is still counted there), then the count of changes.
const char* const kFindScore = "SELECT score, posted_at, hidden FROM scores WHERE id = ?1";
const char* const kSetHidden = "UPDATE scores SET hidden = ?2 WHERE id = ?1";
const char* const kShiftDay =
    "INSERT INTO tally_day (level, slot, n) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + excluded.n";
// ?3 is 1 or -1, so one statement serves both showing and hiding. A score that was in no tally,
// such as one hidden by kHideUnproven, may find no row for its slot, and then the insert makes it.
const char* const kShiftAll =
    "INSERT INTO tally_all (level, slot, n) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + excluded.n";
const char* const kModerated =
    "INSERT INTO meta (key, value) VALUES ('moderation', 1) ON CONFLICT (key) DO UPDATE SET value = value + 1";

constexpr int kDayHours = 25;  // the hours a 24-hour window touches
constexpr int64_t kRateWindowSeconds = 60;
constexpr int kWriterBusyMs = 4000;  // another process's write lock: how long a write waits for it
constexpr int kReaderBusyMs = 1000;  // readers never wait for writers in WAL mode; this is for recovery

// Owns one prepared statement and finalizes it when destroyed; a copy would finalize the same
// handle twice, so copying is off.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }
    bool Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* operator*() const { return statement_; }
    // Ready for the next use, bindings dropped.
    void Reset() {
        // A SELECT left part way through keeps its read transaction open, and the connection would
        // go on seeing the old commit; so the methods below reset after use, also on failure.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

void BindRanges(sqlite3_stmt* statement, int64_t score) {
    TallyRange ranges[kTallyLevels];
    TallyRangesAtLeast(score, ranges);
    for (int level = 0; level < kTallyLevels; ++level) {
        sqlite3_bind_int64(statement, 2 * level + 1, ranges[level].first);
        sqlite3_bind_int64(statement, 2 * level + 2, ranges[level].last);
    }
}

// Closes the database last, once every statement member has been finalized.
struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

class SqliteConnection : public ScoreConnection {
public:
    // The order matters: the schema must stand before the statements are prepared, since preparing
    // looks up their tables and columns. A reader makes nothing, so on a file without the schema
    // it fails at that point; a writer has to have opened the file first.
    bool Open(const std::string& path, OpenFor purpose) {
        path_ = path;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (purpose == OpenFor::Writing ? SQLITE_OPEN_CREATE : 0);
        // SQLite usually hands back a handle even when opening fails; Fail reads its message from
        // it, and database_ closes it.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Fail("cannot open " + path);
        // Several connections (and processes) write in turn: a writer waits a
        // while for the lock. Readers see the last commit without any lock.
        sqlite3_busy_timeout(db_, purpose == OpenFor::Writing ? kWriterBusyMs : kReaderBusyMs);
        if (purpose == OpenFor::Writing) {
            // Both come before BEGIN, since SQLite does not change them inside a transaction. FULL
            // makes a WAL commit sync the log before it returns; a lower setting could lose
            // commits already answered at a power cut.
            if (!Exec("PRAGMA journal_mode = WAL") || !Exec("PRAGMA synchronous = FULL")) return false;
            // Two services starting at once take turns here: the second waits, then finds the
            // columns made and skips those steps.
            if (!Exec("BEGIN IMMEDIATE")) return false;
            int64_t hasHidden = 1, hasReplay = 1;
            // The order is fixed: the table must exist before its columns can be looked up, and
            // hidden must be there before kHideUnproven sets it. One transaction holds it all, so
            // a failure halfway leaves the file as it was.
            bool made = Exec(kSchema) && QueryNumber(kHasHidden, hasHidden) && (hasHidden || Exec(kAddHidden)) &&
                        QueryNumber(kHasReplay, hasReplay) && (hasReplay || (Exec(kAddReplay) && Exec(kHideUnproven)));
            if (!made) {
                std::string why = error_;
                Exec("ROLLBACK");
                error_ = why;
                return false;
            }
            if (!Exec("COMMIT")) return false;
        } else if (!Exec("PRAGMA query_only = 1")) {
            return false;
        }
        struct stat file;
        if (stat(path.c_str(), &file) != 0) return Fail("cannot find " + path);
        device_ = file.st_dev;
        inode_ = file.st_ino;
        // The two arrays pair by position: all[i] is prepared from sql[i], so a new statement goes
        // in at the same place in both. The loop's count is taken from the first.
        Statement* const all[] = {&insert_, &tallyAll_, &tallyDay_, &countAll_, &countDay_, &expire_,
                                  &getExpired_, &setExpired_, &topAll_, &newest_, &newestPosted_,
                                  &recent_, &rateCount_, &rateNote_, &rateForget_, &findScore_,
                                  &setHidden_, &shiftAll_, &shiftDay_, &moderated_, &replay_};
        const char* const sql[] = {kInsert, kTallyAll, kTallyDay, kCountAll, kCountDay, kExpire,
                                   kGetExpired, kSetExpired, kTopAll, kNewest, kNewestPosted,
                                   kRecent, kRateCount, kRateNote, kRateForget, kFindScore,
                                   kSetHidden, kShiftAll, kShiftDay, kModerated, kReplay};
        bool prepared = true;
        for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i) prepared = prepared && all[i]->Prepare(db_, sql[i]);
        for (Statement& statement : topHour_) prepared = prepared && statement.Prepare(db_, kTopHour);
        return prepared || Fail("cannot prepare the statements");
    }

    bool Intact() override {
        struct stat file;
        // An open file lives on after its name is deleted, so SQLite could go on storing scores
        // without an error in a file no path leads to.
        if (stat(path_.c_str(), &file) != 0) {
            error_ = path_ + " was deleted while the service had it open";
            return false;
        }
        // An inode number is unique only within its device, so both are compared with what Open()
        // noted.
        if (file.st_dev != device_ || file.st_ino != inode_) {
            error_ = path_ + " was replaced by another file while the service had it open";
            return false;
        }
        return true;
    }

    // All or nothing: a failed step rolls back the scores, tallies and rate counts of the whole
    // batch, so ranks means something only when this returns true.
    bool PostBatch(const std::vector<NewScore>& batch, int postsPerMinute, std::vector<PostedRanks>& ranks) override {
        ranks.assign(batch.size(), PostedRanks{});
        if (!Intact()) return false;
        if (!Begin()) return false;
        // Read once, after the write lock is held, then carried along and updated from post to
        // post; no other process can change them before the commit.
        int64_t expiredUntil = 0, newest = 0;
        bool ok = Count(getExpired_, expiredUntil) && Count(newestPosted_, newest);
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            // A refused post is not a failure: CheckRate returns true and sets the wait, this post
            // is passed over and the rest go on.
            ok = CheckRate(batch[i], postsPerMinute, ranks[i]);
            if (ok && ranks[i].rateLimitedSeconds == 0) ok = PostOne(batch[i], expiredUntil, newest, ranks[i]);
        }
        if (ok) ok = ForgetOldRates(batch.empty() ? 0 : batch.back().postedMs);
        return Commit(ok);
    }

    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override {
        out.clear();
        return period == Period::AllTime ? TopAll(limit, out) : TopDay(limit, nowMs, out);
    }

    bool Newest(StoreMark& out) override {
        bool ok = sqlite3_step(*newest_) == SQLITE_ROW;
        if (ok) {
            out.latestId = sqlite3_column_int64(*newest_, 0);
            out.moderation = sqlite3_column_int64(*newest_, 1);
            out.newestPostedMs = sqlite3_column_int64(*newest_, 2);
        }
        newest_.Reset();
        return ok || Fail("newest");
    }

    bool Recent(int limit, std::vector<StoredScore>& out) override {
        out.clear();
        sqlite3_bind_int(*recent_, 1, limit);
        int step;
        while ((step = sqlite3_step(*recent_)) == SQLITE_ROW) out.push_back(ReadRow(*recent_));
        recent_.Reset();
        return step == SQLITE_DONE || Fail("recent scores");
    }

    bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) override {
        bytes.clear();
        sqlite3_bind_int64(*replay_, 1, id);
        int step = sqlite3_step(*replay_);
        found = step == SQLITE_ROW;
        if (found) {
            auto data = static_cast<const uint8_t*>(sqlite3_column_blob(*replay_, 0));
            // The blob's pointer is good only until the statement is stepped or reset, so the
            // bytes are copied first.
            bytes.assign(data, data + sqlite3_column_bytes(*replay_, 0));
        }
        replay_.Reset();
        return step == SQLITE_ROW || step == SQLITE_DONE || Fail("replay");
    }

    bool SetHidden(int64_t id, bool hidden, bool& found) override {
        found = false;
        if (!Begin()) return false;
        sqlite3_bind_int64(*findScore_, 1, id);
        int step = sqlite3_step(*findScore_);
        int64_t score = 0, postedAt = 0, wasHidden = 0;
        if (step == SQLITE_ROW) {
            found = true;
            score = sqlite3_column_int64(*findScore_, 0);
            postedAt = sqlite3_column_int64(*findScore_, 1);
            wasHidden = sqlite3_column_int64(*findScore_, 2);
        }
        findScore_.Reset();
        bool ok = step == SQLITE_ROW || step == SQLITE_DONE || Fail("find");
        // A score already in the wanted state is left alone: shifting its tallies twice would
        // spoil the ranks. found still says that it exists.
        if (ok && found && (wasHidden != 0) != hidden) {
            int64_t expiredUntil = 0;
            // Hiding 70000 takes one from slots 70000, 273 and 1 of the overall tally; showing it
            // again puts them back.
            const int shift = hidden ? -1 : 1;
            ok = Count(getExpired_, expiredUntil);
            sqlite3_bind_int64(*setHidden_, 1, id);
            sqlite3_bind_int(*setHidden_, 2, hidden ? 1 : 0);
            ok = ok && RunToDone(setHidden_, "hide");
            for (int level = 0; ok && level < kTallyLevels; ++level) {
                ok = Shift(shiftAll_, level, TallySlot(score, level), shift);
                // A score posted before expiredUntil has already left the day's tally, so only the
                // overall one moves.
                if (ok && postedAt >= expiredUntil) ok = Shift(shiftDay_, level, TallySlot(score, level), shift);
            }
            // Counted only when the flag really changed, so a repeated request does not make the
            // lists look changed.
            ok = ok && RunToDone(moderated_, "moderation");
        }
        return Commit(ok);
    }

private:
    bool Fail(const std::string& what) {
        error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }

    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error_ = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    bool QueryNumber(const char* sql, int64_t& out) {
        Statement statement;
        if (!statement.Prepare(db_, sql)) return Fail("prepare");
        return Count(statement, out);
    }

    // The write lock, waited for no longer than the deadline allows.
    bool Begin() {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        // The wait is held between 1 and 4000 ms: with 900 ms left it is 900, with ten seconds
        // left 4000. The floor is 1 because SQLite drops the busy handler for zero or less.
        if (deadline_ != Clock::time_point::max())
            sqlite3_busy_timeout(db_, static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(left, kWriterBusyMs))));
        // IMMEDIATE takes the write lock before the first read, so what a method reads stays true
        // until it writes, and the lock is not refused halfway through.
        return Exec("BEGIN IMMEDIATE");
    }

    // A failed COMMIT is rolled back too, as it can leave the transaction open, and then the next
    // BEGIN would fail. ROLLBACK may write error_ itself, so the first reason is kept and put
    // back.
    bool Commit(bool ok) {
        if (ok && Exec("COMMIT")) return true;
        std::string why = error_;
        Exec("ROLLBACK");
        error_ = why;
        return false;
    }

    // Runs a statement that gives one number.
    bool Count(Statement& statement, int64_t& out) {
        bool ok = sqlite3_step(*statement) == SQLITE_ROW;
        if (ok) out = sqlite3_column_int64(*statement, 0);
        statement.Reset();
        return ok || Fail("count");
    }

    bool RunToDone(Statement& statement, const char* what) {
        bool ok = sqlite3_step(*statement) == SQLITE_DONE;
        statement.Reset();
        return ok || Fail(what);
    }

    bool Shift(Statement& statement, int level, int64_t slot, int by) {
        sqlite3_bind_int(*statement, 1, level);
        sqlite3_bind_int64(*statement, 2, slot);
        sqlite3_bind_int(*statement, 3, by);
        return RunToDone(statement, "tally");
    }

    // The network's posts of the last minute, and this one noted when it may go in.
    bool CheckRate(const NewScore& post, int postsPerMinute, PostedRanks& ranks) {
        if (postsPerMinute <= 0 || post.network.empty()) return true;
        const int64_t second = post.postedMs / 1000;
        sqlite3_bind_text(*rateCount_, 1, post.network.data(), static_cast<int>(post.network.size()), SQLITE_TRANSIENT);
        // For a post in second 1000 this counts from second 941 on.
        sqlite3_bind_int64(*rateCount_, 2, second - kRateWindowSeconds);
        bool ok = sqlite3_step(*rateCount_) == SQLITE_ROW;
        int64_t recent = ok ? sqlite3_column_int64(*rateCount_, 0) : 0;
        int64_t oldest = ok ? sqlite3_column_int64(*rateCount_, 1) : 0;
        rateCount_.Reset();
        if (!ok) return Fail("rate");
        // Refused posts are not noted, so trying again does not lengthen the wait.
        if (recent >= postsPerMinute) {
            // The wait ends when the oldest second leaves the window: oldest 950 and second 1000
            // give 950 + 60 - 1000 = 10 seconds. The floor of 1 matters because 0 tells PostBatch
            // that the post was let in.
            ranks.rateLimitedSeconds = static_cast<int>(std::max<int64_t>(1, oldest + kRateWindowSeconds - second));
            return true;
        }
        sqlite3_bind_text(*rateNote_, 1, post.network.data(), static_cast<int>(post.network.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(*rateNote_, 2, second);
        return RunToDone(rateNote_, "rate");
    }

    // Counts older than the window go, once every few seconds.
    bool ForgetOldRates(int64_t nowMs) {
        const int64_t second = nowMs / 1000;
        // lastForgetSecond_ starts at 0, so the first batch with posts on a connection cleans up
        // at once; after that, ten seconds of post time must pass between two runs.
        if (second - lastForgetSecond_ < 10) return true;
        lastForgetSecond_ = second;
        sqlite3_bind_int64(*rateForget_, 1, second - kRateWindowSeconds);
        return RunToDone(rateForget_, "rate");
    }

    // Scores older than 24 hours before the post leave the day's tally first.
    bool ExpireUntil(int64_t cutoff, int64_t& expiredUntil) {
        if (cutoff <= expiredUntil) return true;
        sqlite3_bind_int64(*expire_, 1, expiredUntil);
        sqlite3_bind_int64(*expire_, 2, cutoff);
        if (!RunToDone(expire_, "expire")) return false;
        // Tally and boundary change in one transaction; if the new boundary were lost, the next
        // run would subtract the same scores again.
        sqlite3_bind_int64(*setExpired_, 1, cutoff);
        if (!RunToDone(setExpired_, "expire")) return false;
        expiredUntil = cutoff;
        return true;
    }

    bool PostOne(const NewScore& post, int64_t& expiredUntil, int64_t& newest, PostedRanks& ranks) {
        // With newest at 5000, a post stamped 4900 is stored as 5000. newest then carries on to
        // the next post of the batch, so time stamps do not fall as ids rise.
        const int64_t postedMs = std::max(post.postedMs, newest);
        newest = postedMs;
        // Must run before the counts below: the day's rank would otherwise still include scores
        // that have aged out.
        if (!ExpireUntil(postedMs - kDayMs, expiredUntil)) return false;
        // Ranks first: everything already stored at or above this score is ahead of it.
        int64_t aheadAll = 0, aheadDay = 0;
        BindRanges(*countAll_, post.score);
        if (!Count(countAll_, aheadAll)) return false;
        BindRanges(*countDay_, post.score);
        if (!Count(countDay_, aheadDay)) return false;
        // With 4 scores at or above this one the rank is 5; an equal score stored earlier is among
        // the 4.
        ranks.rankAll = aheadAll + 1;
        ranks.rankDay = aheadDay + 1;

        sqlite3_bind_text(*insert_, 1, post.name.data(), static_cast<int>(post.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(*insert_, 2, post.score);
        sqlite3_bind_int(*insert_, 3, post.stage);
        sqlite3_bind_text(*insert_, 4, DifficultyName(post.difficulty), -1, SQLITE_STATIC);
        sqlite3_bind_int64(*insert_, 5, postedMs);
        sqlite3_bind_int64(*insert_, 6, postedMs / kHourMs);
        if (post.replay.empty())
            sqlite3_bind_null(*insert_, 7);
        else
            sqlite3_bind_blob(*insert_, 7, post.replay.data(), static_cast<int>(post.replay.size()), SQLITE_TRANSIENT);
        if (!RunToDone(insert_, "insert")) return false;
        ranks.id = sqlite3_last_insert_rowid(db_);
        // Runs after the counts, so that the score is not counted as ahead of itself; the next
        // post of the batch does see it.
        for (int level = 0; level < kTallyLevels; ++level) {
            for (Statement* tally : {&tallyAll_, &tallyDay_}) {
                sqlite3_bind_int(**tally, 1, level);
                sqlite3_bind_int64(**tally, 2, TallySlot(post.score, level));
                if (!RunToDone(*tally, "tally")) return false;
            }
        }
        return true;
    }

    // The columns are read by position, so kTopAll, kTopHour and kRecent must select the same
    // eight in the same order.
    static StoredScore ReadRow(sqlite3_stmt* statement) {
        StoredScore row;
        const unsigned char* name = sqlite3_column_text(statement, 0);
        row.name.assign(name ? reinterpret_cast<const char*>(name) : "",
                        static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        row.score = sqlite3_column_int64(statement, 1);
        row.stage = sqlite3_column_int(statement, 2);
        const unsigned char* difficulty = sqlite3_column_text(statement, 3);
        // DifficultyName writes "easy" or "normal", so the first letter tells them apart; anything
        // else is shown as Normal.
        row.difficulty = difficulty && difficulty[0] == 'e' ? Difficulty::Easy : Difficulty::Normal;
        row.postedMs = sqlite3_column_int64(statement, 4);
        row.id = sqlite3_column_int64(statement, 5);
        row.hidden = sqlite3_column_int(statement, 6) != 0;
        row.hasReplay = sqlite3_column_int(statement, 7) != 0;
        return row;
    }

    bool TopAll(int limit, std::vector<StoredScore>& out) {
        sqlite3_bind_int(*topAll_, 1, limit);
        int step;
        while ((step = sqlite3_step(*topAll_)) == SQLITE_ROW) out.push_back(ReadRow(*topAll_));
        topAll_.Reset();
        return step == SQLITE_DONE || Fail("top scores");
    }

    // Each hour's statement yields its rows best first; a merge takes the best
    // head each time, so at most limit + 25 rows are read, however full the day.
    bool TopDay(int limit, int64_t nowMs, std::vector<StoredScore>& out) {
        const int64_t cutoff = nowMs - kDayMs;
        // With a cutoff at 18:40 the window runs from hour 18 to hour 18 of the next day, 25 hours
        // counting both ends.
        const int64_t firstHour = cutoff / kHourMs;
        struct Head {
            int64_t score, id;
            int arm;
            bool operator<(const Head& other) const {  // the priority queue keeps the best on top
                // Of two equal scores the lower id wins, the one stored first, as in kTopAll.
                return score != other.score ? score < other.score : id > other.id;
            }
        };
        std::priority_queue<Head> heads;
        // Steps one hour's statement and puts its new row into the queue. An hour that has run out
        // adds no head and so drops from the merge; false means an error.
        auto advance = [&](int arm) {
            sqlite3_stmt* statement = *topHour_[arm];
            int step = sqlite3_step(statement);
            if (step == SQLITE_ROW)
                heads.push({sqlite3_column_int64(statement, 1), sqlite3_column_int64(statement, 5), arm});
            return step == SQLITE_ROW || step == SQLITE_DONE;
        };
        bool ok = true;
        for (int arm = 0; arm < kDayHours; ++arm) {
            sqlite3_bind_int64(*topHour_[arm], 1, firstHour + arm);
            sqlite3_bind_int64(*topHour_[arm], 2, cutoff);
            sqlite3_bind_int(*topHour_[arm], 3, limit);
            ok = ok && advance(arm);
        }
        while (ok && !heads.empty() && static_cast<int>(out.size()) < limit) {
            int arm = heads.top().arm;
            heads.pop();
            // The head holds little more than score and id; the rest of the row is still the
            // statement's current one, so it must be read before advance() steps past it.
            out.push_back(ReadRow(*topHour_[arm]));
            ok = advance(arm);
        }
        // Most hours still have rows left when the limit is reached, so all are reset here, after
        // an error too.
        for (Statement& statement : topHour_) statement.Reset();
        return ok || Fail("top scores of the day");
    }

    // Members are destroyed in reverse order, so database_ must stay declared before the
    // statements; SQLite refuses to close a database with statements still open.
    Database database_;
    sqlite3*& db_ = database_.db;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int64_t lastForgetSecond_ = 0;
    Statement insert_, tallyAll_, tallyDay_, countAll_, countDay_, expire_, getExpired_, setExpired_;
    Statement topAll_, newest_, newestPosted_, recent_, rateCount_, rateNote_, rateForget_;
    Statement findScore_, setHidden_, shiftAll_, shiftDay_, moderated_, replay_;
    // One statement for each hour, because in TopDay they can all stand part way through at the
    // same time.
    std::array<Statement, kDayHours> topHour_;
};

class SqliteStore : public ScoreStore {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    // Each call makes a connection of its own; a failed one is dropped after its reason has been
    // copied out.
    std::unique_ptr<ScoreConnection> Open(std::string& error, OpenFor purpose) override {
        auto connection = std::make_unique<SqliteConnection>();
        if (connection->Open(path_, purpose)) return connection;
        error = connection->Error();
        return nullptr;
    }
    const char* Kind() const override { return "sqlite"; }

    std::string SetAside() override {
        std::string moved;
        const std::string mark = ".gone-" + std::to_string(time(nullptr));
        // Renaming keeps the data and frees the names. A file that is not there makes rename fail
        // and is left out of the text; with neither moved the text is empty.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::string from = path_ + suffix;
            if (rename(from.c_str(), (from + mark).c_str()) == 0) moved += (moved.empty() ? "" : " and ") + from;
        }
        return moved.empty() ? "" : " (moved " + moved + " aside, to names ending " + mark + ")";
    }

private:
    std::string path_;
};
}  // namespace

std::unique_ptr<ScoreStore> MakeSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
