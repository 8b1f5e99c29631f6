# screens.py -- what each of the game's screens looks like from outside, and the
# walks between them that several scenarios share.
#
# Every check compares the window with the game's own picture files at the
# places where the game draws them (see the probes in snuff_e2e.py), so they
# hold whatever the pictures look like.
import os
import re
import time

from snuff_e2e import (SOURCE_DIR, Failure, changed_pixels, check, data_picture, find_picture_in_row,
                       region_differs, shows_picture)

CELL = 16
MAP_TOP = 152
HEAD_AT = (362, 22)

# Menu items: the screen row each is centred on.
MAIN_MENU_ROWS = {"Tutorial": 300, "New Game": 320, "Enter Continue Code": 340, "High Scores": 360, "Credits": 380,
                  "Instructions": 400, "Quit": 420, "Level Editor": 460, "My Levels": 480}
GAME_MENU_ROWS = {"Easy": 340, "Normal": 360, "Main Menu": 400}

# Places on the high-score and credits screens.
TABLE_TITLE_Y = 150       # the local table stands still with its title here
TABLE_FIRST_ROW_Y = 186   # then one row every 27 pixels
TABLE_ROW_STEP = 27


def cell_box(col, row):
    return (CELL * col, MAP_TOP + CELL * row, CELL, CELL)


# ---- single screens ------------------------------------------------------------

def splash_ready(screen):
    """The splash picture over the menu background, with the prompt at the bottom."""
    splash = data_picture("splash.png")
    return (shows_picture(screen, "menuback.png", box=(0, 0, 800, 140))
            and shows_picture(screen, "splash.png", at=((800 - splash.width) // 2, 150))
            and changed_pixels(screen, "menuback.png", (200, 560, 400, 31), step=2) > 40)


def pointer_x(screen, centre_y):
    """Where the menu pointer stands on the row of an item centred at centre_y, or None."""
    icon = data_picture("menuicon.png")
    return find_picture_in_row(screen, "menuicon.png", centre_y - icon.height // 2, range(200, 400))


def menu_shown(screen, item=None, rows=MAIN_MENU_ROWS):
    """The menu background with item texts on it; with item, the pointer beside that item."""
    if not (shows_picture(screen, "menuback.png", box=(0, 440, 800, 160))
            and shows_picture(screen, "menuback.png", box=(0, 0, 800, 120))
            and changed_pixels(screen, "menuback.png", (330, 290, 140, 140), step=2) > 100):
        return False
    return item is None or pointer_x(screen, rows[item]) is not None


def _text_on_menu_row(screen, centre_y):
    return changed_pixels(screen, "menuback.png", (360, centre_y - 6, 80, 12)) > 15


def main_menu_shown(screen):
    """The main menu rather than the difficulty menu: only it has a line at the Quit row."""
    return menu_shown(screen) and _text_on_menu_row(screen, MAIN_MENU_ROWS["Quit"])


def difficulty_menu_shown(screen):
    return (menu_shown(screen) and not _text_on_menu_row(screen, MAIN_MENU_ROWS["Quit"])
            and _text_on_menu_row(screen, GAME_MENU_ROWS["Easy"]))


def head_picture(screen, name):
    return shows_picture(screen, name, at=HEAD_AT)


def play_shown(screen):
    """The play screen: Nubby's head at the top, calm or in pain."""
    return head_picture(screen, "nubby.png") or head_picture(screen, "nubbypain.png")


def calm(screen):
    return head_picture(screen, "nubby.png")


def in_pain(screen):
    return head_picture(screen, "nubbypain.png")


def _box_corner(name):
    box = data_picture(name)
    return (800 - box.width) // 2, (600 - box.height) // 2


def message_box_shown(screen):
    """The comment or pause box in the middle of the play screen (its two ends,
    where no text is written)."""
    box = data_picture("commback.png")
    at = _box_corner("commback.png")
    return (shows_picture(screen, "commback.png", at=at, box=(0, 0, 50, box.height), step=3)
            and shows_picture(screen, "commback.png", at=at, box=(box.width - 50, 0, 50, box.height), step=3))


def box_text_differs(a, b):
    """How much the texts inside the message box differ between two pictures."""
    box = data_picture("commback.png")
    x, y = _box_corner("commback.png")
    return region_differs(a, b, (x + 60, y + 8, box.width - 120, box.height - 16))


def instructions_shown(screen):
    keyboard = data_picture("keybrd.png")
    return (shows_picture(screen, "menuback.png", box=(0, 0, 800, 90))
            and shows_picture(screen, "keybrd.png", at=((800 - keyboard.width) // 2, 100), share=0.8))


def _scroll_frame(screen):
    bottom = data_picture("scrlbot.png")
    return (shows_picture(screen, "scrltop.png")
            and shows_picture(screen, "scrlbot.png", at=(0, 600 - bottom.height), share=0.7))


def credits_shown(screen):
    """The scroll with its borders; the roll itself moves, so it is not probed here."""
    return _scroll_frame(screen) and shows_picture(screen, "scroll.png", box=(0, 100, 40, 400))


def high_scores_shown(screen):
    """The scroll with its borders and the local table's title standing at y = 150."""
    return (_scroll_frame(screen)
            and changed_pixels(screen, "scroll.png", (250, TABLE_TITLE_Y, 300, 20), step=2) > 30)


def table_row_box(slot):
    return (150, TABLE_FIRST_ROW_Y + TABLE_ROW_STEP * slot, 500, 18)


def table_row_filled(screen, slot):
    """Whether row slot of the local table has text on it."""
    return changed_pixels(screen, "scroll.png", table_row_box(slot)) > 20


def end_game_shown(screen):
    return shows_picture(screen, "endgame.png")


def end_game_prompt_shown(screen):
    """The end-of-game picture once it takes a key: the prompt along the bottom."""
    return end_game_shown(screen) and changed_pixels(screen, "endgame.png", (250, 575, 300, 18), step=2) > 20


def name_entry_shown(screen):
    # The trophy tells it from the code page, which has the same night sky.
    return (shows_picture(screen, "gameover.png", box=(0, 0, 800, 140))
            and shows_picture(screen, "gameover.png", box=(330, 390, 140, 170))
            and changed_pixels(screen, "gameover.png", (200, 150, 400, 60), step=2) > 50)


def name_field_box():
    return (368, 332, 800 - 368, 20)


def code_page_shown(screen):
    """The continue-code page: its picture with the title and the prompt written on it."""
    return (shows_picture(screen, "codeentry.png", box=(0, 0, 800, 140))
            and shows_picture(screen, "codeentry.png", box=(250, 400, 300, 60))
            and changed_pixels(screen, "codeentry.png", (200, 150, 400, 56), step=2) > 50)


def source_text(path):
    with open(os.path.join(SOURCE_DIR, path)) as f:
        return f.read()


def continue_phrases():
    """{entry: phrase} of the game's continue-code table (1-8 Easy, 9-16 Normal), read from its source."""
    found = re.findall(r'^\s*"([a-z ]+)",\s*//\s*(\d+):', source_text("rules/continue_codes.cpp"), re.M)
    phrases = {int(entry): phrase for phrase, entry in found}
    check(sorted(phrases) == list(range(1, 17)), "the sixteen phrases: %r" % phrases)
    return phrases


# ---- walks ---------------------------------------------------------------------

SCORE_LABEL = (205, 0, 120, 18)


def eat_something(game, baseline, timeout=25):
    """Steers the tutorial's tongue down and along the first tunnel, closing the
    comments on the way, until the score label changes. True when it did."""
    deadline = time.time() + timeout
    for key in ("Down", "Right"):
        game.key_down(key)
        try:
            turn = time.time() + (2.5 if key == "Down" else 6)
            while time.time() < min(turn, deadline):
                screen = game.grab()
                if region_differs(baseline, screen, SCORE_LABEL) > 10 and not message_box_shown(screen):
                    game.save_picture(screen, "scored")
                    return True
                if message_box_shown(screen):
                    game.key("space")
                game.frames(0.05)
        finally:
            game.key_up(key)
    return False


def score_in_tutorial(game, start, attempts=3):
    """Eats something in the tutorial, starting the stage again after a miss;
    start is the stage's first picture (its score label reads 0)."""
    for _attempt in range(attempts):
        if eat_something(game, start):
            return
        game.key("r")  # bitten or unlucky: start the stage again
        game.wait_for("restarted", calm, what="the stage after a restart")
    raise Failure("the tongue ate nothing in %d tries" % attempts)


# The way from the root to the queen of the tutorial's first stage: (arrow, cells).
# A held arrow runs the tongue on until a wall stops it, so most legs are simply
# held long enough; 0 is one short tap, for the one turn where the tunnel goes on.
TUTORIAL_WAY_TO_QUEEN = [("Down", 3), ("Right", 12), ("Down", 4), ("Right", 4), ("Up", 2), ("Right", 7),
                         ("Down", 7), ("Left", 8), ("Up", 0), ("Up", 0), ("Left", 3), ("Up", 1), ("Left", 2)]


def summary_shown(screen):
    return shows_picture(screen, "summaryback.png", box=(0, 0, 800, 80))


def summary_prompt_shown(screen):
    return summary_shown(screen) and changed_pixels(screen, "summaryback.png", (250, 575, 300, 18), step=2) > 20


def _steer(game, key, cells):
    """One leg of a way; False when Nubby was bitten on it."""
    if cells == 0:
        game.tap(key)
        game.frames(0.25)
        if message_box_shown(game.grab()):
            game.key("space")
            game.frames(0.15)
        return not in_pain(game.grab())
    game.key_down(key)
    try:
        needed, ran, last = cells * 0.095 + 0.5, 0.0, time.time()
        while ran < needed:  # the clocks stand still while a comment is up
            screen = game.grab()
            now = time.time()
            if summary_shown(screen):
                return True
            if in_pain(screen):
                return False
            if message_box_shown(screen):
                game.key("space")
            else:
                ran += now - last
            last = now
            game.frames(0.03)
    finally:
        game.key_up(key)
    return True


def win_first_tutorial_stage(game, attempts=4):
    """Steers the tongue to the queen of the tutorial's first stage, starting
    again after a bite; returns the stage summary's picture."""
    for _attempt in range(attempts):
        if all(_steer(game, key, cells) for key, cells in TUTORIAL_WAY_TO_QUEEN):
            try:
                return game.wait_for("summary", summary_shown, timeout=15, what="the stage summary")
            except Failure:
                pass
        game.wait_for("recovered", calm, timeout=6, what="the stage after a bite")
        game.frames(0.3)
    raise Failure("the tongue did not reach the queen in %d tries" % attempts)


def to_menu(game):
    """From start-up through the splash to the menu; returns the menu picture."""
    game.wait_window()
    game.wait_for("splash", splash_ready, what="the splash with its prompt")
    game.key("space")
    return game.wait_for("menu", lambda s: menu_shown(s, "Tutorial"), what="the menu with the pointer at Tutorial")


def start_game(game, difficulty):
    """From the main menu (pointer at Tutorial) into an Easy or Normal game."""
    game.key("Down")
    game.wait_for("menu-new-game", lambda s: menu_shown(s, "New Game"), what="the pointer at New Game")
    game.key("Return")
    game.wait_for("difficulty-menu", lambda s: menu_shown(s, "Normal", GAME_MENU_ROWS),
                  what="the difficulty menu with Normal selected")
    if difficulty == "Easy":
        game.key("Up")
        game.wait_for("difficulty-easy", lambda s: menu_shown(s, "Easy", GAME_MENU_ROWS), what="Easy selected")
    game.key("Return")
    return game.wait_for("play", calm, what="the play screen")


def lose_every_life(game, timeout=40):
    """Presses r whenever Nubby is calm again until the end-of-game picture shows
    (closing any comment box first); returns how often."""
    deadline = time.time() + timeout
    presses = 0
    while time.time() < deadline:
        screen = game.grab()
        if end_game_shown(screen):
            game.save_picture(screen, "end-of-game")
            return presses
        if message_box_shown(screen):
            game.key("space")  # a tutorial comment takes no other key
        elif calm(screen):
            game.key("r")
            presses += 1
        game.frames(0.15)
    path = game.save_picture(screen, "end-of-game-FAILED")
    raise Failure("the end-of-game screen did not come after %d presses of r (last picture: %s)" % (presses, path))


def pointed_item(screen, rows=MAIN_MENU_ROWS):
    """The item the menu pointer stands beside, or None while it glides."""
    for item, centre_y in rows.items():
        if pointer_x(screen, centre_y) is not None:
            return item
    return None


def quit_from_menu(game):
    """Chooses Quit with the arrow keys and Return; the game must end with status 0.
    The selection moves at once with each key while the pointer glides after it,
    so the keys are counted from where the pointer rests, never pressed again
    on a picture taken mid-glide."""
    picture = game.wait_for("menu-resting", lambda s: pointed_item(s) is not None, what="the menu pointer at rest")
    order = sorted(MAIN_MENU_ROWS, key=MAIN_MENU_ROWS.get)
    steps = (order.index("Quit") - order.index(pointed_item(picture))) % len(order)
    if steps:
        game.key(*["Down"] * steps)
    game.wait_for("menu-quit", lambda s: menu_shown(s, "Quit"), what="the pointer at Quit")
    game.key("Return")
    status = game.wait_exit()
    check(status == 0, "exit status %s after Quit:\n%s%s" % (status, game.stdout, game.stderr))
