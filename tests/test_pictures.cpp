// test_pictures.cpp -- every picture the game asks for loads, has the layout its drawing code relies on,
// and uses the magenta key or its alpha the way it is drawn.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/glyph_tables.h"
#include "tests/support/game_test.h"

namespace {

struct Rgba {
    Uint8 r, g, b, a;
};

bool IsMagenta(const Rgba& p) { return p.r == 255 && p.g == 0 && p.b == 255; }
// Close enough to the key to look like a hole-punching mistake, but not the key.
bool IsNearMagenta(const Rgba& p) { return !IsMagenta(p) && p.r > 200 && p.b > 200 && p.g < 60; }

// A loaded picture, its pixels read back as RGBA whatever the file's format.
class Picture {
public:
    explicit Picture(const std::string& name) : name_(name), surface_(IMG_Load(name.c_str())) {
        if (surface_) {
            bytesPerPixel_ = surface_->format->BytesPerPixel;
            hasAlpha_ = surface_->format->Amask != 0;
            SDL_PixelFormat rgba = {};
            rgba.BitsPerPixel = 32;
            rgba.BytesPerPixel = 4;
            rgba.Rmask = 0x000000FF;
            rgba.Gmask = 0x0000FF00;
            rgba.Bmask = 0x00FF0000;
            rgba.Amask = 0xFF000000;
            rgba.Gshift = 8;
            rgba.Bshift = 16;
            rgba.Ashift = 24;
            SDL_Surface* copy = SDL_ConvertSurface(surface_, &rgba, SDL_SWSURFACE);
            if (copy) {
                SDL_LockSurface(copy);
                pixels_.resize(static_cast<size_t>(copy->w) * copy->h);
                for (int y = 0; y < copy->h; ++y) {
                    const Uint8* row = static_cast<const Uint8*>(copy->pixels) + y * copy->pitch;
                    for (int x = 0; x < copy->w; ++x) {
                        const Uint8* p = row + 4 * x;
                        pixels_[static_cast<size_t>(y) * copy->w + x] = {p[0], p[1], p[2], hasAlpha_ ? p[3] : Uint8(255)};
                    }
                }
                SDL_UnlockSurface(copy);
                SDL_FreeSurface(copy);
            }
        }
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Loaded() const { return surface_ != nullptr && !pixels_.empty(); }
    int W() const { return surface_ ? surface_->w : 0; }
    int H() const { return surface_ ? surface_->h : 0; }
    int BytesPerPixel() const { return bytesPerPixel_; }
    bool HasAlpha() const { return hasAlpha_; }
    Rgba At(int x, int y) const { return pixels_[static_cast<size_t>(y) * W() + x]; }
    // Opaque enough to be seen once drawn: alpha for alpha pictures, "not the key" for keyed ones.
    bool Solid(int x, int y) const {
        Rgba p = At(x, y);
        return hasAlpha_ ? p.a >= 128 : !IsMagenta(p);
    }
    SDL_Surface* Surface() const { return surface_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    SDL_Surface* surface_;
    std::vector<Rgba> pixels_;
    int bytesPerPixel_ = 0;
    bool hasAlpha_ = false;
};

class PictureTest : public GameTest {};

// How a picture is drawn decides what its transparent pixels must look like.
enum class Transparency {
    None,     // opaque full picture
    Keyed,    // magenta colour key: magenta exactly where transparent, nothing near it elsewhere
    Alpha,    // drawn with its own alpha; fully transparent pixels are magenta too, so a key agrees
};

struct PictureCase {
    std::string name;
    int width, height;  // 0: any
    Transparency transparency;
};

std::vector<PictureCase> AllPictures() {
    std::vector<PictureCase> cases = {
        {"rock.png", 16, 16, Transparency::Keyed},
        {"tongue.png", 18, 14 * 17 + 1, Transparency::Keyed},
        {"steel.png", 18, 14 * 17 + 1, Transparency::Keyed},
        {"powicons.png", 16, 7 * 16, Transparency::Keyed},
        {"powicons2.png", 32, 7 * 32, Transparency::Keyed},
        {"comment.png", 16, 16, Transparency::Keyed},
        {"commback.png", 0, 0, Transparency::Keyed},
        {"menuicon.png", 0, 0, Transparency::Keyed},
        {"queen.png", 32, 32, Transparency::Alpha},
        {"nubby.png", 0, 0, Transparency::Alpha},
        {"nubbypain.png", 0, 0, Transparency::Alpha},
        {"helm.png", 0, 0, Transparency::Alpha},
        {"helmpain.png", 0, 0, Transparency::Alpha},
        {"logo.png", 0, 0, Transparency::Alpha},
        {"logosmall.png", 0, 0, Transparency::Alpha},
        {"splash.png", 0, 0, Transparency::Alpha},
        {"sdl.png", 0, 0, Transparency::Alpha},
        {"pinkcurlyline.png", 0, 0, Transparency::Alpha},
        {"keybrd.png", 0, 0, Transparency::Alpha},
        {"menuback.png", 800, 600, Transparency::None},
        {"summaryback.png", 800, 600, Transparency::None},
        {"endgame.png", 800, 600, Transparency::None},
        {"gameover.png", 800, 600, Transparency::None},
        {"scroll.png", 800, 600, Transparency::None},
        {"scrltop.png", 800, 0, Transparency::None},
        {"scrlbot.png", 800, 0, Transparency::None},
    };
    for (int n = 1; n <= 10; ++n) {
        std::string s = std::to_string(n);
        cases.push_back({"scenes/scene" + s + ".png", 800, 600, Transparency::None});
        cases.push_back({"tunnel" + s + ".png", 4 * 9 + 1, 8 * 9 + 1, Transparency::Keyed});
        cases.push_back({"ant" + s + ".png", 18, 7 * 17 + 1, Transparency::Alpha});
    }
    return cases;
}

void ExpectTransparencyRule(const Picture& p, Transparency rule) {
    int magenta = 0, nearMagenta = 0, hiddenColour = 0, opaque = 0;
    for (int y = 0; y < p.H(); ++y) {
        for (int x = 0; x < p.W(); ++x) {
            Rgba c = p.At(x, y);
            if (IsMagenta(c)) ++magenta;
            if (IsNearMagenta(c) && (!p.HasAlpha() || c.a > 0)) ++nearMagenta;
            if (p.HasAlpha() && c.a == 0 && !IsMagenta(c)) ++hiddenColour;
            if (!p.HasAlpha() || c.a == 255) ++opaque;
        }
    }
    switch (rule) {
    case Transparency::None:
        EXPECT_FALSE(p.HasAlpha()) << p.Name() << " is drawn as an opaque background";
        break;
    case Transparency::Keyed:
        EXPECT_FALSE(p.HasAlpha()) << p.Name() << ": a keyed picture's alpha would override its key";
        EXPECT_GT(magenta, 0) << p.Name() << " has no transparent (magenta) pixels";
        EXPECT_EQ(nearMagenta, 0) << p.Name() << " has near-magenta pixels that would show as a tint";
        break;
    case Transparency::Alpha:
        EXPECT_TRUE(p.HasAlpha()) << p.Name() << " is drawn with its own alpha";
        EXPECT_EQ(hiddenColour, 0) << p.Name() << ": fully transparent pixels must be magenta, too";
        EXPECT_EQ(nearMagenta, 0) << p.Name() << " has visible near-magenta pixels";
        EXPECT_GT(opaque, 0) << p.Name() << " is invisible";
        break;
    }
}

TEST_F(PictureTest, EveryPictureLoadsWithItsSizeAndTransparency) {
    for (const PictureCase& c : AllPictures()) {
        SCOPED_TRACE(c.name);
        Picture p(c.name);
        ASSERT_TRUE(p.Loaded()) << "IMG_Load failed: " << IMG_GetError();
        if (c.width) {
            EXPECT_EQ(p.W(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(p.H(), c.height);
        }
        ExpectTransparencyRule(p, c.transparency);
    }
}

// Padded strips: every gutter line is transparent, so that a frame read one
// pixel off would show, and every frame has something in it.
TEST_F(PictureTest, PaddedStripsHaveClearGuttersAndFullFrames) {
    std::vector<std::pair<std::string, int>> strips = {{"tongue.png", 14}, {"steel.png", 14}};
    for (int n = 1; n <= 10; ++n) strips.push_back({"ant" + std::to_string(n) + ".png", 7});
    for (const auto& [name, frames] : strips) {
        SCOPED_TRACE(name);
        Picture p(name);
        ASSERT_TRUE(p.Loaded());
        for (int y = 0; y < p.H(); ++y) {
            EXPECT_FALSE(p.Solid(0, y) || p.Solid(17, y)) << "side gutter at y " << y;
        }
        for (int f = 0; f <= frames; ++f) {
            for (int x = 0; x < p.W(); ++x) EXPECT_FALSE(p.Solid(x, 17 * f)) << "gutter row of frame " << f;
        }
        for (int f = 0; f < frames; ++f) {
            int solid = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) solid += p.Solid(1 + x, 17 * f + 1 + y);
            EXPECT_GT(solid, 20) << "frame " << f << " is (nearly) empty";
        }
    }
}

// Tongue pieces join across cell edges: where a piece leaves its cell, the
// next piece must enter at the same pixels, or the tongue shows gaps.
TEST_F(PictureTest, TonguePiecesMeetAtTheirCellEdges) {
    enum Edge { Up, Right, Down, Left };
    // connections of frames 0..13 (frames 10-13 are the drill tips of 6-9)
    const std::vector<std::vector<Edge>> links = {
        {Up, Down}, {Left, Right}, {Up, Left}, {Up, Right}, {Down, Right}, {Down, Left},
        {Up}, {Right}, {Down}, {Left}, {Up}, {Right}, {Down}, {Left}};
    for (const char* name : {"tongue.png", "steel.png"}) {
        SCOPED_TRACE(name);
        Picture p(name);
        ASSERT_TRUE(p.Loaded());
        auto edgeProfile = [&](int frame, Edge e) {
            std::vector<bool> profile;
            for (int i = 0; i < 16; ++i) {
                int x = e == Left ? 0 : e == Right ? 15 : i;
                int y = e == Up ? 0 : e == Down ? 15 : i;
                profile.push_back(p.Solid(1 + x, 17 * frame + 1 + y));
            }
            return profile;
        };
        const std::vector<bool> vertical = edgeProfile(0, Up);
        const std::vector<bool> horizontal = edgeProfile(1, Left);
        EXPECT_EQ(std::count(vertical.begin(), vertical.end(), true), std::count(horizontal.begin(), horizontal.end(), true));
        for (int f = 0; f < 14; ++f) {
            for (int e = Up; e <= Left; ++e) {
                bool linked = std::find(links[f].begin(), links[f].end(), Edge(e)) != links[f].end();
                std::vector<bool> here = edgeProfile(f, Edge(e));
                if (linked) {
                    EXPECT_EQ(here, (e == Up || e == Down) ? vertical : horizontal) << "frame " << f << " edge " << e;
                } else {
                    EXPECT_EQ(std::count(here.begin(), here.end(), true), 0) << "frame " << f << " edge " << e;
                }
            }
        }
    }
}

// The tunnel sheet's floor fills its quadrants; each edge overlay is drawn only
// on a dirt quadrant, so it must be transparent somewhere and touch the side it is for.
TEST_F(PictureTest, TunnelSheetsHaveAFloorAndSevenOverlaysPerQuadrant) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("tunnel" + std::to_string(n) + ".png");
        Picture p("tunnel" + std::to_string(n) + ".png");
        ASSERT_TRUE(p.Loaded());
        for (int q = 0; q < 4; ++q) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) ASSERT_TRUE(p.Solid(q * 9 + 1 + x, 1 + y)) << "floor has a hole";
            for (int k = 1; k < 8; ++k) {
                int solid = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) solid += p.Solid(q * 9 + 1 + x, k * 9 + 1 + y);
                EXPECT_GT(solid, 0) << "quadrant " << q << " pattern " << k << " is empty";
                EXPECT_LT(solid, 64) << "quadrant " << q << " pattern " << k << " hides all the dirt";
            }
        }
        // Pattern 1 of the top-left quadrant is "open to the left": its overlay hugs the left side.
        for (int y = 0; y < 8; ++y) EXPECT_TRUE(p.Solid(1, 9 + 1 + y));
        EXPECT_FALSE(p.Solid(1 + 7, 9 + 1 + 4));
    }
}

// The head picture is drawn at (362, 22); its snout must end right above the
// tongue stub at x 384..399, y 109, and nowhere else at its bottom.
TEST_F(PictureTest, HeadPicturesEndInTheSnoutAboveTheStub) {
    Picture base("nubby.png");
    ASSERT_TRUE(base.Loaded());
    for (const char* name : {"nubby.png", "nubbypain.png", "helm.png", "helmpain.png"}) {
        SCOPED_TRACE(name);
        Picture p(name);
        ASSERT_TRUE(p.Loaded());
        EXPECT_EQ(p.W(), base.W()) << "the head is composed into a picture of nubby.png's size";
        EXPECT_EQ(p.H(), base.H());
        EXPECT_GE(22 + p.H(), 105) << "the snout stops short of the stub";
        EXPECT_LE(22 + p.H(), 112) << "the picture reaches into the map";
        int lowest = -1;
        for (int y = p.H() - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < p.W(); ++x)
                if (p.Solid(x, y)) lowest = y;
        ASSERT_GE(lowest, 0);
        EXPECT_GE(22 + lowest, 104) << "snout tip too high above the stub";
        int left = p.W(), right = -1;
        for (int x = 0; x < p.W(); ++x) {
            if (p.Solid(x, lowest)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        EXPECT_GE(362 + left, 376) << "the bottom of the head is wider than the tongue's way down";
        EXPECT_LE(362 + right, 407);
        EXPECT_NEAR(362 + (left + right) / 2.0, 391.5, 4.0) << "the snout is not centred over the stub";
    }
}

// The game composes the head over the scene with a colour key set on it:
// the scene must show around the head, and the head itself must cover it.
TEST_F(PictureTest, KeyedHeadComposesOverTheScene) {
    Picture head("nubby.png");
    ASSERT_TRUE(head.Loaded());
    SDL_SetColorKey(head.Surface(), SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(head.Surface()->format, 255, 0, 255));
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, head.W(), head.H(), 24, g_screen->format->Rmask,
                                               g_screen->format->Gmask, g_screen->format->Bmask, 0);
    ASSERT_NE(target, nullptr);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 200, 0));
    SDL_BlitSurface(head.Surface(), nullptr, target, nullptr);
    auto read = [&](int x, int y) {
        Uint8 r, g, b;
        Uint8* p = static_cast<Uint8*>(target->pixels) + y * target->pitch + 3 * x;
        Uint32 value = p[0] | (p[1] << 8) | (p[2] << 16);
        SDL_GetRGB(value, target->format, &r, &g, &b);
        return Rgba{r, g, b, 255};
    };
    Rgba corner = read(0, head.H() - 1);
    EXPECT_EQ(corner.g, 200) << "the scene does not show through beside the snout";
    EXPECT_NE(corner.r, 255);
    Rgba face = read(head.W() / 2, head.H() / 3);
    EXPECT_FALSE(face.r == 0 && face.g == 200 && face.b == 0) << "the face is see-through";
    EXPECT_FALSE(IsMagenta(face));
    SDL_FreeSurface(target);
}

// Screen pictures are placed around texts at fixed spots: they must leave those spots free.
TEST_F(PictureTest, ScreenPicturesFitTheirPlaces) {
    Picture logo("logo.png"), splash("splash.png"), sdl("sdl.png"), small("logosmall.png"), bottom("scrlbot.png"),
        top("scrltop.png"), line("pinkcurlyline.png"), box("commback.png"), icon("menuicon.png");
    for (const Picture* p : {&logo, &splash, &sdl, &small, &bottom, &top, &line, &box, &icon}) ASSERT_TRUE(p->Loaded()) << p->Name();
    EXPECT_LE(200 + logo.H() / 2, 291) << "the logo, centred at y 200, runs into the first menu item";
    EXPECT_LE(logo.W(), 800);
    EXPECT_LE(150 + splash.H(), 432) << "the splash picture covers the notice lines";
    EXPECT_LE(splash.W(), 800);
    EXPECT_LE(468 + sdl.H(), 573) << "the SDL badge runs into the key prompt";
    EXPECT_LE(470 + small.W(), 800);
    EXPECT_LE(90 + small.H(), 172) << "the small logo covers the continue-code label";
    EXPECT_GE(bottom.H(), 40) << "the buttons at y 576 are drawn on the bottom roll";
    EXPECT_LE(top.H(), 140) << "the top roll hides the high-score title at y 150";
    EXPECT_LE(line.W(), 330) << "the separator is wider than the summary's left panel";
    EXPECT_LE(line.H(), 24);
    // The message box holds the comment line at y 273 and the prompt at y 309 (18-pixel font).
    EXPECT_LE((600 - box.H()) / 2, 273 - 4);
    EXPECT_GE((600 - box.H()) / 2 + box.H(), 309 + 18 + 4);
    EXPECT_LE(icon.H(), 30) << "the pointer overlaps the neighbouring menu items";
}

// The longest tutorial comment fits inside the message box.
TEST_F(PictureTest, MessageBoxIsWiderThanTheLongestComment) {
    Picture box("commback.png"), font("arial18b.png");
    ASSERT_TRUE(box.Loaded());
    const char* longest = "The level restarts and you lose a life if ants bite the side of your tongue";
    int width = 0;
    for (const char* c = longest; *c; ++c)
        for (int i = 0; i < kGlyphTable18.count; ++i)
            if (kGlyphTable18.entries[i].codePoint == static_cast<unsigned char>(*c)) width += kGlyphTable18.entries[i].width;
    EXPECT_LE(width + 24, box.W());
    // The box is opaque where the text goes.
    for (int x = (box.W() - width) / 2; x < (box.W() + width) / 2; x += 7) EXPECT_TRUE(box.Solid(x, box.H() / 2));
}

// The instructions screen writes key names centred on these rectangles of
// keybrd.png: each must be a key, with a face inside its rectangle.
TEST_F(PictureTest, KeyboardKeysStandWhereTheLabelsGo) {
    Picture kb("keybrd.png");
    ASSERT_TRUE(kb.Loaded());
    struct Key {
        int x, y, w, h;
    };
    const Key keys[] = {{119, 150, 134, 27}, {126, 66, 27, 27}, {294, 66, 27, 27}, {0, 0, 41, 27},
                        {0, 66, 41, 27},    {336, 38, 27, 27}, {308, 38, 27, 27}, {231, 122, 27, 27},
                        {77, 94, 27, 27},   {42, 0, 27, 27},   {444, 123, 27, 27}, {416, 151, 27, 27},
                        {444, 151, 27, 27}, {472, 151, 27, 27}};
    ASSERT_GE(kb.W(), 499);
    ASSERT_LE(100 + kb.H(), 290) << "the keyboard covers the first instruction line";
    for (const Key& k : keys) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        // solid across the label area...
        for (int dy = 6; dy < k.h - 6; dy += 3)
            for (int dx = 5; dx < k.w - 5; dx += 3) ASSERT_TRUE(kb.Solid(k.x + dx, k.y + dy));
        // ...with a mid-tone face on which both black and white labels read
        Rgba c = kb.At(k.x + k.w / 2, k.y + k.h / 2 - 2);
        int luma = (2126 * c.r + 7152 * c.g + 722 * c.b) / 10000;
        EXPECT_GT(luma, 70);
        EXPECT_LT(luma, 190);
    }
}

// Contrast of two colours as a reader sees it: the ratio of their relative
// luminances (sRGB decoded to linear light), 1 for equal colours, 21 for black on white.
double RelativeLuminance(double r, double g, double b) {
    auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Where a screen writes its texts straight onto a background, the background is
// calm (no drawing that would tangle with the letters) and far enough in tone
// from every colour written there.
TEST_F(PictureTest, BackgroundsLeaveCalmContrastingAreasForTheirTexts) {
    struct TextColour {
        const char* name;
        double r, g, b;
    };
    const TextColour kBlack{"black", 0, 0, 0}, kWhite{"white", 255, 255, 255}, kYellow{"yellow", 255, 255, 0};
    struct Area {
        const char* picture;
        const char* texts;
        int x0, y0, x1, y1;
        std::vector<TextColour> colours;
        double minContrast;
    };
    const Area areas[] = {
        {"menuback.png", "menu items and instruction lines", 236, 285, 564, 480, {kBlack, kWhite}, 4.0},
        {"menuback.png", "splash notes", 133, 432, 667, 468, {kWhite}, 4.0},
        {"scroll.png", "score rows and rolling credits", 160, 60, 640, 520, {kBlack, kWhite, kYellow}, 4.0},
        {"scroll.png", "the online views' notices", 110, 284, 690, 316, {kWhite}, 4.0},
        {"scrlbot.png", "the high-score buttons", 110, 31, 690, 49, {kBlack, kWhite, kYellow}, 4.0},
        {"summaryback.png", "continue code", 450, 168, 698, 218, {kWhite, kYellow}, 4.5},
        {"summaryback.png", "the next stage's banner", 250, 363, 550, 405, {kWhite, kYellow}, 4.5},
        {"endgame.png", "thanks and total score", 270, 28, 530, 96, {kWhite, kYellow}, 4.5},
        {"endgame.png", "game statistics", 505, 140, 735, 275, {kWhite}, 4.5},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(std::string(a.picture) + ", " + a.texts);
        Picture p(a.picture);
        ASSERT_TRUE(p.Loaded());
        double sum[3] = {0, 0, 0};
        const int count = (a.x1 - a.x0) * (a.y1 - a.y0);
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x) {
                Rgba c = p.At(x, y);
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
            }
        const double mean[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
        const double meanLuma = 0.2126 * mean[0] + 0.7152 * mean[1] + 0.0722 * mean[2];
        int busy = 0;  // pixels that stand out from the area's tone, as a drawn shape or a letter would
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x) {
                Rgba c = p.At(x, y);
                busy += std::fabs(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b - meanLuma) > 40;
            }
        EXPECT_LE(busy, count / 200) << "something is drawn where the texts go";
        const double ground = RelativeLuminance(mean[0], mean[1], mean[2]);
        for (const TextColour& t : a.colours)
            EXPECT_GE(Contrast(ground, RelativeLuminance(t.r, t.g, t.b)), a.minContrast) << t.name << " text is hard to read";
    }
}

// Font pictures: 32-bit RGBA, white, exactly as tall as the font, one glyph row
// exactly as long as the table says, glyphs in their own cells.
TEST_F(PictureTest, FontPicturesMatchTheirGlyphTables) {
    struct FontCase {
        const char* name;
        int height;
        const GlyphTable& table;
    };
    const FontCase fonts[] = {{"arial18b.png", 18, kGlyphTable18}, {"arial24b.png", 24, kGlyphTable24},
                              {"arial32b.png", 32, kGlyphTable32}};
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(f.name);
        Picture p(f.name);
        ASSERT_TRUE(p.Loaded());
        EXPECT_EQ(p.BytesPerPixel(), 4);
        EXPECT_TRUE(p.HasAlpha());
        EXPECT_EQ(p.H(), f.height);
        long total = 0;
        std::vector<std::pair<uint32_t, int>> spans;  // code point, x
        for (int i = 0; i < f.table.count; ++i) {
            const GlyphEntry& e = f.table.entries[i];
            EXPECT_GT(e.width, 0u);
            EXPECT_LT(e.width, 256u);
            if (i > 0) {
                EXPECT_LT(f.table.entries[i - 1].codePoint, e.codePoint) << "table not sorted at " << i;
            }
            spans.push_back({e.codePoint, static_cast<int>(total)});
            total += e.width;
        }
        EXPECT_EQ(total, p.W()) << "the glyph row and the table disagree";
        EXPECT_LT(total * 4, 65536) << "SDL 1.2 cannot load a 32-bit picture this wide";
        for (int y = 0; y < p.H(); y += 3)
            for (int x = 0; x < p.W(); x += 5) {
                Rgba c = p.At(x, y);
                if (c.a) {
                    ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255) << "coloured pixel at " << x;
                }
            }
        // Every visible ASCII glyph has ink in its own cell; the space has none.
        for (size_t i = 0; i < spans.size(); ++i) {
            uint32_t cp = spans[i].first;
            if (cp > 0x7E) break;
            int from = spans[i].second, to = from + static_cast<int>(f.table.entries[i].width);
            int ink = 0;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < p.H(); ++y) ink += p.At(x, y).a > 64;
            if (cp == 0x20) {
                EXPECT_EQ(ink, 0) << "the space has ink";
            } else {
                EXPECT_GT(ink, 0) << "glyph U+" << std::hex << cp << " is empty";
            }
        }
    }
}

TEST_F(PictureTest, GlyphTablesCoverTheTextsAndKeepTheLayoutWidths) {
    struct Telling {
        uint32_t cp;
        uint32_t w18, w24, w32;
    };
    const Telling rows[] = {{0x20, 5, 7, 9},    {0x30, 9, 12, 15},   {0x41, 12, 16, 21},   {0x57, 16, 22, 28},
                            {0x69, 5, 6, 6},    {0xE9, 10, 12, 16},  {0x416, 16, 19, 25},  {0xFFFC, 18, 23, 30},
                            {0xFFFF, 10, 12, 17}};
    const GlyphTable* tables[] = {&kGlyphTable18, &kGlyphTable24, &kGlyphTable32};
    auto widthOf = [](const GlyphTable& t, uint32_t cp) -> uint32_t {
        for (int i = 0; i < t.count; ++i)
            if (t.entries[i].codePoint == cp) return t.entries[i].width;
        return 0;
    };
    for (const Telling& r : rows) {
        EXPECT_EQ(widthOf(kGlyphTable18, r.cp), r.w18) << std::hex << r.cp;
        EXPECT_EQ(widthOf(kGlyphTable24, r.cp), r.w24) << std::hex << r.cp;
        EXPECT_EQ(widthOf(kGlyphTable32, r.cp), r.w32) << std::hex << r.cp;
    }
    for (const GlyphTable* t : tables) {
        EXPECT_EQ(t->count, kGlyphTable18.count) << "the three fonts cover the same code points";
        for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) EXPECT_NE(widthOf(*t, cp), 0u) << std::hex << cp;
        for (uint32_t cp = 0xA0; cp <= 0xFF; ++cp) EXPECT_NE(widthOf(*t, cp), 0u) << std::hex << cp;
        for (uint32_t cp : {0x25B2u, 0x25BAu, 0x25BCu, 0x25C4u}) EXPECT_NE(widthOf(*t, cp), 0u) << std::hex << cp;
        EXPECT_EQ(widthOf(*t, 0x180), 0u) << "U+0180 stays without a glyph";
    }
}

}  // namespace
