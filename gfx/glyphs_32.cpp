// glyphs_32.cpp -- placeholder glyph widths until the font builder writes this file.
#include "gfx/glyph_tables.h"

namespace {
constexpr GlyphEntry kGlyphs[] = {
    {0x20, 9}, {0x30, 15}, {0x41, 21}, {0x57, 28}, {0x69, 6},
};
}  // namespace

const GlyphTable kGlyphTable32 = {kGlyphs, static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0]))};
