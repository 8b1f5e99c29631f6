// menu_mode.h -- the main menu and the difficulty menu.
#ifndef SNUFFLEWICK_APP_SCREENS_MENU_MODE_H
#define SNUFFLEWICK_APP_SCREENS_MENU_MODE_H

#include <SDL.h>

#include <vector>

#include "app/screens/mode.h"

struct MenuDef;
class Image;

// True once the title music was started (by start-up or the menu) and no mode
// has taken it over since.
extern bool g_titleMusicOn;

// Shows a menu of the built-in table, moves the selection by mouse or arrow
// keys and carries out the chosen item's command. A pointer picture glides to
// the selected item at one pixel per millisecond.
class MenuMode : public Mode {
public:
    MenuMode();

    void Enter() override;
    void Leave() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    void MouseMove(SDL_Surface* screen, int x, int y) override;
    Mode* LeftDown(SDL_Surface* screen, int x, int y) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    // The item's picture size, or its text measured in the 18-pixel font,
    // centred on the item's centre (halves rounded down).
    void ItemBox(int index, int& left, int& top, int& width, int& height) const;
    // Where the pointer's top-left corner rests for the item: left of it,
    // centred vertically.
    void PointerTarget(int index, int& x, int& y) const;
    // Steps the selection by +1 or -1, wrapping and skipping labels.
    void MoveSelection(int step);
    // Selects the first selectable item at or after the menu's firstItem and
    // puts the pointer there at once.
    void ResetSelection();
    // Redraws the menu inside [x1, x2) x [y1, y2) only.
    void DrawRegion(SDL_Surface* screen, int x1, int y1, int x2, int y2);
    // Carries out the selected item's command; returns the next mode.
    Mode* Execute(SDL_Surface* screen);
    // Carries out one command string (compared without regard to case).
    Mode* RunCommand(SDL_Surface* screen, const char* command);

    // Shows another menu in place of the current one, leaving the stack alone.
    void ShowMenu(const MenuDef& menu);
    // As at program start: the main menu, nothing to go back to, the first
    // item selected, the pointer's glide clock not started.
    void StartAfresh();

    const MenuDef& Current() const { return *current_; }
    int Selected() const { return selected_; }
    int StackDepth() const { return static_cast<int>(stack_.size()); }
    float PointerX() const { return pointerX_; }
    float PointerY() const { return pointerY_; }
    float TargetX() const { return targetX_; }
    float TargetY() const { return targetY_; }
    // A demo plays after this long without a key, a click or the mouse moving.
    static constexpr int kDemoIdleMs = 30000;

private:
    // The first selectable item whose box holds the point, or -1.
    int ItemAt(int x, int y) const;
    void SetTarget(int index);
    void OpenMenu(SDL_Surface* screen, const MenuDef& menu);
    // Back to the menu below on the stack; false when the stack is empty.
    bool PopMenu();
    void DrawPointer(SDL_Surface* screen) const;

    const MenuDef* current_;
    std::vector<const MenuDef*> stack_;  // menus to go back to, most recent last
    int selected_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    float targetX_ = 0, targetY_ = 0;
    // When the pointer last moved, on the monotonic clock; it runs on while
    // other screens are up, so a long absence lets the pointer jump.
    bool glideClockStarted_ = false;
    Uint32 lastGlideMs_ = 0;
    Image* pointer_;
    int idleMs_ = 0;  // since the last key, click or mouse motion on the menu
};

MenuMode* GetMenuMode();

#endif
