// dirty_region.cpp -- grows one bounding box per frame and presents it in one update.
#include "gfx/dirty_region.h"

#include <algorithm>

#include "gfx/screen_size.h"

namespace {
constexpr int kRegionWidth = kScreenWidth;
constexpr int kRegionHeight = kScreenHeight;

DirtyRegion g_dirty;

void MakeEmpty(DirtyRegion& region) {
    region.minX = kRegionWidth;
    region.minY = kRegionHeight;
    region.maxX = -1;
    region.maxY = -1;
}
}  // namespace

const DirtyRegion& GetDirtyRegion() { return g_dirty; }

void ResetDirtyRegion(SDL_Surface* screen) {
    g_dirty.tracked = screen;
    MakeEmpty(g_dirty);
}

void AddDirtyRect(SDL_Rect& rect) {
    // The far edges come from the unclamped position, so a rectangle hanging
    // off the left or top still ends where it really ends.
    int right = std::min(rect.x + rect.w, kRegionWidth);
    int bottom = std::min(rect.y + rect.h, kRegionHeight);
    if (rect.x < 0) rect.x = 0;
    if (rect.y < 0) rect.y = 0;
    g_dirty.minX = std::min(g_dirty.minX, static_cast<int>(rect.x));
    g_dirty.minY = std::min(g_dirty.minY, static_cast<int>(rect.y));
    g_dirty.maxX = std::max(g_dirty.maxX, right);
    g_dirty.maxY = std::max(g_dirty.maxY, bottom);
}

void FlushDirtyRegion(SDL_Surface* screen) {
    int width = g_dirty.maxX - g_dirty.minX;
    int height = g_dirty.maxY - g_dirty.minY;
    if (width <= 0 || height <= 0) return;
    SDL_UpdateRect(screen, g_dirty.minX, g_dirty.minY, width, height);
    MakeEmpty(g_dirty);
}
