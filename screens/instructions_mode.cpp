// instructions_mode.cpp -- the controls screen: key labels on the keyboard, one line per control.
#include "screens/instructions_mode.h"

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/fatal_error.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/screen_size.h"

namespace {
constexpr int kKeyboardY = 100;
constexpr int kFirstLineY = 290;
constexpr int kLineStep = 17;

// The arrow labels are UTF-8 behind a byte-order mark, so the font reads them
// as the triangles U+25B2, U+25BA, U+25BC and U+25C4.
struct ArrowLabel {
    const char* text;
    int x, y;  // top-left of its key: x from the keyboard's left edge, y on the screen
};
constexpr ArrowLabel kArrows[] = {
    {"\xEF\xBB\xBF\xE2\x96\xB2", 444, 223},  // up
    {"\xEF\xBB\xBF\xE2\x96\xBA", 472, 251},  // right
    {"\xEF\xBB\xBF\xE2\x96\xBC", 444, 251},  // down
    {"\xEF\xBB\xBF\xE2\x97\x84", 416, 251},  // left
};

// Places a text in the middle of a rectangle (halves truncated toward zero).
void DrawInRect(SDL_Surface* screen, const Font* font, int left, int top, int width, int height,
                const char* text) {
    int tw, th;
    font->MeasureText(text, &tw, &th);
    font->DrawText(screen, left + (width - tw) / 2, top + (height - th) / 2, text);
}
}  // namespace

const InstructionEntry kInstructions[kInstructionCount] = {
    {414, 121, 27, 27, nullptr, TextHelpArrows},
    {119, 150, 134, 27, "space", TextHelpRetract},
    {126, 66, 27, 27, "R", TextHelpReset},
    {294, 66, 27, 27, "P", TextHelpPause},
    {0, 0, 41, 27, "esc", TextHelpEscape},  // as wide as tab: "esc" fills a square key edge to edge
    {0, 66, 41, 27, "tab", TextHelpFullScreen},
    {336, 38, 27, 27, "+", TextHelpVolumeUp},
    {308, 38, 27, 27, "-", TextHelpVolumeDown},
    {231, 122, 27, 27, "M", TextHelpMusic},
    {77, 94, 27, 27, "S", TextHelpSound},
    {42, 0, 27, 27, "F1", TextHelpF1},
};

InstructionsMode::InstructionsMode() {
    if (!background_.Load("menuback.png")) FatalError("Couldn't load \"menuback.png\"\n");
    if (!keyboard_.Load("keybrd.png")) FatalError("Couldn't load \"keybrd.png\"\n");
}

void InstructionsMode::StartAfresh() {
    returnMode_ = nullptr;
    highlight_ = 0;
    lastStep_ = 0;
}

void InstructionsMode::SetReturnMode(Mode* mode) {
    returnMode_ = mode;
    lastStep_ = GetTicks();
}

Mode* InstructionsMode::Update(SDL_Surface* screen, int) {
    Uint32 now = GetTicks();
    if (now - lastStep_ < kStepMs) return this;
    lastStep_ = now;
    highlight_ = highlight_ == kInstructionCount - 1 ? 0 : highlight_ + 1;
    Redraw(screen);
    return this;
}

void InstructionsMode::Redraw(SDL_Surface* screen) {
    background_.Draw(screen, 0, 0);
    int keyboardX = (kScreenWidth - keyboard_.Width()) >> 1;
    keyboard_.Draw(screen, keyboardX, kKeyboardY);
    for (int k = 0; k < kInstructionCount; ++k) DrawEntry(screen, k, keyboardX);
}

Mode* InstructionsMode::KeyDown(SDL_Surface*, SDLKey, int, int) {
    if (!returnMode_) return GetMenuMode();
    Mode* back = returnMode_;
    returnMode_ = nullptr;
    return back;
}

void InstructionsMode::DrawEntry(SDL_Surface* screen, int index, int keyboardX) const {
    const InstructionEntry& entry = kInstructions[index];
    const Font* font = index == highlight_ ? getFont(18) : getBlackFont();
    if (entry.label) {
        DrawInRect(screen, font, keyboardX + entry.keyX, kKeyboardY + entry.keyY, entry.keyWidth,
                   entry.keyHeight, entry.label);
    } else {
        for (const ArrowLabel& arrow : kArrows) {
            DrawInRect(screen, font, keyboardX + arrow.x, arrow.y, entry.keyWidth, entry.keyHeight, arrow.text);
        }
    }
    DrawCentredText(screen, font, kFirstLineY + kLineStep * index, GetText(entry.textId));
}

InstructionsMode* GetInstructionsMode() {
    static InstructionsMode mode;
    return &mode;
}
