// level_store_pg.cpp -- the shared levels' tables in the score service's PostgreSQL database.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/level_store.h"

namespace {
// The same tables as in the SQLite file (level_store.cpp); rate_posts is the scores'.
const char* const kLevelSchema = R"SQL(
CREATE TABLE IF NOT EXISTS levels (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    author TEXT NOT NULL,
    text TEXT NOT NULL,
    posted_at BIGINT NOT NULL,
    plays BIGINT NOT NULL DEFAULT 0,
    best BIGINT NOT NULL DEFAULT 0,
    hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS levels_plays ON levels (plays DESC, id DESC);
CREATE TABLE IF NOT EXISTS level_scores (
    id BIGSERIAL PRIMARY KEY,
    level_id BIGINT NOT NULL REFERENCES levels (id),
    name TEXT NOT NULL,
    score BIGINT NOT NULL,
    difficulty INTEGER NOT NULL,
    posted_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS level_scores_best ON level_scores (level_id, score DESC, id);
CREATE TABLE IF NOT EXISTS rate_posts (
    network TEXT NOT NULL, second BIGINT NOT NULL, n BIGINT NOT NULL,
    PRIMARY KEY (network, second)
);
)SQL";
// The scores' locks (postgres_store.cpp): the schema's, and the one every post takes per transaction.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7373001)";
// The schema lock belongs to the session and not to a transaction, so it stays held until it is
// unlocked or the connection ends.
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7373001)";
// The xact kind is released by COMMIT or ROLLBACK, which is why no unlock for it exists.
constexpr const char* kPostLock = "SELECT pg_advisory_xact_lock(7373002)";
constexpr int64_t kRateWindowSeconds = 60;
// Result::Level reads these by position, 0 to 6, and Find adds text as column 7; the order here
// and the numbers there change together.
const char* const kColumns = "id, name, author, plays, best, posted_at, hidden";

// One result, cleared when it goes out of scope.
struct Result {
    // Owned here and cleared exactly once, so a Result is passed by reference and must not be
    // copied. Clearing null does nothing, which lets an unused Result go out of scope.
    PGresult* result = nullptr;
    ~Result() { PQclear(result); }
    int Rows() const { return PQntuples(result); }
    std::string Text(int row, int col) const { return PQgetvalue(result, row, col); }
    // Results are asked for in text format, so numbers arrive as decimal strings. A NULL value
    // reads as an empty string and so as 0.
    int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(result, row, col), nullptr, 10); }
    SharedLevel Level(int row) const {
        SharedLevel level;
        level.id = Int(row, 0);
        level.name = Text(row, 1);
        level.author = Text(row, 2);
        level.plays = Int(row, 3);
        level.bestScore = Int(row, 4);
        level.postedMs = Int(row, 5);
        level.hidden = Int(row, 6) != 0;
        return level;
    }
};

class PostgresLevels : public LevelStore {
public:
    ~PostgresLevels() override { PQfinish(conn_); }

    bool Open(const std::string& url) {
        url_ = url;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Connect()) return false;
        Result made;
        // Services starting together on one database could collide in CREATE TABLE IF NOT EXISTS,
        // which does not guard against two sessions making the same table at once. The lock lets
        // them through one by one.
        bool ok = Run(kSchemaLock, {}, made) && Run(kLevelSchema, {}, made);
        Result unlocked;
        // Run whether or not the schema succeeded, since this connection stays open for the life
        // of the store and would go on holding the lock. Its own result does not change ok.
        Run(kSchemaUnlock, {}, unlocked);
        return ok;
    }

    bool Add(const SharedLevel& level, const std::string& network, int perMinute, int64_t& id,
             int& limited) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lambda may capture by reference because InPost calls it before returning. When the
        // network is limited it is not called at all, and id keeps its old value.
        return InPost(network, level.postedMs, perMinute, limited, [&] {
            Result added;
            // RETURNING hands back the generated id with the insert itself, so no second statement
            // is needed.
            if (!Run("INSERT INTO levels (name, author, text, posted_at) VALUES ($1, $2, $3, $4) RETURNING id",
                     {level.name, level.author, level.text, std::to_string(level.postedMs)}, added))
                return false;
            id = added.Int(0, 0);
            return true;
        });
    }

    bool List(bool byPlays, int limit, std::vector<SharedLevel>& out) override {
        // hidden is an INTEGER column and PostgreSQL does not take an integer as a condition,
        // hence the comparison where the SQLite store can write NOT hidden.
        return Rows(std::string("SELECT ") + kColumns + " FROM levels WHERE hidden = 0 ORDER BY " +
                        (byPlays ? "plays DESC, id DESC" : "id DESC") + " LIMIT $1",
                    limit, out);
    }

    bool Recent(int limit, std::vector<SharedLevel>& out) override {
        return Rows(std::string("SELECT ") + kColumns + " FROM levels ORDER BY id DESC LIMIT $1", limit, out);
    }

    bool Find(int64_t id, bool withHidden, SharedLevel& out, bool& found) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Result row;
        found = false;
        if (!Run(std::string("SELECT ") + kColumns + ", text FROM levels WHERE id = $1", {std::to_string(id)}, row))
            return false;
        if (row.Rows() == 1) {
            out = row.Level(0);
            out.text = row.Text(0, 7);
            // The row is copied to out before this test, so for a hidden level out is filled while
            // found is false; only found tells whether it may be shown.
            found = withHidden || !out.hidden;
        }
        return true;
    }

    bool AddScore(int64_t levelId, const LevelScore& score, const std::string& network, int perMinute,
                  int64_t& rank, int& limited) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string level = std::to_string(levelId), points = std::to_string(score.score);
        return InPost(network, score.postedMs, perMinute, limited, [&] {
            Result done, ranked;
            // The three run in this order: the rank is counted after the insert, and the strict
            // comparison leaves out the new row and its equals. The foreign key refuses a level_id
            // that is not in levels, which fails the whole post. greatest is PostgreSQL's
            // counterpart of SQLite's two-argument max.
            if (!Run("INSERT INTO level_scores (level_id, name, score, difficulty, posted_at) "
                     "VALUES ($1, $2, $3, $4, $5)",
                     {level, score.name, points, std::to_string(score.difficulty), std::to_string(score.postedMs)},
                     done) ||
                !Run("UPDATE levels SET plays = plays + 1, best = greatest(best, $2) WHERE id = $1", {level, points},
                     done) ||
                !Run("SELECT count(*) FROM level_scores WHERE level_id = $1 AND score > $2", {level, points}, ranked))
                return false;
            rank = ranked.Int(0, 0) + 1;
            return true;
        });
    }

    bool Scores(int64_t levelId, int limit, std::vector<LevelScore>& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Result rows;
        if (!Run("SELECT id, name, score, difficulty, posted_at FROM level_scores WHERE level_id = $1 "
                 "ORDER BY score DESC, id LIMIT $2",
                 {std::to_string(levelId), std::to_string(limit)}, rows))
            return false;
        out.clear();
        for (int i = 0; i < rows.Rows(); ++i) {
            LevelScore row;
            row.id = rows.Int(i, 0);
            row.name = rows.Text(i, 1);
            row.score = rows.Int(i, 2);
            row.difficulty = static_cast<int>(rows.Int(i, 3));
            row.postedMs = rows.Int(i, 4);
            out.push_back(row);
        }
        return true;
    }

    bool SetHidden(int64_t id, bool hidden, bool& found) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Result done;
        if (!Run("UPDATE levels SET hidden = $2 WHERE id = $1", {std::to_string(id), hidden ? "1" : "0"}, done))
            return false;
        // For an UPDATE this is the number of matched rows as text, so hiding an already hidden
        // level still gives "1" and counts as found.
        found = std::string(PQcmdTuples(done.result)) != "0";
        return true;
    }

private:
    bool Connect() {
        // Drops the old connection before a new one is made; on the first call conn_ is null and
        // nothing happens.
        PQfinish(conn_);
        // With the last argument 1, dbname is expanded as a whole connection URL. Later settings
        // win over earlier ones, so connect_timeout stands first as a default of 2 seconds that
        // the URL may override.
        const char* keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {"2", url_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            error_ = "cannot connect: " + std::string(conn_ ? PQerrorMessage(conn_) : "no memory");
            return false;
        }
        // Libpq prints notices to standard error by default, and CREATE ... IF NOT EXISTS sends
        // one for each thing that already exists.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        Result timeout;
        // The setting lasts as long as the session, so each new connection needs it. It is in
        // milliseconds and also bounds the wait for the advisory locks.
        return Run("SET statement_timeout = 3000", {}, timeout);
    }

    // One statement; a connection found broken is made again once.
    bool Run(const std::string& sql, const std::vector<std::string>& params, Result& out) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
                if (!Connect()) return false;
            }
            std::vector<const char*> values;
            for (const std::string& param : params) values.push_back(param.c_str());
            // Callers reuse one Result for several statements, so the previous one is freed before
            // it is replaced.
            PQclear(out.result);
            // PQexecParams accepts a single command only, while the schema is several in one
            // string; statements without parameters therefore go through PQexec. The pointers in
            // values borrow from params, which outlives the call.
            out.result = params.empty() ? PQexec(conn_, sql.c_str())
                                        : PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                       values.data(), nullptr, nullptr, 0);
            ExecStatusType status = PQresultStatus(out.result);
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
            error_ = PQerrorMessage(conn_);
            if (PQstatus(conn_) == CONNECTION_OK) return false;  // the statement failed, not the connection
        }
        return false;
    }

    bool Rows(const std::string& sql, int limit, std::vector<SharedLevel>& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        Result rows;
        if (!Run(sql, {std::to_string(limit)}, rows)) return false;
        out.clear();
        for (int i = 0; i < rows.Rows(); ++i) out.push_back(rows.Level(i));
        return true;
    }

    // A transaction under the posts' lock: the network's posts of the last
    // minute counted (scores and levels together), then write() when under the limit.
    template <typename Write>
    bool InPost(const std::string& network, int64_t nowMs, int perMinute, int& limited, Write write) {
        limited = 0;
        Result done;
        if (!Run("BEGIN", {}, done)) return false;
        // Taken before the count, so posts from every service process pass one at a time. By
        // default each statement sees what was committed before it began, so the count includes
        // the post that held the lock last.
        bool ok = Run(kPostLock, {}, done);
        const int64_t second = nowMs / 1000;
        if (ok && perMinute > 0) {
            Result count;
            ok = Run("SELECT coalesce(sum(n), 0), coalesce(min(second), 0) FROM rate_posts "
                     "WHERE network = $1 AND second > $2",
                     {network, std::to_string(second - kRateWindowSeconds)}, count);
            // With a limit of 30 and 30 posts counted, this one is refused. If the oldest was at
            // second 950 and now is 1000, limited becomes 950 + 60 + 1 - 1000 = 11.
            if (ok && count.Int(0, 0) >= perMinute)
                limited = static_cast<int>(std::max<int64_t>(1, count.Int(0, 1) + kRateWindowSeconds + 1 - second));
            // The column on the right is written rate_posts.n because a bare n would be ambiguous
            // between the stored row and the proposed one.
            if (ok && limited == 0)
                ok = Run("INSERT INTO rate_posts (network, second, n) VALUES ($1, $2, 1) "
                         "ON CONFLICT (network, second) DO UPDATE SET n = rate_posts.n + 1",
                         {network, std::to_string(second)}, done);
        }
        if (ok && limited == 0) ok = write();
        // Reached by a limited post too, which commits having written nothing and returns true;
        // limited tells the caller.
        if (ok) return Run("COMMIT", {}, done);
        // The rollback can set error_ itself, so the first reason is saved around it.
        std::string why = error_;
        Run("ROLLBACK", {}, done);
        error_ = why;
        return false;
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    std::mutex mutex_;
};
}  // namespace

std::unique_ptr<LevelStore> OpenPostgresLevels(const std::string& url, std::string& error) {
    auto store = std::make_unique<PostgresLevels>();
    // Unlike the SQLite store, this one gets the whole URL with its scheme, as libpq expects it.
    if (!store->Open(url)) {
        error = store->Error();
        return nullptr;
    }
    return store;
}
