// clip_guard.h -- keeps drawing inside a rectangle, then gives the old clip back.
#ifndef SNUFFLEWICK_GFX_CLIP_GUARD_H
#define SNUFFLEWICK_GFX_CLIP_GUARD_H

#include <SDL.h>

class ClipGuard {
public:
    explicit ClipGuard(SDL_Surface* surface) : surface_(surface) {}
    ~ClipGuard();  // restores the clip if Restore was not called
    // Saves the current clip and narrows it to its intersection with the rectangle.
    void Narrow(int x, int y, int width, int height);
    void Restore();

private:
    SDL_Surface* surface_;
    SDL_Rect saved_ = {0, 0, 0, 0};
    bool narrowed_ = false;
};

#endif
