// frame_painter.h -- drawing what the rules changed, once per frame, in the order it happened.
#ifndef SNUFFLEWICK_PLAYFIELD_FRAME_PAINTER_H
#define SNUFFLEWICK_PLAYFIELD_FRAME_PAINTER_H

#include <SDL.h>

struct PlaySession;

// Shows session and draws every change its rules recorded since the last call
// (rules/frame_changes.h), emptying the record; the drawn rectangles join the
// frame's dirty region.
void PaintFrameChanges(SDL_Surface* screen, PlaySession& session);

#endif
