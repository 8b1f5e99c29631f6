# snuff_e2e.py -- runs the built game in its own Xvfb and drives it like a player.
#
# A Game starts the executable in a private X server (Xvfb :N, 1024x768x24) in a
# temporary working directory that mirrors data/ with symbolic links (files can
# be left out, and a Grubbin.ini of the test's own put in), with the software
# renderer and the dummy audio driver. The test then sends keys and clicks with
# xdotool, takes screenshots with ImageMagick's import, closes the window the
# way a window manager would (WM_DELETE_WINDOW) and reads the Grubbin.ini the
# game wrote.
#
#     with Game("caption", ini="[settings]\r\ndisable_sound=1\r\n") as game:
#         game.wait_window()
#         game.frames()                     # let a few frames reach the screen
#         assert game.caption() == "Snufflewick"
#         game.key("Tab")
#         game.shot("fullscreen")           # build/e2e-shots/<test>/fullscreen.png
#         game.wait_for("menu", menu_shown)  # polls until the menu shows, saves menu.png
#         game.close_window()
#         assert game.wait_exit() == 0
#         sections = game.ini_sections()    # [(name, [(key, value), ...]), ...]
#
# Screens are checked with pixel probes rather than whole-picture hashes: grab()
# reads the window straight from the X server, wait_for(label, condition) polls
# it until a condition holds and keeps that picture as a screenshot, and
# shows_picture / changed_pixels compare it with the game's own picture files at
# the places where the game draws them (tests/e2e/screens.py knows each screen).
#
# A test that cannot run here (no Xvfb, no xdotool, game data not built yet)
# raises Skip; run_e2e.py turns that into exit status 77, which ctest reports as
# skipped.
import ctypes
import os
import random
import shutil
import socket
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
DATA_DIR = os.environ.get("SNUFFLEWICK_DATA_DIR", os.path.join(SOURCE_DIR, "data"))
BINARY = os.environ.get("SNUFFLEWICK_BINARY", os.path.join(SOURCE_DIR, "build", "snufflewick"))
SHOTS_DIR = os.environ.get("SNUFFLEWICK_SHOTS_DIR", os.path.join(os.path.dirname(BINARY), "e2e-shots"))
CAPTION = "Snufflewick"

# Deadlines. They cost nothing when things go well, so they are set for a
# cold machine running every test at once: a first Xvfb compiling its keymap,
# sixteen games starting together, each game's loop taking a whole core.
WINDOW_SECONDS = 60         # from starting the game to its window
WAIT_SECONDS = 30           # for a picture to show
EXIT_SECONDS = 30           # from closing the window to the end of the shutdown
RAN_SECONDS = 10            # for the game to get a processor after a key or a click
MIN_FRAME_CPU_SECONDS = 0.01  # processor time in which a running game goes through many frames
TAP_CPU_SECONDS = 0.005       # an arrow held for a few frames of play, well short of one tongue step


class Skip(Exception):
    """The test cannot run on this machine or with this data."""


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def _need(program):
    if shutil.which(program) is None:
        raise Skip(program + " is not installed")


def _run(args, timeout=10, env=None, check_status=True):
    result = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout, env=env, text=True)
    if check_status and result.returncode != 0:
        raise Failure("%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.strip()))
    return result.stdout


def end_process(process, seconds=5):
    """Asks a helper process (a server, a window manager) to end, and kills it
    if it has not within seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def free_server_port():
    """A loopback port nobody listens on now, for a server that cannot be told
    to take any free port itself. Drawn from 20000 to 32000, below Linux's
    ephemeral range (32768 and up), which the kernel hands to every outgoing
    connection: a port found free there may be some client's a moment later on
    a machine busy with other tests' connections."""
    numbers = random.Random(os.getpid() * 7919 + time.monotonic_ns())
    while True:
        port = numbers.randint(20000, 32000)
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port


class XServer:
    """A private Xvfb on a display number of its own.

    The number is drawn at random from a wide range rather than taken as the
    lowest free one (-displayfd alone): a server that is just ending removes
    its socket file after giving up its lock, so a new server that took the
    same lowest number at that moment would lose its socket and the game
    could not open the display. With numbers spread over thousands, tests
    starting and ending together (this project's and others') never meet on
    one. A number already in use makes Xvfb stop at once; another is drawn."""

    def __init__(self, size="1024x768x24"):
        _need("Xvfb")
        self.process = None
        numbers = random.Random(os.getpid() * 1000003 + int(time.time() * 1000))
        problems = []
        deadline = time.time() + WINDOW_SECONDS
        while time.time() < deadline and len(problems) < 20:
            number = numbers.randint(200, 30000)
            started, problem = self._start(number, size, deadline)
            if started:
                self.display = ":%d" % number
                return
            problems.append(problem)
        raise Failure("Xvfb did not start: %s" % "; ".join(problems[-3:]))

    def _start(self, number, size, deadline):
        """Starts Xvfb on :number and waits until it reports ready; (True, None) or (False, why)."""
        import select
        read_end, write_end = os.pipe()
        errors = tempfile.TemporaryFile()
        text = b""
        try:
            # -noreset: by default the server resets whenever its last client
            # leaves, and a connection that arrives during the reset is refused
            # (about 1 in 80 quick reconnects here). While a slow game starts,
            # wait_window's xdotool connects and leaves every 0.1 s; one of those
            # goodbyes just before the game's own connection left the game with
            # "no display" and SDL's invisible driver.
            process = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", size,
                                        "-nolisten", "tcp", "-noreset"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=errors, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            # A first server on a cold machine compiles its keymap and reads its fonts from disk.
            while not text.endswith(b"\n") and time.time() < deadline:
                ready, _, _ = select.select([read_end], [], [], 0.2)
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        break  # Xvfb ended without a display
                    text += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if text.strip() == str(number).encode() and process.poll() is None:
            errors.close()
            self.process = process
            return True, None
        if process.poll() is None:
            process.kill()
        process.wait()
        errors.seek(0)
        message = errors.read().decode("utf-8", "replace").strip()
        errors.close()
        return False, ":%d (status %s) %s" % (number, process.returncode, message[-300:])

    def stop(self):
        if self.process:
            end_process(self.process)


class WindowManager:
    """openbox on an X server of a test's own, started before the game so that
    the game's window is managed from its first map, as on a desktop. Ready
    once a window mapped on that server is managed (see _wait_until_managing);
    its settings, cache and log go to a folder of its own."""

    def __init__(self, display):
        _need("openbox")
        _need("xprop")
        self.home = tempfile.mkdtemp(prefix="snufflewick-wm-")
        env = dict(os.environ)
        env.update({"DISPLAY": display, "HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, "cache"), "XDG_DATA_HOME": os.path.join(self.home, "data")})
        env.pop("SESSION_MANAGER", None)
        self.errors = tempfile.TemporaryFile("w+", errors="replace")
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.errors)
        deadline = time.time() + WINDOW_SECONDS
        while "window id #" not in _run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                        check_status=False):
            if self.process.poll() is not None or time.time() > deadline:
                self.errors.seek(0)
                why = self.errors.read()[-300:]
                self.stop()
                raise Failure("openbox did not take the screen (status %s): %s" % (self.process.returncode, why))
            time.sleep(0.1)
        self._wait_until_managing(env, deadline)

    def _wait_until_managing(self, env, deadline):
        """openbox names itself on the root window as soon as it takes the screen,
        then loads its theme and fonts (seconds on a cold machine, with no font
        cache yet) before its event loop runs; a window mapped in between is
        never managed, so it is never shown, and SDL waits for it to be mapped
        for ever inside SDL_SetVideoMode. So a probe window (xmessage) is mapped
        until openbox lists it among its clients; a probe whose map was lost is
        replaced by another. The probe is gone again before the game starts."""
        _need("xmessage")
        while True:
            probe = subprocess.Popen(["xmessage", "-geometry", "+0+0", "ready?"], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                give_up = min(time.time() + 3, deadline)
                while time.time() < give_up and not self._clients(env):
                    time.sleep(0.05)
                managed = bool(self._clients(env))
            finally:
                end_process(probe)
            if managed:
                while self._clients(env) and time.time() < deadline:
                    time.sleep(0.05)
                return
            if self.process.poll() is not None or time.time() > deadline:
                self.stop()
                raise Failure("openbox took the screen but manages no window (status %s)" % self.process.returncode)

    @staticmethod
    def _clients(env):
        import re
        return re.findall(r"0x[0-9a-f]+", _run(["xprop", "-root", "_NET_CLIENT_LIST"], env=env, check_status=False))

    def stop(self):
        end_process(self.process)
        self.errors.close()
        shutil.rmtree(self.home, ignore_errors=True)


def mirror_data(target, remove=(), source=DATA_DIR):
    """Fills target with links to every file under source except those in remove
    (paths relative to data/, or shell-style patterns such as "*.png")."""
    import fnmatch
    for folder, _dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        os.makedirs(os.path.join(target, relative), exist_ok=True)
        for name in files:
            path = os.path.normpath(os.path.join(relative, name))
            if name == "Grubbin.ini" and relative == ".":
                continue  # the game's settings are the test's own
            if any(fnmatch.fnmatch(path, pattern) for pattern in remove):
                continue
            os.symlink(os.path.join(folder, name), os.path.join(target, path))


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_window_close(display, window):
    """Asks the window to close as a window manager's close button does: a
    WM_DELETE_WINDOW client message, which SDL turns into SDL_QUIT."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    check(connection, "cannot open X display " + display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ScreenReader:
    """Reads rectangles of an X screen straight from the server (XGetImage), much
    faster than a screenshot program; pictures come back as PIL RGB images."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(display.encode())
        check(self.connection, "cannot open X display " + display)
        self.root = self.x11.XDefaultRootWindow(self.connection)

    def read(self, x, y, width, height):
        from PIL import Image
        image = self.x11.XGetImage(self.connection, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        check(image, "XGetImage failed")
        try:
            info = image.contents
            check(info.bits_per_pixel == 32, "a %d-bit X screen" % info.bits_per_pixel)
            raw = ctypes.string_at(info.data, info.bytes_per_line * height)
            return Image.frombuffer("RGB", (width, height), raw, "raw", "BGRX", info.bytes_per_line, 1).copy()
        finally:
            self.x11.XFree(image.contents.data)
            self.x11.XFree(image)

    def buttons(self):
        """The pointer's button mask as the X server has it now (Button1Mask is 1 << 8)."""
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        self.x11.XQueryPointer(self.connection, self.root, ctypes.byref(root), ctypes.byref(child), ctypes.byref(rx),
                               ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return mask.value

    def close(self):
        if self.connection:
            self.x11.XCloseDisplay(self.connection)
            self.connection = None


class Game:
    """One run of the game; use as a context manager so everything is cleaned up."""

    def __init__(self, test_name, ini=None, remove=(), binary=BINARY, data=DATA_DIR, env=None,
                 screen="1024x768x24", workdir=None, prefix=(), window_manager=False, whole_screen=False):
        """workdir: run in that prepared folder (kept afterwards) instead of a
        fresh mirror of data; prefix: words to start the game with (setpriv ...);
        window_manager: run openbox on the X server (by default there is none);
        whole_screen: grab() and wait_for() read the whole X screen rather than
        the window, for full-screen runs that check where the picture lands."""
        _need("xdotool")
        if not os.access(binary, os.X_OK):
            raise Skip("the game is not built: " + binary)
        self.test_name = test_name
        self.binary = binary
        self.data = data
        self.ini_text = ini
        self.remove = remove
        self.extra_env = dict(env or {})
        self.reader = None
        self.screen_size = screen
        self.process = None
        self.window = None
        self.xserver = None
        self.want_window_manager = window_manager
        self.window_manager = None
        self.whole_screen = whole_screen
        self.workdir = workdir
        self.own_workdir = workdir is None
        self.prefix = list(prefix)
        self.stdout = ""
        self.stderr = ""
        self.returncode = None

    # ---- life cycle ------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if self.own_workdir:
            self.workdir = tempfile.mkdtemp(prefix="snufflewick-e2e-")
            mirror_data(self.workdir, self.remove, self.data)
        if self.ini_text is not None:
            with open(self.ini_path(), "w", newline="") as f:
                f.write(self.ini_text)
        self.xserver = XServer(self.screen_size)
        if self.want_window_manager:
            self.window_manager = WindowManager(self.xserver.display)
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": self.xserver.display, "SDL_RENDER_DRIVER": "software",
                         "SDL_FRAMEBUFFER_ACCELERATION": "0", "SDL_AUDIODRIVER": "dummy"})
        for key in ("SDL_VIDEODRIVER", "XAUTHORITY"):
            self.env.pop(key, None)
        self.env.update(self.extra_env)
        # Kept outside the working folder, which a test may have locked.
        self._out = tempfile.TemporaryFile("w+", errors="replace")
        self._err = tempfile.TemporaryFile("w+", errors="replace")
        self.process = subprocess.Popen(self.prefix + [self.binary], cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self._out, stderr=self._err)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process:
            for stream in (self._out, self._err):
                stream.close()
        if self.reader:
            self.reader.close()
            self.reader = None
        if self.window_manager:
            self.window_manager.stop()
        if self.xserver:
            self.xserver.stop()
        if self.own_workdir and self.workdir and os.environ.get("SNUFFLEWICK_E2E_KEEP") is None:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=EXIT_SECONDS):
        """The exit status, after collecting what the game printed."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            self._collect_output()
            raise Failure("the game did not end within %d s" % timeout)
        self._collect_output()
        self.returncode = self.process.returncode
        return self.returncode

    def errors_so_far(self):
        """What the running game has written to standard error up to now. Read
        with pread: the game writes through the same open file and its offset."""
        return os.pread(self._err.fileno(), 1 << 20, 0).decode(errors="replace")

    def _collect_output(self):
        for stream, name in ((self._out, "stdout"), (self._err, "stderr")):
            stream.flush()
            stream.seek(0)
            setattr(self, name, stream.read())

    def skip_if_data_missing(self):
        """When the game stopped because a data file is missing from data/ itself
        (the assets are not built yet), the test cannot say anything: skip."""
        if self.running():
            return
        self.wait_exit()
        import re
        for name in re.findall(r"Couldn't load '([^']+)'|^(\S+) failed to load", self.stdout, re.M):
            name = name[0] or name[1]
            if not os.path.exists(os.path.join(self.data, name)):
                raise Skip("data/%s is not there yet" % name)

    # ---- the window --------------------------------------------------------

    def xdotool(self, *args, timeout=10, check_status=True):
        return _run(["xdotool"] + [str(a) for a in args], timeout=timeout, env=self.env,
                    check_status=check_status)

    def wait_window(self, timeout=WINDOW_SECONDS):
        """The game's window id, once the window is mapped."""
        deadline = time.time() + timeout
        while True:
            late = time.time() > deadline
            if not self.running():
                self.skip_if_data_missing()
                raise Failure("the game ended before its window opened (status %s):\n%s%s"
                              % (self.returncode, self.stdout, self.stderr))
            found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % CAPTION,
                                 check_status=False).split()
            if found:
                self.window = int(found[0])
                return self.window
            if late:
                raise Failure("no window named %s appeared within %g s" % (CAPTION, timeout))
            time.sleep(0.1)

    def caption(self):
        return self.xdotool("getwindowname", self.window).strip()

    def geometry(self):
        """(x, y, width, height) of the window on the X screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def cpu_seconds(self):
        """The processor time the game's main thread has had so far, to the
        nanosecond (the scheduler's own count, not the 10 ms ticks of stat)."""
        try:
            with open("/proc/%d/task/%d/schedstat" % (self.process.pid, self.process.pid)) as f:
                return int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            return None  # the game has ended

    def ran(self, since, cpu=MIN_FRAME_CPU_SECONDS, timeout=RAN_SECONDS):
        """Waits until the game's main thread has run for cpu seconds of
        processor time after the reading since (from cpu_seconds), or has ended.
        The frame loop never sleeps, so a game given the processor runs through
        many frames in that time and has handled what was sent to it before;
        on a busy machine this waits as long as the game waits for a core.
        Past the deadline it returns without failing: what was waited for is
        checked by the test itself."""
        if since is None:
            return
        deadline = time.time() + timeout
        while time.time() < deadline:
            now = self.cpu_seconds()
            if now is None or now - since >= cpu:
                return
            time.sleep(0.01)

    def frames(self, seconds=0.3):
        """Lets the game run a while, so that drawn frames reach the screen: at
        least seconds of wall time, and some of it on a processor."""
        since = self.cpu_seconds()
        time.sleep(seconds)
        self.ran(since, min(seconds, MIN_FRAME_CPU_SECONDS))

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window, check_status=False)

    def key(self, *keys, delay_ms=40):
        """Presses and releases each key (xdotool names: Tab, Return, Escape,
        space, Left, plus, minus, alt+Return, F1, a ...), one after the other."""
        self.focus()
        since = self.cpu_seconds()
        self.xdotool("key", "--delay", delay_ms, *keys)
        self.ran(since)

    def tap(self, key):
        """Presses key and holds it until the game has run with it held: play
        steers only while an arrow is down, so a press and a release that reach
        the game in the same frame (the game waited for a processor meanwhile)
        would steer nothing."""
        self.focus()
        since = self.cpu_seconds()
        self.xdotool("keydown", key)
        self.ran(since, TAP_CPU_SECONDS)
        since = self.cpu_seconds()
        self.xdotool("keyup", key)
        self.ran(since)

    def key_down(self, key):
        self.focus()
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.focus()
        self.xdotool("keyup", key)

    def click(self, x, y, label=None, shown=None, what=None, button=1, timeout=None, on_screen=False):
        """A click at (x, y) of the game's 800 x 600 picture, or of the X screen
        when on_screen (a full screen shows the picture scaled). The game reads the
        buttons once a frame, so a press and release within one frame is no
        click: the button is held until the game has run after the press, or,
        given shown, until shown(picture) holds (the picture is saved as label
        and returned, as wait_for does), or the game ends."""
        self.move(x, y, on_screen)
        self.xdotool("mousedown", button)
        # The press counts from when the X server has taken it in (it may wait
        # for a processor as well), not from when xdotool handed it over.
        if self.reader is None:
            self.reader = ScreenReader(self.xserver.display)
        deadline = time.time() + RAN_SECONDS
        while not self.reader.buttons() & (1 << (7 + button)) and time.time() < deadline:
            time.sleep(0.01)
        since = self.cpu_seconds()
        try:
            if shown is not None:
                return self.wait_for(label, shown, timeout=timeout or WAIT_SECONDS, what=what)
            self.ran(since)
        finally:
            if self.running():
                self.xdotool("mouseup", button, check_status=False)
                self.frames(0.05)

    def move(self, x, y, on_screen=False):
        since = self.cpu_seconds()
        self.xdotool("mousemove", *([] if on_screen else ["--window", self.window]), x, y)
        self.ran(since)

    def close_window(self):
        send_window_close(self.xserver.display, self.window)

    # ---- pictures ----------------------------------------------------------

    def shot(self, label):
        """Saves the whole X screen as build/e2e-shots/<test>/<label>.png and returns the path."""
        _need("import")
        folder = os.path.join(SHOTS_DIR, self.test_name)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%s.png" % label)
        _run(["import", "-display", self.xserver.display, "-window", "root", path], timeout=20)
        return path

    def window_picture(self, label):
        """A screenshot cropped to the window, as a PIL image (None without PIL)."""
        path = self.shot(label)
        try:
            from PIL import Image
        except ImportError:
            return None
        x, y, w, h = self.geometry()
        return Image.open(path).convert("RGB").crop((x, y, x + w, y + h))

    def grab(self):
        """The window's picture now, as a PIL RGB image of 800 x 600 (not saved);
        the whole X screen's when the game was started with whole_screen."""
        if self.reader is None:
            self.reader = ScreenReader(self.xserver.display)
        if self.whole_screen:
            width, height = (int(n) for n in self.screen_size.split("x")[:2])
            return self.reader.read(0, 0, width, height)
        return self.reader.read(*self.geometry())

    def wait_for(self, label, condition, timeout=WAIT_SECONDS, what=None):
        """Grabs the window until condition(picture) holds, then saves that
        picture as <label>.png and returns it. On time-out the last picture
        (grabbed after the deadline) is saved as <label>-FAILED.png and the test
        fails, naming what it waited for. The deadline costs time only when the
        picture does not come: it is there for a machine that is slow today."""
        deadline = time.time() + timeout
        while True:
            late = time.time() > deadline
            if not self.running():
                self.wait_exit()
                raise Failure("the game ended (status %s) while waiting for %s:\n%s%s"
                              % (self.returncode, what or label, self.stdout, self.stderr))
            picture = self.grab()
            if condition(picture):
                self.save_picture(picture, label)
                return picture
            if late:
                path = self.save_picture(picture, label + "-FAILED")
                raise Failure("%s did not show within %g s (last picture: %s)" % (what or label, timeout, path))
            time.sleep(0.1)

    def save_picture(self, picture, label):
        """Saves a grabbed picture as <label>.png among the test's screenshots; returns the path."""
        folder = os.path.join(SHOTS_DIR, self.test_name)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%s.png" % label)
        picture.save(path)
        return path

    # ---- the settings file -------------------------------------------------

    def ini_path(self):
        return os.path.join(self.workdir, "Grubbin.ini")

    def ini(self):
        """The Grubbin.ini text the game left, or None when it wrote none."""
        path = self.ini_path()
        if not os.path.exists(path):
            return None
        with open(path, newline="") as f:
            return f.read()

    def ini_sections(self):
        """[(section, [(key, value), ...]), ...] in file order."""
        text = self.ini()
        return None if text is None else ini_sections(text)


def ini_sections(text):
    """The sections of a Grubbin.ini the game wrote: [(section, [(key, value), ...]), ...] in file order."""
    sections = []
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            sections.append((line[1:-1], []))
        elif "=" in line and sections:
            key, _, value = line.partition("=")
            sections[-1][1].append((key, value))
    return sections


# ---- pixel probes ------------------------------------------------------------
# The probes compare the screen with the game's own picture files at the places
# the game draws them, so that they keep working when the art is redrawn.

_pictures = {}


def data_picture(name, data=DATA_DIR):
    """A picture of data/ as a PIL RGBA image (cached)."""
    key = (data, name)
    if key not in _pictures:
        from PIL import Image
        path = os.path.join(data, name)
        if not os.path.exists(path):
            raise Skip("data/%s is not there yet" % name)
        with Image.open(path) as picture:
            _pictures[key] = picture.convert("RGBA")
    return _pictures[key]


MAGENTA = (255, 0, 255)

# The probes run while the game, Xvfb and other tests compete for the same
# cores, so they must cost next to nothing: the per-pixel work is done by PIL
# in C, and only sampled lists are walked in Python. A probe that took
# seconds would eat the deadline of the wait it serves.


def _close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


_samples = {}


def _picture_samples(name, box, step, key):
    """[(px, py, r, g, b), ...]: the opaque pixels of picture name sampled every
    step pixels over box, without those of the colour key (cached)."""
    cache_key = (DATA_DIR, name, box, step, key)
    if cache_key not in _samples:
        picture = data_picture(name)
        left, top, width, height = box
        pixels = picture.load()
        found = []
        for py in range(top, top + height, step):
            for px in range(left, left + width, step):
                r, g, b, a = pixels[px, py]
                if a != 255 or (key and (r, g, b) == key):
                    continue
                found.append((px, py, r, g, b))
        _samples[cache_key] = found
    return _samples[cache_key]


def shows_picture(screen, name, at=(0, 0), box=None, step=7, tolerance=24, share=0.9, key=MAGENTA):
    """True when at least share of the sampled opaque pixels of picture name
    (or of its part box = (left, top, width, height)) appear on screen with the
    picture's top-left corner at at. Pixels of the colour key and
    pixels that are not fully opaque are not sampled, and neither are those
    outside the screen."""
    picture = data_picture(name)
    box = box or (0, 0) + picture.size
    left, top, width, height = box
    # Only the screen rectangle under the box is read.
    x0, y0 = max(0, at[0] + left), max(0, at[1] + top)
    x1, y1 = min(screen.width, at[0] + left + width), min(screen.height, at[1] + top + height)
    if x0 >= x1 or y0 >= y1:
        return False
    area = screen.crop((x0, y0, x1, y1)).tobytes()
    stride = (x1 - x0) * 3
    total = hits = 0
    for px, py, r, g, b in _picture_samples(name, box, step, key):
        sx, sy = at[0] + px, at[1] + py
        if not (x0 <= sx < x1 and y0 <= sy < y1):
            continue
        i = (sy - y0) * stride + (sx - x0) * 3
        total += 1
        if abs(area[i] - r) <= tolerance and abs(area[i + 1] - g) <= tolerance and abs(area[i + 2] - b) <= tolerance:
            hits += 1
    return total > 0 and hits >= share * total


def _far_mask(a, b, tolerance):
    """An "L" picture, 255 where any colour of a and b (same size, RGB) differs by more than tolerance."""
    from PIL import ImageChops
    red, green, blue = ImageChops.difference(a, b).split()
    most = ImageChops.lighter(ImageChops.lighter(red, green), blue)
    return most.point([255 if v > tolerance else 0 for v in range(256)])


def _count_sampled(mask, step):
    """How many pixels of mask are 255, counting every step-th pixel of every step-th row."""
    if step == 1:
        return mask.histogram()[255]
    width, height = mask.size
    data = mask.tobytes()
    return sum(data[y * width:(y + 1) * width:step].count(255) for y in range(0, height, step))


def _crop(picture, box):
    left, top, width, height = box
    return picture.crop((left, top, left + width, top + height))


def changed_pixels(screen, name, box, step=1, tolerance=24):
    """How many pixels of the screen rectangle box = (left, top, width, height)
    differ from the full-screen picture name at the same place: something drawn
    over the background there."""
    picture = data_picture(name)
    rgb = _pictures.setdefault(("rgb", DATA_DIR, name), picture.convert("RGB"))
    return _count_sampled(_far_mask(_crop(screen, box), _crop(rgb, box), tolerance), step)


def find_picture_in_row(screen, name, y, x_range, tolerance=24):
    """The x in x_range at which picture name stands with its top edge at y, or None."""
    for x in x_range:
        if shows_picture(screen, name, at=(x, y), step=3, tolerance=tolerance, share=0.95):
            return x
    return None


def region_differs(a, b, box, tolerance=24):
    """How many pixels of the rectangle box differ between two screen pictures."""
    return _count_sampled(_far_mask(_crop(a, box), _crop(b, box), tolerance), 1)
