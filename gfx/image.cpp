// image.cpp -- loading, creating and drawing pictures; every blit reports its rectangle.
#include "gfx/image.h"

#include <SDL_image.h>

#include "gfx/dirty_region.h"

namespace {
// Sends the rectangle a blit really drew to the frame's region, or presents it
// at once when it went to the display outside the frame cycle.
// SDL keeps blit positions in 16 bits: a position outside that range would wrap
// round onto the screen, so such a blit is dropped (it could never be visible).
bool FitsBlitRange(int x, int y) {
    return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
}

void ReportDrawn(SDL_Surface* target, SDL_Rect& drawn) {
    if (drawn.w == 0 || drawn.h == 0) return;  // clipped away: nothing to show
    if (target == GetDirtyRegion().tracked) {
        AddDirtyRect(drawn);
    } else if (target == SDL_GetVideoSurface()) {
        SDL_UpdateRect(target, drawn.x, drawn.y, drawn.w, drawn.h);
    }
}
}  // namespace

Image::~Image() { Free(); }

bool Image::Load(const char* fileName) {
    Free();
    surface = IMG_Load(fileName);
    return surface != nullptr;
}

bool Image::Create(int width, int height, const SDL_PixelFormat* format) {
    Free();
    if (!format) {
        // The display's format: the video surface's own once a mode is set (the
        // compatibility layer's video info reports the desktop's instead).
        if (SDL_Surface* display = SDL_GetVideoSurface()) {
            format = display->format;
        } else if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
            format = info->vfmt;
        }
        if (!format) return false;
    }
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel, format->Rmask,
                                   format->Gmask, format->Bmask, format->Amask);
    return surface != nullptr;
}

void Image::Free() {
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

void Image::SetMagentaColorKey() {
    if (!surface) return;
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(surface->format, 255, 0, 255));
}

void Image::Draw(SDL_Surface* target, int x, int y) const {
    if (!surface || !target || !FitsBlitRange(x, y)) return;
    SDL_Rect where = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(surface, nullptr, target, &where);
    ReportDrawn(target, where);
}

void Image::DrawPart(SDL_Surface* target, int x, int y, int srcX, int srcY, int width, int height) const {
    if (!surface || !target || !FitsBlitRange(x, y)) return;
    SDL_Rect source = {static_cast<Sint16>(srcX), static_cast<Sint16>(srcY),
                       static_cast<Uint16>(width ? width : surface->w),
                       static_cast<Uint16>(height ? height : surface->h)};
    SDL_Rect where = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(surface, &source, target, &where);
    ReportDrawn(target, where);
}

ImageSheet::ImageSheet(int frameWidth, int frameHeight, int strideX, int strideY)
    : frameWidth(frameWidth), frameHeight(frameHeight), strideX(strideX), strideY(strideY) {}

void ImageSheet::DrawFrame(SDL_Surface* target, int x, int y, int k) const {
    DrawPart(target, x, y, FrameX(k), FrameY(k), frameWidth, frameHeight);
}

PaddedImageSheet::PaddedImageSheet(int frameWidth, int frameHeight, int strideX, int strideY)
    : frameWidth(frameWidth),
      frameHeight(frameHeight),
      strideX(strideX ? strideX + 1 : 0),
      strideY(strideY ? strideY + 1 : 0) {}

void PaddedImageSheet::DrawFrame(SDL_Surface* target, int x, int y, int k) const {
    DrawPart(target, x, y, FrameX(k), FrameY(k), frameWidth, frameHeight);
}
