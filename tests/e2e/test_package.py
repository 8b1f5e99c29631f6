# test_package.py -- the Debian package: installed on this machine, played by two players, upgraded, removed.
#
# Runs as root (CI does) or with password-less sudo; otherwise it is skipped.
# It installs build/packages/snufflewick_*.deb (made by tools/package.sh) into
# this machine, which only one such test may do at a time: a lock file makes
# any other wait. Nothing of the build tree is touched, so the other tests run
# on beside it. A snufflewick package that this test did not install is never
# replaced.
import fcntl
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time

import screens
from snuff_e2e import BINARY, Game, Skip, check, free_server_port

PACKAGES_DIR = os.environ.get("SNUFFLEWICK_PACKAGES_DIR", os.path.join(os.path.dirname(BINARY), "packages"))
LAUNCHER = "/usr/games/snufflewick"
INSTALLED = ("/usr/games/snufflewick", "/usr/lib/games/snufflewick", "/usr/share/games/snufflewick")
LOCK = "/var/lock/snufflewick-package-test.lock"
OURS = "/var/lib/snufflewick-package-test"  # says the installed package is this test's own
SCORES = "/usr/bin/snufflewick-scores"
SCORES_UNIT = "/lib/systemd/system/snufflewick-scores.service"
SCORES_DEFAULTS = "/etc/default/snufflewick-scores"
SCORES_OURS = OURS + "-scores"
# Two players with no other business on this machine: nobody, and a user id with no name.
PLAYERS = ((65534, 65534), (64999, 64999))


def _root_command():
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    raise Skip("installing a package needs root or password-less sudo")


class Machine:
    """Privileged steps on this machine, with the dpkg lock waited for."""

    def __init__(self):
        self.root = _root_command()

    def run(self, *args, timeout=120):
        return subprocess.run(self.root + list(args), capture_output=True, text=True, timeout=timeout)

    def dpkg(self, *args):
        deadline = time.time() + 120
        while True:
            result = self.run("dpkg", *args)
            # Another apt or dpkg run may hold the lock for a while.
            if result.returncode == 0 or "lock" not in result.stderr or time.time() > deadline:
                return result
            time.sleep(2)

    def installed(self, name="snufflewick"):
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", name], capture_output=True,
                                text=True)
        return "install ok installed" in result.stdout or "config-files" in result.stdout


class MachineLock:
    """Only one test at a time installs packages on this machine."""

    def __enter__(self):
        self.file = open(LOCK, "a")
        deadline = time.time() + 300  # the other test takes a minute or two on a busy machine
        while True:
            try:
                fcntl.flock(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return self
            except BlockingIOError:
                if time.time() > deadline:
                    self.file.close()
                    raise Skip("another run of these tests holds the machine's packages")
                time.sleep(1)

    def __exit__(self, *exc):
        fcntl.flock(self.file, fcntl.LOCK_UN)
        self.file.close()
        return False


def _package(name="snufflewick"):
    found = sorted(glob.glob(os.path.join(PACKAGES_DIR, name + "_*.deb")))
    if not found:
        raise Skip("no package in %s: run tools/package.sh" % PACKAGES_DIR)
    deb = found[-1]
    if os.path.exists(BINARY) and os.path.getmtime(deb) < os.path.getmtime(BINARY):
        raise Skip("%s is older than the game built here: run tools/package.sh" % os.path.basename(deb))
    return deb


class Player:
    """A home folder of the player's own, in a fresh temporary folder."""

    def __init__(self, uid, gid, xdg_data_home=False):
        self.uid, self.gid = uid, gid
        self.home = tempfile.mkdtemp(prefix="snufflewick-player-")
        os.chmod(self.home, 0o755)
        os.chown(self.home, uid, gid)
        self.data_home = os.path.join(self.home, "xdg-data") if xdg_data_home else None
        base = self.data_home or os.path.join(self.home, ".local", "share")
        self.folder = os.path.join(base, "snufflewick")

    def env(self, display=None):
        env = {"PATH": "/usr/games:/usr/bin:/bin", "HOME": self.home, "SDL_AUDIODRIVER": "dummy",
               "LANG": "C.UTF-8"}
        if display:
            env.update({"DISPLAY": display, "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})
        if self.data_home:
            env["XDG_DATA_HOME"] = self.data_home
        return env

    def command(self):
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", LAUNCHER]

    def settings(self):
        path = os.path.join(self.folder, "Grubbin.ini")
        if not os.path.exists(path):
            return None
        with open(path, newline="") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


class InstalledGame(Game):
    """The installed launcher, run as a player in a private Xvfb."""

    def __init__(self, test_name, player):
        super().__init__(test_name, binary=LAUNCHER)
        self.player = player

    def start(self):
        from snuff_e2e import XServer
        self.xserver = XServer()
        self.env = self.player.env(self.xserver.display)
        self.workdir = None  # the player's folder is the player's, kept for the checks
        self._out = tempfile.TemporaryFile("w+")
        self._err = tempfile.TemporaryFile("w+")
        # A session of its own: the launcher's children (the game, a score service) go with it.
        self.process = subprocess.Popen(self.player.command(), cwd="/", env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self._out, stderr=self._err, start_new_session=True)

    def stop(self):
        if self.process:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        super().stop()

    def ini_path(self):
        return os.path.join(self.player.folder, "Grubbin.ini")


def _answers(port):
    import socket
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return True
    except OSError:
        return False


def _health(port):
    import urllib.request
    with urllib.request.urlopen("http://127.0.0.1:%d/v1/health" % port, timeout=10) as answer:
        return answer.status, answer.read().decode()


def _play_to_the_menu_and_quit(player, label, score_port=None):
    try:
        _play(player, label, score_port)
    except AssertionError as failure:
        # Started without a terminal, the game's own words are in its log.
        logs = ""
        for name in ("last-run.log", "scores.log"):
            path = os.path.join(player.folder, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    logs += "\n--- %s:\n%s" % (name, f.read()[-2000:])
        raise AssertionError(str(failure) + logs) from failure


def _play(player, label, score_port):
    with InstalledGame("package-" + label, player) as game:
        screens.to_menu(game)
        if score_port:
            # The launcher started a score service of the player's own beside the game.
            status, body = _health(score_port)
            check(status == 200 and '"ok"' in body, "the player's score service: %s %r" % (status, body))
        screens.quit_from_menu(game)
    if score_port:
        deadline = time.time() + 10
        while _answers(score_port) and time.time() < deadline:
            time.sleep(0.2)
        check(not _answers(score_port), "the score service outlived the game")


def _failure_is_shown_in_a_dialog(player):
    """A player's own broken copy of a picture stops the game; started without a
    terminal, the launcher shows why in a dialog."""
    from snuff_e2e import XServer
    os.makedirs(player.folder)
    with open(os.path.join(player.folder, "splash.png"), "w") as f:
        f.write("not a picture\n")
    subprocess.run(["chown", "-R", "%d:%d" % (player.uid, player.gid), player.home], check=True)
    xserver = XServer()
    try:
        env = player.env(xserver.display)
        launcher = subprocess.Popen(player.command(), env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 30
        dialog = []
        while not dialog and time.time() < deadline and launcher.poll() is None:
            dialog = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Snufflewick$"], env=env,
                                    capture_output=True, text=True).stdout.split()
            time.sleep(0.2)
        check(dialog, "no dialog appeared (launcher status %s)" % launcher.poll())
        time.sleep(0.5)  # the dialog's text is drawn
        shots = os.path.join(os.environ.get("SNUFFLEWICK_SHOTS_DIR", "/tmp"), "package-failure")
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["import", "-display", xserver.display, "-window", "root",
                        os.path.join(shots, "dialog.png")], timeout=20)
        # No window manager here: focus the dialog by hand, then press its OK.
        deadline = time.time() + 20
        while launcher.poll() is None and time.time() < deadline:
            subprocess.run(["xdotool", "windowfocus", dialog[0], "key", "Return"], env=env, capture_output=True,
                           timeout=10)
            time.sleep(0.5)
        _, errors = launcher.communicate(timeout=10)
        check(launcher.returncode == 255, "launcher status %s" % launcher.returncode)
        check("splash.png" in errors and "The whole output is in" in errors, "the message: %r" % errors)
    finally:
        xserver.stop()


def _files_written_since(marker, uids):
    """Files under /usr that changed after marker in the package's folders, or belong to a player."""
    found = subprocess.run(["find"] + list(INSTALLED) + ["-newer", marker], capture_output=True,
                           text=True).stdout.split()
    for uid in uids:
        found += subprocess.run(["find", "/usr", "-xdev", "-uid", str(uid)], capture_output=True,
                                text=True).stdout.split()
    return found


def test_installed_game_keeps_each_players_settings_and_leaves_usr_alone():
    machine = Machine()
    deb = _package()
    for tool in ("setpriv", "xdotool"):
        if shutil.which(tool) is None:
            raise Skip(tool + " is not installed")
    lock = MachineLock().__enter__()
    players = []
    try:
        if machine.installed() and not os.path.exists(OURS):
            raise Skip("a snufflewick package is installed on this machine; this test leaves it alone")
        machine.run("touch", OURS)
        debs = [deb]
        scores_deb = glob.glob(os.path.join(PACKAGES_DIR, "snufflewick-scores_*.deb"))
        if scores_deb and (not machine.installed("snufflewick-scores") or os.path.exists(SCORES_OURS)):
            machine.run("touch", SCORES_OURS)
            debs += scores_deb[-1:]
        result = machine.dpkg("-i", *debs)
        check(result.returncode == 0, "dpkg -i failed:\n%s%s" % (result.stdout, result.stderr))
        marker = tempfile.NamedTemporaryFile(prefix="snufflewick-installed-")
        time.sleep(1.1)  # file times in whole seconds on some file systems: later writes must be newer

        first = Player(*PLAYERS[0])
        second = Player(*PLAYERS[1], xdg_data_home=True)
        players = [first, second]
        _play_to_the_menu_and_quit(first, "first-player")
        written = first.settings()
        check(written is not None, "no Grubbin.ini in %s" % first.folder)
        check("frame_limit=60\r\n" in written, "the first run's settings: %r" % written)
        check(os.stat(os.path.join(first.folder, "Grubbin.ini")).st_uid == first.uid, "the file is not the player's")
        link = os.path.join(first.folder, "menuback.png")
        check(os.path.islink(link) and os.readlink(link) == "/usr/share/games/snufflewick/menuback.png",
              "the data are not linked from the shared folder")

        # The second player's own folder follows XDG_DATA_HOME, and their file is theirs alone.
        with open(os.path.join(first.folder, "Grubbin.ini"), "a", newline="") as f:
            f.write("[first player]\r\nmark=1\r\n")
        score_port = None
        if len(debs) == 2:
            # The second player's games post to a score server on this machine, where nothing answers yet.
            score_port = free_server_port()
            os.makedirs(second.folder)
            with open(os.path.join(second.folder, "Grubbin.ini"), "w", newline="") as f:
                f.write("[settings]\r\nscore_server=http://127.0.0.1:%d\r\n" % score_port)
            subprocess.run(["chown", "-R", "%d:%d" % (second.uid, second.gid), second.home], check=True)
        _play_to_the_menu_and_quit(second, "second-player", score_port)
        check(second.settings() is not None, "no Grubbin.ini in %s" % second.folder)
        if score_port:
            kept = os.path.join(second.folder, "scores.sqlite")
            check(os.path.exists(kept) and os.stat(kept).st_uid == second.uid, "no scores.sqlite of the player's")
        check("first player" not in second.settings(), "the players share a settings file")
        written_under_usr = _files_written_since(marker.name, [uid for uid, _ in PLAYERS])
        check(not written_under_usr, "written under /usr while playing: %r" % written_under_usr[:10])

        # An upgrade (the same package again) keeps the players' files.
        before = first.settings()
        result = machine.dpkg("-i", deb)
        check(result.returncode == 0, "reinstalling failed:\n%s%s" % (result.stdout, result.stderr))
        check(first.settings() == before, "the upgrade changed the player's settings")

        # A home the player may not write in: a clear message, no crash, nothing made.
        locked = Player(*PLAYERS[0])
        players.append(locked)
        os.chown(locked.home, 0, 0)
        run = subprocess.run(locked.command(), env=locked.env(), stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=30)
        check(run.returncode == 1, "status %d with an unwritable home:\n%s" % (run.returncode, run.stderr))
        check(run.stderr.startswith("snufflewick: cannot make the folder for your settings, " + locked.folder),
              "the message: %r" % run.stderr)


        broken = Player(*PLAYERS[1])
        players.append(broken)
        _failure_is_shown_in_a_dialog(broken)
    finally:
        try:
            if machine.installed("snufflewick-scores") and os.path.exists(SCORES_OURS):
                machine.dpkg("--purge", "snufflewick-scores")
            machine.run("rm", "-f", SCORES_OURS)
            if machine.installed() and os.path.exists(OURS):
                result = machine.dpkg("--purge", "snufflewick")
                check(result.returncode == 0, "dpkg --purge failed:\n%s%s" % (result.stdout, result.stderr))
                left = [path for path in INSTALLED if os.path.lexists(path)]
                check(not left, "left after purge: %r" % left)
            machine.run("rm", "-f", OURS)
        finally:
            for player in players:
                player.remove()
            lock.__exit__()




def _serve_as_nobody(folder):
    """Starts the installed service as nobody on a free loopback port; returns (process, port)."""
    import re
    service = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", SCORES,
                                "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(folder, "scores.sqlite")],
                               cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    line = service.stderr.readline()
    found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
    if not found:
        service.kill()
        service.wait()
    check(found, "the service did not start: %r" % line)
    return service, int(found.group(1))


def test_score_service_package_installs_switched_off_and_serves():
    machine = Machine()
    deb = _package("snufflewick-scores")
    with MachineLock():
        if machine.installed("snufflewick-scores") and not os.path.exists(SCORES_OURS):
            raise Skip("a snufflewick-scores package is installed on this machine; this test leaves it alone")
        machine.run("touch", SCORES_OURS)
        folder = tempfile.mkdtemp(prefix="snufflewick-scores-")
        try:
            result = machine.dpkg("-i", deb)
            check(result.returncode == 0, "dpkg -i failed:\n%s%s" % (result.stdout, result.stderr))
            check(not glob.glob("/etc/systemd/system/*.wants/snufflewick-scores.service"),
                  "the service was switched on by the installation")
            if shutil.which("systemd-analyze"):
                verify = subprocess.run(["systemd-analyze", "verify", SCORES_UNIT], capture_output=True, text=True)
                check(verify.returncode == 0 and not verify.stderr.strip(), "the unit: %s" % verify.stderr)
            with open(SCORES_DEFAULTS) as f:
                defaults = f.read()
            check("DB=sqlite:/var/lib/snufflewick-scores/scores.sqlite" in defaults, "defaults: %r" % defaults)

            # The installed program, as an unprivileged user would run it.
            os.chown(folder, 65534, 65534)
            service, port = _serve_as_nobody(folder)
            try:
                import urllib.request
                with urllib.request.urlopen("http://127.0.0.1:%d/v1/health" % port, timeout=10) as answer:
                    body = answer.read().decode()
                check(answer.status == 200 and '"ok"' in body, "health: %s %r" % (answer.status, body))
            finally:
                service.terminate()
                status = service.wait(timeout=20)
            check(status == 0, "the service ended with status %s on SIGTERM" % status)
        finally:
            try:
                if machine.installed("snufflewick-scores"):
                    result = machine.dpkg("--purge", "snufflewick-scores")
                    check(result.returncode == 0, "dpkg --purge failed:\n%s%s" % (result.stdout, result.stderr))
                    left = [path for path in (SCORES, SCORES_UNIT, SCORES_DEFAULTS) if os.path.lexists(path)]
                    check(not left, "left after purge: %r" % left)
            finally:
                machine.run("rm", "-f", SCORES_OURS)
                shutil.rmtree(folder, ignore_errors=True)
