// full_screen_window.cpp -- makes the full-screen window cover the desktop where no window manager does it.
#include "app/full_screen_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// The game's window on SDL's own connection to the X server, with the lock
// SDL asks its callers to hold around Xlib calls on that connection.
struct GameWindow {
    Display* display = nullptr;
    Window window = None;
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
};

bool FindGameWindow(GameWindow& found) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return false;  // not on X11
    found.display = info.info.x11.display;
    found.window = info.info.x11.window;
    found.lock = info.info.x11.lock_func;
    found.unlock = info.info.x11.unlock_func;
    return found.display && found.window != None;
}

bool g_xError = false;
int NoteXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// The window named by a _NET_SUPPORTING_WM_CHECK property on window, or None.
Window SupportingWindow(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));  // 32-bit items come as longs
    }
    if (data) XFree(data);
    return named;
}

// A window manager that follows the desktop conventions names a window of its
// own on the root window and on that window itself. A manager that has ended
// may leave the root's property behind, naming a window that is gone: asking
// that window is an X error, caught here instead of ending the game.
bool WindowManagerRuns(Display* display) {
    Window named = SupportingWindow(display, DefaultRootWindow(display));
    if (named == None) return false;
    XSync(display, False);
    g_xError = false;
    XErrorHandler previous = XSetErrorHandler(NoteXError);
    Window confirmed = SupportingWindow(display, named);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_xError && confirmed == named;
}

// Runs place(display, window) on the game's window when no window manager
// looks after it.
template <typename Place>
void PlaceIfUnmanaged(Place place) {
    GameWindow game;
    if (!FindGameWindow(game)) return;
    if (game.lock) game.lock();
    if (!WindowManagerRuns(game.display)) {
        place(game.display, game.window);
        XSync(game.display, False);
    }
    if (game.unlock) game.unlock();
}
}  // namespace

void CoverDesktopIfUnmanaged() {
    PlaceIfUnmanaged([](Display* display, Window window) {
        int screen = DefaultScreen(display);
        XMoveResizeWindow(display, window, 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
        XRaiseWindow(display, window);
    });
}
