// play_state.cpp -- the one play state of the program.
#include "rules/play_state.h"

PlayState& GetPlayState() {
    static PlayState state;
    return state;
}
