// glyph_measure.h -- how wide a text is in a font, from its built-in glyph table alone (no picture, no SDL).
#ifndef SNUFFLEWICK_GFX_GLYPH_MEASURE_H
#define SNUFFLEWICK_GFX_GLYPH_MEASURE_H

#include "gfx/glyph_tables.h"

// The height of the small font's picture, and so of a line drawn in it.
constexpr int kSmallFontHeight = 18;

// The width the font of table draws text in: the sum of its characters'
// glyph widths, nothing for a character the table lacks (Font::MeasureText
// gives the same).
int GlyphTextWidth(const GlyphTable& table, const char* text);

#endif
