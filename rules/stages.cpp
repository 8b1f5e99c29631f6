// stages.cpp -- starting a stage: scene, music, ant pace, level, statistics and bonus timer.
#include "rules/stages.h"

#include <string>

#include "audio/sound_cues.h"
#include "playfield/level_map.h"
#include "playfield/level_table.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/difficulty.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"

// Chooses what a stage is played with and sets it up. StartStage takes the stage number from the
// game record, picks scene, music, pace and level, loads the level into the template map and calls
// ResetStage, which rebuilds the live map, ants and larvae from that template. RunBonusTimer then
// counts the bonus time down frame by frame. A level of the player's own takes the place of the
// level tables.
bool IsBonusStage(const PlaySession& session) {
    if (session.ownLevel) return session.ownLevel->map.find(kTileLegend[Queen]) == std::string::npos;
    return session.play.gameType != GameTutorial && session.record.stage == kBonusStage;
}

int LastStageOf(const PlaySession& session) { return session.ownLevel ? 1 : LastStage; }

int AntStepPeriodFor(int difficulty, int n) {
    const DifficultyRules& rules = RulesOf(difficulty);
    int a = rules.startPaceMs, b = rules.endPaceMs, t = rules.endPaceStage;
    // Also keeps the division below from a zero divisor when t is 1.
    if (n >= t) return b;
    // A straight line from a at stage 1 to b at stage t, in whole milliseconds. With a = 200, b =
    // 100 and t = 11, stage 6 gives (200 * 5 + 100 * 5) / 10 = 150.
    return (a * (t - n) + b * (n - 1)) / (t - 1);
}

const LevelRecord& SelectLevelRecord(int gameType, int stage) {
    if (gameType == GameTutorial) return kTutorialRecords[stage == 2 ? 1 : 0];
    // stage must be 1 to LastStage. Stage 2 reads index 2 and stage 3 index 1, as the order table
    // swaps them.
    return kStageRecords[kStageOrder[stage - 1]];
}

void StartStage(PlaySession& session) {
    PlayState& play = session.play;
    GameRecord& record = session.record;
    int n = record.stage;
    session.comments.clear();

    int oldScene = play.sceneNumber;
    int ownScene = session.ownLevel ? session.ownLevel->scene : 0;
    // 0 (no own level) and scenes out of range fall back to the stage number: stage 4 gives scene
    // 1, stage 5 scene 2, and stage 41 scene 1 again.
    play.sceneNumber = ownScene >= 1 && ownScene <= 10 ? ownScene : SceneOfStage(n);
    LoadedScenePicture(session, play.sceneNumber);
    if (n % 5 == 0 && !session.ownLevel) session.sounds.Music(Sound::SceneBonus, true);
    if (play.sceneNumber != oldScene) {
        session.sounds.FadeOutAll(1000);
        session.sounds.Music(SceneMusic(play.sceneNumber), true);
        ChangedSceneGraphics(session, play.sceneNumber);
    } else if (PositionInSection(n) == 1 && play.gameType != GameTutorial) {
        // The summary before a new section played its fanfare in place of the
        // scene's music, and the section's last stage may have had the bonus
        // music: a section that goes on in the same scene starts its music again.
        session.sounds.Music(SceneMusic(play.sceneNumber), true);
    }
    // Power-ups outlive the stage; their loops were faded when it ended. They
    // start again after a new scene's fade, which would otherwise silence them.
    if (IsPowerUpActive(session, TongueDrill)) session.sounds.Loop(Sound::DrillMid);
    if (IsPowerUpActive(session, BonusPause)) session.sounds.Loop(Sound::BonusPause);
    session.random.Seed(n);
    play.antStepPeriod = AntStepPeriodFor(play.difficulty, n);
    // Declared outside the branch because level below refers to it until the end of the function.
    LevelRecord ownRecord{};
    if (session.ownLevel) ownRecord = session.ownLevel->Record();
    const LevelRecord& level = session.ownLevel ? ownRecord : SelectLevelRecord(play.gameType, n);
    play.levelBonusTime = LevelBonusTimeMs(level);
    LoadLevelRecord(level, session.templateMap, session.comments);

    record.stage = n;
    record.playTime = record.ants = record.antPoints = record.tokens = record.tokenPoints = 0;
    record.powerUps = record.timeLeftSeconds = record.timeBonus = record.clearedBonus = record.stageScore = 0;
    record.stageBonusTime = play.levelBonusTime;
    // Needs the template map and record.stage set above. It does not set bonusTimer, so the full
    // time is given here.
    ResetStage(session);
    play.bonusTimer = play.levelBonusTime;
}

void ResetStage(PlaySession& session) {
    PlayState& play = session.play;
    session.random.Seed(session.record.stage);
    play.direction = DirectionNone;
    play.stageComplete = false;
    play.hatchedCount = 0;
    // Emptied before the scan, which adds the ants and larvae of the template again.
    ClearAnts(session);
    session.larvae.clear();
    play.larvaPeriod = LarvaPeriodMs(play.difficulty);
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(session.templateMap, col, row);
            SetTile(session.liveMap, col, row, t);
            if (t == Larva) session.larvae.push_back({col, row});
            if (t == Ant || t == PowerAnt || t == BullAnt) CreateAnt(session, col, row, t);
        }
    }
    // Comes after the scan, since it is handed the live map that the scan has just filled.
    ResetTongue(session.tongue, session.liveMap);
    ChangedPlayfield(session);
}

void RunBonusTimer(PlaySession& session, int dt) {
    PlayState& play = session.play;
    // A timer at 0 has run out, so the end below happens only once.
    if (play.bonusTimer == 0 || IsPowerUpActive(session, BonusPause)) return;
    play.bonusTimer -= dt;
    // The last part second is dropped: 1010 ms less a 16 ms frame is 994, which becomes 0. This
    // also catches a frame longer than the time left.
    if (play.bonusTimer < 1000) {
        play.bonusTimer = 0;
        if (IsBonusStage(session)) {
            // IsBonusStage reads this number, so it is raised only after the test.
            session.record.stage += 1;
            play.stageComplete = true;
        }
    }
    int seconds = play.bonusTimer / 1000;
    // The box is marked only when the whole second changes: 5010 to 4994 ms does it, 4994 to 4978
    // does not.
    if (seconds != play.lastShownSeconds) {
        ChangedBonusBox(session);
        play.lastShownSeconds = seconds;
    }
}
