# heads.py -- Nubby's four head pictures: normal and hurt, bare and in the bubble helmet.
#
# Each is assembled from the parts in assets/art/nubby/ and rendered at the
# head's size; the snout's mouth stays at the same spot in all four, right
# above the tongue's way into the ground.

import common

SIZE = (64, 88)
MOUTH = (29.5, 86)


def head_svg(repo, eyes, helmet):
    part = lambda name: (repo / f"assets/art/nubby/{name}.svg.part").read_text()  # noqa: E731
    face = part("head") + part(eyes)
    body = face
    if helmet:
        # Inside the helmet Nubby is drawn a little smaller, about the mouth.
        mx, my = MOUTH
        body = (f'<g transform="translate({mx} {my}) scale(0.8) translate({-mx} {-my})">{face}</g>'
                + part("helmet"))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE[0]}" height="{SIZE[1]}" '
            f'viewBox="0 0 {SIZE[0]} {SIZE[1]}">{body}</svg>')


def build(repo):
    for name, eyes, helmet in (("nubby", "eyes_happy", False), ("nubbypain", "eyes_pain", False),
                               ("helm", "eyes_happy", True), ("helmpain", "eyes_pain", True)):
        picture = common.render_svg_text(head_svg(repo, eyes, helmet), *SIZE)
        common.save_png(common.soft(picture), repo / f"data/{name}.png")
