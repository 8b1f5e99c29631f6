// local_score_table.cpp -- reading, writing and inserting into the local high scores.
#include "screens/local_score_table.h"

#include "core/settings_file.h"

namespace {
constexpr const char* kSection = "high scores";
}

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
    int slot = 0;
    while (slot < kLocalScoreCount && score <= scores_[slot]) ++slot;
    if (slot == kLocalScoreCount) return false;
    for (int i = kLocalScoreCount - 1; i > slot; --i) {
        names_[i] = names_[i - 1];
        scores_[i] = scores_[i - 1];
    }
    names_[slot] = name;
    scores_[slot] = score;
    return true;
}

LocalScoreTable& GetLocalScores() {
    static LocalScoreTable table;
    return table;
}
