// credits_mode.h -- the rolling credits.
#ifndef SNUFFLEWICK_SCREENS_CREDITS_MODE_H
#define SNUFFLEWICK_SCREENS_CREDITS_MODE_H

#include <SDL.h>

#include <memory>
#include <vector>

#include "app/screens/mode.h"
#include "gfx/screen_size.h"

struct CreditRecord;
class Image;

// One placed line of the roll.
class CreditLine {
public:
    CreditLine(const CreditRecord& record, int y);
    ~CreditLine();

    int Height() const;
    // Draws the line for a roll whose top is at offset, over what is there
    // (the roll wipes its whole band first). A text line is drawn from its
    // picture, rendered with its shadow on first use and kept.
    void Draw(SDL_Surface* screen, int offset);

    int Y() const { return y_; }
    int LastY() const { return lastY_; }
    int LastHeight() const { return lastHeight_; }
    bool IsPicture() const { return picture_ != nullptr; }
    const char* Text() const { return text_; }

private:
    const Image& Rendered();

    const CreditRecord& record_;
    const char* text_;        // the record's text, or its heading's text
    const Image* picture_;
    std::unique_ptr<Image> rendered_;  // the text and its shadow, with their alpha
    int y_;                   // offset from the top of the roll
    int lastX_ = -1, lastY_ = -1, lastWidth_ = -1, lastHeight_ = -1;
};

// Rolls the credits upwards at 30 pixels per second between the two border
// pictures, over and over; space, Escape or Return goes back to the menu.
class CreditsMode : public Mode {
public:
    CreditsMode();
    ~CreditsMode() override;

    void Enter() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    // Moves the roll on by this much time and draws it if it moved a pixel.
    void Scroll(SDL_Surface* screen, float seconds);
    // The band between the two borders, where the roll shows.
    static SDL_Rect Band();

    float ScrollY() const { return scrollY_; }
    int TotalHeight() const { return totalHeight_; }
    const std::vector<std::unique_ptr<CreditLine>>& Lines() const { return lines_; }
    // As at program start: the roll below the screen, no line drawn yet.
    void StartAfresh();

    static constexpr float kPixelsPerSecond = 30.0f;
    static constexpr float kStartY = kScreenHeight;  // the roll's top at the bottom edge

private:
    void BuildRoll();
    // Wipes the band from the background and draws the lines that show in it.
    void DrawBand(SDL_Surface* screen);

    float scrollY_ = kStartY;
    int totalHeight_ = 0;
    std::vector<std::unique_ptr<CreditLine>> lines_;
};

CreditsMode* GetCreditsMode();

#endif
