// local_score_table.h -- the ten best games played on this machine, kept in the settings file.
#ifndef SNUFFLEWICK_SCREENS_LOCAL_SCORE_TABLE_H
#define SNUFFLEWICK_SCREENS_LOCAL_SCORE_TABLE_H

#include <string>

class SettingsFile;

constexpr int kLocalScoreCount = 10;

// Best first. An empty slot has no name and a score of 0; it never beats a
// game, so a score must be above 0 to enter.
class LocalScoreTable {
public:
    // Reads section "high scores" (keys "name0".."name9", "score0".."score9");
    // a slot without a name or with a score of 0 or less reads as empty.
    void Load(const SettingsFile& settings);
    // Writes every slot, the empty ones too.
    void Save(SettingsFile& settings) const;
    // True when the score would enter the table: above the tenth entry.
    bool IsHighScore(int score) const;
    // Inserts below every entry with an equal or higher score; false (and no
    // change) when the score does not beat the tenth entry.
    bool Insert(const char* name, int score);
    // Takes in the entries of other that this table lacks, keeping the ten
    // best of both: an entry both hold is kept once (one held more often by
    // other is added as often as other has it more); at equal scores this
    // table's entries stay first.
    void Merge(const LocalScoreTable& other);
    bool operator==(const LocalScoreTable& other) const;

    const std::string& Name(int slot) const { return names_[slot]; }
    int Score(int slot) const { return scores_[slot]; }
    const std::string* Names() const { return names_; }
    const int* Scores() const { return scores_; }

private:
    std::string names_[kLocalScoreCount];
    int scores_[kLocalScoreCount] = {};
};

// The table of this machine: start-up loads it, shutdown saves it, the end of
// a game and the name entry add to it, the high-score screen shows it.
LocalScoreTable& GetLocalScores();

// Writes the table to the settings file at once; the name entry calls it as
// soon as a name is entered, so that a crash or a kill later loses nothing.
// The program supplies how (the settings file is the main routine's); false
// with the reason in why when it could not.
using LocalScoresSaver = bool (*)(std::string& why);
void SetLocalScoresSaver(LocalScoresSaver saver);
// True when saved, or when no saver is set (a screen tried on its own).
bool SaveLocalScoresNow();
// Why the last SaveLocalScoresNow failed, in the system's words; "" after one
// that worked. The screens show it to the player.
const std::string& LocalScoresSaveProblem();

#endif
