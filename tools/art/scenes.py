# scenes.py -- the ten scene pictures and their tunnel sheets.
#
# A scene picture is the scene's ground (painted here from the colours in
# assets/art/palettes.json) under its landscape (assets/art/scenes/sceneN.svg,
# transparent where the ground shows). The tunnel sheet holds the scene's
# tunnel floor and the rims that dirt gets where it meets a tunnel.

import json
import math
import random
import string

from PIL import Image, ImageChops, ImageDraw

import common

WIDTH, HEIGHT = 800, 600
MAP_TOP = 152


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def noise(rng, size, cells):
    """Smooth value noise: random cells, blown up with bicubic filtering."""
    w, h = size
    small = Image.new("L", (max(2, w // cells), max(2, h // cells)))
    small.putdata([rng.randrange(256) for _ in range(small.size[0] * small.size[1])])
    return small.resize(size, Image.BICUBIC)


def layered_noise(rng, size, scales):
    out = None
    for cells, weight in scales:
        layer = noise(rng, size, cells).point(lambda v, w=weight: int(128 + (v - 128) * w))
        out = layer if out is None else ImageChops.add(out, layer, scale=1.0, offset=-128)
    return out


def paint_ground(scene, pal):
    rng = random.Random(1000 + scene)
    size = (WIDTH, HEIGHT)
    c0, c1 = hex_rgb(pal["ground"][0]), hex_rgb(pal["ground"][1])
    field = layered_noise(rng, size, [(90, 0.9), (30, 0.5), (8, 0.35)])
    ground = Image.composite(Image.new("RGB", size, c1), Image.new("RGB", size, c0), field)
    draw = ImageDraw.Draw(ground)
    light, dark = hex_rgb(pal["speck"][0]), hex_rgb(pal["speck"][1])
    for _ in range(9000):
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP - 20, HEIGHT)
        colour = light if rng.random() < 0.45 else dark
        if rng.random() < 0.25:
            draw.rectangle((x, y, x + 1, y), fill=colour)
        else:
            draw.point((x, y), fill=colour)
    style = pal["style"]
    PAINTERS.get(style, lambda *a: None)(ground, draw, rng, pal)
    pebble = hex_rgb(pal["pebble"])
    count = {"rock": 70, "sand": 30, "seabed": 40, "city": 0, "hive": 0}.get(style, 55)
    for _ in range(count):
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP + 4, HEIGHT - 2)
        rx, ry = rng.uniform(1.5, 4.5), rng.uniform(1.2, 3.0)
        draw.ellipse((x - rx, y - ry, x + rx, y + ry), fill=mix(pebble, (0, 0, 0), 0.35))
        draw.ellipse((x - rx + 0.5, y - ry, x + rx - 1, y + ry - 1), fill=pebble)
        draw.point((int(x - rx / 2), int(y - ry / 2)), fill=mix(pebble, (255, 255, 255), 0.5))
    return ground


def paint_roots(ground, draw, rng, pal):
    root = mix(hex_rgb(pal["ground"][0]), (0, 0, 0), 0.45)
    for _ in range(26):
        x, y = rng.uniform(0, WIDTH), MAP_TOP - 4
        angle = math.pi / 2 + rng.uniform(-0.6, 0.6)
        width = rng.uniform(2.0, 4.0)
        for _ in range(rng.randrange(20, 70)):
            nx, ny = x + math.cos(angle) * 4, y + math.sin(angle) * 4
            draw.line((x, y, nx, ny), fill=root, width=max(1, int(width)))
            x, y = nx, ny
            angle += rng.uniform(-0.35, 0.35)
            width *= 0.97


def paint_snow(ground, draw, rng, pal):
    # A deep layer of snow over the frozen earth, with a ragged lower edge.
    snow, shade = (238, 244, 252), (196, 210, 232)
    edge = [MAP_TOP + 34 + int(8 * math.sin(x / 37.0) + 5 * math.sin(x / 13.0 + 1)) for x in range(WIDTH)]
    for x in range(WIDTH):
        draw.line((x, 0, x, edge[x]), fill=snow)
        draw.line((x, edge[x] - 4, x, edge[x]), fill=shade)
    for _ in range(900):
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP, MAP_TOP + 40)
        if y < edge[x] - 4:
            draw.point((x, y), fill=shade)
    frost = (150, 160, 188)
    for _ in range(450):
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP + 40, HEIGHT)
        draw.point((x, y), fill=frost)


def paint_seabed(ground, draw, rng, pal):
    for _ in range(40):  # ripples
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP, HEIGHT)
        draw.arc((x - 14, y - 3, x + 14, y + 3), 200, 340, fill=mix(hex_rgb(pal["ground"][0]), (0, 0, 0), 0.18))
    for _ in range(22):  # shells
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP + 10, HEIGHT - 6)
        draw.pieslice((x - 4, y - 4, x + 4, y + 4), 180, 360, fill=(240, 196, 190), outline=(150, 100, 90))
        draw.line((x, y - 4, x, y), fill=(170, 120, 110))


def paint_city(ground, draw, rng, pal):
    # Asphalt, then old brick, then packed grey fill with a few pipes and cables.
    draw.rectangle((0, 0, WIDTH, MAP_TOP + 10), fill=(46, 46, 52))
    for x in range(0, WIDTH, 40):
        draw.rectangle((x + 8, MAP_TOP + 3, x + 24, MAP_TOP + 4), fill=(200, 180, 60))
    brick, mortar = (118, 62, 48), (70, 52, 46)
    for row, y in enumerate(range(MAP_TOP + 12, MAP_TOP + 120, 12)):
        draw.rectangle((0, y, WIDTH, y + 11), fill=mortar)
        shift = 12 if row % 2 else 0
        for x in range(-24 + shift, WIDTH, 24):
            tone = mix(brick, (0, 0, 0), rng.uniform(0, 0.25))
            draw.rectangle((x + 1, y + 1, x + 22, y + 10), fill=tone)
            draw.line((x + 2, y + 2, x + 20, y + 2), fill=mix(tone, (255, 255, 255), 0.15))
    for y, colour in ((MAP_TOP + 190, (70, 110, 90)), (MAP_TOP + 330, (120, 90, 60))):
        draw.rectangle((0, y, WIDTH, y + 9), fill=mix(colour, (0, 0, 0), 0.4))
        draw.rectangle((0, y + 1, WIDTH, y + 6), fill=colour)
        draw.line((0, y + 2, WIDTH, y + 2), fill=mix(colour, (255, 255, 255), 0.35))
        for x in range(30, WIDTH, 120):
            draw.rectangle((x, y - 2, x + 8, y + 11), fill=mix(colour, (0, 0, 0), 0.5))
    for _ in range(5):
        x = rng.randrange(WIDTH)
        y = rng.randrange(MAP_TOP + 140, HEIGHT)
        draw.line((0, y, WIDTH, y + rng.randrange(-20, 20)), fill=(30, 30, 34), width=2)


def paint_rock(ground, draw, rng, pal):
    # Cracks and veins through the cave rock, and a scatter of crystals.
    crack = mix(hex_rgb(pal["ground"][0]), (0, 0, 0), 0.5)
    for _ in range(40):
        x, y = rng.uniform(0, WIDTH), rng.uniform(MAP_TOP, HEIGHT)
        angle = rng.uniform(0, math.pi * 2)
        for _ in range(rng.randrange(4, 12)):
            nx, ny = x + math.cos(angle) * 7, y + math.sin(angle) * 7
            draw.line((x, y, nx, ny), fill=crack, width=1)
            x, y, angle = nx, ny, angle + rng.uniform(-0.7, 0.7)
    for _ in range(30):
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP + 10, HEIGHT - 8)
        colour = rng.choice([(110, 200, 255), (200, 120, 255), (120, 255, 200)])
        draw.polygon([(x, y - 5), (x + 3, y), (x, y + 3), (x - 3, y)], fill=colour, outline=mix(colour, (0, 0, 0), 0.5))
        draw.point((x - 1, y - 2), fill=(255, 255, 255))


def paint_regolith(ground, draw, rng, pal):
    for _ in range(14):  # buried crater rims
        x, y = rng.randrange(WIDTH), rng.randrange(MAP_TOP + 30, HEIGHT)
        r = rng.randrange(12, 30)
        draw.arc((x - r, y - r // 3, x + r, y + r // 3), 180, 360, fill=mix(hex_rgb(pal["ground"][1]), (255, 200, 160), 0.25), width=2)
        draw.arc((x - r, y - r // 3 + 2, x + r, y + r // 3 + 2), 0, 180, fill=mix(hex_rgb(pal["ground"][0]), (0, 0, 0), 0.3), width=2)


def paint_hive(ground, draw, rng, pal):
    # The ants' own masonry: hexagonal cells of hardened resin.
    edge = mix(hex_rgb(pal["ground"][0]), (0, 0, 0), 0.35)
    hi = mix(hex_rgb(pal["ground"][1]), (255, 230, 160), 0.3)
    r = 14
    for row in range(-1, 28):
        for col in range(-1, 36):
            cx = col * r * 1.5
            cy = MAP_TOP + row * r * math.sqrt(3) + (r * math.sqrt(3) / 2 if col % 2 else 0)
            pts = [(cx + r * math.cos(math.pi / 3 * k), cy + r * math.sin(math.pi / 3 * k)) for k in range(6)]
            draw.polygon(pts, outline=edge)
            draw.line([pts[3], pts[4], pts[5]], fill=hi)


PAINTERS = {
    "roots": paint_roots, "snow": paint_snow, "seabed": paint_seabed, "city": paint_city,
    "rock": paint_rock, "regolith": paint_regolith, "hive": paint_hive,
}


# --- tunnel sheets -----------------------------------------------------------

def floor_quadrants(scene, pal):
    """Row 0 of the sheet: a 16 x 16 floor texture cut into its four quadrants."""
    rng = random.Random(2000 + scene)
    base, speck = hex_rgb(pal["floor"]), hex_rgb(pal["floor_speck"])
    tile = Image.new("RGB", (16, 16), base)
    px = tile.load()
    for _ in range(22):
        x, y = rng.randrange(16), rng.randrange(16)
        px[x, y] = speck
    for _ in range(6):
        x, y = rng.randrange(16), rng.randrange(16)
        px[x, y] = mix(base, (255, 255, 255), 0.07)
    return [tile.crop((0, 0, 8, 8)), tile.crop((8, 0, 16, 8)), tile.crop((8, 8, 16, 16)), tile.crop((0, 8, 8, 16))]


def edge_distance(pattern, px, py):
    """Distance from a pixel centre of a top-left quadrant to the open space around it.

    Bit 0: open to the left, bit 1: open up-left, bit 2: open above. Where
    both sides are open the dirt's corner is rounded off; an open diagonal
    matters only when neither side is open."""
    left, diag, up = pattern & 1, pattern & 2, pattern & 4
    d = 99.0
    if left and up:
        r = 5.0
        if px < r and py < r:
            d = r - math.hypot(r - px, r - py)
        else:
            d = min(px, py)
    elif left:
        d = px
    elif up:
        d = py
    elif diag:
        # Only the corner touches a tunnel: a small rounded rim joins the
        # rims of the two neighbouring cells.
        d = math.hypot(px, py) - 1.0
    return d


def edge_quadrant(pattern, pal, floor_tile):
    rim, lip = hex_rgb(pal["rim"]), hex_rgb(pal["lip"])
    ground = hex_rgb(pal["ground"][0])
    shade = mix(ground, (0, 0, 0), 0.28)
    out = Image.new("RGB", (8, 8), common.MAGENTA)
    px = out.load()
    for y in range(8):
        for x in range(8):
            d = edge_distance(pattern, x + 0.5, y + 0.5)
            if d < 0:
                px[x, y] = floor_tile.getpixel((x, y))
            elif d < 1.0:
                px[x, y] = rim
            elif d < 2.2:
                px[x, y] = lip
            elif d < 3.3:
                px[x, y] = shade
    return out


def tunnel_sheet(scene, pal):
    """4 columns (quadrants) x 8 rows of 8 x 8 cells, with one-pixel gutters."""
    sheet = Image.new("RGB", (4 * 9 + 1, 8 * 9 + 1), common.MAGENTA)
    floors = floor_quadrants(scene, pal)
    for q in range(4):
        sheet.paste(floors[q], (q * 9 + 1, 1))
    for k in range(1, 8):
        base = edge_quadrant(k, pal, floors[0])
        for q in range(4):
            # Quadrant q's neighbour pattern is quadrant 0's turned q quarter-turns clockwise.
            sheet.paste(base.rotate(-90 * q), (q * 9 + 1, k * 9 + 1))
    return sheet


# --- scene pictures ----------------------------------------------------------

def scene_picture(repo, scene, pal, shared):
    ground = paint_ground(scene, pal).convert("RGBA")
    svg = string.Template((repo / f"assets/art/scenes/scene{scene}.svg").read_text())
    landscape = common.render_svg_text(svg.safe_substitute(shared), WIDTH, HEIGHT)
    ground.alpha_composite(landscape)
    return ground.convert("RGB")


def build(repo, only=None):
    palettes = json.loads((repo / "assets/art/palettes.json").read_text())
    shared = {"burrow": (repo / "assets/art/scenes/burrow.svg.part").read_text()}
    for scene in range(1, 11):
        if only and scene not in only:
            continue
        pal = palettes["scenes"][str(scene)]
        shared_here = {k: string.Template(v).safe_substitute(lip=pal["lip"], rim=pal["rim"], floor=pal["floor"],
                                                             mound=pal["ground"][1], mound_dark=pal["ground"][0])
                       for k, v in shared.items()}
        common.save_png(tunnel_sheet(scene, pal), repo / f"data/tunnel{scene}.png")
        svg_path = repo / f"assets/art/scenes/scene{scene}.svg"
        if svg_path.exists():
            common.save_png(scene_picture(repo, scene, pal, shared_here), repo / f"data/scenes/scene{scene}.png")
