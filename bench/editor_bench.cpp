// editor_bench.cpp -- how long a frame of the level editor takes while the player paints.
//
//   <build>/bench/snufflewick_editor_bench
//
// On the dummy drivers, in the game's data folder: the editor opened on a copy
// of a busy campaign stage, then strokes of the pen, the line and the box
// dragged over the map, one mouse position a frame. A frame is the editor's
// drag handler (painting, redrawing the changed cells and the panels) and
// the frame's one screen update. The target: every frame's p95 under 5 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_loop.h"
#include "audio/sound_service.h"
#include "audio/sound_system.h"
#include "gfx/dirty_region.h"
#include "gfx/screen_size.h"
#include "playfield/play_screen_layout.h"
#include "playfield/playfield_graphics.h"
#include "screens/editor_mode.h"

namespace {
constexpr double kMaxPaintFrameMs = 5.0;
constexpr int kStrokes = 40;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(p * (v.size() - 1))];
}

// Times one mouse position of a drag, with the update that shows it.
double TimedDrag(EditorMode* editor, int x, int y) {
    auto start = std::chrono::steady_clock::now();
    ResetDirtyRegion(g_screen);
    editor->LeftDrag(g_screen, x, y, 0, 0);
    editor->Update(g_screen, 16);
    FlushDirtyRegion(g_screen);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main() {
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) {
        std::perror("bench: cannot enter the data folder " SNUFFLEWICK_DATA_DIR);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    g_sound = GetSilentSoundService();
    LoadPlayfieldGraphics();

    EditorMode* editor = GetEditorMode();
    editor->Open(g_screen, "");
    editor->KeyDown(g_screen, SDLK_PAGEDOWN, 0, 0);  // a copy of stage 1 ...
    for (int i = 0; i < 4; ++i) editor->KeyDown(g_screen, SDLK_PAGEDOWN, 0, 0);  // ... then of stage 5
    editor->Redraw(g_screen);
    FlushDirtyRegion(g_screen);

    const struct {
        const char* name;
        SDLKey tool;
        SDLKey kind;
    } passes[] = {{"pen, tunnel", SDLK_1, SDLK_SPACE}, {"line, rock", SDLK_2, SDLK_r}, {"box, dirt", SDLK_3, SDLK_x}};
    std::printf("| %-12s | %8s | %8s | %8s | %6s |\n", "stroke", "median ms", "p95 ms", "max ms", "frames");
    bool ok = true;
    for (const auto& pass : passes) {
        editor->KeyDown(g_screen, pass.tool, 0, 0);
        editor->KeyDown(g_screen, pass.kind, 0, 0);
        std::vector<double> ms;
        for (int s = 0; s < kStrokes; ++s) {
            int x0 = (s * 97) % kScreenWidth, y0 = kMapOriginY + (s * 53) % (kScreenHeight - kMapOriginY);
            editor->LeftDown(g_screen, x0, y0);
            for (int f = 0; f < 30; ++f) {
                int x = (x0 + f * 11) % kScreenWidth, y = kMapOriginY + (y0 - kMapOriginY + f * 7) % (kScreenHeight - kMapOriginY);
                ms.push_back(TimedDrag(editor, x, y));
            }
            editor->LeftUp(g_screen, x0, y0);
        }
        double p95 = Percentile(ms, 0.95);
        ok = ok && p95 <= kMaxPaintFrameMs;
        std::printf("| %-12s | %8.3f | %8.3f | %8.3f | %6zu |\n", pass.name, Percentile(ms, 0.5), p95,
                    *std::max_element(ms.begin(), ms.end()), ms.size());
    }
    std::printf("\ntarget: a painting frame's p95 at most %.0f ms   %s\n", kMaxPaintFrameMs, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
