// screen_size.h -- the size of the one screen every picture of the game is drawn for.
#ifndef SNUFFLEWICK_GFX_SCREEN_SIZE_H
#define SNUFFLEWICK_GFX_SCREEN_SIZE_H

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kScreenDepth = 24;  // bits per pixel

#endif
