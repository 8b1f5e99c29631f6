#!/usr/bin/python3
# cpu_share.py -- the share of one core the game takes in Xvfb on the menu, in play and on the credits, at
# frame_limit 0 and at the limit a first run writes (the display's refresh rate, 60 in Xvfb), with SDL's
# software renderer and with its accelerated one, beside the floor: the bare SDL 1.2 loop in C
# (bench/bare_loop.c), which updates one walking cell a frame.
#
#   bench/cpu_share.py [--build build] [--seconds 5]
#
# Each line is a fresh process in the data folder on a private Xvfb: the benchmark program's --cpu-child
# (the game's real loop and frame limit, the music on the mixer over SDL's dummy audio driver) or the bare
# loop. "game" is the process's processor time (all its threads) over its measured stretch, divided by the
# stretch's wall time; "Xvfb" the X server's over the same stretch; "memory" the process's peak resident
# size at the end. The credits are measured over one whole roll at the first run's limit (their lines fill
# the band only after the first seconds). "accelerated" is SDL's OpenGL renderer, which on a machine
# without a graphics card runs on a software rasteriser (llvmpipe); the game picks SDL's software
# renderer there by itself.
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from snuff_e2e import XServer  # noqa: E402

RENDERERS = {"software": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"},
             "accelerated": {"SDL_RENDER_DRIVER": "opengl"}}
CREDITS_ROLL_SECONDS = 160  # one whole roll at 30 pixels a second, and a little more
# Targets at the first run's limit, software renderer.
MAX_PLAY_SHARE = 0.10
MAX_CREDITS_OVER_PLAY = 2.0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def environment(xserver, renderer):
    env = dict(os.environ, DISPLAY=xserver.display, SDL_AUDIODRIVER="dummy")
    for name in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
        env.pop(name, None)
    env.update(RENDERERS[renderer])
    return env


def run(command, xserver, renderer):
    child = subprocess.Popen(command, cwd=os.path.join(SOURCE, "data"), env=environment(xserver, renderer),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    started = child.stdout.readline().strip()
    if started != "measuring":
        child.kill()
        raise SystemExit("%s did not start: %r" % (" ".join(command), started))
    x_start, wall_start = cpu_seconds(xserver.process.pid), time.monotonic()
    line = child.stdout.readline().split()
    x_share = (cpu_seconds(xserver.process.pid) - x_start) / (time.monotonic() - wall_start)
    child.wait(timeout=30)
    values = dict(zip(line[0::2], line[1::2]))
    return float(values["cpu"]), float(values["fps"]), x_share, int(values["rss_kb"]) / 1024.0


def first_run_limit(build, xserver):
    env = environment(xserver, "software")
    answer = subprocess.run([os.path.join(build, "snufflewick"), "--refresh-rate"], env=env, capture_output=True,
                            text=True, timeout=30).stdout.strip()
    return int(answer) if answer.isdigit() else 60


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=5.0)
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    bench = os.path.join(options.build, "bench", "snufflewick_bench")
    bare = os.path.join(options.build, "bench", "snufflewick_bare_loop")
    xserver = XServer("1024x768x24")
    rows = []
    try:
        first = first_run_limit(options.build, xserver)
        seconds = str(options.seconds)
        plan = []
        for renderer in RENDERERS:
            limits = (0, first) if renderer == "software" else (first,)
            for limit in limits:
                plan.append((renderer, "floor: bare SDL 1.2 loop", limit, [bare, "cpu", str(limit), seconds]))
            for screen in ("menu", "play", "credits"):
                for limit in limits:
                    whole_roll = screen == "credits" and limit == first and renderer == "software"
                    length = str(CREDITS_ROLL_SECONDS) if whole_roll else seconds
                    plan.append((renderer, screen + (" (whole roll)" if whole_roll else ""), limit,
                                 [bench, "--cpu-child", screen, str(limit), length]))
        for renderer, what, limit, command in plan:
            print("measuring %s, %s, frame_limit %d..." % (renderer, what, limit), file=sys.stderr)
            rows.append((renderer, what, limit, run(command, xserver, renderer)))
    finally:
        xserver.stop()
    print("| renderer | screen | frame_limit | game, % of a core | frames a second | Xvfb, % of a core | memory MB |")
    print("|---|---|---|---|---|---|---|")
    for renderer, what, limit, (cpu, fps, x_share, rss) in rows:
        print("| %s | %s | %d | %.1f | %.0f | %.1f | %.1f |" % (renderer, what, limit, 100 * cpu, fps,
                                                              100 * x_share, rss))
    share = {(r, w.split(" (")[0], l): v[0] for r, w, l, v in rows}
    play = share[("software", "play", first)]
    credits = share[("software", "credits", first)]
    print("\ntargets at frame_limit %d, software renderer:" % first)
    print("  play            %5.1f %% of a core (at most %.0f %%)  %s" % (
        100 * play, 100 * MAX_PLAY_SHARE, "met" if play <= MAX_PLAY_SHARE else "MISSED"))
    print("  credits / play  %5.2f x (at most %.0f x)  %s" % (
        credits / play, MAX_CREDITS_OVER_PLAY, "met" if credits <= MAX_CREDITS_OVER_PLAY * play else "MISSED"))


if __name__ == "__main__":
    main()
