// playfield_graphics.h -- loading and freeing the pictures of the play screen.
#ifndef SNUFFLEWICK_PLAYFIELD_PLAYFIELD_GRAPHICS_H
#define SNUFFLEWICK_PLAYFIELD_PLAYFIELD_GRAPHICS_H

// Start-up, before the first mode; a missing picture is fatal.
void LoadPlayfieldGraphics();
// Program end: frees the play pictures, then shuts SDL down.
void FreePlayfieldGraphics();

#endif
