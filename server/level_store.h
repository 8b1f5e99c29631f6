// level_store.h -- shared levels and their scores, kept in the score service's own store (SQLite or PostgreSQL).
//
// One connection per process, guarded by a mutex: levels are posted far more rarely than
// scores, and each post has already spent far longer being played than its
// write takes. Posts count against the same per-network rate limit as the
// scores (the rate_posts table both write).
#ifndef SNUFFLEWICK_SERVER_LEVEL_STORE_H
#define SNUFFLEWICK_SERVER_LEVEL_STORE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SharedLevel {
    int64_t id = 0;
    std::string name, author;
    int64_t plays = 0;      // scores posted on it
    int64_t bestScore = 0;  // 0 before the first
    int64_t postedMs = 0;
    bool hidden = false;
    std::string text;       // the level file as posted (only from Find)
};

struct LevelScore {
    int64_t id = 0;
    std::string name;
    int64_t score = 0;
    int difficulty = 1;  // 0 Easy, 1 Normal
    int64_t postedMs = 0;
};

class LevelStore {
public:
    // "sqlite:PATH" or "postgresql://..." (the score service's own store),
    // its tables made on first start; nullptr and the reason when it cannot be opened.
    static std::unique_ptr<LevelStore> Open(const std::string& url, std::string& error);
    virtual ~LevelStore() = default;

    // Every call: false when the database failed (Error() says why).
    // rateLimitedSeconds > 0: the network posted too much this minute, nothing stored.
    virtual bool Add(const SharedLevel& level, const std::string& network, int postsPerMinute, int64_t& id,
                     int& rateLimitedSeconds) = 0;
    // Visible levels, newest first or most played first.
    virtual bool List(bool byPlays, int limit, std::vector<SharedLevel>& out) = 0;
    // Every level, hidden ones too, newest first (for moderation).
    virtual bool Recent(int limit, std::vector<SharedLevel>& out) = 0;
    // found is false for an id not stored (or hidden, unless withHidden).
    virtual bool Find(int64_t id, bool withHidden, SharedLevel& out, bool& found) = 0;
    virtual bool AddScore(int64_t levelId, const LevelScore& score, const std::string& network, int postsPerMinute,
                          int64_t& rank, int& rateLimitedSeconds) = 0;
    virtual bool Scores(int64_t levelId, int limit, std::vector<LevelScore>& out) = 0;
    virtual bool SetHidden(int64_t id, bool hidden, bool& found) = 0;
    const std::string& Error() const { return error_; }

protected:
    std::string error_;
};

// The PostgreSQL kind (level_store_pg.cpp).
std::unique_ptr<LevelStore> OpenPostgresLevels(const std::string& url, std::string& error);

#endif
