// continue_code_mode.cpp -- the continue-code page: title, prompt, field and the wrong-code notice.
#include "screens/continue_code_mode.h"

#include <string>

#include "app/screens/menu_mode.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "rules/continue_codes.h"
#include "rules/game_mode.h"
#include "screens/name_entry_mode.h"

namespace {
// Lets the player type a code and turns a known one into a running game. Keys go to field_, which
// is redrawn on the spot, and Return hands its text to Submit; the mode that KeyDown returns
// decides what comes next, the game, the menu or this page again. wrongShown_ ties the notice's
// drawing and erasing together and lets Redraw bring the notice back.
constexpr const char* kBackgroundPicture = "codeentry.png";
constexpr int kTitleY = 150;
constexpr int kIntroY = 182;
constexpr int kPromptY = 300;
constexpr int kWrongCodeY = 378;
constexpr int kHintY = 575;

// Whether the field still has room for ch, with the cursor after it.
bool Fits(const std::string& text, char ch) {
    // Measures the whole would-be text, so a result of exactly kCodeFieldWidth still fits.
    return TextWidth(18, (text + ch + "_").c_str()) <= kCodeFieldWidth;
}
}  // namespace

ContinueCodeMode::ContinueCodeMode()
    : field_(GetImage(kBackgroundPicture), kCodeFieldX, kCodeFieldY), background_(GetImage(kBackgroundPicture)) {}

void ContinueCodeMode::Enter() {
    // Every visit starts with an empty field: a code is never kept.
    field_.SetText("");
    // A shift let go while another mode had the keyboard could be missed by KeyUp here and would
    // stay stuck.
    field_.leftShift = field_.rightShift = false;
    wrongShown_ = false;
}

Mode* ContinueCodeMode::Update(SDL_Surface* screen, int) {
    if (field_.CursorPhaseChanged()) {
        field_.Erase(screen);
        field_.Draw(screen);
    }
    return this;
}

void ContinueCodeMode::Redraw(SDL_Surface* screen) {
    background_->Draw(screen, 0, 0);
    const char* title = GetText(TextEnterContinueCode);
    DrawCentredColorText(screen, 24, ColorWhite(), kTitleY, title);
    const char* intro = GetExtraText(ExtraCodeIntro);
    DrawCentredColorText(screen, 24, ColorWhite(), kIntroY, intro);
    const char* prompt = GetExtraText(ExtraCodePrompt);
    DrawCentredColorText(screen, 24, ColorWhite(), kPromptY, prompt);
    const char* hint = GetExtraText(ExtraCodeHint);
    DrawCentredColorText(screen, 18, ColorWhite(), kHintY, hint);
    if (wrongShown_) DrawWrongCode(screen);
    field_.Draw(screen);
}

Mode* ContinueCodeMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    switch (key) {
    case SDLK_ESCAPE:
        return GetMenuMode();
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (Mode* next = Submit(screen)) return next;
        EraseWrongCode(screen);  // drawn once, never over itself
        DrawWrongCode(screen);
        return this;
    case SDLK_LSHIFT:
        field_.leftShift = true;
        return this;
    case SDLK_RSHIFT:
        field_.rightShift = true;
        return this;
    default:
        break;
    }
    // Any edit starts a new try, so the notice about the last one goes.
    field_.Erase(screen);
    if (key == SDLK_BACKSPACE) {
        field_.RemoveLastChar();
        EraseWrongCode(screen);
    } else if (char ch = NameCharForKey(key, field_.leftShift || field_.rightShift)) {
        // A character without room is dropped, yet it still counts as an edit and clears the
        // notice. Keys that give no character leave the notice standing.
        if (Fits(field_.GetText(), ch)) field_.AddChar(ch);
        EraseWrongCode(screen);
    }
    field_.Draw(screen);
    return this;
}

Mode* ContinueCodeMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    if (key == SDLK_RSHIFT) field_.rightShift = false;
    if (key == SDLK_LSHIFT) field_.leftShift = false;
    return this;
}

Mode* ContinueCodeMode::Submit(SDL_Surface* screen) {
    ContinuePoint point;
    // point is read only after a match; on null the caller stays on the page and shows the notice.
    if (!FindContinuePoint(field_.GetText(), point)) return nullptr;
    GetGameMode()->NewGame(screen, point.section, point.type);
    return GetGameMode();
}

void ContinueCodeMode::DrawWrongCode(SDL_Surface* screen) {
    wrongShown_ = true;
    const char* text = GetExtraText(ExtraCodeWrong);
    DrawCentredColorText(screen, 18, ColorYellow(), kWrongCodeY, text);
}

void ContinueCodeMode::EraseWrongCode(SDL_Surface* screen) {
    if (!wrongShown_) return;
    wrongShown_ = false;
    const char* text = GetExtraText(ExtraCodeWrong);
    // The patch has the size and place of the text DrawWrongCode drew, so font, text and row must
    // change in both. Source and target coordinates are equal because the background lies at (0,
    // 0).
    int w, h;
    getFont(18)->MeasureText(text, &w, &h);
    int x = ScreenCentredX(w);
    background_->DrawPart(screen, x, kWrongCodeY, x, kWrongCodeY, w, h);
}

ContinueCodeMode* GetContinueCodeMode() {
    // Built on the first call, so the constructor's GetImage runs then and not at program start.
    static ContinueCodeMode mode;
    return &mode;
}
