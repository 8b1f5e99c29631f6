// full_screen_window.h -- makes the full-screen window cover the desktop where no window manager does it.
#ifndef SNUFFLEWICK_APP_FULL_SCREEN_WINDOW_H
#define SNUFFLEWICK_APP_FULL_SCREEN_WINDOW_H

// After SDL_SetVideoMode has opened the full screen. SDL draws the 800 x 600
// picture scaled to the desktop's size but leaves the window itself to the
// window manager; on an X display without one (a bare X server, a kiosk) the
// window would keep its windowed size and show a cut-off corner of the
// enlarged picture. There the window is moved and sized over the whole
// screen, so the picture is whole, letterboxed, and clicks land where things
// are drawn. Under a window manager, or off X11, nothing is done.
void CoverDesktopIfUnmanaged();

#endif
