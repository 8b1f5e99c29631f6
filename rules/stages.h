// stages.h -- which level each stage plays, its scene, pace and music, and starting it.
#ifndef SNUFFLEWICK_RULES_STAGES_H
#define SNUFFLEWICK_RULES_STAGES_H

#include <SDL.h>

// The level record of stage n (index n - 1) in Easy and Normal games.
constexpr int kStageOrder[] = {0, 2, 1, 3, 4};
constexpr int LastStage = sizeof(kStageOrder) / sizeof(kStageOrder[0]);
constexpr int kBonusStage = 4;

constexpr int SceneOfStage(int n) { return ((n - 1) / 4) % 10 + 1; }
constexpr int SectionOfStage(int n) { return (n - 1) / 5 + 1; }
constexpr int PositionInSection(int n) { return (n - 1) % 5 + 1; }
// Stage 4 of an Easy or Normal game: finished by its timer, tokens never return.
bool IsBonusStage();
// ms per ant step at stage n, sliding from the start pace to the end pace.
int AntStepPeriodFor(int difficulty, int n);

// Puts GameRecord::stage in place: scene, music, pace, level, statistics, timer.
void StartStage(SDL_Surface* screen);

#endif
