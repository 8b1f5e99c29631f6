// display_refresh.h -- the refresh rate of the display, where SDL knows it: the frame limit a first run gets.
#ifndef SNUFFLEWICK_APP_DISPLAY_REFRESH_H
#define SNUFFLEWICK_APP_DISPLAY_REFRESH_H

// The frame limit the launchers write into a first Grubbin.ini when SDL does
// not know the display's rate (the binary's own default is no limit at all).
constexpr int kFirstRunFrameLimit = 60;

// The desktop's refresh rate in Hz as SDL reports it, 0 where it knows none
// (the dummy driver, a display that gives no rate). Needs SDL's video started.
int DisplayRefreshRate();

// "snufflewick --refresh-rate": starts SDL's video without opening a window,
// prints the display's refresh rate, or kFirstRunFrameLimit where SDL knows
// none, and returns the exit status (0).
int PrintFirstFrameLimit();

#endif
