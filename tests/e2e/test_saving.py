# test_saving.py -- a new high score is in Grubbin.ini as soon as it is named, and a disk that cannot take it is told.
import os
import shutil
import signal
import subprocess
import tempfile

import screens
from snuff_e2e import Game, Skip, check, mirror_data

# No score service: the name entry goes straight on to the table.
LOW_TABLE = "[settings]\r\ndisable_sound=1\r\nscore_server=\r\n[high scores]\r\nname0=Old\r\nscore0=1\r\n"
NOTICE_BOX = (0, 480, 800, 40)  # below the local table, above the buttons
NOTICE_RED = (150, 20, 20)


def _name_a_high_score(game, keys=("shift+k", "i", "m")):
    """Plays the tutorial badly, types a name and returns the high-score page's picture."""
    screens.to_menu(game)
    game.key("Return")
    start = game.wait_for("play", screens.calm, what="the tutorial")
    screens.score_in_tutorial(game, start)
    screens.lose_every_life(game)
    game.wait_for("end-of-game-prompt", screens.end_game_prompt_shown, what="the end of game taking a key")
    game.key("space")
    game.wait_for("name-entry", screens.name_entry_shown, what="the name entry")
    game.key(*keys)
    game.wait_for("name-typed", lambda s: screens.changed_pixels(s, "gameover.png", screens.name_field_box()) > 40,
                  what="the typed name")
    game.key("Return")
    return game.wait_for("high-scores", screens.high_scores_shown, what="the high-score table")


def _notice_pixels(picture):
    x0, y0, w, h = NOTICE_BOX
    return sum(1 for x in range(x0, x0 + w) for y in range(y0, y0 + h)
               if all(abs(a - b) <= 12 for a, b in zip(picture.getpixel((x, y))[:3], NOTICE_RED)))


def test_a_new_high_score_is_saved_before_the_game_ends():
    with Game("saved-at-once", ini=LOW_TABLE) as game:
        table = _name_a_high_score(game)
        check(_notice_pixels(table) == 0, "the page says the score was not saved, but it was")
        # A crash now (kill -9: nothing of the game runs any more) keeps the score.
        game.process.send_signal(signal.SIGKILL)
        game.wait_exit()
        scores = dict(dict(game.ini_sections())["high scores"])
        check(scores.get("name0") == "Kim" and int(scores.get("score0", "0")) > 1,
              "the new score is not in the file: %r" % scores)
        check(scores.get("name1") == "Old", "the old entry moves down: %r" % scores)


class FullDisk:
    """A 1 MiB tmpfs holding the game's folder (links to the data and a settings
    file), then filled to its last byte. Needs root to mount."""

    def __enter__(self):
        if os.geteuid() != 0:
            raise Skip("mounting a small tmpfs needs root")
        self.path = tempfile.mkdtemp(prefix="snufflewick-full-")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs", self.path],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            os.rmdir(self.path)
            raise Skip("tmpfs cannot be mounted here: " + done.stderr.strip())
        return self

    def fill(self):
        with open(os.path.join(self.path, "filler"), "wb", buffering=0) as filler:
            for size in (65536, 4096, 1):
                try:
                    while True:
                        filler.write(b"x" * size)
                except OSError:
                    pass

    def __exit__(self, *exc):
        subprocess.run(["umount", "-l", self.path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.path, ignore_errors=True)
        return False


def test_a_full_disk_is_told_at_start_and_where_the_score_is_shown():
    with FullDisk() as disk:
        mirror_data(disk.path)
        with open(os.path.join(disk.path, "Grubbin.ini"), "w", newline="") as f:
            f.write(LOW_TABLE)
        disk.fill()
        with Game("full-disk", workdir=disk.path) as game:
            table = _name_a_high_score(game)
            check(_notice_pixels(table) > 100, "the high-score page does not say that the score was not saved")
            game.save_picture(table, "not-saved")
            errors = game.errors_so_far()
            check("Grubbin.ini can't be written (the disk is full: No space left on device)" in errors,
                  "the console at start: %r" % errors)
            check("Couldn't save the settings to 'Grubbin.ini': No space left on device" in errors,
                  "the console when the score was saved: %r" % errors)
            game.key("Return")
            game.wait_for("menu", screens.menu_shown, what="the menu after the table")
            screens.quit_from_menu(game)
        with open(os.path.join(disk.path, "Grubbin.ini"), newline="") as f:
            check(f.read() == LOW_TABLE, "the old settings file must stay whole")
        leftovers = [name for name in os.listdir(disk.path) if name.startswith("Grubbin.ini.")]
        check(not leftovers, "temporaries left on the full disk: %r" % leftovers)
