// cpu_share.cpp -- how much of one core the game takes on a real display, with and without a frame limit.
#include "bench/cpu_share.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <SDL.h>

#include "app/gamepad.h"
#include "app/main_loop.h"
#include "app/mode_switch.h"
#include "app/screens/menu_mode.h"
#include "app/startup.h"
#include "app/window_identity.h"
#include "audio/sound_service.h"
#include "audio/sound_system.h"
#include "bench/busy_stage.h"
#include "core/clock.h"
#include "playfield/frame_painter.h"
#include "playfield/level_map.h"
#include "playfield/play_screen_layout.h"
#include "playfield/playfield_graphics.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "screens/credits_mode.h"
// Last: it brings in Xlib, whose None and Status macros would break the game's own names.
#include <SDL_syswm.h>

namespace {
constexpr double kSettleSeconds = 1.0;

long PeakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(status);
    return kb;
}

double Seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Runs frame() for the settling second, then for `seconds` more, and prints
// the process's processor time over the second stretch as a share of its wall time.
int Measure(double seconds, const std::function<bool()>& frame) {
    double settleEnd = Seconds(CLOCK_MONOTONIC) + kSettleSeconds;
    while (Seconds(CLOCK_MONOTONIC) < settleEnd) {
        if (!frame()) return 1;
    }
    // The parent measures the X server over the same stretch.
    std::printf("measuring\n");
    std::fflush(stdout);
    double wallStart = Seconds(CLOCK_MONOTONIC);
    double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);  // every thread: the audio thread too
    long frames = 0;
    while (Seconds(CLOCK_MONOTONIC) < wallStart + seconds) {
        if (!frame()) return 1;
        ++frames;
    }
    double wall = Seconds(CLOCK_MONOTONIC) - wallStart;
    double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    std::printf("cpu %.4f fps %.1f rss_kb %ld\n", cpu / wall, frames / wall, PeakResidentKb());
    return 0;
}

void OpenWindowAndSound(bool silent) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PrepareWindowClass();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    if (silent) {
        g_sound = GetSilentSoundService();
    } else {
        SoundSystem::OpenAll(22050, 16, 2, 1024, false, false);
        g_sound = SoundSystem::Best();
    }
    g_sound->SetVolume(90);
    g_sound->PlayMusic("sound/sndTitle.ogg", true);
    g_titleMusicOn = true;
    LoadPlayfieldGraphics();
}
}  // namespace

int RunCpuShareChild(int argc, char** argv) {
    if (argc < 5) return 2;
    std::string screen = argv[2];
    int limit = std::atoi(argv[3]);
    double seconds = std::atof(argv[4]);
    OpenWindowAndSound(argc > 5 && std::strcmp(argv[5], "silent") == 0);

    FrameLoop loop;
    loop.limiter.SetLimit(limit);
    TongueDriver driver;
    bool play = screen == "play";
    if (screen == "menu") {
        g_mode = GetMenuMode();
    } else if (screen == "credits") {
        g_mode = GetCreditsMode();
    } else if (play) {
        NewBusyGame();
        driver.Plan();
    } else {
        std::fprintf(stderr, "no such screen: %s\n", screen.c_str());
        return 2;
    }
    g_mode->Redraw(g_screen);
    // Frames as FrameLoop::Run has them: the frame, the limit, the pad check.
    PadKey released[Gamepad::kMaxKeysPerEvent];
    return Measure(seconds, [&] {
        if (play) driver.BeforeFrame();
        if (!loop.RunFrame()) return false;
        loop.limiter.WaitForNextFrame();
        GetGamepad().Poll(GetTicks(), released);
        return true;
    });
}

int RunLagChild(int argc, char** argv) {
    if (argc < 3) return 2;
    OpenWindowAndSound(true);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) return 1;
    FrameLoop loop;
    loop.limiter.SetLimit(std::atoi(argv[2]));
    NewBusyGame();
    // The ants stand still and cannot bite, so only the tongue changes its next cell.
    PowerUpOn(Game(), AntFreeze);
    PaintFrameChanges(g_screen, Game());
    g_mode->Redraw(g_screen);
    std::printf("ready %lu %d %d %d %d\n", static_cast<unsigned long>(info.info.x11.window), kRootCol * kCellSize,
                kMapOriginY + (kRootRow + 1) * kCellSize, kCellSize, kCellSize);
    std::fflush(stdout);
    PadKey released[Gamepad::kMaxKeysPerEvent];
    while (loop.RunFrame()) {
        PlayState& play = GetPlayState();
        if (play.powerUpTimers[AntFreeze] < 2000 || play.powerUpTimers[SteelTongue] < 2000) RunInFrame([] {
            PowerUpOn(Game(), AntFreeze);
            PowerUpOn(Game(), SteelTongue);
            PaintFrameChanges(g_screen, Game());
        });
        loop.limiter.WaitForNextFrame();
        GetGamepad().Poll(GetTicks(), released);
    }
    return 0;
}
