// hooked_game.cpp -- the game with one key more, for end-to-end tests only: F12 wins the stage in play.
//
// The player's build has no such key; this program is the same game linked with
// an SDL event filter in front of it. F12 does what eating the queen does to the
// stage's course (the stage number moves on and the stage is complete), without
// points, so a test can walk a game through its stages to the screens after them.
#include <SDL.h>

#include "app/mode_switch.h"
#include "app/startup.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "rules/play_state.h"

namespace {
bool StageIsRunning(const PlayState& play) {
    return g_mode == GetGameMode() && play.gameInProgress && !play.stageComplete && play.lives > 0 &&
           play.deathTimer == 0 && play.pauseState == Running && !play.commentShowing;
}

int WinTheStageOnF12(const SDL_Event* event) {
    if (event->type != SDL_KEYDOWN || event->key.keysym.sym != SDLK_F12) return 1;
    PlayState& play = GetPlayState();
    if (StageIsRunning(play)) {
        GetGameRecord().stage += 1;
        play.stageComplete = true;
    }
    return 0;  // the key itself goes nowhere
}
}  // namespace

int main(int argc, char** argv) {
    SDL_SetEventFilter(WinTheStageOnF12);
    return RunGame(argc, argv);
}
