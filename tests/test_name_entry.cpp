// test_name_entry.cpp -- typing a name for the high-score table: keys, shifts, Return, the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/menu_mode.h"
#include "core/clock.h"
#include "core/settings_file.h"
#include "online/score_server.h"
#include "screens/high_score_mode.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "tests/support/game_test.h"

namespace {
// A key event for the script of a case.
struct KeyEvent {
    SDLKey key;
    bool down;
};
KeyEvent Down(SDLKey key) { return {key, true}; }
KeyEvent Up(SDLKey key) { return {key, false}; }
// Each key goes down and up before the next one, so a shift pressed ahead of Taps stays held for
// the whole run and ends with its own Up event.
std::vector<KeyEvent> Taps(const std::vector<SDLKey>& keys) {
    std::vector<KeyEvent> events;
    for (SDLKey key : keys) {
        events.push_back(Down(key));
        events.push_back(Up(key));
    }
    return events;
}
// The left script is taken by value and extended, so a case can chain pieces inside one
// expression. Single events are wrapped in a vector first because both operands must be vectors.
std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

// Cases start on the name entry with a score of 5000 waiting. They feed it keys through Play and
// then look at the field's text, the current mode and the local table.
class NameEntryTest : public GameTest {
protected:
    std::vector<std::string> log;
    // Members are initialised in the order they are declared, so log has to stay above this line,
    // which passes it to the constructor.
    ScriptedMode before{"E", log};
    NameEntryMode* entry = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        entry = GetNameEntryMode();
        Open(5000);
    }

    // As the end-of-game screen hands over a score.
    void Open(int score) {
        // The score is set before the mode starts, so the entry already has it when the scripted
        // mode hands over during the one frame below.
        entry->SetScore(score);
        before.nextOnUpdate = entry;
        StartMode(&before);
        RunFrames(1);
        // A failed ASSERT returns from Open alone; the calling test carries on after it.
        ASSERT_EQ(g_mode, entry);
    }

    // The whole script is fed in before a single frame runs, so a test sees the state after the
    // last key and not the steps between. A Return at the end of the script has already changed
    // the mode when Play comes back.
    void Play(const std::vector<KeyEvent>& events) {
        for (const KeyEvent& e : events) {
            if (e.down) {
                PressKey(e.key);
            } else {
                ReleaseKey(e.key);
            }
        }
        RunFrames(1);
    }

    std::string Text() const { return entry->Field().GetText(); }
};

struct TypingCase {
    const char* name;
    std::vector<KeyEvent> events;
    const char* text;
};

class NameTypingTest : public NameEntryTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(NameTypingTest, KeysEditTheName) {
    Play(GetParam().events);
    EXPECT_EQ(Text(), GetParam().text);
    // One case includes Escape, so this also pins down that Escape does not leave the screen while
    // a name is being typed.
    EXPECT_EQ(g_mode, entry);
}

// The lambda turns the case name into part of the test name, so names must be unique and free of
// blanks and punctuation. In TheOtherShiftStillHeld both shifts go down and the right one comes
// up; the left still counts, and z gives "Z".
INSTANTIATE_TEST_SUITE_P(
    Keys, NameTypingTest,
    ::testing::Values(
        TypingCase{"Letters", Taps({SDLK_a, SDLK_n, SDLK_n}), "ann"},
        TypingCase{"LeftShiftUpperCasesLetters",
                   std::vector<KeyEvent>{Down(SDLK_LSHIFT)} + Taps({SDLK_a}) + std::vector<KeyEvent>{Up(SDLK_LSHIFT)} +
                       Taps({SDLK_a}),
                   "Aa"},
        TypingCase{"RightShiftLeavesDigitsAlone",
                   std::vector<KeyEvent>{Down(SDLK_RSHIFT)} + Taps({SDLK_b, SDLK_1}), "B1"},
        TypingCase{"TheOtherShiftStillHeld",
                   std::vector<KeyEvent>{Down(SDLK_LSHIFT), Down(SDLK_RSHIFT), Up(SDLK_RSHIFT)} + Taps({SDLK_z}), "Z"},
        TypingCase{"BackspaceRemovesTheLastCharacter", Taps({SDLK_a, SDLK_b, SDLK_BACKSPACE}), "a"},
        TypingCase{"BackspaceOnAnEmptyName", Taps({SDLK_BACKSPACE, SDLK_BACKSPACE}), ""},
        TypingCase{"SemicolonIsRefusedBracketsAndEqualsAreNot",
                   Taps({SDLK_LEFTBRACKET, SDLK_SEMICOLON, SDLK_RIGHTBRACKET, SDLK_EQUALS}), "[]="},
        TypingCase{"BlanksAndPunctuation", Taps({SDLK_SPACE, SDLK_PERIOD, SDLK_QUOTE}), " .'"},
        // F7's low byte is a blank, the left Ctrl's a '2', Delete has no glyph.
        TypingCase{"KeysBeyondTheCharactersAddNothing", Taps({SDLK_F7, SDLK_LCTRL, SDLK_LALT, SDLK_DELETE, SDLK_ESCAPE}),
                   ""},
        TypingCase{"KeypadTypesWhatIsPrintedOnIt", Taps({SDLK_KP4, SDLK_KP2, SDLK_KP_PERIOD, SDLK_KP_MINUS}), "42.-"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Minus, plus and equals must reach the name as characters: J with the left shift, "ean-", L with
// the right shift, then "uc+=". The volume is checked twice, as the loop's value and as the
// absence of logged sound calls that start with "volume ".
TEST_F(NameEntryTest, TheVolumeKeysTypeInTheNameAndLeaveTheVolumeAlone) {
    Play(std::vector<KeyEvent>{Down(SDLK_LSHIFT)} + Taps({SDLK_j}) + std::vector<KeyEvent>{Up(SDLK_LSHIFT)} +
         Taps({SDLK_e, SDLK_a, SDLK_n, SDLK_MINUS}) + std::vector<KeyEvent>{Down(SDLK_RSHIFT)} + Taps({SDLK_l}) +
         std::vector<KeyEvent>{Up(SDLK_RSHIFT)} + Taps({SDLK_u, SDLK_c, SDLK_PLUS, SDLK_EQUALS}));
    EXPECT_EQ(Text(), "Jean-Luc+=");
    EXPECT_EQ(loop.volume, 90);
    EXPECT_EQ(sound.CountPrefix("volume "), 0) << sound.Joined();
}

// Five keys more than the limit are typed; the surplus is ignored and the text keeps exactly
// kMaxNameLength characters.
TEST_F(NameEntryTest, TheNameStopsGrowingAtItsLimit) {
    std::vector<SDLKey> keys(kMaxNameLength + 5, SDLK_w);
    Play(Taps(keys));
    EXPECT_EQ(Text(), std::string(kMaxNameLength, 'w'));
}

// The second script continues in the same field, which is still empty after the first Return. Two
// blanks trim to nothing, and the keypad's Enter is refused like Return. A score of 0 in row 0
// means that no row was added.
TEST_F(NameEntryTest, ReturnWithNoNameOrOnlyBlanksStaysAndAddsNothing) {
    Play(Taps({SDLK_RETURN}));
    EXPECT_EQ(g_mode, entry);
    Play(Taps({SDLK_SPACE, SDLK_SPACE, SDLK_KP_ENTER}));
    EXPECT_EQ(g_mode, entry);
    EXPECT_EQ(GetLocalScores().Score(0), 0);
}

// Trimming takes the blanks at both ends and keeps the inner one: " bo b " is stored as "bo b".
TEST_F(NameEntryTest, ReturnStoresTheTrimmedNameAndShowsTheTable) {
    Play(Taps({SDLK_SPACE, SDLK_b, SDLK_o, SDLK_SPACE, SDLK_b, SDLK_SPACE, SDLK_RETURN}));
    EXPECT_EQ(g_mode, GetHighScoreMode());
    EXPECT_EQ(GetLocalScores().Name(0), "bo b");
    EXPECT_EQ(GetLocalScores().Score(0), 5000);
    EXPECT_EQ(Text(), " bo b ");  // the field keeps what was typed
}

// The entry is the same object on both visits and its text is not cleared, so Return alone is
// enough the second time. The table ranks by score: 7000 takes row 0 and pushes 5000 down to row
// 1.
TEST_F(NameEntryTest, TheNextHighScoreOffersTheSameNameAgain) {
    Play(Taps({SDLK_j, SDLK_o, SDLK_RETURN}));
    ASSERT_EQ(g_mode, GetHighScoreMode());
    Open(7000);
    EXPECT_EQ(Text(), "jo");
    Play(Taps({SDLK_RETURN}));
    EXPECT_EQ(GetLocalScores().Name(0), "jo");
    EXPECT_EQ(GetLocalScores().Score(0), 7000);
    EXPECT_EQ(GetLocalScores().Score(1), 5000);
}

// Opening again with 0 replaces the 5000 that SetUp had set. The name is valid here, so it is the
// score that keeps the row out, and the player goes to the menu instead of the table.
TEST_F(NameEntryTest, AScoreTheTableRefusesLeadsToTheMenu) {
    Open(0);
    Play(Taps({SDLK_x, SDLK_RETURN}));
    EXPECT_EQ(g_mode, GetMenuMode());
    EXPECT_EQ(GetLocalScores().Name(0), "");
}

// The semicolon is refused while typing and the last blank is trimmed on Return, which leaves "Max
// [1]". Brackets mark sections in an ini file, so a name containing them has to come back from the
// file unchanged.
TEST_F(NameEntryTest, ATypedNameSurvivesTheSettingsFileAndTheNextStart) {
    Play(std::vector<KeyEvent>{Down(SDLK_LSHIFT)} + Taps({SDLK_m}) + std::vector<KeyEvent>{Up(SDLK_LSHIFT)} +
         Taps({SDLK_a, SDLK_x, SDLK_SPACE, SDLK_LEFTBRACKET, SDLK_1, SDLK_RIGHTBRACKET, SDLK_SEMICOLON, SDLK_SPACE,
               SDLK_RETURN}));
    ASSERT_EQ(g_mode, GetHighScoreMode());
    TempDir dir;
    SettingsFile saved;
    // Save takes no path, so this Load is what ties the settings to the file. Its result is not
    // checked because nothing has written the file yet.
    saved.Load(dir.File("Grubbin.ini").c_str());
    GetLocalScores().Save(saved);
    ASSERT_TRUE(saved.Save());

    SettingsFile read;
    ASSERT_TRUE(read.Load(dir.File("Grubbin.ini").c_str()));
    // A separate table is filled, not the shared one, so the name and score below can have come
    // only from the file.
    LocalScoreTable nextRun;
    nextRun.Load(read);
    EXPECT_EQ(nextRun.Name(0), "Max [1]");
    EXPECT_EQ(nextRun.Score(0), 5000);
}

// ---- the save right after the name -------------------------------------------

namespace {
std::vector<std::string> g_savedNames;  // the table's first name at each save
const char* g_saveFailure = nullptr;    // why the saver fails, or null to succeed

// The name is recorded before the outcome is decided, so failed attempts count as saves too. The
// text put in why is what the tests expect back from LocalScoresSaveProblem.
bool RecordingSaver(std::string& why) {
    g_savedNames.push_back(GetLocalScores().Name(0));
    if (!g_saveFailure) return true;
    why = g_saveFailure;
    return false;
}
}  // namespace

class NameEntrySaveTest : public NameEntryTest {
protected:
    void SetUp() override {
        // These globals outlive a test, so they are reset first. The saver is installed before the
        // base SetUp opens the entry, so a save during opening would be recorded as well.
        g_savedNames.clear();
        g_saveFailure = nullptr;
        SetLocalScoresSaver(RecordingSaver);
        NameEntryTest::SetUp();
    }
    void TearDown() override {
        // The saver is a global setting too; without this line later tests would go on calling the
        // recorder.
        SetLocalScoresSaver(nullptr);
        NameEntryTest::TearDown();
    }
    // Pixels of the notice's dark red on the high-score page, under the table.
    int NoticePixels() const { return CountPixels(0, 480, 800, 40, 0x961414); }
};

// A crash or a kill after the name must not lose the new score: the table is
// saved once, with the name in it, before the page shows it.
TEST_F(NameEntrySaveTest, TheTableIsSavedAsSoonAsTheNameIsEntered) {
    Play(Taps({SDLK_j, SDLK_o}));
    EXPECT_TRUE(g_savedNames.empty()) << "nothing is saved while typing";
    Play(Taps({SDLK_RETURN}));
    ASSERT_EQ(g_mode, GetHighScoreMode());
    EXPECT_EQ(g_savedNames, (std::vector<std::string>{"jo"}));
    EXPECT_EQ(LocalScoresSaveProblem(), "");
    EXPECT_EQ(NoticePixels(), 0);
}

TEST_F(NameEntrySaveTest, ASaveThatFailsIsToldOnTheHighScorePageWithTheReason) {
    g_saveFailure = "No space left on device";
    Play(Taps({SDLK_j, SDLK_o, SDLK_RETURN}));
    ASSERT_EQ(g_mode, GetHighScoreMode());
    EXPECT_EQ(LocalScoresSaveProblem(), "No space left on device");
    EXPECT_EQ(GetLocalScores().Name(0), "jo") << "the score stays in the table for this run";
    EXPECT_GT(NoticePixels(), 100);
    // The next save that works ends the notice.
    g_saveFailure = nullptr;
    // The field still offers "jo", so the second round needs just a Return to trigger another
    // save.
    Open(7000);
    Play(Taps({SDLK_RETURN}));
    EXPECT_EQ(LocalScoresSaveProblem(), "");
    EXPECT_EQ(NoticePixels(), 0);
}

// With a score service the player stays on the name entry to answer whether
// to post: the notice is there, between the congratulations and the question.
TEST_F(NameEntrySaveTest, WithAScoreServiceTheNoticeShowsWhileAskingAboutPosting) {
    // A service has to be set for the entry to ask its question. The test never answers it, so no
    // post is started.
    SetScoreServer("http://127.0.0.1:9");
    g_saveFailure = "No space left on device";
    // White pixels already in the strip are counted first, and the notice must add more than 100
    // to them. In this test the local int hides the fixture's member of the same name.
    int before = CountPixels(0, 236, 800, 20, 0xFFFFFF);
    Play(Taps({SDLK_j, SDLK_o, SDLK_RETURN}));
    // The service is cleared before the first ASSERT, because a failing ASSERT would return at
    // once and leave it set for later tests.
    SetScoreServer("");
    ASSERT_EQ(g_mode, entry);
    ASSERT_EQ(entry->CurrentStep(), NameEntryMode::AskPost);
    EXPECT_GT(CountPixels(0, 236, 800, 20, 0xFFFFFF), before + 100);
    entry->Redraw(g_screen);  // as after a full-screen toggle: still there
    EXPECT_GT(CountPixels(0, 236, 800, 20, 0xFFFFFF), before + 100);
}

TEST_F(NameEntrySaveTest, AScoreTheTableRefusesSavesNothing) {
    Open(0);
    Play(Taps({SDLK_x, SDLK_RETURN}));
    EXPECT_TRUE(g_savedNames.empty());
}

// The cursor shows during the first 500 ms of each second. The times sit on both sides of each
// change: 499 is on, 500 is off, 999 is off, and 0 of the next second is on again.
TEST_F(NameEntryTest, TheCursorBlinksWithTheHalfSecondsOfTheClock) {
    // At 100016 ms the cursor is on (16 ms into the second).
    EXPECT_TRUE(entry->Field().CursorOn());
    SetFakeTicks(100499);
    loop.RunFrame();
    EXPECT_TRUE(entry->Field().CursorOn());
    SetFakeTicks(100500);
    loop.RunFrame();
    EXPECT_FALSE(entry->Field().CursorOn());
    SetFakeTicks(100999);
    loop.RunFrame();
    EXPECT_FALSE(entry->Field().CursorOn());
    SetFakeTicks(101000);
    loop.RunFrame();
    EXPECT_TRUE(entry->Field().CursorOn());
}

TEST_F(NameEntryTest, EditingRestoresTheBackgroundUnderTheOldText) {
    Play(Taps({SDLK_w, SDLK_w, SDLK_w}));
    SetFakeTicks(100600);  // cursor off: nothing after the text
    loop.RunFrame();
    Play(Taps({SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE}));
    SetFakeTicks(100700);
    loop.RunFrame();
    // With the name gone and the cursor off, the field shows the bare picture.
    std::vector<Uint32> now;
    // These 52 pixels of row 340 are sampled after the in-place erasing and compared with the same
    // pixels after a full redraw. Any letter remains would show up as a difference.
    for (int x = 368; x < 420; ++x) now.push_back(Pixel(x, 340));
    entry->Redraw(g_screen);
    for (int x = 368; x < 420; ++x) EXPECT_EQ(Pixel(x, 340), now[x - 368]) << "x " << x;
}
