// end_game_mode.cpp -- placeholder until the screens land.
#include "screens/end_game_mode.h"

void EndGameMode::ClearTotals() {}
void EndGameMode::AddStageTotals() {}

EndGameMode* GetEndGameMode() {
    static EndGameMode mode;
    return &mode;
}
