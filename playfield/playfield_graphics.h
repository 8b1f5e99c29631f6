// playfield_graphics.h -- the pictures of the play screen: loaded at start-up, composed per scene.
#ifndef SNUFFLEWICK_PLAYFIELD_PLAYFIELD_GRAPHICS_H
#define SNUFFLEWICK_PLAYFIELD_PLAYFIELD_GRAPHICS_H

#include "gfx/image.h"
#include "playfield/play_screen_layout.h"

constexpr int kSceneCount = 10;

// Scene N's full-screen picture at index N (1..10); loaded on the first stage
// of the scene and kept to the end.
extern Image scenePictures[kSceneCount + 1];
extern PaddedImageSheet tunnelSheet;  // floor row and the seven edge overlays, per scene
extern Image floorTile;               // the scene's tunnel floor, 16 x 16
extern Image rockPicture;
extern PaddedImageSheet tongueSheet, steelSheet;
extern ImageSheet tongueStrip, steelStrip;  // tongue pieces composed over the floor
extern ImageSheet antStrip;           // ant, frozen, power ant, frozen, bull ant, larva, token
extern Image queenPicture;            // 32 x 32 over four floor tiles
extern ImageSheet itemIcons, itemStrip;
extern Image commentIcon, commentMarker;
extern Image characterPicture, painPicture;  // the head over the scene's own pixels
extern ImageSheet hudIcons;           // 32 x 32 power-up icons of the top band
extern Image messageBoxPicture;

// Start-up, before the first mode; a missing picture is fatal.
void LoadPlayfieldGraphics();
// Loads scene N's picture unless it is loaded already; a missing one is fatal.
void LoadScenePicture(int scene);
// Composes everything that depends on the scene: head, floor, strips, queen.
void SetUpSceneGraphics(int scene);
// The picture of the scene being played.
const Image& CurrentScenePicture();
// Program end: frees the play pictures (SDL is shut down after the audio).
void FreePlayfieldGraphics();

#endif
