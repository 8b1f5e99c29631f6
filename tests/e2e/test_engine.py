# test_engine.py -- the window, the full-screen toggle, closing, and a fatal start, end to end.
from snuff_e2e import Game, check, ini_sections

SILENT = "[settings]\r\ndisable_sound=1\r\n"


def test_window_has_its_caption():
    with Game("caption", ini=SILENT) as game:
        game.wait_window()
        game.frames()
        check(game.caption() == "Snufflewick", "caption is %r" % game.caption())
        x, y, w, h = game.geometry()
        check((w, h) == (800, 600), "the window is %dx%d" % (w, h))
        game.shot("window")


def _toggle_once(label, ini):
    """Starts with ini, presses Tab once, closes; returns the stored "fullscreen"."""
    with Game(label, ini=ini) as game:
        game.wait_window()
        game.frames()
        game.shot("before")
        game.key("Tab")
        game.frames(0.5)
        check(game.running(), "the game ended at the toggle")
        game.wait_window()
        game.shot("after")
        game.close_window()
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        return dict(game.ini_sections())["settings"]


def test_tab_toggles_full_screen_and_back():
    # The toggle shows in what the game stores and in its surviving both ways;
    # where the full-screen picture lands is test_full_screen.py's.
    settings = _toggle_once("fullscreen-on", SILENT)
    check(dict(settings).get("fullscreen") == "1", "Tab did not go full screen: %r" % settings)
    settings = _toggle_once("fullscreen-off", SILENT + "fullscreen=1\r\n")
    check(dict(settings).get("fullscreen") == "0", "Tab did not come back: %r" % settings)


def test_closing_the_window_ends_cleanly_and_writes_a_first_settings_file():
    with Game("first-run") as game:  # no Grubbin.ini: a first run
        game.wait_window()
        game.frames()
        game.close_window()
        status = game.wait_exit()
        game.skip_if_data_missing()
        check(status == 0, "exit status %s, output:\n%s%s" % (status, game.stdout, game.stderr))
        sections = game.ini_sections()
        check(sections is not None, "no Grubbin.ini was written")
        names = [name for name, _ in sections]
        check(names[-1] == "settings", "settings must come last on a first run: %r" % names)
        check(set(names) <= {"high scores", "settings"}, "unexpected sections: %r" % names)
        keys = [key for key, _ in sections[-1][1]]
        check(keys == ["volume", "disable_sound", "disable_music", "frame_limit", "score_server"], "settings keys: %r" % keys)
        check(dict(sections[-1][1]) == {"volume": "90", "disable_sound": "0", "disable_music": "0",
                                         "frame_limit": "0", "score_server": "http://127.0.0.1:8737"},
              "settings values: %r" % sections[-1][1])
        check(game.ini().endswith("\r\n\r\n"), "every section ends with an empty line")


def test_missing_picture_is_fatal_and_names_the_file():
    with Game("missing-picture", ini=SILENT, remove=["*.png", "*/*.png"]) as game:
        status = game.wait_exit()
        check(status == 255, "exit status %s, output:\n%s%s" % (status, game.stdout, game.stderr))
        lines = game.stdout.splitlines()
        check(lines and lines[0].startswith("Couldn't load '") and lines[0].endswith(".png'"),
              "first line: %r" % game.stdout)
        check(lines[-1] == "Press any key to exit", "last line: %r" % game.stdout)
        check(game.ini() == SILENT, "a fatal end must not rewrite Grubbin.ini")


def test_volume_keys_and_muted_effects_are_saved_at_exit():
    # Effects muted in the file come back muted; the volume keys' result is kept.
    with Game("volume", ini=SILENT + "volume=150\r\n") as game:
        game.wait_window()
        game.frames()
        game.key("minus", "minus")
        game.frames()
        game.close_window()
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        settings = dict(dict(game.ini_sections())["settings"])
        check(settings.get("volume") == "130", "volume: %r" % settings)
        check(settings.get("disable_sound") == "1" and settings.get("disable_music") == "0",
              "sound flags: %r" % settings)


def _play_and_press(label, ini, keys):
    """Into the tutorial, presses keys there, closes the window; returns the stored settings."""
    import screens
    with Game(label, ini=ini) as game:
        screens.to_menu(game)
        game.key("Return")
        game.wait_for("play", screens.calm, what="the tutorial")
        game.key(*keys)
        game.close_window()
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        return game.ini()


def test_effects_muted_in_play_stay_muted_and_the_keys_keep_working_next_run():
    first = _play_and_press("mute-effects", None, ["s"])
    settings = dict(dict(ini_sections(first))["settings"])
    check((settings.get("disable_sound"), settings.get("disable_music")) == ("1", "0"), "after s: %r" % settings)
    # The next run has music and live s and m keys: s brings the effects back, m mutes the music.
    second = _play_and_press("mute-music", first, ["s", "m"])
    settings = dict(dict(ini_sections(second))["settings"])
    check((settings.get("disable_sound"), settings.get("disable_music")) == ("0", "1"),
          "after s and m in the second run: %r" % settings)

