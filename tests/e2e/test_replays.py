# test_replays.py -- a game played through the real window is recorded, checks on the rules alone, and plays back to the same score.
import json
import os
import shutil
import subprocess
import tempfile

import screens
from screens import SCORE_LABEL
from snuff_e2e import BINARY, Game, check, region_differs

LIVES_LABEL = (330, 0, 95, 18)

CHECKER = os.environ.get("SNUFFLEWICK_REPLAY_BINARY", os.path.join(os.path.dirname(BINARY), "snufflewick-replay"))


def _ini(frame_limit):
    return "[settings]\r\ndisable_sound=1\r\nscore_server=\r\nframe_limit=%d\r\n" % frame_limit


def _record_and_watch(name, frame_limit):
    with tempfile.TemporaryDirectory() as keep:
        _record_and_watch_in(name, frame_limit, os.path.join(keep, "game.snreplay"))


def _record_and_watch_in(name, frame_limit, replay):
    with Game(name, ini=_ini(frame_limit)) as game:
        screens.to_menu(game)
        screens.start_game(game, "Normal")
        # A walk through the first stage's tunnels: down, along, back, with a pull on the tongue.
        for key, seconds in (("Down", 1.0), ("Right", 1.5), ("space", 0.8), ("Left", 1.5), ("Down", 0.6)):
            game.key_down(key)
            game.frames(seconds)
            game.key_up(key)
        game.frames(0.5)
        before = game.grab()
        game.save_picture(before, "before-escape")
        game.key("Escape")
        game.wait_for("menu", lambda s: screens.menu_shown(s, "Tutorial"), what="the menu after Escape")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s" % (game.returncode, game.stderr))
        kept = os.path.join(game.workdir, "replays", "last.snreplay")
        check(os.path.exists(kept), "no replay of the game was kept")
        shutil.copy(kept, replay)  # the game's folder goes with the game

        checked = subprocess.run([CHECKER, "check", replay], capture_output=True, text=True, timeout=60)
        check(checked.returncode == 0, "the replay does not check: %s" % checked.stderr)
        result = json.loads(checked.stdout)
        check(result["ended"] == "quit" and result["first_stage"] == 1 and result["stage"] == 1,
              "unexpected check result %s" % checked.stdout)
        check(result["difficulty"] == "normal", "the replay is not the Normal game's: %s" % checked.stdout)
        check(result["play_ms"] > 4000, "the replay holds only %d ms of play" % result["play_ms"])

    # The same replay in the real play screen, from the command line: it reaches the same score.
    with Game(name + "-watch", ini=_ini(frame_limit), prefix=[BINARY, "--replay", replay]) as watch:
        watch.wait_window()
        # Only that play is shown: on a busy machine the first look may come after the replay's first bites.
        watch.wait_for("watching", screens.play_shown, what="the replay's first stage")
        watch.frames(result["play_ms"] / 1000.0 + 1)
        end = watch.wait_for("watched", lambda s: region_differs(before, s, SCORE_LABEL) < 10 and
                             region_differs(before, s, LIVES_LABEL) < 10, timeout=30,
                             what="the replay at the score and lives the game had at Escape")
        watch.save_picture(end, "replay-end")
        watch.key("Escape")
        watch.wait_for("menu", lambda s: screens.menu_shown(s, "Tutorial"), what="the menu after the replay")


def test_a_game_at_frame_limit_60_checks_and_plays_back_to_its_score():
    _record_and_watch("replay-60", 60)


def test_an_unthrottled_game_checks_and_plays_back_to_its_score():
    _record_and_watch("replay-0", 0)


def test_a_file_that_is_no_replay_is_refused_with_its_reason():
    with tempfile.TemporaryDirectory() as folder:
        bogus = os.path.join(folder, "bogus.snreplay")
        with open(bogus, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\nnot a replay")
        run = subprocess.run([BINARY, "--replay", bogus], cwd=folder, capture_output=True, text=True,
                             timeout=30, env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        check(run.returncode == 1, "status %d for a file that is no replay" % run.returncode)
        check("not a Snufflewick replay" in run.stderr, "no reason given: %r" % run.stderr)
        checked = subprocess.run([CHECKER, "check", bogus], capture_output=True, text=True, timeout=30)
        check(checked.returncode == 1 and checked.stderr.count("\n") == 1 and "not a Snufflewick replay" in
              checked.stderr, "the checker said %r (status %d)" % (checked.stderr, checked.returncode))


def test_the_menu_left_alone_plays_a_demo_and_a_key_brings_the_menu_back():
    with Game("replay-demo", ini=_ini(60)) as game:
        screens.to_menu(game)
        # Thirty seconds without a key, a click or the mouse moving.
        demo = game.wait_for("demo", screens.play_shown, timeout=45, what="the demo after 30 s on the menu")
        game.frames(2)
        later = game.grab()
        game.save_picture(later, "demo-later")
        check(region_differs(demo, later, (0, 152, 800, 448)) > 20, "the demo stands still")
        game.key("x")
        game.wait_for("menu-again", lambda s: screens.menu_shown(s, "Tutorial"), what="the menu after a key")
