// text_field.cpp -- drawing and wiping the one-line text input.
#include "screens/text_field.h"

#include "core/clock.h"
#include "gfx/font.h"
#include "gfx/image.h"

bool TextField::CursorPhase() {
    return GetTicks() % 1000 < 500;
}

bool TextField::CursorPhaseChanged() const {
    return CursorPhase() != cursorOn_;
}

void TextField::Draw(SDL_Surface* screen) {
    cursorOn_ = CursorPhase();
    getFont(18)->DrawText(screen, x_, y_, Shown().c_str());
}

void TextField::Erase(SDL_Surface* screen) {
    int w, h;
    getFont(18)->MeasureText(Shown().c_str(), &w, &h);
    // A width of 0 would mean the whole picture's width to DrawPart.
    if (background_ && w > 0) background_->DrawPart(screen, x_, y_, x_, y_, w, h);
}

void TextField::DrawWithoutCursor(SDL_Surface* screen) {
    Erase(screen);
    cursorOn_ = false;
    getFont(18)->DrawText(screen, x_, y_, text_.c_str());
}
