// high_score_mode.cpp -- placeholder until the screens land.
#include "screens/high_score_mode.h"

void HighScoreMode::LoadSettings(SettingsFile&) {}
void HighScoreMode::SaveSettings(SettingsFile&) {}
bool HighScoreMode::IsHighScore(int) const { return false; }
bool HighScoreMode::AddEntry(const char*, int) { return false; }

HighScoreMode* GetHighScoreMode() {
    static HighScoreMode mode;
    return &mode;
}
