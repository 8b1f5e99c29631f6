# screens.py -- the pictures of every screen but play: menu, splash, summary, scroll, name entry, end.
#
# Backgrounds are SVG landscapes (assets/art/screens/) over grounds painted like
# the scenes' ones; lettering comes from lettering.py; the keyboard is laid out
# from assets/art/screens/keyboard.txt so that its keys stand exactly where the
# instructions screen writes their names.

import json
import math
import random
import string

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import common
import heads
import lettering
import scenes

SCREEN = (800, 600)
LABEL_FACE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"


def svg(repo, name, size=SCREEN, **values):
    values.setdefault("ant", (repo / "assets/art/screens/ant_symbol.svg.part").read_text())
    text = string.Template((repo / f"assets/art/screens/{name}.svg").read_text()).safe_substitute(values)
    return common.render_svg_text(text, *size)


def screen_palettes(repo):
    return json.loads((repo / "assets/art/screens/palettes.json").read_text())


def ground(repo, name, number):
    pal = screen_palettes(repo)[name]
    return scenes.paint_ground(number, pal).convert("RGBA")


def head_part(repo, eyes="eyes_happy"):
    return heads.head_svg(repo, eyes, False).split(">", 1)[1].rsplit("</svg>", 1)[0]


def vignette(picture, strength=0.55, inner=0.55):
    """Darkens the picture towards its edges, leaving the middle calm."""
    w, h = picture.size
    mask = Image.new("L", (w // 8, h // 8), 0)
    d = ImageDraw.Draw(mask)
    mw, mh = mask.size
    d.ellipse((mw * (1 - inner) / 2 - mw * 0.2, mh * (1 - inner) / 2 - mh * 0.25,
               mw * (1 + inner) / 2 + mw * 0.2, mh * (1 + inner) / 2 + mh * 0.25), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(mw / 10)).resize((w, h), Image.BICUBIC)
    dark = Image.new("RGBA", (w, h), (10, 4, 0, int(255 * strength)))
    dark.putalpha(Image.eval(mask, lambda v: int((255 - v) * strength)))
    out = picture.copy()
    out.alpha_composite(dark)
    return out


# --- menu and splash ---------------------------------------------------------

def seam_mask(pal):
    """A soft, ragged blob: where the sandier earth shows through the soil."""
    rng = random.Random(43)
    (cx, cy), (rx, ry) = pal["centre"], pal["radius"]
    # A rounded-box outline whose radius wanders a little, so the seam has no straight edges.
    bumps = [(rng.uniform(0.03, 0.07), rng.randrange(3, 9), rng.uniform(0, 2 * math.pi)) for _ in range(4)]
    outline = []
    for step in range(360):
        angle = step * math.pi / 180
        c, s = math.cos(angle), math.sin(angle)
        reach = 1 / (abs(c) ** 4 + abs(s) ** 4) ** 0.25
        reach *= 1 + sum(a * math.sin(n * angle + phase) for a, n, phase in bumps)
        outline.append((cx + rx * reach * c, cy + ry * reach * s))
    mask = Image.new("L", SCREEN, 0)
    ImageDraw.Draw(mask).polygon(outline, fill=255)
    return mask.filter(ImageFilter.GaussianBlur(pal["feather"]))


def sandy_seam(picture, pal):
    """Lightens the soil in the middle to a sandy mid tone, keeping its grain but softening it,
    so that both the black and the white texts written there stand out."""
    rgb = picture.convert("RGB")
    sand = scenes.hex_rgb(pal["sand"])
    keep = pal["texture"]
    means = [sum(i * n for i, n in enumerate(band.histogram())) / (SCREEN[0] * SCREEN[1]) for band in rgb.split()]
    bands = [band.point(lambda v, s=s, m=m: int(round(s + (v - m) * keep)))
             for band, s, m in zip(rgb.split(), sand, means)]
    seam = Image.merge("RGB", bands)
    return Image.composite(seam, rgb, seam_mask(pal)).convert("RGBA")


def menu_background(repo):
    picture = sandy_seam(ground(repo, "menu", 41), screen_palettes(repo)["menu_patch"])
    picture.alpha_composite(svg(repo, "menuback"))
    return vignette(picture, 0.5, 0.7)


def logo(repo, pixels=100):
    return lettering.title("Snufflewick", pixels)


def splash(repo):
    """Nubby reaching for an ant, beside the title."""
    width, height = 620, 270
    art = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    art.alpha_composite(svg(repo, "splash", (width, height), head=head_part(repo)))
    title = lettering.title("Snufflewick", 70)
    art.alpha_composite(title, (width - title.size[0] - 10, 70))
    sub = lettering.title("a hungry Grubbin's tale", 26, fill_top=(255, 255, 255), fill_bottom=(200, 230, 255),
                          outline=(30, 20, 60), bounce=0.02, tilt=1.5)
    art.alpha_composite(sub, (width - sub.size[0] - 40, 70 + title.size[1] + 4))
    return art


def sdl_badge(repo):
    return svg(repo, "sdl", (150, 40))


# --- stage summary and end of game -------------------------------------------

def summary_background(repo):
    return svg(repo, "summaryback", head=head_part(repo))


def end_picture(repo):
    return svg(repo, "endgame", head=head_part(repo, "eyes_sleepy"))


def name_entry_background(repo):
    return svg(repo, "gameover")


def code_entry_background(repo):
    return svg(repo, "codeentry")


# --- the scroll ---------------------------------------------------------------

def parchment(repo):
    rng = random.Random(77)
    pal = screen_palettes(repo)["scroll"]
    base = scenes.hex_rgb(pal["paper"][0]), scenes.hex_rgb(pal["paper"][1])
    field = scenes.layered_noise(rng, SCREEN, [(120, 0.8), (40, 0.6), (10, 0.3)])
    paper = Image.composite(Image.new("RGB", SCREEN, base[1]), Image.new("RGB", SCREEN, base[0]), field)
    # a few soft stains, then faint fibres
    stains = Image.new("L", SCREEN, 0)
    d = ImageDraw.Draw(stains)
    for _ in range(14):
        x, y, r = rng.randrange(800), rng.randrange(600), rng.randrange(20, 70)
        d.ellipse((x - r, y - r * 0.7, x + r, y + r * 0.7), fill=rng.randrange(30, 70))
    stains = stains.filter(ImageFilter.GaussianBlur(18))
    paper = Image.composite(Image.new("RGB", SCREEN, scenes.hex_rgb(pal["stain"])), paper, stains)
    d = ImageDraw.Draw(paper)
    fibre = scenes.hex_rgb(pal["fibre"])
    for _ in range(500):
        x, y = rng.randrange(800), rng.randrange(600)
        length = rng.randrange(4, 14)
        d.line((x, y, x + length, y + rng.choice((-1, 0, 0, 1))), fill=scenes.mix(fibre, base[1], rng.uniform(0.3, 0.7)))
    return paper.convert("RGBA")


def burnt_edges(mask):
    """Darkening that creeps in from the sheet's edges."""
    inner = mask.filter(ImageFilter.MinFilter(9)).filter(ImageFilter.GaussianBlur(14))
    return ImageChops.subtract(mask, inner)


def scroll_pictures(repo):
    picture = svg(repo, "scroll_table")
    sheet = parchment(repo)
    mask = svg(repo, "scroll_mask").getchannel("A")
    picture.paste(sheet, (0, 0), mask)
    edge = Image.new("RGBA", SCREEN, (70, 36, 10, 0))
    edge.putalpha(burnt_edges(mask).point(lambda v: min(255, v * 2)))
    picture.alpha_composite(edge)
    picture.alpha_composite(svg(repo, "scroll_deco"))
    picture.alpha_composite(svg(repo, "scroll_rolls"))
    top = picture.crop((0, 0, 800, 58))
    bottom = picture.crop((0, 536, 800, 600))
    return picture, top, bottom


# --- keyboard -------------------------------------------------------------------

def read_keyboard(repo):
    """keyboard.txt: 'key x y width height [used] [label]' lines."""
    keys = []
    for raw in (repo / "assets/art/screens/keyboard.txt").read_text().splitlines():
        parts = raw.split("#", 1)[0].split()
        if not parts:
            continue
        x, y, w, h = (int(v) for v in parts[1:5])
        used = len(parts) > 5 and parts[5] == "used"
        label = " ".join(parts[6:] if used else parts[5:])
        keys.append((x, y, w, h, used, label))
    return keys


def keyboard(repo):
    pal = screen_palettes(repo)["keyboard"]
    keys = read_keyboard(repo)
    width = max(k[0] + k[2] for k in keys) + 3
    height = max(k[1] + k[3] for k in keys) + 3
    scale = 4
    big = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    # The keyboard's case, hugging the keys: the main block, the arrow and edit block.
    case = scenes.hex_rgb(pal["case"]) + (235,)
    d.rounded_rectangle((0, 0, 413 * scale + 2 * scale, (height - 1) * scale), 6 * scale, fill=case)
    d.rounded_rectangle((415 * scale, 0, (width - 1) * scale, 93 * scale + 2 * scale), 6 * scale, fill=case)
    d.rounded_rectangle((415 * scale, 122 * scale, (width - 1) * scale, (height - 1) * scale), 6 * scale, fill=case)
    font = ImageFont.truetype(LABEL_FACE, 10 * scale)
    for x, y, w, h, used, label in keys:
        top = scenes.hex_rgb(pal["used" if used else "top"])
        side = scenes.mix(top, (0, 0, 0), 0.45)
        edge = scenes.hex_rgb(pal["edge"])
        X, Y, W, H = x * scale, y * scale, w * scale, h * scale
        d.rounded_rectangle((X + 2 * scale, Y + 2 * scale, X + W + 2 * scale, Y + H + 2 * scale), 4 * scale,
                            fill=(0, 0, 0, 90))
        d.rounded_rectangle((X, Y, X + W - 1, Y + H - 1), 4 * scale, fill=edge)
        d.rounded_rectangle((X + scale, Y + scale, X + W - 1 - scale, Y + H - 1 - scale), 3 * scale, fill=side)
        d.rounded_rectangle((X + 2 * scale, Y + scale, X + W - 1 - 2 * scale, Y + H - 1 - 4 * scale), 3 * scale,
                            fill=top)
        d.rounded_rectangle((X + 3 * scale, Y + 2 * scale, X + W - 1 - 3 * scale, Y + 4 * scale), 2 * scale,
                            fill=scenes.mix(top, (255, 255, 255), 0.25))
        if label:
            d.text((X + 5 * scale, Y + 5 * scale), label, font=font, fill=scenes.hex_rgb(pal["legend"]))
    return big.resize((width, height), Image.LANCZOS)


# --- play screen's message box -----------------------------------------------

def message_box(repo, size):
    return common.keyed(svg(repo, "commback", size, w=size[0], h=size[1], w1=size[0] - 1, h1=size[1] - 1,
                            w2=size[0] - 6, h2=size[1] - 6), threshold=128)


def separator(repo):
    return svg(repo, "pinkcurlyline", (260, 18))


def build(repo):
    out = repo / "data"
    menu = menu_background(repo)
    common.save_png(menu.convert("RGB"), out / "menuback.png")
    common.save_png(common.soft(logo(repo)), out / "logo.png")
    common.save_png(common.soft(logo(repo, 44)), out / "logosmall.png")
    common.save_png(common.soft(splash(repo)), out / "splash.png")
    common.save_png(common.soft(sdl_badge(repo)), out / "sdl.png")
    common.save_png(common.soft(separator(repo)), out / "pinkcurlyline.png")
    common.save_png(summary_background(repo).convert("RGB"), out / "summaryback.png")
    common.save_png(end_picture(repo).convert("RGB"), out / "endgame.png")
    common.save_png(name_entry_background(repo).convert("RGB"), out / "gameover.png")
    common.save_png(code_entry_background(repo).convert("RGB"), out / "codeentry.png")
    scroll, top, bottom = scroll_pictures(repo)
    common.save_png(scroll.convert("RGB"), out / "scroll.png")
    common.save_png(top.convert("RGB"), out / "scrltop.png")
    common.save_png(bottom.convert("RGB"), out / "scrlbot.png")
    common.save_png(common.soft(keyboard(repo)), out / "keybrd.png")
    common.save_png(message_box(repo, (680, 96)), out / "commback.png")
    common.write_text(out / "sdl.txt", (repo / "assets/art/sdl.txt").read_text())
