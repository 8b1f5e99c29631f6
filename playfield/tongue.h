// tongue.h -- the player's tongue as the map holds it: the path of its cells.
#ifndef SNUFFLEWICK_PLAYFIELD_TONGUE_H
#define SNUFFLEWICK_PLAYFIELD_TONGUE_H

#include <vector>

struct MapCell {
    int x, y;
    bool operator==(const MapCell& o) const { return x == o.x && y == o.y; }
};

// From the root (24, 0) to the head; every cell on it holds Tongue.
using TonguePath = std::vector<MapCell>;

struct LevelMap;
// The path becomes the root alone, which holds Tongue in the live map.
void ResetTongue(TonguePath& path, LevelMap& liveMap);

#endif
