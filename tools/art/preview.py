#!/usr/bin/python3
# preview.py -- draws a play screen from data/ the way the game does, to judge the art.
#
# Usage: tools/art/preview.py SCENE [OUT.png]   (SCENE 1-10; default output /tmp/preview_SCENE.png)
# The map is tools/art/preview_map.txt: the first stage with a showcase of every
# sprite below it; a short tongue hangs from the snout. Text comes from the
# game's own font pictures.

import sys
from pathlib import Path

from PIL import Image

sys.dont_write_bytecode = True  # keep the tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent))
from bitmap_text import BitmapFont  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
DATA = REPO / "data"
LEGEND = " XrRTapBLQ$+SfFD@%123456789"
SOLID = set("XrR")
TONGUE_PATH = [(24, 0), (24, 1), (24, 2), (24, 3), (23, 3), (22, 3), (21, 3), (21, 4), (20, 4), (19, 4)]


def load(name, keyed=True):
    picture = Image.open(DATA / name).convert("RGBA")
    if keyed:
        px = picture.load()
        for y in range(picture.size[1]):
            for x in range(picture.size[0]):
                if px[x, y][:3] == (255, 0, 255):
                    px[x, y] = (0, 0, 0, 0)
    return picture


def piece_frame(path, i):
    def direction(a, b):
        return {(0, -1): "up", (0, 1): "down", (-1, 0): "left", (1, 0): "right"}[(b[0] - a[0], b[1] - a[1])]
    here = path[i]
    links = {"up"} if i == 0 else {direction(here, path[i - 1])}
    if i + 1 < len(path):
        links.add(direction(here, path[i + 1]))
    table = {frozenset(("up", "down")): 0, frozenset(("left", "right")): 1, frozenset(("up", "left")): 2,
             frozenset(("up", "right")): 3, frozenset(("down", "right")): 4, frozenset(("down", "left")): 5,
             frozenset(("up",)): 6, frozenset(("right",)): 7, frozenset(("down",)): 8, frozenset(("left",)): 9}
    return table[frozenset(links)]


def render(scene, out, drilling=False, steel=False, pain=False):
    rows = (Path(__file__).resolve().parent / "preview_map.txt").read_text().split("\n")[:28]
    grid = [list(r.ljust(50)) for r in rows]
    for col, row in TONGUE_PATH:
        grid[row][col] = "T"
    screen = Image.open(DATA / f"scenes/scene{scene}.png").convert("RGBA")
    sheet = load(f"tunnel{scene}.png")
    floor = Image.new("RGBA", (16, 16))
    for q, (qx, qy) in enumerate(((0, 0), (8, 0), (8, 8), (0, 8))):
        floor.paste(sheet.crop((q * 9 + 1, 1, q * 9 + 9, 9)), (qx, qy))

    def over_floor(sprite):
        tile = floor.copy()
        tile.alpha_composite(sprite)
        return tile

    ants = load(f"ant{scene}.png", keyed=False)
    ant_frame = [over_floor(ants.crop((1, 17 * i + 1, 17, 17 * i + 17))) for i in range(7)]
    items = load("powicons.png")
    item_frame = [over_floor(items.crop((0, 16 * i, 16, 16 * i + 16))) for i in range(7)]
    strip = load("steel.png" if steel else "tongue.png")
    tongue = [strip.crop((1, 17 * i + 1, 17, 17 * i + 17)) for i in range(14)]
    rock, comment, queen = load("rock.png"), load("comment.png"), load("queen.png")
    head_name = ("helm" if scene in (6, 9) else "nubby") + ("pain" if pain else "") + ".png"
    screen.alpha_composite(load(head_name), (362, 22))
    for y in (109, 125, 136):
        screen.alpha_composite(tongue[0], (384, y))

    def at(c, r):
        return grid[r][c] if 0 <= c < 50 and 0 <= r < 28 else "R"

    for r in range(28):
        for c in range(50):
            t, x, y = grid[r][c], c * 16, r * 16 + 152
            if t == " ":
                screen.paste(floor, (x, y))
            elif t in SOLID:
                open_ = lambda dc, dr: at(c + dc, r + dr) not in SOLID  # noqa: E731
                quads = [(open_(-1, 0), open_(-1, -1), open_(0, -1)), (open_(0, -1), open_(1, -1), open_(1, 0)),
                         (open_(1, 0), open_(1, 1), open_(0, 1)), (open_(0, 1), open_(-1, 1), open_(-1, 0))]
                for q, (b0, b1, b2) in enumerate(quads):
                    k = b0 | (b1 << 1) | (b2 << 2)
                    if k:
                        qx, qy = ((0, 0), (8, 0), (8, 8), (0, 8))[q]
                        part = sheet.crop((q * 9 + 1, k * 9 + 1, q * 9 + 9, k * 9 + 9))
                        screen.alpha_composite(part, (x + qx, y + qy))
                if t == "R":
                    screen.alpha_composite(rock, (x, y))
            elif t == "T":
                i = TONGUE_PATH.index((c, r))
                frame = piece_frame(TONGUE_PATH, i)
                if drilling and frame >= 6:
                    frame += 4
                screen.paste(floor, (x, y))
                screen.alpha_composite(tongue[frame], (x, y))
            elif t in "apBL$":
                screen.paste(ant_frame[{"a": 0, "p": 2, "B": 4, "L": 5, "$": 6}[t]], (x, y))
            elif t == "Q":
                qx = 16 if at(c - 1, r) == "Q" else 0
                qy = 16 if at(c, r - 1) == "Q" else 0
                tile = Image.new("RGBA", (32, 32))
                for fx in (0, 16):
                    for fy in (0, 16):
                        tile.paste(floor, (fx, fy))
                tile.alpha_composite(queen)
                screen.paste(tile.crop((qx, qy, qx + 16, qy + 16)), (x, y))
            elif t in "+SfFD@%":
                screen.paste(item_frame["+SfFD@%".index(t)], (x, y))
            elif t in "123456789":
                screen.paste(over_floor(comment), (x, y))
    # frozen ants, shown in the last showcase row
    screen.paste(ant_frame[1], (47 * 16, 152 + 21 * 16 - 16 * 6))
    font = BitmapFont(REPO, 18)
    for x, text in ((6, "Scene %d" % scene), (110, "Stage 1"), (205, "  Score 12345"), (330, "Lives 3"),
                    (430, "Bonus Timer 26")):
        font.draw(screen, x, 0, text)
    icons = load("powicons2.png")
    for i in range(7):
        screen.alpha_composite(icons.crop((0, 32 * i, 32, 32 * i + 32)), (575 + 32 * i, 1))
    screen.convert("RGB").save(out)


if __name__ == "__main__":
    n = int(sys.argv[1])
    render(n, sys.argv[2] if len(sys.argv) > 2 else f"/tmp/preview_{n}.png", pain="pain" in sys.argv)
