# test_bad_data.py -- the built game meets broken settings, broken data files and missing devices.
#
# Each case runs the real executable (dummy audio driver, standard input not a
# terminal) in a temporary folder that mirrors data/ with symbolic links, with
# the one file under test missing, replaced or locked. A broken picture, font
# or music file must end the program through its fatal report (status 255, the
# file named) within seconds; everything else must let the game run: it runs
# in its own Xvfb until the splash has loaded everything and shows its prompt,
# and is then closed as a window manager closes it, so the run ends through
# the loop and the shutdown that writes "Grubbin.ini". The runs that end by
# themselves use the dummy video driver.
#
# Run by tests/e2e/run_e2e.py like the end-to-end tests; SNUFFLEWICK_BINARY
# names the executable (in a sanitizer build, its reports fail the case).
import grp
import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from snuff_e2e import BINARY, DATA_DIR, Failure, Game, Skip, check, mirror_data  # noqa: E402
import screens  # noqa: E402

INI = "Grubbin.ini"
FATAL_SECONDS = 60     # "within seconds", with room for a sanitizer build on a busy machine
EXIT_SECONDS = 30      # from closing the window to the end of the shutdown
FATAL_STATUS = 255     # FatalError's -1 as the shell sees it
VIDEO_STATUS = 2


class Run:
    """What one run of the game left behind."""

    def __init__(self, status, output, errors, folder, seconds):
        self.status, self.output, self.errors, self.folder, self.seconds = status, output, errors, folder, seconds

    def describe(self):
        return "status %s after %.1f s\n--- stdout:\n%s\n--- stderr:\n%s" % (
            self.status, self.seconds, self.output[-3000:], self.errors[-3000:])

    def ini(self):
        path = os.path.join(self.folder, INI)
        return open(path, "rb").read() if os.path.exists(path) else None


class Folder:
    """A temporary working folder mirroring data/, without the files in remove."""

    def __init__(self, remove=()):
        if not os.path.exists(BINARY):
            raise Skip("the game is not built: " + BINARY)
        self.path = tempfile.mkdtemp(prefix="snufflewick-bad-data-")
        mirror_data(self.path, remove=remove, source=DATA_DIR)
        self.locked = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for path in self.locked:
            subprocess.run(["chattr", "-i", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        path = self.file(name)
        if os.path.lexists(path):
            os.unlink(path)  # a link into data/: never write through it
        with open(path, "wb") as out:
            out.write(data)

    def lock(self, name):
        """Makes a file or the folder itself unchangeable, even for root; false
        where the file system has no immutable flag."""
        path = self.file(name) if name else self.path
        done = subprocess.run(["chattr", "+i", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return False
        self.locked.append(path)
        return True

    def run(self, until="exit", env=None, user=None, unset=()):
        """Runs the game here. until="exit": it must end by itself (a fatal error,
        a failed video mode); until="quit": it runs until the splash shows its
        prompt (everything loaded) and is then closed. unset: environment
        variables the game must not see."""
        prefix = [] if user is None else ["setpriv", "--reuid", user, "--regid", group_of(user), "--clear-groups"]
        if until == "quit":
            return self._run_until_quit(env, prefix)
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        environment.update(env or {})
        for name in unset:
            environment.pop(name, None)
        start = time.time()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            game = subprocess.Popen(prefix + [BINARY], cwd=self.path, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err, env=environment)
            try:
                status = game.wait(timeout=FATAL_SECONDS)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
                status = "hung (killed)"
            seconds = time.time() - start
            out.seek(0)
            err.seek(0)
            output = out.read().decode("utf-8", "replace")
            errors = err.read().decode("utf-8", "replace")
        return Run(status, output, errors, self.path, seconds)

    def _run_until_quit(self, env, prefix):
        start = time.time()
        # Screenshots go under the case's name, as run_e2e.py was given it.
        label = "robustness-" + (sys.argv[2] if len(sys.argv) > 2 else os.path.basename(self.path))
        # A screen of the game's own size: settings that ask for full screen
        # then show the same picture on the same pixels.
        with Game(label, env=env, workdir=self.path, prefix=prefix, screen="800x600x24") as game:
            try:
                game.wait_window()
                game.wait_for("splash", screens.splash_ready, what="the splash with its prompt")
                game.close_window()
            except Failure:
                if game.running():
                    raise  # no splash while the game runs on: a real failure
            try:
                status = game.wait_exit(EXIT_SECONDS)
            except Failure:
                status = "hung (killed)"
            return Run(status, game.stdout, game.stderr, self.path, time.time() - start)


def ini_sections(data):
    """The sections of a file the game wrote: [(name, [(key, value), ...]), ...]."""
    sections = []
    for line in data.decode("latin-1").split("\r\n"):
        if line.startswith("["):
            sections.append((line[1:-1], []))
        elif "=" in line and sections:
            key, value = line.split("=", 1)
            sections[-1][1].append((key, value))
    return sections


def settings_of(data):
    for name, entries in ini_sections(data):
        if name.lower() == "settings":
            return dict(entries)
    return {}


def expect_clean_quit(run):
    check(run.status == 0, "the game should run and end normally: " + run.describe())
    data = run.ini()
    check(data is not None, "no " + INI + " written at exit: " + run.describe())
    names = [name.lower() for name, _ in ini_sections(data)]
    check("high scores" in names and "settings" in names, "sections written: %r" % names)
    for key in ("volume", "disable_sound", "disable_music"):
        check(key in settings_of(data), key + " not written: " + data[:400].decode("latin-1"))
    leftovers = [name for name in os.listdir(run.folder) if name.startswith(INI + ".") and name != INI + ".bak"]
    check(not leftovers, "temporary files left beside the settings: %r" % leftovers)
    return data


def expect_kept_aside(run, original):
    """A file the game cannot read was copied to Grubbin.ini.bak, and the player was told once."""
    path = os.path.join(run.folder, INI + ".bak")
    check(os.path.exists(path) and open(path, "rb").read() == original,
          "the unreadable file was not copied whole to %s.bak: %s" % (INI, run.describe()))
    check(run.output.count(INI + ".bak") == 1, "say so once on standard output: " + run.describe())


def expect_fatal(run, name):
    check(run.status == FATAL_STATUS, "a broken %s should be fatal (status 255): %s" % (name, run.describe()))
    check(name in run.output, "the fatal report should name %s: %s" % (name, run.describe()))
    check("Press any key to exit" in run.output, "no fatal report: " + run.describe())
    check(run.ini() is None, "a fatal end must not write the settings")


# --- the settings file ---------------------------------------------------------------------------

def test_settings_of_random_bytes():
    noise = random.Random(20261218).randbytes(256 * 1024)
    with Folder() as folder:
        folder.write(INI, noise)
        first = folder.run(until="quit")
        written = expect_clean_quit(first)
        expect_kept_aside(first, noise)
        # What the game made of the noise is a file it reads again, and writes back unchanged.
        again = expect_clean_quit(folder.run(until="quit"))
        check(again == written, "the second run changed the file it had written")


def test_settings_of_one_ten_megabyte_line():
    alphabet = b"abcdefghij =[]"
    noise = random.Random(7).randbytes(10 * 1024 * 1024)
    line = b"k=" + noise.translate(bytes(alphabet[i % len(alphabet)] for i in range(256)))
    with Folder() as folder:
        folder.write(INI, line)
        run = folder.run(until="quit")
        data = expect_clean_quit(run)
        expect_kept_aside(run, line)  # no section the game knows: the backup holds it whole
        # The file written is the game's own, with nothing of the foreign one carried over.
        check(len(data) < 4096 and b"[settings]" in data, "the foreign line was written back: %d bytes" % len(data))


# Numbers beyond what the game can use: read as the nearest int, passed on as
# read (the sound service keeps the volume to its range), written back at exit.
NUMBER_CASES = {
    "huge_volume": (b"[settings]\r\nvolume=99999999999999999999\r\nfullscreen=4294967296\r\n"
                    b"disable_music=2147483648\r\n[high scores]\r\nname0=Huge\r\nscore0=99999999999\r\n",
                    "2147483647"),
    "huge_audio_format": (b"[settings]\r\naud_sampfreq=2147483647\r\naud_sampbits=99999999999\r\n"
                          b"volume=100\r\n", "100"),
    "negative_volume": (b"[settings]\r\nvolume=-99999999999\r\nfullscreen=-1\r\n"
                        b"[high scores]\r\nname0=Below\r\nscore0=-5\r\n", "-2147483648"),
    "negative_audio_format": (b"[settings]\r\nvolume=-7\r\naud_sampfreq=-1\r\n"
                              b"aud_sampbits=-2147483648\r\n", "-7"),
    "sound_off_by_negative": (b"[settings]\r\ndisable_sound=-2147483648\r\nvolume=2147483647\r\n",
                              "2147483647"),
}


def number_case(ini, volume):
    with Folder() as folder:
        folder.write(INI, ini)
        data = expect_clean_quit(folder.run(until="quit"))
        check(settings_of(data)["volume"] == volume, "volume written: %r" % settings_of(data))
        return data


for label, (ini, volume) in NUMBER_CASES.items():
    globals()["test_settings_with_" + label] = (lambda i, v: lambda: number_case(i, v))(ini, volume)


def test_high_scores_with_huge_and_negative_scores():
    data = number_case(NUMBER_CASES["huge_volume"][0].replace(b"score0=99999999999", b"score0=99999999999\r\n"
                                                               b"name1=Neg\r\nscore1=-1"), "2147483647")
    scores = dict(dict(ini_sections(data))["high scores"])
    check(scores.get("name0") == "Huge" and scores.get("score0") == "2147483647", "scores: %r" % scores)
    check(scores.get("name1") == "" and scores.get("score1") == "0", "a score below 1 is no entry: %r" % scores)


OLD_SETTINGS = b"[settings]\r\nvolume=40\r\ndisable_sound=0\r\ndisable_music=1\r\n\r\n"


def group_of(user):
    """The user's own group: Debian's nobody is in nogroup, other systems have a group nobody."""
    return grp.getgrgid(pwd.getpwnam(user).pw_gid).gr_name


def locked_settings_case(lock_folder):
    with Folder() as folder:
        folder.write(INI, OLD_SETTINGS)
        user = None
        if not folder.lock("" if lock_folder else INI):
            # No immutable flag here: run as nobody, who may not write a root-owned file or folder.
            if shutil.which("setpriv") is None:
                raise Skip("neither chattr +i nor setpriv works here")
            if os.geteuid() != 0:
                raise Skip("chattr +i failed and running the game as another user (setpriv) needs root")
            os.chmod(folder.path, 0o755)
            os.chmod(folder.file(INI), 0o644)
            user = "nobody"
        run = folder.run(until="quit", user=user)
        check(run.status == 0, "a settings file that cannot be written must not break the exit: " + run.describe())
        check(run.ini() == OLD_SETTINGS, "the old settings file must stay as it was: %r" % run.ini())
        check("Grubbin.ini can't be written" in run.errors, "the player is told at start: " + run.describe())
        leftovers = [name for name in os.listdir(folder.path) if name.startswith(INI + ".")]
        check(not leftovers, "temporary files left beside the settings: %r" % leftovers)


def test_settings_file_read_only_at_exit():
    locked_settings_case(lock_folder=False)


def test_settings_folder_read_only_at_exit():
    locked_settings_case(lock_folder=True)


# --- pictures, fonts, music and effects ----------------------------------------------------------

def broken(kind, original):
    """The bytes of a broken copy of a data file."""
    if kind == "empty":
        return b""
    if kind == "truncated":
        return original[:len(original) * 2 // 5]
    # corrupt: the file's own header, then noise of the same length
    noise = random.Random(len(original)).randbytes(len(original) - 64)
    return original[:64] + noise


# Files the game loads while starting: a picture of the play sprites, a cached
# picture, a picture loaded on its own, the font of the splash, the title music.
FATAL_FILES = {
    "sprite_picture": "tongue.png",
    "cached_picture": "menuback.png",
    "splash_picture": "splash.png",
    "font_picture": "arial18b.png",
    "title_music": "sound/sndTitle.ogg",
}
BREAKAGES = ("missing", "empty", "truncated", "corrupt")


def fatal_file_case(name, breakage):
    with Folder(remove=(name,)) as folder:
        if breakage != "missing":
            folder.write(name, broken(breakage, open(os.path.join(DATA_DIR, name), "rb").read()))
        expect_fatal(folder.run(until="exit"), name)


def music_may_play_truncated(name, breakage):
    # A music file cut short still opens (its headers are whole) and simply ends
    # early; the game must then run on.
    with Folder(remove=(name,)) as folder:
        folder.write(name, broken(breakage, open(os.path.join(DATA_DIR, name), "rb").read()))
        run = folder.run(until="quit")
        if run.status == FATAL_STATUS:
            expect_fatal(run, name)
        else:
            expect_clean_quit(run)


def make_fatal_case(label, name, breakage):
    if name.endswith(".ogg") and breakage == "truncated":
        return lambda: music_may_play_truncated(name, breakage)
    return lambda: fatal_file_case(name, breakage)


for label, name in FATAL_FILES.items():
    for breakage in BREAKAGES:
        globals()["test_%s_%s" % (label, breakage)] = make_fatal_case(label, name, breakage)


# Files the game needs only later (the summary's font, the scroll of the
# credits and high scores, a later scene's music and sheets): missing or empty,
# they are found at start and reported as their loader reports them, before
# any window, never in the middle of a game.
LATE_FILES = {
    "summary_font": ("arial24b.png", "Couldn't load 'arial24b.png'"),
    "scroll_picture": ("scroll.png", "Couldn't load 'scroll.png'"),
    "later_scene_music": ("sound/sndScene3.ogg", "sound/sndScene3.ogg failed to load"),
    "later_ant_sheet": ("ant7.png", 'Couldn\'t find "ant7.png"'),
    "first_scene_picture": ("scenes/scene1.png", "Couldn't load 'scenes/scene1.png'"),
}


def late_file_case(name, first_line, breakage):
    with Folder(remove=(name,)) as folder:
        if breakage == "empty":
            folder.write(name, b"")
        run = folder.run(until="exit")
        expect_fatal(run, name)
        check(run.output.splitlines()[0] == first_line, "the loader's own report first: " + run.describe())


for label, (name, first_line) in LATE_FILES.items():
    for breakage in ("missing", "empty"):
        globals()["test_%s_%s_found_at_start" % (label, breakage)] = (
            lambda n, f, b: lambda: late_file_case(n, f, b))(name, first_line, breakage)


# Effects: a sample that cannot be loaded is silent and the game goes on.
EFFECT_FILES = {"ogg_effect": "sound/sndBackup.ogg", "wav_effect": "sound/sndMouseClick.wav"}


def effect_case(name, breakage):
    with Folder(remove=(name,)) as folder:
        if breakage != "missing":
            folder.write(name, broken(breakage, open(os.path.join(DATA_DIR, name), "rb").read()))
        expect_clean_quit(folder.run(until="quit"))


for label, name in EFFECT_FILES.items():
    for breakage in BREAKAGES:
        globals()["test_%s_%s" % (label, breakage)] = (lambda n, b: lambda: effect_case(n, b))(name, breakage)


# --- devices -------------------------------------------------------------------------------------

def test_no_audio_device():
    with Folder() as folder:
        data = expect_clean_quit(folder.run(until="quit", env={"SDL_AUDIODRIVER": "nonexistent"}))
        settings = settings_of(data)
        check(settings["disable_sound"] == "0" and settings["disable_music"] == "0",
              "the silent fallback reports nothing muted: %r" % settings)


def test_no_display_at_all():
    # SDL would fall back on a driver that shows nothing; the game must say so and stop.
    with Folder() as folder:
        run = folder.run(until="exit", unset=("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"))
        check(run.status == VIDEO_STATUS, "status 2 expected: " + run.describe())
        check("Couldn't set 800x600 video mode: there is no display to open a window on" in run.errors,
              "message expected: " + run.describe())
        check(run.ini() is None, "a failed video mode must not write the settings")


def test_impossible_video_driver():
    with Folder() as folder:
        run = folder.run(until="exit", env={"SDL_VIDEODRIVER": "nonexistent"})
        check(run.status == VIDEO_STATUS, "status 2 expected: " + run.describe())
        check("Couldn't set 800x600 video mode: " in run.errors, "message expected: " + run.describe())
        check(run.ini() is None, "a failed video mode must not write the settings")
