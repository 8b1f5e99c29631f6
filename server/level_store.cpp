// level_store.cpp -- the shared levels' tables in the score service's SQLite file.
#include "server/level_store.h"

#include <sqlite3.h>

#include <algorithm>

namespace {
// Made on first start beside the scores' tables; rate_posts is theirs too.
const char* const kLevelSchema = R"SQL(
CREATE TABLE IF NOT EXISTS levels (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    author TEXT NOT NULL,
    text TEXT NOT NULL,
    posted_at INTEGER NOT NULL,
    plays INTEGER NOT NULL DEFAULT 0,
    best INTEGER NOT NULL DEFAULT 0,
    hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS levels_plays ON levels (plays DESC, id DESC);
CREATE TABLE IF NOT EXISTS level_scores (
    id INTEGER PRIMARY KEY,
    level_id INTEGER NOT NULL REFERENCES levels (id),
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    difficulty INTEGER NOT NULL,
    posted_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS level_scores_best ON level_scores (level_id, score DESC, id);
CREATE TABLE IF NOT EXISTS rate_posts (
    network TEXT NOT NULL, second INTEGER NOT NULL, n INTEGER NOT NULL,
    PRIMARY KEY (network, second)
) WITHOUT ROWID;
)SQL";
// The PostgreSQL store keeps its own copy of this window, so a change here has to be made there
// too or the two kinds of store will limit differently.
constexpr int64_t kRateWindowSeconds = 60;
constexpr int kBusyMs = 4000;
// Query::Level() reads these by position, 0 for id up to 6 for hidden, and Find appends text as
// column 7. Adding or moving a name here shifts all of those numbers.
const char* const kColumns = "id, name, author, plays, best, posted_at, hidden";

// Public calls take mutex_ once and hold it to the end, while CheckRate, Finish, Exec and Fail
// expect it to be held already. The mutex is not recursive, so a method that goes through Rows,
// which locks for itself, must not lock first.
class SqliteLevels : public LevelStore {
public:
    // Also runs after a failed Open; closing a null handle does nothing.
    ~SqliteLevels() override { sqlite3_close(db_); }

    bool Open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            return Fail("cannot open " + path);
        // Set before the first statement, because switching to WAL and making the tables may
        // already have to wait for another process that holds the file.
        sqlite3_busy_timeout(db_, kBusyMs);
        // In WAL mode readers and the one writer do not block each other, and FULL syncs the log
        // at each commit, so a post that was reported stored survives a power cut.
        return Exec("PRAGMA journal_mode = WAL") && Exec("PRAGMA synchronous = FULL") && Exec(kLevelSchema);
    }

    bool Add(const SharedLevel& level, const std::string& network, int perMinute, int64_t& id,
             int& limited) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // IMMEDIATE takes the write lock before the rate count is read. With a plain BEGIN another
        // process could post between the count and the insert, and both might slip under the
        // limit. If this fails no transaction is open, so there is nothing to roll back.
        if (!Exec("BEGIN IMMEDIATE")) return false;
        bool ok = CheckRate(network, level.postedMs, perMinute, limited);
        // A limited post is not a failure: nothing is inserted, id keeps its old value and the
        // call still returns true, so callers have to look at limited before they use id.
        if (ok && limited == 0) {
            Query insert(db_, "INSERT INTO levels (name, author, text, posted_at) VALUES (?1, ?2, ?3, ?4)");
            insert.Text(1, level.name).Text(2, level.author).Text(3, level.text).Int(4, level.postedMs);
            ok = insert.Done(*this);
            id = sqlite3_last_insert_rowid(db_);
        }
        return Finish(ok);
    }

    bool List(bool byPlays, int limit, std::vector<SharedLevel>& out) override {
        // Only fixed text is joined into the statement; the limit is bound. The order by plays
        // matches the levels_plays index, with the newer level first among equals.
        std::string sql = std::string("SELECT ") + kColumns + " FROM levels WHERE NOT hidden ORDER BY " +
                          (byPlays ? "plays DESC, id DESC" : "id DESC") + " LIMIT ?1";
        return Rows(sql, limit, out);
    }

    bool Recent(int limit, std::vector<SharedLevel>& out) override {
        return Rows(std::string("SELECT ") + kColumns + " FROM levels ORDER BY id DESC LIMIT ?1", limit, out);
    }

    bool Find(int64_t id, bool withHidden, SharedLevel& out, bool& found) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Query find(db_, std::string("SELECT ") + kColumns + ", text FROM levels WHERE id = ?1");
        find.Int(1, id);
        found = false;
        int step = find.Step();
        if (step == SQLITE_ROW) {
            // out is filled even when the level is hidden and found ends up false, so callers must
            // go by found and not by what out holds.
            out = find.Level();
            out.text = find.Column(7);
            found = withHidden || !out.hidden;
            return true;
        }
        return step == SQLITE_DONE || Fail(sqlite3_errmsg(db_));
    }

    bool AddScore(int64_t levelId, const LevelScore& score, const std::string& network, int perMinute,
                  int64_t& rank, int& limited) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Exec("BEGIN IMMEDIATE")) return false;
        bool ok = CheckRate(network, score.postedMs, perMinute, limited);
        if (ok && limited == 0) {
            Query insert(db_,
                         "INSERT INTO level_scores (level_id, name, score, difficulty, posted_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)");
            insert.Int(1, levelId).Text(2, score.name).Int(3, score.score).Int(4, score.difficulty).Int(5, score.postedMs);
            // plays and best on the level row repeat what level_scores holds, so that listings
            // need no counting. They stay true only because this update shares a transaction with
            // the insert.
            Query tally(db_, "UPDATE levels SET plays = plays + 1, best = max(best, ?2) WHERE id = ?1");
            tally.Int(1, levelId).Int(2, score.score);
            // Strictly greater, so the row just inserted does not count itself and equal scores
            // share a rank. With 900, 700 and a new 700 stored, one score is greater and the rank
            // is 2.
            Query ranked(db_, "SELECT count(*) FROM level_scores WHERE level_id = ?1 AND score > ?2");
            ranked.Int(1, levelId).Int(2, score.score);
            ok = insert.Done(*this) && tally.Done(*this) && ranked.Step() == SQLITE_ROW;
            if (ok) rank = sqlite3_column_int64(ranked.statement, 0) + 1;
        }
        return Finish(ok);
    }

    bool Scores(int64_t levelId, int limit, std::vector<LevelScore>& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Query rows(db_,
                   "SELECT id, name, score, difficulty, posted_at FROM level_scores WHERE level_id = ?1 "
                   "ORDER BY score DESC, id LIMIT ?2");
        rows.Int(1, levelId).Int(2, limit);
        out.clear();
        int step;
        while ((step = rows.Step()) == SQLITE_ROW) {
            LevelScore row;
            row.id = sqlite3_column_int64(rows.statement, 0);
            row.name = rows.Column(1);
            row.score = sqlite3_column_int64(rows.statement, 2);
            row.difficulty = sqlite3_column_int(rows.statement, 3);
            row.postedMs = sqlite3_column_int64(rows.statement, 4);
            out.push_back(row);
        }
        return step == SQLITE_DONE || Fail(sqlite3_errmsg(db_));
    }

    bool SetHidden(int64_t id, bool hidden, bool& found) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Query update(db_, "UPDATE levels SET hidden = ?2 WHERE id = ?1");
        update.Int(1, id).Int(2, hidden ? 1 : 0);
        if (!update.Done(*this)) return false;
        // SQLite counts the rows the WHERE matched, even if the value was the same, so hiding a
        // level twice still reports it found. The count belongs to the connection's latest change,
        // which the held mutex keeps as this one.
        found = sqlite3_changes(db_) > 0;
        return true;
    }

private:
    // One statement, finalized when it goes out of scope.
    struct Query {
        sqlite3_stmt* statement = nullptr;
        // A failed prepare leaves statement null. Binding to null merely returns an error code,
        // and Step then gives SQLITE_ERROR, so the failure surfaces at the first step and needs no
        // check here.
        Query(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr); }
        // A Query must not be copied, since both copies would finalize the same statement.
        ~Query() { sqlite3_finalize(statement); }
        Query& Int(int at, int64_t value) {
            sqlite3_bind_int64(statement, at, value);
            return *this;
        }
        Query& Text(int at, const std::string& value) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the string may be gone before
            // the step.
            sqlite3_bind_text(statement, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return *this;
        }
        int Step() { return statement ? sqlite3_step(statement) : SQLITE_ERROR; }
        bool Done(SqliteLevels& owner) { return Step() == SQLITE_DONE || owner.Fail(sqlite3_errmsg(owner.db_)); }
        std::string Column(int at) const {
            // The text is fetched before its byte count, since fetching may convert the value and
            // change its size. A NULL column becomes an empty string.
            const unsigned char* text = sqlite3_column_text(statement, at);
            return text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_column_bytes(statement, at)))
                        : std::string();
        }
        SharedLevel Level() const {
            SharedLevel level;
            level.id = sqlite3_column_int64(statement, 0);
            level.name = Column(1);
            level.author = Column(2);
            level.plays = sqlite3_column_int64(statement, 3);
            level.bestScore = sqlite3_column_int64(statement, 4);
            level.postedMs = sqlite3_column_int64(statement, 5);
            level.hidden = sqlite3_column_int(statement, 6) != 0;
            return level;
        }
    };

    bool Rows(const std::string& sql, int limit, std::vector<SharedLevel>& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        Query rows(db_, sql);
        rows.Int(1, limit);
        out.clear();
        int step;
        while ((step = rows.Step()) == SQLITE_ROW) out.push_back(rows.Level());
        return step == SQLITE_DONE || Fail(sqlite3_errmsg(db_));
    }

    // The network's posts of the last minute, scores and levels together.
    bool CheckRate(const std::string& network, int64_t nowMs, int perMinute, int& limited) {
        limited = 0;
        if (perMinute <= 0) return true;
        const int64_t second = nowMs / 1000;
        Query count(db_,
                    "SELECT coalesce(sum(n), 0), coalesce(min(second), 0) FROM rate_posts "
                    "WHERE network = ?1 AND second > ?2");
        // The bound is exclusive: at second 1000 the rows 941 to 1000 count, which is 60 seconds
        // including the current one.
        count.Text(1, network).Int(2, second - kRateWindowSeconds);
        if (count.Step() != SQLITE_ROW) return Fail(sqlite3_errmsg(db_));
        if (sqlite3_column_int64(count.statement, 0) >= perMinute) {
            const int64_t oldest = sqlite3_column_int64(count.statement, 1);
            // Seconds until the oldest counted row has left the window, plus one. With the oldest
            // at 950 and now at 1000 this gives 11. The floor of 1 matters because 0 means not
            // limited.
            limited = static_cast<int>(std::max<int64_t>(1, oldest + kRateWindowSeconds + 1 - second));
            return true;
        }
        // One row per network and second, counted up on conflict. It is written in the post's own
        // transaction, so a post that fails afterwards takes its count back with it.
        Query note(db_,
                   "INSERT INTO rate_posts (network, second, n) VALUES (?1, ?2, 1) "
                   "ON CONFLICT (network, second) DO UPDATE SET n = n + 1");
        note.Text(1, network).Int(2, second);
        return note.Done(*this);
    }

    bool Finish(bool ok) {
        if (ok) return Exec("COMMIT");
        // ROLLBACK goes through Exec and may fail too, which would replace the reason the post
        // failed; that first reason is kept and put back.
        std::string why = error_;
        Exec("ROLLBACK");
        error_ = why;
        return false;
    }

    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        std::string why = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return Fail(why);
    }

    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};
}  // namespace

std::unique_ptr<LevelStore> LevelStore::Open(const std::string& url, std::string& error) {
    const std::string prefix = "sqlite:";
    // rfind with position 0 only tests the start of the string, so this asks whether the URL
    // begins with either scheme.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgresLevels(url, error);
    if (url.compare(0, prefix.size(), prefix) != 0) {
        error = "no store of this kind: " + url;
        return nullptr;
    }
    auto store = std::make_unique<SqliteLevels>();
    // The path is all that follows the prefix: "sqlite:scores.sqlite" opens "scores.sqlite". The
    // reason is copied out before the store that holds it is destroyed.
    if (!store->Open(url.substr(prefix.size()))) {
        error = store->Error();
        return nullptr;
    }
    return store;
}
