# mapgrid.py -- the 50 x 28 map grid shared by the drafting tool and the checker.
#
# A map is a list of 28 lists of 50 legend characters. The legend is the
# game's: ' ' tunnel, X dirt, r hidden rock, R rock, a ant, p power-up ant,
# B bull ant, L larva, Q queen quarter, $ token, + extra life, S steel, f fast,
# F freeze, D drill, @ bonus pause, % static, digits tutorial comments.

import re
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
LEVEL_TABLE = REPO / "playfield/level_table.cpp"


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


def read_level_table(path=LEVEL_TABLE):
    """The maps of the level table by name, and the records in table order.

    Returns (maps, stage_records, tutorial_records, stage_order) where maps maps a
    C++ array name to its 1400 characters and each record is (bonusSeconds, name).
    """
    text = Path(path).read_text()
    maps = {}
    for m in re.finditer(r'constexpr char (k\w+Map)\[\] =\s*((?:"[^"]*"\s*)+);', text):
        maps[m.group(1)] = "".join(re.findall(r'"([^"]*)"', m.group(2)))

    def records(table):
        m = re.search(table + r'\[[^\]]*\] = \{(.*?)\n\};', text, re.S)
        return [(int(s), n) for s, n in re.findall(r'\{(\d+), (k\w+Map),', m.group(1))]

    order_text = (REPO / "rules/stages.h").read_text()
    m = re.search(r'kStageOrder\[\] = \{([^}]*)\}', order_text)
    order = [int(x) for x in re.findall(r"\d+", re.sub(r"//[^\n]*", "", m.group(1)))]
    return maps, records("kStageRecords"), records("kTutorialRecords"), order
