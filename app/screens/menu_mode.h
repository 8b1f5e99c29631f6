// menu_mode.h -- the main menu and the difficulty menu.
#ifndef SNUFFLEWICK_APP_SCREENS_MENU_MODE_H
#define SNUFFLEWICK_APP_SCREENS_MENU_MODE_H

class Mode;

Mode* GetMenuMode();

#endif
