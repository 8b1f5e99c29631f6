// draw_probe.cpp -- the benchmark's own SDL_UpperBlit and SDL_UpdateRect, passing on to the real ones.
#include "bench/draw_probe.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using BlitFunction = int (*)(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*);
using UpdateFunction = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);

// Shared by both replacement functions below. Its recording and monitor pointers may be null, so
// each use is guarded by a test here or in the caller.
DrawProbe g_probe;

// The next definition after this program's own: the SDL library's.
template <typename Function>
Function FindReal(const char* name) {
    // RTLD_NEXT skips this program's own definition. An ordinary lookup could return the
    // replacement itself, which would then call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "bench: cannot find the real %s: %s\n", name, dlerror());
        std::exit(3);
    }
    return reinterpret_cast<Function>(symbol);
}

BlitFunction RealBlit() {
    // Looked up on the first call and kept, so later blits don't pay for the symbol search.
    static BlitFunction real = FindReal<BlitFunction>("SDL_UpperBlit");
    return real;
}

UpdateFunction RealUpdate() {
    static UpdateFunction real = FindReal<UpdateFunction>("SDL_UpdateRect");
    return real;
}

// SDL_GetVideoSurface returns null until a video mode is set; the first test keeps a null surface
// from matching that.
bool IsDisplay(const SDL_Surface* surface) { return surface && surface == SDL_GetVideoSurface(); }

// Copies what an update hands to the display into the monitor copy.
void CopyToMonitor(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    std::vector<Uint8>& monitor = *g_probe.monitor;
    int bytes = screen->format->BytesPerPixel;
    size_t rowBytes = static_cast<size_t>(screen->w) * bytes;
    // Rows are packed without pitch padding. While the size stays the same, resize keeps the old
    // bytes, so partial updates build up a full picture.
    monitor.resize(rowBytes * screen->h);
    if (w == 0 && h == 0) {
        x = y = 0;
        w = screen->w;
        h = screen->h;
    }
    // The far edges are worked out before x and y are clamped, so a part hanging off the left or
    // top is cut away, not shifted in: x = -10 with w = 30 gives right = 20, then x = 0, and 20
    // columns are copied.
    int right = std::min<int>(x + static_cast<int>(w), screen->w);
    int bottom = std::min<int>(y + static_cast<int>(h), screen->h);
    x = std::max(0, x);
    y = std::max(0, y);
    if (right <= x || bottom <= y) return;
    g_probe.monitorArea += static_cast<int64_t>(right - x) * (bottom - y);
    SDL_LockSurface(screen);
    for (int row = y; row < bottom; ++row) {
        // The surface steps by pitch, which may be wider than the visible row, while the copy
        // steps by rowBytes.
        const Uint8* from = static_cast<const Uint8*>(screen->pixels) + row * screen->pitch + x * bytes;
        std::memcpy(&monitor[row * rowBytes + x * bytes], from, static_cast<size_t>(right - x) * bytes);
    }
    SDL_UnlockSurface(screen);
}

void Record(SDL_Surface* src, const SDL_Rect* srcRect, SDL_Surface* dst, const SDL_Rect* dstRect) {
    // A blit made before the first BeginFrame has no frame to join, and back() on an empty vector
    // is undefined.
    if (!g_probe.recording || g_probe.recording->empty()) return;
    RecordedBlit blit;
    blit.source = src;
    blit.sourceRect = srcRect ? *srcRect : SDL_Rect{0, 0, static_cast<Uint16>(src->w), static_cast<Uint16>(src->h)};
    blit.x = dstRect ? dstRect->x : 0;
    blit.y = dstRect ? dstRect->y : 0;
    blit.clip = dst->clip_rect;
    g_probe.recording->back().blits.push_back(blit);
}
}  // namespace

DrawProbe& Probe() { return g_probe; }

// Call before a frame's drawing: it zeroes the per-frame counters and, when recording, opens the
// entry that Record and SDL_UpdateRect fill through back(). monitorArea is not reset here and
// keeps adding up.
void BeginFrame() {
    g_probe.blitNs = g_probe.presentNs = 0;
    g_probe.blits = g_probe.presents = 0;
    g_probe.presentArea = 0;
    if (g_probe.mode == ProbeMode::Record && g_probe.recording) g_probe.recording->emplace_back();
}

int64_t NowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Measured once, on the first call, and then reused. The span from the first reading to the last
// holds the loop's 200000 reads plus about one more, hence kReads + 1.
double ClockReadNs() {
    static double cost = [] {
        constexpr int kReads = 200000;
        int64_t start = NowNs();
        // Volatile makes the compiler keep each store in the loop.
        volatile int64_t sink = 0;
        for (int i = 0; i < kReads; ++i) sink = NowNs();
        (void)sink;
        return static_cast<double>(NowNs() - start) / (kReads + 1);
    }();
    return cost;
}

extern "C" __attribute__((noinline)) int BenchBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst,
                                                   SDL_Rect* dstRect) {
    return RealBlit()(src, srcRect, dst, dstRect);
}

extern "C" __attribute__((noinline)) void BenchPresent(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    RealUpdate()(screen, x, y, w, h);
}

// The game's blits and updates land here (SDL_BlitSurface is this function).
extern "C" int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
    switch (g_probe.mode) {
        case ProbeMode::Off:
        case ProbeMode::Present: break;
        case ProbeMode::Record:
            // Recorded before the real blit because SDL writes the clipped position back into
            // dstRect: an x of -5 would come back as 0 with a full-surface clip.
            if (IsDisplay(dst)) Record(src, srcRect, dst, dstRect);
            break;
        case ProbeMode::Time: {
            // Blits to any surface are timed, not just those to the display. Each span includes
            // roughly one clock read, the cost ClockReadNs estimates.
            int64_t start = NowNs();
            int result = BenchBlit(src, srcRect, dst, dstRect);
            g_probe.blitNs += NowNs() - start;
            ++g_probe.blits;
            return result;
        }
    }
    return BenchBlit(src, srcRect, dst, dstRect);
}

namespace {
// SDL 2, reached the way the compatibility layer itself reaches it.
struct Sdl2Renderer {
    void* renderer = nullptr;
    void* texture = nullptr;
    int (*clear)(void*) = nullptr;
    int (*copy)(void*, void*, const void*, const void*) = nullptr;
    void (*present)(void*) = nullptr;
};

Sdl2Renderer FindWindowRenderer() {
    Sdl2Renderer r;
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Without both, the
    // texture stays null and BenchWindowPresent returns false.
    void* sdl12 = dlopen("libSDL-1.2.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl12 || !sdl2) return r;
    auto window = reinterpret_cast<void* (*)()>(dlsym(sdl12, "SDL12COMPAT_GetWindow"));
    auto getRenderer = reinterpret_cast<void* (*)(void*)>(dlsym(sdl2, "SDL_GetRenderer"));
    auto createTexture = reinterpret_cast<void* (*)(void*, Uint32, int, int, int)>(dlsym(sdl2, "SDL_CreateTexture"));
    r.clear = reinterpret_cast<int (*)(void*)>(dlsym(sdl2, "SDL_RenderClear"));
    r.copy = reinterpret_cast<int (*)(void*, void*, const void*, const void*)>(dlsym(sdl2, "SDL_RenderCopy"));
    r.present = reinterpret_cast<void (*)(void*)>(dlsym(sdl2, "SDL_RenderPresent"));
    if (!window || !getRenderer || !createTexture || !r.clear || !r.copy || !r.present || !window()) return r;
    r.renderer = getRenderer(window());
    constexpr Uint32 kArgb8888 = 0x16362004;  // SDL_PIXELFORMAT_ARGB8888
    constexpr int kStreaming = 1;             // SDL_TEXTUREACCESS_STREAMING
    if (r.renderer) r.texture = createTexture(r.renderer, kArgb8888, kStreaming, 800, 600);
    return r;
}
}  // namespace

extern "C" __attribute__((noinline)) bool BenchWindowPresent() {
    // The search runs once and a failed result is kept too, so the window and its renderer must
    // exist before the first call.
    static Sdl2Renderer r = FindWindowRenderer();
    if (!r.texture) return false;
    r.clear(r.renderer);
    r.copy(r.renderer, r.texture, nullptr, nullptr);
    r.present(r.renderer);
    return true;
}

uint64_t MonitorHash(const std::vector<Uint8>& monitor) {
    uint64_t hash = 1469598103934665603ull;
    // The product wraps modulo 2^64, and byte order affects the result.
    for (Uint8 byte : monitor) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    // Copied ahead of the timed span and in whatever mode is set, so the copying never counts
    // towards presentNs.
    if (g_probe.monitor && IsDisplay(screen)) CopyToMonitor(screen, x, y, w, h);
    if (g_probe.mode == ProbeMode::Off || !IsDisplay(screen)) {
        BenchPresent(screen, x, y, w, h);
        if (g_probe.afterDisplayPresent && IsDisplay(screen)) g_probe.afterDisplayPresent();
        return;
    }
    // A second update in the same frame replaces the rectangle stored by the first.
    if (g_probe.mode == ProbeMode::Record && g_probe.recording && !g_probe.recording->empty())
        g_probe.recording->back().present = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                                             static_cast<Uint16>(h)};
    int64_t start = NowNs();
    BenchPresent(screen, x, y, w, h);
    g_probe.presentNs += NowNs() - start;
    ++g_probe.presents;
    // SDL reads 0 x 0 as "the whole surface".
    g_probe.presentArea += (w == 0 && h == 0) ? static_cast<int64_t>(screen->w) * screen->h
                                              : static_cast<int64_t>(w) * h;
    // Runs after the clock has stopped, so the callback's own work stays out of presentNs.
    if (g_probe.afterDisplayPresent) g_probe.afterDisplayPresent();
}
