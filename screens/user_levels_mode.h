// user_levels_mode.h -- the player's own levels: listed with their proof and best score, played or edited from here.
#ifndef SNUFFLEWICK_SCREENS_USER_LEVELS_MODE_H
#define SNUFFLEWICK_SCREENS_USER_LEVELS_MODE_H

#include <SDL.h>

#include <string>
#include <vector>

#include "app/screens/mode.h"
#include "playfield/level_file.h"

// One .level file of the levels folder as the list shows it.
struct UserLevelEntry {
    std::string path;
    LevelFile level;
    bool reads = false;
    std::string error;   // the reader's message when it does not read
    bool proven = false; // a proof beside it wins it
    int best = 0;        // the best score played on it here (0: none yet)
};

// The levels folder's .level files in name order, read and checked.
std::vector<UserLevelEntry> ListUserLevels(const std::string& folder);
// A level's best score is kept beside it: "x.level" -> "x.best", one number.
int ReadBestScore(const std::string& levelPath);
bool WriteBestScore(const std::string& levelPath, int score);

class UserLevelsMode : public Mode {
public:
    void Enter() override;
    void Leave() override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* LeftDown(SDL_Surface* screen, int x, int y) override;

    const std::vector<UserLevelEntry>& Entries() const { return entries_; }
    int Selected() const { return selected_; }

private:
    Mode* Play(SDL_Surface* screen);
    void TakeFinishedGame();

    std::vector<UserLevelEntry> entries_;
    int selected_ = 0;
    int first_ = 0;           // the first row shown
    bool playing_ = false;    // a level was started from here
    std::string message_;
};

UserLevelsMode* GetUserLevelsMode();

#endif
