# mapgrid.py -- the 50 x 28 map grid shared by the drafting tool and the checker.
#
# A map is a list of 28 lists of 50 legend characters. The legend is the
# game's: ' ' tunnel, X dirt, r hidden rock, R rock, a ant, p power-up ant,
# B bull ant, L larva, Q queen quarter, $ token, + extra life, S steel, f fast,
# F freeze, D drill, @ bonus pause, % static, digits tutorial comments.

from collections import deque
from pathlib import Path

W, H = 50, 28
ROOT = (24, 0)
LEGEND = " XrRTapBLQ$+SfFD@%123456789"
SOLID = set("XrR")
ROCKS = set("rR")
CREATURES = set("apBLQ")
WALKERS = set("apB")
ITEMS = set("+SfFD@%")
# What may lie behind dirt on a map that carries a drill: tokens and the extras.
BEHIND_DIRT = set(" $+SfF@%")

REPO = Path(__file__).resolve().parents[2]
# The level files the game is built from: stageNN.level is stage NN of an Easy
# or Normal game, tutorialN.level tutorial stage N (docs/level-format.md).
LEVELS = REPO / "playfield/levels"
HEADER = "snufflewick level 1"


def blank(fill="X"):
    return [[fill] * W for _ in range(H)]


def to_text(grid):
    return "".join("".join(row) for row in grid)


def from_text(text):
    assert len(text) == W * H, len(text)
    return [list(text[r * W:(r + 1) * W]) for r in range(H)]


def inside(c, r):
    return 0 <= c < W and 0 <= r < H


def neighbours(c, r):
    for dc, dr in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        if inside(c + dc, r + dr):
            yield c + dc, r + dr


def flood(grid, passable, start=ROOT):
    """Distance from start to every cell reached through cells passable() accepts."""
    dist = {start: 0}
    todo = deque([start])
    while todo:
        c, r = todo.popleft()
        for n in neighbours(c, r):
            if n not in dist and passable(grid[n[1]][n[0]]):
                dist[n] = dist[(c, r)] + 1
                todo.append(n)
    return dist


def walk_dist(grid, start=ROOT):
    return flood(grid, lambda ch: ch not in SOLID, start)


def dig_dist(grid, start=ROOT):
    return flood(grid, lambda ch: ch not in ROCKS, start)


def counts(grid):
    out = {}
    for row in grid:
        for ch in row:
            out[ch] = out.get(ch, 0) + 1
    return out


def stage_path(n):
    return LEVELS / ("stage%02d.level" % n)


def tutorial_path(n):
    return LEVELS / ("tutorial%d.level" % n)


def _map_lines(lines, path):
    """The indexes of the 28 map lines: the first run of lines starting with '|' after the header."""
    try:
        at = lines.index(HEADER) + 1
    except ValueError:
        raise ValueError("%s: no %r line" % (path, HEADER))
    while at < len(lines) and (not lines[at] or lines[at].startswith("#")):
        at += 1
    rows = list(range(at, min(at + H, len(lines))))
    if len(rows) != H or not all(lines[i].startswith("|") for i in rows):
        raise ValueError("%s:%d: not %d map rows" % (path, at + 1, H))
    return rows


def read_level(path):
    """(grid, fields) of a level file; fields maps each field name to its value text.

    Only as strict as the tools need: the game's own reader checks every file
    when the game is built.
    """
    lines = Path(path).read_text().splitlines()
    rows = _map_lines(lines, path)
    grid = []
    for i in rows:
        line = lines[i]
        if len(line) != W + 2 or not line.endswith("|"):
            raise ValueError("%s:%d: a map row is '|', %d cells and '|'" % (path, i + 1, W))
        grid.append(list(line[1:-1]))
    fields = {}
    for line in lines[rows[-1] + 1:]:
        if line and not line.startswith("#"):
            key, _, value = line.partition(" ")
            fields[key] = value
    return grid, fields


def write_map(path, grid):
    """Puts grid in place of the file's map, keeping its remarks and fields."""
    lines = Path(path).read_text().splitlines()
    for i, row in zip(_map_lines(lines, path), grid):
        lines[i] = "|" + "".join(row) + "|"
    Path(path).write_text("\n".join(lines) + "\n")


def level_text(grid, bonus_seconds, remarks=()):
    """A new level file: remark lines, the header, the map, the bonus seconds."""
    out = ["# " + r if r else "#" for r in remarks]
    out.append(HEADER)
    out += ["|" + "".join(row) + "|" for row in grid]
    out.append("bonus %d" % bonus_seconds)
    return "\n".join(out) + "\n"
