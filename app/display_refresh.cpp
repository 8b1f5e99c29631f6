// display_refresh.cpp -- the refresh rate of the display, where SDL knows it.
#include "app/display_refresh.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

namespace {
// SDL 1.2 has no word for a refresh rate; the SDL 2 library that sdl12-compat
// runs on has, and it is already loaded and started by then.
struct Sdl2DisplayMode {
    Uint32 format;
    int w, h;
    int refreshRate;
    void* driverData;
};
using GetDesktopDisplayMode = int (*)(int displayIndex, Sdl2DisplayMode* mode);
constexpr int kHighestRate = 1000;  // beyond this the frame limit stops counting
}  // namespace

int DisplayRefreshRate() {
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl2) return 0;
    auto get = reinterpret_cast<GetDesktopDisplayMode>(dlsym(sdl2, "SDL_GetDesktopDisplayMode"));
    Sdl2DisplayMode mode{};
    int rate = get && get(0, &mode) == 0 ? mode.refreshRate : 0;
    dlclose(sdl2);
    return rate > 0 && rate <= kHighestRate ? rate : 0;
}

int PrintFirstFrameLimit() {
    int rate = 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) == 0) {
        rate = DisplayRefreshRate();
        SDL_Quit();
    }
    std::printf("%d\n", rate > 0 ? rate : kFirstRunFrameLimit);
    return 0;
}
