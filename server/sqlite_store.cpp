// sqlite_store.cpp -- the embedded store: one SQLite file in WAL mode, every commit on disk before it is answered.
#include <sqlite3.h>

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
// through scores_recent; meta keeps how far that has gone).
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    stage INTEGER NOT NULL,
    difficulty TEXT NOT NULL,
    posted_at INTEGER NOT NULL,
    hour INTEGER NOT NULL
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
PRAGMA user_version = 1;
)SQL";

// The id is left out, so SQLite gives the row one above the largest id in the table. Ties and the
// newest-score check rely on ids rising in the order posted.
const char* const kInsert =
    "INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The first score in a slot creates its row with n = 1 and later ones add to it. A slot that never
// held a score has no row, which is why the counting queries turn an empty sum into 0.
const char* const kTallyAll =
    "INSERT INTO tally_all (level, slot, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + 1";
const char* const kTallyDay =
    "INSERT INTO tally_day (level, slot, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (level, slot) DO UPDATE SET n = n + 1";
// One range per tally level, bound by BindRanges. For score 1000 these are slots 1000 to 1023, 4
// to 255, and 1 onward, which meet without overlap at 1024 and 65536. A range may be empty: score
// 65535 gives 256 to 255 at level 1, which BETWEEN matches with nothing.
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
// Gives 0 on a new database, so the first expiry starts from the beginning of time.
const char* const kGetExpired = "SELECT coalesce((SELECT value FROM meta WHERE key = 'day_expired_until'), 0)";
const char* const kSetExpired =
    "INSERT INTO meta (key, value) VALUES ('day_expired_until', ?1) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// ReadRow and TopDay read these columns by position, so this list and the one in kTopHour must
// keep the same order.
const char* const kTopAll =
    "SELECT name, score, stage, difficulty, posted_at, id FROM scores ORDER BY score DESC, id LIMIT ?1";
const char* const kLatest = "SELECT coalesce(max(id), 0) FROM scores";
// The posted_at test only drops rows in the oldest hour, since the later ones begin after the
// cutoff. One hour can fill the whole list, so each needs the full limit.
const char* const kTopHour =
    "SELECT name, score, stage, difficulty, posted_at, id FROM scores "
    "WHERE hour = ?1 AND posted_at >= ?2 ORDER BY score DESC, id LIMIT ?3";

constexpr int kDayHours = 25;  // the hours a 24-hour window touches

// Owns one prepared statement for as long as its connection lives. Copying is deleted because two
// owners would finalize the same handle twice.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }
    // Call it once per object: a second call would overwrite the handle and leak the first. The
    // persistent flag tells SQLite that the statement will be kept and reused.
    bool Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* operator*() const { return statement_; }
    // Ready for the next use, bindings dropped.
    void Reset() {
        // A statement left on a row keeps its read transaction open and refuses new bindings.
        // Clearing the bindings makes a forgotten parameter null instead of the previous call's
        // value.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Level L fills parameters 2L + 1 and 2L + 2, so levels 0, 1 and 2 give ?1 ?2, ?3 ?4 and ?5 ?6,
// the numbering in kCountAll and kCountDay.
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
    // The order matters: the journal mode cannot change inside a transaction, and the statements
    // can only be prepared once their tables exist. After a failure the handle stays in database_,
    // whose destructor closes it.
    bool Open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return Fail("cannot open " + path);
        // Several connections (and processes) write in turn: wait for the lock.
        sqlite3_busy_timeout(db_, 10000);
        // FULL syncs the log at each commit. With NORMAL, WAL mode could lose the latest commits
        // in a power cut, and PostBatch promises that they are on disk.
        if (!Exec("PRAGMA journal_mode = WAL") || !Exec("PRAGMA synchronous = FULL")) return false;
        // Takes the write lock at once, so two processes starting together create the schema one
        // after the other; the second finds it there and changes nothing.
        if (!Exec("BEGIN IMMEDIATE")) return false;
        if (!Exec(kSchema)) {
            Exec("ROLLBACK");
            return false;
        }
        if (!Exec("COMMIT")) return false;
        bool prepared = insert_.Prepare(db_, kInsert) && tallyAll_.Prepare(db_, kTallyAll) &&
                        tallyDay_.Prepare(db_, kTallyDay) && countAll_.Prepare(db_, kCountAll) &&
                        countDay_.Prepare(db_, kCountDay) && expire_.Prepare(db_, kExpire) &&
                        getExpired_.Prepare(db_, kGetExpired) && setExpired_.Prepare(db_, kSetExpired) &&
                        topAll_.Prepare(db_, kTopAll) && latest_.Prepare(db_, kLatest);
        for (Statement& statement : topHour_) prepared = prepared && statement.Prepare(db_, kTopHour);
        return prepared || Fail("cannot prepare the statements");
    }

    // All or nothing: ranks count only when this returns true. Posts run in batch order and see
    // the tallies of those before them, so two scores of 500 in an empty store get ranks 1 and 2.
    bool PostBatch(const std::vector<NewScore>& batch, std::vector<PostedRanks>& ranks) override {
        ranks.assign(batch.size(), PostedRanks{});
        // The transaction reads before it writes. A plain BEGIN would take the write lock only at
        // the first write, and could fail there if another connection had committed in between;
        // the counts would also not be protected until then.
        if (!Exec("BEGIN IMMEDIATE")) return false;
        // Read anew for each transaction, because another process may have moved the mark and a
        // rollback must not leave a newer value in memory.
        int64_t expiredUntil = 0;
        bool ok = Count(getExpired_, expiredUntil);
        for (size_t i = 0; ok && i < batch.size(); ++i) ok = PostOne(batch[i], expiredUntil, ranks[i]);
        if (ok && Exec("COMMIT")) return true;
        // ROLLBACK can fail itself, for instance when SQLite has already ended the transaction,
        // and would then replace the message that explains the failure.
        std::string why = error_;
        Exec("ROLLBACK");
        error_ = why;
        return false;
    }

    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override {
        out.clear();
        return period == Period::AllTime ? TopAll(limit, out) : TopDay(limit, nowMs, out);
    }

    bool LatestId(int64_t& out) override { return Count(latest_, out); }

private:
    // Returns false in every case, so callers can write "ok || Fail(...)". The handle is null only
    // when SQLite could not allocate it, and then there is no message to ask for.
    bool Fail(const std::string& what) {
        error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }

    // Runs one or more statements that need no parameters. SQLite allocates the message, so it
    // must be released with sqlite3_free.
    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error_ = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    // Runs a statement that gives one number.
    bool Count(Statement& statement, int64_t& out) {
        // The value is read before the reset, which discards the row. On failure out keeps its old
        // value, and either way the caller must bind again before the next run.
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

    // Scores older than 24 hours before the post leave the day's tally first.
    bool ExpireUntil(int64_t cutoff, int64_t& expiredUntil) {
        // The mark only moves forward, so no score is subtracted twice. The range is half open:
        // with the mark at 0 and a cutoff of 5000, a score posted at 4999 leaves and one at 5000
        // stays, which agrees with the posted_at >= cutoff test in kTopHour.
        if (cutoff <= expiredUntil) return true;
        sqlite3_bind_int64(*expire_, 1, expiredUntil);
        sqlite3_bind_int64(*expire_, 2, cutoff);
        if (!RunToDone(expire_, "expire")) return false;
        // Saved in the same transaction as the subtraction, so a rollback undoes both and the
        // tally never disagrees with its mark.
        sqlite3_bind_int64(*setExpired_, 1, cutoff);
        if (!RunToDone(setExpired_, "expire")) return false;
        expiredUntil = cutoff;
        return true;
    }

    // The steps depend on their order: expire, count, insert, then tally. Tallying before counting
    // would make the score rank behind itself.
    bool PostOne(const NewScore& post, int64_t& expiredUntil, PostedRanks& ranks) {
        if (!ExpireUntil(post.postedMs - kDayMs, expiredUntil)) return false;
        // Ranks first: everything already stored at or above this score is ahead of it.
        int64_t aheadAll = 0, aheadDay = 0;
        BindRanges(*countAll_, post.score);
        if (!Count(countAll_, aheadAll)) return false;
        BindRanges(*countDay_, post.score);
        if (!Count(countDay_, aheadDay)) return false;
        ranks.rankAll = aheadAll + 1;
        ranks.rankDay = aheadDay + 1;

        // The length is passed explicitly, and SQLITE_TRANSIENT makes SQLite take its own copy of
        // the name. SQLITE_STATIC below takes none, so that text must stay valid until the insert
        // has run.
        sqlite3_bind_text(*insert_, 1, post.name.data(), static_cast<int>(post.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(*insert_, 2, post.score);
        sqlite3_bind_int(*insert_, 3, post.stage);
        sqlite3_bind_text(*insert_, 4, DifficultyName(post.difficulty), -1, SQLITE_STATIC);
        sqlite3_bind_int64(*insert_, 5, post.postedMs);
        // Must use the same division as firstHour in TopDay, or the day's list would look for the
        // row under another hour.
        sqlite3_bind_int64(*insert_, 6, post.postedMs / kHourMs);
        if (!RunToDone(insert_, "insert")) return false;
        // Score 1000 adds one to slots 1000, 3 and 0 in both tallies. kExpire undoes this with the
        // shifts 8 and 16 written out, so a change to kTallyBits or kTallyLevels has to be made
        // there too.
        for (int level = 0; level < kTallyLevels; ++level) {
            for (Statement* tally : {&tallyAll_, &tallyDay_}) {
                sqlite3_bind_int(**tally, 1, level);
                sqlite3_bind_int64(**tally, 2, TallySlot(post.score, level));
                if (!RunToDone(*tally, "tally")) return false;
            }
        }
        return true;
    }

    // Copies the statement's current row, since SQLite's text pointers last only until the next
    // step or reset.
    static StoredScore ReadRow(sqlite3_stmt* statement) {
        StoredScore row;
        const unsigned char* name = sqlite3_column_text(statement, 0);
        row.name.assign(name ? reinterpret_cast<const char*>(name) : "",
                        static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        row.score = sqlite3_column_int64(statement, 1);
        row.stage = sqlite3_column_int(statement, 2);
        const unsigned char* difficulty = sqlite3_column_text(statement, 3);
        // The first letter decides: text starting with e reads as Easy, anything else, null
        // included, as Normal.
        row.difficulty = difficulty && difficulty[0] == 'e' ? Difficulty::Easy : Difficulty::Normal;
        row.postedMs = sqlite3_column_int64(statement, 4);
        return row;
    }

    bool TopAll(int limit, std::vector<StoredScore>& out) {
        sqlite3_bind_int(*topAll_, 1, limit);
        // Kept outside the loop because its last value tells the end of the rows from an error.
        int step;
        while ((step = sqlite3_step(*topAll_)) == SQLITE_ROW) out.push_back(ReadRow(*topAll_));
        topAll_.Reset();
        return step == SQLITE_DONE || Fail("top scores");
    }

    // Each hour's statement yields its rows best first; a merge takes the best
    // head each time, so at most limit + 25 rows are read, however full the day.
    bool TopDay(int limit, int64_t nowMs, std::vector<StoredScore>& out) {
        const int64_t cutoff = nowMs - kDayMs;
        // The hour the cutoff falls in, so the partly covered hour is read as arm 0. With a cutoff
        // at 10:30 yesterday, the arms run from 10:00 yesterday to the hour of 10:00 today, 25 in
        // all.
        const int64_t firstHour = cutoff / kHourMs;
        struct Head {
            int64_t score, id;
            int arm;
            // Among equal scores the lower id must win: of 500 with id 7 and 500 with id 3, the
            // first compares as less, so id 3 comes out on top.
            bool operator<(const Head& other) const {  // the priority queue keeps the best on top
                return score != other.score ? score < other.score : id > other.id;
            }
        };
        std::priority_queue<Head> heads;
        // Moves one hour to its next row and queues only the sort keys; the full row stays current
        // in the statement. An hour that has run out queues nothing and is no error.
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
            // The row must be copied before advance, which steps the same statement past it.
            out.push_back(ReadRow(*topHour_[arm]));
            ok = advance(arm);
        }
        // Hours cut off by the limit still stand on a row, so each statement is reset, after a
        // failure as well.
        for (Statement& statement : topHour_) statement.Reset();
        return ok || Fail("top scores of the day");
    }

    // Members are destroyed in reverse order, so this one must stay declared before the statements
    // to be closed after them.
    Database database_;
    sqlite3*& db_ = database_.db;
    Statement insert_, tallyAll_, tallyDay_, countAll_, countDay_, expire_, getExpired_, setExpired_;
    Statement topAll_, latest_;
    // One statement can stand on only one row at a time, so the merge needs one for each hour.
    std::array<Statement, kDayHours> topHour_;
};

class SqliteStore : public ScoreStore {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    // On failure the message is copied out before the half-opened connection is destroyed, which
    // closes its handle.
    std::unique_ptr<ScoreConnection> Open(std::string& error) override {
        auto connection = std::make_unique<SqliteConnection>();
        if (connection->Open(path_)) return connection;
        error = connection->Error();
        return nullptr;
    }
    const char* Kind() const override { return "sqlite"; }

private:
    std::string path_;
};
}  // namespace

std::unique_ptr<ScoreStore> MakeSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
