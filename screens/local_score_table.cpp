// local_score_table.cpp -- reading, writing and inserting into the local high scores.
#include "screens/local_score_table.h"

#include <algorithm>
#include <vector>

#include "core/settings_file.h"

namespace {
// Keeps ten names and scores in two parallel arrays, where slot i of both belongs to one game.
// Insert and Merge depend on slots running from best to worst, and Load and Save pass them to and
// from numbered settings keys. An immediate save goes through a callback, and its failure text
// stays in a file-level string until the next attempt or a new saver.
constexpr const char* kSection = "high scores";

struct Entry {
    std::string name;
    int score;
    bool operator==(const Entry& other) const { return name == other.name && score == other.score; }
};

// Skips empty slots, so Merge never counts or sorts them as games.
std::vector<Entry> FilledEntries(const std::string* names, const int* scores) {
    std::vector<Entry> entries;
    for (int i = 0; i < kLocalScoreCount; ++i) {
        if (!names[i].empty()) entries.push_back({names[i], scores[i]});
    }
    return entries;
}
}  // namespace

void LocalScoreTable::Load(const SettingsFile& settings) {
    for (int i = 0; i < kLocalScoreCount; ++i) {
        std::string index = std::to_string(i);
        settings.GetString(kSection, "name" + index, names_[i], "");
        settings.GetInt(kSection, "score" + index, scores_[i], 0);
        if (names_[i].empty() || scores_[i] <= 0) {
            names_[i].clear();
            scores_[i] = 0;
        }
    }
}

void LocalScoreTable::Save(SettingsFile& settings) const {
    for (int i = 0; i < kLocalScoreCount; ++i) {
        std::string index = std::to_string(i);
        settings.SetString(kSection, "name" + index, names_[i]);
        settings.SetInt(kSection, "score" + index, scores_[i]);
    }
}

bool LocalScoreTable::IsHighScore(int score) const { return score > scores_[kLocalScoreCount - 1]; }

bool LocalScoreTable::Insert(const char* name, int score) {
    // With scores 50, 40, 40, 0, a new 40 passes the equal ones and lands in slot 3. A score of 0
    // passes even empty slots and is refused.
    int slot = 0;
    while (slot < kLocalScoreCount && score <= scores_[slot]) ++slot;
    if (slot == kLocalScoreCount) return false;
    // Runs from the bottom up so each entry is copied before it is overwritten; the tenth drops
    // out.
    for (int i = kLocalScoreCount - 1; i > slot; --i) {
        names_[i] = names_[i - 1];
        scores_[i] = scores_[i - 1];
    }
    names_[slot] = name;
    scores_[slot] = score;
    return true;
}

void LocalScoreTable::Merge(const LocalScoreTable& other) {
    std::vector<Entry> ours = FilledEntries(names_, scores_);
    std::vector<Entry> theirs = FilledEntries(other.names_, other.scores_);
    std::vector<Entry> merged = ours;
    for (auto it = theirs.begin(); it != theirs.end(); ++it) {
        // Counts the copies up to and including this one. If other holds an entry three times and
        // this table once, the counts 1, 2, 3 against 1 add two.
        auto timesInOther = std::count(theirs.begin(), it + 1, *it);
        if (timesInOther > std::count(ours.begin(), ours.end(), *it)) merged.push_back(*it);
    }
    // Must be stable: ours come first in merged, and ties have to keep that order.
    std::stable_sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    for (int i = 0; i < kLocalScoreCount; ++i) {
        bool filled = i < static_cast<int>(merged.size());
        names_[i] = filled ? merged[i].name : "";
        scores_[i] = filled ? merged[i].score : 0;
    }
}

bool LocalScoreTable::operator==(const LocalScoreTable& other) const {
    return std::equal(names_, names_ + kLocalScoreCount, other.names_) &&
           std::equal(scores_, scores_ + kLocalScoreCount, other.scores_);
}

LocalScoreTable& GetLocalScores() {
    static LocalScoreTable table;
    return table;
}

namespace {
LocalScoresSaver g_saver = nullptr;
std::string g_saveProblem;
}  // namespace

void SetLocalScoresSaver(LocalScoresSaver saver) {
    g_saver = saver;
    g_saveProblem.clear();
}

bool SaveLocalScoresNow() {
    g_saveProblem.clear();
    if (!g_saver) return true;
    std::string why;
    if (g_saver(why)) return true;
    // A failure always leaves a non-empty text, since "" means success.
    g_saveProblem = why.empty() ? "the file could not be written" : why;
    return false;
}

const std::string& LocalScoresSaveProblem() { return g_saveProblem; }
