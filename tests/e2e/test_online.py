# test_online.py -- the online high scores against the real score service: both views, posting, a service gone.
import screens
from screens import MAIN_MENU_ROWS, menu_shown
from score_service import ScoreService
from snuff_e2e import Game, changed_pixels, check, region_differs

SILENT = "[settings]\r\ndisable_sound=1\r\n"
SEEDED = [("Ada", 9000, 12, "normal"), ("Bo", 7500, 9, "easy"), ("Cy", 6100, 7, "normal"),
          ("Dee", 3300, 4, "easy"), ("Eli", 1200, 2, "normal")]
PROMPT_BOX = (200, 300, 400, 28)   # the name entry's question line
MESSAGE_BOX = (100, 285, 600, 30)  # the high-score page's centred notice


def _ini(url, table=""):
    return SILENT + "score_server=%s\r\n" % url + table


def _to_high_scores(game):
    screens.to_menu(game)
    game.move(400, MAIN_MENU_ROWS["High Scores"])
    game.wait_for("pointer-high-scores", lambda s: menu_shown(s, "High Scores"), what="the pointer at High Scores")
    game.key("Return")
    return game.wait_for("local", screens.high_scores_shown, what="the local high-score table")


def _rows(picture):
    return [screens.table_row_filled(picture, slot) for slot in range(8)]


def _to_name_entry(game):
    """Plays the tutorial badly until the name entry asks for a name."""
    screens.to_menu(game)
    game.key("Return")
    start = game.wait_for("play", screens.calm, what="the tutorial")
    screens.score_in_tutorial(game, start)
    screens.lose_every_life(game)
    game.frames(0.7)
    game.key("space")
    return game.wait_for("name-entry", screens.name_entry_shown, what="the name entry")


def test_both_online_views_show_the_services_scores():
    with ScoreService() as service:
        for score in SEEDED:
            service.post(*score)
        with Game("online-views", ini=_ini(service.url)) as game:
            local = _to_high_scores(game)
            check(not any(_rows(local)), "the local table of a first run is empty")
            game.key("space")
            day = game.wait_for("last-24-hours", lambda s: _rows(s) == [True] * 5 + [False] * 3,
                                what="five rows of the last 24 hours")
            check(region_differs(day, local, (200, 150, 400, 22)) > 50, "the title changes for the online view")
            game.key("space")
            all_time = game.wait_for("all-time", lambda s: region_differs(s, day, (200, 150, 400, 22)) > 50
                                     and _rows(s) == [True] * 5 + [False] * 3, what="five rows of all time")
            check(region_differs(all_time, day, screens.table_row_box(0)) == 0,
                  "the same best score leads both lists")
            game.key("space")
            game.wait_for("local-again", lambda s: not any(_rows(s)), what="the local table again")
            game.key("Escape")
            game.wait_for("menu", lambda s: menu_shown(s, "High Scores"), what="the menu")
            screens.quit_from_menu(game)
            check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        # One visit, one download: both lists came with the first space.
        check(service.log().count("GET /v1/scores") == 2, "requests:\n" + service.log())


def test_a_new_high_score_posted_online_reaches_the_service():
    with ScoreService() as service:
        service.post("Ada", 9000000, 12, "normal")
        table = "[high scores]\r\nname0=Old\r\nscore0=1\r\n"
        with Game("online-post", ini=_ini(service.url, table)) as game:
            entry = _to_name_entry(game)
            game.key("shift+p", "o", "s", "t", "e", "r")
            game.key("Return")
            game.wait_for("asked", lambda s: region_differs(s, entry, PROMPT_BOX) > 100,
                          what="the question whether to post")
            game.key("y")
            posted = game.wait_for("table", screens.high_scores_shown, what="the local table after posting")
            check(screens.table_row_filled(posted, 0) and screens.table_row_filled(posted, 1),
                  "the local table holds the new score and the old one")
            game.key("space")
            game.wait_for("last-24-hours", lambda s: _rows(s) == [True, True] + [False] * 6,
                          what="the posted score beside the seeded one")
            game.key("Escape")
            game.wait_for("menu", screens.menu_shown, what="the menu")
            game.key("Escape")
            check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
            local = dict(dict(game.ini_sections())["high scores"])
        names = [(row["name"], row["score"]) for row in service.scores("all")]
        check(len(names) == 2 and names[0] == ("Ada", 9000000) and names[1][0] == "Poster",
              "the service's list: %r" % names)
        check(local.get("name0") == "Poster" and int(local.get("score0")) == names[1][1],
              "the same score in the local table: %r" % local)


def test_with_the_service_stopped_the_views_fail_and_a_post_offers_another_try():
    service = ScoreService()
    url = service.url
    service.stop()  # nobody answers there any more
    table = "[high scores]\r\nname0=Old\r\nscore0=1\r\n"
    with Game("online-stopped", ini=_ini(url, table)) as game:
        local = _to_high_scores(game)
        game.key("space")
        game.wait_for("message", lambda s: region_differs(s, local, MESSAGE_BOX) > 200 and not any(_rows(s)[:3]),
                      what="the message that the scores could not be downloaded")
        game.key("Escape")
        game.wait_for("menu", lambda s: menu_shown(s, "High Scores"), what="the menu")
        game.move(400, MAIN_MENU_ROWS["Tutorial"])
        game.wait_for("menu-tutorial", lambda s: menu_shown(s, "Tutorial"), what="the pointer back at Tutorial")
        game.key("Return")
        start = game.wait_for("play", screens.calm, what="the tutorial")
        screens.score_in_tutorial(game, start)
        screens.lose_every_life(game)
        game.frames(0.7)
        game.key("space")
        entry = game.wait_for("name-entry", screens.name_entry_shown, what="the name entry")
        game.key("shift+t", "r", "y")
        game.key("Return")
        ask = game.wait_for("asked", lambda s: region_differs(s, entry, PROMPT_BOX) > 100,
                            what="the question whether to post")
        game.key("y")
        game.wait_for("failed", lambda s: "Couldn't post the high score" in game.errors_so_far()
                      and region_differs(s, ask, PROMPT_BOX) > 100, what="the question whether to try again")
        game.key("n")
        game.wait_for("table", screens.high_scores_shown, what="the local table")
        game.key("Escape")
        game.wait_for("menu-again", screens.menu_shown, what="the menu")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        local = dict(dict(game.ini_sections())["high scores"])
        check(local.get("name0") == "Try" and local.get("name1") == "Old", "the local table: %r" % local)
