#!/usr/bin/python3
# preview_screens.py -- lays out every non-play screen from data/ with sample texts, as the game does.
#
# Usage: tools/art/preview_screens.py [OUT_DIR]   (default /tmp); writes screen_<name>.png files.

import sys
from pathlib import Path

from PIL import Image

sys.dont_write_bytecode = True  # keep the tree free of __pycache__
sys.path.insert(0, str(Path(__file__).resolve().parent))
from bitmap_text import BitmapFont  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
DATA = REPO / "data"
WHITE, BLACK, YELLOW, BROWN = (255, 255, 255), (0, 0, 0), (255, 255, 0), (100, 87, 61)
BROWN_HALO = (240, 226, 196)


def pic(name):
    picture = Image.open(DATA / name).convert("RGBA")
    px = picture.load()
    for y in range(picture.size[1]):
        for x in range(picture.size[0]):
            if px[x, y][:3] == (255, 0, 255):
                px[x, y] = (0, 0, 0, 0)
    return picture


def put(screen, name, x, y):
    screen.alpha_composite(pic(name), (x, y))


def centred(font, screen, y, text, colour=WHITE, cx=400):
    x = cx - (font.measure(text) >> 1)
    if colour == BROWN:  # the summary rings brown with a pale halo, as the game does
        for dx, dy in ((dx, dy) for dy in range(-2, 3) for dx in range(-2, 3) if 0 < dx * dx + dy * dy < 8):
            font.draw(screen, x + dx, y + dy, text, BROWN_HALO)
    font.draw(screen, x, y, text, colour)


def menu(f18, f24):
    s = pic("menuback.png")
    logo = pic("logo.png")
    s.alpha_composite(logo, (400 - logo.size[0] // 2, 200 - logo.size[1] // 2))
    icon = pic("menuicon.png")
    for i, (y, t) in enumerate(((300, "Tutorial"), (320, "New Game"), (360, "High Scores"), (380, "Credits"),
                                (400, "Instructions"), (420, "Quit"))):
        w = f18.measure(t)
        f18.draw(s, 400 - w // 2, y - 9, t)
        if i == 1:
            s.alpha_composite(icon, (400 - w // 2 - (3 * icon.size[0]) // 2, y - icon.size[1] // 2))
    return s


def splash(f18, f24):
    s = pic("menuback.png")
    sp = pic("splash.png")
    s.alpha_composite(sp, ((800 - sp.size[0]) // 2, 150))
    centred(f18, s, 432, 'This game uses the "SDL", "SDL_Image", and "SDL_Mixer" libraries.')
    centred(f18, s, 450, 'Please see the "sdl.txt" file in your game directory for more info.')
    sdl = pic("sdl.png")
    s.alpha_composite(sdl, ((800 - sdl.size[0]) // 2, 468))
    centred(f18, s, 573, "Press any key to continue...")
    return s


def instructions(f18, f24):
    s = pic("menuback.png")
    kb = pic("keybrd.png")
    kx = (800 - kb.size[0]) >> 1
    s.alpha_composite(kb, (kx, 100))
    keys = [(None, (414, 121, 27, 27)), ("space", (119, 150, 134, 27)), ("R", (126, 66, 27, 27)),
            ("P", (294, 66, 27, 27)), ("esc", (0, 0, 41, 27)), ("tab", (0, 66, 41, 27)), ("+", (336, 38, 27, 27)),
            ("-", (308, 38, 27, 27)), ("M", (231, 122, 27, 27)), ("S", (77, 94, 27, 27)), ("F1", (42, 0, 27, 27))]
    lines = ["Use the arrow keys to move around", "Space retracts the tongue", "R resets the level.",
             "P pauses the game", "Esc exits to the previous screen", "Hit Tab to toggle fullscreen.",
             "Hit + to raise the volume.", "Hit - to lower the volume.", "M toggles music", "S toggles sound",
             "Hit F1 for help during the game."]
    highlight = 3
    for k, (label, (x, y, w, h)) in enumerate(keys):
        colour = WHITE if k == highlight else BLACK
        if label:
            tw = f18.measure(label)
            f18.draw(s, kx + x + (w - tw) // 2, 100 + y + (h - 18) // 2, label, colour)
        else:
            for ch, (ax, ay) in (("\u25b2", (444, 223)), ("\u25ba", (472, 251)), ("\u25bc", (444, 251)),
                                 ("\u25c4", (416, 251))):
                tw = f18.measure(ch)
                f18.draw(s, kx + ax + (27 - tw) // 2, ay + (27 - 18) // 2, ch, colour)
        centred(f18, s, 290 + 17 * k, lines[k], colour)
    return s


def summary(f18, f24, brown=False):
    s = pic("summaryback.png")
    put(s, "logosmall.png", 470, 90)
    centred(f24, s, 107, "Farmer's Ranch", WHITE if brown else YELLOW, 235)
    centred(f18, s, 106 + 24, "Stage 5 Complete", WHITE, 235)
    line = pic("pinkcurlyline.png")
    y3 = 130 + 17 + 6
    s.alpha_composite(line, (235 - line.size[0] // 2, y3))
    y4 = y3 + line.size[1] + 7
    rows = [("Time ", "1:05", "", ""), ("Ants ", "12", "  Score ", "1200"), ("Tokens ", "3", "  Score ", "300"),
            ("Bonus Timer ", "0:20", "  Score ", "2000"), ("", "", "Ants Cleared Bonus ", "5000"),
            ("", "", "Total Level Score ", "8500")]
    x0 = 235 - 150
    for r, row in enumerate(rows):
        f18.draw(s, x0, y4 + r * 17, row[0])
        f18.draw(s, x0 + 150 - f18.measure(row[1]), y4 + r * 17, row[1])
        f18.draw(s, x0 + 230 - f18.measure(row[2]), y4 + r * 17, row[2])
        f18.draw(s, x0 + 300 - f18.measure(row[3]), y4 + r * 17, row[3])
    centred(f24, s, y4 + 7 * 17, "Total Score 12345", WHITE, 235)
    centred(f24, s, 363, "African Plains", BROWN if brown else YELLOW)
    centred(f18, s, 387, "Stage 1 Next", BROWN if brown else WHITE)
    centred(f18, s, 172, "Your Continue Code is:", WHITE, 574)
    centred(f24, s, 190, "Happy Hungry Grubbin", BROWN if brown else YELLOW, 574)
    centred(f18, s, 575, "Press any key to continue...")
    return s


def name_entry(f18, f24):
    s = pic("gameover.png")
    centred(f24, s, 150, "Congratulations!")
    centred(f24, s, 182, "You got a High Score!")
    centred(f24, s, 300, "Please enter your name:")
    f18.draw(s, 368, 332, "Nubby_")
    return s


def high_scores(f18, f24):
    s = pic("scroll.png")
    centred(f18, s, 150, "Local High Scores", BLACK)
    for i in range(10):
        text = f"{i + 1}   Player Name {i}   {99000 - i * 7000}"
        centred(f18, s, 150 + 36 + 27 * i, text, BLACK)
    put(s, "scrltop.png", 0, 0)
    bot = pic("scrlbot.png")
    s.alpha_composite(bot, (0, 600 - bot.size[1]))
    for (x, t), colour in zip(((160, "Local"), (320, "Last 24 Hrs"), (480, "All Time"), (640, "Main Menu")),
                              (YELLOW, BLACK, WHITE, BLACK)):
        f18.draw(s, x - (f18.measure(t) >> 1), 576 - 9, t, colour)
    return s


def credits(f18, f24):
    s = pic("scroll.png")
    y = 60
    for kind, text in (("h", "Programming Team"), ("p", "pinkcurlyline.png"), ("l", "A. Grubbin"), ("s", "Lead programmer"),
                       ("g", ""), ("l", "B. Nubbleton"), ("s", "Tongue physics"), ("g", ""), ("h", "Art"),
                       ("p", "pinkcurlyline.png"), ("l", "C. Pixelwick"), ("s", "Pictures and lettering"),
                       ("g", ""), ("h", "Special Thanks To Our Loved Ones"), ("h", "For Enduring The Insane Hours"),
                       ("l", "Everyone at home"), ("s", "small line in white"), ("l", "Last large line here")):
        if kind == "h":
            centred(f24, s, y, text, YELLOW)
            y += 24
        elif kind == "p":
            line = pic(text)
            s.alpha_composite(line, (400 - line.size[0] // 2, y))
            y += line.size[1]
        elif kind == "l":
            centred(f24, s, y, text, WHITE)
            y += 24
        elif kind == "s":
            centred(f18, s, y, text, WHITE)
            y += 18
        else:
            y += 18
    put(s, "scrltop.png", 0, 0)
    bot = pic("scrlbot.png")
    s.alpha_composite(bot, (0, 600 - bot.size[1]))
    return s


def end_game(f18, f24):
    s = pic("endgame.png")
    centred(BitmapFont(REPO, 32), s, 30, "Thanks for playing", YELLOW)
    centred(f24, s, 70, "Total Score 123456")
    for k, (label, value) in enumerate((("Highest Stage", "5"), ("Time", "12:34"), ("Ants", "345"), ("Tokens", "67"),
                                        ("Power Ups", "8"))):
        f18.draw(s, 520, 150 + 24 * k, label)
        f18.draw(s, 720 - f18.measure(value), 150 + 24 * k, value)
    return s


def message_boxes(f18, f24):
    s = Image.open(DATA / "scenes/scene3.png").convert("RGBA")
    box = pic("commback.png")
    bx, by = (800 - box.size[0]) // 2, (600 - box.size[1]) // 2
    s.alpha_composite(box, (bx, by))
    text = "The level restarts and you lose a life if ants bite the side of your tongue"
    f18.draw(s, (800 - f18.measure(text)) // 2, (200 - 18) * 3 // 2, text)
    prompt = "(press spacebar to continue)"
    f18.draw(s, (800 - f18.measure(prompt)) // 2, (18 + 600) // 2, prompt)
    return s


SCREENS = {"menu": menu, "splash": splash, "instructions": instructions, "summary": summary,
           "summary_brown": lambda a, b: summary(a, b, True), "name_entry": name_entry, "high_scores": high_scores,
           "credits": credits, "end_game": end_game, "message_box": message_boxes}


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "/tmp")
    f18, f24 = BitmapFont(REPO, 18), BitmapFont(REPO, 24)
    for name, make in SCREENS.items():
        make(f18, f24).convert("RGB").save(out / f"screen_{name}.png")
