// image.h -- pictures: one SDL surface each, drawn only through Draw and DrawPart.
#ifndef SNUFFLEWICK_GFX_IMAGE_H
#define SNUFFLEWICK_GFX_IMAGE_H

#include <SDL.h>

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // IMG_Load into surface, exactly as loaded (no conversion, no colour key).
    bool Load(const char* fileName);
    // A blank software surface; a null format means the display's format.
    bool Create(int width, int height, const SDL_PixelFormat* format = nullptr);
    void Free();

    // Magenta (255, 0, 255) transparent, with run-length acceleration.
    void SetMagentaColorKey();

    // Both report the drawn (clipped) rectangle to the dirty region when target
    // is the tracked display surface.
    void Draw(SDL_Surface* target, int x, int y) const;
    // width / height 0 mean "to the picture's right / bottom edge".
    void DrawPart(SDL_Surface* target, int x, int y, int srcX, int srcY, int width, int height) const;

    int Width() const { return surface ? surface->w : 0; }
    int Height() const { return surface ? surface->h : 0; }

    SDL_Surface* surface = nullptr;
};

// A picture cut into equal frames; frame k is at (strideX * k, strideY * k).
class ImageSheet : public Image {
public:
    ImageSheet(int frameWidth, int frameHeight, int strideX, int strideY);
    int FrameX(int k) const { return strideX * k; }
    int FrameY(int k) const { return strideY * k; }
    void DrawFrame(SDL_Surface* target, int x, int y, int k) const;

    int frameWidth, frameHeight, strideX, strideY;
};

// A sheet whose frames are separated by one-pixel gutters: constructed from the
// unpadded strides, it stores each non-zero stride plus one and reads frame k
// from (strideX * k + 1, strideY * k + 1).
class PaddedImageSheet : public Image {
public:
    PaddedImageSheet(int frameWidth, int frameHeight, int strideX, int strideY);
    int FrameX(int k) const { return strideX * k + 1; }
    int FrameY(int k) const { return strideY * k + 1; }
    void DrawFrame(SDL_Surface* target, int x, int y, int k) const;

    int frameWidth, frameHeight, strideX, strideY;
};

#endif
