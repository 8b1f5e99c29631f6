// game_test.h -- the harness every test of the game runs on.
//
// GameTest is a GoogleTest fixture that gives each test the real thing:
//   - the working directory is the data folder (the game's file names are
//     relative to it); SNUFFLEWICK_DATA_DIR names it;
//   - SDL is initialised with the dummy video and audio drivers and
//     SetupVideo(800, 600, 24) has made g_screen a real 800 x 600 x 24 surface;
//   - the fake clock is on at kStartTicks: GetTicks() and ElapsedMs() move only
//     when the test advances them (RunFrames does so before every frame);
//   - g_sound is `sound`, a RecordingSoundService that plays nothing and logs
//     every call as a readable line;
//   - `loop` is the real FrameLoop (settings = &settings, volume 90); g_mode and
//     g_enteredMode start null, the dirty region tracks g_screen;
//   - the mouse the loop reads is the harness's (MoveMouse / MouseButton): each
//     of those queues one SDL event and the state that event is to read, so the
//     loop sees every pushed position and button change in order.
// TearDown clears g_mode, g_enteredMode and g_sound, puts the screens that
// keep state through a run (menu, name entry, instructions, credits, splash,
// high scores), the local table, the game pad and the eat-sound cycle back as
// at program start, turns the fake clock off, restores the mouse reader and
// quits SDL, so another test in the same process starts clean (ctest also runs
// the whole program as one shuffled process). What the game keeps for the
// whole process stays: cached pictures and fonts, the random generator.
//
// Including this header brings g_screen, g_mode / g_enteredMode / SetMode,
// Mode, g_sound and SettingsFile with it.
//
// Typical use:
//   TEST_F(GameTest, EscapeLeavesTheMenu) {
//       StartMode(GetMenuMode());           // as start-up does: g_mode = m; Redraw
//       RunFrames(1);                       // first frame enters it
//       TapKey(SDLK_ESCAPE);                // pushes real SDL key events...
//       RunFrames(2);                       // ...which the real loop handles
//       EXPECT_EQ(g_mode, nullptr);
//       EXPECT_TRUE(sound.Contains("play sound/sndMouseClick.wav"));
//   }
//
// Sound log lines (RecordingSoundService::Log):
//   "open 22050 16 2 1024 sound=0 music=0"   Open(freq, bits, channels, chunk, muted...)
//   "close"                                  Close
//   "play <file>"                            sample Play(0, null, false)
//   "play <file> fade=<ms> next=<file> loop" the optional parts, in this order
//   "stop <file> <ms>"                       sample Stop(ms)
//   "music <file>" / "music <file> loop"     PlayMusic
//   "stopmusic"  "halt"  "fadeall <ms>"  "volume <percent>"
//   "togglemusic"  "togglesound"
// GetSample itself is not logged; a sample named in "next=" is the file name it
// was fetched by ("null" for a sample the recorder does not know).
//
// MixerTest (a GameTest) runs on the real MixerSoundService instead: SetUp
// opens it on the dummy audio driver (22050 Hz, 16 bits, stereo, 1024) and makes
// it g_sound; TearDown closes it. The dummy driver plays in real time, so
// RunUntil runs frames while real time passes. WriteTestWav makes a small
// sample file; MakeTestOgg one in Ogg Vorbis (with oggenc, when installed).
//
// RunFatal runs a piece of code that is expected to end the program through
// FatalError (or exit) in a child process with standard input not a terminal,
// and returns its exit status (255 for FatalError) and what it printed on
// standard output and standard error. The child is a fresh run of the test
// program that runs the current test alone up to this call and then the body,
// so it starts from what a program start gives, whatever tests ran before in
// this process. It makes TempDir folders of its own: what the body writes
// there is gone when it ends, so a body whose files the test reads afterwards
// runs through RunFreshProgram instead.
// Call it while no audio device is open: calls before a fresh child's own are
// forked, and a lock an audio thread held at the fork would never come free.
//
// Also here: ScriptedMode (a mode that logs every handler call and switches
// where the test says), TempDir, ReadWholeFile / WriteWholeFile; and in
// png_file.h, WritePng for making small RGBA or RGB pictures.
#ifndef SNUFFLEWICK_TESTS_SUPPORT_GAME_TEST_H
#define SNUFFLEWICK_TESTS_SUPPORT_GAME_TEST_H

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/mode_switch.h"
#include "app/screens/mode.h"
#include "audio/mixer_sound_service.h"
#include "audio/sound_service.h"
#include "core/settings_file.h"

class RecordingSoundService;

class RecordingSample : public SoundSample {
public:
    RecordingSample(RecordingSoundService& owner, std::string fileName)
        : owner_(owner), fileName_(std::move(fileName)) {}
    void Play(int fadeInMs, SoundSample* next, bool loop) override;
    void Stop(int fadeOutMs) override;
    bool Load(const std::string&) override { return true; }
    void Unload() override {}
    const std::string& FileName() const { return fileName_; }

private:
    RecordingSoundService& owner_;
    std::string fileName_;
};

// A real SoundService that plays nothing and records every call in order.
class RecordingSoundService : public SoundService {
public:
    int Priority() override { return 0; }
    std::string Name() override { return "Recording"; }
    void Close(bool& soundMuted, bool& musicMuted) override;
    bool Open(int frequency, int bits, int outputChannels, int chunkSize, bool soundMuted,
              bool musicMuted) override;
    // Always the same object for the same name, as the real cache gives.
    SoundSample* GetSample(const std::string& fileName) override;
    void SetVolume(int percent) override;
    void HaltAllSounds() override;
    void FadeOutAllSounds(int ms) override;
    void PlayMusic(const std::string& fileName, bool loop) override;
    void StopMusic() override;
    void ToggleMusic() override;
    void ToggleSound() override;

    // The calls so far, oldest first.
    const std::vector<std::string>& Log() const { return log_; }
    void Clear() { log_.clear(); }
    int Count(const std::string& line) const;             // exact matches
    bool Contains(const std::string& line) const { return Count(line) > 0; }
    int CountPrefix(const std::string& prefix) const;     // lines starting with prefix
    // Index of the first exact match at or after from, or -1.
    int Find(const std::string& line, int from = 0) const;
    std::string Joined() const;                           // the log, one line per call, for messages

    // State the game may set and tests may read.
    int volume = -1;           // last SetVolume, -1 before any
    bool soundMuted = false;   // flipped by ToggleSound, reported by Close
    bool musicMuted = false;   // flipped by ToggleMusic, reported by Close
    std::string music;         // last PlayMusic file, "" after StopMusic

    void Record(std::string line) { log_.push_back(std::move(line)); }
    std::string NameOf(const SoundSample* sample) const;

private:
    std::vector<std::string> log_;
    std::map<std::string, std::unique_ptr<RecordingSample>> samples_;
};

// A mode that logs every handler call as "<name> <Handler> <args>" into a shared
// log, and switches to whatever a test puts in its next* fields (null = stay
// unless quit* is set). For testing the loop and the switch itself.
class ScriptedMode : public Mode {
public:
    ScriptedMode(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void Enter() override { Note("Enter"); }
    void Leave() override { Note("Leave"); }
    Mode* Update(SDL_Surface*, int) override { return Answer("Update", &nextOnUpdate); }
    void Idle(SDL_Surface*, int x, int y) override { Note("Idle " + Xy(x, y)); }
    void Redraw(SDL_Surface*) override { Note("Redraw"); }
    void MouseMove(SDL_Surface*, int x, int y) override { Note("MouseMove " + Xy(x, y)); }
    Mode* LeftDown(SDL_Surface*, int x, int y) override { return Answer("LeftDown " + Xy(x, y), &nextOnMouse); }
    Mode* RightDown(SDL_Surface*, int x, int y) override { return Answer("RightDown " + Xy(x, y), &nextOnMouse); }
    Mode* LeftDrag(SDL_Surface*, int x, int y, int dx, int dy) override {
        return Answer("LeftDrag " + Xy(x, y) + " " + Xy(dx, dy), nullptr);
    }
    Mode* RightDrag(SDL_Surface*, int x, int y, int dx, int dy) override {
        return Answer("RightDrag " + Xy(x, y) + " " + Xy(dx, dy), nullptr);
    }
    Mode* LeftUp(SDL_Surface*, int x, int y) override { return Answer("LeftUp " + Xy(x, y), &nextOnMouse); }
    Mode* RightUp(SDL_Surface*, int x, int y) override { return Answer("RightUp " + Xy(x, y), &nextOnMouse); }
    Mode* KeyDown(SDL_Surface*, SDLKey key, int, int) override {
        return Answer("KeyDown " + std::to_string(key), &nextOnKey);
    }
    Mode* KeyUp(SDL_Surface*, SDLKey key, int, int) override { return Answer("KeyUp " + std::to_string(key), nullptr); }
    bool TakesTyping() const override { return takesTyping; }

    // Where the next call of that kind switches to; cleared once used.
    Mode* nextOnUpdate = nullptr;
    Mode* nextOnKey = nullptr;
    Mode* nextOnMouse = nullptr;
    bool quitOnKey = false;  // the next KeyDown returns null (ends the program)
    bool takesTyping = false;  // as a screen with a text field

private:
    static std::string Xy(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    void Note(const std::string& what) { log_.push_back(name_ + " " + what); }
    Mode* Answer(const std::string& what, Mode** next);
    std::string name_;
    std::vector<std::string>& log_;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr Uint32 kStartTicks = 100000;

    void SetUp() override;
    void TearDown() override;

    // Real SDL events, queued with SDL_PushEvent; nothing happens until a frame runs.
    void PressKey(SDLKey key);
    void ReleaseKey(SDLKey key);
    void TapKey(SDLKey key);                 // press and release, both in the queue
    void MoveMouse(int x, int y);            // moves the harness mouse and queues a motion event
    void MouseButton(int button, bool down); // SDL_BUTTON_LEFT / _RIGHT / _MIDDLE
    void PushQuit();                         // as if the window were closed
    void PushUserEvent(int code, void* data1, void* data2);

    // Start-up's way in: g_mode = mode and one Redraw; the first frame enters it.
    void StartMode(Mode* mode);

    // Advances the fake clock by msPerFrame, then runs one real frame; n times
    // or until no mode is left. Returns whether a mode is still current.
    bool RunFrames(int n, int msPerFrame = 16);
    // Frames of msPerFrame until ms have passed (at least one frame).
    bool RunFor(int ms, int msPerFrame = 16);

    // 0xRRGGBB of the pixel at (x, y) on g_screen.
    Uint32 Pixel(int x, int y) const;
    // Number of pixels of colour rgb inside the rectangle.
    int CountPixels(int x, int y, int w, int h, Uint32 rgb) const;
    void FillScreen(Uint32 rgb);
    // SDL_SaveBMP of g_screen, for looking at a screen while developing.
    bool SaveScreenshot(const std::string& path) const;

    SettingsFile settings;
    FrameLoop loop;
    RecordingSoundService sound;
};

class MixerTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs real frames (on the idle mode when no other is current), letting
    // real time pass for the audio thread, until done() or realMs have passed.
    // Returns done().
    bool RunUntil(const std::function<bool()>& done, int realMs = 3000);

    MixerSoundService* mixer = nullptr;
    Mode idle;
};

struct FatalOutcome {
    int exitStatus = -1;   // as the shell sees it: FatalError gives 255; -1 if killed
    std::string output;    // everything written to standard output
    std::string errors;    // everything written to standard error
};
FatalOutcome RunFatal(const std::function<void()>& body);

// A body registered by name (at static initialisation, with RegisterFreshBody)
// that RunFreshProgram runs in a fresh run of the test program, given one
// argument (a folder, say), standard input not a terminal: it ends as a
// program would, and what it writes to files stays for the test to read.
using FreshBody = void (*)(const std::string& argument);
bool RegisterFreshBody(const char* name, FreshBody body);
FatalOutcome RunFreshProgram(const char* name, const std::string& argument);
// In a run that RunFreshProgram started, runs that body and ends the process;
// in any other run it returns. The test that calls it is the fresh run's way in.
void RunFreshBodyIfAsked();

// A mono 16-bit WAV of ms milliseconds of a quiet tone at rate Hz.
bool WriteTestWav(const std::string& path, int ms, int rate = 22050);
// An Ogg Vorbis file of ms milliseconds, encoded by oggenc; false when oggenc
// is missing or fails (tests then skip).
bool MakeTestOgg(const std::string& path, int ms);

// A directory under /tmp removed with its files when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& text);

#endif
