# test_codes.py -- continue codes end to end: shown after a section, typed on the code page, a game resumed.
#
# The scenarios that walk through stages run the test build of the game
# (snufflewick_hooked), in which F12 wins the stage in play; the player's build
# has no such key.
import os
import re
import time

import screens
from screens import (MAIN_MENU_ROWS, calm, code_page_shown, continue_phrases, menu_shown, source_text,
                     summary_prompt_shown, summary_shown)
from snuff_e2e import BINARY, Failure, Game, Skip, changed_pixels, check, shows_picture

HOOKED = os.environ.get("SNUFFLEWICK_HOOKED_BINARY",
                        os.path.join(os.path.dirname(BINARY), "tests", "snufflewick_hooked"))
SILENT = "[settings]\r\ndisable_sound=1\r\n"

SCENE_LABEL = (6, 0, 100, 18)
STAGE_LABEL = (110, 0, 90, 18)
LIVES_LABEL = (330, 0, 95, 18)

# The code page (see screens/continue_code_mode.cpp): the field and the notice line.
CODE_FIELD = (262, 332, 280, 20)
NOTICE = (200, 378, 400, 18)
# The summary writes the code centred on x = 574, in the 24-pixel font, 18 pixels under its label at y = 172.
CODE_CENTRE_X = 574
CODE_TOP = 172 + 18


def text_width_24(text):
    widths = {int(cp, 16): int(w) for cp, w in re.findall(r"\{0x([0-9A-F]{4}), (\d+)\}",
                                                        source_text("gfx/glyphs_24.cpp"))}
    return sum(widths[ord(ch)] for ch in text)


def notice_shown(screen):
    return changed_pixels(screen, "codeentry.png", NOTICE, step=1) > 60


def field_pixels(screen):
    return changed_pixels(screen, "codeentry.png", CODE_FIELD)


def field_text_end(screen):
    """The rightmost column with ink in the middle rows of the field, above
    where the cursor's underscore blinks; None for an empty field."""
    left, top, width, _height = CODE_FIELD
    columns = [x for x in range(left, left + width)
               if changed_pixels(screen, "codeentry.png", (x, top + 3, 1, 9)) > 0]
    return columns[-1] if columns else None


def white_mask(screen, box):
    """The nearly white pixels of a rectangle: the glyphs of a label in the band."""
    left, top, width, height = box
    return {(x, y) for y in range(top, top + height) for x in range(left, left + width)
            if min(screen.getpixel((x, y))) >= 235}


def same_label(a, b, box):
    ma, mb = white_mask(a, box), white_mask(b, box)
    return len(ma) > 20 and len(ma ^ mb) <= max(4, len(ma) // 20)


def code_ink(screen):
    """(left, right) of what is drawn on the summary's code line, or None."""
    columns = [x for x in range(CODE_CENTRE_X - 200, min(800, CODE_CENTRE_X + 200))
               if changed_pixels(screen, "summaryback.png", (x, CODE_TOP + 4, 1, 16)) > 0]
    return (columns[0], columns[-1]) if columns else None


def play_in_scene(scene):
    """The play screen with the top band showing the picture of scene."""
    picture = "scenes/scene%d.png" % scene
    return lambda s: calm(s) and shows_picture(s, picture, box=(0, 60, 340, 80)) and not summary_shown(s)


def open_code_page_by_keys(game):
    """From the main menu with the pointer at Tutorial: down to the code item, Return."""
    game.key("Down", "Down")
    game.wait_for("menu-code-item", lambda s: menu_shown(s, "Enter Continue Code"),
                  what="the pointer at Enter Continue Code")
    game.key("Return")
    return game.wait_for("code-page", code_page_shown, what="the continue-code page")


def win_stage(game, label):
    """Wins the stage in play with the test key; returns the pictures of the
    stage in play and of what follows it."""
    playing = game.wait_for(label + "-play", lambda s: calm(s) and not summary_shown(s), what="stage in play")
    game.key("F12")
    deadline = time.time() + 10
    while time.time() < deadline:
        screen = game.grab()
        if summary_prompt_shown(screen) or screens.end_game_shown(screen):
            game.save_picture(screen, label)
            return playing, screen
        time.sleep(0.1)
    raise Failure("neither the summary nor the end of the game followed F12 (%s)" % label)


def test_the_code_shown_after_stage_five_resumes_the_game_at_stage_six():
    easy_after_section_1 = continue_phrases()[1]
    with Game("code-resumes", ini=SILENT, binary=HOOKED) as game:
        screens.to_menu(game)
        first = screens.start_game(game, "Easy")
        bands = {}
        for stage in range(1, 6):
            bands[stage], after = win_stage(game, "after-stage-%d" % stage)
            if screens.end_game_shown(after):
                raise Skip("the campaign ends at stage %d" % stage)
            ink = code_ink(after)
            if stage < 5:
                check(ink is None, "a code after stage %d: %r" % (stage, ink))
                game.key("space")
        # The summary after the fifth stage shows the first Easy code, centred on its column;
        # leading into the second scene it is brown on a pale halo two pixels wide.
        width = text_width_24(easy_after_section_1)
        left = CODE_CENTRE_X - (width >> 1)
        halo = 2
        check(ink is not None, "no code on the summary after stage 5")
        check(left - 1 - halo <= ink[0] <= left + 4 and left + width - 6 <= ink[1] <= left + width + halo,
              "the code line spans %r, '%s' would span %r" % (ink, easy_after_section_1, (left, left + width)))

        # Going on from the summary plays stage 6: the second scene, its second stage.
        game.key("space")
        on = game.wait_for("stage-6-from-summary", play_in_scene(2), what="stage 6 in the second scene")
        game.key("Escape")
        game.wait_for("menu", lambda s: menu_shown(s, "Tutorial"), what="the menu, pointer at Tutorial")

        # Typed on the code page, in any case and with stray blanks, the code starts stage 6 afresh.
        open_code_page_by_keys(game)
        typed = "  " + "   ".join(word.capitalize() for word in easy_after_section_1.split()) + " "
        for ch in typed:
            if ch == " ":
                game.key("space", delay_ms=20)
            elif ch.isupper():
                game.key("shift+" + ch.lower(), delay_ms=20)
            else:
                game.key(ch, delay_ms=20)
        game.wait_for("code-typed", lambda s: field_pixels(s) > 100, what="the typed code")
        game.key("Return")
        resumed = game.wait_for("stage-6-resumed", play_in_scene(2), what="stage 6 after the code")
        check(same_label(resumed, on, SCENE_LABEL) and same_label(resumed, bands[5], SCENE_LABEL),
              "the band does not name the second scene")
        check(same_label(resumed, bands[2], STAGE_LABEL), "the band does not show its second stage")
        check(not same_label(resumed, bands[5], STAGE_LABEL), "the band shows the stage label of stage 5")
        check(same_label(resumed, first, LIVES_LABEL), "an Easy game resumes with its six lives")
        game.key("Escape")
        game.wait_for("menu-again", menu_shown, what="the menu")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))


def test_a_wrong_code_is_refused_and_escape_returns_to_the_menu():
    with Game("code-wrong", ini=SILENT) as game:
        screens.to_menu(game)
        game.move(400, MAIN_MENU_ROWS["Enter Continue Code"])
        game.wait_for("hover-code-item", lambda s: menu_shown(s, "Enter Continue Code"),
                      what="the pointer at Enter Continue Code")
        game.click(400, MAIN_MENU_ROWS["Enter Continue Code"])
        page = game.wait_for("code-page", code_page_shown, what="the continue-code page")
        check(not notice_shown(page), "the notice is up before anything was typed")
        game.key("z", "e", "b", "r", "a", "space", "s", "t", "r", "i", "p", "e", "z")
        typed = game.wait_for("typed", lambda s: field_pixels(s) > 100, what="the typed code")
        # The volume keys type here: '-' and '=' make the text longer.
        game.key("minus", "equal")
        end = field_text_end(typed)
        game.wait_for("typed-more", lambda s: (field_text_end(s) or 0) > end + 10, what="'-' and '=' in the field")
        game.key("Return")
        refused = game.wait_for("refused", notice_shown, what="the wrong-code notice")
        check(code_page_shown(refused), "a wrong code left the code page")
        game.key("BackSpace")
        game.wait_for("notice-gone", lambda s: code_page_shown(s) and not notice_shown(s),
                      what="the notice gone at the next key")
        game.key("Escape")
        game.wait_for("menu", lambda s: menu_shown(s, "Enter Continue Code"),
                      what="the menu, still at Enter Continue Code")
        game.key("Return")
        again = game.wait_for("code-page-again", code_page_shown, what="the code page again")
        check(field_pixels(again) < 40, "the field kept the last try")
        game.key("Escape")
        game.wait_for("menu-again", menu_shown, what="the menu")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))


def test_the_last_code_leads_through_the_final_section_to_the_end_of_the_game():
    normal_after_section_8 = continue_phrases()[16]
    with Game("code-to-the-end", ini=SILENT, binary=HOOKED) as game:
        screens.to_menu(game)
        open_code_page_by_keys(game)
        game.key(*["space" if ch == " " else ch for ch in normal_after_section_8])
        game.key("Return")
        deadline = time.time() + 10
        while True:
            screen = game.grab()
            if code_page_shown(screen) and notice_shown(screen):
                raise Skip("the campaign is too short for the last code")
            if play_in_scene(1)(screen):
                break
            if time.time() > deadline:
                game.save_picture(screen, "stage-41-FAILED")
                raise Failure("the last code started no game in the first scene")
            time.sleep(0.1)
        game.save_picture(screen, "stage-41")
        for stage in range(41, 51):
            _playing, after = win_stage(game, "after-stage-%d" % stage)
            if stage < 50:
                check(summary_shown(after), "no summary after stage %d" % stage)
                check(code_ink(after) is None, "a code after stage %d" % stage)
                game.key("space")
        check(screens.end_game_shown(after), "the game did not end after stage 50")
        game.frames(0.7)
        game.key("space")
        game.wait_for("menu", menu_shown, what="the menu after the end of the game")
        game.key("Escape")
        check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
