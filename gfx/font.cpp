// font.cpp -- glyph lookup by code point, drawing and measuring, recoloured copies.
#include "gfx/font.h"

#include <memory>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "gfx/code_points.h"
#include "gfx/glyph_tables.h"
#include "gfx/image_cache.h"
#include "gfx/name_cache.h"
#include "gfx/screen_size.h"

// Lookup tables of one typeface height, shared by its white font and every
// recoloured copy; the last font to go releases them.
struct Font::Tables {
    std::string fileName;
    int glyphLimit = 0;   // one more than the highest code point in the table
    int entryCount = 0;
    std::vector<Uint8> widths;     // by code point; 0: no glyph
    std::vector<Uint16> offsets;   // by code point: x of the glyph in the picture
    int references = 1;
};

namespace {
void LoadFontPicture(Image& font, const std::string& fileName) {
    if (!font.Load(fileName.c_str())) FatalError("Couldn't load '%s'\n", fileName.c_str());
}

// Every pixel takes the colour, keeping its own alpha (the glyph's shape).
void Recolour(SDL_Surface* picture, Uint8 r, Uint8 g, Uint8 b) {
    SDL_PixelFormat* format = picture->format;
    if (format->BytesPerPixel != 4) {
        FatalError("Bytes per pixel in the font are %d and not 4\n", format->BytesPerPixel);
    }
    Uint32 colour = SDL_MapRGBA(format, r, g, b, 255) & ~format->Amask;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) row[x] = (row[x] & format->Amask) | colour;
    }
    SDL_UnlockSurface(picture);
}

// Font copies by "height_r_g_b", in the same chained hash as the picture cache.
struct FontCache {
    NameCache<Font, 32> byKey;
    std::vector<std::unique_ptr<Font>> owned;  // the copies; white fonts belong to getFont
};

FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

struct FontSpec {
    int height;
    const char* fileName;
    const GlyphTable* table;
};

constexpr FontSpec kFontSpecs[] = {
    {18, "arial18b.png", &kGlyphTable18},
    {24, "arial24b.png", &kGlyphTable24},
    {32, "arial32b.png", &kGlyphTable32},
};
constexpr int kFontSpecCount = sizeof(kFontSpecs) / sizeof(kFontSpecs[0]);
static_assert(kFontSpecCount == 3, "three heights of the one typeface");
}  // namespace

Font::Font(const char* fileName, const GlyphTable& table) : tables_(new Tables) {
    tables_->fileName = fileName;
    tables_->entryCount = table.count;
    tables_->glyphLimit = table.count > 0 ? static_cast<int>(table.entries[table.count - 1].codePoint) + 1 : 0;
    tables_->widths.assign(tables_->glyphLimit, 0);
    tables_->offsets.assign(tables_->glyphLimit, 0);
    uint32_t x = 0;
    for (int i = 0; i < table.count; ++i) {
        const GlyphEntry& glyph = table.entries[i];
        if (glyph.codePoint >= static_cast<uint32_t>(tables_->glyphLimit)) continue;  // out of order
        tables_->widths[glyph.codePoint] = static_cast<Uint8>(glyph.width);
        tables_->offsets[glyph.codePoint] = static_cast<Uint16>(x);
        x += glyph.width;
    }
    LoadFontPicture(*this, tables_->fileName);
}

Font::Font(const Font& base, Uint8 r, Uint8 g, Uint8 b) : Image(), tables_(base.tables_) {
    ++tables_->references;
    LoadFontPicture(*this, tables_->fileName);
    Recolour(surface, r, g, b);
}

Font::~Font() {
    if (--tables_->references == 0) delete tables_;
}

void Font::DrawText(SDL_Surface* target, int x, int y, const char* text) const {
    CodePointReader reader(text);
    uint32_t cp = 0;
    int height = Height();
    // Glyphs only advance to the right, so nothing after the clip's right edge can show.
    const int clipRight = target ? target->clip_rect.x + target->clip_rect.w : 0;
    while (x < clipRight && reader.Next(cp)) {
        if (cp >= static_cast<uint32_t>(tables_->glyphLimit) || tables_->widths[cp] == 0) continue;
        int width = tables_->widths[cp];
        DrawPart(target, x, y, tables_->offsets[cp], 0, width, height);
        x += width;
    }
}

void Font::MeasureText(const char* text, int* width, int* height) const {
    CodePointReader reader(text);
    uint32_t cp = 0;
    int total = 0;
    while (reader.Next(cp)) {
        if (cp < static_cast<uint32_t>(tables_->glyphLimit)) total += tables_->widths[cp];
    }
    if (width) *width = total;
    if (height) *height = Height();
}

const std::string& Font::FileName() const { return tables_->fileName; }

const Color& ColorWhite() {
    static const Color color = {255, 255, 255};
    return color;
}
const Color& ColorBlack() {
    static const Color color = {0, 0, 0};
    return color;
}
const Color& ColorYellow() {
    static const Color color = {255, 255, 0};
    return color;
}
const Color& ColorBrown() {
    static const Color color = {100, 87, 61};
    return color;
}

Font* getFont(int height) {
    static std::unique_ptr<Font> fonts[kFontSpecCount];
    for (int i = 0; i < kFontSpecCount; ++i) {
        if (kFontSpecs[i].height != height) continue;
        if (!fonts[i]) fonts[i].reset(new Font(kFontSpecs[i].fileName, *kFontSpecs[i].table));
        return fonts[i].get();
    }
    FatalError("invalid height %i requested in getFont()\n", height);
}

Font* getColorFont(int height, int r, int g, int b) {
    std::string key = std::to_string(height) + "_" + std::to_string(r) + "_" + std::to_string(g) + "_" +
                      std::to_string(b);
    FontCache& cache = Fonts();
    if (Font* cached = cache.byKey.Find(key.c_str())) return cached;
    Font* font = nullptr;
    if (r == 255 && g == 255 && b == 255) {
        font = getFont(height);
    } else {
        Font* base = getWhiteFont(height);
        cache.owned.emplace_back(new Font(*base, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
        font = cache.owned.back().get();
    }
    cache.byKey.Insert(key.c_str(), font);
    return font;
}

Font* getWhiteFont(int height) { return getColorFont(height, 255, 255, 255); }

Font* getBlackFont() { return getColorFont(18, 0, 0, 0); }

void DrawColorText(SDL_Surface* target, int height, const Color& color, int x, int y, const char* text) {
    getColorFont(height, color.r, color.g, color.b)->DrawText(target, x, y, text);
}

int TextWidth(const Font* font, const char* text) {
    int width, height;
    font->MeasureText(text, &width, &height);
    return width;
}

int TextWidth(int height, const char* text) { return TextWidth(getFont(height), text); }

int ScreenCentredX(int width) { return (kScreenWidth - width) >> 1; }

void DrawCentredText(SDL_Surface* target, const Font* font, int y, const char* text) {
    font->DrawText(target, ScreenCentredX(TextWidth(font, text)), y, text);
}

void DrawCentredColorText(SDL_Surface* target, int height, const Color& color, int y, const char* text) {
    DrawColorText(target, height, color, ScreenCentredX(TextWidth(height, text)), y, text);
}

void DrawHaloText(SDL_Surface* target, int height, const Color& color, const Color& halo, int x, int y,
                  const char* text) {
    // Every place within two pixels but the corners of that square: a round ring,
    // wide enough that the letters' soft edges stand on it and not on the picture.
    const Font* ring = getColorFont(height, halo.r, halo.g, halo.b);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if ((dx != 0 || dy != 0) && dx * dx + dy * dy < 8) ring->DrawText(target, x + dx, y + dy, text);
    DrawColorText(target, height, color, x, y, text);
}

void DrawText(SDL_Surface* target, int x, int y, const char* text) { getFont(18)->DrawText(target, x, y, text); }

void MeasureText(const char* text, int* width, int* height) { getFont(18)->MeasureText(text, width, height); }
