// test_editor_mode.cpp -- the editor on the real screen: files that do not read, saving and reading back, painting with the mouse.
#include "play_fixture.h"

#include "app/screens/menu_mode.h"

#include <string>

#include "playfield/level_draft.h"
#include "playfield/level_file.h"
#include "playfield/level_rules.h"
#include "screens/editor_mode.h"

namespace {
class EditorTest : public PlayTest {
protected:
    EditorMode* editor = GetEditorMode();
    TempDir dir;

    void OpenText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteWholeFile(dir.File(name), text));
        editor->Open(g_screen, dir.File(name));
        StartMode(editor);
        RunFrames(1);
    }
};

std::string GoodLevelText() {
    LevelFile level = EmptyLevel();
    level.name = "Shaft";
    return WriteLevelText(level);
}

// Each bad file: the reader's place and reason on the screen, an empty map to
// paint on, and the file left as it was.
TEST_F(EditorTest, AFileThatDoesNotReadSaysWhereAndWhyAndIsLeftAlone) {
    std::string good = GoodLevelText();
    size_t mapStart = good.find('|');
    std::string shortRow = good;
    shortRow.erase(mapStart + 5, 1);
    std::string unknown = good;
    unknown[mapStart + 3] = '~';
    std::string binary = good;
    binary[mapStart + 7] = '\x01';
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"short-row.level", shortRow, ".level:"},
        {"unknown.level", unknown, ".level:"},
        {"binary.level", binary, ".level:"},
        {"huge.level", std::string(10 * 1024 * 1024, 'X'), "huge.level"},
        {"empty.level", "", "empty.level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenText(c.name, c.text);
        EXPECT_NE(editor->Status().find(c.says), std::string::npos) << editor->Status();
        EXPECT_EQ(editor->Draft().Level(), EmptyLevel());
        EXPECT_EQ(ReadWholeFile(dir.File(c.name)), c.text);
        EXPECT_EQ(editor->Path(), "");  // a save will not write over it
    }
}

// Files that read but break the map's rules open as they are, to be mended.
TEST_F(EditorTest, AMapThatBreaksTheRulesOpensForMending) {
    LevelFile level = EmptyLevel();
    level.map[kRootCol] = 'X';  // no root
    for (int start : {100, 200})
        for (int at : {start, start + 1, start + 50, start + 51}) level.map[at] = 'Q';  // two queens
    OpenText("broken.level", WriteLevelText(level));
    EXPECT_EQ(editor->Draft().Level().map, level.map);
    EXPECT_GE(CheckLevelRules(editor->Draft().Level()).size(), 2u);
}

TEST_F(EditorTest, PaintingWithTheMouseThenSavingWritesAFileThatReadsBackEqual) {
    OpenText("mine.level", GoodLevelText());
    TapKey(SDLK_SPACE);  // tunnel
    RunFrames(1);
    MoveMouse(24 * 16 + 8, kMapOriginY + 8);
    MouseButton(SDL_BUTTON_LEFT, true);
    RunFrames(1);
    MoveMouse(24 * 16 + 8, kMapOriginY + 6 * 16 + 8);
    RunFrames(1);
    MouseButton(SDL_BUTTON_LEFT, false);
    RunFrames(1);
    for (int row = 0; row <= 6; ++row) EXPECT_EQ(editor->Draft().Level().map[row * kMapWidth + kRootCol], ' ');
    EXPECT_TRUE(editor->Draft().Dirty());
    ASSERT_TRUE(editor->Save()) << editor->Status();
    EXPECT_FALSE(editor->Draft().Dirty());
    LevelFile read;
    std::string error;
    ASSERT_TRUE(LoadLevelFile(dir.File("mine.level"), &read, &error)) << error;
    EXPECT_EQ(read, editor->Draft().Level());
    EXPECT_EQ(read.name, "Shaft");
}

// snufflewick --level FILE: the level is played at once, and its end leads to the menu.
TEST_F(EditorTest, ALevelPlayedAtOnceLeadsToTheMenuAfterwards) {
    ASSERT_TRUE(WriteWholeFile(dir.File("play.level"), GoodLevelText()));
    editor->PlayAtOnce(g_screen, dir.File("play.level"));
    StartMode(editor);
    RunFrames(2);
    ASSERT_EQ(g_mode, GetGameMode());
    EXPECT_TRUE(Game().ownLevel != nullptr);
    TapKey(SDLK_ESCAPE);
    RunFrames(3);
    EXPECT_EQ(g_mode, GetMenuMode());
}

// Leaving with unsaved changes asks first; the second Escape leaves.
TEST_F(EditorTest, EscapeWithUnsavedChangesAsksBeforeLeaving) {
    OpenText("mine.level", GoodLevelText());
    TapKey(SDLK_F10);  // one more bonus second
    RunFrames(1);
    TapKey(SDLK_ESCAPE);
    RunFrames(1);
    EXPECT_EQ(g_mode, editor);
    EXPECT_NE(editor->Status().find("Unsaved"), std::string::npos);
    TapKey(SDLK_ESCAPE);
    RunFrames(1);
    EXPECT_NE(g_mode, editor);
}
}  // namespace

#include "bot/level_proving.h"

namespace {
BotProving ProveForTest(const LevelFile& level, GameType type) {
    LevelProving run = ProveLevel(level, type);
    return {run.result.won, run.result.playMs, run.suggestedBonusSeconds, run.replay, run.haveReplay};
}

// The bot plays on its own thread while the editor's frames go on; its won
// run proves the map, and F3 takes its bonus time.
TEST_F(EditorTest, TheBotProvesTheMapInTheBackgroundAndSuggestsItsBonusTime) {
    SetLevelProver(ProveForTest);
    OpenText("mine.level", GoodLevelText());
    TapKey(SDLK_PAGEDOWN);  // a copy of stage 1
    TapKey(SDLK_F4);
    RunFrames(1);
    EXPECT_NE(editor->Status().find("The bot is playing"), std::string::npos) << editor->Status();
    for (int i = 0; i < 6000 && editor->Status().find("The bot is playing") != std::string::npos; ++i) {
        RunFrames(1);
        SDL_Delay(5);
    }
    EXPECT_NE(editor->Status().find("The bot won"), std::string::npos) << editor->Status();
    EXPECT_TRUE(editor->Proven());
    int before = editor->Draft().Level().bonusSeconds;
    TapKey(SDLK_F3);  // the suggestion, proven again
    RunFrames(1);
    EXPECT_NE(editor->Draft().Level().bonusSeconds, before);
    EXPECT_FALSE(editor->Proven());
    for (int i = 0; i < 6000 && !editor->Proven(); ++i) {
        RunFrames(1);
        SDL_Delay(5);
    }
    EXPECT_TRUE(editor->Proven()) << editor->Status();
    TapKey(SDLK_F10);  // a changed level is no longer the one proven
    RunFrames(1);
    EXPECT_FALSE(editor->Proven());
    SetLevelProver(nullptr);
}
}  // namespace

#include "screens/user_levels_mode.h"

namespace {
// The list reads every .level file of the folder in name order, marks the
// ones that do not read and the proven ones, and shows each level's best.
TEST_F(EditorTest, MyLevelsListsTheFolderWithProofsAndBestScores) {
    LevelFile level = LevelFileFromRecord(kStageRecords[0]);
    level.name = "First";
    ASSERT_TRUE(WriteWholeFile(dir.File("a.level"), WriteLevelText(level)));
    ASSERT_TRUE(WriteWholeFile(dir.File("b.level"), "snufflewick level 1\n|XX|\n"));
    ASSERT_TRUE(WriteWholeFile(dir.File("notes.txt"), "not a level"));
    LevelProving proving = ProveLevel(level, GameNormal);
    std::string error;
    ASSERT_TRUE(SaveReplayFile(dir.File("a.snreplay"), proving.replay, error)) << error;
    ASSERT_TRUE(WriteBestScore(dir.File("a.level"), 1234));

    std::vector<UserLevelEntry> list = ListUserLevels(dir.Path());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].reads);
    EXPECT_EQ(list[0].level.name, "First");
    EXPECT_TRUE(list[0].proven);
    EXPECT_EQ(list[0].best, 1234);
    EXPECT_FALSE(list[1].reads);
    EXPECT_NE(list[1].error.find("b.level:2:"), std::string::npos) << list[1].error;
    EXPECT_EQ(list[1].best, 0);

    ASSERT_TRUE(WriteWholeFile(dir.File("a.best"), "garbage"));
    EXPECT_EQ(ReadBestScore(dir.File("a.level")), 0);
}
}  // namespace
