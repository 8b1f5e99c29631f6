// frame_passes.h -- the measured runs: play frames, their two references, full redraws, scene changes.
#ifndef SNUFFLEWICK_BENCH_FRAME_PASSES_H
#define SNUFFLEWICK_BENCH_FRAME_PASSES_H

#include <cstdint>
#include <vector>

#include "bench/draw_probe.h"

constexpr int kWarmUpFrames = 120;     // the stage settles: texts in flight, first larvae due
constexpr int kMeasuredFrames = 3000;  // 48 s of play at 16 ms a frame
constexpr int kNaiveEvery = 10;        // the naive redraw after every tenth of those frames
constexpr int kRedrawRepeats = 100;
constexpr int kSceneChangeRepeats = 40;

struct FrameCost {
    int64_t totalNs = 0;    // the whole frame, present included
    int64_t blitNs = 0;     // inside the blits (Time probe only)
    int64_t presentNs = 0;  // inside the one SDL_UpdateRect
    int64_t area = 0;       // pixels presented
    int64_t windowNs = 0;   // the window's present after a frame that changed (Present probe only)
    int blits = 0;          // Time probe only
};

// What happened in the measured frames of the last PlayPass, to show that the
// stage was busy.
struct PlayStory {
    int antsAtStart = 0, antsAtEnd = 0;  // walking ants of every kind
    int eaten = 0;                       // creatures the tongue ate
    int hatched = 0;                     // ants out of larvae
    int tongueSteps = 0;                 // frames in which the tongue grew or shrank
    int antSteps = 0;                    // frames in which the ants moved
    int textFrames = 0;                  // frames with a score text in flight
    int blinkFrames = 0;                 // frames with a power-up icon blinking
};
const PlayStory& LastPlayStory();

// Called around the measured part of every pass (valgrind zeroes and dumps
// its counts there); null does nothing.
using PassMark = void (*)(const char* pass, bool starting);
void SetPassMark(PassMark mark);

// Starts stage 5 afresh and plays it: kWarmUpFrames, then kMeasuredFrames measured
// with the probe in mode (Record fills recording, one entry per measured frame).
// With the Present probe every frame that changed is followed by one present
// of the window (BenchWindowPresent), timed into the frame.
std::vector<FrameCost> PlayPass(ProbeMode mode, std::vector<RecordedFrame>* recording);

// The limit of the drawing path: per recorded frame, only the blits of the map
// cells it drew (each distinct one once, with its clip), one SDL_UpdateRect of
// the box around them (not the game's own rectangle: a game that updates more
// than it drew must not raise its limit), and after a frame that changed
// something one present of the window, as the play pass has it. Must run while the recorded pictures still exist, that
// is before the next PlayPass. Nanoseconds per frame.
// windowNs, when given, gets each frame's window present (0 for a frame that
// changed nothing); the nanoseconds returned include it.
std::vector<int64_t> LimitPass(const std::vector<RecordedFrame>& frames, std::vector<int64_t>* windowNs = nullptr);

// The naive alternative on the same frames: stage 5 played again and, after
// every kNaiveEvery-th frame, RedrawPlayfield and an update of the whole screen
// (the game's own frame is not timed, only the redraw and the present; its
// cost hardly depends on the frame). Nanoseconds per naive frame. Under
// callgrind the pass's count also holds the game's frames (see BenchPlayFrame).

std::vector<int64_t> NaivePass();

// RedrawPlayfield on its own, and SetUpSceneGraphics between scenes 1 and 2.
std::vector<int64_t> FullRedraws();
std::vector<int64_t> SceneChanges();

// The map-cell blits a limit frame repeats, for counting them.
int LimitBlitCount(const RecordedFrame& frame);

#endif
