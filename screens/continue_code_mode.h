// continue_code_mode.h -- takes a continue code and resumes a game at its section.
#ifndef SNUFFLEWICK_SCREENS_CONTINUE_CODE_MODE_H
#define SNUFFLEWICK_SCREENS_CONTINUE_CODE_MODE_H

#include <SDL.h>

#include "app/screens/mode.h"
#include "screens/text_field.h"

class Image;

// The field's text starts at (kCodeFieldX, kCodeFieldY) inside the box of the
// page's picture and never grows wider than kCodeFieldWidth, cursor included.
constexpr int kCodeFieldX = 262;
constexpr int kCodeFieldY = 332;
constexpr int kCodeFieldWidth = 280;

// A page in the look of the name entry: a title, a prompt and one text field.
// Enter with a code of the table starts a game at the section the code
// resumes; anything else says so under the field and waits for another try.
// Escape goes back to the menu. Nothing typed here is kept.
class ContinueCodeMode : public Mode {
public:
    ContinueCodeMode();

    void Enter() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    bool TakesTyping() const override { return true; }

    const TextField& Field() const { return field_; }
    // Whether the page says that the last try was no code.
    bool ShowsWrongCode() const { return wrongShown_; }

private:
    // Starts the game the code resumes; null when the text is no code.
    Mode* Submit(SDL_Surface* screen);
    void DrawWrongCode(SDL_Surface* screen);
    void EraseWrongCode(SDL_Surface* screen);

    TextField field_;
    Image* background_;
    bool wrongShown_ = false;
};

ContinueCodeMode* GetContinueCodeMode();

#endif
