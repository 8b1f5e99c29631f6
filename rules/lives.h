// lives.h -- losing a life: the death pause that a bite, a tongue hit or a restart begins.
#ifndef SNUFFLEWICK_RULES_LIVES_H
#define SNUFFLEWICK_RULES_LIVES_H

#include <SDL.h>

constexpr int kDeathPauseMs = 1500;

// Starts the death pause (the head in pain) and ends every power-up; the
// life itself is taken when the pause is over. Always false.
bool LoseLife(SDL_Surface* screen);

#endif
