// game_test.cpp -- the harness: real SDL, a fake clock, recorded sound, pushed events.
#include "tests/support/game_test.h"

#include <SDL_mixer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/mode_switch.h"
#include "app/gamepad.h"
#include "app/screens/menu_mode.h"
#include "app/screens/splash_mode.h"
#include "screens/credits_mode.h"
#include "screens/high_score_mode.h"
#include "screens/instructions_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "screens/replay_shelf.h"
#include "bot/key_events.h"
#include "audio/sound_system.h"
#include "audio/sound_table.h"
#include "core/clock.h"
#include "gfx/dirty_region.h"

namespace {
// Lets a test run the game's modes in its own process and look at the results. GameTest::SetUp
// puts a fake clock, the recording sound service and a scripted mouse in place of the real ones; a
// test then pushes events into SDL's queue, and RunFrames moves the fake time on and has the main
// loop handle them. Afterwards the test reads pixels from g_screen or lines from the sound log,
// and TearDown undoes the globals before SDL_Quit. MixerTest swaps in the real mixer on top of
// this. Code that ends the process runs in a child through RunFatal or RunFreshProgram, whose exit
// status and output come back through temporary files.
struct MouseSnapshot {
    int x = 0, y = 0;
    Uint8 buttons = 0;
};

// The loop reads the mouse once per mouse event it handles, so each pushed
// event gets the state the test gave it, in order; with none left the latest
// state stays.
struct HarnessMouse {
    // The state after the last push, while queued holds one snapshot for each mouse event pushed
    // and not yet read.
    MouseSnapshot now;
    std::deque<MouseSnapshot> queued;
};
HarnessMouse g_mouse;

// Each call uses up one snapshot. After moves to (10,10) and (50,50) with no frame between them,
// the first read gives (10,10), the second (50,50), and later ones fall back to now, which is also
// (50,50). Either pointer may be null.
Uint8 ReadHarnessMouse(int* x, int* y) {
    MouseSnapshot state = g_mouse.now;
    if (!g_mouse.queued.empty()) {
        state = g_mouse.queued.front();
        g_mouse.queued.pop_front();
    }
    if (x) *x = state.x;
    if (y) *y = state.y;
    return state.buttons;
}

bool Flag(bool b) { return b; }
}  // namespace

// ---- RecordingSoundService -------------------------------------------------

void RecordingSample::Play(int fadeInMs, SoundSample* next, bool loop) {
    // Only what differs from a plain play is added, so a plain one logs exactly "play NAME" and a
    // full one "play NAME fade=200 next=OTHER loop". Tests compare these lines as text, so the
    // order and spacing of the parts matter.
    std::string line = "play " + fileName_;
    if (fadeInMs != 0) line += " fade=" + std::to_string(fadeInMs);
    if (next) line += " next=" + owner_.NameOf(next);
    if (loop) line += " loop";
    owner_.Record(line);
}

// Unlike the fade of a play, the fade-out time is logged even when it is 0.
void RecordingSample::Stop(int fadeOutMs) { owner_.Record("stop " + fileName_ + " " + std::to_string(fadeOutMs)); }

// The mute flags go back to the caller here and come in again through Open, so a close and reopen
// can carry them over.
void RecordingSoundService::Close(bool& soundMutedOut, bool& musicMutedOut) {
    soundMutedOut = soundMuted;
    musicMutedOut = musicMuted;
    Record("close");
}

bool RecordingSoundService::Open(int frequency, int bits, int outputChannels, int chunkSize, bool soundMutedIn,
                                 bool musicMutedIn) {
    soundMuted = soundMutedIn;
    musicMuted = musicMutedIn;
    // std::to_string turns a bool into an int, so the flags are logged as 0 or 1, as in "open
    // 22050 16 2 1024 sound=0 music=1".
    Record("open " + std::to_string(frequency) + " " + std::to_string(bits) + " " + std::to_string(outputChannels) +
           " " + std::to_string(chunkSize) + " sound=" + std::to_string(Flag(soundMutedIn)) +
           " music=" + std::to_string(Flag(musicMutedIn)));
    return true;
}

SoundSample* RecordingSoundService::GetSample(const std::string& fileName) {
    // One sample per file name, made at the first request and owned by the map. Later requests get
    // the same pointer, which NameOf needs because it finds names by comparing pointers. No file
    // is opened, so a misspelt name gets a sample too.
    std::unique_ptr<RecordingSample>& sample = samples_[fileName];
    if (!sample) sample.reset(new RecordingSample(*this, fileName));
    return sample.get();
}

void RecordingSoundService::SetVolume(int percent) {
    volume = percent;
    Record("volume " + std::to_string(percent));
}

void RecordingSoundService::HaltAllSounds() { Record("halt"); }
void RecordingSoundService::FadeOutAllSounds(int ms) { Record("fadeall " + std::to_string(ms)); }

void RecordingSoundService::PlayMusic(const std::string& fileName, bool loop) {
    music = fileName;
    Record("music " + fileName + (loop ? " loop" : ""));
}

void RecordingSoundService::StopMusic() {
    music.clear();
    Record("stopmusic");
}

void RecordingSoundService::ToggleMusic() {
    musicMuted = !musicMuted;
    Record("togglemusic");
}

void RecordingSoundService::ToggleSound() {
    soundMuted = !soundMuted;
    Record("togglesound");
}

// Counts entries equal to the whole line: "play a" does not count "play a loop". CountPrefix is
// the one for that.
int RecordingSoundService::Count(const std::string& line) const {
    int n = 0;
    for (const std::string& entry : log_) n += entry == line;
    return n;
}

int RecordingSoundService::CountPrefix(const std::string& prefix) const {
    int n = 0;
    // An entry shorter than the prefix compares unequal, and an empty prefix counts the whole log.
    for (const std::string& entry : log_) n += entry.compare(0, prefix.size(), prefix) == 0;
    return n;
}

int RecordingSoundService::Find(const std::string& line, int from) const {
    // A negative from starts at the beginning, and one past the end finds nothing. To check order,
    // pass the last result plus one: in the log "halt", "music m", "halt", a search for "halt"
    // from 1 gives 2.
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(log_.size()); ++i) {
        if (log_[i] == line) return i;
    }
    return -1;
}

std::string RecordingSoundService::Joined() const {
    std::string text;
    for (const std::string& entry : log_) text += entry + "\n";
    return text;
}

// Null and samples this service did not make both come out as "null".
std::string RecordingSoundService::NameOf(const SoundSample* sample) const {
    for (const auto& known : samples_) {
        if (known.second.get() == sample) return known.first;
    }
    return "null";
}

// ---- ScriptedMode ----------------------------------------------------------

Mode* ScriptedMode::Answer(const std::string& what, Mode** next) {
    // The call is noted before the answer is chosen, so the one that quits or changes mode is in
    // the log too.
    Note(what);
    // The 8 is the length of "KeyDown " with its space. The flag is cleared on use, so it ends
    // only one run; the null answer stands for no next mode.
    if (what.compare(0, 8, "KeyDown ") == 0 && quitOnKey) {
        quitOnKey = false;
        return nullptr;
    }
    if (!next || !*next) return this;
    // The caller's slot is emptied as it is taken, so a requested change happens once and later
    // calls stay in this mode.
    Mode* result = *next;
    *next = nullptr;
    return result;
}

// ---- GameTest --------------------------------------------------------------

void GameTest::SetUp() {
    ASSERT_EQ(chdir(SNUFFLEWICK_DATA_DIR), 0) << "cannot enter " << SNUFFLEWICK_DATA_DIR;
    // SDL picks its drivers during SDL_Init, so both variables must be set before it. The dummy
    // drivers need neither a display nor a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Without SDL's parachute a crash signal ends the process in the usual way instead of going
    // through SDL's own handler.
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0)
        << SDL_GetError();
    g_fullscreen = false;
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    ASSERT_NE(g_screen, nullptr);
    // Black, as a new window is: the video driver may hand back the memory of
    // the screen an earlier test in this process drew on.
    SDL_FillRect(g_screen, nullptr, SDL_MapRGB(g_screen->format, 0, 0, 0));
    // The fake clock has to be on and set before loop.clock.Start() below, or the loop would start
    // from real time and its first frame would have an arbitrary length.
    UseFakeClock(true);
    SetFakeTicks(kStartTicks);
    g_sound = &sound;
    g_mode = nullptr;
    g_enteredMode = nullptr;
    g_mouse = HarnessMouse();
    SetMouseStateReader(&ReadHarnessMouse);
    loop.settings = &settings;
    loop.volume = 90;
    loop.clock.Start();  // the first frame is one frame's time after the start
    ResetDirtyRegion(g_screen);
    // Drops what is already queued, so that the first frame handles only events the test pushes.
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) {
    }
}

void GameTest::TearDown() {
    g_mode = nullptr;
    g_enteredMode = nullptr;
    // Every test is a run of its own: what it left on the screens that keep
    // state through a run is put back as at program start for the next test
    // in this process (from the data folder, where their pictures are).
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) std::perror(SNUFFLEWICK_DATA_DIR);
    GetMenuMode()->StartAfresh();
    GetNameEntryMode()->StartAfresh();
    GetInstructionsMode()->StartAfresh();
    GetCreditsMode()->StartAfresh();
    GetSplashMode()->StartAfresh();
    GetHighScoreMode()->StartAfresh();
    RestartEatSoundCycle();
    ForgetLastGameReplay();
    GetLocalScores() = LocalScoreTable();
    GetGamepad() = Gamepad();
    // The service is a member of this test object, so the pointer must not outlive it. The check
    // leaves alone a service that someone else has put in its place.
    if (g_sound == &sound) g_sound = nullptr;
    SetMouseStateReader(nullptr);
    UseFakeClock(false);
    ResetDirtyRegion(nullptr);
    // SDL owns the screen surface and frees it in SDL_Quit, so the pointer is dropped first.
    // SDL_Quit comes last because the resets above run with SDL still up.
    g_screen = nullptr;
    SDL_Quit();
}

void GameTest::PressKey(SDLKey key) { PushKeyEvent(SDL_KEYDOWN, key); }
void GameTest::ReleaseKey(SDLKey key) { PushKeyEvent(SDL_KEYUP, key); }

void GameTest::TapKey(SDLKey key) {
    // Both events are queued with no frame between them; for a key held over some frames, use
    // PressKey, RunFrames and ReleaseKey.
    PressKey(key);
    ReleaseKey(key);
}

void GameTest::MoveMouse(int x, int y) {
    // The state changes first, then its copy is queued with the event, one for one. An event
    // pushed without a snapshot would make later events read the wrong mouse state.
    g_mouse.now.x = x;
    g_mouse.now.y = y;
    g_mouse.queued.push_back(g_mouse.now);
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.state = g_mouse.now.buttons;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&event);
}

void GameTest::MouseButton(int button, bool down) {
    // SDL_BUTTON gives bit button - 1. With left (1) held, pressing right (3) makes the state 1 |
    // 4 = 5, and releasing left then leaves 4.
    Uint8 mask = SDL_BUTTON(button);
    g_mouse.now.buttons = down ? (g_mouse.now.buttons | mask) : (g_mouse.now.buttons & ~mask);
    g_mouse.queued.push_back(g_mouse.now);
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(g_mouse.now.x);
    event.button.y = static_cast<Uint16>(g_mouse.now.y);
    SDL_PushEvent(&event);
}

void GameTest::PushQuit() {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void GameTest::PushUserEvent(int code, void* data1, void* data2) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.code = code;
    // SDL copies the event but not what the pointers refer to, so that must live until a frame has
    // handled the event.
    event.user.data1 = data1;
    event.user.data2 = data2;
    SDL_PushEvent(&event);
}

void GameTest::StartMode(Mode* mode) {
    g_mode = mode;
    // Draws the mode at once, so the screen can be checked before any frame has run. The mode must
    // not be null.
    g_mode->Redraw(g_screen);
}

bool GameTest::RunFrames(int n, int msPerFrame) {
    // Time moves on before each frame, so a frame sees its full step. A null g_mode, which means
    // the game has ended, stops the run early and is reported as false.
    for (int i = 0; i < n && g_mode; ++i) {
        AdvanceFakeTicks(static_cast<Uint32>(msPerFrame));
        loop.RunFrame();
    }
    return g_mode != nullptr;
}

bool GameTest::RunFor(int ms, int msPerFrame) {
    // Rounds up to whole frames: 100 ms at 16 ms a frame is 115 / 16 = 7 frames, which is 112 ms.
    // At least one frame runs, even for 0 ms or a step of 0.
    int frames = msPerFrame > 0 ? (ms + msPerFrame - 1) / msPerFrame : 1;
    return RunFrames(frames < 1 ? 1 : frames, msPerFrame);
}

Uint32 GameTest::Pixel(int x, int y) const {
    SDL_Surface* s = g_screen;
    // Outside the screen, or with no screen, the answer is 0, which is also the value of black.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    SDL_LockSurface(s);
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 value = 0;
    switch (s->format->BytesPerPixel) {
    case 1: value = *p; break;
    case 2: value = *reinterpret_cast<const Uint16*>(p); break;
    case 3: value = static_cast<Uint32>(p[0]) | (static_cast<Uint32>(p[1]) << 8) | (static_cast<Uint32>(p[2]) << 16); break;
    default: value = *reinterpret_cast<const Uint32*>(p); break;
    }
    SDL_UnlockSurface(s);
    Uint8 r = 0, g = 0, b = 0;
    // Converts from the screen's own pixel format to 0xRRGGBB, so tests can compare colours
    // whatever the depth. At depths below 24 bits a colour may come back slightly changed from the
    // one drawn.
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | b;
}

int GameTest::CountPixels(int x, int y, int w, int h, Uint32 rgb) const {
    int n = 0;
    // Points beyond the screen's edge read as 0, so counting black in a rectangle that sticks out
    // counts those too.
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) n += Pixel(i, j) == rgb;
    }
    return n;
}

void GameTest::FillScreen(Uint32 rgb) {
    // Takes 0xRRGGBB as Pixel returns it: 0xFF8000 is red 255, green 128, blue 0.
    SDL_FillRect(g_screen, nullptr, SDL_MapRGB(g_screen->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

bool GameTest::SaveScreenshot(const std::string& path) const { return SDL_SaveBMP(g_screen, path.c_str()) == 0; }

// ---- MixerTest -------------------------------------------------------------

void MixerTest::SetUp() {
    GameTest::SetUp();
    // A failed ASSERT returns only from the function it stands in, so the base SetUp's failure has
    // to be checked here before the mixer is opened.
    if (HasFatalFailure()) return;
    mixer = static_cast<MixerSoundService*>(GetMixerSoundService());
    ASSERT_TRUE(mixer->Open(22050, 16, 2, 1024, false, false)) << Mix_GetError();
    g_sound = mixer;
}

void MixerTest::TearDown() {
    if (mixer) {
        mixer->SetVolume(100);  // the service lives on: its volume as at program start
        bool soundMuted = false, musicMuted = false;
        // The mixer is closed before the base TearDown calls SDL_Quit, since it plays through
        // SDL's audio.
        mixer->Close(soundMuted, musicMuted);
    }
    if (g_sound == mixer) g_sound = nullptr;
    GameTest::TearDown();
}

// For what the audio thread does in real time: the limit is counted on SDL's clock while each turn
// moves the fake clock by one frame. done is asked once more after the loop, so it must give the
// same answer when called again.
bool MixerTest::RunUntil(const std::function<bool()>& done, int realMs) {
    Uint32 start = SDL_GetTicks();
    while (!done() && SDL_GetTicks() - start < static_cast<Uint32>(realMs)) {
        // RunFrames does nothing without a mode, so the idle one steps in when none is set or the
        // last has ended.
        if (!g_mode) g_mode = &idle;
        RunFrames(1);
        // Gives the audio thread real time to get on; the fake clock alone would not.
        SDL_Delay(2);
    }
    return done();
}

// ---- helpers ---------------------------------------------------------------

namespace {
// A RunFatal body runs in a process of its own that starts as the test program
// does: the test binary again, running only the current test, which reaches
// the same RunFatal call and runs the body there. A forked copy of this process
// would carry every picture, font and screen earlier tests loaded, and any
// thread they left. The fresh process learns which call is its own from
// kFatalChildVariable: "<call number>:<output file>:<error file>".
const char kFatalChildVariable[] = "SNUFFLEWICK_FATAL_CHILD";

struct FatalChildRole {
    bool isChild = false;
    int call = 0;
    std::string outPath, errPath;
};

const FatalChildRole& ChildRole() {
    // Read once and kept, because the variable is removed below and a second reading would find no
    // role. For "2:/tmp/a-out:/tmp/a-err" the call is 2 and the paths are the two parts after it.
    // The output path must hold no colon, while the error path takes the rest of the text.
    static const FatalChildRole role = [] {
        FatalChildRole r;
        const char* value = std::getenv(kFatalChildVariable);
        if (!value) return r;
        std::string text = value;
        size_t first = text.find(':');
        size_t second = first == std::string::npos ? first : text.find(':', first + 1);
        if (second == std::string::npos) return r;
        r.isChild = true;
        r.call = std::atoi(text.substr(0, first).c_str());
        r.outPath = text.substr(first + 1, second - first - 1);
        r.errPath = text.substr(second + 1);
        unsetenv(kFatalChildVariable);  // the body's own children are programs of their own
        return r;
    }();
    return role;
}

// The number of this RunFatal call within the running test, from 0.
int NextCallInTest() {
    static const ::testing::TestInfo* test = nullptr;
    static int calls = 0;
    const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
    // A new test starts again from 0. The number names the same call in the parent and in the
    // fresh child, so a test must reach its RunFatal calls in the same order in both.
    if (now != test) {
        test = now;
        calls = 0;
    }
    return calls++;
}

[[noreturn]] void RunBodyAsChild(const std::function<void()>& body, const std::string& outPath,
                                 const std::string& errPath) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int devNull = open("/dev/null", O_RDONLY);
    // Flushed before the descriptors change, or text still in the buffers would end up in the
    // body's output file.
    std::fflush(stdout);
    std::fflush(stderr);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);  // nobody at a console to press a key
    body();
    std::fflush(stdout);
    // Reached only when the body returns, which counts as status 0; a body that exits by itself
    // gives its own status. _exit skips exit handlers and static destructors, and with them
    // stdio's flush, hence the one above.
    _exit(0);
}

// The old way, kept for the calls before a fresh child's own: a forked copy of
// a process that has run only this test so far, as a run under ctest does.
pid_t ForkBody(const std::function<void()>& body, const std::string& outPath, const std::string& errPath) {
    // Text left in the buffers would be copied by the fork and could be written by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) RunBodyAsChild(body, outPath, errPath);
    return child;
}

// A fresh run of the test program running only the tests filter names, with
// the variables set, its own output to nowhere (the body redirects its own).
pid_t StartTestProgram(const std::string& filter, const std::vector<std::pair<const char*, std::string>>& variables) {
    std::string filterArgument = "--gtest_filter=" + filter;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        // Set after the fork, so the parent's own environment does not change.
        for (const auto& variable : variables) setenv(variable.first, variable.second.c_str(), 1);
        // After the fork this link still leads to the test binary, whatever the current folder is.
        char self[] = "/proc/self/exe";
        char* args[] = {self, &filterArgument[0], nullptr};
        execv(self, args);
        // Reached only if execv fails; 127 is the shell's status for a command that could not be
        // found.
        _exit(127);
    }
    return child;
}

pid_t StartFreshBody(int call, const std::string& outPath, const std::string& errPath) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return StartTestProgram(std::string(test->test_suite_name()) + "." + test->name(),
                            {{kFatalChildVariable, std::to_string(call) + ":" + outPath + ":" + errPath}});
}

FatalOutcome WaitForOutcome(pid_t child, const std::string& outPath, const std::string& errPath) {
    FatalOutcome outcome;
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal, such as abort, has no exit status and is reported as -1.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The files are complete only once the child has ended, so they are read after waitpid. One
    // the child never created reads as an empty string.
    outcome.output = ReadWholeFile(outPath);
    outcome.errors = ReadWholeFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return outcome;
}

const char kFreshBodyVariable[] = "SNUFFLEWICK_FRESH_BODY";      // "<output file>:<error file>:<name>"
const char kFreshArgumentVariable[] = "SNUFFLEWICK_FRESH_ARGUMENT";

std::map<std::string, FreshBody>& FreshBodies() {
    // A static inside the function exists from the first call, so static initialisers in other
    // source files can register bodies whatever order they run in.
    static std::map<std::string, FreshBody> bodies;
    return bodies;
}
}  // namespace

FatalOutcome RunFatal(const std::function<void()>& body) {
    // Counted before anything else, in parent and child alike, so that the numbers agree. The
    // parent starts a fresh program for each call. In that program, calls before its own are
    // forked, and its own call never returns.
    int call = NextCallInTest();
    const FatalChildRole& role = ChildRole();
    if (role.isChild && call == role.call) RunBodyAsChild(body, role.outPath, role.errPath);
    // The process id keeps parent and children apart. Two tests in one process may both use call
    // 0, but WaitForOutcome has deleted the first one's files by then.
    std::string stem = "/tmp/snufflewick-fatal-" + std::to_string(getpid()) + "-" + std::to_string(call);
    std::string outPath = stem + "-out";
    std::string errPath = stem + "-err";
    pid_t child = role.isChild ? ForkBody(body, outPath, errPath) : StartFreshBody(call, outPath, errPath);
    return WaitForOutcome(child, outPath, errPath);
}

bool RegisterFreshBody(const char* name, FreshBody body) {
    FreshBodies()[name] = body;
    // The result lets a static variable's initialiser do the registering.
    return true;
}

FatalOutcome RunFreshProgram(const char* name, const std::string& argument) {
    static int runs = 0;
    std::string stem = "/tmp/snufflewick-fresh-" + std::to_string(getpid()) + "-" + std::to_string(runs++);
    std::string outPath = stem + "-out";
    std::string errPath = stem + "-err";
    // The named test has to reach RunFreshBodyIfAsked for the body to run. The argument travels in
    // a variable of its own, so it may contain colons.
    pid_t child = StartTestProgram("FreshProgram.RunsANamedBodyWhenAsked",
                                   {{kFreshBodyVariable, outPath + ":" + errPath + ":" + name},
                                    {kFreshArgumentVariable, argument}});
    return WaitForOutcome(child, outPath, errPath);
}

void RunFreshBodyIfAsked() {
    const char* asked = std::getenv(kFreshBodyVariable);
    if (!asked) return;
    std::string text = asked;
    const char* argumentValue = std::getenv(kFreshArgumentVariable);
    std::string argument = argumentValue ? argumentValue : "";
    // Removed before the body runs, so that test programs it starts do not take themselves for
    // this one.
    unsetenv(kFreshBodyVariable);
    unsetenv(kFreshArgumentVariable);
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    // 126 means the request was malformed or the name is not registered, which differs from the
    // 127 of a program that could not start.
    if (second == std::string::npos) _exit(126);
    auto known = FreshBodies().find(text.substr(second + 1));
    if (known == FreshBodies().end()) _exit(126);
    FreshBody body = known->second;
    // Capturing argument by reference works because RunBodyAsChild never returns, so this frame
    // stays alive.
    RunBodyAsChild([body, &argument] { body(argument); }, text.substr(0, first),
                   text.substr(first + 1, second - first - 1));
}

bool WriteTestWav(const std::string& path, int ms, int rate) {
    // 100 ms at 22050 Hz is 2205 samples of two bytes, 4410 bytes of data.
    int samples = rate * ms / 1000;
    std::string data;
    for (int i = 0; i < samples; ++i) {
        auto value = static_cast<int16_t>(2000 * std::sin(i * 2 * M_PI * 440.0 / rate));
        // WAV stores samples low byte first: -2, which is 0xFFFE, becomes FE FF.
        data += static_cast<char>(value & 0xFF);
        data += static_cast<char>((value >> 8) & 0xFF);
    }
    auto u32 = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    std::string wav = "RIFF" + u32(static_cast<uint32_t>(36 + data.size())) + "WAVE";
    // A 16-byte format chunk: PCM, one channel, the rate, bytes per second, 2 bytes per sample
    // frame, 16 bits.
    wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(static_cast<uint32_t>(rate)) +
           u32(static_cast<uint32_t>(rate * 2)) + u16(2) + u16(16);
    wav += "data" + u32(static_cast<uint32_t>(data.size())) + data;
    return WriteWholeFile(path, wav);
}

bool MakeTestOgg(const std::string& path, int ms) {
    // False when the encoder is not installed, so the caller must be ready to do without the file.
    if (access("/usr/bin/oggenc", X_OK) != 0) return false;
    std::string wav = path + ".source.wav";
    if (!WriteTestWav(wav, ms, 22050)) return false;
    std::string command = "/usr/bin/oggenc -Q -o '" + path + "' '" + wav + "' > /dev/null 2>&1";
    int status = std::system(command.c_str());
    unlink(wav.c_str());
    return status == 0 && access(path.c_str(), R_OK) == 0;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/snufflewick-test-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array.
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
    // /tmp itself is the fallback when no folder could be made, and must never be deleted.
    if (path_ == "/tmp") return;
    std::string command = "rm -rf '" + path_ + "'";
    int ignored = std::system(command.c_str());
    (void)ignored;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // False when the file could not be opened, as the stream then stays in its failed state.
    return static_cast<bool>(out);
}
