// instructions_mode.h -- the keyboard picture that explains the controls.
#ifndef SNUFFLEWICK_SCREENS_INSTRUCTIONS_MODE_H
#define SNUFFLEWICK_SCREENS_INSTRUCTIONS_MODE_H

#include <SDL.h>

#include "app/screens/mode.h"
#include "gfx/image.h"

// One control: its key on the keyboard picture (relative to the picture's
// top-left corner), the name written on that key and the sentence about it.
struct InstructionEntry {
    int keyX, keyY, keyWidth, keyHeight;
    const char* label;  // null for the arrow keys, which are drawn as four arrows
    int textId;
};

constexpr int kInstructionCount = 11;
extern const InstructionEntry kInstructions[kInstructionCount];

// Shows the keyboard with the control keys named on it and a sentence per
// control; every 1.5 s the next control is highlighted. Any key goes back.
class InstructionsMode : public Mode {
public:
    InstructionsMode();

    // The mode the next key returns to; also restarts the highlight's clock.
    void SetReturnMode(Mode* mode);

    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    int Highlight() const { return highlight_; }
    // As at program start: the first control highlighted, nowhere to return to.
    void StartAfresh();

    // The highlight steps once this many milliseconds have passed.
    static constexpr Uint32 kStepMs = 1501;

private:
    void DrawEntry(SDL_Surface* screen, int index, int keyboardX) const;

    Mode* returnMode_ = nullptr;
    Image background_;
    Image keyboard_;
    int highlight_ = 0;
    Uint32 lastStep_ = 0;
};

InstructionsMode* GetInstructionsMode();

#endif
