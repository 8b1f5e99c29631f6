// name_entry_mode.h -- asks a high scorer for a name.
#ifndef SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H
#define SNUFFLEWICK_SCREENS_NAME_ENTRY_MODE_H

#include <SDL.h>

#include <string>

#include "app/screens/mode.h"
#include "screens/text_field.h"

class Image;

// Names never grow past what the field and the high-score table show whole.
constexpr size_t kMaxNameLength = 20;

// The character a key adds to a name, or 0 for none: printable ASCII from the
// main keyboard (letters upper-cased while shifted) and the keypad's digits and
// signs. ';' is refused: the settings file would end the stored name there.
char NameCharForKey(SDLKey key, bool shifted);

// The name without its leading and trailing blanks; "" for a blank name.
std::string TrimmedName(const std::string& name);

// Congratulates the player and takes a name for the local high-score table.
class NameEntryMode : public Mode {
public:
    NameEntryMode();

    void SetScore(int score);

    void Enter() override;
    Mode* Update(SDL_Surface* screen) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    bool TakesTyping() const override { return true; }

    const TextField& Field() const { return field_; }
    int Score() const { return score_; }

private:
    // Stores the name and score; the mode that follows, or null to stay.
    Mode* Submit();

    TextField field_;
    int score_ = 0;
    Image* background_;
    const char* prompt_ = "";
};

NameEntryMode* GetNameEntryMode();

#endif
