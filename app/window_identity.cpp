// window_identity.cpp -- what the desktop knows the game's window by: its icon and its class.
#include "app/window_identity.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

const char* const kWindowClass = "snufflewick";
const char* const kWindowIconFile = "icon.png";

void PrepareWindowClass() {
    // SDL's X11 video reads the class from its environment when it opens the
    // display; without it the class would follow the program file's name.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 1);
}

void SetWindowIcon() {
    SDL_Surface* icon = IMG_Load(kWindowIconFile);
    if (!icon) return;
    SDL_WM_SetIcon(icon, nullptr);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}
