// playfield_graphics.cpp -- placeholder until the play screen lands.
#include "playfield/playfield_graphics.h"

#include <SDL.h>

void LoadPlayfieldGraphics() {}
void FreePlayfieldGraphics() { SDL_Quit(); }
