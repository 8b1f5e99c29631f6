// credits_mode.cpp -- the credits roll: building it from the table and scrolling it.
#include "screens/credits_mode.h"

#include "app/screens/menu_mode.h"
#include "core/text_table.h"
#include "core/fatal_error.h"
#include "gfx/clip_guard.h"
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

// 32-bit pixels with straight alpha, the same on every machine.
constexpr Uint32 kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF, kAlpha = 0xFF000000;

std::unique_ptr<Image> BlankLayer(int width, int height) {
    auto layer = std::make_unique<Image>();
    layer->surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, kRed, kGreen, kBlue, kAlpha);
    if (layer->surface) SDL_FillRect(layer->surface, nullptr, 0);
    return layer;
}

// The glyphs' own colour and alpha copied into layer, not blended: a layer
// holds what one pass of DrawColorText would lay over the screen.
void CopyGlyphs(Image& layer, int height, const Color& color, int x, int y, const char* text) {
    SDL_Surface* glyphs = getColorFont(height, color.r, color.g, color.b)->surface;
    Uint32 flags = glyphs->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    Uint8 alpha = glyphs->format->alpha;
    SDL_SetAlpha(glyphs, 0, SDL_ALPHA_OPAQUE);
    DrawColorText(layer.surface, height, color, x, y, text);
    SDL_SetAlpha(glyphs, flags, alpha);
}

// top over bottom, both straight alpha: what drawing bottom and then top over
// any picture shows, as one layer drawn once.
void LayOver(SDL_Surface* bottom, const SDL_Surface* top) {
    for (int row = 0; row < bottom->h; ++row) {
        Uint32* under = reinterpret_cast<Uint32*>(static_cast<Uint8*>(bottom->pixels) + row * bottom->pitch);
        const Uint32* over =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(top->pixels) + row * top->pitch);
        for (int col = 0; col < bottom->w; ++col) {
            int a = over[col] >> 24, b = under[col] >> 24;
            int out = a * 255 + b * (255 - a);  // the alpha, times 255
            if (out == 0) continue;
            Uint32 pixel = static_cast<Uint32>((out + 127) / 255) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                int c = (over[col] >> shift) & 0xFF, d = (under[col] >> shift) & 0xFF;
                int channel = (c * a * 255 + d * b * (255 - a) + out / 2) / out;
                pixel |= static_cast<Uint32>(channel) << shift;
            }
            under[col] = pixel;
        }
    }
}
}  // namespace

CreditLine::CreditLine(const CreditRecord& record, int y)
    : record_(record),
      text_(record.text ? record.text : record.textId != -1 ? GetText(record.textId) : nullptr),
      picture_(record.pictureName ? GetImage(record.pictureName) : nullptr),
      y_(y) {}

CreditLine::~CreditLine() = default;

int CreditLine::Height() const {
    return text_ ? record_.fontHeight : picture_->Height();
}

const Image& CreditLine::Rendered() {
    if (rendered_) return *rendered_;
    int width, height;
    getFont(record_.fontHeight)->MeasureText(text_, &width, &height);
    rendered_ = BlankLayer(width + kShadowOffset, height + kShadowOffset);
    std::unique_ptr<Image> text = BlankLayer(width + kShadowOffset, height + kShadowOffset);
    if (!rendered_->surface || !text->surface) FatalError("Couldn't make the picture of a credits line\n");
    CopyGlyphs(*rendered_, record_.fontHeight, kShadowColor, kShadowOffset, kShadowOffset, text_);
    CopyGlyphs(*text, record_.fontHeight, record_.color(), 0, 0, text_);
    LayOver(rendered_->surface, text->surface);
    SDL_SetAlpha(rendered_->surface, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    return *rendered_;
}

void CreditLine::Draw(SDL_Surface* screen, int offset) {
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
        if (OnScreen(top, lastHeight_)) Rendered().Draw(screen, x, top);
    } else if (top >= 0 && top + height < kScreenHeight) {
        // A separator shows only whole: it is never cut by the screen edges.
        picture_->Draw(screen, x, top);
    }
}

CreditsMode::CreditsMode() { BuildRoll(); }

void CreditsMode::StartAfresh() {
    scrollY_ = kStartY;
    BuildRoll();
}

void CreditsMode::BuildRoll() {
    lines_.clear();
    totalHeight_ = 0;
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
    GetImage(kTopBorderPicture)->Draw(screen, 0, 0);
    const Image* bottom = GetImage(kBottomBorderPicture);
    bottom->Draw(screen, 0, kScreenHeight - bottom->Height());
    DrawBand(screen);  // the lines where they stand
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

SDL_Rect CreditsMode::Band() {
    int top = GetImage(kTopBorderPicture)->Height();
    int bottom = GetImage(kBottomBorderPicture)->Height();
    return {0, static_cast<Sint16>(top), kScreenWidth, static_cast<Uint16>(kScreenHeight - top - bottom)};
}

void CreditsMode::Scroll(SDL_Surface* screen, float seconds) {
    float old = scrollY_;
    scrollY_ = old - seconds * kPixelsPerSecond;
    if (static_cast<int>(scrollY_) == static_cast<int>(old)) return;
    if (scrollY_ < -totalHeight_) scrollY_ = kStartY;
    DrawBand(screen);
}

// The borders never move, so only the band between them is drawn and updated:
// the lines are clipped to it instead of being drawn whole and covered again.
void CreditsMode::DrawBand(SDL_Surface* screen) {
    SDL_Rect band = Band();
    ClipGuard clip(screen);
    clip.Narrow(band.x, band.y, band.w, band.h);
    GetImage(kBackgroundPicture)->DrawPart(screen, band.x, band.y, band.x, band.y, band.w, band.h);
    int offset = static_cast<int>(scrollY_);
    for (auto& line : lines_) {
        int top = line->Y() + offset;
        if (top < band.y + band.h && top + line->Height() + kShadowOffset > band.y) line->Draw(screen, offset);
    }
}

CreditsMode* GetCreditsMode() {
    static CreditsMode mode;
    return &mode;
}
