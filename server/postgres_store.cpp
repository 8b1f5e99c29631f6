// postgres_store.cpp -- the shared store: PostgreSQL through libpq, for any number of service processes.
#include <libpq-fe.h>

#include <cstdlib>
#include <string>

#include "server/score_store.h"

namespace {
// The same schema as the embedded store (sqlite_store.cpp says what each part is for).
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS scores (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    score BIGINT NOT NULL,
    stage INTEGER NOT NULL,
    difficulty TEXT NOT NULL,
    posted_at BIGINT NOT NULL,
    hour BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_best ON scores (score DESC, id);
CREATE INDEX IF NOT EXISTS scores_hour_best ON scores (hour, score DESC, id);
CREATE INDEX IF NOT EXISTS scores_recent ON scores (posted_at, score);
CREATE TABLE IF NOT EXISTS tally_all (
    level INTEGER NOT NULL, slot BIGINT NOT NULL, n BIGINT NOT NULL,
    PRIMARY KEY (level, slot)
);
CREATE TABLE IF NOT EXISTS tally_day (
    level INTEGER NOT NULL, slot BIGINT NOT NULL, n BIGINT NOT NULL,
    PRIMARY KEY (level, slot)
);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
)SQL";

// Every service process creates the schema under this lock, so two first
// starts at once do not trip over each other; posts take it per transaction:
// they all touch the same tally rows, and one order of taking them rules out
// deadlocks between processes.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7373001)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7373001)";
constexpr const char* kPostLock = "SELECT pg_advisory_xact_lock(7373002)";

// One post in one round trip. The CTEs share one snapshot, so the counts see
// the tallies as they were before this score went in. Parameters:
// $1 name, $2 score, $3 stage, $4 difficulty, $5 posted_at, $6 hour,
// $7..$12 the tally ranges of levels 0..2, $13..$15 the score's slots.
const char* const kPost = R"SQL(
WITH ahead AS (
    SELECT
        (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 0 AND slot BETWEEN $7 AND $8)
      + (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 1 AND slot BETWEEN $9 AND $10)
      + (SELECT coalesce(sum(n), 0) FROM tally_all WHERE level = 2 AND slot BETWEEN $11 AND $12) AS all_ahead,
        (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 0 AND slot BETWEEN $7 AND $8)
      + (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 1 AND slot BETWEEN $9 AND $10)
      + (SELECT coalesce(sum(n), 0) FROM tally_day WHERE level = 2 AND slot BETWEEN $11 AND $12) AS day_ahead
), added AS (
    INSERT INTO scores (name, score, stage, difficulty, posted_at, hour) VALUES ($1, $2, $3, $4, $5, $6)
    RETURNING id
), tallied AS (
    INSERT INTO tally_all (level, slot, n) VALUES (0, $13, 1), (1, $14, 1), (2, $15, 1)
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_all.n + 1
), day_tallied AS (
    INSERT INTO tally_day (level, slot, n) VALUES (0, $13, 1), (1, $14, 1), (2, $15, 1)
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_day.n + 1
)
SELECT all_ahead, day_ahead FROM ahead, added
)SQL";
constexpr int kPostParams = 15;

// Takes the scores posted from where the last expiry stopped up to $1 (24
// hours before the post) out of the day's tally, and notes how far it went.
const char* const kExpire = R"SQL(
WITH since AS (
    SELECT coalesce((SELECT value FROM meta WHERE key = 'day_expired_until'), 0) AS at
), gone AS (
    SELECT score FROM scores, since WHERE posted_at >= since.at AND posted_at < $1
), counted AS (
    SELECT level, slot, count(*) AS c FROM (
        SELECT 0 AS level, score AS slot FROM gone
        UNION ALL SELECT 1, score >> 8 FROM gone
        UNION ALL SELECT 2, score >> 16 FROM gone) AS slots
    GROUP BY level, slot
), taken AS (
    UPDATE tally_day SET n = tally_day.n - counted.c FROM counted
    WHERE tally_day.level = counted.level AND tally_day.slot = counted.slot
)
INSERT INTO meta (key, value) SELECT 'day_expired_until', $1 FROM since WHERE since.at < $1
ON CONFLICT (key) DO UPDATE SET value = excluded.value
)SQL";

const char* const kTopAll =
    "SELECT name, score, stage, difficulty, posted_at FROM scores ORDER BY score DESC, id LIMIT $1";
// Posts commit one group at a time under kPostLock, ids rising with each: a
// newer score always has a higher id, whichever process stored it.
const char* const kLatest = "SELECT coalesce(max(id), 0) FROM scores";

constexpr int kDayHours = 25;  // the hours a 24-hour window touches

// The last 24 hours: the 25 hours it touches, each read best first from
// scores_hour_best and merged (a Merge Append under the limit), so a day's
// list never sorts a day's rows. $1 the first hour, $2 the cutoff, $3 the limit.
std::string TopDaySql() {
    std::string sql = "SELECT name, score, stage, difficulty, posted_at FROM (";
    for (int arm = 0; arm < kDayHours; ++arm) {
        if (arm > 0) sql += " UNION ALL ";
        sql += "(SELECT name, score, stage, difficulty, posted_at, id FROM scores WHERE hour = $1::bigint + " +
               std::to_string(arm) + " AND posted_at >= $2 ORDER BY score DESC, id LIMIT $3)";
    }
    return sql + ") AS day ORDER BY score DESC, id LIMIT $3";
}

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(result_); }
    PGresult* get() const { return result_; }
    bool Is(ExecStatusType status) const { return result_ && PQresultStatus(result_) == status; }
    int64_t Int(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }

private:
    PGresult* result_;
};

class PostgresConnection : public ScoreConnection {
public:
    ~PostgresConnection() override { PQfinish(conn_); }

    bool Open(const std::string& url) {
        // The URL's own settings win over this short default connect time-out.
        const char* keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {"3", url.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return Fail("cannot connect");
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
        if (!Exec(kSchemaLock, PGRES_TUPLES_OK)) return false;
        bool created = Exec(kSchema, PGRES_COMMAND_OK);
        std::string why = error_;
        Exec(kSchemaUnlock, PGRES_TUPLES_OK);
        error_ = why;
        return created && Prepare();
    }

    bool PostBatch(const std::vector<NewScore>& batch, std::vector<PostedRanks>& ranks) override {
        ranks.assign(batch.size(), PostedRanks{});
        if (!Connected()) return false;
        if (!Exec("BEGIN", PGRES_COMMAND_OK)) return false;
        bool ok = Exec(kPostLock, PGRES_TUPLES_OK);
        for (size_t i = 0; ok && i < batch.size(); ++i) ok = PostOne(batch[i], ranks[i]);
        if (ok && Exec("COMMIT", PGRES_COMMAND_OK)) return true;
        std::string why = error_;
        if (PQstatus(conn_) == CONNECTION_OK) Exec("ROLLBACK", PGRES_COMMAND_OK);
        error_ = why;
        return false;
    }

    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override {
        out.clear();
        if (!Connected()) return false;
        std::string limitText = std::to_string(limit);
        std::string firstHour = std::to_string((nowMs - kDayMs) / kHourMs);
        std::string cutoff = std::to_string(nowMs - kDayMs);
        const char* dayValues[] = {firstHour.c_str(), cutoff.c_str(), limitText.c_str()};
        const char* allValues[] = {limitText.c_str()};
        Result result(period == Period::AllTime ? PQexecPrepared(conn_, "top_all", 1, allValues, nullptr, nullptr, 0)
                                                : PQexecPrepared(conn_, "top_day", 3, dayValues, nullptr, nullptr, 0));
        if (!result.Is(PGRES_TUPLES_OK)) return Fail("top scores");
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            StoredScore score;
            score.name = PQgetvalue(result.get(), row, 0);
            score.score = result.Int(row, 1);
            score.stage = static_cast<int>(result.Int(row, 2));
            score.difficulty = PQgetvalue(result.get(), row, 3)[0] == 'e' ? Difficulty::Easy : Difficulty::Normal;
            score.postedMs = result.Int(row, 4);
            out.push_back(std::move(score));
        }
        return true;
    }

    bool LatestId(int64_t& out) override {
        if (!Connected()) return false;
        Result result(PQexecPrepared(conn_, "latest", 0, nullptr, nullptr, nullptr, 0));
        if (!result.Is(PGRES_TUPLES_OK) || PQntuples(result.get()) != 1) return Fail("latest");
        out = result.Int(0, 0);
        return true;
    }

private:
    bool Fail(const std::string& what) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        error_ = what + ": " + message;
        return false;
    }

    bool Exec(const char* sql, ExecStatusType wanted) {
        Result result(PQexec(conn_, sql));
        return result.Is(wanted) || Fail("query");
    }

    bool Prepare() {
        static const std::string topDay = TopDaySql();
        // Types of the post's parameters: bigint, but for the name and difficulty
        // (text) and the stage (integer).
        constexpr Oid kText = 25, kInt4 = 23, kInt8 = 20;
        Oid postTypes[kPostParams];
        for (Oid& type : postTypes) type = kInt8;
        postTypes[0] = postTypes[3] = kText;
        postTypes[2] = kInt4;
        static const Oid int8Types[] = {kInt8, kInt8, kInt8};
        struct Named {
            const char* name;
            const char* sql;
            int params;
            const Oid* types;
        };
        const Named statements[] = {
            {"post", kPost, kPostParams, postTypes},
            {"top_all", kTopAll, 1, int8Types},
            {"top_day", topDay.c_str(), 3, int8Types},
            {"expire", kExpire, 1, int8Types},
            {"latest", kLatest, 0, nullptr},
        };
        for (const Named& statement : statements) {
            Result result(PQprepare(conn_, statement.name, statement.sql, statement.params, statement.types));
            if (!result.Is(PGRES_COMMAND_OK)) return Fail(std::string("prepare ") + statement.name);
        }
        return true;
    }

    // A connection lost (the server stopped or restarted) is made again here,
    // on the next request, with its statements.
    bool Connected() {
        if (PQstatus(conn_) == CONNECTION_OK) return true;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) return Fail("cannot reconnect");
        return Prepare();
    }

    bool PostOne(const NewScore& post, PostedRanks& ranks) {
        // Scores older than 24 hours before this one leave the day's tally first.
        std::string cutoff = std::to_string(post.postedMs - kDayMs);
        const char* cutoffValue[] = {cutoff.c_str()};
        Result expired(PQexecPrepared(conn_, "expire", 1, cutoffValue, nullptr, nullptr, 0));
        if (!expired.Is(PGRES_COMMAND_OK)) return Fail("expire");
        const int64_t hour = post.postedMs / kHourMs;
        TallyRange ranges[kTallyLevels];
        TallyRangesAtLeast(post.score, ranges);
        std::string texts[kPostParams];
        texts[0] = post.name;
        texts[1] = std::to_string(post.score);
        texts[2] = std::to_string(post.stage);
        texts[3] = DifficultyName(post.difficulty);
        texts[4] = std::to_string(post.postedMs);
        texts[5] = std::to_string(hour);
        for (int level = 0; level < kTallyLevels; ++level) {
            texts[6 + 2 * level] = std::to_string(ranges[level].first);
            texts[7 + 2 * level] = std::to_string(ranges[level].last);
            texts[12 + level] = std::to_string(TallySlot(post.score, level));
        }
        const char* values[kPostParams];
        for (int i = 0; i < kPostParams; ++i) values[i] = texts[i].c_str();
        Result result(PQexecPrepared(conn_, "post", kPostParams, values, nullptr, nullptr, 0));
        if (!result.Is(PGRES_TUPLES_OK) || PQntuples(result.get()) != 1) return Fail("post");
        ranks.rankAll = result.Int(0, 0) + 1;
        ranks.rankDay = result.Int(0, 1) + 1;
        return true;
    }

    PGconn* conn_ = nullptr;
};

class PostgresStore : public ScoreStore {
public:
    explicit PostgresStore(std::string url) : url_(std::move(url)) {}
    std::unique_ptr<ScoreConnection> Open(std::string& error) override {
        auto connection = std::make_unique<PostgresConnection>();
        if (connection->Open(url_)) return connection;
        error = connection->Error();
        return nullptr;
    }
    const char* Kind() const override { return "postgresql"; }

private:
    std::string url_;
};
}  // namespace

std::unique_ptr<ScoreStore> MakePostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }
