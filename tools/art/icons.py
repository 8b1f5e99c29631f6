# icons.py -- the application icon: Nubby's head over a block of soil, from assets/art.
#
# One scalable picture (packaging/icons/snufflewick.svg) and the same picture
# rendered at the desktop's usual sizes; the 64 px one is also the window icon
# the game sets itself (data/icon.png).

import common

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
WINDOW_ICON_SIZE = 64
# Nubby's head is 64 x 88 with its mouth at (29.5, 86); in the 64 x 64 icon it
# is shrunk so the head fills the block and the mouth sits at the tunnel mouth.
HEAD_SCALE = 0.62
HEAD_AT = (32 - 29.5 * HEAD_SCALE, 58 - 86 * HEAD_SCALE)


def icon_svg(repo):
    part = lambda name: (repo / f"assets/art/{name}.svg.part").read_text()  # noqa: E731
    head = part("nubby/head") + part("nubby/eyes_happy")
    x, y = HEAD_AT
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            + part("icon/frame")
            + f'  <g transform="translate({x:.3f} {y:.3f}) scale({HEAD_SCALE})">\n{head}  </g>\n'
            + '</svg>\n')


def build(repo):
    svg = icon_svg(repo)
    common.write_text(repo / "packaging/icons/snufflewick.svg", svg)
    for size in ICON_SIZES:
        picture = common.render_svg_text(svg, size, size)
        common.save_png(picture, repo / f"packaging/icons/hicolor/{size}x{size}/apps/snufflewick.png")
    common.save_png(common.render_svg_text(svg, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE), repo / "data/icon.png")
