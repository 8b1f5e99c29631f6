// test_level_draft.cpp -- the editor's painting, shapes, queen, undo and redo; a level of one's own played to its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "playfield/level_draft.h"
#include "playfield/level_map.h"
#include "playfield/level_rules.h"
#include "playfield/level_table.h"
#include "rules/play_frame.h"
#include "rules/play_input.h"
#include "rules/level_proof.h"
#include "rules/play_session.h"
#include "rules/replay_rules.h"

namespace {
// The map is one string, row after row, so a cell's index is row * kMapWidth + col. There is no
// range check.
char At(const LevelDraft& d, int col, int row) { return d.Level().map[row * kMapWidth + col]; }

// Plays one mouse drag from press to release. The first point is also passed to StrokeTo, so a
// list with one point paints that cell. The list must not be empty, because its first element is
// read at once.
void Stroke(LevelDraft& d, std::initializer_list<std::pair<int, int>> points, DraftShape shape, TileCode kind) {
    auto first = *points.begin();
    d.BeginStroke(first.first, first.second);
    for (auto p : points) d.StrokeTo(p.first, p.second, shape, kind);
    d.EndStroke();
}

TEST(LevelDraft, AnEmptyLevelIsDirtWithTheRootOpenAndPlayableAsABonusLevel) {
    LevelFile level = EmptyLevel();
    EXPECT_EQ(level.map.size(), static_cast<size_t>(kMapCells));
    // The root is in row 0, so its column is also its index in the map.
    EXPECT_EQ(level.map[kRootCol], ' ');
    EXPECT_EQ(std::count(level.map.begin(), level.map.end(), 'X'), kMapCells - 1);
    EXPECT_TRUE(CheckLevelRules(level).empty());
}

TEST(LevelDraft, APenDragLeavesNoGapsAndIsOneUndoStep) {
    LevelDraft d;
    Stroke(d, {{24, 0}, {24, 9}, {30, 9}}, DraftShape::Pen, Tunnel);  // two far jumps of the mouse
    for (int row = 0; row <= 9; ++row) EXPECT_EQ(At(d, 24, row), ' ') << row;
    for (int col = 24; col <= 30; ++col) EXPECT_EQ(At(d, col, 9), ' ') << col;
    EXPECT_TRUE(d.Dirty());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Level(), EmptyLevel());
    // One undo took back the whole drag, however many points it had, so nothing is left to undo.
    EXPECT_FALSE(d.Undo());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(At(d, 30, 9), ' ');
    EXPECT_FALSE(d.Redo());
}

// A shape follows the mouse: what it painted on the way is taken back.
TEST(LevelDraft, LinesAndBoxesAreDrawnAnewFromTheStrokesStart) {
    struct Case {
        DraftShape shape;
        // From (10, 10) to (14, 12) a line opens one cell in each of 5 columns, while the
        // rectangle is filled and opens 5 columns by 3 rows, 15 cells.
        int openCells;
    } cases[] = {{DraftShape::Line, 5}, {DraftShape::Rectangle, 5 * 3}};
    for (const Case& c : cases) {
        LevelDraft d;
        Stroke(d, {{10, 10}, {40, 20}, {14, 12}}, c.shape, Tunnel);
        // The extra cell is the root, which is open in an empty level from the start.
        EXPECT_EQ(std::count(d.Level().map.begin(), d.Level().map.end(), ' '), c.openCells + 1);
        // The mouse passed through this point on the way, so the larger shape drawn up to here
        // must have turned back into dirt.
        EXPECT_EQ(At(d, 40, 20), 'X');
        EXPECT_EQ(At(d, 10, 10), ' ');
        EXPECT_EQ(At(d, 14, 12), ' ');
        ASSERT_TRUE(d.Undo());
        EXPECT_FALSE(d.CanUndo());
    }
}

TEST(LevelDraft, TheQueenMovesWhereSheIsPaintedStaysOnTheMapAndGoesWhole) {
    LevelDraft d;
    Stroke(d, {{10, 10}}, DraftShape::Pen, Queen);
    // The queen covers two by two cells with the painted cell at her top left. From (49, 27) she
    // would stick out of the map, so she is moved to columns 48 and 49, rows 26 and 27.
    Stroke(d, {{49, 27}}, DraftShape::Pen, Queen);  // the corner: she moves in
    EXPECT_EQ(CountDraft(d.Level().map).queens, 1);
    // Her old place becomes tunnel, not the dirt that was there before.
    EXPECT_EQ(At(d, 10, 10), ' ');
    for (int col : {48, 49})
        for (int row : {26, 27}) EXPECT_EQ(At(d, col, row), 'Q');
    // A queen cannot lose just a quarter: the painted cell becomes an ant and the rest of her
    // turns into tunnel.
    Stroke(d, {{49, 26}}, DraftShape::Pen, Ant);  // over one quarter
    EXPECT_EQ(CountDraft(d.Level().map).queens, 0);
    EXPECT_EQ(At(d, 49, 26), 'a');
    EXPECT_EQ(At(d, 48, 27), ' ');
}

TEST(LevelDraft, UndoReachesBackAHundredAndFiftyStepsAndANewStrokeDropsTheRedo) {
    LevelDraft d;
    // Each stroke opens another cell, filling rows 1 to 3 with 50 columns each. Row 0 is left out
    // because its root is already open, and a stroke that changes nothing would not count as a
    // step.
    for (int i = 0; i < 150; ++i) Stroke(d, {{i % 50, 1 + i / 50}}, DraftShape::Pen, Tunnel);
    // The value is cut to the maximum and counts as one more step, which makes 151 with the
    // strokes.
    d.SetBonusSeconds(5000);
    EXPECT_EQ(d.Level().bonusSeconds, kMaxLevelBonusSeconds);
    int undone = 0;
    while (d.Undo()) ++undone;
    EXPECT_EQ(undone, 151);
    EXPECT_EQ(d.Level(), EmptyLevel());
    // Undoing everything leads back to the unchanged level, so there is nothing to save.
    EXPECT_FALSE(d.Dirty());
    // One step is done again and 150 remain for redo; the stroke that follows has to drop them
    // all.
    ASSERT_TRUE(d.Redo());
    Stroke(d, {{3, 20}}, DraftShape::Pen, Rock);
    EXPECT_FALSE(d.CanRedo());
    d.MarkSaved();
    EXPECT_FALSE(d.Dirty());
}

TEST(LevelDraft, ASameStrokeOrFieldChangesNothingAndIsNoStep) {
    LevelDraft d;
    Stroke(d, {{5, 5}}, DraftShape::Pen, Dirt);
    d.SetScene(d.Level().scene);
    EXPECT_FALSE(d.CanUndo());
}

// A level of one's own: 'a' below the root, then the queen; or no queen at all.
std::shared_ptr<LevelFile> OwnLevel(bool queen, int scene) {
    auto level = std::make_shared<LevelFile>(EmptyLevel());
    level->scene = scene;
    // A short bonus time lets the game without a queen run out within a few hundred frames.
    level->bonusSeconds = 3;
    for (int row = 1; row <= 3; ++row) level->map[row * kMapWidth + kRootCol] = ' ';
    if (queen)
        for (int row : {4, 5})
            for (int col : {24, 25}) level->map[row * kMapWidth + col] = 'Q';
    return level;
}

// Steers down once and then runs frames of 16 ms until the game ends or the frames are used up.
// Running out of frames fails the expectation below. EndGame comes before ReadGameEnd, so the
// result is read from a closed game.
GameEnd PlayDown(PlaySession& game, int frames) {
    ApplyPlayInput(game, PlayInput::SteerDownPressed);
    for (int i = 0; i < frames && NextPlayStep(game) == PlayStep::Playing; ++i) {
        RunPlayFrame(game, 16);
        DiscardFrameRecords(game);
    }
    EXPECT_EQ(NextPlayStep(game), PlayStep::GameEnded);
    EndGame(game);
    return ReadGameEnd(game);
}

TEST(OwnLevelGame, EatingTheQueenWinsTheOneStageGameInTheLevelsScene) {
    for (GameType type : {GameEasy, GameNormal}) {
        PlaySession game;
        StartGame(game, type, 1, OwnLevel(true, 7));
        // The scene comes from the level; the first stage would otherwise have scene 1, as the
        // next test shows.
        EXPECT_EQ(game.play.sceneNumber, 7);
        GameEnd end = PlayDown(game, 600);
        EXPECT_EQ(end.state, GameState::GameWon);
        EXPECT_EQ(end.stage, 1);
        EXPECT_GT(end.score, 0);
    }
}

TEST(OwnLevelGame, WithoutAQueenTheTimerEndsItWon) {
    PlaySession game;
    StartGame(game, GameNormal, 1, OwnLevel(false, 0));
    EXPECT_EQ(game.play.sceneNumber, 1);  // no scene of its own: the first stage's
    // 300 frames of 16 ms are 4800 ms, enough for the level's 3 bonus seconds to run out.
    GameEnd end = PlayDown(game, 60 * 5);
    EXPECT_EQ(end.state, GameState::GameWon);
}
// The run PlayDown plays, as the recorder would have kept it.
Replay RecordedDownRun(const LevelFile& level, GameType type) {
    Replay replay;
    replay.start = CurrentReplayStart(type, 1);
    // Must follow the assignment of replay.start, which holds the tie to the level: the proof test
    // below replaces start and the replay then counts as played on another map.
    MarkAsPlayedOn(replay, level);
    PlaySession game;
    StartGame(game, type, 1, std::make_shared<const LevelFile>(level));
    ApplyPlayInput(game, PlayInput::SteerDownPressed);
    // Steps are stored in the order they were played, so the input stands before the first frame,
    // just as it was applied.
    replay.steps.push_back(ReplayStep::Input(static_cast<int>(PlayInput::SteerDownPressed)));
    // There is no limit on the frames, so the level passed in must come to an end by itself.
    while (NextPlayStep(game) == PlayStep::Playing) {
        RunPlayFrame(game, 16);
        DiscardFrameRecords(game);
        replay.steps.push_back(ReplayStep::Frame(16));
    }
    EndGame(game);
    // Filled in last: the score and outcome are taken after EndGame, and the counts need the
    // complete list of steps.
    replay.result = {game.record.score, game.record.stage, game.record.won ? ReplayEnd::Won : ReplayEnd::GameOver,
                     replay.CountFrames(), replay.CountPlayMs()};
    return replay;
}

TEST(LevelProof, AWonRunProvesItsLevelAndNoOther) {
    std::shared_ptr<LevelFile> level = OwnLevel(true, 2);
    Replay run = RecordedDownRun(*level, GameNormal);
    ASSERT_EQ(run.result.ended, ReplayEnd::Won);
    ReplayCheck check = CheckLevelProof(*level, run);
    EXPECT_TRUE(check.ok) << check.error;

    LevelFile renamed = *level;  // what does not change the play keeps the proof
    renamed.name = "Another name";
    renamed.scene = 9;
    EXPECT_TRUE(CheckLevelProof(renamed, run).ok);

    LevelFile moved = *level;
    // Opens one cell of row 0 that was dirt. A single changed cell is enough to refuse the proof,
    // even though the replay itself is untouched.
    moved.map[30] = ' ';
    LevelFile slower = *level;
    slower.bonusSeconds += 1;
    Replay cut = run;
    // Half of the steps are gone while the recorded score and counts still belong to the whole
    // run, so playing it again cannot arrive at that result.
    cut.steps.resize(cut.steps.size() / 2);
    cut.result.ended = ReplayEnd::Quit;
    Replay campaign = run;
    // A start made without MarkAsPlayedOn is not tied to this level.
    campaign.start = CurrentReplayStart(GameNormal, 1);
    // The rows keep references to the levels and replays above, which therefore have to stay alive
    // through the loop.
    const struct {
        const char* what;
        const LevelFile& level;
        const Replay& replay;
        const char* says;
    } refused[] = {
        {"a changed map", moved, run, "another map"},
        {"another bonus time", slower, run, "another map"},
        {"a run left before its end", *level, cut, "does not play to its recorded end"},
        {"a campaign game's start", *level, campaign, "another map"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ReplayCheck c = CheckLevelProof(r.level, r.replay);
        EXPECT_FALSE(c.ok);
        EXPECT_NE(c.error.find(r.says), std::string::npos) << c.error;
    }
}

TEST(LevelProof, TheProofOfALevelFileLiesBesideIt) {
    EXPECT_EQ(ProofPathOf("levels/mine.level"), "levels/mine.snreplay");
    // A path without an extension gets the new one appended; otherwise the extension is replaced.
    EXPECT_EQ(ProofPathOf("odd"), "odd.snreplay");
}
}  // namespace

#include "bot/level_proving.h"

namespace {
// The bot's run on a level proves it, and its bonus suggestion has the campaign's floor.
TEST(LevelProof, TheBotsWonRunIsAProofOfTheLevel) {
    LevelFile level = LevelFileFromRecord(kStageRecords[0]);
    LevelProving proving = ProveLevel(level, GameNormal);
    // Both checks are fatal, since without a won run and its replay there is nothing to prove the
    // level with.
    ASSERT_TRUE(proving.result.won);
    ASSERT_TRUE(proving.haveReplay);
    ReplayCheck check = CheckLevelProof(level, proving.replay);
    EXPECT_TRUE(check.ok) << check.error;
    EXPECT_EQ(proving.suggestedBonusSeconds, SuggestBonusSeconds(proving.result.playMs));
    // A run of one second gets the floor of 12 seconds, while 100 seconds lead to 130 and so lie
    // well above it.
    EXPECT_EQ(SuggestBonusSeconds(1000), 12);
    EXPECT_EQ(SuggestBonusSeconds(100 * 1000), 130);
}
}  // namespace
