// test_menu.cpp -- the menus: selection rules, mouse and keys, commands, the pointer glide, music.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/mode_switch.h"
#include "app/screens/menu_mode.h"
#include "app/screens/menu_tables.h"
#include "app/startup.h"
#include "core/clock.h"
#include "gfx/dirty_region.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"
#include "screens/continue_code_mode.h"
#include "core/extra_texts.h"
#include "screens/credits_mode.h"
#include "screens/editor_mode.h"
#include "screens/user_levels_mode.h"
#include "screens/high_score_mode.h"
#include "screens/instructions_mode.h"
#include "tests/support/game_test.h"

namespace {
// Item indices of the two built-in menus.
enum MainItem {
    // The values index the menu's item table, so an item added or moved there must be moved here
    // as well. The logo holds index 0 although it cannot be selected.
    MainLogo, MainTutorial, MainNewGame, MainContinueCode, MainHighScores, MainCredits, MainInstructions, MainQuit,
    MainEditor, MainUserLevels
};
// Index 0 is a label that the selection skips.
enum GameItem { GameLabel, GameEasyItem, GameNormalItem, GameBack };
}  // namespace

// Drives the menu mode through the real frame loop and checks its selection, its stack of open
// menus, the mode it hands over to and the sounds it asks for. Tests send keys or the mouse, or
// call RunCommand directly when just the command matters. Positions come from the menu's own
// tables and ItemBox, so a new layout need not break them. Time comes from a fake clock, which
// makes the pointer's glide exact.
class MenuTest : public GameTest {
protected:
    MenuMode* menu = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        // Must be set before StartMode: entering the menu with the flag off would fade the effects
        // and start the music.
        g_titleMusicOn = true;  // start-up has started the title music
        menu = GetMenuMode();
        StartMode(menu);
        RunFrames(1);
        sound.Clear();
    }

    void Keys(const std::vector<SDLKey>& keys) {
        // All keys are handled in one frame, so each has to act on what the one before it did,
        // even when that opened another menu.
        for (SDLKey key : keys) TapKey(key);
        RunFrames(1);
    }

    // A point inside the item's box, and its centre.
    void CentreOf(int index, int& x, int& y) const {
        x = menu->Current().items[index].centreX;
        y = menu->Current().items[index].centreY;
    }

    void Click(int x, int y) {
        MoveMouse(x, y);
        // Press and release come in separate frames, so the loop sees the button held in between
        // and does not take it for a quick click.
        MouseButton(SDL_BUTTON_LEFT, true);
        RunFrames(1);
        MouseButton(SDL_BUTTON_LEFT, false);
        RunFrames(1);
    }

    // Straight-line distance left to glide; it is zero only when both coordinates have arrived.
    float Distance() const {
        return std::hypot(menu->TargetX() - menu->PointerX(), menu->TargetY() - menu->PointerY());
    }
};

// ---- selection -------------------------------------------------------------

TEST_F(MenuTest, OpensOnTheMainMenuWithTutorialSelectedAndThePointerAlreadyThere) {
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    EXPECT_EQ(menu->Selected(), MainTutorial);
    EXPECT_EQ(menu->StackDepth(), 0);
    int x, y;
    menu->PointerTarget(MainTutorial, x, y);
    // Opening places the pointer at once; only later changes of selection make it glide.
    EXPECT_EQ(menu->PointerX(), x);
    EXPECT_EQ(menu->PointerY(), y);
    // The pointer sits left of the item, vertically centred on it.
    int left, top, width, height;
    menu->ItemBox(MainTutorial, left, top, width, height);
    const Image* pointer = GetImage("menuicon.png");
    EXPECT_LT(x + pointer->Width(), left);
    // The target is the pointer's top left corner, so half its height is added to get its middle.
    // One pixel is allowed for rounding.
    EXPECT_NEAR(y + pointer->Height() / 2.0, menu->Current().items[MainTutorial].centreY, 1.0);
}

struct KeyCase {
    const char* name;
    std::vector<SDLKey> keys;
    // The menu open at the end; selected counts within this menu, not within the one the keys
    // began in.
    const char* menuName;
    int selected;
    // Number of menus waiting below the open one: 0 on the main menu, 1 on the difficulty menu.
    int stackDepth;
};

class MenuKeyTest : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyTest, ArrowsWrapOverLabelsAndMenusOpenAndClose) {
    const KeyCase& c = GetParam();
    Keys(c.keys);
    EXPECT_STREQ(menu->Current().name, c.menuName);
    EXPECT_EQ(menu->Selected(), c.selected);
    EXPECT_EQ(menu->StackDepth(), c.stackDepth);
    // Every arrow press plays the next eat sound.
    int arrows = 0;
    // The comparison adds 1 for an arrow and 0 for any other key. Down, Return, Up, Up makes
    // three, so Return must not play an eat sound.
    for (SDLKey key : c.keys) arrows += key == SDLK_UP || key == SDLK_DOWN;
    // Counted by prefix because the sound's name goes on after "sndEatAnt" and changes from press
    // to press.
    EXPECT_EQ(sound.CountPrefix("play sound/sndEatAnt"), arrows) << sound.Joined();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeyTest,
    ::testing::Values(
        KeyCase{"DownGoesToNewGame", {SDLK_DOWN}, "MAINMENU", MainNewGame, 0},
        KeyCase{"TheContinueCodeFollowsNewGame", {SDLK_DOWN, SDLK_DOWN}, "MAINMENU", MainContinueCode, 0},
        KeyCase{"SevenUpsFromTutorialReachTheContinueCode",
                {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP}, "MAINMENU", MainContinueCode, 0},
        KeyCase{"UpWrapsOverTheLogoToMyLevels", {SDLK_UP}, "MAINMENU", MainUserLevels, 0},
        KeyCase{"TwoUpsReachTheLevelEditor", {SDLK_UP, SDLK_UP}, "MAINMENU", MainEditor, 0},
        KeyCase{"ThreeUpsReachQuit", {SDLK_UP, SDLK_UP, SDLK_UP}, "MAINMENU", MainQuit, 0},
        KeyCase{"DownFromMyLevelsWrapsToTutorial", {SDLK_UP, SDLK_DOWN}, "MAINMENU", MainTutorial, 0},
        KeyCase{"NewGameOpensTheDifficultyMenuOnNormal", {SDLK_DOWN, SDLK_RETURN}, "GAMEMENU", GameNormalItem, 1},
        KeyCase{"KeypadEnterWorksLikeReturn", {SDLK_DOWN, SDLK_KP_ENTER}, "GAMEMENU", GameNormalItem, 1},
        KeyCase{"UpFromEasyWrapsOverTheLabel", {SDLK_DOWN, SDLK_RETURN, SDLK_UP, SDLK_UP}, "GAMEMENU", GameBack, 1},
        KeyCase{"EscapeGoesBackToTheFirstItem",
                {SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE}, "MAINMENU", MainTutorial, 0},
        KeyCase{"MainMenuItemGoesBack", {SDLK_DOWN, SDLK_RETURN, SDLK_DOWN, SDLK_RETURN}, "MAINMENU", MainTutorial, 0},
        KeyCase{"OtherKeysDoNothing", {SDLK_a, SDLK_LEFT, SDLK_SPACE}, "MAINMENU", MainTutorial, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, EscapeOnTheMainMenuEndsTheProgramAndLetsTheTitleMusicGo) {
    Keys({SDLK_ESCAPE});
    // A null mode is how the menu tells the loop to end.
    EXPECT_EQ(g_mode, nullptr);
    EXPECT_TRUE(sound.Contains("stop sound/sndTitle.ogg 1000")) << sound.Joined();
    EXPECT_FALSE(g_titleMusicOn);
}

// ---- the main menu's items ---------------------------------------------------------

TEST_F(MenuTest, TheMainMenuListsItsItemsInOrderWithTheContinueCodeAfterNewGame) {
    const struct {
        int textId;
        const char* command;
    } want[] = {{-1, "NOOP"},           {1, "SYSMODETUTORIAL"}, {3, "GAMEMENU"},       {4, "SYSCONTINUECODE"},
                {5, "SYSHIGHSCORE"},    {6, "SYSCREDITS"},      {2, "SYSINSTRUCTION"}, {7, "SYSQUIT"},
                {kExtraTextIdBase + ExtraLevelEditor, "SYSEDITOR"}, {kExtraTextIdBase + ExtraMyLevels, "SYSUSERLEVELS"}};
    const MenuDef& main = menu->Current();
    // Asserted, since a longer menu would make the loop read past the ten entries of want.
    ASSERT_EQ(main.itemCount, 10);
    for (int i = 0; i < main.itemCount; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(main.items[i].textId, want[i].textId);
        EXPECT_STREQ(main.items[i].command, want[i].command);
        // One column, top to bottom in list order.
        EXPECT_EQ(main.items[i].centreX, 400);
        if (i > 0) {
            EXPECT_GT(main.items[i].centreY, main.items[i - 1].centreY);
        }
    }
    // One entry beyond the count closes the table, marked by its null command; it is not an item.
    EXPECT_EQ(main.items[main.itemCount].command, nullptr);
}

TEST_F(MenuTest, EveryItemBoxAndItsPointerFitOnTheScreenAndBoxesNeverOverlap) {
    const MenuDef& main = menu->Current();
    const Image* pointer = GetImage("menuicon.png");
    for (int i = 0; i < main.itemCount; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        int left, top, width, height;
        menu->ItemBox(i, left, top, width, height);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, 800);
        EXPECT_LE(top + height, 600);
        // Labels and the logo are never selected, so no pointer has to fit beside them.
        if (IsSelectable(main.items[i])) {
            int px, py;
            menu->PointerTarget(i, px, py);
            EXPECT_GE(px, 0);
            EXPECT_LT(px + pointer->Width(), left) << "the pointer stands clear of its item";
        }
        // Starting at i + 1 looks at each pair once and never compares a box with itself.
        for (int j = i + 1; j < main.itemCount; ++j) {
            int l2, t2, w2, h2;
            menu->ItemBox(j, l2, t2, w2, h2);
            // Two boxes are apart if one ends where the other begins, or sooner, on either axis;
            // boxes that merely touch pass.
            bool apart = left + width <= l2 || l2 + w2 <= left || top + height <= t2 || t2 + h2 <= top;
            EXPECT_TRUE(apart) << "items " << i << " and " << j << " overlap";
        }
    }
}

TEST_F(MenuTest, TheMouseFindsEachItemInsideItsOwnBoxOnly) {
    // The long "Enter Continue Code" reaches past its neighbours' ends: beside
    // them, its row still belongs to it and theirs to nothing.
    const MenuDef& main = menu->Current();
    for (int i = 0; i < main.itemCount; ++i) {
        if (!IsSelectable(main.items[i])) continue;
        SCOPED_TRACE("item " + std::to_string(i));
        int left, top, width, height;
        menu->ItemBox(i, left, top, width, height);
        // Two opposite corners, one pixel inside the box, and the centre stand for the whole area.
        const int corners[][2] = {{left + 1, top + 1}, {left + width - 1, top + height - 1},
                                  {main.items[i].centreX, main.items[i].centreY}};
        for (const auto& p : corners) {
            // Puts the selection back on Tutorial, so a point that finds nothing cannot pass on
            // the item found just before.
            menu->ResetSelection();
            MoveMouse(p[0], p[1]);
            RunFrames(1);
            EXPECT_EQ(menu->Selected(), i) << "at " << p[0] << "," << p[1];
        }
    }
    int left, top, width, height;
    menu->ItemBox(MainContinueCode, left, top, width, height);
    int newGameLeft, unused, newGameWidth, newGameHeight;
    menu->ItemBox(MainNewGame, newGameLeft, unused, newGameWidth, newGameHeight);
    // The next check needs this: Continue Code must start further left than New Game, or there is
    // no spot beside New Game that is still within the longer item's width.
    ASSERT_LT(left, newGameLeft);
    menu->ResetSelection();
    // Takes x from the Continue Code box but y from New Game's row, which a search by column alone
    // would get wrong.
    MoveMouse(left + 2, main.items[MainNewGame].centreY);
    RunFrames(1);
    EXPECT_EQ(menu->Selected(), MainTutorial) << "beside New Game is no item";
}

// ---- mouse -----------------------------------------------------------------

TEST_F(MenuTest, HoverSelectsAnItemOnceAndLabelsOrTheLogoNever) {
    int x, y;
    CentreOf(MainLogo, x, y);
    MoveMouse(x, y);
    RunFrames(1);
    EXPECT_EQ(menu->Selected(), MainTutorial);

    CentreOf(MainCredits, x, y);
    MoveMouse(x, y);
    MoveMouse(x + 2, y);  // still on the same item
    RunFrames(1);
    EXPECT_EQ(menu->Selected(), MainCredits);
    // Two motions over one item make one sound, as it marks a change of selection and not each
    // movement.
    EXPECT_EQ(sound.Count("play sound/sndMouseEnter.wav"), 1) << sound.Joined();

    MoveMouse(5, 5);  // over nothing: the selection stays
    RunFrames(1);
    EXPECT_EQ(menu->Selected(), MainCredits);

    menu->RunCommand(g_screen, "GAMEMENU");
    CentreOf(GameLabel, x, y);
    MoveMouse(x, y);
    RunFrames(1);
    // Normal is what the menu opens with, so the label took neither the selection nor cleared it.
    EXPECT_EQ(menu->Selected(), GameNormalItem);
}

TEST_F(MenuTest, TheItemBoxEdgeCountsAsInside) {
    int left, top, width, height;
    menu->ItemBox(MainCredits, left, top, width, height);
    int cx, cy;
    CentreOf(MainCredits, cx, cy);
    // Rounded down, so the point stays inside for odd widths: a width of 101 gives 50, and twice
    // 50 is within 101.
    int half = width / 2;  // 2 * |x - cx| <= width
    MoveMouse(cx - half, cy);
    RunFrames(1);
    EXPECT_EQ(menu->Selected(), MainCredits);
    // Takes the selection off Credits first; otherwise the last check could not tell a hit from a
    // selection that had merely stayed.
    menu->MoveSelection(+1);
    // The first pixel surely outside for either parity: width 100 gives an offset of 51, twice
    // that being 102, and width 101 gives 52, twice that being 104.
    MoveMouse(cx + half + 1 + (width % 2), cy);
    RunFrames(1);
    EXPECT_NE(menu->Selected(), MainCredits);
}

struct ClickCase {
    int item;
    // A function rather than a pointer, so the mode is asked for when the test runs and not while
    // the table of cases is being built.
    Mode* (*expected)();
};

class MenuClickTest : public MenuTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MenuClickTest, ClickingAnItemCarriesOutItsCommand) {
    int x, y;
    CentreOf(GetParam().item, x, y);
    Click(x, y);
    // Quit expects a null mode, the others the screen they open.
    EXPECT_EQ(g_mode, GetParam().expected());
    EXPECT_EQ(sound.Count("play sound/sndMouseClick.wav"), 1) << sound.Joined();
}

INSTANTIATE_TEST_SUITE_P(Items, MenuClickTest,
                         ::testing::Values(ClickCase{MainContinueCode,
                                                     [] { return static_cast<Mode*>(GetContinueCodeMode()); }},
                                           ClickCase{MainHighScores, [] { return static_cast<Mode*>(GetHighScoreMode()); }},
                                           ClickCase{MainCredits, [] { return static_cast<Mode*>(GetCreditsMode()); }},
                                           ClickCase{MainInstructions,
                                                     [] { return static_cast<Mode*>(GetInstructionsMode()); }},
                                           ClickCase{MainQuit, [] { return static_cast<Mode*>(nullptr); }},
                                           ClickCase{MainEditor, [] { return static_cast<Mode*>(GetEditorMode()); }},
                                           ClickCase{MainUserLevels,
                                                     [] { return static_cast<Mode*>(GetUserLevelsMode()); }}));

TEST_F(MenuTest, ClickingTheLogoDoesNothing) {
    int x, y;
    CentreOf(MainLogo, x, y);
    Click(x, y);
    EXPECT_EQ(g_mode, menu);
    EXPECT_EQ(menu->Selected(), MainTutorial);
    // Neither the hover nor the click sound may play, which the common prefix covers in one check.
    EXPECT_EQ(sound.CountPrefix("play "), 0) << sound.Joined();
}

TEST_F(MenuTest, InstructionsComeBackToTheMenu) {
    int x, y;
    CentreOf(MainInstructions, x, y);
    Click(x, y);
    ASSERT_EQ(g_mode, GetInstructionsMode());
    Keys({SDLK_a});
    EXPECT_EQ(g_mode, menu);
}

// ---- commands --------------------------------------------------------------

TEST_F(MenuTest, CommandsIgnoreLetterCase) {
    // RunCommand returns the mode to go on with. Opening or closing a menu stays within the menu
    // mode, so it returns the menu itself. Calling it directly does not switch g_mode, which lets
    // the later commands run on the same menu.
    EXPECT_EQ(menu->RunCommand(g_screen, "gameMenu"), menu);
    EXPECT_STREQ(menu->Current().name, "GAMEMENU");
    EXPECT_EQ(menu->RunCommand(g_screen, "sysMenuPop"), menu);
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    EXPECT_EQ(menu->RunCommand(g_screen, "SysCredits"), GetCreditsMode());
    EXPECT_EQ(menu->RunCommand(g_screen, "noop"), menu);
    EXPECT_EQ(menu->RunCommand(g_screen, "sysquit"), nullptr);
}

TEST_F(MenuTest, AnUnknownCommandIsReportedAndChangesNothing) {
    ::testing::internal::CaptureStderr();
    // The call has to come between the capture's start and its end, or the message would go to the
    // real stderr.
    EXPECT_EQ(menu->RunCommand(g_screen, "SYSFROBNICATE"), menu);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unrecognized command: 'SYSFROBNICATE'\n");
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    EXPECT_EQ(menu->Selected(), MainTutorial);
}

TEST_F(MenuTest, PoppingTheMainMenuDoesNothing) {
    // With nothing below it the main menu stays open, so the stack can never go below empty.
    EXPECT_EQ(menu->RunCommand(g_screen, "SYSMENUPOP"), menu);
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    EXPECT_EQ(menu->StackDepth(), 0);
}

TEST_F(MenuTest, AMenuItemWithALowerCaseQuitEndsTheProgram) {
    // Static, so the tables outlive the test: the menu object comes from GetMenuMode and may still
    // refer to them afterwards.
    static const MenuItem items[] = {
        {400, 300, nullptr, 7, "sysquit"},
        {0, 0, nullptr, -1, nullptr},
    };
    // The count of 1 leaves out the closing entry with the null command.
    static const MenuDef quitMenu = {"QUITMENU", items, 1, "menuback.png", 0};
    menu->ShowMenu(quitMenu);
    Keys({SDLK_RETURN});
    EXPECT_EQ(g_mode, nullptr);
}

// ---- starting games ----------------------------------------------------------

class MenuGameTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        LoadPlayfieldGraphics();  // as start-up does before the first screen
    }
};

TEST_F(MenuGameTest, StartingAnEasyGameClosesTheDifficultyMenu) {
    // The difficulty menu opens on Normal, so a single Up gets to Easy.
    Keys({SDLK_DOWN, SDLK_RETURN, SDLK_UP, SDLK_RETURN});  // New Game, Easy
    ASSERT_EQ(g_mode, GetGameMode());
    EXPECT_EQ(GetGameMode()->GetGameType(), GameEasy);
    // The stack is unwound when the game starts, so coming back later lands on the main menu and
    // not on the choice of difficulty.
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    EXPECT_EQ(menu->StackDepth(), 0);
    EXPECT_EQ(menu->Selected(), MainTutorial);
    EXPECT_FALSE(g_titleMusicOn);
}

TEST_F(MenuGameTest, ComingBackFromAGameFadesTheEffectsAndRestartsTheTitleMusic) {
    Keys({SDLK_RETURN});  // Tutorial
    ASSERT_EQ(g_mode, GetGameMode());
    EXPECT_EQ(GetGameMode()->GetGameType(), GameTutorial);
    // Drops the sounds of the game's start, leaving those of the way back.
    sound.Clear();
    Keys({SDLK_ESCAPE});  // the game goes back to the menu
    ASSERT_EQ(g_mode, menu);
    EXPECT_STREQ(menu->Current().name, "MAINMENU");
    int fade = sound.Find("fadeall 1000");
    int music = sound.Find("music sound/sndTitle.ogg loop");
    EXPECT_GE(fade, 0) << sound.Joined();
    // Find gives a position in the log. Being greater than fade, which was just found to be at
    // least 0, also proves that the music line is there.
    EXPECT_GT(music, fade) << sound.Joined();
    EXPECT_TRUE(g_titleMusicOn);
}

TEST_F(MenuTest, TheTitleMusicStartsAgainEvenIfItWasStillPlaying) {
    // Three times Down passes New Game and Continue Code and stops on High Scores.
    Keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});  // High Scores
    ASSERT_EQ(g_mode, GetHighScoreMode());
    sound.Clear();
    Keys({SDLK_ESCAPE});
    ASSERT_EQ(g_mode, menu);
    EXPECT_EQ(sound.Count("music sound/sndTitle.ogg loop"), 1) << sound.Joined();
    // The first visit, with the music already started at start-up, started nothing.
}

// ---- the pointer glide ---------------------------------------------------------

TEST_F(MenuTest, ThePointerGlidesOnePixelPerMillisecondWhateverTheFrameRate) {
    for (int msPerFrame : {5, 16, 40}) {
        SCOPED_TRACE("frames of " + std::to_string(msPerFrame) + " ms");
        // Each rate starts from Tutorial again, so all three cover the same way.
        menu->ResetSelection();
        Keys({SDLK_UP});  // Tutorial to Quit: a long way down
        float start = Distance();
        ASSERT_GT(start, 100.0f);
        float before = Distance();
        RunFrames(3, msPerFrame);
        // One pixel per millisecond: three frames of 16 ms must bring the pointer 48 pixels
        // closer, three of 40 ms 120.
        EXPECT_NEAR(before - Distance(), 3.0f * msPerFrame, 1.0f);
        int framesLeft = 0;
        // The limit of 1000 frames makes a pointer that never arrives a failure instead of an
        // endless loop.
        while (Distance() > 0.0f && framesLeft < 1000) {
            RunFrames(1, msPerFrame);
            ++framesLeft;
        }
        // The key's own frame ran the glide before the key arrived.
        float total = (3 + framesLeft) * static_cast<float>(msPerFrame);
        // The last step is cut short at the target, so the time used can exceed the distance by
        // part of a frame: 230 pixels at 40 ms would take six frames, or 240 ms.
        EXPECT_NEAR(total, start, static_cast<float>(msPerFrame));
        // Compared exactly, although the positions need not be whole numbers on the way: the glide
        // must end on the target and not just near it.
        EXPECT_EQ(menu->PointerX(), menu->TargetX());
        EXPECT_EQ(menu->PointerY(), menu->TargetY());
    }
}

TEST_F(MenuTest, AfterALongPauseThePointerJumpsToItsTarget) {
    menu->MoveSelection(-1);
    // At one pixel per millisecond this allows 5000 pixels, while the diagonal of the 800 by 600
    // screen is 1000, so a single step must arrive.
    AdvanceFakeTicks(5000);  // nothing ran the menu meanwhile
    RunFrames(1);
    EXPECT_EQ(menu->PointerX(), menu->TargetX());
    EXPECT_EQ(menu->PointerY(), menu->TargetY());
}

TEST_F(MenuTest, AGlideFrameRedrawsOnlyAroundThePointer) {
    menu->MoveSelection(-1);
    // Gets the glide under way, so the step measured next is one from the middle of it.
    RunFrames(1);
    ResetDirtyRegion(g_screen);
    AdvanceFakeTicks(16);
    // Called directly rather than through a frame, so the dirty region holds what this one step
    // drew.
    menu->Update(g_screen, 0);
    const DirtyRegion& region = GetDirtyRegion();
    const Image* pointer = GetImage("menuicon.png");
    // The region must cover the pointer's old and new places, which are at most 16 pixels apart
    // after 16 ms; one more is allowed for rounding.
    EXPECT_LE(region.maxX - region.minX, pointer->Width() + 17);
    EXPECT_LE(region.maxY - region.minY, pointer->Height() + 17);
    EXPECT_GT(region.maxX - region.minX, 0);

    // At rest the menu draws nothing at all.
    AdvanceFakeTicks(2000);
    // This call makes the last step and still draws, so the region is emptied after it and not
    // before.
    menu->Update(g_screen, 0);
    ResetDirtyRegion(g_screen);
    AdvanceFakeTicks(16);
    menu->Update(g_screen, 0);
    // A maxX of -1 is the mark of a region nothing has been added to since the reset.
    EXPECT_EQ(GetDirtyRegion().maxX, -1);
}

// ---- music on entering ---------------------------------------------------------

class MenuEnterTest : public GameTest {};

TEST_F(MenuEnterTest, TheFirstVisitAfterStartUpStartsNoMusic) {
    // Set before StartMode, because entering the menu is what looks at the flag.
    g_titleMusicOn = true;
    StartMode(GetMenuMode());
    RunFrames(1);
    EXPECT_EQ(sound.CountPrefix("music "), 0) << sound.Joined();
    EXPECT_EQ(sound.CountPrefix("fadeall "), 0) << sound.Joined();
}

TEST_F(MenuEnterTest, AVisitWithoutTheTitleMusicFadesTheEffectsThenStartsIt) {
    g_titleMusicOn = false;
    StartMode(GetMenuMode());
    RunFrames(1);
    // The whole log is compared, so the fade must come before the music and nothing else may be
    // asked for.
    EXPECT_EQ(sound.Log(), (std::vector<std::string>{"fadeall 1000", "music sound/sndTitle.ogg loop"}));
    EXPECT_TRUE(g_titleMusicOn);
}
