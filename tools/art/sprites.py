# sprites.py -- the small play sprites: ant sheets, items, tongue and steel pieces, rock, queen, markers.
#
# Sprites are drawn as SVG (assets/art/sprites/, colours filled in from
# assets/art/palettes.json) and rendered at their real size; colour-keyed
# sprites are then flattened onto magenta, ant sheets keep their alpha.

import json
import string

from PIL import Image

import common

FRAME = 16


def svg_template(repo, name):
    return string.Template((repo / f"assets/art/sprites/{name}.svg").read_text())


def render(repo, name, size=FRAME, **colours):
    text = svg_template(repo, name).substitute(**colours)
    return common.render_svg_text(text, size, size)


def padded_strip(frames, size=FRAME):
    """A vertical strip with one-pixel gutters: frame i at (1, 17 i + 1)."""
    strip = Image.new("RGBA", (size + 2, len(frames) * (size + 1) + 1), (0, 0, 0, 0))
    for i, frame in enumerate(frames):
        strip.alpha_composite(frame, (1, i * (size + 1) + 1))
    return strip


def aura(repo, picture, strength):
    """picture over the soft glow of a power-up ant."""
    out = render(repo, "glow", strength=strength)
    out.alpha_composite(picture)
    return out


def ant_frames(repo, palettes, scene):
    ant = palettes["scenes"][str(scene)]["ant"]
    plain = render(repo, "ant", **ant)
    frozen = render(repo, "ant", **palettes["frozen"])
    frozen.alpha_composite(render(repo, "ice"))
    power = aura(repo, render(repo, "ant", **palettes["power_ant"]), 1.0)
    power.alpha_composite(render(repo, "sparkle"))
    frozen_power = aura(repo, render(repo, "ant", **palettes["frozen_power"]), 0.6)
    frozen_power.alpha_composite(render(repo, "ice"))
    bull = render(repo, "bull")
    larva = render(repo, "larva")
    token = render(repo, "token")
    return [plain, frozen, power, frozen_power, bull, larva, token]


def build_ants(repo):
    palettes = json.loads((repo / "assets/art/palettes.json").read_text())
    for scene in range(1, 11):
        strip = common.soft(padded_strip(ant_frames(repo, palettes, scene)))
        common.save_png(strip, repo / f"data/ant{scene}.png")




# --- tongue pieces -----------------------------------------------------------
# Connections of the 14 pieces, in strip order: straight, corner, tip, drill tip.
UP, RIGHT, DOWN, LEFT = "up", "right", "down", "left"
TONGUE_PIECES = [
    (UP, DOWN), (LEFT, RIGHT), (UP, LEFT), (UP, RIGHT), (DOWN, RIGHT), (DOWN, LEFT),
    (UP,), (RIGHT,), (DOWN,), (LEFT,),
    (UP,), (RIGHT,), (DOWN,), (LEFT,),
]
DRILL_FROM = 10
EDGE = {UP: (8, 0), DOWN: (8, 16), LEFT: (0, 8), RIGHT: (16, 8)}
CORNER = {frozenset((UP, LEFT)): (0, 0), frozenset((UP, RIGHT)): (16, 0),
          frozenset((DOWN, RIGHT)): (16, 16), frozenset((DOWN, LEFT)): (0, 16)}
ROTATION = {DOWN: 0, LEFT: 90, UP: 180, RIGHT: 270}  # drill tip drawn pointing down, then turned


def band(path, colours, metal):
    """The tongue's body along an SVG path: outline, flesh, sheen and groove."""
    out = [
        f'<path d="{path}" stroke="{colours["outline"]}" stroke-width="10" fill="none"/>',
        f'<path d="{path}" stroke="{colours["fill"]}" stroke-width="8" fill="none"/>',
    ]
    if metal:
        out.append(f'<path d="{path}" stroke="{colours["light"]}" stroke-width="2" fill="none" opacity="0.9"/>')
        out.append(f'<path d="{path}" stroke="{colours["groove"]}" stroke-width="1" fill="none" stroke-dasharray="1 3"/>')
    else:
        out.append(f'<path d="{path}" stroke="{colours["light"]}" stroke-width="2.5" fill="none" opacity="0.55" transform="translate(-1.5,-1.5)"/>')
        out.append(f'<path d="{path}" stroke="{colours["groove"]}" stroke-width="1.1" fill="none"/>')
    return out


def piece_svg(index, colours, drill_colours, metal):
    ends = TONGUE_PIECES[index]
    parts = []
    if len(ends) == 2 and frozenset(ends) in CORNER:
        cx, cy = CORNER[frozenset(ends)]
        (x0, y0), (x1, y1) = EDGE[ends[0]], EDGE[ends[1]]
        # A quarter circle about the cell corner meets both edges square on,
        # exactly where the straight pieces do.
        sweep = 1 if (x0 - cx) * (y1 - cy) - (y0 - cy) * (x1 - cx) > 0 else 0
        parts += band(f"M{x0} {y0} A8 8 0 0 {sweep} {x1} {y1}", colours, metal)
    elif len(ends) == 2:
        (x0, y0), (x1, y1) = EDGE[ends[0]], EDGE[ends[1]]
        parts += band(f"M{x0} {y0} L{x1} {y1}", colours, metal)
    else:
        # Tip: drawn coming in from the top, then rotated toward its connection.
        turn = {UP: 0, RIGHT: 90, DOWN: 180, LEFT: 270}[ends[0]]
        tip = []
        if index >= DRILL_FROM:
            tip += band("M8 0 L8 6", colours, metal)
            d = drill_colours
            tip += [
                f'<path d="M3 5.5 L13 5.5 L8 14.6 Z" fill="{d["fill"]}" stroke="{d["outline"]}" stroke-width="1" stroke-linejoin="round"/>',
                f'<path d="M4.4 7.6 L11.8 9 M5.8 10.4 L10.6 11.4 M7 13 L9.2 13.6" stroke="{d["groove"]}" stroke-width="1.1" stroke-linecap="round"/>',
                f'<path d="M5 6.6 L7.6 13" stroke="{d["light"]}" stroke-width="0.8" opacity="0.8"/>',
            ]
        else:
            tip += band("M8 0 L8 8", colours, metal)
            tip += [
                f'<ellipse cx="8" cy="9.5" rx="5.4" ry="5.2" fill="{colours["outline"]}"/>',
                f'<ellipse cx="8" cy="9.5" rx="4.4" ry="4.2" fill="{colours["fill"]}"/>',
                f'<ellipse cx="6.6" cy="8.2" rx="1.8" ry="1.3" fill="{colours["light"]}" opacity="0.9"/>',
            ]
        parts.append(f'<g transform="rotate({turn} 8 8)">' + "".join(tip) + "</g>")
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            + "".join(parts) + "</svg>")


def tongue_strip(palettes, style):
    metal = style == "steel"
    frames = []
    for i in range(len(TONGUE_PIECES)):
        svg = piece_svg(i, palettes[style], palettes["drill"], metal)
        frames.append(common.render_svg_text(svg, FRAME, FRAME))
    return frames


def keyed_padded_strip(frames):
    return common.keyed(padded_strip(frames))


def build_play_sprites(repo):
    palettes = json.loads((repo / "assets/art/palettes.json").read_text())
    for style, name in (("tongue", "tongue.png"), ("steel", "steel.png")):
        common.save_png(keyed_padded_strip(tongue_strip(palettes, style)), repo / f"data/{name}")
    items = repo / "assets/art/sprites/items.svg"
    common.save_png(common.keyed(common.render_svg(items, 16, 112)), repo / "data/powicons.png")
    common.save_png(common.keyed(common.render_svg(items, 32, 224)), repo / "data/powicons2.png")
    for name in ("rock", "comment"):
        picture = common.render_svg(repo / f"assets/art/sprites/{name}.svg", FRAME, FRAME)
        common.save_png(common.keyed(picture), repo / f"data/{name}.png")
    # The queen is drawn with her own alpha over the floor.
    queen = common.render_svg(repo / "assets/art/sprites/queen.svg", 32, 32)
    common.save_png(common.soft(queen), repo / "data/queen.png")
    common.save_png(common.keyed(common.render_svg(repo / "assets/art/sprites/menuicon.svg")), repo / "data/menuicon.png")


def build(repo):
    build_ants(repo)
    build_play_sprites(repo)
