// end_game_mode.h -- the screen after a game ends, and the game's stage totals.
#ifndef SNUFFLEWICK_SCREENS_END_GAME_MODE_H
#define SNUFFLEWICK_SCREENS_END_GAME_MODE_H

#include "app/screens/mode.h"

class EndGameMode : public Mode {
public:
    void ClearTotals();
    void AddStageTotals();
};

EndGameMode* GetEndGameMode();

#endif
