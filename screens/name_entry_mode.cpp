// name_entry_mode.cpp -- placeholder until the screens land.
#include "screens/name_entry_mode.h"

void NameEntryMode::SetScore(int) {}

NameEntryMode* GetNameEntryMode() {
    static NameEntryMode mode;
    return &mode;
}
