// text_field.h -- a one-line text input with a blinking cursor, drawn over a picture.
#ifndef SNUFFLEWICK_SCREENS_TEXT_FIELD_H
#define SNUFFLEWICK_SCREENS_TEXT_FIELD_H

#include <SDL.h>

#include <string>

class Image;

// Left-aligned text in the white 18-pixel font at (x, y). The cursor is a "_"
// after the text, on during the first half of every second of the clock.
class TextField {
public:
    TextField(Image* background, int x, int y) : background_(background), x_(x), y_(y) {}

    // Draws the text and, in the cursor's on phase, the cursor.
    void Draw(SDL_Surface* screen);
    // Wipes the field and draws the text alone, for when nothing more is typed.
    void DrawWithoutCursor(SDL_Surface* screen);
    // Restores the background under what the last Draw put on the screen.
    void Erase(SDL_Surface* screen);
    // Whether the cursor's phase has changed since the last Draw.
    bool CursorPhaseChanged() const;

    std::string GetText() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    void AddChar(char ch) { text_ += ch; }
    void RemoveLastChar() {
        if (!text_.empty()) text_.pop_back();
    }
    bool CursorOn() const { return cursorOn_; }
    void SetBackground(Image* background) { background_ = background; }

    // Held shift keys, as the owning screen has seen them go down and up.
    bool leftShift = false;
    bool rightShift = false;

private:
    static bool CursorPhase();
    std::string Shown() const { return cursorOn_ ? text_ + "_" : text_; }

    Image* background_;
    int x_, y_;
    bool cursorOn_ = false;
    std::string text_;
};

#endif
