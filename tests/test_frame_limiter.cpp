// test_frame_limiter.cpp -- the frame limit: how long the loop sleeps, and the setting that sets it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_limiter.h"
#include "tests/support/game_test.h"

namespace {
// A clock the test moves by hand; every sleep moves it by the time slept.
std::uint64_t g_nowUs = 0;
std::vector<Uint32> g_sleeps;
std::uint64_t Now() { return g_nowUs; }
void Sleep(Uint32 ms) {
    g_sleeps.push_back(ms);
    g_nowUs += ms * 1000ull;
}

struct LimitCase {
    const char* name;
    int limit;
    std::vector<std::uint64_t> frameWorkUs;  // what each frame costs before its wait
    std::vector<Uint32> sleeps;              // the sleeps the limiter asks for, in order
};

class FrameLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    void SetUp() override {
        g_nowUs = 5000000;
        g_sleeps.clear();
    }
};
}  // namespace

TEST_P(FrameLimitTest, SleepsTheWholeMillisecondsLeftOfTheFrameAndNeverMore) {
    const LimitCase& c = GetParam();
    FrameLimiter limiter;
    limiter.SetClockForTest(Now, Sleep);
    limiter.SetLimit(c.limit);
    for (std::uint64_t work : c.frameWorkUs) {
        g_nowUs += work;
        limiter.WaitForNextFrame();
    }
    EXPECT_EQ(g_sleeps, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FrameLimitTest,
    ::testing::Values(
        // The first frame sets the beat; a 60 fps frame is 16 666 us, and the
        // fractions of a millisecond left unslept carry over to later frames.
        LimitCase{"SixtyWithQuickFrames", 60, {1000, 1000, 1000}, {16, 16, 15}},
        // 144 fps: 6 944 us a frame.
        LimitCase{"OneFortyFour", 144, {2000, 2000}, {6, 5}},
        // A frame that took longer than its share is followed by the next at
        // once, and the beat starts again from there: no burst to catch up.
        LimitCase{"ASlowFrameIsNotMadeUpFor", 60, {1000, 40000, 1000, 1000}, {16, 15, 16}},
        // Less than a millisecond left: no sleep at all rather than too long a one.
        LimitCase{"UnderAMillisecondLeftIsNotSlept", 60, {1000, 16500}, {16}},
        LimitCase{"NoLimit", 0, {1000, 1000}, {}},
        LimitCase{"ANegativeLimitIsNoLimit", -30, {1000, 1000}, {}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(FrameLimitSettingTest, TheLimitIsKeptAsSet) {
    FrameLimiter limiter;
    EXPECT_EQ(limiter.Limit(), 0) << "no limit unless the settings ask";
    limiter.SetLimit(120);
    EXPECT_EQ(limiter.Limit(), 120);
    limiter.SetLimit(100000);
    EXPECT_EQ(limiter.Limit(), 1000) << "beyond a thousand the period would round to nothing";
}

// The real loop waits between frames, never after the last one.
namespace {
class CountdownMode : public Mode {
public:
    explicit CountdownMode(int frames) : left_(frames) {}
    Mode* Update(SDL_Surface*, int) override { return --left_ > 0 ? this : nullptr; }

private:
    int left_;
};
}  // namespace

class FrameLimitLoopTest : public GameTest {};

TEST_F(FrameLimitLoopTest, TheLoopSleepsBetweenItsFrames) {
    g_nowUs = 5000000;
    g_sleeps.clear();
    CountdownMode mode(4);
    StartMode(&mode);
    loop.limiter.SetClockForTest(Now, Sleep);
    loop.limiter.SetLimit(50);  // 20 ms a frame; the fake clock stands still while the frames run
    loop.Run();
    EXPECT_EQ(g_mode, nullptr);
    EXPECT_EQ(g_sleeps, (std::vector<Uint32>{20, 20, 20}));
}
