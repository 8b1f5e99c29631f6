// window_identity.h -- what the desktop knows the game's window by: its icon and its class.
#ifndef SNUFFLEWICK_APP_WINDOW_IDENTITY_H
#define SNUFFLEWICK_APP_WINDOW_IDENTITY_H

// The window class every window of the game carries ("snufflewick"), the
// name the desktop entry's StartupWMClass gives, so docks and task bars put
// the window under the game's menu entry and icon.
extern const char* const kWindowClass;
// The picture the window shows as its icon, in the working directory.
extern const char* const kWindowIconFile;

// Before SDL starts its video: asks for the window class.
void PrepareWindowClass();
// Before every SDL_SetVideoMode: gives SDL the window icon. A missing or
// unreadable icon picture leaves SDL's own and is not an error: the game
// plays the same without it.
void SetWindowIcon();

#endif
