// play_screen_layout.h -- where things stand on the play screen, in pixels of the 800 x 600 surface.
#ifndef SNUFFLEWICK_PLAYFIELD_PLAY_SCREEN_LAYOUT_H
#define SNUFFLEWICK_PLAYFIELD_PLAY_SCREEN_LAYOUT_H

// The map's cells, below the band of the scene picture, the head and the labels.
constexpr int kCellSize = 16;
constexpr int kMapOriginY = 152;
constexpr int kHeadX = 362;
constexpr int kHeadY = 22;
constexpr int kStubX = 384;  // the root column 24 * 16
constexpr int kStubYs[] = {109, 125, 136};

// The labels of the top band, all at y 0.
constexpr int kSceneBoxX = 6;
constexpr int kStageBoxX = 110;
constexpr int kScoreBoxX = 205;
constexpr int kLivesBoxX = 330;
constexpr int kBonusBoxX = 430;
constexpr int kIconY = 1;
constexpr int kIconSize = 32;
// Icon i of the power-up row stands at this x.
constexpr int IconX(int i) { return 799 - (7 - i) * kIconSize; }

#endif
