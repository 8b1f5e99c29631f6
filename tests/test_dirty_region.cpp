// test_dirty_region.cpp -- the bounding-box arithmetic of the per-frame screen update.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/dirty_region.h"

namespace {
// The expected maximum is exclusive: x 10 with width 30 gives maxX 40. An empty region has its
// minimum at 800, 600 and its maximum at -1, so the first rectangle added replaces both.
struct RegionCase {
    std::vector<SDL_Rect> rects;
    int minX, minY, maxX, maxY;
};

class DirtyRegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(DirtyRegionTest, GrowsToTheBoundingBoxInsideTheScreen) {
    const RegionCase& c = GetParam();
    ResetDirtyRegion(nullptr);
    // Each rectangle is copied because AddDirtyRect may change the one it is given.
    for (SDL_Rect rect : c.rects) AddDirtyRect(rect);
    const DirtyRegion& region = GetDirtyRegion();
    EXPECT_EQ(region.minX, c.minX);
    EXPECT_EQ(region.minY, c.minY);
    EXPECT_EQ(region.maxX, c.maxX);
    EXPECT_EQ(region.maxY, c.maxY);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, DirtyRegionTest,
    ::testing::Values(RegionCase{{}, 800, 600, -1, -1},
                      RegionCase{{{10, 20, 30, 40}}, 10, 20, 40, 60},
                      RegionCase{{{10, 20, 30, 40}, {100, 5, 1, 1}}, 10, 5, 101, 60},
                      RegionCase{{{790, 595, 50, 50}}, 790, 595, 800, 600},
                      // the far edge comes from the unclamped position
                      RegionCase{{{-10, -5, 30, 20}}, 0, 0, 20, 15},
                      RegionCase{{{0, 0, 800, 600}}, 0, 0, 800, 600}));

// Just the corner is checked here; the far edge still comes from the old position, so x -10 with
// width 30 ends at 20, not 30.
TEST(DirtyRegion, AddClampsANegativeCornerInTheCallersRectangle) {
    ResetDirtyRegion(nullptr);
    SDL_Rect rect = {-4, -6, 10, 10};
    AddDirtyRect(rect);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
}

TEST(DirtyRegion, ResetTracksTheSurfaceAndEmptiesTheRegion) {
    // A made-up address serves because it is compared and not followed.
    SDL_Surface* fake = reinterpret_cast<SDL_Surface*>(0x1000);
    SDL_Rect rect = {1, 2, 3, 4};
    // Puts something into the region first, so that the reset has something to empty.
    AddDirtyRect(rect);
    ResetDirtyRegion(fake);
    EXPECT_EQ(GetDirtyRegion().tracked, fake);
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
    EXPECT_EQ(GetDirtyRegion().minX, 800);
    // Stops tracking the made-up surface before other tests run.
    ResetDirtyRegion(nullptr);
}

TEST(DirtyRegion, FlushOfAnEmptyRegionDoesNothing) {
    // With nothing pending the flush must not touch the (here invalid) surface.
    ResetDirtyRegion(nullptr);
    FlushDirtyRegion(reinterpret_cast<SDL_Surface*>(0x1000));
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}
}  // namespace
