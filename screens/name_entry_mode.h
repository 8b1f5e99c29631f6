// name_entry_mode.h -- asks a high scorer for a name.
#ifndef SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H
#define SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H

#include "app/screens/mode.h"

class NameEntryMode : public Mode {
public:
    void SetScore(int score);
};

NameEntryMode* GetNameEntryMode();

#endif
