// instructions_mode.h -- the keyboard picture that explains the controls.
#ifndef SNUFFLEWICK_SCREENS_INSTRUCTIONS_MODE_H
#define SNUFFLEWICK_SCREENS_INSTRUCTIONS_MODE_H

#include "app/screens/mode.h"

class InstructionsMode : public Mode {
public:
    void SetReturnMode(Mode* mode);
};

InstructionsMode* GetInstructionsMode();

#endif
