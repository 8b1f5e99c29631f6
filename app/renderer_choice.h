// renderer_choice.h -- which of SDL's renderers draws the window: the accelerated one on a graphics card,
// SDL's own software renderer where "accelerated" would only mean a software rasteriser.
#ifndef SNUFFLEWICK_APP_RENDERER_CHOICE_H
#define SNUFFLEWICK_APP_RENDERER_CHOICE_H

#include <string>

// What the machine tells about its drawing, read without starting any OpenGL.
struct DrawingFacts {
    std::string libglAlwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
    std::string galliumDriver;        // GALLIUM_DRIVER
    bool graphicsDevice = false;      // a /dev/dri render or card node, or /dev/nvidia0, that opens
    bool x11 = false;                 // the window would be on an X server (DISPLAY, no Wayland)
    bool xDirectRendering = false;    // that server offers DRI3 or DRI2
};

// True where SDL's accelerated renderer would run on a software rasteriser
// (llvmpipe, softpipe, swrast): Mesa told so, no graphics device to drive, or
// an X server through which no client can reach one (Xvfb, a remote display).
bool AcceleratedMeansSoftware(const DrawingFacts& facts);

DrawingFacts ReadDrawingFacts();

// Before SDL starts its video: asks SDL for its software renderer where the
// accelerated one means software, unless the player chose a renderer
// (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) already. Returns the
// renderer asked for, "" when SDL chooses as ever.
std::string ChooseRenderer();

#endif
