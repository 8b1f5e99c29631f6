// glyphs_18.cpp -- placeholder glyph widths until the font builder writes this file.
#include "gfx/glyph_tables.h"

namespace {
constexpr GlyphEntry kGlyphs[] = {
    {0x20, 5}, {0x30, 9}, {0x41, 12}, {0x57, 16}, {0x69, 5},
};
}  // namespace

const GlyphTable kGlyphTable18 = {kGlyphs, static_cast<int>(sizeof(kGlyphs) / sizeof(kGlyphs[0]))};
