// test_long_game.cpp -- a whole game walked through every stage: band, music, summaries, codes, the end.
#include "play_fixture.h"

#include <set>
#include <string>

#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "playfield/hud.h"
#include "rules/stages.h"
#include "screens/end_game_mode.h"
#include "screens/stage_summary_mode.h"

namespace {
std::string SceneMusicFile(int scene) { return "sound/sndScene" + std::to_string(scene) + ".ogg"; }
const std::string kBonusMusic = "sound/sndSceneBonus.ogg";
}  // namespace

class LongGameTest : public PlayTest, public ::testing::WithParamInterface<GameType> {
protected:
    // Pixels of the summary's right-hand block (where a continue code goes)
    // that differ from its background picture.
    int CodeBlockPixels() const {
        const Image* background = GetImage("summaryback.png");
        SDL_Surface* s = background->surface;
        int changed = 0;
        SDL_LockSurface(s);
        for (int y = 172; y < 172 + 18 + 24; ++y)
            for (int x = 574 - 150; x < 574 + 150; ++x) {
                Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
                Uint32 value = 0;
                for (int i = 0; i < s->format->BytesPerPixel; ++i) value |= Uint32(p[i]) << (8 * i);
                Uint8 r, g, b;
                SDL_GetRGB(value, s->format, &r, &g, &b);
                changed += Pixel(x, y) != ((Uint32(r) << 16) | (Uint32(g) << 8) | b);
            }
        SDL_UnlockSurface(s);
        return changed;
    }
};

TEST_P(LongGameTest, EveryStageShowsItsSceneAndStageAndPlaysItsMusicToTheWonEnd) {
    GetGameMode()->NewGame(g_screen, 1, GetParam());
    StartMode(GetGameMode());
    RunFrames(1);
    std::set<int> scenesPlayed;
    for (int n = 1; n <= LastStage; ++n) {
        SCOPED_TRACE("stage " + std::to_string(n));
        ASSERT_EQ(g_mode, GetGameMode());
        ASSERT_EQ(record().stage, n);
        int scene = SceneOfStage(n);
        EXPECT_EQ(play().sceneNumber, scene);
        EXPECT_EQ(GetHudLabels().sceneBox.Text(), "Scene " + std::to_string(scene));
        EXPECT_EQ(GetHudLabels().stageBox.Text(), "Stage " + std::to_string(PositionInScene(n)));

        // A section's last stage has the bonus music unless it opens a scene;
        // every other stage plays its scene's music, whatever came before it.
        bool opensScene = n == 1 || scene != SceneOfStage(n - 1);
        EXPECT_EQ(sound.music, n % 5 == 0 && !opensScene ? kBonusMusic : SceneMusicFile(scene)) << sound.Joined();
        if (sound.music == SceneMusicFile(scene)) scenesPlayed.insert(scene);

        // Won as by eating the queen: the summary follows, or after the last stage the end.
        record().stage += 1;
        play().stageComplete = true;
        sound.Clear();
        RunFrames(2);
        if (n == LastStage) break;
        ASSERT_EQ(g_mode, GetStageSummaryMode());
        RunFor(600);
        bool codeShown = n % 5 == 0 && SectionOfStage(n) <= 8;
        if (codeShown) {
            EXPECT_GT(CodeBlockPixels(), 100) << "no code after stage " << n;
        } else {
            EXPECT_EQ(CodeBlockPixels(), 0) << "a code after stage " << n;
        }
        TapKey(SDLK_SPACE);
        RunFrames(1);
    }
    ASSERT_EQ(g_mode, GetEndGameMode());
    EXPECT_TRUE(record().won);
    EXPECT_EQ(record().stage, LastStage) << "the highest stage of a won game";
    EXPECT_TRUE(sound.Contains("music sound/sndWinGame.ogg loop")) << sound.Joined();
    EXPECT_EQ(scenesPlayed.size(), 10u) << "every scene's music was heard";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, LongGameTest, ::testing::Values(GameEasy, GameNormal),
                         [](const ::testing::TestParamInfo<GameType>& info) {
                             return std::string(info.param == GameEasy ? "Easy" : "Normal");
                         });
