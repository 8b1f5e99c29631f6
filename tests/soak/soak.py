#!/usr/bin/python3
# soak.py -- plays the sanitizer build for a bounded while with random keys and clicks on every screen.
#
#     tests/soak/soak.py [--seconds 90] [--max-actions 5000] [--seed N] [--binary build-asan/snufflewick]
#
# The game runs in its own Xvfb (800 x 600, so that full-screen and windowed
# pictures sit on the same pixels) from a temporary copy of data/. A driver
# looks at the window, works out which screen is up and does something random
# that a player could do there: steering, pausing, the help page, full-screen
# and volume keys, restarts until the game is lost, names typed at the name
# entry, the high-score views, the credits, clicks. Every round ends a game or
# leaves a screen, so all of them keep coming round. At the end it quits through
# the menu and checks:
#   - the game never died, never hung on one unknown picture, and ended with status 0;
#   - AddressSanitizer / UndefinedBehaviorSanitizer wrote no report;
#   - the resident memory (VmRSS) after the first minute never rose more than
#     8 MB + 5 % above the highest value seen in that first minute (for runs of
#     under two minutes the first half plays the part of the minute, and the
#     first round through every screen always counts to it);
#   - the Grubbin.ini it wrote loads: the game starts again with it and shows its menu.
# Exit status 0 when all of that holds, 1 otherwise, 77 when it cannot run here.
import argparse
import glob
import os
import random
import re
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))

import screens  # noqa: E402
from screens import GAME_MENU_ROWS, MAIN_MENU_ROWS  # noqa: E402
from snuff_e2e import Failure, Game, Skip, data_picture, shows_picture  # noqa: E402

# Keys a player may press anywhere; Escape, Return and the menu's Quit are
# chosen on purpose by the rounds, never at random on the main menu.
HARMLESS_KEYS = ["a", "z", "q", "1", "9", "m", "s", "Tab", "alt+Return", "alt+Tab", "minus", "equal", "plus",
                 "Left", "Right", "Up", "Down", "space", "BackSpace", "shift+x", "F5", "Home", "comma", "slash"]
PLAY_KEYS = ["Left", "Right", "Up", "Down", "space", "p", "m", "s", "Tab", "minus", "equal", "F1", "x"]
NAME_KEYS = list("abcdefghijklmnopqrstuvwxyz0123456789") + ["shift+a", "shift+q", "space", "BackSpace",
                                                             "period", "minus", "shift+Shift_R"]
# The soak starts from a table of low scores (and one bad entry), so that any
# game with a few points reaches the name entry. Its score server is a loopback
# port where nothing listens: the posting question comes up after every name,
# a Y ends in "Post Failed, Try Again?", and no random name ever reaches a real
# service that happens to run on this machine.
START_INI = ("[settings]\r\nvolume=150\r\nscore_server=http://127.0.0.1:1\r\n[high scores]\r\n"
             + "".join("name%d=Low%d\r\nscore%d=%d\r\n" % (i, i, i, -3 if i == 4 else 1) for i in range(10)))
UNKNOWN_LIMIT_S = 20  # one picture that is none of the screens for this long: a hang


def classify(screen):
    if screens.end_game_shown(screen):
        return "end"
    if screens.name_entry_shown(screen):
        return "name"
    if screens.code_page_shown(screen):
        return "code"
    if screens.summary_shown(screen):
        return "summary"
    if screens.instructions_shown(screen):
        return "instructions"
    kind = _scroll_kind_on_band(screen)
    if kind:
        return kind
    if screens.play_shown(screen):
        return "play"
    if screens.menu_shown(screen):
        return "menu"
    if screens.splash_ready(screen):
        return "splash"
    return "unknown"


def _scroll_kind_on_band(screen):
    if not (shows_picture(screen, "scrltop.png", share=0.7)):
        return None
    # The buttons are drawn on the bottom border, whose picture is probed in its own coordinates.
    bottom = data_picture("scrlbot.png")
    top = 600 - bottom.height
    differing = 0
    for y in range(560, 592, 2):
        for x in range(100, 700, 2):
            r, g, b, _a = bottom.getpixel((x, y - top))
            if max(abs(p - q) for p, q in zip(screen.getpixel((x, y)), (r, g, b))) > 24:
                differing += 1
    return "scores" if differing > 20 else "credits"


class MemoryWatch(threading.Thread):
    """Samples the game's VmRSS once a second."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.samples = []  # (seconds since start, kB)
        self.start_time = time.time()
        self.stopping = False

    def run(self):
        while not self.stopping:
            try:
                with open("/proc/%d/status" % self.pid) as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            self.samples.append((time.time() - self.start_time, int(line.split()[1])))
            except OSError:
                return
            time.sleep(1)


class Soak:
    def __init__(self, game, rng, seconds, max_actions, log):
        self.game = game
        self.rng = rng
        self.deadline = time.time() + seconds
        self.max_actions = max_actions
        self.actions = 0
        self.log = log
        self.seen = {}
        self.unknown_since = None
        self.phrases = screens.continue_phrases()
        self.recent = []  # the last actions, for the report of a failure

    # ---- bookkeeping ---------------------------------------------------------

    def budget_left(self):
        return time.time() < self.deadline and self.actions < self.max_actions

    def look(self):
        if not self.game.running():
            self.game.wait_exit()
            raise Failure("the game ended by itself (status %s):\n%s%s"
                          % (self.game.returncode, self.game.stdout[-2000:], self.game.stderr[-4000:]))
        picture = self.game.grab()
        kind = classify(picture)
        if not self.recent or self.recent[-1] != "on " + kind:
            self.note("on " + kind)
        self.seen[kind] = self.seen.get(kind, 0) + 1
        if kind == "unknown":
            self.unknown_since = self.unknown_since or time.time()
            if time.time() - self.unknown_since > UNKNOWN_LIMIT_S:
                path = self.game.save_picture(picture, "stuck")
                raise Failure("no known screen for %d s (last picture: %s)" % (UNKNOWN_LIMIT_S, path))
        else:
            self.unknown_since = None
        return kind, picture

    def note(self, text):
        self.recent.append(text)
        del self.recent[:-40]

    def key(self, *keys):
        self.note("key " + " ".join(keys))
        self.actions += len(keys)
        self.game.key(*keys, delay_ms=self.rng.choice([10, 40, 90]))

    def click(self, x, y):
        self.note("click %d,%d" % (x, y))
        self.actions += 1
        self.game.click(x, y)

    def hold(self, key, seconds):
        self.note("hold %s %.1f s" % (key, seconds))
        self.actions += 1
        self.game.key_down(key)
        time.sleep(seconds)
        self.game.key_up(key)

    def random_clicks(self, count, avoid_quit=False):
        for _ in range(count):
            x, y = self.rng.randrange(800), self.rng.randrange(600)
            if avoid_quit and 300 <= x <= 500 and 405 <= y <= 435:
                continue  # the menu's Quit
            if self.rng.random() < 0.5:
                self.actions += 1
                self.game.move(x, y)
            else:
                self.click(x, y)

    # ---- one step on each screen ---------------------------------------------

    def step(self):
        kind, picture = self.look()
        getattr(self, "on_" + kind)(picture)

    def on_unknown(self, _picture):
        time.sleep(0.3)  # between two screens, or a screen still drawing

    def on_splash(self, _picture):
        self.random_clicks(self.rng.randrange(3))
        self.key(self.rng.choice(HARMLESS_KEYS[:10]))

    def on_menu(self, picture):
        self.random_clicks(self.rng.randrange(4), avoid_quit=True)
        for _ in range(self.rng.randrange(4)):
            self.key(self.rng.choice(["Up", "Down", "Tab", "minus", "equal", "m", "a"]))
        choice = self.rng.choice(["Tutorial", "Easy", "Normal", "Normal", "High Scores", "Credits",
                                  "Instructions", "difficulty and back", "Enter Continue Code"])
        if choice in ("Easy", "Normal", "difficulty and back"):
            self.click(400, MAIN_MENU_ROWS["New Game"])
            if not self.difficulty_menu_up():
                return  # the pointer was elsewhere, or the random clicks had opened it already
            for _ in range(self.rng.randrange(4)):
                self.key(self.rng.choice(["Up", "Down"]))
            if choice == "difficulty and back":
                self.key("Escape")  # only here: Escape on the main menu would end the game
                return
            self.click(400, GAME_MENU_ROWS[choice])
        elif self.rng.random() < 0.5:
            self.click(400, MAIN_MENU_ROWS[choice])
        else:
            self.key_to_item(choice)

    def difficulty_menu_up(self):
        for _ in range(10):
            time.sleep(0.1)
            if screens.difficulty_menu_shown(self.game.grab()):
                return True
        return False

    def key_to_item(self, item):
        """Walks the pointer to item with the arrow keys and presses Return;
        never presses Return with the pointer at Quit."""
        for _ in range(8):
            time.sleep(0.35)
            picture = self.game.grab()
            if not screens.main_menu_shown(picture):
                return
            if screens.pointer_x(picture, MAIN_MENU_ROWS[item]) is not None:
                self.key(self.rng.choice(["Return", "KP_Enter"]))
                return
            self.key("Down")

    def on_play(self, _picture):
        for _ in range(self.rng.randrange(3, 12)):
            key = self.rng.choice(PLAY_KEYS)
            if key in ("Left", "Right", "Up", "Down") and self.rng.random() < 0.6:
                self.hold(key, self.rng.uniform(0.1, 1.2))
            elif key == "p":
                self.key("p")
                time.sleep(self.rng.uniform(0.1, 0.8))
                self.key("p")
            elif key == "F1":
                self.key("F1")
                time.sleep(self.rng.uniform(0.1, 1.0))
                self.key(self.rng.choice(["a", "space", "Escape"]))
            else:
                self.key(key)
            if self.rng.random() < 0.2:
                self.random_clicks(1)
        if self.rng.random() < 0.25:
            self.key("Escape")  # back to the menu in the middle of the game
        else:
            self.lose_the_game()

    def lose_the_game(self):
        """r until the end-of-game screen, closing boxes on the way."""
        end = time.time() + 45
        while time.time() < end:
            kind, picture = self.look()
            if kind != "play":
                return
            if screens.message_box_shown(picture):
                self.key(self.rng.choice(["space", "p"]))  # a comment or the pause
            elif screens.calm(picture):
                self.key("r")
                if self.rng.random() < 0.2:
                    self.key(self.rng.choice(PLAY_KEYS[:5]))
            time.sleep(0.1)

    def on_end(self, _picture):
        time.sleep(self.rng.uniform(0.2, 1.0))
        self.key(self.rng.choice(["space", "a", "Return", "Escape"]))

    def on_summary(self, _picture):
        time.sleep(self.rng.uniform(0.2, 1.0))
        self.key(self.rng.choice(["space", "Return", "a"]))

    def on_name(self, _picture):
        length = self.rng.choice([0, 1, 5, 12, 40, 120])
        keys = [self.rng.choice(NAME_KEYS) for _ in range(length)] + [self.rng.choice("abc")]
        for start in range(0, len(keys), 20):
            self.key(*keys[start:start + 20])
        self.key(self.rng.choice(["Return", "KP_Enter"]))

    def on_code(self, _picture):
        """Wrong codes, edits, sometimes a real code (a game resumed at its section), or Escape."""
        for _ in range(self.rng.randrange(3)):
            keys = [self.rng.choice(NAME_KEYS + ["equal", "plus", "KP_Subtract"])
                    for _ in range(self.rng.choice([0, 3, 12, 40]))]
            for start in range(0, len(keys), 20):
                self.key(*keys[start:start + 20])
            self.key(self.rng.choice(["Return", "KP_Enter", "BackSpace"]))
        choice = self.rng.random()
        if choice < 0.4:
            for _ in range(40):
                self.key("BackSpace")
            phrase = self.rng.choice(list(self.phrases.values()))
            self.key(*["space" if ch == " " else ch for ch in phrase])
            self.key("Return")
        else:
            self.key("Escape")

    def on_scores(self, _picture):
        for _ in range(self.rng.randrange(1, 6)):
            what = self.rng.choice(["space", "button", "hover", "key"])
            if what == "space":
                self.key("space")
            elif what == "button":
                self.click(self.rng.choice([160, 320, 480]), 576)
            elif what == "hover":
                self.actions += 1
                self.game.move(self.rng.choice([160, 320, 480, 640, 50]), self.rng.choice([576, 300]))
            else:
                self.key(self.rng.choice(["Tab", "minus", "a", "Up"]))
            time.sleep(self.rng.uniform(0.05, 0.6))
        if self.rng.random() < 0.5:
            self.click(640, 576)  # Main Menu
        else:
            self.key(self.rng.choice(["Escape", "Return", "KP_Enter"]))

    def on_credits(self, _picture):
        time.sleep(self.rng.uniform(0.2, 2.5))
        for _ in range(self.rng.randrange(3)):
            self.key(self.rng.choice(["a", "Tab", "minus", "Up", "F1"]))
        self.random_clicks(self.rng.randrange(2))
        self.key(self.rng.choice(["Escape", "space", "Return", "KP_Enter"]))

    def on_instructions(self, _picture):
        time.sleep(self.rng.uniform(0.2, 3.2))  # long enough for the highlight to move on
        self.key(self.rng.choice(["a", "Escape", "space", "x"]))

    # ---- the first round: every screen once, so that the first minute loads all they need

    def tour(self):
        game = self.game
        screens.to_menu(game)
        for item, shown, leave in (("Instructions", screens.instructions_shown, "a"),
                                   ("Enter Continue Code", screens.code_page_shown, "Escape"),
                                   ("Credits", screens.credits_shown, "Escape"),
                                   ("High Scores", screens.high_scores_shown, "Escape")):
            self.click(400, MAIN_MENU_ROWS[item])
            game.wait_for("tour-" + item, shown, what=item)
            self.look()  # counts the screen as seen
            if item == "High Scores":
                self.key("space", "space")  # the online views, which fail
                self.click(160, 576)
            time.sleep(1.6)
            self.key(leave)
            game.wait_for("tour-menu", screens.main_menu_shown, what="the menu")
        for item in ("Tutorial", "Easy", "Normal"):
            if item == "Tutorial":
                self.click(400, MAIN_MENU_ROWS[item])
            else:
                self.click(400, MAIN_MENU_ROWS["New Game"])
                game.wait_for("tour-difficulty", screens.difficulty_menu_shown, what="the difficulty menu")
                self.click(400, GAME_MENU_ROWS[item])
            game.wait_for("tour-" + item, screens.calm, what="the %s game" % item)
            if item == "Tutorial":
                try:  # the stage summary, and points enough for the name entry
                    screens.win_first_tutorial_stage(game)
                    game.wait_for("tour-summary", screens.summary_prompt_shown, what="the summary's prompt")
                    self.look()
                    self.key("space")
                    game.wait_for("tour-second-stage", screens.calm, what="the second tutorial stage")
                except Failure as failure:
                    print("soak: note: %s; no stage summary in the first round" % failure)
            else:
                self.hold("Down", 0.5)
            self.key("F1")
            time.sleep(0.5)
            self.key("a")
            self.lose_the_game()
            game.wait_for("tour-end", screens.end_game_shown, what="the end of the game")
            time.sleep(0.7)
            self.key("space")
            time.sleep(0.5)
            if self.look()[0] == "name":
                # A name far wider than the screen, which the table must still lay out.
                keys = [self.rng.choice(NAME_KEYS[:36]) for _ in range(150)]
                for first in range(0, len(keys), 30):
                    self.key(*keys[first:first + 30])
                # Return, then No to the question whether to post the score.
                self.key("Return", "n")
                game.wait_for("tour-long-name", screens.high_scores_shown, what="the table with a long name")
                self.look()
            self.back_to_menu()

    # ---- the end -------------------------------------------------------------

    def back_to_menu(self):
        """Leaves whatever screen is up until the main menu shows."""
        for _ in range(40):
            kind, picture = self.look()
            if kind == "menu" and screens.main_menu_shown(picture):
                return
            if kind == "menu":
                self.key("Escape")  # the difficulty menu
            elif kind == "play":
                if screens.message_box_shown(picture):
                    self.key("space")
                self.key("Escape")
            elif kind == "name":
                # A name, then No to the question whether to post it (when the
                # question was up already, "b" and Return are ignored by it).
                self.key("b", "Return", "n")
            elif kind in ("end", "summary", "splash"):
                time.sleep(0.6)
                self.key("space")
            elif kind == "unknown":
                time.sleep(0.3)
            else:
                self.key("Escape")
            time.sleep(0.3)
        raise Failure("could not get back to the menu")

    def quit(self):
        self.back_to_menu()
        self.key_to_item("Quit")


# A log that only says the symbolizer could not be used (none installed, or it
# failed) reports nothing: the sanitizers write it while they look at the
# allocations the suppressions then let pass.
SYMBOLIZER_WARNING = re.compile(r"^==\d+==WARNING: .*symbolizer")


def is_report(path):
    with open(path, errors="replace") as f:
        return any(line.strip() and not SYMBOLIZER_WARNING.match(line) for line in f)


def sanitizer_reports(folder):
    logs = glob.glob(os.path.join(folder, "asan*")) + glob.glob(os.path.join(folder, "ubsan*"))
    return sorted(path for path in logs if is_report(path))


def memory_verdict(samples, seconds, tour_end):
    """(ok, text): the RSS after the settling time (the first minute, or half of
    a short run, and at least the first round through every screen) must stay
    within the allowance."""
    settle = max(60 if seconds >= 120 else seconds / 2, tour_end)
    early = [kb for t, kb in samples if t <= settle]
    late = [kb for t, kb in samples if t > settle]
    if not early or not late:
        return True, "too few memory samples to judge (%d)" % len(samples)
    baseline = max(early)
    allowance = 8 * 1024 + baseline // 20
    peak = max(late)
    text = ("VmRSS: %d MB at most in the first %.0f s, %d MB at most afterwards (allowed up to %d MB), "
            "%d MB at the end" % (baseline // 1024, settle, peak // 1024, (baseline + allowance) // 1024,
                                  late[-1] // 1024))
    return peak <= baseline + allowance, text


def main(argv):
    parser = argparse.ArgumentParser(description="A bounded random soak of the sanitizer build.")
    parser.add_argument("--seconds", type=float, default=float(os.environ.get("SNUFFLEWICK_SOAK_SECONDS", 90)))
    parser.add_argument("--max-actions", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("SNUFFLEWICK_SOAK_SEED", time.time())))
    parser.add_argument("--binary", default=os.environ.get(
        "SNUFFLEWICK_SOAK_BINARY", os.path.join(SOURCE_DIR, "build-asan", "snufflewick")))
    args = parser.parse_args(argv)

    shots = os.environ.get("SNUFFLEWICK_SHOTS_DIR", os.path.join(os.path.dirname(os.path.abspath(args.binary)),
                                                                 "e2e-shots"))
    os.environ["SNUFFLEWICK_SHOTS_DIR"] = shots
    import snuff_e2e
    snuff_e2e.SHOTS_DIR = shots
    logs = os.path.join(shots, "soak", "sanitizer-logs")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    suppressions = os.path.join(HERE, "lsan.supp")
    env = {
        "ASAN_OPTIONS": "log_path=%s/asan:halt_on_error=1:detect_leaks=1:quarantine_size_mb=8:"
                        "malloc_context_size=20" % logs,
        "UBSAN_OPTIONS": "log_path=%s/ubsan:print_stacktrace=1:halt_on_error=1" % logs,
        "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % suppressions,
    }
    print("soak: %s for %g s or %d actions, seed %d" % (args.binary, args.seconds, args.max_actions, args.seed))
    rng = random.Random(args.seed)
    problems = []
    started = time.time()
    try:
        with Game("soak", ini=START_INI, binary=args.binary, env=env, screen="800x600x24") as game:
            game.wait_window(timeout=60)
            watch = MemoryWatch(game.process.pid)
            watch.start()
            soak = Soak(game, rng, args.seconds, args.max_actions, print)
            try:
                soak.tour()
                tour_end = time.time() - watch.start_time
                while soak.budget_left():
                    soak.step()
                soak.quit()
                status = game.wait_exit(timeout=60)
            except Failure:
                print("soak: the last actions: " + "; ".join(soak.recent))
                if game.running():
                    game.save_picture(game.grab(), "at-failure")
                raise
            finally:
                watch.stopping = True
            print("soak: %d actions in %.0f s; screens seen (looks): %s"
                  % (soak.actions, time.time() - started,
                     ", ".join("%s %d" % item for item in sorted(soak.seen.items()))))
            if status != 0:
                problems.append("exit status %s:\n%s%s" % (status, game.stdout[-2000:], game.stderr[-4000:]))
            ok, text = memory_verdict(watch.samples, args.seconds, tour_end)
            print("soak: " + text)
            if not ok:
                problems.append("memory grew: " + text)
            never = {"menu", "play", "end", "scores", "credits", "instructions", "code"} - set(soak.seen)
            if never:
                print("soak: note: never saw %s (a short run or an unlucky seed)" % ", ".join(sorted(never)))
            ini = game.ini()
        reports = sanitizer_reports(logs)
        for path in reports:
            with open(path, errors="replace") as f:
                problems.append("sanitizer report %s:\n%s" % (path, f.read()[:6000]))
        if ini is None:
            problems.append("no Grubbin.ini was written")
        else:
            problems += reload_settings(ini, args.binary, env)
    except Skip as reason:
        print("soak: skipped:", reason)
        return 77
    except Failure as failure:
        problems.append(str(failure))
        for path in sanitizer_reports(logs):
            with open(path, errors="replace") as f:
                problems.append("sanitizer report %s:\n%s" % (path, f.read()[:6000]))
    if problems:
        print("soak: FAILED (seed %d)" % args.seed)
        for problem in problems:
            print("  - " + problem)
        return 1
    print("soak: passed in %.0f s" % (time.time() - started))
    return 0


def reload_settings(ini, binary, env):
    """The settings file the soak left must start the game again up to its menu."""
    with Game("soak-reload", ini=ini, binary=binary, env=env, screen="800x600x24") as game:
        try:
            screens.to_menu(game)
        except Failure as failure:
            return ["the game did not reach its menu with the settings the soak wrote: %s\n%s" % (failure, ini)]
        game.close_window()
        status = game.wait_exit(timeout=60)
        if status != 0:
            return ["exit status %s after reloading the settings:\n%s%s" % (status, game.stdout, game.stderr)]
    return []


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
