// font_text_fuzzer.cpp -- libFuzzer target: any bytes as text for the real fonts, measured and drawn.
//
// Input: one byte choosing the font and whether the text gets the UTF-8 mark,
// two bytes each for x and y, then the text (it ends at its first zero byte or
// at the end of the input). The real font pictures and glyph tables are used,
// drawn onto an 800 x 600 x 24 software surface. Checked on every input:
//   - MeasureText gives the sum of the widths of the glyphs the text names
//     (worked out here from the glyph table, independently of the font's own
//     lookup) and the picture's height;
//   - everything DrawText puts on the surface lies inside the measured box at
//     (x, y);
//   - a text of plain ASCII measures the same with and without the mark.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/glyph_tables.h"

namespace {
SDL_Surface* g_surface = nullptr;

struct FontChoice {
    int height;
    Color color;
    const GlyphTable* table;
};

const FontChoice kFontChoices[] = {
    {18, {255, 255, 255}, &kGlyphTable18},
    {24, {255, 255, 255}, &kGlyphTable24},
    {32, {255, 255, 255}, &kGlyphTable32},
    {18, {255, 255, 0}, &kGlyphTable18},   // a recoloured copy shares the white font's tables
    {32, {100, 87, 61}, &kGlyphTable32},
};
constexpr int kFontChoiceCount = sizeof(kFontChoices) / sizeof(kFontChoices[0]);

void Require(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "font text check failed: %s\n", what);
    abort();
}

// The code points of text as the game reads texts: bytes, or UTF-8 after the
// mark, with the top bits of continuation bytes ignored.
std::basic_string<uint32_t> CodePoints(const std::string& text) {
    std::basic_string<uint32_t> points;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    bool utf8 = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8) p += 3;
    while (*p) {
        uint32_t b = *p++;
        if (!utf8 || b < 0x80) {
            points += b;
            continue;
        }
        int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        uint32_t cp = b & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
        for (; more > 0; --more) {
            if (*p == 0) return points;  // cut short: the text ends here
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        points += cp;
    }
    return points;
}

int ExpectedWidth(const GlyphTable& table, const std::string& text) {
    static std::map<const GlyphTable*, std::map<uint32_t, int>> widthsByTable;
    std::map<uint32_t, int>& widths = widthsByTable[&table];
    if (widths.empty()) {
        for (int i = 0; i < table.count; ++i) widths[table.entries[i].codePoint] = table.entries[i].width;
    }
    int total = 0;
    for (uint32_t cp : CodePoints(text)) {
        auto found = widths.find(cp);
        if (found != widths.end()) total += found->second;
    }
    return total;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) {
        perror(SNUFFLEWICK_DATA_DIR);
        abort();
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
    g_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!g_surface) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const FontChoice& choice = kFontChoices[(data[0] & 0x7F) % kFontChoiceCount];
    bool marked = (data[0] & 0x80) != 0;
    // Positions from far off to the left or top to far off to the right or bottom.
    int x = static_cast<int16_t>(data[1] | data[2] << 8) / 16;
    int y = static_cast<int16_t>(data[3] | data[4] << 8) / 16;
    std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    text = text.c_str();  // a zero byte ends the text
    if (marked) text = "\xEF\xBB\xBF" + text;

    Font* font = getColorFont(choice.height, choice.color.r, choice.color.g, choice.color.b);
    int width = -1, height = -1;
    font->MeasureText(text.c_str(), &width, &height);
    Require(width == ExpectedWidth(*choice.table, text), "MeasureText width");
    Require(height == font->Height() && height > 0, "MeasureText height");
    if (marked && IsAscii(text.substr(3))) {
        int plainWidth = -1;
        font->MeasureText(text.c_str() + 3, &plainWidth, nullptr);
        Require(plainWidth == width, "the mark changes nothing for ASCII");
    }

    ResetDirtyRegion(g_surface);
    font->DrawText(g_surface, x, y, text.c_str());
    const DirtyRegion& drawn = GetDirtyRegion();
    if (drawn.maxX > drawn.minX && drawn.maxY > drawn.minY) {
        Require(drawn.minX >= x && drawn.maxX <= x + width, "drawn beyond the measured width");
        Require(drawn.minY >= y && drawn.maxY <= y + height, "drawn beyond the font's height");
    }
    return 0;
}
