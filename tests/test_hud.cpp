// test_hud.cpp -- the top band's labels and icons, and the pause and comment boxes.
#include "play_fixture.h"

#include <vector>

#include "playfield/hud.h"
#include "playfield/map_renderer.h"

namespace {
// Fixture for tests that read the drawn screen: a GameNormal game is already running when a test
// body starts, so the band's labels hold their starting values. The two helpers look at the screen
// itself, which shows whether drawing and erasing really happened.
class HudTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        StartGame(GameNormal);
    }
    // Rows are the outer loop, so pixel (i, j) lands at index (j - y) * w + (i - x). The box tests
    // depend on this order when they look up before[j * 800 + i] in a grab of the whole screen.
    std::vector<Uint32> Grab(int x, int y, int w, int h) const {
        std::vector<Uint32> pixels;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) pixels.push_back(Pixel(i, j));
        return pixels;
    }
    // The same x and y serve for the screen and for the picture, so this holds only where the
    // scene lies bare at its own place.
    bool ShowsScene(int x, int y, int w, int h) const {
        return RegionMatches(x, y, CurrentScenePicture(), x, y, w, h);
    }
};

TEST_F(HudTest, TheBandShowsSceneStageScoreLivesAndTime) {
    HudLabels& hud = GetHudLabels();
    EXPECT_EQ(hud.sceneBox.Text(), "Scene 1");
    EXPECT_EQ(hud.stageBox.Text(), "Stage 1");
    EXPECT_EQ(hud.scoreBox.Text(), "  Score 0");
    EXPECT_EQ(hud.livesBox.Text(), "Lives 5");
    EXPECT_EQ(hud.bonusBox.Text(), "Bonus Timer 26");
    EXPECT_EQ(hud.sceneBox.X(), 6);
    EXPECT_EQ(hud.stageBox.X(), 110);
    EXPECT_EQ(hud.scoreBox.X(), 205);
    EXPECT_EQ(hud.livesBox.X(), 330);
    EXPECT_EQ(hud.bonusBox.X(), 430);
    // The texts could be right with nothing drawn, so the score's rectangle must also differ from
    // the bare scene.
    EXPECT_FALSE(ShowsScene(hud.scoreBox.X(), 0, hud.scoreBox.Width(), hud.scoreBox.Height()));
}

TEST_F(HudTest, TheStageLabelCountsWithinItsScene) {
    // Scenes are four stages long: 1-4, 5-8, ... 37-40, then 41-44 in the first scene again.
    const struct {
        // Stage 6 is the second stage of its scene, (6 - 1) % 4 + 1 = 2, and stage 50 gives 49 % 4
        // + 1 = 2. The rows from 41 on check that the count carries on past the last scene.
        int stage, shown;
    } cases[] = {{1, 1}, {4, 4}, {5, 1}, {6, 2}, {8, 4}, {9, 1}, {10, 2}, {11, 3}, {36, 4},
                 {37, 1}, {40, 4}, {41, 1}, {45, 1}, {49, 1}, {50, 2}};
    for (const auto& c : cases) EXPECT_EQ(HudStageNumber(c.stage), c.shown) << c.stage;
}

TEST_F(HudTest, AShorterTextLeavesNoTraceOfTheLongerOne) {
    TextLabel& score = GetHudLabels().scoreBox;
    score.SetText(g_screen, 205, 0, "  Score 8888");
    int longWidth = score.Width();
    score.SetText(g_screen, 205, 0, "  Score 1");
    int shortWidth = score.Width();
    ASSERT_LT(shortWidth, longWidth);
    // Only the strip that the longer text covered and the shorter one does not is compared. The
    // assertion above keeps this strip from being empty, which would match without proving
    // anything.
    EXPECT_TRUE(ShowsScene(205 + shortWidth, 0, longWidth - shortWidth, score.Height()));
}

TEST_F(HudTest, UnderOneSecondTheBonusLabelIsGone) {
    // One millisecond short of a whole second, the largest value for which the label must vanish.
    play().bonusTimer = 999;
    UpdateBonusBox(g_screen, CurrentHudValues(Game()).bonusSeconds);
    TextLabel& bonus = GetHudLabels().bonusBox;
    EXPECT_EQ(bonus.Width(), 0);
    EXPECT_TRUE(bonus.Text().empty());
    // The label's width is 0 by now, so the strip where it used to stand is given in fixed
    // numbers.
    EXPECT_TRUE(ShowsScene(430, 0, 130, 20));
}

TEST_F(HudTest, TheBonusLabelFollowsTheWholeSeconds) {
    // Just above two seconds: a single frame longer than 10 ms brings the timer below 2000, and
    // the label must drop to 1.
    play().bonusTimer = 2010;
    RunFrames(1);
    EXPECT_EQ(GetHudLabels().bonusBox.Text(), "Bonus Timer 1") << "shows 1 in the last second";
    RunFor(1000);
    EXPECT_EQ(play().bonusTimer, 0);
    EXPECT_TRUE(GetHudLabels().bonusBox.Text().empty());
}

TEST_F(HudTest, RestoringARectangleRepairsALabelInsideItOnly) {
    TextLabel overlapping;  // reaches into the first icon's square
    overlapping.SetText(g_screen, 540, 8, "overlapping label");
    // The label must reach more than 8 pixels into the square, or the redraws below would have no
    // label to repair or leave out.
    ASSERT_GT(overlapping.X() + overlapping.Width(), IconX(0) + 8);
    // Grabbed with the extra label already drawn, since the first redraw has to bring back exactly
    // this state.
    std::vector<Uint32> band = Grab(0, 0, 800, 60);
    std::vector<Uint32> leftOfIcon = Grab(0, 0, IconX(0), 60);
    RedrawPlayfieldRect(g_screen, IconX(0), kIconY, 32, 32, nullptr, true);
    EXPECT_EQ(Grab(0, 0, 800, 60), band) << "the label is drawn again within the square, nothing else changes";
    // The last argument decides whether labels are drawn again over the restored scene; with false
    // the square loses its part of the label.
    RedrawPlayfieldRect(g_screen, IconX(0), kIconY, 32, 32, nullptr, false);
    EXPECT_TRUE(ShowsScene(IconX(0), kIconY, 32, 32)) << "without the labels only the scene is there";
    EXPECT_EQ(Grab(0, 0, IconX(0), 60), leftOfIcon) << "the part outside the square stays drawn";
}

TEST_F(HudTest, ErasingALabelRepairsTheLabelsItOverlaps) {
    TextLabel over;
    over.SetText(g_screen, 200, 4, "WWWWWWWWWWWWWWWWWWWWWW");  // across the score and the lives
    over.Erase(g_screen);
    std::vector<Uint32> withoutIt = Grab(0, 0, 800, 40);
    over.SetText(g_screen, 200, 4, "WWWWWWWWWWWWWWWWWWWWWW");
    // Without this check the last comparison would also pass if the second SetText drew nothing.
    EXPECT_NE(Grab(0, 0, 800, 40), withoutIt);
    over.Erase(g_screen);
    EXPECT_EQ(Grab(0, 0, 800, 40), withoutIt) << "score and lives are whole again where the erased text lay";
}

TEST_F(HudTest, ThePauseBoxClosesWithoutTrace) {
    std::vector<Uint32> before = Grab(0, 0, 800, 600);
    TapKey(SDLK_p);
    RunFrames(2);
    // Read while the box is open; the rectangle is needed again after the box has closed.
    SDL_Rect box = MessageBoxRect();
    EXPECT_EQ(box.x, (800 - messageBoxPicture.Width()) / 2);
    EXPECT_EQ(box.y, (600 - messageBoxPicture.Height()) / 2);
    EXPECT_NE(Grab(0, 0, 800, 600), before);
    TapKey(SDLK_p);
    RunFrames(1);
    // Cuts the box's rectangle out of the earlier full grab, row by row as Grab does, so the two
    // vectors line up. Pixels outside the box are not compared.
    EXPECT_EQ(Grab(box.x, box.y, box.w, box.h), [&] {
        std::vector<Uint32> inside;
        for (int j = box.y; j < box.y + box.h; ++j)
            for (int i = box.x; i < box.x + box.w; ++i) inside.push_back(before[j * 800 + i]);
        return inside;
    }());
}

TEST_F(HudTest, ACommentBoxShowsItsTextAndThePrompt) {
    // The gap in the top row lies at column 4, right above the '1', so steering down leads onto
    // the comment's cell.
    UseMap({"XXXX XXXX", "XXXX1XXXX"});
    Game().comments = {"Hello there"};
    std::vector<Uint32> before = Grab(0, 0, 800, 600);
    Hold(SDLK_DOWN, 3);
    SDL_Rect box = MessageBoxRect();
    // An empty rectangle would leave the loops at the end with nothing to compare.
    ASSERT_GT(box.w, 0);
    EXPECT_FALSE(RegionMatches(box.x, box.y, messageBoxPicture, 0, 0, box.w, box.h, true)) << "text on the box";
    ReleaseKey(SDLK_DOWN);
    TapKey(SDLK_SPACE);
    RunFrames(1);
    EXPECT_FALSE(play().commentShowing);
    // ASSERT_EQ stops at the first wrong pixel, so a box left standing gives one message and not
    // thousands.
    for (int j = box.y; j < box.y + box.h; ++j)
        for (int i = box.x; i < box.x + box.w; ++i) ASSERT_EQ(Pixel(i, j), before[j * 800 + i]) << i << ", " << j;
}
}  // namespace
