// frame_passes.cpp -- each measured run as a loop of noinline steps that valgrind can count alone.
#include "bench/frame_passes.h"

#include <algorithm>

#include "app/main_loop.h"
#include "bench/busy_stage.h"
#include "gfx/dirty_region.h"
#include "playfield/map_renderer.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/game_record.h"
#include "rules/play_state.h"

namespace {
// Measures the cost of drawing by running the game's frame, a minimal replay of it, a naive full
// redraw and the scene set-up, each timed one step at a time. A play pass can fill a recording,
// which the limit pass reduces to its cell blits and replays. The passes share the running game,
// its screen and the draw probe, so their order matters. Full redraws and scene changes start no
// stage themselves: they work on the state an earlier pass left. Clock reads sit tightly around
// each step, and preparation stays outside them.
PassMark g_mark = nullptr;
PlayStory g_story;

constexpr int kBlinkMs = 2000;  // an icon blinks in its power-up's last two seconds

// Game state before a frame, to tell afterwards what the frame did.
struct Before {
    size_t tongue;
    int antTimer, eaten, hatched;
};

Before Look() {
    const PlayState& play = GetPlayState();
    return {Game().tongue.size(), play.antTimer, GetGameRecord().ants, play.hatchedCount};
}

void Tell(const Before& b) {
    const PlayState& play = GetPlayState();
    g_story.tongueSteps += Game().tongue.size() != b.tongue;
    g_story.antSteps += play.antTimer < b.antTimer + kFrameMs;
    g_story.eaten += GetGameRecord().ants - b.eaten;
    g_story.hatched += play.hatchedCount > b.hatched ? play.hatchedCount - b.hatched : 0;
    g_story.textFrames += FlyingTextCount(Game()) > 0;
    bool blinking = false;
    for (int t : play.powerUpTimers) blinking = blinking || (t > 0 && t <= kBlinkMs);
    g_story.blinkFrames += blinking;
}

// The pass name is more than a label: the callgrind run stores it in the dump, and
// CountInstructions looks up its results by it.
void Mark(const char* pass, bool starting) {
    if (g_mark) g_mark(pass, starting);
}

// A blit that lands inside one map cell: a tile, a tongue piece, a dirt-edge quadrant.
bool IsCellBlit(const RecordedBlit& b) {
    int x = b.x, y = b.y - kMapOriginY;
    int w = b.sourceRect.w, h = b.sourceRect.h;
    // A negative y has to go first, because integer division rounds toward zero and would put a
    // blit just above the map in row 0.
    if (y < 0 || w > kCellSize || h > kCellSize || w == 0 || h == 0) return false;
    // First and last pixel must share a cell. Were kCellSize 20, x = 20 with w = 20 would give 1
    // and 39 / 20 = 1, a match; x = 21 would end at 40, in cell 2, and fail.
    return x / kCellSize == (x + w - 1) / kCellSize && y / kCellSize == (y + h - 1) / kCellSize;
}

// The clip is part of the comparison because the same picture at the same place under another clip
// covers different pixels.
bool SameBlit(const RecordedBlit& a, const RecordedBlit& b) {
    auto sameRect = [](const SDL_Rect& p, const SDL_Rect& q) {
        return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
    };
    return a.source == b.source && a.x == b.x && a.y == b.y && sameRect(a.sourceRect, b.sourceRect) &&
           sameRect(a.clip, b.clip);
}

struct LimitFrame {
    std::vector<RecordedBlit> blits;
    SDL_Rect present;  // the bounding box of those cells as drawn; w == 0 when none
    bool changed;      // the game's frame presented something
};

// Where a recorded blit really drew: its rectangle cut by its clip.
SDL_Rect Drawn(const RecordedBlit& b) {
    int left = std::max<int>(b.x, b.clip.x), top = std::max<int>(b.y, b.clip.y);
    int right = std::min<int>(b.x + b.sourceRect.w, b.clip.x + b.clip.w);
    int bottom = std::min<int>(b.y + b.sourceRect.h, b.clip.y + b.clip.h);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
            static_cast<Uint16>(bottom - top)};
}

// The least a frame that changed these cells must do: draw each once and
// update only the box around them, whatever rectangle the game updated.
LimitFrame CellsOf(const RecordedFrame& frame) {
    LimitFrame limit;
    limit.changed = frame.present.w > 0;
    int left = 800, top = 600, right = 0, bottom = 0;
    for (const RecordedBlit& b : frame.blits) {
        if (!IsCellBlit(b)) continue;
        bool seen = std::any_of(limit.blits.begin(), limit.blits.end(),
                                [&](const RecordedBlit& o) { return SameBlit(o, b); });
        if (seen) continue;
        limit.blits.push_back(b);
        SDL_Rect d = Drawn(b);
        if (d.w == 0) continue;
        left = std::min<int>(left, d.x);
        top = std::min<int>(top, d.y);
        right = std::max<int>(right, d.x + d.w);
        bottom = std::max<int>(bottom, d.y + d.h);
    }
    limit.present = right > left ? SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                                            static_cast<Uint16>(right - left), static_cast<Uint16>(bottom - top)}
                                 : SDL_Rect{0, 0, 0, 0};
    return limit;
}
}  // namespace

// The steps valgrind is told to count in (--toggle-collect); each is one unit
// of a table row. extern "C" keeps their names plain.
extern "C" __attribute__((noinline)) void BenchPlayFrame(FrameLoop* loop) { loop->RunFrame(); }

extern "C" __attribute__((noinline)) void BenchLimitFrame(const LimitFrame* frame) {
    SDL_Rect whole = {0, 0, static_cast<Uint16>(g_screen->w), static_cast<Uint16>(g_screen->h)};
    for (const RecordedBlit& b : frame->blits) {
        // Only a clip smaller than the screen costs a clip change, so ordinary cell blits are
        // replayed without that overhead.
        bool clipped = b.clip.x != 0 || b.clip.y != 0 || b.clip.w != whole.w || b.clip.h != whole.h;
        if (clipped) SDL_SetClipRect(g_screen, const_cast<SDL_Rect*>(&b.clip));
        SDL_Rect source = b.sourceRect;
        // SDL ignores the width and height here and writes the clipped result back into the
        // rectangle, hence a fresh local for each blit.
        SDL_Rect where = {b.x, b.y, 0, 0};
        BenchBlit(b.source, &source, g_screen, &where);
        // Later blits with a full clip don't set one, so they rely on this being restored.
        if (clipped) SDL_SetClipRect(g_screen, &whole);
    }
    // SDL_UpdateRect takes a zero size to mean the full screen, so an empty present must be
    // skipped, not passed on.
    if (frame->present.w != 0 && frame->present.h != 0)
        BenchPresent(g_screen, frame->present.x, frame->present.y, frame->present.w, frame->present.h);
}

extern "C" __attribute__((noinline)) void BenchNaiveFrame() {
    RedrawPlayfield(g_screen);
    BenchPresent(g_screen, 0, 0, kScreenWidth, kScreenHeight);
}

extern "C" __attribute__((noinline)) void BenchFullRedraw() { RedrawPlayfield(g_screen); }

extern "C" __attribute__((noinline)) void BenchSceneChange(int scene) { SetUpSceneGraphics(scene); }

void SetPassMark(PassMark mark) { g_mark = mark; }

const PlayStory& LastPlayStory() { return g_story; }

// Uses the same filter as LimitPass, so the count matches what that pass replays.
int LimitBlitCount(const RecordedFrame& frame) { return static_cast<int>(CellsOf(frame).blits.size()); }

std::vector<FrameCost> PlayPass(ProbeMode mode, std::vector<RecordedFrame>* recording) {
    FrameLoop loop;
    TongueDriver driver;
    DrawProbe& probe = Probe();
    probe.mode = ProbeMode::Off;
    StartBusyStage(loop, driver);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        StepClockAndKeys(driver);
        BenchPlayFrame(&loop);
    }
    std::vector<FrameCost> costs;
    costs.reserve(kMeasuredFrames);
    if (recording) {
        recording->clear();
        recording->reserve(kMeasuredFrames);
    }
    probe.recording = recording;
    probe.mode = mode;
    g_story = PlayStory();
    g_story.antsAtStart = static_cast<int>(Game().ants.size());
    Mark("play", true);
    for (int i = 0; i < kMeasuredFrames; ++i) {
        StepClockAndKeys(driver);
        Before before = Look();
        BeginFrame();
        int64_t start = NowNs();
        BenchPlayFrame(&loop);
        FrameCost cost;
        if (mode == ProbeMode::Present && probe.presentArea > 0) {
            int64_t window = NowNs();
            BenchWindowPresent();
            cost.windowNs = NowNs() - window;
        }
        cost.totalNs = NowNs() - start;
        cost.blitNs = probe.blitNs;
        cost.presentNs = probe.presentNs;
        cost.area = probe.presentArea;
        cost.blits = probe.blits;
        costs.push_back(cost);
        Tell(before);
    }
    Mark("play", false);
    g_story.antsAtEnd = static_cast<int>(Game().ants.size());
    probe.mode = ProbeMode::Off;
    probe.recording = nullptr;
    driver.ReleaseAll();
    return costs;
}

std::vector<int64_t> LimitPass(const std::vector<RecordedFrame>& frames, std::vector<int64_t>* windowNs) {
    std::vector<LimitFrame> limits;
    limits.reserve(frames.size());
    for (const RecordedFrame& f : frames) limits.push_back(CellsOf(f));
    std::vector<int64_t> ns;
    ns.reserve(limits.size());
    Mark("limit", true);
    for (const LimitFrame& f : limits) {
        int64_t start = NowNs();
        BenchLimitFrame(&f);
        int64_t window = NowNs();
        if (f.changed) BenchWindowPresent();
        int64_t end = NowNs();
        if (windowNs) windowNs->push_back(f.changed ? end - window : 0);
        ns.push_back(end - start);
    }
    Mark("limit", false);
    return ns;
}

std::vector<int64_t> NaivePass() {
    FrameLoop loop;
    TongueDriver driver;
    Probe().mode = ProbeMode::Off;
    StartBusyStage(loop, driver);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        StepClockAndKeys(driver);
        loop.RunFrame();
    }
    std::vector<int64_t> ns;
    ns.reserve(kMeasuredFrames);
    Mark("naive", true);
    for (int i = 0; i < kMeasuredFrames; ++i) {
        StepClockAndKeys(driver);
        // Counted like the play pass's frames, which are the same frames, so
        // that the naive frames' own count is this pass's less that one.
        BenchPlayFrame(&loop);
        // Frames 0, 10, 20 up to 2990 get a naive redraw, so 3000 played frames return 300 times.
        if (i % kNaiveEvery != 0) continue;
        int64_t start = NowNs();
        BenchNaiveFrame();
        ns.push_back(NowNs() - start);
    }
    Mark("naive", false);
    driver.ReleaseAll();
    return ns;
}

std::vector<int64_t> FullRedraws() {
    std::vector<int64_t> ns;
    Mark("redraw", true);
    for (int i = 0; i < kRedrawRepeats; ++i) {
        // Every repeat starts from a reset dirty region, and the reset itself is not timed.
        ResetDirtyRegion(g_screen);
        int64_t start = NowNs();
        BenchFullRedraw();
        ns.push_back(NowNs() - start);
    }
    Mark("redraw", false);
    FlushDirtyRegion(g_screen);
    return ns;
}

std::vector<int64_t> SceneChanges() {
    std::vector<int64_t> ns;
    // The busy game starts at stage 5, in scene 2: scene 1's picture is read
    // here, so that every change measured composes pictures already loaded,
    // as in a game that has played scene 1.
    LoadScenePicture(1);
    Mark("scene", true);
    for (int i = 0; i < kSceneChangeRepeats; ++i) {
        int64_t start = NowNs();
        BenchSceneChange(i % 2 == 0 ? 1 : 2);  // ends on scene 2, the busy stage's own
        ns.push_back(NowNs() - start);
    }
    Mark("scene", false);
    return ns;
}
