// font.h -- bitmap text in three heights, white or recoloured once per colour.
#ifndef SNUFFLEWICK_GFX_FONT_H
#define SNUFFLEWICK_GFX_FONT_H

#include <SDL.h>
#include <string>

#include "gfx/image.h"

struct GlyphTable;

struct Color {
    Uint8 r, g, b;
};

const Color& ColorWhite();   // (255, 255, 255)
const Color& ColorBlack();   // (0, 0, 0)
const Color& ColorYellow();  // (255, 255, 0)
const Color& ColorBrown();   // (100, 87, 61)

// A font picture (white glyphs in the alpha channel, one row) and its glyph
// lookup tables, shared with the font's recoloured copies.
class Font : public Image {
public:
    // Builds the lookup tables from table and loads the picture fileName.
    Font(const char* fileName, const GlyphTable& table);
    // A copy of base in another colour: shares its tables, loads its own picture.
    Font(const Font& base, Uint8 r, Uint8 g, Uint8 b);
    ~Font() override;

    // Text is one byte per character, or UTF-8 when it starts with the byte-order
    // mark. Characters without a glyph are skipped without advancing.
    void DrawText(SDL_Surface* target, int x, int y, const char* text) const;
    void MeasureText(const char* text, int* width, int* height) const;

    const std::string& FileName() const;

private:
    struct Tables;
    Tables* tables_;
};

// The white font of height 18, 24 or 32; any other height is fatal.
Font* getFont(int height);
Font* getColorFont(int height, int r, int g, int b);
Font* getWhiteFont(int height);
Font* getBlackFont();  // 18 pixels
void DrawColorText(SDL_Surface* target, int height, const Color& color, int x, int y, const char* text);
// The text where DrawColorText puts it, ringed by a two-pixel halo in another colour:
// for a colour that the picture behind it cannot carry on its own.
void DrawHaloText(SDL_Surface* target, int height, const Color& color, const Color& halo, int x, int y,
                  const char* text);

// The width in pixels of text in font; every colour of a height measures alike.
int TextWidth(const Font* font, const char* text);
int TextWidth(int height, const char* text);
inline int TextWidth(const Font* font, const std::string& text) { return TextWidth(font, text.c_str()); }
inline int TextWidth(int height, const std::string& text) { return TextWidth(height, text.c_str()); }
// The left edge that centres a text width pixels wide across the screen (rounded down).
int ScreenCentredX(int width);
// Text centred across the screen at y: in font, or in the font of height recoloured.
void DrawCentredText(SDL_Surface* target, const Font* font, int y, const char* text);
void DrawCentredColorText(SDL_Surface* target, int height, const Color& color, int y, const char* text);

// Shorthands with the white 18-pixel font.
void DrawText(SDL_Surface* target, int x, int y, const char* text);
void MeasureText(const char* text, int* width, int* height);

#endif
