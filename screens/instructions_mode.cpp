// instructions_mode.cpp -- placeholder until the screens land.
#include "screens/instructions_mode.h"

void InstructionsMode::SetReturnMode(Mode*) {}

InstructionsMode* GetInstructionsMode() {
    static InstructionsMode mode;
    return &mode;
}
