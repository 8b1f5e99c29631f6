// stages.h -- which level each stage plays, its scene, pace and music, and starting it.
#ifndef SNUFFLEWICK_RULES_STAGES_H
#define SNUFFLEWICK_RULES_STAGES_H

struct PlaySession;

// The level record of stage n (index n - 1) in Easy and Normal games: ten
// sections of five stages. The first section keeps its own order; from stage 6
// on every stage has the record of its own number.
constexpr int kStageOrder[] = {
    0,  2,  1,  3,  4,   // Farmer's Ranch; stage 4 is the bonus stage
    5,  6,  7,  8,  9,   // African Planes
    10, 11, 12, 13, 14,  // Amazon Jungle
    15, 16, 17, 18, 19,  // Egypt
    20, 21, 22, 23, 24,  // Winter Village
    25, 26, 27, 28, 29,  // Underwater
    30, 31, 32, 33, 34,  // New York
    35, 36, 37, 38, 39,  // Cave
    40, 41, 42, 43, 44,  // Mars
    45, 46, 47, 48, 49,  // Ant Base
};
constexpr int LastStage = sizeof(kStageOrder) / sizeof(kStageOrder[0]);
constexpr int kBonusStage = 4;
static_assert(LastStage == 50, "ten sections of five stages");

constexpr int SceneOfStage(int n) { return ((n - 1) / 4) % 10 + 1; }
constexpr int SectionOfStage(int n) { return (n - 1) / 5 + 1; }
constexpr int PositionInSection(int n) { return (n - 1) % 5 + 1; }
// Where a game resumed at a section starts.
constexpr int FirstStageOfSection(int section) { return 5 * section - 4; }
// 1 to 4: which stage of its scene stage n is.
constexpr int PositionInScene(int n) { return (n - 1) % 4 + 1; }
// Stage 4 of an Easy or Normal game: finished by its timer, tokens never return.
// A level of the player's own without a queen is one too.
bool IsBonusStage(const PlaySession& session);
// The stage whose win ends the game: 50, or 1 for a level of the player's own.
int LastStageOf(const PlaySession& session);
// ms per ant step at stage n, sliding from the start pace to the end pace.
int AntStepPeriodFor(int difficulty, int n);

struct LevelRecord;
// A tutorial game plays tutorial record stage (1 or 2); the others the record
// the stage order names for stage.
const LevelRecord& SelectLevelRecord(int gameType, int stage);

// Puts GameRecord::stage in place: scene, music, pace, level, statistics, timer.
void StartStage(PlaySession& session);
// Rebuilds the live stage from the template (ants, larvae, tongue at its root,
// the same random sequence again); the whole playfield is shown anew.
void ResetStage(PlaySession& session);
// The bonus timer of one frame; on the bonus stage it ends the stage.
void RunBonusTimer(PlaySession& session, int dt);

#endif
