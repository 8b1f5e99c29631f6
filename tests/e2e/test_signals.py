# test_signals.py -- the signals that end the game: each one ends it as closing the window does, saving everything.
#
# Closing the terminal that started the game sends it SIGHUP, Ctrl+C in that
# terminal SIGINT, a desktop's log-out or `kill` SIGTERM. Each run changes the
# volume (kept only by the save at the end), sends the signal on the menu and
# reads the Grubbin.ini the game wrote.
import signal

import screens
from screens import menu_shown
from snuff_e2e import Game, check

START_INI = "[settings]\r\nvolume=50\r\ndisable_sound=1\r\n"


def _ends_and_saves(signum):
    with Game("signal-" + signal.Signals(signum).name, ini=START_INI) as game:
        game.wait_window()
        game.wait_for("splash", screens.splash_ready, what="the splash")
        # The volume key first, then space: once the menu shows, the key before it was handled.
        game.key("minus", "space")
        game.wait_for("menu", lambda s: menu_shown(s, "Tutorial"), what="the menu")
        game.process.send_signal(signum)
        status = game.wait_exit()
        check(status == 0, "exit status %s after %s:\n%s%s" % (status, signal.Signals(signum).name, game.stdout,
                                                              game.stderr))
        settings = dict(dict(game.ini_sections()).get("settings", []))
        check(settings.get("volume") == "40", "the settings written after %s: %r" % (signal.Signals(signum).name,
                                                                                  settings))
        check("saving the settings" in game.stderr, "the console says nothing of the save: %r" % game.stderr)


def _test_for(signum):
    def test():
        _ends_and_saves(signum)
    test.__doc__ = "%s ends the game and its settings are saved" % signal.Signals(signum).name
    return test


for _signum, _name in ((signal.SIGHUP, "hangup"), (signal.SIGINT, "interrupt"), (signal.SIGTERM, "terminate")):
    globals()["test_%s_ends_the_game_and_saves" % _name] = _test_for(_signum)
