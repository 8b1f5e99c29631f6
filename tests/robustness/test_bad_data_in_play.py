# test_bad_data_in_play.py -- broken data files that the game only loads after the menu.
#
# The pictures and the music of a scene are loaded when its first stage starts,
# the 24-pixel font when the credits open; reaching them takes keys
# and clicks, so these cases run the game in its own Xvfb (tests/e2e/snuff_e2e.py),
# go from the splash to the menu and on, and expect the fatal report naming the
# broken file (status 255) within seconds.
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from snuff_e2e import DATA_DIR, Game, check, mirror_data  # noqa: E402
import screens  # noqa: E402
from test_bad_data import FATAL_STATUS, broken  # noqa: E402

# Sound stays on: the scene's music is loaded when the title music has faded out.
# A fatal end in the middle of a run still saves the settings and the table.
SOUND_ON = "[settings]\r\ndisable_sound=0\r\n[high scores]\r\nname0=Kept\r\nscore0=77\r\n"

# The Tutorial's stages are in the first scene.
SCENE_FILES = {
    "scene_picture": "scenes/scene1.png",
    "tunnel_sheet": "tunnel1.png",
    "ant_sheet": "ant1.png",
    "scene_music": "sound/sndScene1.ogg",
}


# The credits' headings are the first text in the 24-pixel font.
MENU_FILES = {
    "credits_font": ("arial24b.png", "Credits"),
}


def broken_file_case(label, name, breakage, walk):
    data = tempfile.mkdtemp(prefix="snufflewick-bad-data-")
    try:
        mirror_data(data, remove=(name,))
        with open(os.path.join(data, name), "wb") as out:
            out.write(broken(breakage, open(os.path.join(DATA_DIR, name), "rb").read()))
        with Game("bad-" + label, ini=SOUND_ON, data=data) as game:
            screens.to_menu(game)
            walk(game)
            status = game.wait_exit(timeout=60)
            check(status == FATAL_STATUS, "a broken %s should be fatal once the game starts: status %s\n%s%s" % (
                name, status, game.stdout, game.stderr))
            check(name in game.stdout, "the report should name %s: %r" % (name, game.stdout))
            sections = game.ini_sections()
            check(sections is not None, "a fatal end after start-up must save the settings")
            saved = {section.lower(): dict(entries) for section, entries in sections}
            check(saved.get("high scores", {}).get("name0") == "Kept" and "volume" in saved.get("settings", {}),
                  "the table and the settings were not saved: %r" % game.ini())
    finally:
        shutil.rmtree(data, ignore_errors=True)


def into_the_tutorial(game):
    game.key("Return")  # the pointer is at Tutorial


def click_menu_item(item):
    def walk(game):
        y = screens.MAIN_MENU_ROWS[item]
        game.move(400, y)
        game.wait_for("hover-" + item, lambda s: screens.menu_shown(s, item), what="the pointer at " + item)
        game.click(400, y)  # the game ends on its way into the screen
    return walk


def make_case(label, name, breakage, walk):
    return lambda: broken_file_case(label, name, breakage, walk)


for label, name in SCENE_FILES.items():
    globals()["test_%s_corrupt" % label] = make_case(label, name, "corrupt", into_the_tutorial)
for label, (name, item) in MENU_FILES.items():
    globals()["test_%s_corrupt" % label] = make_case(label, name, "corrupt", click_menu_item(item))
