// process_probes.cpp -- start-up to the prompt, and a whole game for its peak memory, each in a fresh process.
#include "bench/process_probes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/mode_switch.h"
#include "app/renderer_choice.h"
#include "app/screens/menu_mode.h"
#include "app/screens/mode.h"
#include "app/screens/splash_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_system.h"
#include "bench/busy_stage.h"
#include "bench/draw_probe.h"
#include "core/clock.h"
#include "core/settings_file.h"
#include "playfield/level_map.h"
#include "playfield/frame_painter.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tile.h"
#include "rules/eating.h"
#include "rules/game_mode.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"
#include "rules/stages.h"
#include "screens/credits_mode.h"
#include "screens/end_game_mode.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "screens/stage_summary_mode.h"

extern char** environ;

namespace {
// The game's own start-up values (its settings file's defaults).
constexpr int kSampleRate = 22050;
constexpr int kSampleBits = 16;
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kVolume = 90;

void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void OpenSound(bool mixer) {
    if (mixer) {
        SoundSystem::OpenAll(kSampleRate, kSampleBits, kOutputChannels, kChunkSize, false, false);
        g_sound = SoundSystem::Best();
    } else {
        g_sound = GetSilentSoundService();
    }
}

// Called after every frame the whole game runs (the frame-hash check prints there).
void (*g_afterFrame)() = nullptr;

void RunOneFrame(FrameLoop& loop) {
    loop.RunFrame();
    if (g_afterFrame) g_afterFrame();
}

int64_t g_presentTimes[2] = {0, 0};
int g_presentCount = 0;

void NotePresent() {
    if (g_presentCount < 2) g_presentTimes[g_presentCount] = NowNs();
    ++g_presentCount;
}

void TapKey(SDLKey key) {
    PressKey(key);
    ReleaseKey(key);
}

// Runs frames of kFrameMs (keys from the driver while playing) until the mode
// is no longer from; false if it takes more than limit frames.
bool RunWhile(FrameLoop& loop, TongueDriver* driver, Mode* from, int limit) {
    for (int i = 0; i < limit && g_mode == from; ++i) {
        AdvanceFakeTicks(kFrameMs);
        if (driver) driver->BeforeFrame();
        RunOneFrame(loop);
        if (!g_mode) return false;
    }
    return g_mode != from;
}

// Presses keys on a screen between stages until it hands over.
bool KeyThrough(FrameLoop& loop, Mode* screen, SDLKey key) {
    for (int tries = 0; tries < 200 && g_mode == screen; ++tries) {
        RunWhile(loop, nullptr, screen, 40);  // past the screen's key gate
        if (g_mode == screen) TapKey(key);
        AdvanceFakeTicks(kFrameMs);
        RunOneFrame(loop);
    }
    return g_mode != screen;
}

// The player's tongue reaches the queen: what entering her cell does.
bool EatTheQueen() {
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col)
            if (GetTile(Game().liveMap, col, row) == Queen) {
                SetTile(Game().liveMap, col, row, Tongue);
                EnterCell(Game(), col, row, Queen);
                PaintFrameChanges(g_screen, Game());
                return true;
            }
    return false;
}

bool PlayStage(FrameLoop& loop, TongueDriver& driver) {
    GameMode* game = GetGameMode();
    driver.Plan();
    RunInFrame([] {
        PowerUpOn(Game(), SteelTongue);
        PaintFrameChanges(g_screen, Game());
    });
    RunWhile(loop, &driver, game, 300);
    driver.ReleaseAll();
    if (g_mode != game) return false;
    // The bonus stage has no queen: its timer ends it.
    bool queen = true;
    if (!IsBonusStage(Game())) RunInFrame([&queen] { queen = EatTheQueen(); });
    return RunWhile(loop, &driver, game, 4000) && queen;
}

bool TypeName(FrameLoop& loop) {
    for (SDLKey key : {SDLK_b, SDLK_e, SDLK_n, SDLK_c, SDLK_h, SDLK_RETURN}) {
        TapKey(key);
        AdvanceFakeTicks(kFrameMs);
        RunOneFrame(loop);
    }
    return g_mode != GetNameEntryMode();
}

// The high-water mark of this process's own memory since its exec (VmHWM).
// getrusage's ru_maxrss would do, but Linux carries it over from the parent
// across a spawn, and the parent is the benchmark with its recordings.
long PeakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}
}  // namespace

int RunStartupChild(bool mixer, bool window) {
    if (window) {
        // The real window on $DISPLAY, with the renderer the game would choose
        // unless the caller named one.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ChooseRenderer();
    } else {
        UseDummyDrivers();
    }
    // Start-up in the game's order (RunGame, which only returns after the
    // player quits): settings, high scores, SDL, video, sound, title music,
    // the play pictures and the splash.
    SettingsFile settings;
    settings.Load("Grubbin.ini");
    GetLocalScores().Load(settings);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    OpenSound(mixer);
    g_sound->SetVolume(kVolume);
    g_sound->PlayMusic("sound/sndTitle.ogg", true);
    g_mode = FirstMode(g_screen);
    g_mode->Redraw(g_screen);
    // The splash's first frame shows the picture (one update), loads the
    // sounds, and presents the prompt at its end (the second update).
    Probe().afterDisplayPresent = NotePresent;
    FrameLoop loop;
    loop.RunFrame();
    Probe().afterDisplayPresent = nullptr;
    if (g_presentCount < 2) {
        std::fprintf(stderr, "bench: the splash presented %d times in its first frame\n", g_presentCount);
        return 1;
    }
    std::printf("splash %lld prompt %lld\n", static_cast<long long>(g_presentTimes[0]),
                static_cast<long long>(g_presentTimes[1]));
    std::fflush(stdout);
    bool soundMuted = false, musicMuted = false;
    g_sound->Close(soundMuted, musicMuted);
    std::_Exit(0);  // as fast as possible: nothing of the shutdown is measured
}

namespace {
constexpr int kFirstSection = 5;  // the stages of the first scene's section
long g_firstSectionPeakKb = 0;    // the peak once the first section is played

// Every stage of a Normal game from the splash to the menu again; false
// (with a message) where it got stuck.
bool PlayWholeGame(bool mixer) {
    SettingsFile settings;  // no file: the table of scores starts empty and nothing is written
    GetLocalScores().Load(settings);
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    OpenSound(mixer);
    g_sound->SetVolume(kVolume);
    g_sound->PlayMusic("sound/sndTitle.ogg", true);
    UseFakeClock(true);
    SetFakeTicks(100000);
    g_mode = FirstMode(g_screen);
    g_mode->Redraw(g_screen);
    FrameLoop loop;
    loop.settings = &settings;
    const char* failed = nullptr;
    TongueDriver driver;
    if (!KeyThrough(loop, GetSplashMode(), SDLK_SPACE)) failed = "the splash";
    if (!failed) {
        // What the menu's Normal command does, in a frame of the menu.
        RunInFrame([] {
            GetGameMode()->NewGame(g_screen, 1, GameNormal);
            SetMode(GetGameMode());
        });
        RunOneFrame(loop);
        for (int stage = 1; stage <= LastStage && !failed; ++stage) {
            if (!PlayStage(loop, driver)) {
                failed = "a stage";
                break;
            }
            if (stage == kFirstSection) g_firstSectionPeakKb = PeakResidentKb();
            if (stage < LastStage && !KeyThrough(loop, GetStageSummaryMode(), SDLK_SPACE)) failed = "a stage summary";
        }
    }
    if (!failed && !KeyThrough(loop, GetEndGameMode(), SDLK_SPACE)) failed = "the end of the game";
    if (!failed && g_mode == GetNameEntryMode() && !TypeName(loop)) failed = "the name entry";
    if (!failed && g_mode == GetHighScoreMode() && !KeyThrough(loop, GetHighScoreMode(), SDLK_ESCAPE))
        failed = "the high scores";
    if (!failed && g_mode != GetMenuMode()) failed = "the way back to the menu";
    if (failed) std::fprintf(stderr, "bench: the whole game got stuck at %s\n", failed);
    return !failed;
}

std::vector<Uint8> g_monitor;
int g_hashedFrame = 0;

// SNUFFLEWICK_BENCH_DUMP_FRAME=n[,m...] also writes frame n's (and m's) monitor
// picture to /tmp/snufflewick-frame-n.ppm, for looking at a difference.
void DumpFrame(int frame) {
    const char* wanted = std::getenv("SNUFFLEWICK_BENCH_DUMP_FRAME");
    if (!wanted || g_monitor.empty()) return;
    bool listed = false;
    for (const char* at = wanted; *at && !listed; at = std::strchr(at, ',') ? std::strchr(at, ',') + 1 : "")
        listed = std::atoi(at) == frame;
    if (!listed) return;
    std::string name = "/tmp/snufflewick-frame-" + std::to_string(frame) + ".ppm";
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6 %d %d 255\n", kScreenWidth, kScreenHeight);
    const SDL_PixelFormat* f = g_screen->format;
    for (size_t i = 0; i + 2 < g_monitor.size(); i += 3) {
        Uint32 pixel = g_monitor[i] | (g_monitor[i + 1] << 8) | (g_monitor[i + 2] << 16);
        Uint8 rgb[3];
        SDL_GetRGB(pixel, const_cast<SDL_PixelFormat*>(f), &rgb[0], &rgb[1], &rgb[2]);
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

// The pixels each frame updated, over the whole run.
std::vector<int64_t> g_frameAreas;

void PrintFrameHash() {
    int64_t area = Probe().monitorArea;
    Probe().monitorArea = 0;
    g_frameAreas.push_back(area);
    std::printf("frame %d %016llx %lld\n", g_hashedFrame, static_cast<unsigned long long>(MonitorHash(g_monitor)),
                static_cast<long long>(area));
    DumpFrame(g_hashedFrame++);
}

// Targets for the updated pixels: the game's frames on average (a region grown
// to the whole screen makes that 100 %), and the credits' frames after their
// first (which paints the whole screen) never beyond the band between the borders.
constexpr double kMaxGameDirtyShare = 0.10;

void PrintDirtyTargets(size_t gameFrames) {
    double sum = 0;
    for (size_t i = 0; i < gameFrames; ++i) sum += static_cast<double>(g_frameAreas[i]);
    double share = gameFrames ? sum / gameFrames / (kScreenWidth * kScreenHeight) : 0;
    int64_t creditsMost = 0;
    for (size_t i = gameFrames + 1; i < g_frameAreas.size(); ++i) creditsMost = std::max(creditsMost, g_frameAreas[i]);
    SDL_Rect band = CreditsMode::Band();
    int64_t bandArea = static_cast<int64_t>(band.w) * band.h;
    std::printf("dirty game: %.1f %% of the screen a frame on average over %zu frames (at most %.0f %%) %s\n",
                100.0 * share, gameFrames, 100.0 * kMaxGameDirtyShare, share <= kMaxGameDirtyShare ? "met" : "MISSED");
    std::printf("dirty credits: at most %lld px a frame after the first (at most the band, %lld px) %s\n",
                static_cast<long long>(creditsMost), static_cast<long long>(bandArea),
                creditsMost <= bandArea ? "met" : "MISSED");
}

// One whole roll of the credits, opened from the menu, and a second more.
void RollTheCredits(FrameLoop& loop) {
    RunInFrame([] { SetMode(GetCreditsMode()); });
    int rollMs = static_cast<int>((CreditsMode::kStartY + GetCreditsMode()->TotalHeight()) * 1000 /
                                  CreditsMode::kPixelsPerSecond);
    for (int ms = 0; ms < rollMs + 1000; ms += kFrameMs) {
        AdvanceFakeTicks(kFrameMs);
        RunOneFrame(loop);
    }
}
}  // namespace

int RunWholeGameChild() {
    UseDummyDrivers();
    if (!PlayWholeGame(true)) return 1;
    std::printf("peak_kb %ld %ld\n", g_firstSectionPeakKb, PeakResidentKb());
    std::fflush(stdout);
    std::_Exit(0);
}

int RunFrameHashesChild() {
    UseDummyDrivers();
    Probe().monitor = &g_monitor;
    g_afterFrame = PrintFrameHash;
    if (!PlayWholeGame(false)) return 1;
    // Then the busy stage, with a pause in the middle.
    FrameLoop loop;
    TongueDriver driver;
    StartBusyStage(loop, driver);
    for (int i = 0; i < 1500; ++i) {
        StepClockAndKeys(driver);
        if (i == 700 || i == 760) TapKey(SDLK_p);
        RunOneFrame(loop);
    }
    size_t gameFrames = g_frameAreas.size();
    RollTheCredits(loop);
    PrintDirtyTargets(gameFrames);
    std::fflush(stdout);
    std::_Exit(0);
}

std::string SelfPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = 0;
    return path;
}

std::string RunSelf(const std::vector<std::string>& args, long long* startNs) {
    std::string self = SelfPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    if (startNs) *startNs = NowNs();
    int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return "";
    }
    std::string text = ReadAll(out[0]);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return text;
}

StartupTimes MeasureStartup(bool mixer, int repeats) {
    std::vector<double> splash, prompt;
    for (int i = 0; i < repeats; ++i) {
        long long start = 0;
        std::string line = RunSelf({"--startup-child", mixer ? "mixer" : "silent"}, &start);
        long long splashNs = 0, promptNs = 0;
        size_t at = line.find("splash ");  // the game may print before it
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, "splash %lld prompt %lld", &splashNs, &promptNs) != 2)
            return {};
        splash.push_back((splashNs - start) / 1e6);
        prompt.push_back((promptNs - start) / 1e6);
    }
    std::sort(splash.begin(), splash.end());
    std::sort(prompt.begin(), prompt.end());
    StartupTimes times;
    times.splashMs = splash[splash.size() / 2];
    times.promptMs = prompt[prompt.size() / 2];
    times.ok = true;
    return times;
}

PeakMemory MeasureWholeGame() {
    std::string line = RunSelf({"--whole-game-child"});
    // The mixer prints "!" for each effect it had no channel for (the fake clock
    // runs the game faster than the sounds play).
    size_t at = line.find("peak_kb ");
    PeakMemory peak;
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, "peak_kb %ld %ld", &peak.firstSectionKb, &peak.wholeGameKb) != 2)
        return {};
    return peak;
}
