// test_continue_code_mode.cpp -- the continue-code page: typing, a code that resumes a game, a wrong one, Escape.
#include "play_fixture.h"

#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "app/screens/menu_tables.h"
#include "app/startup.h"
#include "core/extra_texts.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image_cache.h"
#include "playfield/hud.h"
#include "rules/continue_codes.h"
#include "rules/stages.h"
#include "screens/continue_code_mode.h"

namespace {
// The keys that type text (letters, digits, blanks); shift is pressed around capitals.
std::vector<SDLKey> KeysFor(const std::string& text) {
    std::vector<SDLKey> keys;
    // SDL's letter keys carry the codes of small letters, so 'R' and 'r' both give SDLK_r; digits
    // and blanks are their own key codes.
    for (char ch : text) keys.push_back(static_cast<SDLKey>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
    return keys;
}

// Where the page writes the notice about a wrong code.
constexpr int kNoticeY = 378;
}  // namespace

// Opens the page by a mode change from a scripted mode, then drives it with keys and judges it by
// the field's text, the current mode and the pixels on screen.
class ContinueCodeTest : public PlayTest {
protected:
    std::vector<std::string> log;
    // Declared after log because members are built in declaration order and this one is given log.
    ScriptedMode before{"M", log};
    ContinueCodeMode* page = nullptr;

    void SetUp() override {
        PlayTest::SetUp();
        page = GetContinueCodeMode();
        before.nextOnUpdate = page;
        StartMode(&before);
        RunFrames(1);
        ASSERT_EQ(g_mode, page);
    }

    // The frame after the last key lets the page update and draw before a test looks at it.
    void Type(const std::string& text) {
        for (SDLKey key : KeysFor(text)) TapKey(key);
        RunFrames(1);
    }
    void Keys(const std::vector<SDLKey>& keys) {
        for (SDLKey key : keys) TapKey(key);
        RunFrames(1);
    }
    std::string Text() const { return page->Field().GetText(); }

    // Pixels of the notice's line that differ from the page's background picture.
    int NoticePixels() const {
        const Image* background = GetImage("codeentry.png");
        int w, h;
        // The strip is as wide as the notice itself and centred on the 800-pixel screen: a width
        // of 200 would cover x from 300 to 499. A count of 0 means that the bare picture shows
        // there.
        getFont(18)->MeasureText(GetExtraText(ExtraCodeWrong), &w, &h);
        int changed = 0;
        for (int y = kNoticeY; y < kNoticeY + h; ++y)
            for (int x = (800 - w) / 2; x < (800 + w) / 2; ++x) changed += Pixel(x, y) != PictureRgb(*background, x, y);
        return changed;
    }

    // Gives a picture's pixel as 0xRRGGBB, whatever the surface's own format, so it can be
    // compared with Pixel(). Red 1, green 2, blue 3 gives 0x010203.
    static Uint32 PictureRgb(const Image& picture, int x, int y) {
        SDL_Surface* s = picture.surface;
        SDL_LockSurface(s);
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 value = 0;
        // Puts the bytes together lowest first, the order of a pixel value in little-endian
        // memory, for SDL_GetRGB to decode.
        for (int i = 0; i < s->format->BytesPerPixel; ++i) value |= Uint32(p[i]) << (8 * i);
        SDL_UnlockSurface(s);
        Uint8 r, g, b;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
};

// ---- typing ------------------------------------------------------------------

struct CodeTypingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    std::vector<SDLKey> keys;
    const char* text;
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class CodeTypingTest : public ContinueCodeTest, public ::testing::WithParamInterface<CodeTypingCase> {};

// The mode is checked too: none of these keys may leave the page, not even Backspace on an empty
// field.
TEST_P(CodeTypingTest, KeysEditTheCode) {
    Keys(GetParam().keys);
    EXPECT_EQ(Text(), GetParam().text);
    EXPECT_EQ(g_mode, page);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CodeTypingTest,
    ::testing::Values(
        CodeTypingCase{"LettersAndBlanks", {SDLK_b, SDLK_a, SDLK_t, SDLK_SPACE, SDLK_SPACE, SDLK_r}, "bat  r"},
        CodeTypingCase{"BackspaceTakesTheLastOne", {SDLK_b, SDLK_a, SDLK_BACKSPACE}, "b"},
        CodeTypingCase{"BackspaceOnAnEmptyField", {SDLK_BACKSPACE}, ""},
        CodeTypingCase{"ArrowsFunctionKeysAndModifiersTypeNothing",
                       {SDLK_UP, SDLK_LEFT, SDLK_F7, SDLK_LCTRL, SDLK_LALT, SDLK_DELETE, SDLK_TAB}, ""},
        CodeTypingCase{"DigitsAndTheKeypad", {SDLK_1, SDLK_KP4, SDLK_KP_PERIOD}, "14."}),
    [](const ::testing::TestParamInfo<CodeTypingCase>& info) { return std::string(info.param.name); });

// Minus, equals, plus and keypad minus must arrive as text, and the recorded volume must still be
// -1 afterwards.
TEST_F(ContinueCodeTest, TheVolumeKeysTypeHereAndLeaveTheVolumeAlone) {
    Keys({SDLK_a, SDLK_MINUS, SDLK_EQUALS, SDLK_PLUS, SDLK_KP_MINUS});
    EXPECT_EQ(Text(), "a-=+-");
    EXPECT_EQ(sound.volume, -1) << sound.Joined();
}

// Shift is let go between the two batches, so only the b is typed with it held.
TEST_F(ContinueCodeTest, ShiftTypesCapitals) {
    PressKey(SDLK_LSHIFT);
    Keys({SDLK_b});
    ReleaseKey(SDLK_LSHIFT);
    Keys({SDLK_a, SDLK_t});
    EXPECT_EQ(Text(), "Bat");
}

// Measures the text with an underscore after it, so the tests count that extra width as part of
// what must fit: "Bat" is measured as "Bat_".
static int FieldWidth(const std::string& text) {
    int w, h;
    getFont(18)->MeasureText((text + "_").c_str(), &w, &h);
    return w;
}

TEST_F(ContinueCodeTest, TheFieldStopsGrowingAtTheEndOfItsBox) {
    // The box of codeentry.png runs from x = 250 to 550 inside a frame of 3 pixels.
    EXPECT_GE(kCodeFieldX, 253);
    // The inner edges are 250 + 3 = 253 and 550 - 3 = 547.
    EXPECT_LE(kCodeFieldX + kCodeFieldWidth, 547);
    // A wide letter, a narrow one and a blank show that the limit is one of pixels, not of
    // characters. Sixty presses must be enough to fill the box even with the narrowest.
    for (SDLKey key : {SDLK_w, SDLK_i, SDLK_SPACE}) {
        page->Enter();
        Keys(std::vector<SDLKey>(60, key));
        SCOPED_TRACE(Text());
        EXPECT_LE(FieldWidth(Text()), kCodeFieldWidth);
        // Together with the check above this pins the limit from both sides: the text fits, and
        // one more of the same character would not.
        EXPECT_GT(FieldWidth(Text() + static_cast<char>(key)), kCodeFieldWidth) << "stopped while room was left";
    }
}

TEST_F(ContinueCodeTest, EveryCodeFitsWithBlanksToSpare) {
    for (int entry = 1; entry <= kContinuePhraseCount; ++entry) {
        // Entries count from 1. Two blanks in front and four behind stand for a player's careless
        // typing, and the conversion below relies on phrases made of small letters and blanks
        // only.
        std::string roomy = std::string("  ") + ContinuePhrase(entry) + "    ";
        for (char& ch : roomy) ch = ch == ' ' ? ' ' : static_cast<char>(ch - 'a' + 'A');  // capitals are wider
        EXPECT_LE(FieldWidth(roomy), kCodeFieldWidth) << roomy;
    }
}

// ---- Enter -------------------------------------------------------------------

TEST_F(ContinueCodeTest, AWrongCodeSaysSoAndTheNextKeyStartsAnotherTry) {
    // Shows the strip is bare beforehand, so pixels counted later come from the notice.
    EXPECT_EQ(NoticePixels(), 0);
    // One letter away from "zebra stripes", a code in the list further down, so a Backspace and an
    // s are enough to mend it.
    Type("zebra stripez");
    Keys({SDLK_RETURN});
    EXPECT_EQ(g_mode, page);
    EXPECT_TRUE(page->ShowsWrongCode());
    EXPECT_GT(NoticePixels(), 50);
    EXPECT_EQ(Text(), "zebra stripez") << "the try stays in the field to be mended";

    // A second Return draws the same notice, never over itself.
    int shown = NoticePixels();
    Keys({SDLK_KP_ENTER});
    EXPECT_EQ(NoticePixels(), shown);

    Keys({SDLK_BACKSPACE});
    EXPECT_FALSE(page->ShowsWrongCode());
    EXPECT_EQ(NoticePixels(), 0) << "the notice is wiped back to the picture";
    Type("s");
    Keys({SDLK_RETURN});
    // The mended code is right either way, but it can start a game only if section 2 begins no
    // later than LastStage; until then the page must refuse it like a wrong one.
    if (FirstStageOfSection(2) <= LastStage) {
        EXPECT_EQ(g_mode, GetGameMode());
    } else {
        EXPECT_TRUE(page->ShowsWrongCode()) << "no game has a second section yet";
    }
}

// An empty try gets the same notice as a wrong phrase, and here a typed letter, not Backspace,
// takes the notice away.
TEST_F(ContinueCodeTest, ReturnOnAnEmptyFieldIsNoCodeEither) {
    Keys({SDLK_RETURN});
    EXPECT_EQ(g_mode, page);
    EXPECT_TRUE(page->ShowsWrongCode());
    Type("a");
    EXPECT_FALSE(page->ShowsWrongCode());
}

struct ResumeCase {
    const char* typed;
    int section;
    GameType type;
};

// Each case types a phrase and checks that it alone decides both the section and the game type.
class ContinueResumeTest : public ContinueCodeTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ContinueResumeTest, ACodeStartsAFreshGameAtItsSection) {
    const ResumeCase& c = GetParam();
    int stage = FirstStageOfSection(c.section);
    if (stage > LastStage) GTEST_SKIP() << "the game has no stage " << stage << " yet";
    // A resumed game must start from 0 points, so a score is planted that would show if the record
    // were not reset.
    GetGameRecord().score = 4321;  // left over from an earlier game
    Type(c.typed);
    // Shift goes down after the phrase is typed, so it is held only while Return is handled.
    PressKey(SDLK_LSHIFT);  // held shift keys make no difference to a code
    Keys({SDLK_RETURN});
    ReleaseKey(SDLK_LSHIFT);
    RunFrames(1);
    ASSERT_EQ(g_mode, GetGameMode());
    EXPECT_EQ(GetGameMode()->GetGameType(), c.type);
    EXPECT_EQ(record().stage, stage);
    EXPECT_EQ(record().score, 0);
    EXPECT_EQ(play().lives, c.type == GameEasy ? 6 : 5);
    EXPECT_EQ(play().sceneNumber, SceneOfStage(stage));
    EXPECT_EQ(GetHudLabels().sceneBox.Text(), "Scene " + std::to_string(SceneOfStage(stage)));
    // The label's number comes from HudStageNumber, not straight from stage, so the two need not
    // be equal.
    EXPECT_EQ(GetHudLabels().stageBox.Text(), "Stage " + std::to_string(HudStageNumber(stage)));
    EXPECT_TRUE(sound.Contains("music sound/sndScene" + std::to_string(SceneOfStage(stage)) + ".ogg loop"))
        << sound.Joined();
}

// The stray blanks must not matter: "Red  Dust Storm " has two in the middle and one at the end, "
// ROVER TRACKS" one in front. Sections 2 and 9 appear with a different phrase for Easy and for
// Normal.
INSTANTIATE_TEST_SUITE_P(Codes, ContinueResumeTest,
                         ::testing::Values(ResumeCase{"zebra stripes", 2, GameEasy},
                                           ResumeCase{"Red  Dust Storm ", 9, GameEasy},
                                           ResumeCase{"lion pride roars", 2, GameNormal},
                                           ResumeCase{" ROVER TRACKS", 9, GameNormal}));

// ---- Escape and the menu ------------------------------------------------------

TEST_F(ContinueCodeTest, EscapeGoesBackToTheMenuAndNothingTypedIsKept) {
    g_titleMusicOn = true;
    StartMode(GetMenuMode());
    RunFrames(1);
    Keys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});  // the menu's "Enter Continue Code"
    ASSERT_EQ(g_mode, page);
    Type("bat ro");
    Keys({SDLK_RETURN});
    ASSERT_TRUE(page->ShowsWrongCode());
    // Forgets the music started when the menu first opened, so the check below can be met only by
    // what Escape causes.
    sound.Clear();
    Keys({SDLK_ESCAPE});
    ASSERT_EQ(g_mode, GetMenuMode());
    EXPECT_TRUE(sound.Contains("music sound/sndTitle.ogg loop")) << "the menu's music again: " << sound.Joined();
    EXPECT_STREQ(GetMenuMode()->Current().name, "MAINMENU");
    EXPECT_EQ(GetMenuMode()->Selected(), 3) << "the menu still points at the item it left by";

    // Return alone is enough to get back in, because the menu still points at this page's item.
    Keys({SDLK_RETURN});
    ASSERT_EQ(g_mode, page);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(page->ShowsWrongCode());
    EXPECT_EQ(NoticePixels(), 0);
}

TEST_F(ContinueCodeTest, ThePageShowsItsTitleAndPromptAndTheCursorBlinks) {
    const Image* background = GetImage("codeentry.png");
    // Counts the pixels in a rectangle that differ from the background picture, like
    // NoticePixels() but for a freely chosen place.
    auto changedIn = [&](int x, int y, int w, int h) {
        int changed = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) changed += Pixel(xx, yy) != PictureRgb(*background, xx, yy);
        return changed;
    };
    int titleW, titleH;
    getFont(24)->MeasureText(GetText(TextEnterContinueCode), &titleW, &titleH);
    // The bounds only ask for a fair amount of ink, so the check does not depend on the exact
    // shape of the letters.
    EXPECT_GT(changedIn((800 - titleW) / 2, 150, titleW, titleH), 100);
    EXPECT_GT(changedIn(150, 300, 500, 24), 100);
    EXPECT_GT(changedIn(150, 575, 500, 18), 50);

    // 101000 ms is 0 ms into its second, so the cursor is on; 101600 ms is 600 ms in, past the
    // half, so it is off.
    SetFakeTicks(101000);  // the first half of a second: the cursor is on
    loop.RunFrame();
    EXPECT_TRUE(page->Field().CursorOn());
    SetFakeTicks(101600);
    loop.RunFrame();
    EXPECT_FALSE(page->Field().CursorOn());
    // Demands the untouched picture, so a cursor drawn in the earlier frame must have been wiped
    // away, not just left out of the new one.
    EXPECT_EQ(changedIn(262, 332, 40, 18), 0) << "an empty field with the cursor off shows the bare box";
}
