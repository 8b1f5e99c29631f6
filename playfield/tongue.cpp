// tongue.cpp -- the tongue's path from the snout's root cell to its head.
#include "playfield/tongue.h"

#include "playfield/level_map.h"

void ResetTongue(TonguePath& path, LevelMap& liveMap) {
    path.clear();
    path.push_back({kRootCol, kRootRow});
    SetTile(liveMap, kRootCol, kRootRow, Tongue);
}
