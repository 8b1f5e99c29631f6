// tongue.cpp -- the tongue's path from the snout's root cell to its head.
#include "playfield/tongue.h"

#include "playfield/level_map.h"

TonguePath& GetTonguePath() {
    static TonguePath path;
    return path;
}

void ResetTongue() {
    TonguePath& path = GetTonguePath();
    path.clear();
    path.push_back({kRootCol, kRootRow});
    SetTile(liveMap, kRootCol, kRootRow, Tongue);
}
