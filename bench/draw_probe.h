// draw_probe.h -- stands between the game and SDL's blit and update: records, times and counts them.
//
// The benchmark defines SDL_UpperBlit and SDL_UpdateRect itself, so every blit
// and every screen update the game library makes passes through here on its
// way to the real SDL (found with dlsym). What happens on the way depends on
// the probe's mode; Off costs one test per call.
#ifndef SNUFFLEWICK_BENCH_DRAW_PROBE_H
#define SNUFFLEWICK_BENCH_DRAW_PROBE_H

#include <SDL.h>

#include <cstdint>
#include <vector>

// One blit onto the display, as the game asked for it.
struct RecordedBlit {
    SDL_Surface* source;
    SDL_Rect sourceRect;  // the whole picture when the game passed none
    Sint16 x, y;          // where the game put it
    SDL_Rect clip;        // the display's clip rectangle at the time
};

struct RecordedFrame {
    std::vector<RecordedBlit> blits;
    SDL_Rect present = {0, 0, 0, 0};  // the frame's one update; w == 0 when nothing was presented
};

enum class ProbeMode {
    Off,     // pass straight through
    Present, // time only the updates of the display (one a frame)
    Record,  // keep every display blit and the update rectangle of the frame
    Time,    // add up the wall time spent in blits and in the update
};

struct DrawProbe {
    ProbeMode mode = ProbeMode::Off;
    std::vector<RecordedFrame>* recording = nullptr;  // Record: a frame is appended by BeginFrame
    // This frame so far (BeginFrame clears them).
    int64_t blitNs = 0;
    int64_t presentNs = 0;
    int blits = 0;
    int presents = 0;
    int64_t presentArea = 0;  // pixels handed to the updates on the display
    // Called after every update of the display, in any mode.
    void (*afterDisplayPresent)() = nullptr;
    // When set, every update of the display copies its rectangle here too:
    // what a player would see on the monitor (800 x 600, 3 bytes a pixel).
    std::vector<Uint8>* monitor = nullptr;
    // Pixels the updates have copied to the monitor since the last reset of it.
    int64_t monitorArea = 0;
};

// FNV-1a of the monitor copy.
uint64_t MonitorHash(const std::vector<Uint8>& monitor);

DrawProbe& Probe();
void BeginFrame();

// Monotonic nanoseconds.
int64_t NowNs();
// What one NowNs call costs, measured once: the Time probe adds two per blit
// to the frame and about one to each blit's own time.
double ClockReadNs();

// The real SDL calls, behind functions of their own so that valgrind can be
// told to count only inside them (--toggle-collect=BenchBlit / BenchPresent).
extern "C" int BenchBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
extern "C" void BenchPresent(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);

// One present of the window as the compatibility layer makes it to show a
// changed frame: the whole window cleared, the screen's texture copied onto it
// and presented (SDL_RenderClear, SDL_RenderCopy, SDL_RenderPresent of SDL 2).
// On its own clock that layer does this about sixty times a second of real
// time, whatever changed; a benchmark frame runs in microseconds, so the
// benchmark does it itself after every frame that changed. False where SDL 2's
// renderer cannot be reached (then nothing is done).
extern "C" bool BenchWindowPresent();

#endif
