// mode_switch.cpp -- Leave the old mode, Enter and Redraw the new one, nothing for "stay".
#include "app/mode_switch.h"

#include "app/main_loop.h"
#include "app/screens/mode.h"

Mode* g_mode = nullptr;
Mode* g_enteredMode = nullptr;

void SetMode(Mode* next) {
    g_mode = next;
    if (next == g_enteredMode) return;
    if (g_enteredMode) g_enteredMode->Leave();
    g_enteredMode = next;
    if (next) {
        next->Enter();
        next->Redraw(g_screen);
    }
}
