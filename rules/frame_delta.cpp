// frame_delta.cpp -- the one frame clock shared by play, credits and high scores.
#include "rules/frame_delta.h"

#include "core/clock.h"

namespace {
constexpr int kMaxFrameMs = 150;  // a stalled frame moves the game by no more than this
}

int FrameDelta() {
    static bool first = true;
    static Uint32 last = 0;
    Uint32 now = GetTicks();
    int dt = first ? 0 : static_cast<int>(now - last);
    first = false;
    last = now;
    return dt > kMaxFrameMs ? kMaxFrameMs : dt;
}
