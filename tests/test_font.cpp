// test_font.cpp -- glyph lookup, text reading, drawing, measuring and coloured copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/glyph_measure.h"
#include "gfx/glyph_tables.h"
#include "tests/support/game_test.h"
#include "tests/support/png_file.h"

namespace {
// A small font of our own: six glyphs, 5 pixels high. Glyph i is opaque white
// on row i % 5 only, so a drawn glyph can be told from its neighbours.
constexpr GlyphEntry kTinyGlyphs[] = {
    {0x20, 2}, {0x41, 3}, {0x42, 4}, {0xE9, 5}, {0x416, 6}, {0xFFFC, 2},
};
constexpr GlyphTable kTinyTable = {kTinyGlyphs, 6};
constexpr int kTinyHeight = 5;

int TotalWidth(const GlyphTable& table) {
    int total = 0;
    for (int i = 0; i < table.count; ++i) total += static_cast<int>(table.entries[i].width);
    return total;
}

// Writes a white-on-alpha font picture for table, channels 4 (RGBA) or 3 (RGB).
void WriteFontPicture(const std::string& path, const GlyphTable& table, int height, int channels = 4) {
    int width = TotalWidth(table);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels, 0);
    int x = 0;
    for (int i = 0; i < table.count; ++i) {
        for (uint32_t dx = 0; dx < table.entries[i].width; ++dx, ++x) {
            for (int y = 0; y < height; ++y) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
                p[0] = p[1] = p[2] = 255;
                if (channels == 4) p[3] = (y == i % height) ? 255 : 0;
            }
        }
    }
    ASSERT_TRUE(WritePng(path, width, height, channels, pixels));
}

std::string Bom(const std::string& utf8) { return "\xEF\xBB\xBF" + utf8; }
}  // namespace

class FontTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFontPicture(dir.File("tiny.png"), kTinyTable, kTinyHeight);
    }
    // Reads as written: white where a glyph row is opaque, black elsewhere.
    bool Lit(int x, int y) const { return Pixel(x, y) == 0xFFFFFF; }

    TempDir dir;
};

// ---- measuring: the reading of texts ---------------------------------------

struct MeasureCase {
    std::string text;
    int width;
};

class FontMeasureTest : public FontTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(FontMeasureTest, AddsTheWidthsOfDrawableGlyphs) {
    Font font(dir.File("tiny.png").c_str(), kTinyTable);
    int width = -1, height = -1;
    font.MeasureText(GetParam().text.c_str(), &width, &height);
    EXPECT_EQ(width, GetParam().width) << "text bytes: " << ::testing::PrintToString(GetParam().text);
    EXPECT_EQ(height, kTinyHeight);
    // The rules measure flying texts from the table alone, with no picture.
    EXPECT_EQ(GlyphTextWidth(kTinyTable, GetParam().text.c_str()), GetParam().width);
}

TEST_F(FontTest, TheSmallFontsTableMeasuresAsTheLoadedFont) {
    for (const char* text : {"5", "1615", "Extra Life!", "Ants Cleared Bonus", "\xE9t\xE9"}) {
        int width = -1, height = -1;
        getFont(kSmallFontHeight)->MeasureText(text, &width, &height);
        EXPECT_EQ(GlyphTextWidth(kGlyphTable18, text), width) << text;
        EXPECT_EQ(height, kSmallFontHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FontMeasureTest,
    ::testing::Values(MeasureCase{"", 0}, MeasureCase{"AB", 7}, MeasureCase{"A B", 9},
                      MeasureCase{"A\nB", 7},              // control characters have no glyph
                      MeasureCase{"\xE9", 5},               // a byte above 0x7F is its own code point
                      MeasureCase{"\x85", 0},               // U+0085: no glyph
                      MeasureCase{Bom(""), 0},              // the mark alone draws nothing
                      MeasureCase{Bom("\xD0\x96"), 6},      // U+0416 in two bytes
                      MeasureCase{Bom("\xC3\xA9"), 5},      // U+00E9 in two bytes
                      MeasureCase{Bom("\xEF\xBF\xBC"), 2},  // U+FFFC in three bytes
                      MeasureCase{Bom("\xC6\x80"), 0},      // U+0180 is not in the table
                      MeasureCase{Bom("\xF0\x9F\x98\x80" "A"), 3},  // beyond the table: skipped
                      MeasureCase{Bom("A\xD0"), 3},         // a sequence cut short ends the text
                      MeasureCase{Bom("\xE0\xA0"), 0},
                      MeasureCase{"\xEF\xBB", 0},           // not a whole mark: two Latin-1 bytes
                      MeasureCase{Bom("\xC1\x81"), 3}));    // continuation bits trusted: 'A'

// ---- drawing ---------------------------------------------------------------

TEST_F(FontTest, DrawTextPlacesGlyphsSideBySideAndSkipsMissingOnes) {
    Font font(dir.File("tiny.png").c_str(), kTinyTable);
    font.DrawText(g_screen, 10, 20, "A\x01" "B");
    // 'A' is glyph 1: row 1, x 10..12. 'B' is glyph 2: row 2, right after 'A'.
    for (int x = 10; x < 13; ++x) EXPECT_TRUE(Lit(x, 21)) << x;
    EXPECT_FALSE(Lit(13, 21));
    for (int x = 13; x < 17; ++x) EXPECT_TRUE(Lit(x, 22)) << x;
    EXPECT_FALSE(Lit(17, 22));
    EXPECT_EQ(CountPixels(0, 0, 40, 40, 0xFFFFFF), 7);
    const DirtyRegion& region = GetDirtyRegion();
    EXPECT_EQ(region.minX, 10);
    EXPECT_EQ(region.maxX, 17);
    EXPECT_EQ(region.minY, 20);
    EXPECT_EQ(region.maxY, 25);
}

TEST_F(FontTest, EmptyAndMarkOnlyTextsDrawNothing) {
    Font font(dir.File("tiny.png").c_str(), kTinyTable);
    font.DrawText(g_screen, 0, 0, "");
    font.DrawText(g_screen, 0, 0, "\xEF\xBB\xBF");
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

TEST_F(FontTest, AnyTableWorksHoweverLongItIs) {
    // Tables are built from whatever the font builder wrote: here one glyph.
    static constexpr GlyphEntry one[] = {{0x58, 7}};
    static constexpr GlyphTable oneTable = {one, 1};
    WriteFontPicture(dir.File("one.png"), oneTable, 3);
    Font font(dir.File("one.png").c_str(), oneTable);
    int width = 0, height = 0;
    font.MeasureText("XXYX", &width, &height);
    EXPECT_EQ(width, 21);
    EXPECT_EQ(height, 3);
}

// ---- the three heights and their colours -----------------------------------

class GameFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFontPicture(dir.File("arial18b.png"), kGlyphTable18, 18);
        WriteFontPicture(dir.File("arial24b.png"), kGlyphTable24, 24);
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    }
};

TEST_F(GameFontTest, EachHeightIsOneFontAndWhiteIsTheFontItself) {
    Font* white = getFont(18);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->Height(), 18);
    EXPECT_EQ(white->FileName(), "arial18b.png");
    EXPECT_EQ(getFont(18), white);
    EXPECT_EQ(getColorFont(18, 255, 255, 255), white);
    EXPECT_EQ(getWhiteFont(18), white);
    EXPECT_NE(getFont(24), white);
}

TEST_F(GameFontTest, TextFarPastTheRightEdgeNeverWrapsBackOntoTheScreen) {
    // Blit positions are 16-bit: a line longer than 65536 pixels used to come
    // round again at the left (a ten-megabyte name in the settings file did).
    const std::string longLine(6000, 'W');
    int width = 0;
    getFont(18)->MeasureText(longLine.c_str(), &width, nullptr);
    ASSERT_GT(width, 70000);
    FillScreen(0x000000);
    getFont(18)->DrawText(g_screen, 780, 100, longLine.c_str());
    EXPECT_EQ(CountPixels(0, 100, 780, 18, 0x000000), 780 * 18);
    EXPECT_GT(CountPixels(780, 100, 20, 18, 0x000000), 0);
    EXPECT_LT(CountPixels(780, 100, 20, 18, 0x000000), 20 * 18);  // the first glyphs do show
}

TEST_F(GameFontTest, ColouredCopiesAreCachedByHeightAndColour) {
    Font* yellow = getColorFont(18, 255, 255, 0);
    EXPECT_EQ(getColorFont(18, 255, 255, 0), yellow);
    EXPECT_NE(getColorFont(18, 255, 255, 1), yellow);
    EXPECT_NE(getColorFont(24, 255, 255, 0), yellow);
    EXPECT_EQ(getBlackFont(), getColorFont(18, 0, 0, 0));
    EXPECT_NE(yellow->surface, getFont(18)->surface) << "every copy has its own picture";
    EXPECT_EQ(yellow->FileName(), "arial18b.png");
}

TEST_F(GameFontTest, RecolouringKeepsTheShapesAndChangesOnlyTheColour) {
    Font* brown = getColorFont(18, 100, 87, 61);
    SDL_Surface* picture = brown->surface;
    SDL_Surface* white = getFont(18)->surface;
    ASSERT_EQ(picture->format->BytesPerPixel, 4);
    SDL_LockSurface(picture);
    SDL_LockSurface(white);
    int mismatches = 0;
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch)[x];
            Uint32 w = reinterpret_cast<Uint32*>(static_cast<Uint8*>(white->pixels) + y * white->pitch)[x];
            Uint8 r, g, b, a, wr, wg, wb, wa;
            SDL_GetRGBA(p, picture->format, &r, &g, &b, &a);
            SDL_GetRGBA(w, white->format, &wr, &wg, &wb, &wa);
            mismatches += !(r == 100 && g == 87 && b == 61 && a == wa);
        }
    }
    SDL_UnlockSurface(white);
    SDL_UnlockSurface(picture);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GameFontTest, DrawColorTextDrawsInThatColour) {
    int width = 0, height = 0;
    getFont(18)->MeasureText("A", &width, &height);
    ASSERT_GT(width, 0);
    DrawColorText(g_screen, 18, ColorYellow(), 0, 0, "A");
    int yellow = CountPixels(0, 0, width, height, 0xFFFF00);
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(CountPixels(0, 0, 100, 40, 0xFFFFFF), 0);
}

// Every screen centres its lines with these: the box of the text halves the
// screen, an odd pixel left over going to the right.
TEST_F(GameFontTest, CentredTextSitsInTheMiddleOfTheScreen) {
    EXPECT_EQ(ScreenCentredX(5), 397);
    EXPECT_EQ(ScreenCentredX(6), 397);
    for (const char* text : {"A", "AB", "Snufflewick", ""}) {
        int width = -1, height = 0;
        getFont(18)->MeasureText(text, &width, &height);
        EXPECT_EQ(TextWidth(18, text), width) << text;
        EXPECT_EQ(TextWidth(getColorFont(18, 255, 255, 0), std::string(text)), width) << text;
        const int x = ScreenCentredX(width), right = 800 - x - width;
        for (bool coloured : {false, true}) {
            FillScreen(0x000000);
            if (coloured) DrawCentredColorText(g_screen, 18, ColorYellow(), 100, text);
            else DrawCentredText(g_screen, getFont(18), 100, text);
            EXPECT_EQ(CountPixels(0, 100, x, 18, 0x000000), x * 18) << text;
            EXPECT_EQ(CountPixels(x + width, 100, right, 18, 0x000000), right * 18) << text;
            if (width > 0) {
                EXPECT_LT(CountPixels(x, 100, width, 18, 0x000000), width * 18) << text;
            }
        }
    }
}

TEST_F(GameFontTest, NamedColoursHaveTheirValues) {
    auto rgb = [](const Color& c) { return (c.r << 16) | (c.g << 8) | c.b; };
    EXPECT_EQ(rgb(ColorWhite()), 0xFFFFFF);
    EXPECT_EQ(rgb(ColorBlack()), 0x000000);
    EXPECT_EQ(rgb(ColorYellow()), 0xFFFF00);
    EXPECT_EQ(rgb(ColorBrown()), (100 << 16) | (87 << 8) | 61);
}

// ---- failures --------------------------------------------------------------

struct FatalFontCase {
    const char* what;
    std::function<void()> body;
    const char* message;
};

TEST_F(GameFontTest, FontFailuresEndTheProgramWithTheirMessages) {
    WriteFontPicture(dir.File("rgb.png"), kTinyTable, kTinyHeight, 3);
    const FatalFontCase cases[] = {
        {"odd height", [] { getFont(20); }, "invalid height 20 requested in getFont()\n"},
        {"missing picture", [] { getFont(32); }, "Couldn't load 'arial32b.png'\n"},
        {"not RGBA", [] {
             Font base("rgb.png", kTinyTable);
             Font copy(base, 255, 0, 0);
         },
         "Bytes per pixel in the font are 3 and not 4\n"},
    };
    for (const FatalFontCase& c : cases) {
        FatalOutcome outcome = RunFatal(c.body);
        EXPECT_EQ(outcome.exitStatus, 255) << c.what;
        EXPECT_EQ(outcome.output, std::string(c.message) + "\nPress any key to exit\n") << c.what;
    }
}
