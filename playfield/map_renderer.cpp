// map_renderer.cpp -- cells, dirt edges, tongue pieces and restoring parts of the play screen.
#include "playfield/map_renderer.h"

#include <algorithm>

#include "core/fatal_error.h"
#include "gfx/clip_guard.h"
#include "playfield/hud.h"
#include "playfield/level_map.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tongue.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"

namespace {
// Before any game is shown, an empty one (all tunnel, no tongue).
const PlaySession kNoSession;
// Never null, and not owned: the session passed to ShowSession must outlive its time on the
// screen.
const PlaySession* g_shown = &kNoSession;

// The game on the screen.
inline const PlaySession& Shown() { return *g_shown; }

// Strip frames of the ant picture set.
enum AntFrame { FrameAnt, FrameAntFrozen, FramePowerAnt, FramePowerAntFrozen, FrameBullAnt, FrameLarva, FrameToken };

// Quadrant offsets inside a cell: top-left, top-right, bottom-right, bottom-left.
constexpr int kQuadX[4] = {0, 8, 8, 0};
// The quadrants run clockwise, and the same index q picks the neighbours below and the column of
// tunnelSheet, so all three must keep one order.
constexpr int kQuadY[4] = {0, 0, 8, 8};
// The three neighbours each quadrant looks at, bits 0, 1, 2 in order.
struct Offset { int dx, dy; };
// Each triple also runs clockwise, so bits 0 and 2 are the cells sharing a side with the quadrant
// and bit 1 is the diagonal one.
constexpr Offset kQuadNeighbours[4][3] = {
    {{-1, 0}, {-1, -1}, {0, -1}},  // top-left: left, up-left, up
    {{0, -1}, {1, -1}, {1, 0}},    // top-right: up, up-right, right
    {{1, 0}, {1, 1}, {0, 1}},      // bottom-right: right, down-right, down
    {{0, 1}, {-1, 1}, {-1, 0}},    // bottom-left: down, down-left, left
};

// Connection bits of a tongue piece.
enum { LinkUp = 1, LinkDown = 2, LinkLeft = 4, LinkRight = 8 };

// The side of from on which to lies. Path neighbours differ along one axis, so testing x before y
// does not matter for them; equal cells give 0.
int LinkTowards(const MapCell& from, const MapCell& to) {
    if (to.x < from.x) return LinkLeft;
    if (to.x > from.x) return LinkRight;
    if (to.y < from.y) return LinkUp;
    if (to.y > from.y) return LinkDown;
    return 0;
}

// Two links make a straight or bent body piece, and one link makes the tip, named by the side it
// is attached to. Only tips change with the drill, whose frames lie four after the plain ones.
int FrameForLinks(int links) {
    bool drilling = IsPowerUpActive(Shown(), TongueDrill);
    switch (links) {
        case LinkUp | LinkDown: return 0;
        case LinkLeft | LinkRight: return 1;
        case LinkUp | LinkLeft: return 2;
        case LinkUp | LinkRight: return 3;
        case LinkDown | LinkRight: return 4;
        case LinkDown | LinkLeft: return 5;
        case LinkUp: return drilling ? 10 : 6;
        case LinkRight: return drilling ? 11 : 7;
        case LinkDown: return drilling ? 12 : 8;
        case LinkLeft: return drilling ? 13 : 9;
        default: return 0;
    }
}

// Looked up at each draw, so pieces already on the screen keep their old look until they are drawn
// again.
const ImageSheet& TongueStripNow() { return IsPowerUpActive(Shown(), SteelTongue) ? steelStrip : tongueStrip; }

const Image& HeadPictureNow() { return Shown().play.deathTimer != 0 ? painPicture : characterPicture; }

// The frames are stacked in one column: frame 3 starts 3 * kCellSize down.
void DrawStripFrame(SDL_Surface* screen, const ImageSheet& strip, int x, int y, int frame) {
    strip.DrawPart(screen, x, y, 0, kCellSize * frame, kCellSize, kCellSize);
}

void DrawPiece(SDL_Surface* screen, int i) {
    const MapCell& cell = Shown().tongue[i];
    DrawStripFrame(screen, TongueStripNow(), cell.x * kCellSize, cell.y * kCellSize + kMapOriginY,
                   TonguePieceFrame(i));
}

// Edges are half-open, so rectangles that merely touch do not meet.
bool ClipMeets(const SDL_Surface* screen, int x, int y, int w, int h) {
    const SDL_Rect& c = screen->clip_rect;
    return x < c.x + c.w && c.x < x + w && y < c.y + c.h && c.y < y + h;
}

// Paints the four 8 x 8 corners separately. The quadrant picks the sheet column and the pattern
// the row: q = 2 with pattern 5 reads from (strideX * 2 + 1, strideY * 5 + 1).
void RenderDirtEdges(SDL_Surface* screen, int col, int row, int x, int y) {
    for (int q = 0; q < 4; ++q) {
        int k = EdgePattern(col, row, q);
        if (k == 0) continue;  // the scene picture already shows plain dirt here
        tunnelSheet.DrawPart(screen, x + kQuadX[q], y + kQuadY[q], tunnelSheet.strideX * q + 1,
                             tunnelSheet.strideY * k + 1, 8, 8);
    }
}
}  // namespace

// Returns 0 to 7, one bit for each neighbour that is not solid. For the top-left quadrant, open
// cells above and up-left with a solid one on the left give bits 1 and 2, so 6.
int EdgePattern(int col, int row, int q) {
    const LevelMap& map = Shown().liveMap;
    int pattern = 0;
    for (int bit = 0; bit < 3; ++bit) {
        int nx = col + kQuadNeighbours[q][bit].dx;
        int ny = row + kQuadNeighbours[q][bit].dy;
        if (!IsSolidTile(GetTile(map, nx, ny))) pattern |= 1 << bit;  // off the map reads as Rock
    }
    return pattern;
}

// Frames follow from the path alone. For (24, 0), (24, 1), (25, 1), piece 0 links up and down
// (frame 0), piece 1 up and right (frame 3), and piece 2 only left, a tip (frame 9, or 13 with the
// drill).
int TonguePieceFrame(int i) {
    const TonguePath& path = Shown().tongue;
    const MapCell& cell = path[i];
    // The first piece has no predecessor, so it links up to the stub.
    int links = i == 0 ? LinkUp : LinkTowards(cell, path[i - 1]);
    if (i + 1 < static_cast<int>(path.size())) links |= LinkTowards(cell, path[i + 1]);
    return FrameForLinks(links);
}

void RenderTile(SDL_Surface* screen, int col, int row) {
    int x = col * kCellSize;
    int y = row * kCellSize + kMapOriginY;
    TileCode t = GetTile(Shown().liveMap, col, row);
    if (t < 0 || t >= kTileCodeCount)
        FatalError(" Unhandled map type %lu in RenderTile(%d, %d)", static_cast<unsigned long>(t), col, row);
    bool frozen = IsPowerUpActive(Shown(), AntFreeze);
    switch (t) {
        case Tunnel: floorTile.Draw(screen, x, y); break;
        case Dirt:
        // Hidden rock takes the same path as dirt, so the two look alike.
        case HiddenRock: RenderDirtEdges(screen, col, row, x, y); break;
        case Rock:
            RenderDirtEdges(screen, col, row, x, y);
            rockPicture.Draw(screen, x, y);
            break;
        case Tongue: DrawTongueCell(screen, col, row); break;
        case Ant: DrawStripFrame(screen, antStrip, x, y, frozen ? FrameAntFrozen : FrameAnt); break;
        case PowerAnt: DrawStripFrame(screen, antStrip, x, y, frozen ? FramePowerAntFrozen : FramePowerAnt); break;
        case BullAnt: DrawStripFrame(screen, antStrip, x, y, FrameBullAnt); break;
        case Larva: DrawStripFrame(screen, antStrip, x, y, FrameLarva); break;
        case Token: DrawStripFrame(screen, antStrip, x, y, FrameToken); break;
        case Queen: {
            // A queen cell finds its quarter of the picture from its neighbours: with queen cells
            // to the left and above, it is the bottom-right one. This relies on the queen being
            // one 2 x 2 block.
            int srcX = GetTile(Shown().liveMap, col - 1, row) == Queen ? kCellSize : 0;
            int srcY = GetTile(Shown().liveMap, col, row - 1) == Queen ? kCellSize : 0;
            queenPicture.DrawPart(screen, x, y, srcX, srcY, kCellSize, kCellSize);
            break;
        }
        default:
            // Frames of itemStrip must follow the order of the item tile codes, starting at
            // ExtraLifeItem. The codes left over are the comment triggers.
            if (IsItemTile(t)) DrawStripFrame(screen, itemStrip, x, y, t - ExtraLifeItem);
            else commentMarker.Draw(screen, x, y);
            break;
    }
}

void DrawTongueStub(SDL_Surface* screen, bool steel) {
    const PaddedImageSheet& sheet = steel ? steelSheet : tongueSheet;
    for (int y : kStubYs) sheet.DrawFrame(screen, kStubX, y, 0);
}

void DrawTongueStub(SDL_Surface* screen) { DrawTongueStub(screen, IsPowerUpActive(Shown(), SteelTongue)); }

// The stub goes on after the head, so it stays on top where they overlap. steelStub comes from the
// caller and need not match the session's current power-up.
void DrawPainedHead(SDL_Surface* screen, bool steelStub) {
    painPicture.Draw(screen, kHeadX, kHeadY);
    ForgetPowerUpIcons(kHeadX, kHeadY, painPicture.Width(), painPicture.Height());
    DrawTongueStub(screen, steelStub);
}

void DrawTongueCell(SDL_Surface* screen, int col, int row) {
    const TonguePath& path = Shown().tongue;
    auto it = std::find(path.begin(), path.end(), MapCell{col, row});
    // A tongue tile whose cell is not in the path draws nothing.
    if (it != path.end()) DrawPiece(screen, static_cast<int>(it - path.begin()));
}

void DrawTongueHead(SDL_Surface* screen) { DrawTongueHead(screen, static_cast<int>(Shown().tongue.size())); }

// Draws the last two pieces of a path of pathLength, because the former tip must turn into a body
// piece when the tongue grows. Length 5 draws pieces 3 and 4; if the path holds only 4 by then,
// just piece 3.
void DrawTongueHead(SDL_Surface* screen, int pathLength) {
    int size = std::min(pathLength, static_cast<int>(Shown().tongue.size()));
    for (int i = std::max(0, pathLength - 2); i < size; ++i) DrawPiece(screen, i);
}

// Walks the path, not the map. steelStub affects the stub only; the pieces follow the session's
// own power-up.
void RedrawTongue(SDL_Surface* screen, bool steelStub) {
    DrawTongueStub(screen, steelStub);
    int size = static_cast<int>(Shown().tongue.size());
    for (int i = 0; i < size; ++i) DrawPiece(screen, i);
}

void RedrawAntCells(SDL_Surface* screen) {
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(Shown().liveMap, col, row);
            // These are the two tiles whose picture depends on AntFreeze, so a change of freeze
            // needs no other cells.
            if (t == Ant || t == PowerAnt) RenderTile(screen, col, row);
        }
}

void ShowSession(const PlaySession* session) { g_shown = session ? session : &kNoSession; }
const PlaySession& ShownSession() { return Shown(); }

void RedrawPlayfield(SDL_Surface* screen) {
    RedrawPlayfield(screen, CurrentHudValues(Shown()), IsPowerUpActive(Shown(), SteelTongue));
}

// Paints from back to front: tiles rely on the scene picture already showing plain dirt, and the
// HUD goes on last. hud and steelStub may differ from the session, but the head and tiles still
// come from it.
void RedrawPlayfield(SDL_Surface* screen, const HudValues& hud, bool steelStub) {
    ResetAllLabels();
    CurrentScenePicture().Draw(screen, 0, 0);
    ForgetAllPowerUpIcons();
    HeadPictureNow().Draw(screen, kHeadX, kHeadY);
    DrawTongueStub(screen, steelStub);
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col) RenderTile(screen, col, row);
    UpdateHud(screen, hud);
    UpdateBonusBox(screen, hud.bonusSeconds);
}

void RedrawPlayfieldRect(SDL_Surface* screen, int x, int y, int w, int h, TextLabel* except,
                         bool redrawLabels) {
    // Everything below may draw whole tiles and pictures; the narrowed clip keeps them inside the
    // rectangle.
    ClipGuard clip(screen);
    clip.Narrow(x, y, w, h);
    CurrentScenePicture().DrawPart(screen, x, y, x, y, w, h);
    ForgetPowerUpIcons(x, y, w, h);
    const Image& head = HeadPictureNow();
    if (x + w >= kHeadX && x < kHeadX + head.Width() && y + h >= kHeadY && y < kHeadY + head.Height())
        head.Draw(screen, kHeadX, kHeadY);
    // Anywhere else the stub's three pieces would be clipped away one by one.
    if (ClipMeets(screen, kStubX, kStubYs[0], kCellSize, kStubYs[2] + kCellSize - kStubYs[0])) DrawTongueStub(screen);
    if (y + h > kMapOriginY) {  // nothing to do for a rectangle above the map
        int firstRow = std::max(0, (y - kMapOriginY) / kCellSize);
        // The far edge counts as inside, so a rectangle ending exactly on a cell border also
        // visits the next row, where the clip cuts everything off. The clamps handle rectangles
        // reaching beyond the map.
        int lastRow = std::min(kMapHeight - 1, (y + h - kMapOriginY) / kCellSize);
        int firstCol = std::max(0, x / kCellSize);
        int lastCol = std::min(kMapWidth - 1, (x + w) / kCellSize);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int col = firstCol; col <= lastCol; ++col) RenderTile(screen, col, row);
    }
    // Labels are drawn over the tiles and still under the narrowed clip, so this has to stay
    // before the restore.
    if (redrawLabels) RedrawAllLabelsExcept(screen, except);
    clip.Restore();
}
