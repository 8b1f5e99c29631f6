// level_client.h -- levels shared through the score service: list, download, upload, and their scores.
//
// Blocking calls for a background job (online/background_job.h): each returns
// within its time-outs, or soon after cancel becomes true, and touches nothing
// but its own arguments. Every outcome has ok, and error (one line for the
// player) when not ok; a refusal carries the service's own reason, such as a
// level file's "level:LINE:COLUMN: ..." message or why its replay does not win it.
//
//     LevelClient client(ScoreServiceUrl());
//     SharedLevelList list = client.List(LevelSort::Newest, 50, cancel);
//     LevelDownload got = client.Download(list.levels[0].id, cancel);   // got.text: the .level file
//     LevelUpload sent = client.Upload("My Level", "Ann", text, replayBytes, cancel);  // sent.id
//     LevelScorePost posted = client.PostScore(id, "Ann", replayBytes, cancel);
//     LevelScoreList best = client.Scores(id, 10, cancel);
#ifndef SNUFFLEWICK_ONLINE_LEVEL_CLIENT_H
#define SNUFFLEWICK_ONLINE_LEVEL_CLIENT_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "online/score_client.h"

// One shared level as the lists name it. Names are ready for the game's font.
struct SharedLevelInfo {
    int id = 0;
    std::string name;
    std::string author;
    int plays = 0;      // scores posted on it
    int best = 0;       // its best score; 0 before the first
    std::string when;   // posted, "2027-01-04T06:30:00Z"
};

enum class LevelSort { Newest, MostPlayed };

struct SharedLevelList {
    bool ok = false;
    std::string error;
    std::vector<SharedLevelInfo> levels;
};

struct LevelDownload {
    bool ok = false;
    std::string error;
    SharedLevelInfo info;
    std::string text;  // the level file as posted; read it with ReadLevelText
};

struct LevelUpload {
    bool ok = false;
    std::string error;
    int id = 0;
};

struct LevelScorePost {
    bool ok = false;
    std::string error;
    int rank = 0;
    int score = 0;  // as the service found it on playing the replay
};

struct LevelScoreRow {
    std::string name;
    int score = 0;
    bool easy = false;
};

struct LevelScoreList {
    bool ok = false;
    std::string error;
    std::vector<LevelScoreRow> scores;
};

class LevelClient {
public:
    // baseUrl as for ScoreClient. Uploads carry a replay, so they may take longer than a score.
    explicit LevelClient(std::string baseUrl, ScoreTimeouts timeouts = {3000, 15000});

    // limit 1..100.
    SharedLevelList List(LevelSort sort, int limit, const std::atomic<bool>& cancel) const;
    LevelDownload Download(int id, const std::atomic<bool>& cancel) const;
    // levelText: the .level file; replay: the .snreplay file's bytes of a game that wins it.
    LevelUpload Upload(const std::string& name, const std::string& author, const std::string& levelText,
                       const std::vector<uint8_t>& replay, const std::atomic<bool>& cancel) const;
    // replay: a finished game of this level (won or lost).
    LevelScorePost PostScore(int id, const std::string& name, const std::vector<uint8_t>& replay,
                             const std::atomic<bool>& cancel) const;
    // Best first, limit 1..100.
    LevelScoreList Scores(int id, int limit, const std::atomic<bool>& cancel) const;

private:
    std::string baseUrl_;
    ScoreTimeouts timeouts_;
    std::string caFile_;
};

// Standard base64 with padding, as the service takes replays.
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

#endif
