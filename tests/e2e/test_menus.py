# test_menus.py -- the first run, a prepared settings file, and the menu by mouse, end to end.
import screens
from screens import MAIN_MENU_ROWS, menu_shown, pointer_x
from snuff_e2e import Game, check


def _slots(section):
    """{slot: (name, score)} of a "high scores" section's pairs."""
    values = dict(section)
    return {i: (values.get("name%d" % i), values.get("score%d" % i)) for i in range(10)}


def test_first_run_from_splash_to_quit_writes_a_complete_settings_file():
    with Game("first-run-menu") as game:  # no Grubbin.ini at all
        menu = screens.to_menu(game)
        check(pointer_x(menu, MAIN_MENU_ROWS["Tutorial"]) is not None, "the pointer is not at Tutorial")
        screens.quit_from_menu(game)
        sections = game.ini_sections()
        check(sections is not None, "no Grubbin.ini was written")
        check([name for name, _ in sections] == ["high scores", "settings"],
              "sections: %r" % [name for name, _ in sections])
        scores = sections[0][1]
        check([key for key, _ in scores] == [k + str(i) for i in range(10) for k in ("name", "score")],
              "high-score keys: %r" % scores)
        check(all(v == ("", "0") for v in _slots(scores).values()), "an empty table: %r" % scores)
        check(sections[1][1] == [("volume", "90"), ("disable_sound", "0"), ("disable_music", "0"),
                                  ("frame_limit", "0"), ("score_server", "http://127.0.0.1:8737")],
              "settings: %r" % sections[1][1])


PREPARED = ("; written by hand\r\n"
            "[SETTINGS]\r\n"
            "Volume = 150 ; louder than the keys allow\r\n"
            "disable_sound=1\r\n"
            "aud_sampfreq=44100\r\n"
            "\r\n"
            "[High Scores]\r\n"
            "name0=Ada\r\nscore0=900\r\n"
            "name1=Bo\r\nscore1=450\r\n"
            "name2=Cy\r\nscore2=300\r\n"
            "name3=Broken\r\nscore3=-5\r\n"     # a bad entry: an empty slot from now on
            "name4=\r\nscore4=77\r\n"          # a score without a name: empty too
            "name5=Di\r\nscore5=120\r\n")


def test_prepared_settings_take_effect_and_are_written_back():
    with Game("prepared-settings", ini=PREPARED) as game:
        screens.to_menu(game)
        game.key("minus")  # 150 as read, so 140; from the default 90 it would be 80
        game.move(400, MAIN_MENU_ROWS["High Scores"])
        game.wait_for("pointer-high-scores", lambda s: menu_shown(s, "High Scores"),
                      what="the pointer at High Scores")
        game.key("Return")
        table = game.wait_for("high-scores", screens.high_scores_shown, what="the local high-score table")
        filled = [screens.table_row_filled(table, slot) for slot in range(10)]
        # Slots are shown as stored: the bad slots 3 and 4 stay as empty rows.
        check(filled == [True, True, True, False, False, True] + [False] * 4, "rows with text: %r" % filled)
        game.key("Escape")
        game.wait_for("menu-again", lambda s: menu_shown(s, "High Scores"), what="the menu after Escape")
        screens.quit_from_menu(game)

        sections = game.ini_sections()
        check([name for name, _ in sections] == ["SETTINGS", "High Scores"],
              "sections keep their order and first spelling: %r" % [name for name, _ in sections])
        settings = sections[0][1]
        # The effects muted in the file stay muted.
        check(settings == [("Volume", "140"), ("disable_sound", "1"), ("aud_sampfreq", "44100"),
                           ("disable_music", "0"), ("frame_limit", "0"),
                           ("score_server", "http://127.0.0.1:8737")], "settings: %r" % settings)
        slots = _slots(sections[1][1])
        check(slots[0] == ("Ada", "900") and slots[1] == ("Bo", "450") and slots[2] == ("Cy", "300")
              and slots[5] == ("Di", "120"), "kept entries: %r" % slots)
        check(slots[3] == ("", "0") and slots[4] == ("", "0"), "bad entries are written as empty: %r" % slots)
        check(all(slots[i] == ("", "0") for i in range(6, 10)), "the empty slots: %r" % slots)
        check(";" not in game.ini(), "comments are not written back")


def test_scores_another_copy_saved_meanwhile_survive_this_copys_exit():
    with Game("two-copies", ini="[high scores]\r\nname0=Ada\r\nscore0=900\r\n") as game:
        screens.to_menu(game)
        game.key("minus")  # this copy's own setting: 80
        # Another copy in the same folder ends now and saves a new best score.
        with open(game.ini_path(), "w", newline="") as f:
            f.write("[high scores]\r\nname0=Zed\r\nscore0=5000\r\nname1=Ada\r\nscore1=900\r\n"
                    "[settings]\r\nvolume=30\r\n")
        screens.quit_from_menu(game)
        sections = dict(game.ini_sections())
        slots = _slots(sections["high scores"])
        check(slots[0] == ("Zed", "5000") and slots[1] == ("Ada", "900"), "both copies' scores: %r" % slots)
        check(all(slots[i] == ("", "0") for i in range(2, 10)), "Ada is kept once: %r" % slots)
        check(dict(sections["settings"]).get("volume") == "80", "the last copy to end sets the settings: %r"
              % sections["settings"])


def test_menu_by_mouse_credits_and_back():
    with Game("menu-mouse", ini="[settings]\r\ndisable_sound=1\r\n") as game:
        screens.to_menu(game)
        game.move(400, 200)  # the logo is not an item: the pointer stays
        game.frames(0.3)
        check(menu_shown(game.grab(), "Tutorial"), "hovering over the logo moved the pointer")
        game.move(400, MAIN_MENU_ROWS["Credits"])
        game.wait_for("hover-credits", lambda s: menu_shown(s, "Credits"), what="the pointer at Credits")
        first = game.click(400, MAIN_MENU_ROWS["Credits"], "credits", screens.credits_shown, what="the credits")

        def rolled_on(since):
            return lambda s: screens.credits_shown(s) and screens.region_differs(since, s, (0, 100, 800, 400)) > 500

        later = game.wait_for("credits-rolling", rolled_on(first), what="the credits rolling")
        game.wait_for("credits-rolled-on", rolled_on(later), what="the credits rolling on")
        game.key("Escape")
        game.wait_for("menu-after-credits", lambda s: menu_shown(s, "Credits"),
                      what="the menu, still at Credits")
        game.click(400, MAIN_MENU_ROWS["Quit"])
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
