// tongue.h -- the player's tongue: its path, its timed steps and its retraction.
#ifndef SNUFFLEWICK_PLAYFIELD_TONGUE_H
#define SNUFFLEWICK_PLAYFIELD_TONGUE_H

#include <SDL.h>

#include <vector>

struct MapCell {
    int x, y;
    bool operator==(const MapCell& o) const { return x == o.x && y == o.y; }
};

// From the root (24, 0) to the head; every cell on it holds Tongue.
using TonguePath = std::vector<MapCell>;
TonguePath& GetTonguePath();

constexpr int kExtendPeriodMs = 95;
constexpr int kRetractPeriodMs = 45;

// Moves the head by (dx, dy), eating or collecting what is there. True when
// the tongue moved or was pulled back.
bool TongueStep(SDL_Surface* screen, int dx, int dy);
// Removes the head cell; false when only the root is left.
bool RetractTongue(SDL_Surface* screen);
// ms, or two thirds of it while Fast Tongue runs.
void SetTongueSpeed(int ms);
// The timed step of one frame in the held direction.
void UpdateTongue(SDL_Surface* screen, int frameMs);
// The path becomes the root alone, which holds Tongue.
void ResetTongue();

#endif
