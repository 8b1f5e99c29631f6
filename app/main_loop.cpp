// main_loop.cpp -- the video mode and the frame loop with its global keys.
#include "app/main_loop.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/full_screen_window.h"
#include "app/gamepad.h"
#include "app/mode_switch.h"
#include "app/window_identity.h"
#include "app/screens/mode.h"
#include "audio/sound_service.h"
#include "core/clock.h"
#include "core/settings_file.h"
#include "gfx/dirty_region.h"

// Opens the display surface and drives the current mode frame by frame from measured time, SDL
// events and the mouse state. RunFrame lets the mode update first, then hands it the queued
// events, then turns button states into calls, and last lets it idle and flushes what was drawn.
// Keyboard and pad both end in HandleKeyDown and HandleKeyUp, so the global keys work alike for
// both. Modes returned by update, key and button calls go through SetMode; a null g_mode ends the
// loop, so it is tested between steps. SetupVideo has to run before the first frame, because
// g_screen is handed to the mode throughout.
SDL_Surface* g_screen = nullptr;
bool g_fullscreen = false;

namespace {
constexpr int kVolumeStep = 10;
constexpr Uint8 kLeftMask = SDL_BUTTON(SDL_BUTTON_LEFT);
constexpr Uint8 kMiddleMask = SDL_BUTTON(SDL_BUTTON_MIDDLE);
constexpr Uint8 kRightMask = SDL_BUTTON(SDL_BUTTON_RIGHT);

MouseStateReader g_readMouse = nullptr;

volatile std::sig_atomic_t g_stopSignal = 0;  // the signal that asked the game to end, or 0

extern "C" void NoteStopSignal(int signal) { g_stopSignal = signal; }

// A stop signal that arrived since the last frame ends the loop like SDL_QUIT.
void EndIfStopSignalled() {
    int signal = g_stopSignal;
    if (signal == 0) return;
    g_stopSignal = 0;
    std::fprintf(stderr, "%s: saving the settings and high scores, then ending\n", strsignal(signal));
    g_mode = nullptr;
}

bool IsDroppedKey(SDLKey key) {
    return key == SDLK_SYSREQ || key == SDLK_NUMLOCK || key == SDLK_CAPSLOCK || key == SDLK_MENU;
}

bool IsEnter(SDLKey key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }
// SDL 1.2 reports the key without Shift, so on a US layout the plus key arrives as SDLK_EQUALS.
bool IsVolumeUp(SDLKey key) { return key == SDLK_PLUS || key == SDLK_EQUALS; }

// The volume keys are the loop's, except while a text field takes typing:
// there they are characters of a name ("Jean-Luc") or a code.
bool IsLoopVolumeKey(SDLKey key) {
    return (key == SDLK_MINUS || IsVolumeUp(key)) && !(g_mode && g_mode->TakesTyping());
}
}  // namespace

void SetMouseStateReader(MouseStateReader reader) { g_readMouse = reader; }

void EndOnStopSignals() {
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

std::string NoDisplayReason() {
    // A driver named on purpose (a headless run, the tests) is obeyed.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return "";
    char name[32] = "";
    // With SDL's video not started there is no driver name; the empty answer leaves the report to
    // SDL_SetVideoMode's own error.
    if (!SDL_VideoDriverName(name, sizeof name)) return "";
    if (std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0) return "";
    // SDL fell back on a driver that shows nothing: the game would run unseen.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool named = (x11 && *x11) || (wayland && *wayland);
    if (!named) return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::string reason = "the display";
    if (x11 && *x11) reason += std::string(" DISPLAY=") + x11;
    // The "and" appears only when both are set: "the display DISPLAY=:0 and
    // WAYLAND_DISPLAY=wayland-0".
    if (wayland && *wayland) reason += std::string(x11 && *x11 ? " and" : "") + " WAYLAND_DISPLAY=" + wayland;
    return reason + " could not be opened";
}

namespace {
[[noreturn]] void VideoModeFailed(int width, int height, const char* reason) {
    std::fprintf(stderr, "Couldn't set %lux%lu video mode: %s\n", static_cast<unsigned long>(width),
                 static_cast<unsigned long>(height), reason);
    SDL_Quit();
    std::exit(2);
}
}  // namespace

void SetupVideo(int width, int height, int depth) {
    std::string noDisplay = NoDisplayReason();
    if (!noDisplay.empty()) VideoModeFailed(width, height, noDisplay.c_str());
    Uint32 flags = SDL_HWSURFACE | (g_fullscreen ? SDL_FULLSCREEN : 0);
    SetWindowIcon();  // SDL takes the icon only before the mode is set
    SDL_Surface* screen = SDL_SetVideoMode(width, height, depth, flags);
    if (!screen) VideoModeFailed(width, height, SDL_GetError());
    g_screen = screen;
    if (g_fullscreen) CoverDesktopIfUnmanaged();
    SDL_WM_SetCaption("Snufflewick", "snufflewick");
}

bool FrameLoop::RunFrame() {
    if (!g_mode) return false;
    int frameMs = clock.NextFrameMs();
    ResetDirtyRegion(g_screen);
    // Without a limit the frames follow one another at once, and the input of
    // one frame is taken right after its update. With a limit the loop sleeps
    // between frames, so it takes the input first: a key pressed during the
    // sleep reaches this frame's update, not the one after it.
    bool inputFirst = limiter.Limit() > 0;
    if (!inputFirst) SetMode(g_mode->Update(g_screen, frameMs));
    TakeInput();
    if (inputFirst && g_mode) SetMode(g_mode->Update(g_screen, frameMs));
    if (g_mode) g_mode->Idle(g_screen, x, y);
    FlushDirtyRegion(g_screen);
    return g_mode != nullptr;
}

void FrameLoop::TakeInput() {
    SDL_Event event;
    while (g_mode && SDL_PollEvent(&event)) HandleEvent(event);
    EndIfStopSignalled();
    if (g_mode) TurnButtonsIntoCalls();
    pressedInFrame = releasedInFrame = 0;
    lastButtons = buttons;
    lastX = x;
    lastY = y;
}

void FrameLoop::Run() {
    PadKey released[Gamepad::kMaxKeysPerEvent];
    while (RunFrame()) {
        limiter.WaitForNextFrame();
        PlayPadKeys(released, GetGamepad().Poll(GetTicks(), released));
    }
}

void FrameLoop::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        HandleKeyDown(event.key.keysym.sym);
        break;
    case SDL_KEYUP:
        HandleKeyUp(event.key.keysym.sym);
        break;
    case SDL_MOUSEMOTION:
        ReadMouse();
        if ((buttons & (kLeftMask | kMiddleMask)) == 0) g_mode->MouseMove(g_screen, x, y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        pressedInFrame |= SDL_BUTTON(event.button.button);
        ReadMouse();
        break;
    case SDL_MOUSEBUTTONUP:
        releasedInFrame |= SDL_BUTTON(event.button.button);
        ReadMouse();
        break;
    case SDL_QUIT:
        g_mode = nullptr;  // closing the window skips the current mode's Leave
        break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        HandlePadEvent(event);
        break;
    case SDL_USEREVENT:
        HandleSoundUserEvent(event.user.code, event.user.data1, event.user.data2);
        break;
    default:
        break;
    }
}

void FrameLoop::HandleKeyDown(SDLKey key) {
    if (IsDroppedKey(key)) return;
    if (key == SDLK_LALT) leftAlt = true;
    if (key == SDLK_RALT) rightAlt = true;
    bool alt = leftAlt || rightAlt;
    // Tab together with Alt is left out, so switching windows with Alt+Tab does not change the
    // video mode.
    if ((key == SDLK_TAB && !alt) || (IsEnter(key) && alt)) {
        ToggleFullScreen();
        return;
    }
    if (key == SDLK_MINUS && IsLoopVolumeKey(key)) {
        // Written so that no volume read from the settings can overflow.
        volume = volume > kVolumeStep ? volume - kVolumeStep : 0;
        if (g_sound) g_sound->SetVolume(volume);
        return;
    }
    if (IsVolumeUp(key) && IsLoopVolumeKey(key)) {
        // Steps up but stops at 100: 85 becomes 95, while 90 and 95 both become 100.
        volume = volume < 100 - kVolumeStep ? volume + kVolumeStep : 100;
        if (g_sound) g_sound->SetVolume(volume);
        return;
    }
    SetMode(g_mode->KeyDown(g_screen, key, x, y));
}

void FrameLoop::HandleKeyUp(SDLKey key) {
    if (key == SDLK_LALT) {
        leftAlt = false;
        return;
    }
    if (key == SDLK_RALT) {
        rightAlt = false;
        return;
    }
    // The press of Alt+Enter was used up by the full-screen switch, so the mode is not told of a
    // release without its press.
    if ((leftAlt || rightAlt) && IsEnter(key)) return;
    if (IsLoopVolumeKey(key)) return;
    SetMode(g_mode->KeyUp(g_screen, key, x, y));
}

// The pad plays keys, so it does on every screen exactly what the keyboard does.
void FrameLoop::HandlePadEvent(const SDL_Event& event) {
    // Asked anew for each event, but it matters only for a press: Translate remembers the key it
    // sent, so the release matches even if the mode has changed since.
    Gamepad::SouthMeaning south =
        g_mode->SpaceRetracts() ? Gamepad::SouthMeaning::Retract : Gamepad::SouthMeaning::Choose;
    PadKey keys[Gamepad::kMaxKeysPerEvent];
    PlayPadKeys(keys, GetGamepad().Translate(event, south, keys));
}

void FrameLoop::PlayPadKeys(const PadKey* keys, int count) {
    // g_mode is tested before each key because an earlier one may have ended the game, and the key
    // handlers call through it.
    for (int i = 0; i < count && g_mode; ++i) {
        if (keys[i].down) {
            HandleKeyDown(keys[i].key);
        } else {
            HandleKeyUp(keys[i].key);
        }
    }
}

void FrameLoop::ReadMouse() {
    buttons = g_readMouse ? g_readMouse(&x, &y) : SDL_GetMouseState(&x, &y);
}

void FrameLoop::ToggleFullScreen() {
    g_fullscreen = !g_fullscreen;
    // The cursor's state is read before hiding it, so a mode that had it hidden gets it back
    // hidden.
    int savedCursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_DISABLE);
    if (settings) settings->SetInt("settings", "fullscreen", g_fullscreen ? 1 : 0);
    SDL_Surface* before = g_screen;
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    // A new display surface starts a new region: the old one's rectangles
    // were drawn on a surface that is gone, and Redraw paints everything.
    if (g_screen != before) ResetDirtyRegion(g_screen);
    // Called directly because SetMode does nothing for a mode already entered; the mode keeps its
    // state, without Leave or Enter.
    g_mode->Redraw(g_screen);
    SDL_ShowCursor(savedCursor);
}

void FrameLoop::TurnButtonsIntoCalls() {
    struct Button {
        Uint8 mask;
        Mode* (Mode::*down)(SDL_Surface*, int, int);
        Mode* (Mode::*drag)(SDL_Surface*, int, int, int, int);
        Mode* (Mode::*up)(SDL_Surface*, int, int);
    };
    static constexpr Button kButtons[] = {
        {kLeftMask, &Mode::LeftDown, &Mode::LeftDrag, &Mode::LeftUp},
        {kRightMask, &Mode::RightDown, &Mode::RightDrag, &Mode::RightUp},
    };
    for (const Button& button : kButtons) {
        bool now = (buttons & button.mask) != 0;
        bool before = (lastButtons & button.mask) != 0;
        bool pressed = (pressedInFrame & button.mask) != 0;
        bool released = (releasedInFrame & button.mask) != 0;
        if (!now && !before && pressed) {
            // A quick click, pressed and released between two frames.
            SetMode((g_mode->*button.down)(g_screen, x, y));
            if (g_mode) SetMode((g_mode->*button.up)(g_screen, x, y));
        } else if (now && before && released) {
            // Let go and pressed again between two frames: two clicks, not one drag.
            SetMode((g_mode->*button.up)(g_screen, x, y));
            if (g_mode) SetMode((g_mode->*button.down)(g_screen, x, y));
        } else if (now && !before) {
            SetMode((g_mode->*button.down)(g_screen, x, y));
        } else if (now && before) {
            SetMode((g_mode->*button.drag)(g_screen, x, y, x - lastX, y - lastY));
        } else if (!now && before) {
            SetMode((g_mode->*button.up)(g_screen, x, y));
        }
        if (!g_mode) return;
    }
}
