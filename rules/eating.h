// eating.h -- what the tongue's head does to what it reaches, and the points for it.
#ifndef SNUFFLEWICK_RULES_EATING_H
#define SNUFFLEWICK_RULES_EATING_H

struct PlaySession;

#include "rules/difficulty.h"

// Points for an eat (rules/difficulty.h).
int Points(ScoreItem item, int difficulty);

// Every point goes through here: it flies from map cell (x, y) to the score,
// and passing a multiple of the extra-life amount grants one life.
void AddScore(PlaySession& session, int points, int x, int y);
// kind: the ant, power ant, bull ant or larva code found in cell (x, y).
void EatAnt(PlaySession& session, int x, int y, int kind, bool playSound);
// Clears the other three quarters of the queen entered at (x, y).
void RemoveQueen(PlaySession& session, int x, int y);
// The effect of the head entering (x, y), by what the cell held before.
void EnterCell(PlaySession& session, int x, int y, int oldCode);

#endif
