# test_editor.py -- the level editor end to end: from the menu, drawing with drags, undo, a won test-play, saving.
import os

import screens
from screens import MAIN_MENU_ROWS, menu_shown
from snuff_e2e import Game, changed_pixels, check, shows_picture

CELL = 16
MAP_TOP = 152


def editor_shown(screen):
    """The editor's two framed panels above the map."""
    frame = (150, 120, 70)
    return all(max(abs(a - b) for a, b in zip(screen.getpixel(p), frame)) < 12 for p in ((4, 60), (434, 60)))


def cell_point(col, row):
    return col * CELL + CELL // 2, MAP_TOP + row * CELL + CELL // 2


def drag(game, cells):
    """Holds the left button from the first cell through the others in turn."""
    game.move(*cell_point(*cells[0]))
    game.xdotool("mousedown", 1)
    game.frames(0.2)  # the press is taken where it happened, before any move
    for cell in cells[1:]:
        game.move(*cell_point(*cell))
        game.frames(0.1)
    game.xdotool("mouseup", 1)
    game.frames(0.2)


def cell_looks(screen, col, row):
    x, y = col * CELL, MAP_TOP + row * CELL
    return [screen.getpixel((x + dx, y + dy)) for dx in (3, 8, 12) for dy in (3, 8, 12)]


def undo_and_redo(game, label, before, after):
    """Ctrl+Z takes the queen (the last stroke) back, Ctrl+Y brings her again."""
    game.key("ctrl+z")
    game.wait_for(label + "-undone", lambda s: cell_looks(s, 31, 5) == cell_looks(before, 31, 5),
                  what="the queen taken back by undo (%s)" % label)
    game.key("ctrl+y")
    game.wait_for(label + "-redone", lambda s: cell_looks(s, 31, 5) == cell_looks(after, 31, 5),
                  what="the queen back by redo (%s)" % label)


def test_draw_undo_test_play_win_and_save_a_level():
    with Game("editor") as game:
        screens.to_menu(game)
        game.move(400, MAIN_MENU_ROWS["Level Editor"])
        game.wait_for("menu-editor", lambda s: menu_shown(s, "Level Editor"), what="the pointer at Level Editor")
        game.key("Return")
        empty = game.wait_for("editor-empty", editor_shown, what="the editor")
        game.key("space")        # tunnel
        drag(game, [(24, 0), (24, 4)])
        game.key("3")            # the box tool: a room at the end of the shaft
        drag(game, [(24, 5), (30, 6)])
        game.key("1")
        game.key("a")            # ants in a pocket of their own, out of the tongue's way
        game.key("space")
        drag(game, [(5, 20), (10, 20)])
        game.key("a")
        drag(game, [(6, 20)])
        drag(game, [(9, 20)])
        game.key("shift+q")      # the queen at the room's far end
        drag(game, [(31, 5)])
        drawn = game.wait_for("editor-drawn", lambda s: cell_looks(s, 31, 5) != cell_looks(empty, 31, 5),
                              what="the queen drawn")
        undo_and_redo(game, "editor", empty, drawn)

        game.key("F5")
        game.wait_for("test-play", lambda s: not editor_shown(s), what="the test-play")
        game.key_down("Down")
        game.frames(2.5)
        game.key_up("Down")
        game.key_down("Right")
        won = game.wait_for("test-play-won", editor_shown, timeout=60, what="the editor after the won test-play")
        game.key_up("Right")
        check(cell_looks(won, 31, 5) == cell_looks(drawn, 31, 5), "the map is as it was after the test-play")
        undo_and_redo(game, "after-play", empty, drawn)  # the undo history came back too
        game.key("ctrl+s")
        path = os.path.join(game.workdir, "levels", "mylevel1.level")
        game.frames(0.5)
        check(os.path.exists(path), "no saved level at " + path)
        check(os.path.exists(path[:-len(".level")] + ".snreplay"), "the won test-play is kept as the proof")
        game.key("Escape")
        game.wait_for("menu-after-editor", lambda s: menu_shown(s), what="the menu after leaving the saved level")
        with open(path) as f:
            text = f.read()
        rows = [line[1:-1] if line.startswith("|") else line for line in text.splitlines()]
        rows = [r for r in rows if len(r) == 50]
        check(len(rows) == 28, "28 map rows in %r" % text)
        check(all(rows[r][24] == " " for r in range(0, 5)), "the shaft: %r" % rows[:5])
        check(rows[5][31:33] == "QQ" and rows[6][31:33] == "QQ", "the queen: %r" % rows[5:7])
        check(rows[20][5:11] == " a  a ", "the ants' pocket: %r" % rows[20])


def my_levels_shown(screen):
    """The list over the menu's picture, without the menu's items."""
    return (shows_picture(screen, "menuback.png", box=(0, 540, 800, 60))
            and changed_pixels(screen, "menuback.png", (140, 60, 200, 40), step=2) > 50
            and not menu_shown(screen))


def test_my_levels_lists_a_saved_level_and_a_broken_one_and_plays_the_saved_one():
    with Game("my-levels") as game:
        screens.to_menu(game)
        game.move(400, MAIN_MENU_ROWS["Level Editor"])
        game.wait_for("menu-editor", lambda s: menu_shown(s, "Level Editor"), what="the pointer at Level Editor")
        game.key("Return")
        game.wait_for("editor", editor_shown, what="the editor")
        game.key("Next")         # a copy of stage 1
        game.key("ctrl+s")
        saved = os.path.join(game.workdir, "levels", "mylevel1.level")
        game.frames(0.5)
        check(os.path.exists(saved), "no saved level at " + saved)
        with open(os.path.join(game.workdir, "levels", "broken.level"), "w") as f:
            f.write("snufflewick level 1\n|XX|\n")
        game.key("Escape")
        game.wait_for("menu-again", lambda s: menu_shown(s), what="the menu after the saved level")
        game.move(400, MAIN_MENU_ROWS["My Levels"])
        game.wait_for("menu-my-levels", lambda s: menu_shown(s, "My Levels"), what="the pointer at My Levels")
        game.key("Return")
        game.wait_for("my-levels", my_levels_shown, what="the list of levels")
        game.key("Return")       # the broken one is first: it does not play
        game.frames(0.5)
        game.wait_for("my-levels-still", my_levels_shown, what="the list after Return on a broken level")
        game.key("Down")
        game.key("Return")
        game.wait_for("my-level-playing", screens.calm, what="the saved level in play")
        game.key("Escape")
        game.wait_for("my-levels-after-play", my_levels_shown, what="the list after the game")
        game.key("Escape")
        game.wait_for("menu-at-last", lambda s: menu_shown(s), what="the menu after the list")
        check(os.path.exists(saved), "the level is still there")
