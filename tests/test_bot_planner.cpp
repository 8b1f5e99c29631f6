// test_bot_planner.cpp -- the bot's decisions on small hand-drawn scenes: when it eats, waits, pulls back or dashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/planner.h"
#include "bot/sight.h"

namespace {
constexpr int kAntStepMs = 500;
constexpr int kFrameMs = 16;

// A scene: rows drawn from the top of the map (the rest is dirt) and the tongue
// from the root. 'T' cells in the rows are only a reminder; the path decides.
struct Scene {
    const char* name;
    std::vector<std::string> rows;
    std::vector<MapCell> tongue;
    Uint32 decideAtMs;      // since the stage (and the ants' clock) began
    bool steel;
    SDLKey expected;
};

Sight Draw(const Scene& scene, Uint32 now) {
    Sight s;
    for (int i = 0; i < kMapCells; ++i) s.cells[i] = Dirt;
    for (size_t row = 0; row < scene.rows.size(); ++row) {
        for (size_t col = 0; col < scene.rows[row].size(); ++col) {
            int code = LegendIndex(scene.rows[row][col] == 'T' ? ' ' : scene.rows[row][col]);
            s.cells[row * kMapWidth + col] = static_cast<TileCode>(code);
        }
    }
    for (const MapCell& c : scene.tongue) s.cells[c.y * kMapWidth + c.x] = Tongue;
    s.tongue = scene.tongue;
    s.lives = 5;
    s.icon[SteelTongue] = s.steady[SteelTongue] = scene.steel;
    s.now = now;
    return s;
}

std::vector<MapCell> Down(int rows) {
    std::vector<MapCell> path;
    for (int y = 0; y <= rows; ++y) path.push_back({24, y});
    return path;
}

const std::string kDirt(50, 'X');
std::string Row(int col, const std::string& open) {
    std::string row = kDirt;
    row.replace(col, open.size(), open);
    return row;
}

// A shaft from the root down to the queen on rows depth and depth + 1, with
// a pocket beside its second cell; pocket is what that pocket holds.
std::vector<std::string> ShaftWithPocket(const std::string& pocket, int depth = 10) {
    std::vector<std::string> rows(depth, Row(24, " "));
    rows[1] = Row(24 - static_cast<int>(pocket.size()), pocket + " ");
    rows.push_back(Row(24, "QQ"));
    rows.push_back(Row(24, "QQ"));
    return rows;
}

const Scene kScenes[] = {
    {"EatsTheQueenBesideTheHeadWhateverBites",
     {Row(24, " "), Row(24, " "), Row(23, "a QQ"), Row(26, "QQ")}, Down(2), 480, false, SDLK_RIGHT},
    {"EatsTheAntJustAhead", {Row(24, " "), Row(24, " "), Row(24, "a"), Row(24, " "), Row(24, "QQ"), Row(24, "QQ")},
     Down(1), 0, false, SDLK_DOWN},
    {"GoesForTheQueenDownAnEmptyShaft", ShaftWithPocket("  "), Down(0), 0, false, SDLK_DOWN},
    // An ant beside the tongue, its step due any moment: pull back.
    {"PullsBackFromAnAntAtItsSide", ShaftWithPocket(" a"), Down(8), 470, false, SDLK_SPACE},
    // The same ant while Steel Tongue shines steady: carry on down.
    {"KeepsGoingUnderSteel", ShaftWithPocket(" a"), Down(8), 470, true, SDLK_DOWN},
    // The ant two cells off, a beat and a half away: there is time to go on.
    {"GoesOnWhileThereIsTimeToPullBack", ShaftWithPocket("a "), Down(3), 0, false, SDLK_DOWN},
    // Too far out to pull back in time, but the queen is two steps on and no
    // ant can bite before she is eaten: run for her.
    {"RunsForTheQueenBeforeAnyBite", ShaftWithPocket("a "), Down(8), 470, false, SDLK_DOWN},
};

class BotPlannerScene : public ::testing::TestWithParam<Scene> {};

TEST_P(BotPlannerScene, HoldsTheKeyAPlayerWould) {
    const Scene& scene = GetParam();
    Planner planner;
    planner.Begin(Draw(scene, 0), kAntStepMs, kFrameMs);
    bool tapComment = true;
    SDLKey key = planner.Decide(Draw(scene, scene.decideAtMs), tapComment);
    EXPECT_FALSE(tapComment);
    EXPECT_EQ(key, scene.expected) << SDL_GetKeyName(key) << " instead of " << SDL_GetKeyName(scene.expected);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BotPlannerScene, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BotPlanner, ClosesACommentBoxWithSpace) {
    Scene scene = kScenes[2];
    Planner planner;
    planner.Begin(Draw(scene, 0), kAntStepMs, kFrameMs);
    Sight s = Draw(scene, 100);
    s.commentShowing = true;
    bool tapComment = false;
    EXPECT_EQ(planner.Decide(s, tapComment), SDLK_SPACE);
    EXPECT_TRUE(tapComment);
}

// The ants' beat is read off the map: an ant seen stepping restarts the count.
TEST(BotPlanner, TakesTheAntsBeatFromWhatMoves) {
    Scene before = {"", ShaftWithPocket("a  ", 26), Down(13), 0, false, SDLK_UNKNOWN};
    Scene after = {"", ShaftWithPocket(" a ", 26), Down(13), 0, false, SDLK_UNKNOWN};
    bool tap = false;
    // Two cells from the tongue's side 300 ms in, standing there since the
    // start: its next step may come at 484 ms and the bite one beat later, too
    // soon to pull fourteen cells back, so it does not go on down.
    Planner unseen;
    unseen.Begin(Draw(after, 0), kAntStepMs, kFrameMs);
    EXPECT_NE(unseen.Decide(Draw(after, 300), tap), SDLK_DOWN);
    // Seen stepping there at 300 ms, it cannot bite before 1284 ms: on down.
    Planner watching;
    watching.Begin(Draw(before, 0), kAntStepMs, kFrameMs);
    watching.Decide(Draw(before, 284), tap);
    EXPECT_EQ(watching.Decide(Draw(after, 300), tap), SDLK_DOWN);
}
}  // namespace
