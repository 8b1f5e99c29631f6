// high_score_mode.h -- the local table of the ten best games and its screen.
#ifndef SNUFFLEWICK_SCREENS_HIGH_SCORE_MODE_H
#define SNUFFLEWICK_SCREENS_HIGH_SCORE_MODE_H

#include "app/screens/mode.h"

class HighScoreMode : public Mode {
public:
    void LoadSettings(SettingsFile& settings) override;
    void SaveSettings(SettingsFile& settings);
    bool IsHighScore(int score) const;
    bool AddEntry(const char* name, int score);
};

HighScoreMode* GetHighScoreMode();

#endif
