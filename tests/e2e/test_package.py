# test_package.py -- the Debian package: installed on this machine, played by two players, upgraded, removed.
#
# Runs as root (CI does) or with password-less sudo; otherwise it is skipped.
# It installs build/packages/snufflewick_*.deb and snufflewick-data_*.deb
# (made by tools/package.sh) into this machine, which only one such test may
# do at a time: a lock file makes any other wait. Nothing of the build tree is
# touched, so the other tests run on beside it. A snufflewick package that this
# test did not install is never replaced.
#
# One test installs the packages with apt into a fresh minimal Debian 12 (the
# chroot tools/package.sh keeps for piuparts) and plays them there: that needs
# root, and is skipped without it.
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
# Taken by root and by users with sudo alike: whoever makes it leaves it readable
# to all, and a lock needs no more than reading.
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
    # -k: a password typed a moment ago does not count, only sudo without one.
    if shutil.which("sudo") and subprocess.run(["sudo", "-k", "-n", "true"], stdin=subprocess.DEVNULL,
                                               capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    raise Skip("installing a package needs root or password-less sudo (sudo -n, without a cached password)")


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


def _open_lock():
    """The lock file, read-only; made (readable to all) when it is not there.
    Opened without O_CREAT once it exists: in a sticky folder such as /var/lock,
    the kernel refuses even root an O_CREAT open of another user's file."""
    for _ in range(5):
        try:
            return open(LOCK, "r")
        except FileNotFoundError:
            pass
        try:
            fd = os.open(LOCK, os.O_RDONLY | os.O_CREAT | os.O_EXCL, 0o644)
            os.fchmod(fd, 0o644)
            return os.fdopen(fd, "r")
        except FileExistsError:
            continue  # made by another run meanwhile
    raise Skip("cannot open or make the lock file " + LOCK)


class MachineLock:
    """Only one test at a time installs packages on this machine."""

    def __enter__(self):
        self.file = _open_lock()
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


def _in_child_as(uid, work):
    """Runs work() in a child process with the user id uid; its result, or the
    name of the exception it raised."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        try:
            os.setgid(uid)
            os.setuid(uid)
            answer = repr(work())
        except BaseException as failure:  # the child reports everything and ends
            answer = type(failure).__name__
        os.write(write_end, answer.encode())
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        answer = f.read()
    os.waitpid(pid, 0)
    return answer


def test_the_machine_lock_and_the_sudo_check_work_for_root_and_users_alike():
    global LOCK
    if os.geteuid() != 0:
        raise Skip("the lock file's owners are changed here, which needs root")
    folder = tempfile.mkdtemp(prefix="snufflewick-lock-")
    os.chmod(folder, 0o1777)  # as /var/lock is
    kept = LOCK
    try:
        # Whoever makes the lock file, the other can take the lock too.
        for maker, taker in ((0, 65534), (65534, 0), (65534, 65534)):
            LOCK = os.path.join(folder, "made-by-%d-taken-by-%d.lock" % (maker, taker))
            if maker == 0:
                _open_lock().close()
            else:
                check(_in_child_as(maker, lambda: _open_lock().close()) == "None", "%d cannot make the lock" % maker)
            take = lambda: MachineLock().__enter__().__exit__() or "locked"
            answer = take() if taker == 0 else _in_child_as(taker, take)
            check(answer in ("locked", "'locked'"), "made by %d, taken by %d: %s" % (maker, taker, answer))
    finally:
        LOCK = kept
        shutil.rmtree(folder, ignore_errors=True)

    # A sudo that only has a password cached does not count; one without a password does.
    bin_folder = tempfile.mkdtemp(prefix="snufflewick-sudo-")
    os.chmod(bin_folder, 0o755)
    path = os.environ["PATH"]
    try:
        for name, script, wanted in (
                ("cached", '#!/bin/sh\nfor word; do [ "$word" = -k ] && exit 1; done\nexit 0\n', "Skip"),
                ("password-less", "#!/bin/sh\nexit 0\n", "['sudo', '-n']")):
            with open(os.path.join(bin_folder, "sudo"), "w") as f:
                f.write(script)
            os.chmod(os.path.join(bin_folder, "sudo"), 0o755)
            os.environ["PATH"] = bin_folder + ":" + path
            answer = _in_child_as(65534, _root_command)
            check(answer == wanted, "a sudo with a %s password: %s" % (name, answer))
    finally:
        os.environ["PATH"] = path
        shutil.rmtree(bin_folder, ignore_errors=True)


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

    def __init__(self, test_name, player, binary=LAUNCHER, **options):
        super().__init__(test_name, binary=binary, **options)
        self.player = player

    def environment(self, display):
        return self.player.env(display)

    def command(self):
        return self.player.command()

    def start(self):
        from snuff_e2e import XServer
        self.xserver = XServer(self.screen_size)
        self.env = self.environment(self.xserver.display)
        self.workdir = None  # the player's folder is the player's, kept for the checks
        self._out = tempfile.TemporaryFile("w+")
        self._err = tempfile.TemporaryFile("w+")
        # A session of its own: the launcher's children (the game, a score service) go with it.
        self.process = subprocess.Popen(self.command(), cwd="/", env=self.env, stdin=subprocess.DEVNULL,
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
    if os.geteuid() != 0:
        raise Skip("it plays the installed programs as other users (setpriv, chown), which needs root: "
                   "password-less sudo installs the packages but cannot do that")
    machine = Machine()
    deb = _package()
    data_deb = _package("snufflewick-data")
    for tool in ("setpriv", "xdotool"):
        if shutil.which(tool) is None:
            raise Skip(tool + " is not installed")
    lock = MachineLock().__enter__()
    players = []
    try:
        if (machine.installed() or machine.installed("snufflewick-data")) and not os.path.exists(OURS):
            raise Skip("a snufflewick package is installed on this machine; this test leaves it alone")
        machine.run("touch", OURS)
        debs = [deb, data_deb]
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
        if len(debs) == 3:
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
        result = machine.dpkg("-i", deb, data_deb)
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
            if (machine.installed() or machine.installed("snufflewick-data")) and os.path.exists(OURS):
                result = machine.dpkg("--purge", "snufflewick", "snufflewick-data")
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
    if os.geteuid() != 0:
        raise Skip("it plays the installed programs as other users (setpriv, chown), which needs root: "
                   "password-less sudo installs the packages but cannot do that")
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


# ---- a fresh minimal Debian 12 ---------------------------------------------------------

CACHE_DIR = os.environ.get("SNUFFLEWICK_PACKAGE_CACHE", os.path.join(os.path.dirname(PACKAGES_DIR), "package-cache"))
BASE_CHROOT = os.path.join(CACHE_DIR, "bookworm-minbase.tgz")
CHROOT_PLAYER = 64999
# The SDL 1.2 the game is played on, and the classic one it must not get.
COMPAT_SDL, CLASSIC_SDL = "libsdl1.2-compat-shim", "libsdl1.2debian"
CHROOT = shutil.which("chroot") or "/usr/sbin/chroot"


class Chroot:
    """The minimal Debian 12 of tools/package.sh unpacked into a temporary folder,
    with /proc and this machine's X sockets mounted in it."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="snufflewick-chroot-", dir="/var/tmp")
        self.mounts = []
        subprocess.run(["tar", "-C", self.root, "-xzf", BASE_CHROOT], check=True, timeout=300)
        self._mount(["-t", "proc", "proc"], "proc")
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        self._mount(["--bind", "/tmp/.X11-unix"], "tmp/.X11-unix")

    def _mount(self, args, where):
        target = os.path.join(self.root, where)
        os.makedirs(target, exist_ok=True)
        subprocess.run(["mount"] + args + [target], check=True, timeout=60)
        self.mounts.append(target)

    def path(self, inside):
        return os.path.join(self.root, inside.lstrip("/"))

    def run(self, *args, timeout=600):
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "DEBIAN_FRONTEND": "noninteractive", "LANG": "C.UTF-8"}
        return subprocess.run([CHROOT, self.root] + list(args), env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)

    def apt(self, *args):
        result = self.run("apt-get", "-y", "-o", "APT::Sandbox::User=root", "-o", "Acquire::Retries=5", *args)
        check(result.returncode == 0, "apt-get %s:\n%s%s" % (" ".join(args), result.stdout[-3000:], result.stderr))
        return result.stdout

    def installed(self, name):
        result = self.run("dpkg-query", "-W", "-f", "${Status}", name)
        return result.stdout.strip() == "install ok installed"

    def processes(self):
        """The processes running in the chroot (their root is its folder)."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink("/proc/%s/root" % pid) == os.path.realpath(self.root):
                    found.append(int(pid))
            except OSError:
                pass  # ended meanwhile, or not ours to look at
        return found

    def remove(self):
        for pid in self.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for target in reversed(self.mounts):
            subprocess.run(["umount", "-l", target], timeout=60)
        # --one-file-system: whatever may still be mounted in it is never reached.
        subprocess.run(["rm", "-rf", "--one-file-system", self.root], timeout=300)


class ChrootGame(InstalledGame):
    """The launcher installed in the chroot, run there by an unprivileged player
    on a private Xvfb of this machine."""

    def __init__(self, test_name, chroot, home):
        super().__init__(test_name, None, binary=chroot.path(LAUNCHER), screen="1024x768x24", whole_screen=True)
        self.chroot, self.home = chroot, home

    def environment(self, display):
        return {"PATH": "/usr/games:/usr/bin:/bin", "HOME": self.home, "LANG": "C.UTF-8", "DISPLAY": display,
                "SDL_AUDIODRIVER": "dummy", "SDL_RENDER_DRIVER": "software"}

    def command(self):
        return [CHROOT, "--userspec=%d:%d" % (CHROOT_PLAYER, CHROOT_PLAYER), self.chroot.root, LAUNCHER]

    def ini_path(self):
        return self.chroot.path(self.home + "/.local/share/snufflewick/Grubbin.ini")


def _new_packages(simulation):
    return sorted(line.split()[1] for line in simulation.splitlines() if line.startswith("Inst "))


def _play_full_screen_in(chroot):
    """Plays the installed game full screen on a 1024 x 768 desktop: the picture
    scaled to fill it, the window with its icon."""
    import test_full_screen as full
    home = "/home/player"
    folder = chroot.path(home + "/.local/share/snufflewick")
    os.makedirs(folder)
    with open(os.path.join(folder, "Grubbin.ini"), "w", newline="") as f:
        f.write("[settings]\r\ndisable_sound=1\r\nfullscreen=1\r\n")
    subprocess.run(["chown", "-R", "%d:%d" % (CHROOT_PLAYER, CHROOT_PLAYER), chroot.path(home)], check=True)
    rect = full.fitted(1024, 768)
    with ChrootGame("package-chroot", chroot, home) as game:
        try:
            window = game.wait_window()
            game.wait_for("splash", lambda s: full.bars_black(s, rect) and full.whole_picture(full.game_view(s, rect)),
                          what="the whole splash picture scaled to the 1024 x 768 screen")
            game.key("space")
            game.wait_for("menu", lambda s: full.menu_up(s, rect), what="the whole menu picture, scaled")
            props = subprocess.run(["xprop", "-id", str(window or game.window), "_NET_WM_ICON"], env=game.env,
                                   capture_output=True, text=True, timeout=20).stdout
            check("_NET_WM_ICON(CARDINAL) = " in props, "the window has no icon: %r" % props[:200])
            game.close_window()
            check(game.wait_exit() == 0, "exit status %s:\n%s%s" % (game.returncode, game.stdout, game.stderr))
        except AssertionError as failure:
            log = os.path.join(folder, "last-run.log")
            words = open(log, errors="replace").read()[-2000:] if os.path.exists(log) else ""
            raise AssertionError("%s\n--- last-run.log:\n%s" % (failure, words)) from failure


def test_apt_installs_it_on_a_minimal_debian_where_it_plays_full_screen_and_purges_clean():
    if os.geteuid() != 0:
        raise Skip("the minimal Debian 12 is a chroot, which needs root")
    debs = [_package(), _package("snufflewick-data")]
    if not os.path.exists(BASE_CHROOT):
        raise Skip("no minimal Debian 12 in %s: run tools/package.sh as root" % BASE_CHROOT)
    for tool in ("xdotool", "xprop"):
        if shutil.which(tool) is None:
            raise Skip(tool + " is not installed")
    chroot = Chroot()
    try:
        os.makedirs(chroot.path("/tmp/debs"))
        inside = []
        for deb in debs:
            shutil.copy(deb, chroot.path("/tmp/debs"))
            inside.append("/tmp/debs/" + os.path.basename(deb))
        shipped = []
        for deb in debs:
            listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True).stdout
            names = subprocess.run(["tar", "-t"], input=listing, capture_output=True, check=True).stdout.decode()
            shipped += [name[1:] for name in names.split() if not name.endswith("/")]
        chroot.apt("update")
        lean = _new_packages(chroot.apt("install", "-s", "--no-install-recommends", *inside))
        whole = _new_packages(chroot.apt("install", "-s", *inside))
        print("apt install on a minimal Debian 12 installs %d packages, %d without the Recommends" % (
            len(whole), len(lean)))
        # The failure dialog that comes with the Recommends is a light one: no GTK, no web engine.
        heavy = [name for name in whole if name.startswith(("libgtk", "libwebkit", "zenity"))]
        check(not heavy, "the Recommends pull in %r" % heavy)
        chroot.apt("install", *inside)
        check(chroot.installed(COMPAT_SDL), "apt did not install %s" % COMPAT_SDL)
        check(not chroot.installed(CLASSIC_SDL), "apt installed the classic %s" % CLASSIC_SDL)

        _play_full_screen_in(chroot)

        chroot.apt("purge", "snufflewick", "snufflewick-data")
        for name in ("snufflewick", "snufflewick-data"):
            state = chroot.run("dpkg-query", "-W", "-f", "${Status}", name).stdout
            check("not-installed" in state or not state, "%s after apt purge: %r" % (name, state))
        left = [path for path in shipped + list(INSTALLED) + ["/usr/share/doc/snufflewick"]
                if os.path.lexists(chroot.path(path))]
        check(not left, "left after apt purge: %r" % left[:10])
    finally:
        chroot.remove()


def test_the_install_step_neither_starts_nor_enables_the_servers_it_installs():
    """tools/install_deps.sh in the minimal Debian 12, with redis-server for its
    whole list: the server is installed, not running, not enabled for boot."""
    if os.geteuid() != 0:
        raise Skip("the minimal Debian 12 is a chroot, which needs root")
    if not os.path.exists(BASE_CHROOT):
        raise Skip("no minimal Debian 12 in %s: run tools/package.sh as root" % BASE_CHROOT)
    import re
    source = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                          "tools", "install_deps.sh")
    with open(source) as f:
        script, replaced = re.subn(r"(?ms)^PACKAGES=\(\n.*?^\)\n", "PACKAGES=(redis-server)\n", f.read())
    check(replaced == 1, "no package list found in " + source)
    chroot = Chroot()
    try:
        with open(chroot.path("/tmp/install_deps.sh"), "w") as f:
            f.write(script)
        run = chroot.run("bash", "/tmp/install_deps.sh")
        check(run.returncode == 0, "install_deps.sh failed:\n%s%s" % (run.stdout[-3000:], run.stderr[-2000:]))
        check(chroot.installed("redis-server"), "redis-server was not installed")
        wants = glob.glob(chroot.path("/etc/systemd/system/*.wants/redis-server.service"))
        check(not wants, "redis-server is enabled for boot: %r" % wants)
        check("Not enabled for boot" in run.stdout and "redis-server.service" in run.stdout,
              "the install step does not say so:\n%s" % run.stdout[-1000:])
        running = chroot.processes()
        check(not running, "processes left running in the chroot: %r" % running)
        check(not os.path.exists(chroot.path("/usr/sbin/policy-rc.d")), "policy-rc.d was left behind")
    finally:
        chroot.remove()
