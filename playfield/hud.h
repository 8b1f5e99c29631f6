// hud.h -- the texts and icons of the top band, and the pause and comment boxes.
#ifndef SNUFFLEWICK_PLAYFIELD_HUD_H
#define SNUFFLEWICK_PLAYFIELD_HUD_H

#include <SDL.h>

#include <string>
#include <vector>

#include "playfield/play_screen_layout.h"

class Font;
struct HudValues;

// One text on the play screen. Removing it restores the playfield beneath, so
// nothing is ever filled with a colour. Every label registers itself for life.
class TextLabel {
public:
    TextLabel();
    // The game's labels live to the end; a shorter-lived one leaves the registry.
    ~TextLabel();
    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;

    // Erase, then draw text at (x, y) and remember where it went.
    void SetText(SDL_Surface* screen, int x, int y, const char* text);
    void Erase(SDL_Surface* screen);
    void Redraw(SDL_Surface* screen);
    // Forgets where it was drawn (the text stays), before a full redraw.
    void ResetPosition();
    // Whether Redraw could paint a pixel inside r.
    bool MayShowIn(const SDL_Rect& r) const;

    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Text() const { return text_; }

private:
    Font* font_;
    int x_ = -1, y_ = -1;
    int width_ = 0, height_ = 0;
    std::string text_;
};

// The play screen's five labels, constructed in this order.
struct HudLabels {
    TextLabel scoreBox, sceneBox, stageBox, livesBox, bonusBox;
};
HudLabels& GetHudLabels();


void ResetAllLabels();
void RedrawAllLabelsExcept(SDL_Surface* screen, TextLabel* except);
// Scene, stage, score and lives, in that order.
void UpdateHud(SDL_Surface* screen, const HudValues& hud);
// The whole seconds left, or nothing when none is left.
void UpdateBonusBox(SDL_Surface* screen, int seconds);
// Icon i where bit i of shown is set (see ShownPowerUpIcons), the scene
// picture elsewhere. An icon is drawn (or its square restored) only when that
// changes, or when something else was painted over its square since (see
// ForgetPowerUpIcons).
void DrawPowerUpIcons(SDL_Surface* screen, int shown);
// Whatever paints over the top band outside DrawPowerUpIcons says so here, so
// that the icons it touched are drawn again at the next DrawPowerUpIcons.
void ForgetPowerUpIcons(int x, int y, int w, int h);
void ForgetAllPowerUpIcons();
// The number the stage label shows for stage.
int HudStageNumber(int stage);

void ShowPauseBox(SDL_Surface* screen);
void ShowCommentBox(SDL_Surface* screen, const char* text);
void CloseMessageBox(SDL_Surface* screen);
// The rectangle of the box drawn last.
SDL_Rect MessageBoxRect();

#endif
