#!/usr/bin/python3
# window_bench.py -- the game in a real window (a private Xvfb) beside the bare SDL 1.2 loop in C
# (bench/bare_loop.c), one run: start-up to the first whole picture and to the prompt, with SDL's
# software renderer and with its accelerated one, and key press to pixels at frame_limit 0 and 60.
#
#   bench/window_bench.py [--build build] [--starts 5] [--presses 60]
#
# Start-up: fresh processes from the moment they are spawned (CLOCK_MONOTONIC) to the moment the
# program hands its first whole picture to the display ("first picture": the game's splash, the bare
# loop's first frame) and, for the game, the splash's prompt; medians. Key to pixels:
# snufflewick_key_lag sends Down through XTest and reads the cell it changes through XShm until it
# does (the tongue's next cell, ants frozen; the bare loop's key cell); medians and p95.
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from snuff_e2e import XServer  # noqa: E402
from cpu_share import RENDERERS, environment  # noqa: E402

MAX_PROMPT_MS = 250.0  # software renderer, mixer
MAX_LAG_MS = 10.0      # median at frame_limit 60


def start_times(command, xserver, renderer, starts):
    firsts, prompts = [], []
    for _ in range(starts):
        spawned = time.monotonic_ns()
        out = subprocess.run(command, cwd=os.path.join(SOURCE, "data"), env=environment(xserver, renderer),
                             capture_output=True, text=True, timeout=60).stdout.split()
        values = dict(zip(out[0::2], out[1::2]))
        first = values.get("splash", values.get("first_frame"))
        if first is None:
            raise SystemExit("%s printed %r" % (" ".join(command), out))
        firsts.append((int(first) - spawned) / 1e6)
        if "prompt" in values:
            prompts.append((int(values["prompt"]) - spawned) / 1e6)
    return statistics.median(firsts), statistics.median(prompts) if prompts else None


def key_lag(key_lag_tool, command, xserver, presses):
    out = subprocess.run([key_lag_tool, str(presses), "--"] + command, cwd=os.path.join(SOURCE, "data"),
                         env=environment(xserver, "software"), capture_output=True, text=True, timeout=300)
    words = out.stdout.split()
    if len(words) != 4 or words[0] != "lag_ms":
        raise SystemExit("key lag of %s: %r %s" % (" ".join(command), out.stdout, out.stderr[-400:]))
    return float(words[1]), float(words[2]), int(words[3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--presses", type=int, default=60)
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    bench = os.path.join(options.build, "bench", "snufflewick_bench")
    bare = os.path.join(options.build, "bench", "snufflewick_bare_loop")
    lag_tool = os.path.join(options.build, "bench", "snufflewick_key_lag")
    xserver = XServer("1024x768x24")
    starts, lags = [], []
    try:
        for renderer in RENDERERS:
            for what, command in (("game, mixer", [bench, "--startup-child", "mixer", "window"]),
                                  ("bare SDL 1.2 loop", [bare, "startup"])):
                print("starting %s, %s..." % (what, renderer), file=sys.stderr)
                starts.append((what, renderer, start_times(command, xserver, renderer, options.starts)))
        for limit in (0, 60):
            for what, command in (("game, stage 5", [bench, "--lag-child", str(limit)]),
                                  ("bare SDL 1.2 loop", [bare, "lag", str(limit)])):
                print("key to pixels, %s, frame_limit %d..." % (what, limit), file=sys.stderr)
                lags.append((what, limit, key_lag(lag_tool, command, xserver, options.presses)))
    finally:
        xserver.stop()
    print("| start-up in a window (median of %d) | renderer | first picture ms | prompt ms |" % options.starts)
    print("|---|---|---|---|")
    for what, renderer, (first, prompt) in starts:
        print("| %s | %s | %.1f | %s |" % (what, renderer, first, "-" if prompt is None else "%.1f" % prompt))
    print("\n| key to pixels (software renderer) | frame_limit | median ms | p95 ms | presses |")
    print("|---|---|---|---|---|")
    for what, limit, (median, p95, count) in lags:
        print("| %s | %d | %.2f | %.2f | %d |" % (what, limit, median, p95, count))
    prompt = [p for w, r, (f, p) in starts if w.startswith("game") and r == "software"][0]
    lag = [m for w, l, (m, p, c) in lags if w.startswith("game") and l == 60][0]
    print("\ntargets:")
    print("  start to prompt, software renderer  %6.1f ms (at most %.0f ms)  %s" % (
        prompt, MAX_PROMPT_MS, "met" if prompt <= MAX_PROMPT_MS else "MISSED"))
    print("  key to pixels at 60, median         %6.2f ms (at most %.0f ms)   %s" % (
        lag, MAX_LAG_MS, "met" if lag <= MAX_LAG_MS else "MISSED"))


if __name__ == "__main__":
    main()
