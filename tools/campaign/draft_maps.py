#!/usr/bin/env python3
# draft_maps.py -- drafts the campaign maps of stages 6 to 50 in the game's legend.
#
# Every stage has a row in STAGES below: its seed, the way its tunnels are laid
# out (the section's idea), what lives in them, and what the map is meant to
# ask of the player. A draft is only a start: each map is then looked at,
# played and finished by hand in its level file, playfield/levels/stageNN.level,
# which is where the game's build reads maps from. This tool never writes those
# files.
#
#   draft_maps.py                 every draft, as level files one after another, to standard output
#   draft_maps.py 23 24           only those stages
#   draft_maps.py --show 23       the draft drawn as text with its numbers
#
# The same seed always gives the same draft.

import random
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import mapgrid as mg  # noqa: E402
from mapgrid import W, H  # noqa: E402

# ---------------------------------------------------------------------------
# The design table. Counts: a ants, B bull ants, p power-up ants, L larvae,
# $ tokens (on detours, or in pockets behind dirt where a drill is carried),
# items as a string of legend characters, rocks R visible and r hidden. The
# queen lies about route_target() cells along the tunnels from the root.
# The finished maps in the level files differ from these drafts where they were
# touched up by hand; docs/campaign.md says where.
# ---------------------------------------------------------------------------
STAGES = {
    # Section 2, African Planes: long open galleries, grazing herds, Fast Tongue at the gallery mouths.
    6: dict(style="galleries", seed=606, a=22, B=1, p=1, L=0, tokens=4, items="f", rows=3,
            intent="Breather after stage 5: three long galleries under the plain; the queen rests in a pocket off "
                   "the middle gallery. A Fast Tongue at the first gallery mouth shows what the section is about."),
    7: dict(style="galleries", seed=707, holes=3, a=30, B=2, p=1, L=1, tokens=6, items="ff", rows=4,
            intent="Four galleries joined at alternate ends: a long serpentine. Herds of ants graze in the middle "
                   "of each gallery, watering holes hang off the last; the queen waits at the very end of the "
                   "serpentine, so the two Fast Tongues are for running the galleries between the herds."),
    8: dict(style="columns", seed=808, cols=7, burrows=6, a=38, B=3, p=2, L=1, tokens=6, items="ff@",
            intent="The galleries stand upright: seven tall shafts joined at the top and the floor in turn, burrows "
                   "off their sides; the queen sits in a burrow of the sixth shaft, and a bonus pause half-way "
                   "rewards the long way round."),
    9: dict(style="galleries", seed=909, a=34, B=2, p=1, L=3, tokens=8, items="ff", rows=4, burrows=8,
            intent="Jungle pictures arrive: galleries with many short burrows hanging off them, larvae in "
                   "some, so the herds grow while the tongue runs."),
    10: dict(style="galleries", seed=1010, holes=4, a=55, B=5, p=3, L=2, tokens=8, items="fff@", rows=6,
             intent="Section finale: six galleries stacked to the floor, bull ants walking the shafts; the queen "
                   "sits under the east end of the fifth gallery. Fast Tongue at the end galleries makes the run "
                   "possible."),
    # Section 3, Amazon Jungle: vines winding between nurseries full of larvae.
    11: dict(style="nursery", seed=1111, a=20, B=1, p=1, L=4, tokens=4, items="F", rooms=3,
             intent="Breather: three small nurseries on winding vines. Eat the larvae early and the jungle stays "
                    "quiet; leave them and the nurseries fill the vines with ants."),
    12: dict(style="nursery", seed=1212, a=28, B=2, p=1, L=7, tokens=5, items="F@", rooms=4,
             intent="Four nurseries under the canopy and a fifth, deep under the jungle floor, where the queen lies "
                   "beyond the larvae; an Ant Freeze at the top of the vine down gives time to clear them."),
    13: dict(style="nursery", seed=1313, a=34, B=2, p=2, L=9, tokens=6, items="FS", rooms=5,
             intent="Five nurseries spread over the whole field, the queen at the end of a winding passage in the "
                   "east; the vines cross, so there is more than one way down."),
    14: dict(style="nursery", seed=1414, a=28, B=2, p=2, L=10, tokens=6, items="F+", rooms=5,
             intent="Fewer walking ants but ten larvae: the stage is a race against the hatching clock."),
    15: dict(style="nursery", seed=1515, a=48, B=4, p=3, L=14, tokens=8, items="FFS@", rooms=6,
             intent="Section finale: six nurseries, fourteen larvae and bull ants on the vines; the queen lies at "
                   "the end of a long passage under the jungle floor."),
    # Section 4, Egypt: tomb mazes with rock walls, hidden rocks and sealed treasure chambers.
    16: dict(style="tomb", seed=1616, shape="pyramid", a=24, B=1, p=1, L=0, tokens=6, items="D", hidden=30, rocks=20,
             intent="Breather: a small tomb maze. A drill by the entrance opens the sealed treasure chambers; "
                    "hidden rocks guard some of them, so dig where the walls are thin."),
    17: dict(style="tomb", seed=1717, a=32, B=2, p=1, L=1, tokens=10, items="DD", hidden=45, rocks=30,
             intent="A wider maze with loops; two drills and ten treasures. The queen's chamber is reached by "
                    "walking, the treasure only by digging."),
    18: dict(style="tomb", seed=1818, shape="diamond", a=38, B=3, p=2, L=1, tokens=8, items="D@", hidden=70, rocks=30,
             intent="The hidden-rock maze: a maze whose walls are riddled with hidden rocks, so a drill dug "
                    "blindly stops short. Bull ants walk the long corridors."),
    19: dict(style="tomb", seed=1919, shape="two", a=34, B=2, p=2, L=2, tokens=10, items="Df", hidden=50, rocks=40,
             intent="A breather in the middle of the section: shorter route, but treasure everywhere for those "
                    "who want the points."),
    20: dict(style="tomb", seed=2020, a=52, B=6, p=3, L=2, tokens=12, items="DDF", hidden=60, rocks=50,
             intent="Section finale: the great tomb. The queen lies in the deepest corner of the maze behind "
                    "bull ants; a freeze and two drills."),
    # Section 5, Winter Village: houses full of ants, Ant Freeze at their doors, bull ants in the lanes.
    21: dict(style="halls", seed=2121, lanes=[6, 16], a=28, B=2, p=1, L=0, tokens=4, items="FF", rooms=5,
             intent="Breather: five snowed-in houses along two lanes. An Ant Freeze at the door of the fullest "
                    "house: freeze, go in, eat, get out before it thaws."),
    22: dict(style="halls", seed=2222, a=44, B=3, p=2, L=1, tokens=6, items="FFF", rooms=7,
             intent="Seven houses; the freezes are the set-pieces, and the bull ants (which never freeze) walk "
                    "the lanes."),
    23: dict(style="halls", seed=2323, a=54, B=4, p=2, L=2, tokens=6, items="FFF%", rooms=8,
             intent="Crowded village: eight full houses, a static charge in the square."),
    24: dict(style="halls", seed=2424, lanes=[4, 11, 18, 25], a=40, B=3, p=2, L=3, tokens=6, items="FF@", rooms=6,
             intent="Underwater pictures, village layout: a lighter stage before the section finale."),
    25: dict(style="halls", seed=2525, a=72, B=6, p=4, L=3, tokens=8, items="FFF%@", rooms=9,
             intent="Section finale: nine full houses down to the bottom of the village, bull ants in every "
                    "lane; the queen's house is the last."),
    # Section 6, Underwater: bubble caverns on thin channels, static charge among the swarms.
    26: dict(style="bubbles", seed=2626, a=30, B=2, p=1, L=1, tokens=6, items="%%", bubbles=6,
             intent="Breather: six bubble caverns on thin channels. A static charge in the first big bubble "
                    "pulls the swarm onto the tongue."),
    27: dict(style="bubbles", seed=2727, a=44, B=3, p=2, L=2, tokens=6, items="%%@", bubbles=8,
             intent="Eight bubbles; each static charge sits at a bubble's mouth, the swarm inside."),
    28: dict(style="bubbles", seed=2828, a=54, B=3, p=2, L=4, tokens=8, items="%%%", bubbles=9,
             intent="Nine bubbles, four with larvae. The channels are long and thin: eat the swarms with "
                    "static, not one by one."),
    29: dict(style="bubbles", seed=2929, a=48, B=3, p=2, L=2, tokens=8, items="%%F", bubbles=8,
             intent="Cave pictures: bubbles under rock, a freeze for the thin channel to the queen."),
    30: dict(style="bubbles", seed=3030, a=76, B=5, p=4, L=3, tokens=10, items="%%%S", bubbles=11,
             intent="Section finale: eleven bubbles packed with ants, three static charges and a steel tongue."),
    # Section 7, New York: a street grid, bull ants driving the avenues, Steel Tongue at the corners.
    31: dict(style="city", seed=3131, streets=[3, 9, 15, 21], avenues=[3, 13, 24, 35, 46], a=28, B=4, p=1, L=0, tokens=6, items="SS",
             intent="Breather: the street grid with a few bull ants on the avenues. Steel Tongue at two corners "
                    "lets the tongue cross an avenue safely."),
    32: dict(style="city", seed=3232, a=38, B=7, p=2, L=1, tokens=8, items="SS@",
             intent="Bull-ant corridors: seven bull ants drive the avenues; the side streets are the way round."),
    33: dict(style="city", seed=3333, avenues=[3, 9, 15, 21, 27, 33, 39, 46], a=44, B=9, p=3, L=1, tokens=8, items="SSf",
             intent="Mars pictures over the grid: nine bull ants, blocks of rock skyscrapers in the way."),
    34: dict(style="city", seed=3434, streets=[3, 10, 17, 24], towers=8, a=38, B=8, p=2, L=2, tokens=8, items="SF",
             intent="A lighter stage: shorter route, the skyscrapers close off the east."),
    35: dict(style="city", seed=3535, avenues=[3, 8, 14, 19, 29, 35, 40, 46], streets=[3, 7, 11, 15, 19, 23], a=58, B=12, p=4, L=2, tokens=10, items="SSS@",
             intent="Section finale: twelve bull ants in the rush hour; the queen at the far corner of town."),
    # Section 8, Cave: caverns, stalactites of rock, and drill puzzles for the treasure pockets.
    36: dict(style="cave", seed=3636, a=30, B=2, p=1, L=1, tokens=10, items="DD", hidden=30, rocks=25,
             intent="Breather: open caverns. Two drills, ten tokens in pockets in the rock around them."),
    37: dict(style="cave", seed=3737, a=40, B=3, p=2, L=2, tokens=12, items="DD", hidden=45, rocks=35,
             intent="Drill puzzle: the pockets lie behind hidden rocks on the near side; dig round them."),
    38: dict(style="cave", seed=3838, a=50, B=4, p=2, L=2, tokens=12, items="DDf", hidden=55, rocks=40,
             intent="Deep caverns; the drills sit far from the pockets, so a Fast Tongue is needed to reach "
                    "them in time."),
    39: dict(style="cave", seed=3939, a=44, B=3, p=2, L=3, tokens=12, items="DDD", hidden=50, rocks=40,
             intent="Three drills and treasure everywhere: a rich breather before the finale."),
    40: dict(style="cave", seed=4040, a=68, B=8, p=4, L=3, tokens=15, items="DDS", hidden=70, rocks=50,
             intent="Section finale: the deepest cave, bull ants in the galleries, fifteen tokens in pockets."),
    # Section 9, Mars: crater rims and token detours; back to the first scenes, harder.
    41: dict(style="craters", seed=4141, a=34, B=3, p=2, L=1, tokens=20, items="f", craters=6,
             intent="Breather: six craters; the route to the queen passes the near side of each rim, the tokens "
                    "lie round the far side: a detour for the points."),
    42: dict(style="craters", seed=4242, a=48, B=4, p=2, L=2, tokens=18, items="f@", craters=7,
             intent="Seven craters, a bonus pause for the longest detour."),
    43: dict(style="craters", seed=4343, a=58, B=6, p=3, L=2, tokens=18, items="fS", craters=8,
             intent="Eight craters, bull ants on the rims: the detour costs time and nerve."),
    44: dict(style="craters", seed=4444, a=48, B=5, p=2, L=3, tokens=16, items="f+", craters=7,
             intent="A lighter crater field with an extra life on the longest detour."),
    45: dict(style="craters", seed=4545, a=78, B=8, p=4, L=3, tokens=20, items="ffS@", craters=9,
             intent="Section finale: nine craters and eighty ants; the queen waits under the south-west crater."),
    # Section 10, Ant Base: barracks, guard rings and everything the campaign has taught.
    46: dict(style="base", seed=4646, ports=2, a=40, B=4, p=2, L=4, tokens=8, items="FS", rings=2,
             intent="Breather at the gates: the outer barracks and two guard rings round the queen's hall."),
    47: dict(style="base", seed=4747, barracks=4, a=58, B=6, p=3, L=6, tokens=10, items="F%f", rings=2,
             intent="Barracks full of larvae; a freeze and a static charge for the crowded rooms."),
    48: dict(style="base", seed=4848, a=68, B=8, p=3, L=6, tokens=10, items="FS@", rings=3,
             intent="Three guard rings with their gates on alternate sides: bull-ant corridors again."),
    49: dict(style="base", seed=4949, ports=2, wings="left", a=58, B=8, p=3, L=5, tokens=10, items="F%f+", rings=3,
             intent="A breath before the end: fewer ants, more power-ups, jungle pictures."),
    50: dict(style="base", seed=5050, ports=0, a=88, B=12, p=5, L=8, tokens=12, items="FFS%f@+", rings=4,
             intent="Finale: the heart of the ant base. Four guard rings round the queen's rock-walled throne room, "
                   "each entered at one end and left at the other, bull ants at every gate, barracks on both wings, "
                   "every power-up but the drill."),
}

SCENE_NAMES = ["Farmer's Ranch", "African Planes", "Amazon Jungle", "Egypt", "Winter Village", "Underwater",
               "New York", "Cave", "Mars", "Ant Base"]


def scene_of(n):
    return ((n - 1) // 4) % 10 + 1


def section_of(n):
    return (n - 1) // 5 + 1


# ---------------------------------------------------------------------------
# Carving
# ---------------------------------------------------------------------------
class Draft:
    def __init__(self, rng):
        self.g = mg.blank()
        self.rng = rng
        self.rooms = []      # (c0, r0, c1, r1): places for crowds and larvae
        self.mouths = []     # cells where an item should wait (gallery mouths, doors)
        self.pockets = []    # sealed cells for tokens (drill maps)
        self.detours = []    # open cells off the main route for tokens
        self.queen = None    # top-left of a queen block chosen by the style
        self.frame = (1, 2, W - 2, H - 2)  # where tunnels may go

    def ok(self, c, r):
        c0, r0, c1, r1 = self.frame
        return c0 <= c <= c1 and r0 <= r <= r1

    def open(self, c, r, ch=" "):
        if mg.inside(c, r) and (self.ok(c, r) or (c, r) in ((24, 0), (24, 1))):
            self.g[r][c] = ch

    def hline(self, r, c0, c1):
        for c in range(min(c0, c1), max(c0, c1) + 1):
            self.open(c, r)

    def vline(self, c, r0, r1):
        for r in range(min(r0, r1), max(r0, r1) + 1):
            self.open(c, r)

    def rect(self, c0, r0, c1, r1):
        for r in range(r0, r1 + 1):
            self.hline(r, c0, c1)

    def ellipse(self, cx, cy, rx, ry):
        for r in range(cy - ry, cy + ry + 1):
            for c in range(cx - rx, cx + rx + 1):
                if ((c - cx) / (rx + 0.5)) ** 2 + ((r - cy) / (ry + 0.5)) ** 2 <= 1.0:
                    self.open(c, r)

    def elbow(self, a, b, vertical_first=None):
        (c0, r0), (c1, r1) = a, b
        if vertical_first is None:
            vertical_first = self.rng.random() < 0.5
        if vertical_first:
            self.vline(c0, r0, r1)
            self.hline(r1, c0, c1)
        else:
            self.hline(r0, c0, c1)
            self.vline(c1, r0, r1)

    def vine(self, a, b):
        """A winding corridor from a to b: elbows through one or two random bends."""
        (c0, r0), (c1, r1) = a, b
        pts = [a]
        for _ in range(self.rng.randint(1, 2)):
            pts.append((self.rng.randint(min(c0, c1), max(c0, c1)), self.rng.randint(min(r0, r1), max(r0, r1))))
        pts.append(b)
        for p, q in zip(pts, pts[1:]):
            self.elbow(p, q)

    def tunnel_cells(self):
        return [(c, r) for r in range(H) for c in range(W) if self.g[r][c] == " "]

    def connect_all(self):
        """Joins every tunnel piece the root cannot reach to the nearest reached cell."""
        while True:
            dist = mg.walk_dist(self.g)
            lost = [p for p in self.tunnel_cells() if p not in dist]
            if not lost:
                return
            p = lost[0]
            best = min(dist, key=lambda q: abs(q[0] - p[0]) + abs(q[1] - p[1]))
            self.elbow(p, best)


# ---------------------------------------------------------------------------
# Styles: each lays out the tunnels of one section's idea.
# ---------------------------------------------------------------------------
def style_galleries(d, s):
    rng = d.rng
    n = s["rows"]
    top, bottom = 4, 25
    rows = [top + round(i * (bottom - top) / max(1, n - 1)) for i in range(n)] if n > 1 else [12]
    d.vline(24, 0, rows[0])
    left_end = True
    for i, r in enumerate(rows):
        c0, c1 = rng.randint(2, 5), rng.randint(44, 47)
        d.hline(r, c0, c1)
        d.rooms.append((c0 + 12, r, c1 - 12, r))  # the herd grazes mid-gallery
        if i + 1 < n:
            nxt = rows[i + 1]
            c = c0 if left_end else c1
            d.vline(c, r, nxt)
            d.mouths.append((c + (1 if left_end else -1), nxt))
            # a short cut in the middle, not in line with the root
            mid = rng.randint(12, 38)
            if abs(mid - 24) > 3 and rng.random() < 0.7:
                d.vline(mid, r, nxt)
            left_end = not left_end
    for _ in range(s.get("burrows", 4)):
        r = rng.choice(rows)
        c = rng.randint(6, 43)
        down = 1 if rng.random() < 0.5 else -1
        d.vline(c, r, r + down * rng.randint(2, 3))
    last = rows[-1]
    # the queen at the far end of the serpentine
    d.queen_near = (2 if left_end else 46, last)
    for _ in range(s.get("holes", 0)):
        r = rng.choice(rows)
        c = rng.randint(8, 38)
        down = 1 if r < 20 else -1
        d.vline(c + 1, r, r + down)
        top = r + 2 if down > 0 else r - 3
        d.rect(c, top, c + 3, top + 1)
        d.rooms.append((c, top, c + 3, top + 1))
    d.mouths.insert(0, (20, rows[0]))
    for r in rows:
        d.detours.append((rng.randint(8, 40), r))


def style_columns(d, s):
    """Galleries standing upright: tall shafts joined at the top and the floor in turn."""
    rng = d.rng
    n = s["cols"]
    xs = [3 + round(i * 43 / (n - 1)) for i in range(n)]
    top, floor = 3, 25
    d.vline(24, 0, top)
    d.hline(top, 20, 28)
    at_top = True
    for i, c in enumerate(xs):
        r0, r1 = top + rng.randint(0, 2), floor - rng.randint(0, 2)
        d.vline(c, r0, r1)
        d.rooms.append((c, r0 + 6, c, r1 - 6))
        if i + 1 < len(xs):
            r = r0 if at_top else r1
            d.hline(top if at_top else r1, c, xs[i + 1])
            d.mouths.append((c, top + 1 if at_top else r1 - 1))
            at_top = not at_top
    # the root's gallery reaches the two shafts beside it
    left = max(c for c in xs if c < 24)
    right = min(c for c in xs if c > 24)
    d.hline(top, left, right)
    for _ in range(s.get("burrows", 5)):
        c = rng.choice(xs)
        r = rng.randint(6, 22)
        side = rng.choice((-1, 1))
        d.hline(r, c, c + side * rng.randint(2, 4))
    for c in xs:
        d.detours.append((c, rng.randint(8, 20)))
    d.queen_near = (xs[-1] if at_top else xs[-1], floor)


def style_nursery(d, s):
    rng = d.rng
    k = s["rooms"]
    rooms = []
    tries = 0
    while len(rooms) < k and tries < 500:
        tries += 1
        w, h = rng.randint(5, 8), rng.randint(2, 3)
        c0, r0 = rng.randint(2, W - 3 - w), rng.randint(5, H - 4 - h)
        box = (c0, r0, c0 + w - 1, r0 + h - 1)
        if all(box[0] > o[2] + 3 or box[2] < o[0] - 3 or box[1] > o[3] + 2 or box[3] < o[1] - 2 for o in rooms):
            rooms.append(box)
    d.vline(24, 0, 3)
    d.hline(3, 18, 30)
    rooms.sort(key=lambda b: b[1])
    joined = [(24, 3), (18, 3), (30, 3)]
    for b in rooms:
        d.rect(*b)
        door = (rng.randint(b[0], b[2]), b[1] - 1 if rng.random() < 0.6 else b[3] + 1)
        target = min(joined, key=lambda q: abs(q[0] - door[0]) + abs(q[1] - door[1]))
        d.vine(target, door)
        joined += [door, ((b[0] + b[2]) // 2, b[1])]
        d.rooms.append(b)
        d.mouths.append(door)
    # a few cross vines so there is more than one way
    for _ in range(max(1, k // 2)):
        a, b = rng.sample(joined, 2)
        d.vine(a, b)
    deepest = max(rooms, key=lambda b: b[3])
    d.queen_near = ((deepest[0] + deepest[2]) // 2, deepest[3] + 1)
    for b in rooms[:3]:
        d.detours.append((b[0], b[1]))


def style_tomb(d, s):
    rng = d.rng
    cols, rows = 12, 7
    x = lambda i: 2 + 4 * i  # noqa: E731
    y = lambda j: 3 + 4 * j - (1 if j == 6 else 0)  # noqa: E731
    shape = s.get("shape", "full")

    def inside(i, j):
        if shape == "pyramid":
            return abs(i - 5.5) <= (j + 1) * 0.95
        if shape == "diamond":
            return abs(i - 5.5) + abs(j - 3) * 1.6 <= 6.5 or j == 0 and 4 <= i <= 7
        if shape == "two":
            return j == 0 or abs(i - 2.5) <= j * 0.7 or abs(i - 8.5) <= j * 0.7
        return True
    seen = {(5, 0)}
    stack = [(5, 0)]
    edges = set()
    while stack:
        i, j = stack[-1]
        nxt = [(i + di, j + dj) for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))
               if 0 <= i + di < cols and 0 <= j + dj < rows and (i + di, j + dj) not in seen
               and inside(i + di, j + dj)]
        if not nxt:
            stack.pop()
            continue
        n = rng.choice(nxt)
        seen.add(n)
        edges.add(((i, j), n))
        stack.append(n)
    # loops: a maze without them is a trap for a tongue
    for _ in range(s.get("loops", 10)):
        i, j = rng.randrange(cols - 1), rng.randrange(rows)
        if (i, j) in seen and (i + 1, j) in seen:
            edges.add(((i, j), (i + 1, j)))
    for (i, j), (k, l) in edges:
        d.elbow((x(i), y(j)), (x(k), y(l)), vertical_first=True)
    d.vline(24, 0, y(0))
    d.hline(y(0), 22, 26)
    # pockets: the middle of the 3-thick walls between corridors
    walls = [(x(i) + 2, y(j) + 2) for i in range(cols - 1) for j in range(rows - 1)]
    if shape != "full":
        # outside the pyramids: the sealed chambers of the tomb robbers' dreams
        walls += [(x(i) + 2, y(j) + 2) for i in range(cols - 1) for j in range(rows - 1)
                  if (i, j) not in seen and (i + 1, j) not in seen]
    rng.shuffle(walls)
    d.pockets = walls
    far = max(seen, key=lambda p: abs(p[0] - 5) + p[1] * 2)
    d.queen = None
    d.rooms = [(x(i), y(j), x(i), y(j)) for i, j in seen]
    d.mouths = [(x(i), y(j)) for i, j in rng.sample(sorted(seen), 4)]
    d.mouths.insert(0, (x(5) + 1, y(0)))
    d.queen_near = (x(far[0]), y(far[1]))


def style_halls(d, s):
    rng = d.rng
    lanes = s.get("lanes", [5, 13, 21] if s["rooms"] <= 7 else [5, 12, 18, 24])
    d.vline(24, 0, lanes[0])
    for r in lanes:
        d.hline(r, 2, 47)
    # side roads between the lanes, not in line with one another
    for a, b in zip(lanes, lanes[1:]):
        for c in rng.sample([4, 11, 18, 31, 38, 45], 3):
            d.vline(c, a, b)
    houses = []
    tries = 0
    while len(houses) < s["rooms"] and tries < 800:
        tries += 1
        lane = rng.choice(lanes)
        w, h = rng.randint(6, 9), rng.randint(2, 3)
        above = rng.random() < 0.5 and lane - h - 2 >= 2
        c0 = rng.randint(2, W - 3 - w)
        r0 = lane - h - 1 if above else lane + 2
        r1 = r0 + h - 1
        if r1 > H - 3:
            continue
        box = (c0, r0, c0 + w - 1, r1)
        if any(g[1] - 1 <= r <= g[3] + 1 for r in (r0, r1) for g in [] ):
            continue
        if any(not (box[0] > o[2] + 1 or box[2] < o[0] - 1 or box[1] > o[3] + 1 or box[3] < o[1] - 1)
               for o in houses):
            continue
        if any(box[1] - 1 <= ln <= box[3] + 1 for ln in lanes if ln != lane):
            continue
        if any(d.g[r][c] == " " for r in range(r0 - 1, r1 + 2) for c in range(c0 - 1, c0 + w + 1)
               if mg.inside(c, r) and not (r == lane)):
            continue
        houses.append(box)
        d.rect(*box)
        door_c = rng.randint(c0 + 1, c0 + w - 2)
        door_r = r1 + 1 if above else r0 - 1
        d.open(door_c, door_r)
        d.mouths.append((door_c, lane))
        d.rooms.append(box)
    deepest = max(houses, key=lambda b: b[3])
    d.queen_near = (deepest[2] + 1, deepest[1])
    for b in houses:
        d.detours.append((b[0], b[1]))


def style_bubbles(d, s):
    rng = d.rng
    k = s["bubbles"]
    bubbles = []
    tries = 0
    while len(bubbles) < k and tries < 800:
        tries += 1
        rx, ry = rng.randint(2, 4), rng.randint(1, 3)
        cx, cy = rng.randint(3 + rx, W - 4 - rx), rng.randint(4 + ry, H - 3 - ry)
        if all(abs(cx - o[0]) > rx + o[2] + 3 or abs(cy - o[1]) > ry + o[3] + 2 for o in bubbles):
            bubbles.append((cx, cy, rx, ry))
    d.vline(24, 0, 2)
    for b in bubbles:
        d.ellipse(*b)
        d.rooms.append((b[0] - b[2] + 1, b[1] - b[3] + 1, b[0] + b[2] - 1, b[1] + b[3] - 1))
    # thin channels: a tree from the root, nearest bubble first
    joined = [(24, 2)]
    for b in sorted(bubbles, key=lambda b: abs(b[0] - 24) + b[1]):
        rim = (b[0], b[1] - b[3])
        src = min(joined, key=lambda q: abs(q[0] - rim[0]) + abs(q[1] - rim[1]))
        d.vine(src, rim)
        joined += [(b[0], b[1]), (b[0] - b[2], b[1]), (b[0] + b[2], b[1])]
        d.mouths.append((rim[0], rim[1] - 1))
    # seaweed: rock stalks rising from the floor between the bubbles
    for _ in range(8):
        c = rng.randint(3, W - 4)
        for r in range(H - 2, H - 2 - rng.randint(2, 5), -1):
            if d.g[r][c] == "X" and all(d.g[r + dr][c + dc] == "X" for dc, dr in ((-1, 0), (1, 0))):
                d.g[r][c] = "R"
    deepest = max(bubbles, key=lambda b: b[1] + b[3])
    d.queen_near = (deepest[0], deepest[1])
    for b in bubbles:
        d.detours.append((b[0] + b[2], b[1]))


def style_city(d, s):
    rng = d.rng
    streets = s.get("streets", [3, 8, 13, 18, 23])
    avenues = s.get("avenues", [3, 11, 19, 29, 37, 46])
    d.vline(24, 0, 3)
    for r in streets:
        d.hline(r, 3, 46)
    for c in avenues:
        d.vline(c, streets[0], streets[-1])
    # close some blocks' streets for variety, and lay side alleys
    for _ in range(6):
        r = rng.choice(streets[1:])
        i = rng.randrange(len(avenues) - 1)
        for c in range(avenues[i] + 1, avenues[i + 1]):
            d.g[r][c] = "X"
    for _ in range(5):
        i = rng.randrange(len(avenues) - 1)
        j = rng.randrange(len(streets) - 1)
        c = (avenues[i] + avenues[i + 1]) // 2
        d.vline(c, streets[j], streets[j + 1])
    # rock skyscrapers fill a few blocks
    for _ in range(4):
        i = rng.randrange(len(avenues) - 1)
        j = rng.randrange(len(streets) - 1)
        for r in range(streets[j] + 2, streets[j + 1] - 1):
            for c in range(avenues[i] + 2, avenues[i + 1] - 1):
                if d.g[r][c] == "X":
                    d.g[r][c] = "R"
    for _ in range(s.get("towers", 4) - 4):
        i = rng.randrange(len(avenues) - 1)
        j = rng.randrange(len(streets) - 1)
        for r in range(streets[j] + 2, streets[j + 1] - 1):
            for c in range(avenues[i] + 2, avenues[i + 1] - 1):
                if d.g[r][c] == "X":
                    d.g[r][c] = "R"
    # the bull ants drive the avenues, away from the crossings
    d.bull_cells = [(c, r) for c in avenues for r in range(streets[0] + 2, streets[-1] - 1) if r not in streets]
    d.rooms = [(avenues[i] + 1, r, avenues[i + 1] - 1, r) for i in range(len(avenues) - 1) for r in streets]
    d.mouths = [(c, r) for c in avenues for r in streets]
    rng.shuffle(d.mouths)
    corner = rng.choice([(avenues[0], streets[-1]), (avenues[-1], streets[-1])])
    d.queen_near = (corner[0], corner[1] + 1)
    d.detours = [(c, streets[-1]) for c in (5, 15, 33, 42)]


def style_cave(d, s):
    rng = d.rng
    open_ = [[rng.random() < 0.47 for _ in range(W)] for _ in range(H)]
    for _ in range(4):
        new = [[False] * W for _ in range(H)]
        for r in range(H):
            for c in range(W):
                n = sum(open_[r + dr][c + dc] for dr in (-1, 0, 1) for dc in (-1, 0, 1)
                        if (dr or dc) and mg.inside(c + dc, r + dr))
                new[r][c] = n >= 5 or (open_[r][c] and n >= 4)
        open_ = new
    for r in range(H):
        for c in range(W):
            if open_[r][c] and d.ok(c, r) and r >= 3:
                d.open(c, r)
    d.vline(24, 0, 4)
    d.connect_all()
    # stalactites: rocks hanging from cavern roofs
    for r in range(3, H - 2):
        for c in range(2, W - 2):
            if d.g[r][c] == "X" and d.g[r + 1][c] == " " and rng.random() < 0.12:
                d.g[r][c] = "R"
    cells = d.tunnel_cells()
    d.rooms = [(c, r, c, r) for c, r in rng.sample(cells, min(12, len(cells)))]
    dist = mg.walk_dist(d.g)
    d.queen_near = max(dist, key=lambda p: dist[p])
    d.mouths = rng.sample(cells, 6)


def style_craters(d, s):
    rng = d.rng
    k = s["craters"]
    craters = []
    tries = 0
    while len(craters) < k and tries < 800:
        tries += 1
        rx, ry = rng.randint(3, 5), rng.randint(2, 3)
        cx, cy = rng.randint(3 + rx, W - 4 - rx), rng.randint(4 + ry, H - 3 - ry)
        if all(abs(cx - o[0]) > rx + o[2] + 2 or abs(cy - o[1]) > ry + o[3] + 2 for o in craters):
            craters.append((cx, cy, rx, ry))
    d.vline(24, 0, 2)
    joined = [(24, 2)]
    for cx, cy, rx, ry in sorted(craters, key=lambda b: abs(b[0] - 24) + b[1]):
        # the rim: an outline, the mound inside stays dirt
        for r in range(cy - ry, cy + ry + 1):
            for c in range(cx - rx, cx + rx + 1):
                e = ((c - cx) / (rx + 0.5)) ** 2 + ((r - cy) / (ry + 0.5)) ** 2
                inner = ((c - cx) / (rx - 0.5)) ** 2 + ((r - cy) / (ry - 0.5)) ** 2 if rx > 1 and ry > 1 else 2
                if e <= 1.0 and inner > 1.0:
                    d.open(c, r)
        near = (cx, cy - ry)
        src = min(joined, key=lambda q: abs(q[0] - near[0]) + abs(q[1] - near[1]))
        d.vine(src, near)
        joined += [(cx - rx, cy), (cx + rx, cy), (cx, cy + ry)]
        d.detours += [(cx, cy + ry), (cx - rx, cy), (cx + rx, cy)]
        d.rooms.append((cx - rx, cy - ry, cx + rx, cy - ry))
        d.mouths.append(near)
        # a boulder or two on the mound
        if rng.random() < 0.6 and d.g[cy][cx] == "X":
            d.g[cy][cx] = "R"
    deepest = max(craters, key=lambda b: b[1] + abs(b[0] - 24) * 0.3)
    d.queen_near = (deepest[0], deepest[1])


def style_base(d, s):
    """The ant base: barracks on the wings of an outer corridor, guard rings round the throne room.

    Each ring is entered at one end of a side and left at the far end of the other, so the way in winds
    half round every ring past the gates the bull ants keep."""
    rng = d.rng
    n = s["rings"]
    cx, cy = 24, 16            # the throne room's top-left quarter of the queen
    d.vline(24, 0, 2)
    d.hline(2, 2, 47)          # the outer corridor
    d.vline(2, 2, 26)
    d.vline(47, 2, 26)
    d.hline(26, 2, 47)
    wings = {"both": (0, 1), "left": (0,), "right": (1,)}[s.get("wings", "both")]
    k = s.get("barracks", 3)
    for side in wings:
        for j in range(k):
            pitch = 21 // k
            r0 = 5 + j * pitch
            c0 = 4 if side == 0 else 42
            h = 2 if pitch >= 7 else 1
            d.rect(c0, r0, c0 + 4, r0 + h)
            d.rooms.append((c0, r0, c0 + 4, r0 + h))
            door_r = r0 + 1
            d.hline(door_r, 2, c0) if side == 0 else d.hline(door_r, c0 + 4, 47)
            d.mouths.append((3 if side == 0 else 46, door_r))

    def box(i):
        rx, ry = 2 + 3 * i, 1 + 2 * i
        return cx - rx, cy - ry, cx + 1 + rx, cy + 1 + ry

    for i in range(1, n + 1):
        c0, r0, c1, r1 = box(i)
        d.hline(r0, c0, c1)
        d.hline(r1, c0, c1)
        d.vline(c0, r0, r1)
        d.vline(c1, r0, r1)
        d.rooms.append((c0, r0, c1, r0))
    # the way in: from the outer corridor down to the outer ring's top
    c0, r0, c1, r1 = box(n)
    entry = c0 + 2 if rng.random() < 0.5 else c1 - 2
    d.vline(entry, 2, r0)
    top = True
    left = entry > cx  # leave each ring at the end far from where it was entered
    for i in range(n, 0, -1):
        c0, r0, c1, r1 = box(i)
        if i > 1:
            ic0, ir0, ic1, ir1 = box(i - 1)
            gc = ic0 + 1 if left else ic1 - 1
            gr = r1 - 1 if top else r0 + 1   # through the gap on the far side
            d.open(gc, gr)
            d.mouths.append((gc, ir1 if top else ir0))
        else:
            gc = cx if left else cx + 1
            d.vline(gc, r1 if top else r0, cy + 2 if top else cy - 1)
        top = not top
        left = not left
    d.rect(cx - 1, cy - 1, cx + 2, cy + 2)
    d.queen = (cx, cy)
    # sally ports: short cuts from the outer ring to the outer corridor, fewer on the harder stages
    c0, r0, c1, r1 = box(n)
    for _ in range(s.get("ports", 1)):
        c = rng.choice([c0, c1])
        d.hline(rng.randint(r0 + 2, r1 - 2), 2 if c == c0 else c1, c0 if c == c0 else 47)
    d.queen_near = (cx, cy)
    d.detours = [(2, 14), (47, 14), (24, 26), (10, 26), (38, 26)]


STYLES = dict(galleries=style_galleries, columns=style_columns, nursery=style_nursery, tomb=style_tomb, halls=style_halls,
              bubbles=style_bubbles, city=style_city, cave=style_cave, craters=style_craters, base=style_base)


# ---------------------------------------------------------------------------
# Filling the tunnels
# ---------------------------------------------------------------------------
def route_target(n):
    """How far the queen lies along the tunnels: longer over the campaign, longest at a section's end."""
    base = 60 + (n - 6) * 2.0
    factor = {1: 0.75, 2: 1.0, 3: 1.15, 4: 0.9, 5: 1.35}[(n - 1) % 5 + 1]
    return base * factor


def dig_approach(d, length):
    """A winding passage into untouched dirt from the far end of the tunnels, for the queen's chamber.

    The passage keeps one cell of dirt from every other tunnel, so it is the only way in."""
    rng = d.rng
    g = d.g
    dist = mg.walk_dist(g)
    near = getattr(d, "queen_near", None)

    def clear(c, r, frm):
        if not (2 <= c <= W - 3 and 3 <= r <= H - 2) or g[r][c] != "X":
            return False
        return all(g[y][x] in mg.SOLID for x, y in mg.neighbours(c, r) if (x, y) != frm)

    starts = sorted((p for p in dist if g[p[1]][p[0]] == " "),
                    key=lambda p: -dist[p] + (0.5 * (abs(p[0] - near[0]) + abs(p[1] - near[1])) if near else 0))
    best = []
    for start in starts[:40]:
        for _ in range(6):
            path, at, heading = [], start, None
            while len(path) < length:
                options = []
                for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nxt = (at[0] + dc, at[1] + dr)
                    if nxt not in path and clear(nxt[0], nxt[1], at) and all(
                            abs(nxt[0] - q[0]) + abs(nxt[1] - q[1]) > 1 for q in path[:-1]):
                        options.append(((dc, dr), nxt))
                if not options:
                    break
                keep = [o for o in options if o[0] == heading]
                heading, at = keep[0] if keep and rng.random() < 0.7 else rng.choice(options)
                path.append(at)
            if len(path) > len(best):
                best = path
            if len(best) >= length:
                break
        if len(best) >= length:
            break
    for c, r in best:
        g[r][c] = " "
    if best:
        d.queen_near = best[-1]
        d.approach_end = best[-1]
    return best


def put_queen(d, s, n):
    """The queen's 2 x 2 block, joined to the tunnels, about the target walk from the root."""
    g = d.g
    if d.queen:
        c, r = d.queen
        c, r = max(1, min(W - 3, c)), max(2, min(H - 3, r))
        for dc in (0, 1):
            for dr in (0, 1):
                g[r + dr][c + dc] = "Q"
        if not any(g[n_[1]][n_[0]] == " " for q in ((c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1))
                   for n_ in mg.neighbours(*q)):
            d.elbow((c, r + 2), (c, r + 3))
        return (c, r)
    dist = mg.walk_dist(g)
    want = s.get("route", route_target(n))
    if max(dist.values()) < want * 0.8 and s.get("approach", True):
        dig_approach(d, min(40, int(want - max(dist.values()))))
        dist = mg.walk_dist(g)
    best = None
    for (c, r), k in dist.items():
        if g[r][c] != " ":
            continue
        for qc, qr in ((c - 2, r), (c + 1, r), (c, r + 1), (c, r - 2), (c - 1, r + 1), (c - 1, r - 2)):
            if not (1 <= qc <= W - 3 and 3 <= qr <= H - 3):
                continue
            block = [(qc, qr), (qc + 1, qr), (qc, qr + 1), (qc + 1, qr + 1)]
            if all(g[y][x] == "X" for x, y in block):
                # the block is reached from its nearest tunnel, not the one we came from
                k = min(dist[q] for b in block for q in mg.neighbours(*b) if q in dist and g[q[1]][q[0]] == " ")
                score = abs(k - want)
                if hasattr(d, "queen_near"):
                    score += 0.3 * (abs(qc - d.queen_near[0]) + abs(qr - d.queen_near[1]))
                if best is None or score < best[0]:
                    best = (score, qc, qr)
    _, qc, qr = best
    for x, y in ((qc, qr), (qc + 1, qr), (qc, qr + 1), (qc + 1, qr + 1)):
        g[y][x] = "Q"
    return (qc, qr)


def spread(d, cells, n, ch, spacing=2):
    """Puts n of ch on the given free cells, keeping them apart where room allows."""
    rng = d.rng
    cells = [p for p in cells if d.g[p[1]][p[0]] == " "]
    rng.shuffle(cells)
    placed = []
    for gap in (spacing, 1, 0):
        for p in cells:
            if len(placed) >= n:
                return placed
            if d.g[p[1]][p[0]] != " ":
                continue
            if gap and any(abs(p[0] - q[0]) + abs(p[1] - q[1]) <= gap for q in placed):
                continue
            d.g[p[1]][p[0]] = ch
            placed.append(p)
    return placed


def fill(d, s, queen):
    rng = d.rng
    g = d.g
    dist = mg.walk_dist(g)
    qc, qr = queen
    free = [p for p in dist if g[p[1]][p[0]] == " "]
    # nothing lives right under the snout: the first steps are the player's
    far = [p for p in free if dist[p] >= 7]
    in_rooms = [p for p in far if any(b[0] <= p[0] <= b[2] and b[1] <= p[1] <= b[3] for b in d.rooms)]
    near_queen = sorted(far, key=lambda p: abs(p[0] - qc) + abs(p[1] - qr))

    # items first, at the mouths the style chose (a mouth reached by walking, not too deep)
    mouths = [m for m in d.mouths if m in dist and g[m[1]][m[0]] == " " and dist[m] >= 3]
    spare = [p for p in free if 3 <= dist[p]]
    for ch in s["items"]:
        spot = mouths.pop(0) if mouths else rng.choice([p for p in spare if g[p[1]][p[0]] == " "])
        g[spot[1]][spot[0]] = ch

    # larvae in the rooms (nurseries, barracks, houses), else in dead ends
    dead_ends = [p for p in far if sum(g[n[1]][n[0]] not in mg.SOLID for n in mg.neighbours(*p)) == 1]
    spread(d, (in_rooms or dead_ends or far), s["L"], "L", spacing=2)
    # bull ants guard the queen's approach
    bulls = [p for p in getattr(d, "bull_cells", []) if p in dist and dist[p] >= 7]
    spread(d, bulls or near_queen[:max(12, s["B"] * 5)], s["B"], "B", spacing=3)
    # crowds in the rooms, the rest spread along the tunnels
    crowd = int(s["a"] * 0.45) if in_rooms else 0
    spread(d, in_rooms, crowd, "a", spacing=1)
    spread(d, far, s["a"] - sum(row.count("a") for row in g), "a", spacing=2)
    spread(d, far, s["p"], "p", spacing=3)

    # tokens: in pockets behind dirt where there is a drill, else on the detours
    tokens = s["tokens"]
    if "D" in s["items"] and d.pockets:
        for c, r in d.pockets:
            if tokens <= 0:
                break
            if g[r][c] == "X" and all(g[n[1]][n[0]] in "Xr" for n in mg.neighbours(c, r)):
                g[r][c] = "$"
                tokens -= 1
    if "D" in s["items"] and tokens > 0:
        # sealed pockets in the thickest dirt
        for _ in range(400):
            if tokens <= 0:
                break
            c, r = rng.randint(2, W - 3), rng.randint(3, H - 3)
            if all(g[y][x] in "X" for x in range(c - 1, c + 2) for y in range(r - 1, r + 2)):
                g[r][c] = "$"
                tokens -= 1
    detour = [p for p in free if g[p[1]][p[0]] == " " and dist[p] >= 5]
    det = [p for p in d.detours if p in dist and g[p[1]][p[0]] == " "]
    for p in det:
        if tokens <= 0:
            break
        g[p[1]][p[0]] = "$"
        tokens -= 1
    spread(d, detour, tokens, "$", spacing=2)


def add_rocks(d, s):
    """Visible rocks on dirt beside tunnels; hidden rocks round the pockets and in the walls."""
    rng = d.rng
    g = d.g
    beside = [(c, r) for r in range(2, H - 1) for c in range(1, W - 1) if g[r][c] == "X"
              and any(g[n[1]][n[0]] == " " for n in mg.neighbours(c, r))]
    rng.shuffle(beside)
    for c, r in beside[:s.get("rocks", 0)]:
        g[r][c] = "R"
    ring = [n for r in range(H) for c in range(W) if g[r][c] == "$" for n in mg.neighbours(c, r)
            if g[n[1]][n[0]] == "X"]
    rng.shuffle(ring)
    hidden = s.get("hidden", 0)
    # at most half the dirt round a pocket turns to hidden rock, so each pocket keeps a way in
    for c, r in ring[:hidden // 2]:
        g[r][c] = "r"
    inner = [(c, r) for r in range(2, H - 1) for c in range(1, W - 1) if g[r][c] == "X"]
    rng.shuffle(inner)
    for c, r in inner[:hidden - hidden // 2]:
        g[r][c] = "r"
    open_pockets(g)


def open_pockets(g):
    """Every token behind dirt keeps a way in for the drill: hidden rocks on its best way turn back to dirt."""
    while True:
        dig = mg.dig_dist(g)
        lost = [(c, r) for r in range(H) for c in range(W) if g[r][c] == "$" and (c, r) not in dig]
        if not lost:
            return
        # cheapest way from the pocket to the dug region, a hidden rock costing more than dirt
        import heapq
        start = lost[0]
        cost = {start: 0}
        prev = {}
        todo = [(0, start)]
        while todo:
            k, p = heapq.heappop(todo)
            if p in dig:
                break
            for n in mg.neighbours(*p):
                ch = g[n[1]][n[0]]
                if ch == "R":
                    continue
                nk = k + (10 if ch == "r" else 1)
                if nk < cost.get(n, 1 << 30):
                    cost[n] = nk
                    prev[n] = p
                    heapq.heappush(todo, (nk, n))
        while p != start:
            if g[p[1]][p[0]] == "r":
                g[p[1]][p[0]] = "X"
            p = prev[p]


def draft(n):
    s = STAGES[n]
    d = Draft(random.Random(s["seed"]))
    STYLES[s["style"]](d, s)
    d.connect_all()
    queen = put_queen(d, s, n)
    d.connect_all()
    if "D" in s["items"] or s["style"] in ("tomb", "cave"):
        add_rocks(d, s) if "D" not in s["items"] else None
    fill(d, s, queen)
    if "D" in s["items"]:
        add_rocks(d, s)
    else:
        add_rocks(d, dict(rocks=s.get("rocks", 6), hidden=0))
    return d.g


def bonus_estimate(grid):
    dist = mg.walk_dist(grid)
    queen = min(dist.get((c, r), 999) for r in range(H) for c in range(W) if grid[r][c] == "Q")
    k = mg.counts(grid)
    return 15 + queen // 2 + (k.get("a", 0) + k.get("B", 0)) // 3


def level(n, grid):
    """The draft as a level file, its intent as the remark at the top."""
    remarks, line = [], "Stage %d:" % n
    for w in STAGES[n]["intent"].split():
        if len(line) + 1 + len(w) > 108:
            remarks.append(line)
            line = ""
        line += (" " if line else "") + w
    remarks.append(line)
    return mg.level_text(grid, bonus_estimate(grid), remarks)


def main(argv):
    show = "--show" in argv
    wanted = [int(a) for a in argv if a.isdigit()] or sorted(STAGES)
    for n in wanted:
        grid = draft(n)
        if show:
            print("stage %d (%s, section %d, scene %d %s), bonus estimate %d s" % (
                n, STAGES[n]["style"], section_of(n), scene_of(n), SCENE_NAMES[scene_of(n) - 1],
                bonus_estimate(grid)))
            for row in grid:
                print("|" + "".join(row) + "|")
            print(sorted(mg.counts(grid).items()))
        else:
            print(level(n, grid))


if __name__ == "__main__":
    main(sys.argv[1:])
