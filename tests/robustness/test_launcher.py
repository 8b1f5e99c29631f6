# test_launcher.py -- the installed game's launcher (packaging/snufflewick.sh) meets shared game data it cannot read.
#
# The launcher is made from its source as the build makes it, with the paths
# of a temporary installation: a data folder holding a few pieces and a stand-in
# for the game program that only says it ran. It runs as an unprivileged player
# (as root: nobody, through setpriv), whose folder already holds the links of
# an earlier good run and a file of the player's own.
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from snuff_e2e import Skip, check  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "packaging", "snufflewick.sh")
PLAYER = 65534
PIECES = ("menuback.png", "sound/sndTitle.ogg", "scenes/scene1.png")


class Installation:
    """A data folder, a stand-in game and the launcher made for them, and a player's home."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="snufflewick-launcher-")
        os.chmod(self.root, 0o755)
        self.data = os.path.join(self.root, "data")
        for piece in PIECES:
            path = os.path.join(self.data, piece)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("a piece of the game\n")
        with open(os.path.join(self.data, "first-run.ini"), "w") as f:
            f.write("[settings]\r\nframe_limit=120\r\n")
        self.game = os.path.join(self.root, "game")
        with open(self.game, "w") as f:
            f.write("#!/bin/sh\necho the game ran\n")
        os.chmod(self.game, 0o755)
        with open(SOURCE) as f:
            text = f.read()
        for name, value in (("SNUFFLEWICK_PROGRAM", self.game), ("SNUFFLEWICK_DATA", self.data),
                            ("SNUFFLEWICK_FIRST_RUN", os.path.join(self.data, "first-run.ini"))):
            text = text.replace("@%s@" % name, value)
        self.launcher = os.path.join(self.root, "snufflewick")
        with open(self.launcher, "w") as f:
            f.write(text)
        os.chmod(self.launcher, 0o755)
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.folder = os.path.join(self.home, ".local", "share", "snufflewick")
        self.as_root = os.geteuid() == 0
        if self.as_root:
            if shutil.which("setpriv") is None:
                raise Skip("as root the launcher runs as nobody through setpriv, which is not installed")
            os.chown(self.home, PLAYER, PLAYER)

    def run(self):
        prefix = ["setpriv", "--reuid=%d" % PLAYER, "--regid=%d" % PLAYER, "--clear-groups"] if self.as_root else []
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "LANG": "C.UTF-8"}
        return subprocess.run(prefix + [self.launcher], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60, cwd="/")

    def links(self):
        return {name: os.readlink(os.path.join(self.folder, name)) for name in sorted(os.listdir(self.folder))
                if os.path.islink(os.path.join(self.folder, name))}

    def remove(self):
        for folder, dirs, _ in os.walk(self.root):
            for name in dirs:
                os.chmod(os.path.join(folder, name), 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


def test_unreadable_data_is_named_and_the_players_links_are_kept():
    # What is made unreadable, and what the message then names.
    cases = (("", "the data folder itself"), ("sound", "a folder in it"), ("menuback.png", "one picture"))
    for locked, label in cases:
        install = Installation()
        try:
            first = install.run()
            check(first.returncode == 0, "%s: the first, good run: status %d\n%s" % (label, first.returncode,
                                                                                     first.stderr))
            log = os.path.join(install.folder, "last-run.log")
            check(os.path.exists(log), "%s: the good run left no log" % label)
            os.remove(log)
            with open(os.path.join(install.folder, "mine.txt"), "w") as f:
                f.write("the player's own\n")
            links = install.links()
            check(set(links) == {"menuback.png", "sound", "scenes"}, "%s: links after a good run: %r" % (label, links))

            path = os.path.join(install.data, locked) if locked else install.data
            os.chmod(path, 0)
            if not install.as_root and os.access(path, os.R_OK):
                raise Skip("this user reads files whatever their permissions")
            run = install.run()
            check(run.returncode == 1, "%s: status %d\n%s" % (label, run.returncode, run.stderr))
            check(run.stderr.startswith("snufflewick: cannot read the game data: %s is not readable for you" % path),
                  "%s: the message: %r" % (label, run.stderr))
            check("chmod -R a+rX %s" % install.data in run.stderr, "%s: no remedy in %r" % (label, run.stderr))
            check(not os.path.exists(log), "%s: the game was started" % label)
            check(install.links() == links, "%s: the player's links changed: %r" % (label, install.links()))
            check(os.path.exists(os.path.join(install.folder, "mine.txt")), "%s: the player's file is gone" % label)
        finally:
            install.remove()


def test_a_piece_the_data_no_longer_hold_loses_its_link_and_nothing_else():
    install = Installation()
    try:
        check(install.run().returncode == 0, "the first run failed")
        os.remove(os.path.join(install.data, "menuback.png"))
        with open(os.path.join(install.data, "logo.png"), "w") as f:
            f.write("a new piece\n")
        run = install.run()
        check(run.returncode == 0, "status %d\n%s" % (run.returncode, run.stderr))
        check(install.links() == {"logo.png": os.path.join(install.data, "logo.png"),
                                  "scenes": os.path.join(install.data, "scenes"),
                                  "sound": os.path.join(install.data, "sound")},
              "the links: %r" % install.links())
        check(os.path.exists(os.path.join(install.folder, "Grubbin.ini")), "no first settings were written")
    finally:
        install.remove()
