// glyphs_24.cpp -- placeholder glyph widths until the font builder writes this file.
#include "gfx/glyph_tables.h"

namespace {
constexpr GlyphEntry kGlyphs[] = {
    {0x20, 7}, {0x30, 12}, {0x41, 16}, {0x57, 22}, {0x69, 6},
};
}  // namespace

const GlyphTable kGlyphTable24 = {kGlyphs, static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0]))};
