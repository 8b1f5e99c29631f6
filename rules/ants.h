// ants.h -- the creatures that walk the tunnels and the larvae that hatch new ones.
#ifndef SNUFFLEWICK_RULES_ANTS_H
#define SNUFFLEWICK_RULES_ANTS_H

#include <memory>
#include <vector>

#include "playfield/tongue.h"

struct PlaySession;

// An ant, power ant or bull ant (the larvae and the queen are only cells); its
// live cell always holds its kind.
struct WalkingAnt {
    int x, y;
    int kind;
    int lastDx = 0, lastDy = 0;  // its last step; (0, 0) until it has moved

    // Steps to (nx, ny) and returns what the target held (Rock off the map).
    int MoveTo(PlaySession& session, int nx, int ny);
};

using AntList = std::vector<std::unique_ptr<WalkingAnt>>;  // creation order
// Larva cells; an eaten one is replaced by the last pair.
using LarvaList = std::vector<MapCell>;

constexpr int kStaticReach = 10;      // cells, Manhattan distance from the head
constexpr int kMaxHatchedAnts = 25;   // per stage life

int BiteChance(int difficulty);
int StraightChance(int difficulty);
int LarvaPeriodMs(int difficulty);

// Ants that walk now: bull ants always, the others only while no Ant Freeze runs.
bool IsActiveAntTile(const PlaySession& session, int t);

// Writes kind into the cell and appends the ant (the caller shows the cell).
void CreateAnt(PlaySession& session, int x, int y, int kind);
void ClearAnts(PlaySession& session);
// Deletes the ant standing at (x, y), if any; true when one was there.
bool RemoveAntAt(PlaySession& session, int x, int y);
// One step of every ant that may move.
void MoveAnts(PlaySession& session);
// True when the hatching period is used up; false when no larva has room now.
bool HatchLarva(PlaySession& session);
// The larva clock of one frame: hatches when it reaches the period.
void RunLarvae(PlaySession& session, int dt);

#endif
