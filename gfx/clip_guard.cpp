// clip_guard.cpp -- narrowing a surface's clip rectangle for a stretch of drawing.
#include "gfx/clip_guard.h"

#include <algorithm>

ClipGuard::~ClipGuard() {
    if (narrowed_) Restore();
}

void ClipGuard::Narrow(int x, int y, int width, int height) {
    SDL_GetClipRect(surface_, &saved_);
    narrowed_ = true;
    int left = std::max(x, static_cast<int>(saved_.x));
    int top = std::max(y, static_cast<int>(saved_.y));
    int right = std::min(x + width, saved_.x + saved_.w);
    int bottom = std::min(y + height, saved_.y + saved_.h);
    // An empty intersection must stay empty, not wrap round in the unsigned size.
    SDL_Rect clip;
    clip.x = static_cast<Sint16>(left);
    clip.y = static_cast<Sint16>(top);
    clip.w = static_cast<Uint16>(std::max(0, right - left));
    clip.h = static_cast<Uint16>(std::max(0, bottom - top));
    SDL_SetClipRect(surface_, &clip);
}

void ClipGuard::Restore() {
    SDL_SetClipRect(surface_, &saved_);
    narrowed_ = false;
}
