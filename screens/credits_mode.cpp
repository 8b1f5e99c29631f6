// credits_mode.cpp -- the credits roll: building it from the table and scrolling it.
#include "screens/credits_mode.h"

#include "app/screens/menu_mode.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "screens/credits_table.h"

namespace {
constexpr const char* kBackgroundPicture = "scroll.png";
constexpr const char* kTopBorderPicture = "scrltop.png";
constexpr const char* kBottomBorderPicture = "scrlbot.png";

constexpr int kShadowOffset = 1;
// Light lines on the light parchment need a dark edge to stand out.
constexpr Color kShadowColor = {64, 40, 20};

bool OnScreen(int top, int height) { return top + height > 0 && top < kScreenHeight; }
}  // namespace

CreditLine::CreditLine(const CreditRecord& record, int y)
    : record_(record),
      text_(record.text ? record.text : record.textId != -1 ? GetText(record.textId) : nullptr),
      picture_(record.pictureName ? GetImage(record.pictureName) : nullptr),
      y_(y) {}

int CreditLine::Height() const {
    return text_ ? record_.fontHeight : picture_->Height();
}

void CreditLine::Draw(SDL_Surface* screen, int offset) {
    // Lines wholly off the screen are neither wiped nor drawn: nothing of them
    // would show, and the frame's update rectangle stays small.
    if (lastWidth_ > 0 && OnScreen(lastY_, lastHeight_)) {
        GetImage(kBackgroundPicture)->DrawPart(screen, lastX_, lastY_, lastX_, lastY_, lastWidth_, lastHeight_);
    }
    int width, height;
    if (text_) {
        getFont(record_.fontHeight)->MeasureText(text_, &width, &height);
    } else {
        width = picture_->Width();
        height = picture_->Height();
    }
    int x = (kScreenWidth - width) >> 1;
    int top = y_ + offset;
    lastX_ = x;
    lastY_ = top;
    lastWidth_ = text_ ? width + kShadowOffset : width;
    lastHeight_ = text_ ? height + kShadowOffset : height;
    if (text_) {
        if (OnScreen(top, lastHeight_)) {
            DrawColorText(screen, record_.fontHeight, kShadowColor, x + kShadowOffset, top + kShadowOffset, text_);
            DrawColorText(screen, record_.fontHeight, record_.color(), x, top, text_);
        }
    } else if (top >= 0 && top + height < kScreenHeight) {
        // A separator shows only whole: it is never cut by the screen edges.
        picture_->Draw(screen, x, top);
    }
}

CreditsMode::CreditsMode() {
    int y = 0;
    for (int i = 0; i < kCreditCount; ++i) {
        const CreditRecord& record = kCredits[i];
        if (IsSpacer(record)) {
            y += kCreditSpacerHeight;
            continue;
        }
        lines_.push_back(std::make_unique<CreditLine>(record, y));
        y += lines_.back()->Height();
        totalHeight_ = y;  // trailing spacers add nothing
    }
}

CreditsMode::~CreditsMode() = default;

void CreditsMode::Enter() {
    scrollY_ = kStartY;
}

Mode* CreditsMode::Update(SDL_Surface* screen, int frameMs) {
    Scroll(screen, frameMs * 0.001f);
    return this;
}

void CreditsMode::Redraw(SDL_Surface* screen) {
    GetImage(kBackgroundPicture)->Draw(screen, 0, 0);
    Update(screen, 0);  // the lines where they stand, without moving the roll
}

Mode* CreditsMode::KeyDown(SDL_Surface*, SDLKey key, int, int) {
    switch (key) {
    case SDLK_SPACE:
    case SDLK_ESCAPE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return GetMenuMode();
    default:
        return this;
    }
}

void CreditsMode::Scroll(SDL_Surface* screen, float seconds) {
    float old = scrollY_;
    scrollY_ = old - seconds * kPixelsPerSecond;
    if (static_cast<int>(scrollY_) == static_cast<int>(old)) return;
    if (scrollY_ < -totalHeight_) scrollY_ = kStartY;
    int offset = static_cast<int>(scrollY_);
    for (auto& line : lines_) line->Draw(screen, offset);
    GetImage(kTopBorderPicture)->Draw(screen, 0, 0);
    const Image* bottom = GetImage(kBottomBorderPicture);
    bottom->Draw(screen, 0, kScreenHeight - bottom->Height());
}

CreditsMode* GetCreditsMode() {
    static CreditsMode mode;
    return &mode;
}
