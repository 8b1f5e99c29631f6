// mode_switch.h -- which mode is current, and the one place that changes it.
#ifndef SNUFFLEWICK_APP_MODE_SWITCH_H
#define SNUFFLEWICK_APP_MODE_SWITCH_H

class Mode;

extern Mode* g_mode;         // the mode the frame loop calls; null ends the loop
extern Mode* g_enteredMode;  // the mode whose Enter ran last and whose Leave has not

// Makes next current: Leave(old), Enter(next), Redraw(next); nothing at all when
// next is already the entered mode. Called only by the frame loop.
void SetMode(Mode* next);

#endif
