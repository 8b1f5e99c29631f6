// postgres_store.cpp -- the shared store: PostgreSQL through libpq, for any number of service processes.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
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
    hour BIGINT NOT NULL,
    hidden INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE scores ADD COLUMN IF NOT EXISTS hidden INTEGER NOT NULL DEFAULT 0;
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
CREATE TABLE IF NOT EXISTS rate_posts (
    network TEXT NOT NULL, second BIGINT NOT NULL, n BIGINT NOT NULL,
    PRIMARY KEY (network, second)
);
CREATE INDEX IF NOT EXISTS rate_posts_old ON rate_posts (second);
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = current_schema() AND table_name = 'scores' AND column_name = 'replay') THEN
        ALTER TABLE scores ADD COLUMN replay BYTEA;
        UPDATE scores SET hidden = 1 WHERE hidden = 0;
        DELETE FROM tally_all;
        DELETE FROM tally_day;
        INSERT INTO meta (key, value) SELECT 'day_expired_until', coalesce(max(posted_at), 0) + 1 FROM scores
        ON CONFLICT (key) DO UPDATE SET value = greatest(meta.value, excluded.value);
        INSERT INTO meta (key, value) VALUES ('moderation', 1)
        ON CONFLICT (key) DO UPDATE SET value = meta.value + 1;
    END IF;
END $$;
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
    INSERT INTO scores (name, score, stage, difficulty, posted_at, hour, replay)
    VALUES ($1, $2, $3, $4, $5, $6, decode(NULLIF($16, ''), 'hex'))
    RETURNING id
), tallied AS (
    INSERT INTO tally_all (level, slot, n) VALUES (0, $13, 1), (1, $14, 1), (2, $15, 1)
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_all.n + 1
), day_tallied AS (
    INSERT INTO tally_day (level, slot, n) VALUES (0, $13, 1), (1, $14, 1), (2, $15, 1)
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_day.n + 1
)
SELECT all_ahead, day_ahead, added.id FROM ahead, added
)SQL";
constexpr int kPostParams = 16;

// Takes the scores posted from where the last expiry stopped up to $1 (24
// hours before the post) out of the day's tally, and notes how far it went.
const char* const kExpire = R"SQL(
WITH since AS (
    SELECT coalesce((SELECT value FROM meta WHERE key = 'day_expired_until'), 0) AS at
), gone AS (
    SELECT score FROM scores, since WHERE posted_at >= since.at AND posted_at < $1 AND hidden = 0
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
    "SELECT name, score, stage, difficulty, posted_at, id, hidden, (replay IS NOT NULL)::int FROM scores WHERE hidden = 0 "
    "ORDER BY score DESC, id LIMIT $1";
// Posts commit one group at a time under kPostLock, ids rising with each: a
// newer score always has a higher id, whichever process stored it.
const char* const kNewest =
    "SELECT coalesce(max(id), 0), coalesce((SELECT value FROM meta WHERE key = 'moderation'), 0), "
    "coalesce((SELECT max(posted_at) FROM scores), 0) FROM scores";
const char* const kNewestPosted = "SELECT coalesce(max(posted_at), 0) FROM scores";
const char* const kRecent =
    "SELECT name, score, stage, difficulty, posted_at, id, hidden, (replay IS NOT NULL)::int FROM scores ORDER BY id DESC LIMIT $1";
// $1 network, $2 the second the window starts after.
const char* const kRateCount =
    "SELECT coalesce(sum(n), 0), coalesce(min(second), 0) FROM rate_posts WHERE network = $1 AND second > $2";
const char* const kRateNote =
    "INSERT INTO rate_posts (network, second, n) VALUES ($1, $2, 1) "
    "ON CONFLICT (network, second) DO UPDATE SET n = rate_posts.n + 1";
const char* const kRateForget = "DELETE FROM rate_posts WHERE second <= $1";
const char* const kReplay = "SELECT encode(replay, 'hex') FROM scores WHERE id = $1 AND hidden = 0 AND replay IS NOT NULL";
// Hides ($2 = 1) or shows ($2 = 0) score $1 and moves its tallies, the day's
// only while it is still counted there; gives the score's id when it exists.
const char* const kSetHidden = R"SQL(
WITH target AS (
    SELECT id, score, posted_at, hidden FROM scores WHERE id = $1 FOR UPDATE
), changed AS (
    UPDATE scores SET hidden = $2 FROM target WHERE scores.id = target.id AND target.hidden <> $2
    RETURNING target.score, target.posted_at
), slots AS (
    SELECT 0 AS level, score AS slot, posted_at FROM changed
    UNION ALL SELECT 1, score >> 8, posted_at FROM changed
    UNION ALL SELECT 2, score >> 16, posted_at FROM changed
), since AS (
    SELECT coalesce((SELECT value FROM meta WHERE key = 'day_expired_until'), 0) AS at
), all_shifted AS (
    INSERT INTO tally_all (level, slot, n) SELECT level, slot, CASE WHEN $2 = 1 THEN -1 ELSE 1 END FROM slots
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_all.n + excluded.n
), day_shifted AS (
    INSERT INTO tally_day (level, slot, n)
    SELECT level, slot, CASE WHEN $2 = 1 THEN -1 ELSE 1 END FROM slots, since WHERE posted_at >= since.at
    ON CONFLICT (level, slot) DO UPDATE SET n = tally_day.n + excluded.n
), counted AS (
    INSERT INTO meta (key, value) SELECT 'moderation', 1 FROM changed
    ON CONFLICT (key) DO UPDATE SET value = meta.value + 1
)
SELECT id FROM target
)SQL";
constexpr int64_t kRateWindowSeconds = 60;
// How long a statement may run in the server, and how long the service waits
// for an answer when the server does not even say it gave up.
constexpr const char* kStatementTimeout = "SET statement_timeout = 3000";
constexpr int kAnswerWaitMs = 3500;

constexpr int kDayHours = 25;  // the hours a 24-hour window touches

// The last 24 hours: the 25 hours it touches, each read best first from
// scores_hour_best and merged (a Merge Append under the limit), so a day's
// list never sorts a day's rows. $1 the first hour, $2 the cutoff, $3 the limit.
std::string TopDaySql() {
    std::string sql = "SELECT name, score, stage, difficulty, posted_at, id, hidden, has_replay FROM (";
    for (int arm = 0; arm < kDayHours; ++arm) {
        if (arm > 0) sql += " UNION ALL ";
        sql += "(SELECT name, score, stage, difficulty, posted_at, id, hidden, (replay IS NOT NULL)::int AS has_replay "
               "FROM scores WHERE hour = $1::bigint + " +
               std::to_string(arm) + " AND posted_at >= $2 AND hidden = 0 ORDER BY score DESC, id LIMIT $3)";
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

    bool Open(const std::string& url, OpenFor purpose) {
        url_ = url;
        if (!Connect()) return false;
        if (purpose == OpenFor::Reading) return Prepare();
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
        if (!Exec(kSchemaLock, PGRES_TUPLES_OK)) return false;
        bool created = Exec(kSchema, PGRES_COMMAND_OK);
        std::string why = error_;
        Exec(kSchemaUnlock, PGRES_TUPLES_OK);
        error_ = why;
        return created && Prepare();
    }

    bool PostBatch(const std::vector<NewScore>& batch, int postsPerMinute, std::vector<PostedRanks>& ranks) override {
        ranks.assign(batch.size(), PostedRanks{});
        if (!Connected()) return false;
        if (!Exec("BEGIN", PGRES_COMMAND_OK)) return false;
        bool ok = Exec(kPostLock, PGRES_TUPLES_OK);
        int64_t newest = 0;
        if (ok) {
            Result result(Prepared("newest_posted", {}));
            ok = result.Is(PGRES_TUPLES_OK) || Fail("newest");
            if (ok) newest = result.Int(0, 0);
        }
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            ok = CheckRate(batch[i], postsPerMinute, ranks[i]);
            if (ok && ranks[i].rateLimitedSeconds == 0) ok = PostOne(batch[i], newest, ranks[i]);
        }
        if (ok && !batch.empty()) ok = ForgetOldRates(batch.back().postedMs);
        if (ok && Exec("COMMIT", PGRES_COMMAND_OK)) return true;
        std::string why = error_;
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) Exec("ROLLBACK", PGRES_COMMAND_OK);
        error_ = why;
        return false;
    }

    bool Top(Period period, int limit, int64_t nowMs, std::vector<StoredScore>& out) override {
        out.clear();
        if (!Connected()) return false;
        std::string limitText = std::to_string(limit);
        std::string firstHour = std::to_string((nowMs - kDayMs) / kHourMs);
        std::string cutoff = std::to_string(nowMs - kDayMs);
        Result result(period == Period::AllTime ? Prepared("top_all", {limitText})
                                                : Prepared("top_day", {firstHour, cutoff, limitText}));
        return ReadRows(result, "top scores", out);
    }

    bool Newest(StoreMark& out) override {
        if (!Connected()) return false;
        Result result(Prepared("newest", {}));
        if (!result.Is(PGRES_TUPLES_OK) || PQntuples(result.get()) != 1) return Fail("newest");
        out.latestId = result.Int(0, 0);
        out.moderation = result.Int(0, 1);
        out.newestPostedMs = result.Int(0, 2);
        return true;
    }

    bool Recent(int limit, std::vector<StoredScore>& out) override {
        out.clear();
        if (!Connected()) return false;
        Result result(Prepared("recent", {std::to_string(limit)}));
        return ReadRows(result, "recent scores", out);
    }

    bool Replay(int64_t id, std::vector<uint8_t>& bytes, bool& found) override {
        bytes.clear();
        found = false;
        if (!Connected()) return false;
        Result result(Prepared("replay", {std::to_string(id)}));
        if (!result.Is(PGRES_TUPLES_OK)) return conn_ ? Fail("replay") : false;
        found = PQntuples(result.get()) == 1;
        if (!found) return true;
        const char* hex = PQgetvalue(result.get(), 0, 0);
        auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
            bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
        return true;
    }

    bool SetHidden(int64_t id, bool hidden, bool& found) override {
        found = false;
        if (!Connected()) return false;
        if (!Exec("BEGIN", PGRES_COMMAND_OK)) return false;
        bool ok = Exec(kPostLock, PGRES_TUPLES_OK);
        if (ok) {
            Result result(Prepared("set_hidden", {std::to_string(id), hidden ? "1" : "0"}));
            ok = result.Is(PGRES_TUPLES_OK) || Fail("hide");
            found = ok && PQntuples(result.get()) == 1;
        }
        if (ok && Exec("COMMIT", PGRES_COMMAND_OK)) return true;
        std::string why = error_;
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) Exec("ROLLBACK", PGRES_COMMAND_OK);
        error_ = why;
        return false;
    }

private:
    bool Fail(const std::string& what) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "not connected";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        error_ = what + ": " + message;
        return false;
    }

    // Keepalives and a user time-out find a peer that has gone away; the
    // statement time-out ends a query the server takes too long over. A server
    // that is there but does not answer (stopped, or stuck) is left by the wait
    // in Await, and the connection given up.
    bool Connect() {
        PQfinish(conn_);
        const char* keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                  "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
        const char* values[] = {"2", "1", "5", "2", "2", "5000", url_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            Fail("cannot connect");
            Drop();
            return false;
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        return Exec(kStatementTimeout, PGRES_COMMAND_OK);
    }

    void Drop() {
        PQfinish(conn_);
        conn_ = nullptr;
    }

    // Waits for the answer to what was sent, until the deadline or the
    // longest wait; a connection that does not answer in time is given up.
    PGresult* Await(bool sent) {
        if (!sent) return nullptr;
        auto until = std::min(deadline_, Clock::now() + std::chrono::milliseconds(kAnswerWaitMs));
        PGresult* last = nullptr;
        for (;;) {
            while (PQisBusy(conn_)) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
                pollfd wait{PQsocket(conn_), POLLIN, 0};
                if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) == 0) {
                    PQclear(last);
                    error_ = "the database did not answer in time";
                    Drop();
                    return nullptr;
                }
                if (!PQconsumeInput(conn_)) {
                    PQclear(last);
                    return nullptr;
                }
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) return last;
            PQclear(last);
            last = next;
        }
    }

    // False, with the reason, when there is no time left to ask the server anything.
    bool TimeLeft() {
        if (!conn_) {
            error_ = "not connected";
            return false;
        }
        if (Clock::now() < deadline_) return true;
        error_ = "no time left to ask the database";
        return false;
    }

    PGresult* Prepared(const char* name, std::initializer_list<std::string> params) {
        if (!TimeLeft()) return nullptr;
        const char* values[16];
        int count = 0;
        for (const std::string& param : params) values[count++] = param.c_str();
        return Await(PQsendQueryPrepared(conn_, name, count, values, nullptr, nullptr, 0) == 1);
    }

    bool Exec(const char* sql, ExecStatusType wanted) {
        if (!TimeLeft()) return false;
        Result result(Await(PQsendQuery(conn_, sql) == 1));
        if (result.Is(wanted)) return true;
        if (!conn_) return false;  // error_ says it timed out
        return Fail("query");
    }

    bool ReadRows(const Result& result, const char* what, std::vector<StoredScore>& out) {
        if (!result.Is(PGRES_TUPLES_OK)) return conn_ ? Fail(what) : false;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            StoredScore score;
            score.name = PQgetvalue(result.get(), row, 0);
            score.score = result.Int(row, 1);
            score.stage = static_cast<int>(result.Int(row, 2));
            score.difficulty = PQgetvalue(result.get(), row, 3)[0] == 'e' ? Difficulty::Easy : Difficulty::Normal;
            score.postedMs = result.Int(row, 4);
            score.id = result.Int(row, 5);
            score.hidden = result.Int(row, 6) != 0;
            score.hasReplay = result.Int(row, 7) != 0;
            out.push_back(std::move(score));
        }
        return true;
    }

    bool Prepare() {
        static const std::string topDay = TopDaySql();
        // Types of the post's parameters: bigint, but for the name and difficulty
        // (text) and the stage (integer).
        constexpr Oid kText = 25, kInt4 = 23, kInt8 = 20;
        Oid postTypes[kPostParams];
        for (Oid& type : postTypes) type = kInt8;
        postTypes[0] = postTypes[3] = postTypes[15] = kText;
        postTypes[2] = kInt4;
        static const Oid int8Types[] = {kInt8, kInt8, kInt8};
        static const Oid rateTypes[] = {kText, kInt8};
        static const Oid hideTypes[] = {kInt8, kInt4};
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
            {"newest", kNewest, 0, nullptr},
            {"newest_posted", kNewestPosted, 0, nullptr},
            {"recent", kRecent, 1, int8Types},
            {"rate_count", kRateCount, 2, rateTypes},
            {"rate_note", kRateNote, 2, rateTypes},
            {"rate_forget", kRateForget, 1, int8Types},
            {"set_hidden", kSetHidden, 2, hideTypes},
            {"replay", kReplay, 1, int8Types},
        };
        for (const Named& statement : statements) {
            Result result(Await(PQsendPrepare(conn_, statement.name, statement.sql, statement.params,
                                              statement.types) == 1));
            if (!result.Is(PGRES_COMMAND_OK)) return conn_ ? Fail(std::string("prepare ") + statement.name) : false;
        }
        return true;
    }

    // A connection lost (the server stopped, restarted or stopped answering)
    // is made again here, on the next call, with its statements; not more
    // than once a second, so that calls while the server is away fail at once.
    bool Connected() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
        auto now = Clock::now();
        // A connect may take its whole time-out: not tried when the caller cannot wait that long.
        if (now - lastAttempt_ < std::chrono::seconds(1) || deadline_ - now < std::chrono::milliseconds(2500)) {
            error_ = "the database is not reachable" + (lastReason_.empty() ? "" : ": " + lastReason_);
            return false;
        }
        lastAttempt_ = now;
        bool ok = Connect() && Prepare();
        if (!ok) {
            lastReason_ = error_;
            Drop();
        }
        return ok;
    }

    bool CheckRate(const NewScore& post, int postsPerMinute, PostedRanks& ranks) {
        if (postsPerMinute <= 0 || post.network.empty()) return true;
        const int64_t second = post.postedMs / 1000;
        Result counted(Prepared("rate_count", {post.network, std::to_string(second - kRateWindowSeconds)}));
        if (!counted.Is(PGRES_TUPLES_OK) || PQntuples(counted.get()) != 1) return conn_ ? Fail("rate") : false;
        if (counted.Int(0, 0) >= postsPerMinute) {
            ranks.rateLimitedSeconds =
                static_cast<int>(std::max<int64_t>(1, counted.Int(0, 1) + kRateWindowSeconds - second));
            return true;
        }
        Result noted(Prepared("rate_note", {post.network, std::to_string(second)}));
        return noted.Is(PGRES_COMMAND_OK) || (conn_ ? Fail("rate") : false);
    }

    bool ForgetOldRates(int64_t nowMs) {
        const int64_t second = nowMs / 1000;
        if (second - lastForgetSecond_ < 10) return true;
        lastForgetSecond_ = second;
        Result result(Prepared("rate_forget", {std::to_string(second - kRateWindowSeconds)}));
        return result.Is(PGRES_COMMAND_OK) || (conn_ ? Fail("rate") : false);
    }

    bool PostOne(const NewScore& post, int64_t& newest, PostedRanks& ranks) {
        const int64_t postedMs = std::max(post.postedMs, newest);
        newest = postedMs;
        // Scores older than 24 hours before this one leave the day's tally first.
        Result expired(Prepared("expire", {std::to_string(postedMs - kDayMs)}));
        if (!expired.Is(PGRES_COMMAND_OK)) return conn_ ? Fail("expire") : false;
        const int64_t hour = postedMs / kHourMs;
        TallyRange ranges[kTallyLevels];
        TallyRangesAtLeast(post.score, ranges);
        std::string texts[kPostParams];
        texts[0] = post.name;
        texts[1] = std::to_string(post.score);
        texts[2] = std::to_string(post.stage);
        texts[3] = DifficultyName(post.difficulty);
        texts[4] = std::to_string(postedMs);
        texts[5] = std::to_string(hour);
        for (int level = 0; level < kTallyLevels; ++level) {
            texts[6 + 2 * level] = std::to_string(ranges[level].first);
            texts[7 + 2 * level] = std::to_string(ranges[level].last);
            texts[12 + level] = std::to_string(TallySlot(post.score, level));
        }
        static const char kHex[] = "0123456789abcdef";
        texts[15].reserve(post.replay.size() * 2);
        for (uint8_t byte : post.replay) {
            texts[15] += kHex[byte >> 4];
            texts[15] += kHex[byte & 15];
        }
        const char* values[kPostParams];
        for (int i = 0; i < kPostParams; ++i) values[i] = texts[i].c_str();
        if (!TimeLeft()) return false;
        Result result(Await(PQsendQueryPrepared(conn_, "post", kPostParams, values, nullptr, nullptr, 0) == 1));
        if (!result.Is(PGRES_TUPLES_OK) || PQntuples(result.get()) != 1) return conn_ ? Fail("post") : false;
        ranks.rankAll = result.Int(0, 0) + 1;
        ranks.rankDay = result.Int(0, 1) + 1;
        ranks.id = result.Int(0, 2);
        return true;
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    Clock::time_point lastAttempt_{};
    std::string lastReason_;
    int64_t lastForgetSecond_ = 0;
};

class PostgresStore : public ScoreStore {
public:
    explicit PostgresStore(std::string url) : url_(std::move(url)) {}
    std::unique_ptr<ScoreConnection> Open(std::string& error, OpenFor purpose) override {
        auto connection = std::make_unique<PostgresConnection>();
        if (connection->Open(url_, purpose)) return connection;
        error = connection->Error();
        return nullptr;
    }
    const char* Kind() const override { return "postgresql"; }

private:
    std::string url_;
};
}  // namespace

std::unique_ptr<ScoreStore> MakePostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }
