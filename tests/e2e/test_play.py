# test_play.py -- the tutorial, a lost Normal game and a game that earns a high score, end to end.
import screens
from screens import calm, cell_box, message_box_shown, play_shown
from snuff_e2e import Game, check, region_differs

SILENT = "[settings]\r\ndisable_sound=1\r\n"
LIVES_LABEL = (330, 0, 95, 18)
BONUS_LABEL = (430, 0, 140, 18)


def _tongue_column(picture, rows):
    return [picture.crop((16 * 24, 152 + 16 * r, 16 * 25, 152 + 16 * (r + 1))) for r in rows]


def test_tutorial_comments_steering_help_pause_and_escape():
    with Game("tutorial", ini=SILENT) as game:
        screens.to_menu(game)
        game.key("Return")  # Tutorial is selected
        start = game.wait_for("play", calm, what="the tutorial's first stage")
        check(not message_box_shown(start), "a box is up before the tongue moved")

        # The first cell below the root is the first comment.
        game.tap("Down")
        first = game.wait_for("comment-1", message_box_shown, what="the first comment box")
        game.key("space")
        closed = game.wait_for("comment-1-closed", lambda s: play_shown(s) and not message_box_shown(s),
                               what="the play screen without the box")
        check(region_differs(start, closed, cell_box(24, 1)) > 20, "the tongue did not enter the first cell")

        # Two more steps down reach the second comment, whose text is another.
        game.key_down("Down")
        try:
            second = game.wait_for("comment-2", message_box_shown, what="the second comment box")
        finally:
            game.key_up("Down")
        check(screens.box_text_differs(first, second) > 100, "the second comment shows the first one's text")
        check(region_differs(closed, second, cell_box(24, 2)) > 20, "the tongue did not move down")
        game.key("space")
        steered = game.wait_for("comment-2-closed", lambda s: play_shown(s) and not message_box_shown(s),
                                what="the stage after the second comment")

        # F1 opens the instructions; any key returns to the same stage, tongue and all.
        game.key("F1")
        game.wait_for("instructions", screens.instructions_shown, what="the instructions")
        game.key("k")
        back = game.wait_for("back-from-instructions", lambda s: calm(s) and not message_box_shown(s),
                             what="the stage again")
        for r, (a, b) in enumerate(zip(_tongue_column(steered, range(4)), _tongue_column(back, range(4)))):
            check(region_differs(a, b, (0, 0, 16, 16)) < 10, "the tongue changed in row %d after F1" % r)

        # p pauses: the box is up and the bonus timer stands still; p again resumes.
        game.key("p")
        paused = game.wait_for("paused", message_box_shown, what="the pause box")
        game.frames(1.6)
        still = game.grab()
        check(message_box_shown(still), "the pause box went away by itself")
        check(region_differs(paused, still, BONUS_LABEL) < 10, "the bonus timer ran during the pause")
        game.key("p")
        resumed = game.wait_for("resumed", lambda s: play_shown(s) and not message_box_shown(s),
                                what="the stage after the pause")
        game.wait_for("timer-running", lambda s: region_differs(resumed, s, BONUS_LABEL) > 10, timeout=4,
                      what="the bonus timer running again")

        game.key("Escape")
        game.wait_for("menu", lambda s: screens.menu_shown(s, "Tutorial"), what="the menu after Escape")
        game.key("Escape")  # Escape on the main menu ends the program
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))


def test_normal_game_lost_by_restarts_ends_at_the_menu():
    with Game("normal-lost", ini=SILENT) as game:
        screens.to_menu(game)
        start = screens.start_game(game, "Normal")
        game.key("r")
        hurt = game.wait_for("pain", screens.in_pain, what="Nubby in pain after r")
        recovered = game.wait_for("recovered", calm, what="Nubby calm after the death pause")
        check(region_differs(start, recovered, LIVES_LABEL) > 10, "the lives label did not change")
        check(region_differs(start, hurt, LIVES_LABEL) < 10, "the life went before the death pause ended")
        presses = 1 + screens.lose_every_life(game)
        check(presses <= 5, "a Normal game has five lives, but took %d presses of r" % presses)
        game.wait_for("end-of-game-prompt", screens.end_game_prompt_shown, what="the end of game taking a key")
        game.key("space")
        game.wait_for("menu", lambda s: screens.menu_shown(s, "Tutorial"), what="the menu after a lost game")
        screens.quit_from_menu(game)
        check(all(v == "0" for k, v in dict(game.ini_sections())["high scores"] if k.startswith("score")),
              "a score of 0 entered the table")


STAGE_LABEL = (110, 0, 90, 18)


def test_the_first_tutorial_stage_won_leads_through_the_summary_to_the_second():
    with Game("tutorial-won", ini=SILENT) as game:
        screens.to_menu(game)
        game.key("Return")
        first = game.wait_for("play", calm, what="the tutorial's first stage")
        screens.win_first_tutorial_stage(game)
        game.wait_for("summary-prompt", screens.summary_prompt_shown, what="the summary's key prompt")
        game.key("space")
        second = game.wait_for("second-stage", lambda s: calm(s) and not screens.summary_shown(s),
                               what="the second tutorial stage")
        check(region_differs(first, second, STAGE_LABEL) > 10, "the stage label still names the first stage")
        check(region_differs(first, second, (0, 152, 800, 448)) > 5000, "the map is still the first one")
        game.key("Escape")
        game.wait_for("menu", screens.main_menu_shown, what="the menu")
        screens.quit_from_menu(game)


# No score service: the name entry goes straight on to the table.
LOW_TABLE = SILENT + "score_server=\r\n[high scores]\r\nname0=Old\r\nscore0=1\r\n"


def test_a_high_score_is_named_shown_and_saved():
    with Game("high-score", ini=LOW_TABLE) as game:
        screens.to_menu(game)
        game.key("Return")
        start = game.wait_for("play", calm, what="the tutorial")
        screens.score_in_tutorial(game, start)
        screens.lose_every_life(game)
        game.wait_for("end-of-game-prompt", screens.end_game_prompt_shown, what="the end of game taking a key")
        game.key("space")
        game.wait_for("name-entry", screens.name_entry_shown, what="the name entry")
        # Shift gives capitals but leaves digits alone; in the name '-' is typed, not the volume key.
        game.key("shift+n", "u", "b", "b", "y", "minus", "7", "BackSpace", "shift+1")
        game.wait_for("name-typed", lambda s: screens.changed_pixels(s, "gameover.png", screens.name_field_box()) > 40,
                      what="the typed name")
        game.key("Return")
        table = game.wait_for("high-scores", screens.high_scores_shown, what="the high-score table")
        check(screens.table_row_filled(table, 0) and screens.table_row_filled(table, 1),
              "the table should hold the new score and the old one")
        game.key("Return")
        game.wait_for("menu", screens.menu_shown, what="the menu after the table")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        scores = dict(dict(game.ini_sections())["high scores"])
        check(dict(dict(game.ini_sections())["settings"]).get("volume") == "90", "the name changed the volume")
        check(scores.get("name0") == "Nubby-1" and int(scores.get("score0", "0")) > 1,
              "the new entry should lead the table: %r" % scores)
        check(scores.get("name1") == "Old" and scores.get("score1") == "1", "the old entry moves down: %r" % scores)
