// glyph_measure.cpp -- text widths looked up in a glyph table.
#include "gfx/glyph_measure.h"

#include <algorithm>

#include "gfx/code_points.h"

namespace {
uint32_t GlyphWidth(const GlyphTable& table, uint32_t cp) {
    const GlyphEntry* end = table.entries + table.count;
    const GlyphEntry* it =
        std::lower_bound(table.entries, end, cp, [](const GlyphEntry& e, uint32_t c) { return e.codePoint < c; });
    // The font keeps a width in a byte, as the pictures' glyphs all fit.
    return it != end && it->codePoint == cp ? static_cast<uint8_t>(it->width) : 0;
}
}  // namespace

int GlyphTextWidth(const GlyphTable& table, const char* text) {
    CodePointReader reader(text);
    uint32_t cp = 0;
    int total = 0;
    while (reader.Next(cp)) total += static_cast<int>(GlyphWidth(table, cp));
    return total;
}
