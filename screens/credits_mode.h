// credits_mode.h -- the rolling credits.
#ifndef SNUFFLEWICK_SCREENS_CREDITS_MODE_H
#define SNUFFLEWICK_SCREENS_CREDITS_MODE_H

class Mode;

Mode* GetCreditsMode();

#endif
