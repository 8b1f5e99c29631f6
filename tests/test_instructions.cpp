// test_instructions.cpp -- the controls screen: the highlight's clock, the way back and the key names on their keys.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "rules/game_mode.h"
#include "screens/instructions_mode.h"
#include "tests/support/game_test.h"

// Runs the controls screen in the real loop on a fake clock. Open has to come before FrameAt,
// whose times count from the moment of opening.
class InstructionsTest : public GameTest {
protected:
    // Must stay declared before opener, which is built from it; members are initialised in order
    // of declaration.
    std::vector<std::string> log;
    ScriptedMode opener{"O", log};
    InstructionsMode* help = nullptr;
    Uint32 openedAt = 0;

    void SetUp() override {
        GameTest::SetUp();
        // Fetched after the base set-up, since getting this mode loads its pictures. The fixture
        // does not delete it.
        help = GetInstructionsMode();
    }

    // As an opener does: tell the screen where to go back, then switch to it.
    void Open(Mode* back) {
        help->SetReturnMode(back);
        openedAt = GetTicks();
        // The opener's next update hands over to the controls screen, so one frame after StartMode
        // is enough for the switch.
        opener.nextOnUpdate = help;
        StartMode(&opener);
        SetFakeTicks(openedAt - 16);  // the switching frame runs at openedAt
        RunFrames(1);
        ASSERT_EQ(g_mode, help);
    }

    void FrameAt(Uint32 ms) {
        // Time is set outright, not added to: ms counts from opening, not from the frame before.
        SetFakeTicks(openedAt + ms);
        loop.RunFrame();
    }

    // White pixels on the sentence line of entry k: the highlighted one is white.
    int WhiteOnLine(int k) const {
        const char* text = GetText(kInstructions[k].textId);
        int w, h;
        MeasureText(text, &w, &h);
        // The sentence is centred on the 800-pixel screen and lines are 17 pixels apart, so entry
        // 10 is searched from y = 290 + 170 + 2 = 462. Two rows are trimmed at the top and bottom
        // to keep neighbouring lines out of the count.
        return CountPixels((800 - w) / 2, 290 + 17 * k + 2, w, h - 4, 0xFFFFFF);
    }
};

TEST_F(InstructionsTest, TheHighlightStepsOnlyAfterFifteenHundredAndOneMilliseconds) {
    Open(&opener);
    int start = help->Highlight();
    FrameAt(1500);
    EXPECT_EQ(help->Highlight(), start);
    FrameAt(1501);
    EXPECT_EQ(help->Highlight(), (start + 1) % kInstructionCount);
    // The wait starts afresh at the step made at 1501, so 3001 is only 1500 ms later and one more
    // millisecond is needed.
    FrameAt(3001);
    EXPECT_EQ(help->Highlight(), (start + 1) % kInstructionCount);
    FrameAt(3002);
    EXPECT_EQ(help->Highlight(), (start + 2) % kInstructionCount);
}

TEST_F(InstructionsTest, AfterTheLastEntryTheHighlightReturnsToTheFirstAndIsDrawnWhite) {
    Open(&opener);
    // The line numbers below depend on starting at the first entry.
    ASSERT_EQ(help->Highlight(), 0);
    EXPECT_GT(WhiteOnLine(0), 0);
    EXPECT_EQ(WhiteOnLine(1), 0);
    // Each frame comes 1501 ms after the last, just enough for one step, so ten frames lead from
    // entry 0 to entry 10.
    for (int step = 1; step <= 10; ++step) FrameAt(1501 * step);
    EXPECT_EQ(help->Highlight(), 10);
    EXPECT_GT(WhiteOnLine(10), 0);
    EXPECT_EQ(WhiteOnLine(0), 0);
    FrameAt(1501 * 11);
    EXPECT_EQ(help->Highlight(), 0);
    EXPECT_GT(WhiteOnLine(0), 0);
}

struct ReturnCase {
    const char* name;
    // Functions rather than Mode pointers, because the parameters are made before any fixture has
    // been set up and the modes must not be fetched that early.
    Mode* (*opener)();  // what SetReturnMode is given; null: nothing was set
    Mode* (*expected)();
};

class InstructionsReturnTest : public InstructionsTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(InstructionsReturnTest, AnyKeyGoesBackToTheOpener) {
    const ReturnCase& c = GetParam();
    // The null case still calls SetReturnMode, with a null pointer, and the menu is expected as
    // the fallback.
    Open(c.opener ? c.opener() : nullptr);
    PressKey(SDLK_x);  // the release would already belong to the next screen
    RunFrames(1);
    EXPECT_EQ(g_mode, c.expected());
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Openers, InstructionsReturnTest,
    ::testing::Values(ReturnCase{"Menu", [] { return static_cast<Mode*>(GetMenuMode()); },
                                 [] { return static_cast<Mode*>(GetMenuMode()); }},
                      ReturnCase{"Game", [] { return static_cast<Mode*>(GetGameMode()); },
                                 [] { return static_cast<Mode*>(GetGameMode()); }},
                      ReturnCase{"NothingSet", nullptr, [] { return static_cast<Mode*>(GetMenuMode()); }}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST_F(InstructionsTest, TheReturnModeIsUsedOnce) {
    // KeyDown is called without the loop, so its return value shows directly which mode would come
    // next.
    EXPECT_EQ(help->KeyDown(g_screen, SDLK_a, 0, 0), GetMenuMode());
    help->SetReturnMode(GetGameMode());
    EXPECT_EQ(help->KeyDown(g_screen, SDLK_a, 0, 0), GetGameMode());
    // The call before used up the game mode, so the same key now falls back to the menu.
    EXPECT_EQ(help->KeyDown(g_screen, SDLK_a, 0, 0), GetMenuMode());
}

TEST_F(InstructionsTest, KeysTheLoopKeepsForItselfDoNotLeave) {
    Open(GetMenuMode());
    // Had one of these keys reached the screen as an ordinary key, it would have gone back to the
    // menu and g_mode would differ.
    for (SDLKey key : {SDLK_PLUS, SDLK_MINUS, SDLK_EQUALS, SDLK_TAB, SDLK_TAB}) TapKey(key);
    RunFrames(1);
    EXPECT_EQ(g_mode, help);
}

struct MissingCase {
    const char* missing;
    std::vector<const char*> present;
};

// Built on GameTest because the set-up of InstructionsTest would already load both pictures,
// leaving nothing to fail later.
class InstructionsMissingTest : public GameTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(InstructionsMissingTest, AMissingPictureIsFatal) {
    TempDir dir;
    // Copied before the directory changes, as the source names are relative to the current one.
    for (const char* name : GetParam().present) ASSERT_TRUE(WriteWholeFile(dir.File(name), ReadWholeFile(name)));
    FatalOutcome outcome = RunFatal([&] {
        // If the change fails, the function returns without a fatal error and the exit status
        // check below reports it.
        if (chdir(dir.Path().c_str()) != 0) return;
        GetInstructionsMode();
    });
    EXPECT_EQ(outcome.exitStatus, 255);
    EXPECT_NE(outcome.output.find(std::string("Couldn't load \"") + GetParam().missing + "\""), std::string::npos)
        << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Pictures, InstructionsMissingTest,
                         ::testing::Values(MissingCase{"menuback.png", {"keybrd.png"}},
                                           MissingCase{"keybrd.png", {"menuback.png"}}));

// Every key name sits on its key's face, clear of the rim: the face is opaque
// keyboard picture from the name's first column to its last, with room to spare.
TEST_F(InstructionsTest, EveryKeyNameFitsOnItsKey) {
    constexpr int kRim = 3;  // the key's edge and the shading around its face
    SDL_Surface* keyboard = IMG_Load("keybrd.png");
    ASSERT_NE(keyboard, nullptr);
    // The opaque helper steps four bytes per pixel, so any other depth would make it read the
    // wrong places.
    ASSERT_EQ(keyboard->format->BytesPerPixel, 4);
    auto opaque = [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than four times the width.
        const Uint8* p = static_cast<const Uint8*>(keyboard->pixels) + y * keyboard->pitch + 4 * x;
        Uint32 value = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<Uint32>(p[3]) << 24);
        Uint8 r, g, b, a;
        SDL_GetRGBA(value, keyboard->format, &r, &g, &b, &a);
        return a >= 128;
    };
    SDL_LockSurface(keyboard);
    for (const InstructionEntry& key : kInstructions) {
        if (!key.label) continue;
        SCOPED_TRACE(key.label);
        int w, h;
        getBlackFont()->MeasureText(key.label, &w, &h);
        // Centres the name: 20 pixels on a key 40 wide start 10 pixels in.
        int left = key.keyX + (key.keyWidth - w) / 2;
        // These are expectations, not assertions, so a name that does not fit cannot skip the
        // unlock and free at the end.
        EXPECT_GE(left, key.keyX + kRim) << "the name reaches over the key's left edge";
        EXPECT_LE(left + w, key.keyX + key.keyWidth - kRim) << "the name reaches over the key's right edge";
        int middle = key.keyY + key.keyHeight / 2;
        // A name wider than its key could start left of the picture; the limit of 0 avoids a read
        // before the row. The last column is left + w - 1.
        EXPECT_TRUE(opaque(std::max(left, 0), middle) && opaque(left + w - 1, middle))
            << "the keyboard has no key under the name";
    }
    SDL_UnlockSurface(keyboard);
    SDL_FreeSurface(keyboard);
}
