# test_first_run.py -- the first settings file ./play.sh writes: a frame limit, so the game idles cool.
import os
import shutil
import stat
import subprocess
import tempfile

from snuff_e2e import BINARY, SOURCE_DIR, XServer, check

FIRST = "[settings]\r\nframe_limit=60\r\n"  # Xvfb gives SDL no refresh rate: the fallback


def _refresh_rate(display):
    env = dict(os.environ, DISPLAY=display)
    env.pop("SDL_VIDEODRIVER", None)
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run([BINARY, "--refresh-rate"], cwd=folder, env=env, capture_output=True, text=True,
                                timeout=30)
        check(os.listdir(folder) == [], "asking for the rate wrote %r" % os.listdir(folder))
    return result


def test_the_program_names_the_frame_limit_for_a_first_run():
    xserver = XServer()
    try:
        result = _refresh_rate(xserver.display)
    finally:
        xserver.stop()
    check(result.returncode == 0 and result.stdout == "60\n", "answered %r %r" % (result.stdout, result.stderr))


def _play_sh_tree(root):
    """play.sh in a copy of the source tree's shape, its build already done: the
    steps before the game are stand-ins, and the game stands in for itself only
    when asked for the rate."""
    shutil.copy(os.path.join(SOURCE_DIR, "play.sh"), root)
    for folder in ("tools", "build", "data", "bin"):
        os.mkdir(os.path.join(root, folder))
    stubs = {
        "tools/install_deps.sh": "#!/bin/sh\nexit 0\n",
        "bin/cmake": "#!/bin/sh\nexit 0\n",
        "build/snufflewick": '#!/bin/sh\n[ "$1" = --refresh-rate ] && exec %s "$@"\necho played >>played\n' % BINARY,
    }
    for name, text in stubs.items():
        path = os.path.join(root, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)


def test_play_sh_writes_a_first_settings_file_with_the_frame_limit_and_keeps_a_players_own():
    xserver = XServer()
    try:
        with tempfile.TemporaryDirectory() as root:
            _play_sh_tree(root)
            env = dict(os.environ, DISPLAY=xserver.display, PATH=os.path.join(root, "bin") + ":" + os.environ["PATH"])
            env.pop("SDL_VIDEODRIVER", None)
            ini = os.path.join(root, "data", "Grubbin.ini")
            for expected in (FIRST, "[settings]\r\nframe_limit=0\r\n"):
                if expected != FIRST:
                    with open(ini, "w", newline="") as f:
                        f.write(expected)  # the player's own choice: no limit
                result = subprocess.run(["bash", os.path.join(root, "play.sh")], env=env, capture_output=True,
                                        text=True, timeout=60)
                check(result.returncode == 0, "play.sh: %s%s" % (result.stdout, result.stderr))
                with open(ini, newline="") as f:
                    written = f.read()
                check(written == expected, "Grubbin.ini after play.sh: %r" % written)
            with open(os.path.join(root, "data", "played")) as f:
                check(f.read() == "played\nplayed\n", "the game did not start each time")
    finally:
        xserver.stop()
