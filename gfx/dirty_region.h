// dirty_region.h -- the bounding box of everything drawn on the display this frame.
#ifndef SNUFFLEWICK_GFX_DIRTY_REGION_H
#define SNUFFLEWICK_GFX_DIRTY_REGION_H

#include <SDL.h>

#include "gfx/screen_size.h"

struct DirtyRegion {
    int minX = kScreenWidth, minY = kScreenHeight, maxX = -1, maxY = -1;  // empty
    SDL_Surface* tracked = nullptr;
};

const DirtyRegion& GetDirtyRegion();
void ResetDirtyRegion(SDL_Surface* screen);
void AddDirtyRect(SDL_Rect& rect);
// One SDL_UpdateRect of the whole pending region, then the region is empty.
void FlushDirtyRegion(SDL_Surface* screen);

#endif
