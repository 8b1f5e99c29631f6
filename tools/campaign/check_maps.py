#!/usr/bin/env python3
# check_maps.py -- checks the stage maps and prints what each asks of the player.
#
#   check_maps.py            every stage and tutorial, from playfield/levels/*.level
#   check_maps.py --drafts   the drafts of draft_maps.py instead
#
# These are the campaign's design rules, stricter than the game's: the build
# itself refuses only a file that does not read or a map that cannot be played
# (docs/level-format.md).
#
# Rules (a broken one is printed and makes the exit status 1): 1400 legend
# characters; the root (24, 0) a tunnel; exactly one 2 x 2 queen (none on the
# bonus stage) reached from the root without digging; everything else that is
# not solid reached by walking, except that on a map carrying a drill tokens
# and items may lie behind dirt where digging (which stops at every rock)
# reaches them; every drill reached by walking; no tutorial comment cells.
#
# Figures per stage: ants (a + p + B), bull ants, larvae, tokens, items, the
# queen's walking distance from the root, the ants within two cells of that
# route, loops in the tunnels (more loops, more ways round an ant), dead ends.

import sys
from collections import deque
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import mapgrid as mg  # noqa: E402
from mapgrid import W, H  # noqa: E402


def problems(grid, bonus_stage=False, tutorial=False):
    out = []
    text = mg.to_text(grid)
    if len(text) != W * H:
        return ["%d cells, not 1400" % len(text)]
    bad = sorted(set(ch for ch in text if ch not in mg.LEGEND or ch == "T"))
    if bad:
        out.append("characters outside the legend: %r" % "".join(bad))
    if not tutorial and any(ch.isdigit() for ch in text):
        out.append("comment triggers on a stage map")
    if grid[0][24] != " ":
        out.append("the root (24, 0) is not a tunnel")
    queen = [(c, r) for r in range(H) for c in range(W) if grid[r][c] == "Q"]
    if bonus_stage:
        if queen:
            out.append("a queen on the bonus stage")
    elif len(queen) != 4 or not (queen[1] == (queen[0][0] + 1, queen[0][1]) and
                                  queen[2] == (queen[0][0], queen[0][1] + 1) and
                                  queen[3] == (queen[0][0] + 1, queen[0][1] + 1)):
        out.append("not exactly one 2 x 2 queen: %s" % queen)
    walk = mg.walk_dist(grid)
    dig = mg.dig_dist(grid)
    drill = "D" in text
    if queen and not tutorial and not any(q in walk for q in queen):
        out.append("the queen cannot be reached by walking")
    for r in range(H):
        for c in range(W):
            ch = grid[r][c]
            if ch in mg.SOLID or (c, r) in walk:
                continue
            if drill and ch in mg.BEHIND_DIRT and (c, r) in dig:
                continue
            if tutorial and drill and (c, r) in dig:
                continue
            out.append("'%s' at (%d, %d) cannot be reached" % (ch, c, r))
            if len(out) > 12:
                return out
    for r in range(H):
        for c in range(W):
            if grid[r][c] == "D" and (c, r) not in walk:
                out.append("a drill at (%d, %d) behind dirt" % (c, r))
    return out


def route(grid):
    """The cells of a shortest walk from the root to the queen."""
    walk = mg.walk_dist(grid)
    queen = [(c, r) for r in range(H) for c in range(W) if grid[r][c] == "Q" and (c, r) in walk]
    if not queen:
        return []
    at = min(queen, key=lambda q: walk[q])
    path = [at]
    while walk[at] > 0:
        at = next(n for n in mg.neighbours(*at) if walk.get(n) == walk[at] - 1)
        path.append(at)
    return path[::-1]


def figures(grid):
    k = mg.counts(grid)
    walk = mg.walk_dist(grid)
    path = route(grid)
    near = set()
    for c, r in path:
        for dc in range(-2, 3):
            for dr in range(-2, 3):
                if abs(dc) + abs(dr) <= 2 and mg.inside(c + dc, r + dr) and grid[r + dr][c + dc] in mg.WALKERS:
                    near.add((c + dc, r + dr))
    cells = [p for p in walk]
    edges = sum(1 for (c, r) in cells for n in mg.neighbours(c, r) if n in walk) // 2
    loops = edges - len(cells) + 1
    dead = sum(1 for p in cells if sum(n in walk for n in mg.neighbours(*p)) == 1 and p != mg.ROOT)
    items = "".join(ch * k[ch] for ch in "+SfFD@%" if k.get(ch))
    return dict(ants=k.get("a", 0) + k.get("p", 0) + k.get("B", 0), bull=k.get("B", 0), power=k.get("p", 0),
                larvae=k.get("L", 0), tokens=k.get("$", 0), items=items, route=max(0, len(path) - 1),
                guards=len(near), loops=loops, dead=dead, open=len(cells), rocks=k.get("R", 0),
                hidden=k.get("r", 0))


HEADER = "%5s %5s %4s %3s %3s %3s %4s %5s %6s %5s %5s %4s  %s" % (
    "stage", "ants", "bull", "pow", "lar", "tok", "open", "route", "guards", "loops", "dead", "R/r", "items")


def line(n, f):
    return "%5s %5d %4d %3d %3d %3d %4d %5d %6d %5d %5d %4s  %s" % (
        n, f["ants"], f["bull"], f["power"], f["larvae"], f["tokens"], f["open"], f["route"], f["guards"],
        f["loops"], f["dead"], "%d/%d" % (f["rocks"], f["hidden"]), f["items"])


def main(argv):
    failed = False
    print(HEADER)
    if "--drafts" in argv:
        import draft_maps
        maps = [(n, draft_maps.draft(n), False) for n in sorted(draft_maps.STAGES)]
    else:
        maps = [(n, mg.read_level(mg.stage_path(n))[0], n == 4) for n in range(1, 51)]
        maps += [("tut%d" % n, mg.read_level(mg.tutorial_path(n))[0], False) for n in (1, 2)]
    seen = {}
    for n, grid, bonus in maps:
        tutorial = str(n).startswith("tut")
        print(line(n, figures(grid)))
        for p in problems(grid, bonus, tutorial):
            print("      stage %s: %s" % (n, p))
            failed = True
        text = mg.to_text(grid)
        if text in seen:
            print("      stage %s: the same map as stage %s" % (n, seen[text]))
            failed = True
        seen[text] = n
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
