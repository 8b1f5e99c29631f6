# test_window.py -- the full-screen toggles across the screens, the volume keys, and closing the window in play.
#
# These runs use an X screen of exactly 800 x 600, so that the full-screen
# picture lands on the same pixels as the window and the same probes hold in
# both states.
import screens
from screens import MAIN_MENU_ROWS, calm, menu_shown, message_box_shown
from snuff_e2e import Game, check

SILENT = "[settings]\r\ndisable_sound=1\r\n"


def _toggle(game, keys, label, shown, what):
    """Presses the toggle keys and waits for the screen to be drawn again."""
    game.key(keys)
    game.frames(0.3)
    game.wait_window()
    return game.wait_for(label, shown, what=what + " after " + keys)


def test_full_screen_toggles_redraw_every_screen():
    with Game("full-screen", ini=SILENT, screen="800x600x24") as game:
        game.wait_window()
        game.wait_for("splash", screens.splash_ready, what="the splash")
        _toggle(game, "Tab", "splash-toggled", screens.splash_ready, "the splash")
        toggles = 1
        game.key("space")
        game.wait_for("menu", lambda s: menu_shown(s, "Tutorial"), what="the menu")

        _toggle(game, "Tab", "menu-toggled", lambda s: menu_shown(s, "Tutorial"), "the menu")
        game.key("alt+Tab")  # Tab with Alt held is an ordinary key: no toggle
        toggles += 1

        game.click(400, MAIN_MENU_ROWS["High Scores"], "high-scores", screens.high_scores_shown, what="the high scores")
        _toggle(game, "alt+Return", "high-scores-toggled", screens.high_scores_shown, "the high scores")
        toggles += 1
        game.key("Escape")

        game.wait_for("menu-again", lambda s: menu_shown(s, "High Scores"), what="the menu")
        game.click(400, MAIN_MENU_ROWS["Credits"], "credits", screens.credits_shown, what="the credits")
        _toggle(game, "alt+KP_Enter", "credits-toggled", screens.credits_shown, "the credits")
        toggles += 1
        game.key("Escape")

        game.wait_for("menu-for-play", menu_shown, what="the menu")
        game.click(400, MAIN_MENU_ROWS["Tutorial"], "play", calm, what="the tutorial")
        game.tap("Down")
        game.wait_for("comment", message_box_shown, what="the first comment")
        _toggle(game, "Tab", "comment-toggled", message_box_shown, "the comment box")
        toggles += 1
        game.key("space")
        game.wait_for("comment-closed", lambda s: calm(s) and not message_box_shown(s), what="the stage")
        game.key("p")
        game.wait_for("paused", message_box_shown, what="the pause box")
        _toggle(game, "Tab", "pause-toggled", message_box_shown, "the pause box")
        toggles += 1
        game.key("p")
        game.wait_for("resumed", lambda s: calm(s) and not message_box_shown(s), what="the stage running")
        game.key("F1")
        game.wait_for("instructions", screens.instructions_shown, what="the instructions")
        _toggle(game, "Tab", "instructions-toggled", screens.instructions_shown, "the instructions")
        toggles += 1
        # 100, and 100 again; the loop's keys never leave a screen. ('+' is not
        # pressed here: its Shift is a key of its own, and any key leaves.)
        game.key("equal", "equal")
        game.frames(0.2)
        check(screens.instructions_shown(game.grab()), "a volume key left the instructions")
        game.key("Escape")  # any other key goes back to the stage
        game.wait_for("back-in-play", calm, what="the stage after the instructions")
        game.key("minus")  # 90; without the cap it would be 100

        game.close_window()
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        settings = dict(dict(game.ini_sections())["settings"])
        check(settings.get("fullscreen") == str(toggles % 2), "after %d toggles: %r" % (toggles, settings))
        check(settings.get("volume") == "90", "the volume: %r" % settings)


def test_volume_keys_are_bounded_and_closing_in_play_saves_everything():
    # No settings file: the mixer service on SDL's dummy audio device, volume 90.
    with Game("volume-and-close") as game:
        game.wait_window()
        game.key("space")  # at once, while the splash may still be loading its sounds: one key is enough
        game.wait_for("menu", lambda s: menu_shown(s, "Tutorial"), what="the menu after one key")
        game.key("minus", "minus")
        game.frames(0.2)
        check(menu_shown(game.grab(), "Tutorial"), "a volume key reached the menu")
        game.key("Return")
        game.wait_for("play", calm, what="the tutorial")
        game.key(*["minus"] * 8)  # from 70 down to 0 and no further
        game.key("equal", "plus", "equal")  # both raising keys: 30, where without the floor it would be 20
        game.frames(0.2)
        check(not message_box_shown(game.grab()), "a volume key reached the play mode")
        game.key_down("Down")  # the window is closed with the tongue on its way
        game.frames(0.3)
        game.close_window()
        status = game.wait_exit()
        check(status == 0, "exit status %s:\n%s%s" % (status, game.stdout, game.stderr))
        sections = game.ini_sections()
        check([name for name, _ in sections] == ["high scores", "settings"], "sections: %r" % sections)
        check(sections[1][1] == [("volume", "30"), ("disable_sound", "0"), ("disable_music", "0"),
                                  ("frame_limit", "0"), ("score_server", "http://127.0.0.1:8737")],
              "settings: %r" % sections[1][1])


def test_the_window_carries_the_game_class_and_icon():
    import subprocess
    with Game("window-identity", ini=SILENT) as game:
        window = game.wait_window()
        props = subprocess.run(["xprop", "-id", str(window), "WM_CLASS", "_NET_WM_ICON"], env=game.env,
                               capture_output=True, text=True, timeout=10).stdout
        # The desktop entry's StartupWMClass names this class: WM_CLASS is "instance", "class".
        line = props.split("WM_CLASS(STRING) = ")[1].splitlines()[0] if "WM_CLASS(STRING) = " in props else ""
        check([part.strip().strip('"') for part in line.split(",")][-1:] == ["snufflewick"],
              "window class: %r" % props)
        icon = props.split("_NET_WM_ICON(CARDINAL) = ")
        check(len(icon) == 2, "no window icon: %r" % props[:400])
        check("Icon (64 x 64)" in icon[1], "the 64 px icon: %r" % icon[1][:40])
        game.close_window()
        check(game.wait_exit() == 0, "exit status %s" % game.returncode)
