#!/usr/bin/python3
# cpu_share.py -- the share of one core the game takes in Xvfb on the menu, in play and on the credits,
# for frame_limit 0, 60 and 144, beside the floor: a bare SDL loop that sleeps 16 ms a frame.
#
#   bench/cpu_share.py [--build build] [--seconds 5]
#
# Each line is a fresh process of the benchmark program (--cpu-child, --floor-child) in the data folder,
# on a private Xvfb; "game" is that process's processor time (all its threads, the audio mixer's included)
# over its measured stretch, divided by the stretch's wall time; "Xvfb" the X server's over the same stretch.
# The game plays its music on the mixer (SDL's dummy audio driver still mixes and decodes in real time);
# the "silent" column is the same run on the silent sound service, comparable with the floor, which has
# no sound at all. SDL draws with its software renderer, as it must in Xvfb (its OpenGL renderer would run
# on llvmpipe there, a software rasteriser on every core, which is not what a desktop with a graphics
# card does).
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from snuff_e2e import XServer  # noqa: E402

SCREENS = ("menu", "play", "credits")
LIMITS = (0, 60, 144)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(bench, args, xserver, seconds=None):
    env = dict(os.environ, DISPLAY=xserver.display, SDL_RENDER_DRIVER="software",
               SDL_FRAMEBUFFER_ACCELERATION="0")
    env.pop("SDL_VIDEODRIVER", None)
    if seconds is not None:
        args = args + [str(seconds)]
    child = subprocess.Popen([bench] + args, cwd=os.path.join(SOURCE, "data"), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    started = child.stdout.readline().strip()
    if started != "measuring":
        child.kill()
        raise SystemExit("%s did not start: %r" % (" ".join(args), started))
    import time
    x_start, wall_start = cpu_seconds(xserver.process.pid), time.monotonic()
    line = child.stdout.readline().split()
    x_share = (cpu_seconds(xserver.process.pid) - x_start) / (time.monotonic() - wall_start)
    child.wait(timeout=30)
    values = dict(zip(line[0::2], line[1::2]))
    return float(values["cpu"]), float(values["fps"]), x_share


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=5.0)
    options = parser.parse_args()
    bench = os.path.join(options.build, "bench", "snufflewick_bench")
    xserver = XServer("1024x768x24")
    try:
        floor = run(bench, ["--floor-child"], xserver, options.seconds)
        rows = [("floor: SDL loop, 16 ms sleep", "-", floor, floor)]
        for screen in SCREENS:
            for limit in LIMITS:
                args = ["--cpu-child", screen, str(limit), str(options.seconds)]
                rows.append((screen, str(limit), run(bench, args, xserver), run(bench, args + ["silent"], xserver)))
    finally:
        xserver.stop()
    floor_cpu = floor[0]
    print("| screen | frame_limit | game, % of a core | x floor | silent, % of a core | x floor "
          "| frames a second | Xvfb, % of a core |")
    print("|---|---|---|---|---|---|---|---|")
    for screen, limit, (cpu, fps, x_share), (quiet, _, _) in rows:
        print("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.0f | %.1f |" % (
            screen, limit, 100 * cpu, cpu / floor_cpu, 100 * quiet, quiet / floor_cpu, fps, 100 * x_share))


if __name__ == "__main__":
    main()
