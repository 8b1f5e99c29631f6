// test_renderer_choice.cpp -- the software renderer where "accelerated" would be a software rasteriser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/renderer_choice.h"

namespace {
// Checks the choice between accelerated and software drawing in two layers. The table hands
// made-up machine facts to AcceleratedMeansSoftware, so those cases do not depend on the machine
// running them. The last test calls ChooseRenderer, which reads and writes real environment
// variables, so it has to set up and clear them itself.
struct DrawingCase {
    const char* name;
    DrawingFacts facts;
    bool software;
};

DrawingFacts Facts(const char* libgl, const char* gallium, bool device, bool x11, bool direct) {
    return {libgl, gallium, device, x11, direct};
}

class RendererChoiceTest : public ::testing::TestWithParam<DrawingCase> {};
}  // namespace

TEST_P(RendererChoiceTest, SoftwareOnlyWhereNoGraphicsCardCanDraw) {
    EXPECT_EQ(AcceleratedMeansSoftware(GetParam().facts), GetParam().software);
}

// Neighbouring cases show which fact decides. Without direct rendering, X11 means software, but
// Wayland does not, as the fact counts only under X11. Likewise "1" asks Mesa for software while
// "0" does not. The names become test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Machines, RendererChoiceTest,
    ::testing::Values(DrawingCase{"CardOnX11WithDri3", Facts("", "", true, true, true), false},
                      DrawingCase{"CardOnWayland", Facts("", "", true, false, false), false},
                      DrawingCase{"NoDeviceAtAll", Facts("", "", false, true, true), true},
                      DrawingCase{"XvfbOrRemoteXWithoutDri", Facts("", "", true, true, false), true},
                      DrawingCase{"MesaToldToDrawInSoftware", Facts("1", "", true, true, true), true},
                      DrawingCase{"MesaToldNotTo", Facts("0", "", true, true, true), false},
                      DrawingCase{"Llvmpipe", Facts("", "llvmpipe", true, true, true), true},
                      DrawingCase{"Softpipe", Facts("", "softpipe", true, false, false), true},
                      DrawingCase{"AHardwareGalliumDriver", Facts("", "radeonsi", true, true, true), false}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return info.param.name; });

// The player's own choice stands; where there is no card (as on this test's
// machines, or under LIBGL_ALWAYS_SOFTWARE) SDL is asked for its software renderer.
TEST(RendererChoice, AsksForTheSoftwareRendererUnlessThePlayerChoseOne) {
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    // An empty answer means nothing was imposed, and the player's variable is left as it was.
    EXPECT_EQ(ChooseRenderer(), "");
    EXPECT_STREQ(std::getenv("SDL_RENDER_DRIVER"), "opengl");

    // Must go first, or the driver set above would again count as the player's choice.
    unsetenv("SDL_RENDER_DRIVER");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_EQ(ChooseRenderer(), "software");
    EXPECT_STREQ(std::getenv("SDL_RENDER_DRIVER"), "software");
    EXPECT_STREQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), "0");
    // The environment belongs to the whole process, so later tests would inherit these settings.
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
}
