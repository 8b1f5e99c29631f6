// tile.h -- what a map cell can hold, and the legend the built-in maps are written in.
#ifndef SNUFFLEWICK_PLAYFIELD_TILE_H
#define SNUFFLEWICK_PLAYFIELD_TILE_H

#include <cstdint>

// A cell's content: the index of its character in kTileLegend.
enum TileCode : int8_t {
    Tunnel = 0,
    Dirt,
    HiddenRock,     // looks like dirt; even the drill stops at it
    Rock,
    Tongue,
    Ant,
    PowerAnt,
    BullAnt,        // not stopped by Ant Freeze
    Larva,
    Queen,          // one quarter of the 2 x 2 queen
    Token,
    ExtraLifeItem,  // items 11..17 are the power-up kinds 0..6 in order
    SteelItem,
    FastItem,
    FreezeItem,
    DrillItem,
    PauseItem,
    StaticItem,
    Comment1,       // tutorial triggers: digit k opens the level's k-th comment
    Comment2,
    Comment3,
    Comment4,
    Comment5,
    Comment6,
    Comment7,
    Comment8,
    Comment9,
    kTileCodeCount
};

// One character per TileCode, in code order; the first is a space.
constexpr char kTileLegend[] = " XrRTapBLQ$+SfFD@%123456789";
static_assert(sizeof(kTileLegend) - 1 == kTileCodeCount, "one legend character per tile code");

// The legend index of ch, or -1 for a character the legend lacks.
constexpr int LegendIndex(char ch) {
    for (int i = 0; i < kTileCodeCount; ++i)
        if (kTileLegend[i] == ch) return i;
    return -1;
}

// Dirt, hidden rock and rock: nothing walks there.
constexpr bool IsSolidTile(int t) { return t == Dirt || t == HiddenRock || t == Rock; }
// Ants of every kind, larvae and the queen: eaten by moving onto them.
constexpr bool IsCreatureTile(int t) { return t >= Ant && t <= Queen; }
constexpr bool IsItemTile(int t) { return t >= ExtraLifeItem && t <= StaticItem; }
constexpr bool IsCommentTile(int t) { return t >= Comment1 && t <= Comment9; }

#endif
