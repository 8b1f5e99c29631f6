// map_renderer.h -- drawing cells, tongue pieces and the whole play screen.
#ifndef SNUFFLEWICK_PLAYFIELD_MAP_RENDERER_H
#define SNUFFLEWICK_PLAYFIELD_MAP_RENDERER_H

#include <SDL.h>

class TextLabel;
struct HudValues;
struct PlaySession;

// The game the play screen shows: every drawing call below reads its map,
// tongue and power-ups. The play mode names its session before it draws; a
// session must outlive its showing.
void ShowSession(const PlaySession* session);
const PlaySession& ShownSession();

// Draws one cell of the live map at its screen position.
void RenderTile(SDL_Surface* screen, int col, int row);
// Scene picture, head, tongue stub, every cell, then the top band's labels.
void RedrawPlayfield(SDL_Surface* screen);
// The same with the labels showing hud and the stub in steel or not.
void RedrawPlayfield(SDL_Surface* screen, const HudValues& hud, bool steelStub);
// Restores a screen rectangle to what the playfield shows there, and (when
// redrawLabels) the parts of every label but except that fall inside it.
void RedrawPlayfieldRect(SDL_Surface* screen, int x, int y, int w, int h, TextLabel* except,
                         bool redrawLabels);
// Ant and power ant cells (their look follows Ant Freeze).
void RedrawAntCells(SDL_Surface* screen);
// The stub and every piece (the pieces' look follows Steel Tongue).
void RedrawTongue(SDL_Surface* screen, bool steelStub);
// The three stub pieces between the snout and the map, in steel or not.
void DrawTongueStub(SDL_Surface* screen, bool steel);
void DrawTongueStub(SDL_Surface* screen);
// The head in pain over the normal one, and the stub over it.
void DrawPainedHead(SDL_Surface* screen, bool steelStub);
// The piece of the first path position holding (col, row); nothing when off the path.
void DrawTongueCell(SDL_Surface* screen, int col, int row);
// The pieces of the last two path cells, after the path grew or shrank by one.
void DrawTongueHead(SDL_Surface* screen);
// The same when the path was pathLength cells long (it has grown since).
void DrawTongueHead(SDL_Surface* screen, int pathLength);

// The strip frame for path position i: it joins the cell to its neighbours on
// the path (the root joins upward, out to the snout).
int TonguePieceFrame(int i);
// The 3-bit open-neighbour pattern of quadrant q (0 top-left, 1 top-right,
// 2 bottom-right, 3 bottom-left) of a solid cell.
int EdgePattern(int col, int row, int q);

#endif
