// menu_mode.cpp -- the menu screen: selection, pointer glide and the menu commands.
#include "app/screens/menu_mode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "app/screens/menu_tables.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/clip_guard.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "rules/game_mode.h"
#include "screens/continue_code_mode.h"
#include "screens/credits_mode.h"
#include "screens/editor_mode.h"
#include "screens/user_levels_mode.h"
#include "screens/high_score_mode.h"
#include "screens/instructions_mode.h"
#include "screens/replay_mode.h"

// Keeps a current menu table, a selected row and a pointer that chases a target position. Mouse
// and key handlers change the selection and the target; Update alone moves the pointer on from
// there, repairing the patch it leaves. A chosen row's command goes to RunCommand, which either
// opens another menu, with the old one put on a stack, or returns the mode the frame loop is to
// switch to. Row numbers and target belong to one table, so each change of current_ is followed by
// ResetSelection.
bool g_titleMusicOn = false;

namespace {
constexpr const char* kPointerPicture = "menuicon.png";
constexpr int kMusicFadeMs = 1000;

// Walks the table to its null-named end entry. RunCommand asks here before it tries the fixed
// commands, so a menu name would win over a command of the same text.
const MenuDef* FindMenu(const char* name) {
    for (const MenuDef* menu = kMenus; menu->name; ++menu) {
        if (strcasecmp(menu->name, name) == 0) return menu;
    }
    return nullptr;
}
}  // namespace

MenuMode::MenuMode() : current_(&kMenus[MenuMain]) {
    // Must come before ResetSelection, which reads the picture's size to place the pointer.
    pointer_ = GetImage(kPointerPicture);
    pointer_->SetMagentaColorKey();
    ResetSelection();
}

void MenuMode::StartAfresh() {
    current_ = &kMenus[MenuMain];
    stack_.clear();
    // With the flag down, the next Update takes its own time as the start, so the 0 below is never
    // measured from.
    glideClockStarted_ = false;
    lastGlideMs_ = 0;
    ResetSelection();
}

void MenuMode::Enter() {
    SDL_ShowCursor(SDL_ENABLE);
    idleMs_ = 0;
    // Title music that is already playing, as from start-up, carries on without a restart.
    if (!g_titleMusicOn) {
        g_sound->FadeOutAllSounds(kMusicFadeMs);
        PlayMusicPiece(Sound::Title, true);
        g_titleMusicOn = true;
    }
}

void MenuMode::Leave() {
    // The title music plays on until the next screen starts its own; only the
    // flag says that coming back must start it again.
    if (g_titleMusicOn) {
        GetSound(Sound::Title)->Stop(kMusicFadeMs);
        g_titleMusicOn = false;
    }
    SDL_ShowCursor(SDL_DISABLE);
}

Mode* MenuMode::Update(SDL_Surface* screen, int frameMs) {
    idleMs_ += frameMs;
    if (idleMs_ >= kDemoIdleMs) {
        // Cleared before the attempt: if no demo starts, the menu waits another full 30000 ms
        // instead of trying again every frame.
        idleMs_ = 0;
        if (Mode* demo = StartDemo(this)) return demo;
    }
    // Time between updates, not between Enter and now.
    Uint32 now = ElapsedMs();
    if (!glideClockStarted_) lastGlideMs_ = now;
    glideClockStarted_ = true;
    float dt = static_cast<float>(now - lastGlideMs_);
    lastGlideMs_ = now;

    // Exact comparison of floats works because arrival copies the target into the position.
    if (pointerX_ == targetX_ && pointerY_ == targetY_) return this;
    float dx = targetX_ - pointerX_;
    float dy = targetY_ - pointerY_;
    float distance = std::sqrt(dx * dx + dy * dy);

    // The old position, taken before the move: the menu is repainted there to wipe the pointer.
    int px = static_cast<int>(pointerX_);
    int py = static_cast<int>(pointerY_);
    DrawRegion(screen, px, py, px + pointer_->Width(), py + pointer_->Height());
    // One pixel per millisecond along the straight line: with 30 to go across and 40 down, the
    // distance is 50, and 10 ms move the pointer by 6 and 8. At 50 ms or more it lands on the
    // target, so it cannot overshoot, and the division never sees a zero distance.
    if (dt < distance) {
        pointerX_ += dx * dt / distance;
        pointerY_ += dy * dt / distance;
    } else {
        pointerX_ = targetX_;
        pointerY_ = targetY_;
    }
    DrawPointer(screen);
    return this;
}

void MenuMode::Redraw(SDL_Surface* screen) {
    DrawRegion(screen, 0, 0, kScreenWidth, kScreenHeight);
    DrawPointer(screen);
}

void MenuMode::MouseMove(SDL_Surface*, int x, int y) {
    idleMs_ = 0;
    int hit = ItemAt(x, y);
    // Off every item, the last selection stays.
    if (hit < 0) return;
    if (hit != selected_) PlaySound(Sound::MouseEnter);
    selected_ = hit;
    SetTarget(hit);
}

Mode* MenuMode::LeftDown(SDL_Surface* screen, int x, int y) {
    idleMs_ = 0;
    int hit = ItemAt(x, y);
    if (hit < 0) return this;
    PlaySound(Sound::MouseClick);
    // Execute works from selected_, so the clicked item must be selected first.
    selected_ = hit;
    SetTarget(hit);
    return Execute(screen);
}

Mode* MenuMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    idleMs_ = 0;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Execute(screen);
    case SDLK_ESCAPE:
        // Escape steps back one menu; with nothing on the stack it ends the program.
        if (!PopMenu()) return nullptr;
        Redraw(screen);
        return this;
    case SDLK_UP:
        PlayEatSound();
        MoveSelection(-1);
        return this;
    case SDLK_DOWN:
        PlayEatSound();
        MoveSelection(+1);
        return this;
    default:
        return this;
    }
}

void MenuMode::ItemBox(int index, int& left, int& top, int& width, int& height) const {
    const MenuItem& item = current_->items[index];
    if (item.picture) {
        const Image* picture = GetImage(item.picture);
        width = picture->Width();
        height = picture->Height();
    } else {
        getFont(18)->MeasureText(ItemText(item), &width, &height);
    }
    left = item.centreX - (width >> 1);
    top = item.centreY - (height >> 1);
}

void MenuMode::PointerTarget(int index, int& x, int& y) const {
    int left, top, width, height;
    ItemBox(index, left, top, width, height);
    int w = pointer_->Width();
    int h = pointer_->Height();
    // One and a half pointer widths left of the item: a pointer 20 wide starts 30 before the
    // item's edge, leaving a gap of 10.
    x = left - ((3 * w) >> 1);
    y = current_->items[index].centreY - (h >> 1);
}

void MenuMode::MoveSelection(int step) {
    int count = current_->itemCount;
    // Every menu has a selectable item; the bound only guards a broken table.
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the sum from going negative. Up from row 1 of the ten-row main menu
        // gives (10 - 1 + 1) % 10 = 0, the logo, which is skipped; the next pass gives 9.
        selected_ = (count + step + selected_) % count;
        if (IsSelectable(current_->items[selected_])) break;
    }
    SetTarget(selected_);
}

void MenuMode::ResetSelection() {
    // Starts one row early, so that the step lands on firstItem itself if it can be chosen. In the
    // main menu, 0 becomes 9, and the step passes the logo to stop at row 1.
    selected_ = current_->firstItem == 0 ? current_->itemCount - 1 : current_->firstItem - 1;
    MoveSelection(+1);
    pointerX_ = targetX_;
    pointerY_ = targetY_;
}

void MenuMode::DrawRegion(SDL_Surface* screen, int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    ClipGuard clip(screen);
    // Pictures below are drawn whole; the clip keeps them from painting outside the region.
    clip.Narrow(x1, y1, x2 - x1, y2 - y1);
    if (current_->background) {
        GetImage(current_->background)->DrawPart(screen, x1, y1, x1, y1, x2 - x1, y2 - y1);
    } else {
        SDL_Rect rect = {static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                         static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)};
        SDL_FillRect(screen, &rect, SDL_MapRGB(screen->format, 0, 0, 0));
        // SDL_FillRect knows nothing of the dirty region, so the filled rectangle is recorded by
        // hand.
        if (screen == GetDirtyRegion().tracked) AddDirtyRect(rect);
    }
    for (int i = 0; i < current_->itemCount; ++i) {
        const MenuItem& item = current_->items[i];
        int left, top, width, height;
        ItemBox(i, left, top, width, height);
        if (item.picture) {
            GetImage(item.picture)->Draw(screen, left, top);
        } else if (left < x2 && top < y2 && x1 < left + width && y1 < top + height) {
            getFont(18)->DrawText(screen, left, top, ItemText(item));
        }
    }
    clip.Restore();
}

Mode* MenuMode::Execute(SDL_Surface* screen) {
    return RunCommand(screen, current_->items[selected_].command);
}

Mode* MenuMode::RunCommand(SDL_Surface* screen, const char* command) {
    if (const MenuDef* menu = FindMenu(command)) {
        // Must precede OpenMenu, which overwrites current_.
        stack_.push_back(current_);
        OpenMenu(screen, *menu);
        return this;
    }
    MenuCommand chosen = FindMenuCommand(command);
    switch (chosen) {
    case CommandMenuPop:
        // Unlike Escape, this command does nothing on the bottom menu.
        if (PopMenu()) Redraw(screen);
        return this;
    case CommandTutorial:
        GetGameMode()->NewGame(screen, 1, GameTutorial);
        return GetGameMode();
    case CommandGameEasy:
    case CommandGameNormal:
        // The difficulty menu closes, so the main menu greets the player when
        // the game is over.
        PopMenu();
        GetGameMode()->NewGame(screen, 1, chosen == CommandGameEasy ? GameEasy : GameNormal);
        return GetGameMode();
    case CommandContinueCode:
        return GetContinueCodeMode();
    case CommandInstructions:
        GetInstructionsMode()->SetReturnMode(this);
        return GetInstructionsMode();
    case CommandHighScore:
        return GetHighScoreMode();
    case CommandCredits:
        return GetCreditsMode();
    case CommandQuit:
        return nullptr;
    case CommandEditor:
        GetEditorMode()->Open(screen, "");
        return GetEditorMode();
    case CommandUserLevels:
        return GetUserLevelsMode();
    case CommandNoop:
        return this;
    case CommandUnknown:
    case MenuCommandCount:
        break;
    }
    fprintf(stderr, "Unrecognized command: '%s'\n", command);
    return this;
}

// Draws nothing: the caller has to see to a Redraw.
void MenuMode::ShowMenu(const MenuDef& menu) {
    current_ = &menu;
    ResetSelection();
}

int MenuMode::ItemAt(int x, int y) const {
    for (int i = 0; i < current_->itemCount; ++i) {
        const MenuItem& item = current_->items[i];
        if (!IsSelectable(item)) continue;
        int left, top, width, height;
        ItemBox(i, left, top, width, height);
        // Doubling avoids halving an odd size: a width of 101 centred on 400 accepts x from 350 to
        // 450. Both edges count, and where boxes overlap the earlier row wins.
        if (2 * std::abs(x - item.centreX) <= width && 2 * std::abs(y - item.centreY) <= height) {
            return i;
        }
    }
    return -1;
}

void MenuMode::SetTarget(int index) {
    int x, y;
    PointerTarget(index, x, y);
    targetX_ = static_cast<float>(x);
    targetY_ = static_cast<float>(y);
}

void MenuMode::OpenMenu(SDL_Surface* screen, const MenuDef& menu) {
    current_ = &menu;
    ResetSelection();
    Redraw(screen);
}

// Leaves the screen as it was, so a caller that stays on the menu must call Redraw.
bool MenuMode::PopMenu() {
    if (stack_.empty()) return false;
    current_ = stack_.back();
    stack_.pop_back();
    ResetSelection();
    return true;
}

void MenuMode::DrawPointer(SDL_Surface* screen) const {
    // Cut to whole pixels just as Update does when it wipes the pointer, so the two rectangles
    // match.
    pointer_->Draw(screen, static_cast<int>(pointerX_), static_cast<int>(pointerY_));
}

MenuMode* GetMenuMode() {
    // Built on the first call, not at program start, because the constructor loads a picture and
    // measures text.
    static MenuMode mode;
    return &mode;
}
