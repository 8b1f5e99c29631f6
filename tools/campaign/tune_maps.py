#!/usr/bin/env python3
# tune_maps.py -- small, repeatable edits that move a stage along the difficulty curve.
#
#   tune_maps.py <stage> <edit> [<edit> ...]       edits the stage's map in place and prints it
#
# Edits (applied in order; the route is the shortest walk from the root to the queen, taken afresh each time):
#   guards+N / guards-N   N more ants on open cells beside the route (within two cells of it), or N fewer of any
#                         kind (those closest to the route first); guards beside the route are what a stage costs most
#   queen@D               the queen moves to a pocket dug beside a tunnel cell D or more steps from the root (the
#                         nearest such pocket; none, she stays; her old cells become tunnel): a longer way
#   passage@N             a winding passage N cells long is dug through the dirt from the queen's chamber, and she
#                         moves to a pocket at its end: N more steps, in a corridor one cell wide
#   shaft@K               the first K cells of the route become a walled shaft (the open cells beside it turn to
#                         dirt, their ants and items with them); a part of the map cut off is opened again at the
#                         shaft's nearest cell
#   far+N / far-N         N more ants on open cells away from the route (more than four cells off), or N fewer of the
#                         ants furthest from it: the stage's crowd, with the way to the queen as it was
#   clear@K               no ant or larva within four cells of the route's first K cells: a way in
#   freeze@K              an Ant Freeze on the route's K-th cell (or the first open one after it)
#   freeze@mouths         an Ant Freeze where the route leaves a narrow passage for an open cavern
#   weaker                every power-up ant becomes an ordinary ant (one in three of them is an extra life)
#   tokens-N              N tokens fewer (the ones furthest from the route): fewer free points
# The same edits on the same map give the same map. Run check_maps.py afterwards.

import random
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import check_maps  # noqa: E402
import mapgrid as mg  # noqa: E402
from mapgrid import H, W  # noqa: E402

NEAR = 2           # cells from the route that count as beside it
ROOT_CLEAR = 4     # no ant is put this close to the root: the first steps are free


def route_cells(grid):
    return check_maps.route(grid)


def distance_to(cells):
    """Manhattan distance from every map cell to the nearest of cells (only up to NEAR + 1 matters)."""
    best = {}
    for c, r in cells:
        for dc in range(-NEAR - 1, NEAR + 2):
            for dr in range(-NEAR - 1, NEAR + 2):
                p = (c + dc, r + dr)
                d = abs(dc) + abs(dr)
                if mg.inside(*p) and d <= NEAR + 1 and d < best.get(p, 99):
                    best[p] = d
    return best


def guards(grid, n, rng):
    path = route_cells(grid)
    on = set(path)
    dist = distance_to(path)
    if n > 0:
        free = [p for p, d in dist.items() if 0 < d <= NEAR and p not in on and grid[p[1]][p[0]] == " "
                and abs(p[0] - mg.ROOT[0]) + p[1] > ROOT_CLEAR]
        free.sort()
        rng.shuffle(free)
        for c, r in free[:n]:
            grid[r][c] = "a"
    else:
        ants = sorted((dist.get((c, r), 99), r, c) for r in range(H) for c in range(W) if grid[r][c] in mg.WALKERS)
        for _, r, c in ants[:-n]:
            grid[r][c] = " "


def far(grid, n, rng):
    path = route_cells(grid)

    def off(c, r):
        return min(abs(c - x) + abs(r - y) for x, y in path)
    if n > 0:
        free = [(c, r) for r in range(H) for c in range(W) if grid[r][c] == " " and off(c, r) > 4]
        rng.shuffle(free)
        for c, r in free[:n]:
            grid[r][c] = "a"
    else:
        ants = sorted(((off(c, r), r, c) for r in range(H) for c in range(W) if grid[r][c] in "ap"), reverse=True)
        for _, r, c in ants[:-n]:
            grid[r][c] = " "


def queen_at(grid, least):
    walk = mg.walk_dist(grid)
    queen = [(c, r) for r in range(H) for c in range(W) if grid[r][c] == "Q"]
    best = None
    for r in range(H - 2):
        for c in range(W - 1):
            block = [(c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)]
            if any(grid[y][x] != "X" for x, y in block):
                continue
            ring = set()
            for x, y in block:
                for n in mg.neighbours(x, y):
                    if n not in block:
                        ring.add(n)
            open_ring = [n for n in ring if grid[n[1]][n[0]] not in mg.SOLID]
            if len(open_ring) != 1 or grid[open_ring[0][1]][open_ring[0][0]] != " ":
                continue
            d = walk.get(open_ring[0])
            if d is None:
                continue
            if d is None or d < least:
                continue
            if best is None or d < best[0]:
                best = (d, block)
    if best is None:
        return  # no pocket that far: she stays
    for x, y in queen:
        grid[y][x] = " "
    for x, y in best[1]:
        grid[y][x] = "Q"


def passage(grid, length, rng):
    queen = [(c, r) for r in range(H) for c in range(W) if grid[r][c] == "Q"]
    qset = set(queen)

    def dirt(p):
        return 1 <= p[0] < W - 1 and 1 <= p[1] < H - 1 and grid[p[1]][p[0]] == "X"

    def fits(p, path, came_from):
        # a new corridor cell touches nothing open but the cell it is dug from
        return dirt(p) and p not in path and all(
            n == came_from or (grid[n[1]][n[0]] in mg.SOLID and n not in path) for n in mg.neighbours(*p))

    def pocket(end, path):
        for dc, dr in ((1, 0), (-2, 0), (0, 1), (0, -2), (1, -1), (-2, -1), (-1, 1), (-1, -2)):
            block = [(end[0] + dc + i, end[1] + dr + j) for j in (0, 1) for i in (0, 1)]
            if not all(dirt(b) and b not in path for b in block):
                continue
            ring = {n for b in block for n in mg.neighbours(*b) if n not in block}
            if all(n == end or (grid[n[1]][n[0]] in mg.SOLID and n not in path) for n in ring) and end in ring:
                return block
        return None

    # The passage leaves the queen's chamber, or else the last cells of the way to her.
    anchors = list(queen) + route_cells(grid)[-16:-1][::-1]
    starts = [(n, a) for a in anchors for n in mg.neighbours(*a) if n not in qset]
    for start, anchor in starts:
        if not dirt(start) or not all(n == anchor or n in qset or grid[n[1]][n[0]] in mg.SOLID
                                      for n in mg.neighbours(*start)):
            continue
        path = [start]
        stack = [iter(sorted(mg.neighbours(*start), key=lambda _: rng.random()))]
        tries = 0
        while stack and tries < 200000:
            tries += 1
            if len(path) >= length:
                block = pocket(path[-1], set(path))
                if block:
                    for x, y in queen:
                        grid[y][x] = " "
                    for x, y in path:
                        grid[y][x] = " "
                    for x, y in block:
                        grid[y][x] = "Q"
                    return
            nxt = next((n for n in stack[-1] if fits(n, set(path), path[-1]) and n != anchor), None)
            if nxt is None or len(path) >= length + 12:
                stack.pop()
                path.pop()
                continue
            path.append(nxt)
            # mostly straight on, sometimes a turn: a winding corridor, not a maze
            ahead = (2 * nxt[0] - path[-2][0], 2 * nxt[1] - path[-2][1])
            order = sorted(mg.neighbours(*nxt), key=lambda n: (n != ahead) * rng.random() + (n != ahead) * 0.3)
            stack.append(iter(order))
    print("no room for a passage of %d cells from the queen: the map stays as it was" % length, file=sys.stderr)


def shaft(grid, length):
    path = route_cells(grid)
    body = path[:length]
    on = set(path)
    reached = mg.walk_dist(grid)
    walled = []
    for c, r in body:
        for n in mg.neighbours(c, r):
            x, y = n
            if n not in on and grid[y][x] not in mg.SOLID and grid[y][x] != "Q":
                grid[y][x] = "X"
                walled.append(n)
    # Whatever the walls cut off is opened again where it touches the shaft furthest down.
    while True:
        walk = mg.walk_dist(grid)
        lost = [p for p in reached if grid[p[1]][p[0]] not in mg.SOLID and p not in walk]
        if not lost:
            return
        region = mg.flood(grid, lambda ch: ch not in mg.SOLID, lost[0])
        gates = [w for w in reversed(walled) if any(n in region for n in mg.neighbours(*w))]
        if not gates:
            sys.exit("the shaft cut off cells it cannot open again: %s" % (lost[:3],))
        x, y = gates[0]
        grid[y][x] = " "


def openness(grid, c, r):
    return sum(1 for dc in (-1, 0, 1) for dr in (-1, 0, 1)
               if mg.inside(c + dc, r + dr) and grid[r + dr][c + dc] not in mg.SOLID)


def clear(grid, length):
    path = route_cells(grid)[:length]
    for r in range(H):
        for c in range(W):
            if grid[r][c] in "apBL" and min(abs(c - x) + abs(r - y) for x, y in path) <= 4:
                grid[r][c] = " "


def freeze_at(grid, index):
    for c, r in route_cells(grid)[index:]:
        if grid[r][c] == " ":
            grid[r][c] = "F"
            return


def freeze_mouths(grid):
    path = route_cells(grid)
    for i in range(1, len(path) - 2):
        here, ahead = path[i], path[i + 1]
        if openness(grid, *here) <= 4 and openness(grid, *ahead) >= 6 and grid[here[1]][here[0]] == " ":
            grid[here[1]][here[0]] = "F"


def weaker(grid):
    for row in grid:
        for i, ch in enumerate(row):
            if ch == "p":
                row[i] = "a"


def fewer_tokens(grid, n):
    path = route_cells(grid)
    tokens = [(min(abs(c - x) + abs(r - y) for x, y in path), r, c)
              for r in range(H) for c in range(W) if grid[r][c] == "$"]
    for _, r, c in sorted(tokens, reverse=True)[:n]:
        grid[r][c] = "X"


# Each edit's name, first match wins, and what it does with the number after the name (None: no number).
EDITS = [
    ("guards", lambda grid, n, rng: guards(grid, n, rng)),
    ("far", lambda grid, n, rng: far(grid, n, rng)),
    ("queen@", lambda grid, n, rng: queen_at(grid, n)),
    ("passage@", lambda grid, n, rng: passage(grid, n, rng)),
    ("shaft@", lambda grid, n, rng: shaft(grid, n)),
    ("freeze@mouths", lambda grid, n, rng: freeze_mouths(grid)),
    ("freeze@", lambda grid, n, rng: freeze_at(grid, n)),
    ("clear@", lambda grid, n, rng: clear(grid, n)),
    ("weaker", lambda grid, n, rng: weaker(grid)),
    ("tokens-", lambda grid, n, rng: fewer_tokens(grid, n)),
]


def apply(grid, edit, rng):
    for name, run in EDITS:
        if edit.startswith(name):
            rest = edit[len(name):]
            run(grid, int(rest) if rest else None, rng)
            return
    sys.exit("unknown edit %r" % edit)


def tune(stage, text, edits):
    grid = mg.from_text(text)
    rng = random.Random(stage)
    for edit in edits:
        apply(grid, edit, rng)
    return mg.to_text(grid)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: tune_maps.py <stage> <edit> [<edit> ...]")
    stage = int(sys.argv[1])
    path = mg.stage_path(stage)
    new = tune(stage, mg.to_text(mg.read_level(path)[0]), sys.argv[2:])
    mg.write_map(path, mg.from_text(new))
    for r in range(H):
        print("|%s| %d" % (new[r * W:(r + 1) * W], r))
