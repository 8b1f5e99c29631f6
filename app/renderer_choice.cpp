// renderer_choice.cpp -- which of SDL's renderers draws the window.
#include "app/renderer_choice.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Truthy(const std::string& value) { return !value.empty() && value != "0" && value != "false"; }

bool SoftwareRasteriser(const std::string& driver) {
    return driver == "llvmpipe" || driver == "softpipe" || driver == "swrast";
}

bool OpensReadWrite(const char* path) {
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Any node of the kernel's graphics drivers this user may drive.
bool HasGraphicsDevice() {
    if (OpensReadWrite("/dev/nvidia0")) return true;
    glob_t found;
    bool any = false;
    if (glob("/dev/dri/*", 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc && !any; ++i) {
            const char* name = std::strrchr(found.gl_pathv[i], '/') + 1;
            bool node = std::strncmp(name, "renderD", 7) == 0 || std::strncmp(name, "card", 4) == 0;
            any = node && OpensReadWrite(found.gl_pathv[i]);
        }
    }
    globfree(&found);
    return any;
}

bool XServerRendersDirect() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int opcode, event, error;
    bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                  XQueryExtension(display, "DRI2", &opcode, &event, &error);
    XCloseDisplay(display);
    return direct;
}
}  // namespace

bool AcceleratedMeansSoftware(const DrawingFacts& facts) {
    if (Truthy(facts.libglAlwaysSoftware) || SoftwareRasteriser(facts.galliumDriver)) return true;
    if (!facts.graphicsDevice) return true;
    return facts.x11 && !facts.xDirectRendering;
}

DrawingFacts ReadDrawingFacts() {
    DrawingFacts facts;
    facts.libglAlwaysSoftware = Env("LIBGL_ALWAYS_SOFTWARE");
    facts.galliumDriver = Env("GALLIUM_DRIVER");
    facts.graphicsDevice = HasGraphicsDevice();
    facts.x11 = !Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty();
    // Only asked where the answer matters: opening the display costs a round trip.
    if (facts.graphicsDevice && facts.x11) facts.xDirectRendering = XServerRendersDirect();
    return facts;
}

std::string ChooseRenderer() {
    if (!Env("SDL_RENDER_DRIVER").empty() || !Env("SDL_FRAMEBUFFER_ACCELERATION").empty()) return "";
    if (!AcceleratedMeansSoftware(ReadDrawingFacts())) return "";
    // SDL reads its hints from the environment when nobody set them in code;
    // sdl12-compat makes its renderer from these two.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    return "software";
}
