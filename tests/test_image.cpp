// test_image.cpp -- pictures, sheets, the picture cache and clip narrowing on the real display.
#include <gtest/gtest.h>

#include <string>

#include "gfx/clip_guard.h"
#include "gfx/dirty_region.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/name_cache.h"
#include "tests/support/game_test.h"

namespace {
// A software picture of w x h in the display's format, filled with rgb.
void MakeSolid(Image& image, int w, int h, Uint32 rgb) {
    // When Create fails, the assertion returns from this helper before the fill can touch the
    // surface. It ends only the helper, so the calling test carries on.
    ASSERT_TRUE(image.Create(w, h));
    // The 0xRRGGBB value is split into bytes, so 0xFF0000 becomes (255, 0, 0), and mapped through
    // the surface's own format. The tests can then name colours without knowing the display's
    // pixel layout.
    SDL_FillRect(image.surface, nullptr,
                 SDL_MapRGB(image.surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// A plain copy of the four bounds, so a whole box can be compared in one expectation. The maxima
// are exclusive: a 10 x 6 picture at (100,50) gives (100,50)-(110,56).
struct Region {
    int minX, minY, maxX, maxY;
    bool operator==(const Region& o) const {
        return minX == o.minX && minY == o.minY && maxX == o.maxX && maxY == o.maxY;
    }
};

// GoogleTest finds this through the namespace of Region. Without it a failed comparison would
// print raw bytes instead of the two corners.
std::ostream& operator<<(std::ostream& out, const Region& r) {
    return out << "(" << r.minX << "," << r.minY << ")-(" << r.maxX << "," << r.maxY << ")";
}

// Returns values rather than the live object, so a result stays as it was when later draws change
// the region.
Region Pending() {
    const DirtyRegion& d = GetDirtyRegion();
    return Region{d.minX, d.minY, d.maxX, d.maxY};
}

// The empty box is inside out: with minima at 800 and 600 and maxima at -1, taking the smaller
// minimum and larger maximum with a first box yields exactly that box.
constexpr Region kEmpty = {800, 600, -1, -1};
}  // namespace

using ImageTest = GameTest;

TEST_F(ImageTest, CreateWithoutFormatUsesTheDisplayFormat) {
    Image image;
    ASSERT_TRUE(image.Create(16, 8));
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Height(), 8);
    EXPECT_EQ(image.surface->format->BitsPerPixel, g_screen->format->BitsPerPixel);
    // Equal depth alone would not do, as two formats of the same depth can still hold their
    // channels in a different order.
    EXPECT_EQ(image.surface->format->Rmask, g_screen->format->Rmask);
}

TEST_F(ImageTest, DrawOnTheDisplayPaintsAndGrowsThePendingRegion) {
    Image red;
    MakeSolid(red, 10, 6, 0xFF0000);
    red.Draw(g_screen, 100, 50);
    EXPECT_EQ(Pixel(100, 50), 0xFF0000u);
    // Ten columns from 100 end at 109 and six rows from 50 end at 55, so this is the last painted
    // pixel and the next one checks the first column past it.
    EXPECT_EQ(Pixel(109, 55), 0xFF0000u);
    EXPECT_EQ(Pixel(110, 55), 0x000000u);
    EXPECT_EQ(Pending(), (Region{100, 50, 110, 56}));
    red.Draw(g_screen, 300, 20);
    // The box takes the smaller minima and larger maxima, so it also covers screen between the two
    // pictures that neither of them touched.
    EXPECT_EQ(Pending(), (Region{100, 20, 310, 56})) << "one bounding box of both";
    FlushDirtyRegion(g_screen);
    EXPECT_EQ(Pending(), kEmpty);
}

TEST_F(ImageTest, DrawingPastTheScreenEdgesIsClippedIntoTheRegion) {
    Image block;
    MakeSolid(block, 40, 40, 0x00FF00);
    // Unclipped, the block would end at (820,620); the region must stop at the screen's edge.
    block.Draw(g_screen, 780, 580);
    EXPECT_EQ(Pending(), (Region{780, 580, 800, 600}));
    // Only the part from (0,0) up to (20,10) is visible, so (19,9) is its last pixel. Joined with
    // the box still pending in the opposite corner, it makes the region the whole screen.
    block.Draw(g_screen, -20, -30);
    EXPECT_EQ(Pending(), (Region{0, 0, 800, 600}));
    EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(19, 9), 0x00FF00u);
}

TEST_F(ImageTest, BlitOutsideTheClipDrawsNothingAndAddsNothing) {
    Image block;
    MakeSolid(block, 10, 10, 0xFFFFFF);
    ClipGuard clip(g_screen);
    clip.Narrow(0, 0, 100, 100);
    // This spot is on the screen but outside the narrowed clip, so the clip alone must stop the
    // draw.
    block.Draw(g_screen, 200, 200);
    // Restored by hand before the guard's scope ends, so that the second draw meets the full
    // screen clip and is rejected for lying beyond the screen.
    clip.Restore();
    EXPECT_EQ(Pending(), kEmpty);
    EXPECT_EQ(Pixel(200, 200), 0u);
    block.Draw(g_screen, 900, 700);  // off the screen altogether
    EXPECT_EQ(Pending(), kEmpty);
}

TEST_F(ImageTest, DrawingOnACompositionSurfaceLeavesTheRegionAlone) {
    Image canvas, dot;
    MakeSolid(canvas, 50, 50, 0x000000);
    MakeSolid(dot, 5, 5, 0x0000FF);
    // The target here is not the display, so the pixels change but nothing is pending. The dot
    // reaches the screen later, as part of the canvas.
    dot.Draw(canvas.surface, 10, 10);
    EXPECT_EQ(Pending(), kEmpty);
    canvas.Draw(g_screen, 0, 0);
    EXPECT_EQ(Pixel(12, 12), 0x0000FFu);
}

TEST_F(ImageTest, DrawPartWithZeroSizeRunsToThePictureEdges) {
    Image image;
    MakeSolid(image, 20, 10, 0x808080);
    // The picture is read from (5,2) with no size given, so 20 - 5 = 15 columns and 10 - 2 = 8
    // rows remain.
    image.DrawPart(g_screen, 0, 0, 5, 2, 0, 0);
    EXPECT_EQ(Pending(), (Region{0, 0, 15, 8}));
    // Without this the second, narrower box would disappear inside the first.
    ResetDirtyRegion(g_screen);
    // Width and height fall back separately: the 3 is kept while the zero height still runs to the
    // bottom edge.
    image.DrawPart(g_screen, 0, 0, 5, 2, 3, 0);
    EXPECT_EQ(Pending(), (Region{0, 0, 3, 8}));
}

TEST_F(ImageTest, MagentaColourKeyLeavesTheBackgroundShowing) {
    // A background that is not black tells a skipped pixel from one painted black.
    FillScreen(0x123456);
    Image sprite;
    MakeSolid(sprite, 4, 1, 0xFF00FF);
    // The left two of the four pixels turn yellow; the right two stay magenta and must let the
    // background through.
    SDL_Rect solid = {0, 0, 2, 1};
    SDL_FillRect(sprite.surface, &solid, SDL_MapRGB(sprite.surface->format, 255, 255, 0));
    sprite.SetMagentaColorKey();
    sprite.Draw(g_screen, 10, 10);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
    EXPECT_EQ(Pixel(11, 10), 0xFFFF00u);
    EXPECT_EQ(Pixel(12, 10), 0x123456u);
    EXPECT_EQ(Pixel(13, 10), 0x123456u);
}

TEST_F(ImageTest, AnEmptyImageDrawsNothing) {
    // Create is never called, so both ways of drawing have to cope with an image that has no
    // picture.
    Image none;
    none.Draw(g_screen, 0, 0);
    none.DrawPart(g_screen, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Pending(), kEmpty);
}

// ---- sheets ----------------------------------------------------------------

struct SheetCase {
    bool padded;
    int frameW, frameH, strideX, strideY;
    int storedX, storedY;  // strides as kept
    int frame, x, y;       // where that frame is read
};

class SheetTest : public ::testing::TestWithParam<SheetCase> {};

// Each branch builds the sheet as its own type, so the strides and frame positions checked are
// those of that very class.
TEST_P(SheetTest, FramesAreFoundAtTheirStrides) {
    const SheetCase& c = GetParam();
    if (c.padded) {
        PaddedImageSheet sheet(c.frameW, c.frameH, c.strideX, c.strideY);
        EXPECT_EQ(sheet.strideX, c.storedX);
        EXPECT_EQ(sheet.strideY, c.storedY);
        EXPECT_EQ(sheet.FrameX(c.frame), c.x);
        EXPECT_EQ(sheet.FrameY(c.frame), c.y);
    } else {
        ImageSheet sheet(c.frameW, c.frameH, c.strideX, c.strideY);
        EXPECT_EQ(sheet.strideX, c.storedX);
        EXPECT_EQ(sheet.strideY, c.storedY);
        EXPECT_EQ(sheet.FrameX(c.frame), c.x);
        EXPECT_EQ(sheet.FrameY(c.frame), c.y);
    }
}

// A plain sheet puts frame 3 at 3 * 16 = 48. A padded one adds a gutter pixel to a stride that is
// not zero and starts one pixel in, giving 1 + 3 * 17 = 52 and 1 + 2 * 9 = 19. A zero stride stays
// zero, so every frame keeps the same coordinate on that axis.
INSTANTIATE_TEST_SUITE_P(Strides, SheetTest,
                         ::testing::Values(SheetCase{false, 16, 16, 0, 16, 0, 16, 3, 0, 48},
                                           SheetCase{true, 16, 16, 0, 16, 0, 17, 0, 1, 1},
                                           SheetCase{true, 16, 16, 0, 16, 0, 17, 3, 1, 52},
                                           SheetCase{true, 8, 8, 8, 8, 9, 9, 2, 19, 19}));

TEST_F(ImageTest, PaddedSheetDrawsTheFrameInsideItsGutters) {
    // A 1 x 2-frame padded strip: gutter lines are magenta, frame 1 is green.
    PaddedImageSheet sheet(2, 2, 0, 2);
    // Across there is gutter, 2 pixels, gutter, making 4; down there are three gutters and two
    // frames, making 7.
    ASSERT_TRUE(sheet.Create(4, 7));
    SDL_FillRect(sheet.surface, nullptr, SDL_MapRGB(sheet.surface->format, 255, 0, 255));
    // Frame 1 starts at row 1 + 1 * 3 = 4. Reading even one row off would bring in magenta and
    // lower the green count.
    SDL_Rect frame1 = {1, 4, 2, 2};
    SDL_FillRect(sheet.surface, &frame1, SDL_MapRGB(sheet.surface->format, 0, 255, 0));
    sheet.DrawFrame(g_screen, 0, 0, 1);
    EXPECT_EQ(CountPixels(0, 0, 2, 2, 0x00FF00), 4);
    EXPECT_EQ(Pending(), (Region{0, 0, 2, 2}));
}

// ---- the picture cache -----------------------------------------------------

TEST(ImageCacheHash, MatchesTheShiftAndXorRule) {
    EXPECT_EQ(HashName(""), 0u);
    EXPECT_EQ(HashName("a"), 97u);
    // While the hash is below 2^23 the right shift adds nothing, so this is 12416 + 98 = 12514.
    EXPECT_EQ(HashName("ab"), 98u + (97u << 7));
    EXPECT_EQ(HashName("\xff"), 0xFFFFFFFFu) << "characters count as signed bytes";
    // Long names wrap around in 32 bits and bring the high bits back down.
    uint32_t h = 0;
    for (char ch : std::string("scenes/scene10.png")) h = static_cast<uint32_t>(ch) + ((h >> 23) ^ (h << 7));
    EXPECT_EQ(HashName("scenes/scene10.png"), h);
}

TEST_F(ImageTest, GetImageLoadsOnceAndTellsNamesApartByCase) {
    TempDir dir;
    Image source;
    MakeSolid(source, 3, 2, 0xFF0000);
    ASSERT_EQ(SDL_SaveBMP(source.surface, dir.File("pic.bmp").c_str()), 0);
    // The same picture under two names that differ only in case, so only the name can keep the two
    // cache entries apart.
    ASSERT_EQ(SDL_SaveBMP(source.surface, dir.File("Pic.bmp").c_str()), 0);
    std::string lower = dir.File("pic.bmp"), upper = dir.File("Pic.bmp");
    Image* first = GetImage(lower.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 3);
    EXPECT_EQ(GetImage(lower.c_str()), first);
    Image* other = GetImage(upper.c_str());
    EXPECT_NE(other, first);
    // With the file gone, a second load would have to fail, so getting the same pointer again
    // proves that the cache answered.
    ASSERT_EQ(unlink(lower.c_str()), 0);
    EXPECT_EQ(GetImage(lower.c_str()), first) << "a cached picture is never looked for again";
}

TEST_F(ImageTest, GetImageOfAMissingPictureIsFatalAndNamesTheFile) {
    FatalOutcome outcome = RunFatal([] { GetImage("no-such-picture.png"); });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_EQ(outcome.output, "Couldn't load 'no-such-picture.png'\n\nPress any key to exit\n");
}

// ---- clip narrowing --------------------------------------------------------

TEST_F(ImageTest, ClipGuardIntersectsAndRestores) {
    SDL_Rect start = {10, 10, 200, 100};
    SDL_SetClipRect(g_screen, &start);
    {
        ClipGuard outer(g_screen);
        // The start clip spans x 10 to 210 and y 10 to 110, the request x 0 to 100 and y 50 to
        // 250. They share x 10 to 100 and y 50 to 110, hence 90 x 60.
        outer.Narrow(0, 50, 100, 200);
        SDL_Rect clip;
        SDL_GetClipRect(g_screen, &clip);
        EXPECT_EQ(clip.x, 10);
        EXPECT_EQ(clip.y, 50);
        EXPECT_EQ(clip.w, 90);
        EXPECT_EQ(clip.h, 60);
        {
            ClipGuard inner(g_screen);
            // A plain subtraction would give a width of 100 - 500 = -400, which an unsigned 16-bit
            // rectangle field would hold as 65136.
            inner.Narrow(500, 500, 10, 10);  // no overlap: empty, never a wrapped-round size
            SDL_GetClipRect(g_screen, &clip);
            EXPECT_EQ(clip.w, 0);
            EXPECT_EQ(clip.h, 0);
        }  // the inner guard gives back the outer clip on its way out
        SDL_GetClipRect(g_screen, &clip);
        EXPECT_EQ(clip.w, 90);
    }
    SDL_Rect clip;
    SDL_GetClipRect(g_screen, &clip);
    EXPECT_EQ(clip.x, start.x);
    EXPECT_EQ(clip.y, start.y);
    EXPECT_EQ(clip.w, start.w);
    EXPECT_EQ(clip.h, start.h);
}
