#!/usr/bin/python3
# campaign_curve.py -- the campaign's difficulty curve as players with human hands meet it.
#
#   bench/campaign_curve.py [--bot build/snufflewick-bot] [--jobs 6] [--out docs]
#   bench/campaign_curve.py --from build/campaign-curve/runs.txt     (table and plot again, no play)
#   bench/campaign_curve.py --from ... --propose-bonus               (bonus seconds from the 300 ms Normal runs)
#   bench/campaign_curve.py --from ... --set-bonus                   (... written into the stages' level files)
#
# Plays every stage with snufflewick-bot's human hands (--reaction) for four
# players: 200 and 300 ms on Easy and Normal, each at four frame lengths x
# three seeds of the hand (twelve runs a stage), plus twelve whole games from
# stage 1 per player (--campaign: lives and score carried over). At most
# --jobs bot processes run at once. Writes the raw lines (--runs), the table
# <out>/campaign-curve.md and the plot <out>/campaign-curve.png.

import argparse
import concurrent.futures
import re
import statistics
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.dont_write_bytecode = True
sys.path.insert(0, str(REPO / "tools/campaign"))

PLAYERS = [("easy", 200), ("easy", 300), ("normal", 200), ("normal", 300)]
FRAMES = (10, 16, 25, 33)
SEEDS = (1, 2, 3)
LAST_STAGE = 50
SECTIONS = ["Farmer's Ranch", "African Planes", "Amazon Jungle", "Egypt", "Winter Village", "Underwater",
            "New York", "Cave", "Mars", "Ant Base"]
CHUNK = 10  # stages per bot process


def player_name(difficulty, reaction):
    return "%s %d ms" % (difficulty.capitalize(), reaction)


def section_of(stage):
    return (stage - 1) // 5 + 1


def commands(bot, first, last, players, whole_games):
    for difficulty, reaction in players:
        for frame in FRAMES:
            for seed in SEEDS:
                hand = ["--difficulty", difficulty, "--reaction", str(reaction), "--frame-ms", str(frame),
                        "--seed", str(seed)]
                if whole_games:
                    yield ("campaign", [bot, "--stage", str(first), "--campaign"] + hand)
                for a in range(first, last + 1, CHUNK):
                    yield ("stage", [bot, "--stage", "%d-%d" % (a, min(last, a + CHUNK - 1))] + hand)


def run(job):
    kind, argv = job
    out = subprocess.run(argv, capture_output=True, text=True, cwd=REPO / "data")
    if out.returncode not in (0, 1):
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), out.returncode, out.stderr.strip()))
    tag = "%s frame=%s seed=%s" % (kind, argv[argv.index("--frame-ms") + 1], argv[argv.index("--seed") + 1])
    return [tag + " " + line for line in out.stdout.splitlines() if line.startswith("run ")]


def play(bot, jobs, first, last, players, whole_games):
    lines = []
    job_list = list(commands(bot, first, last, players, whole_games))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for done, result in enumerate(pool.map(run, job_list), 1):
            lines += result
            if done % 20 == 0:
                print("  %d of %d bot processes done" % (done, len(job_list)), file=sys.stderr)
    return lines


def parse(lines):
    """Each line as a dict; kind is stage or campaign, game names one whole game."""
    rows = []
    for line in lines:
        words = line.split()
        row = {"kind": words[0]}
        for w in words[1:]:
            if "=" in w:
                k, v = w.split("=", 1)
                row[k] = v if k == "difficulty" else float(v) if "." in v else int(v)
        row["game"] = (row["difficulty"], row["reaction"], row["frame"], row["seed"])
        rows.append(row)
    return rows


def stage_stats(rows):
    """(difficulty, reaction, stage) -> wins, runs, lives lost per attempt, median time of the wins, bonus beaten share."""
    groups = {}
    for r in rows:
        if r["kind"] == "stage":
            groups.setdefault((r["difficulty"], r["reaction"], r["stage"]), []).append(r)
    stats = {}
    for key, runs in groups.items():
        wins = [r for r in runs if r["won"]]
        stats[key] = dict(
            runs=len(runs), wins=len(wins), lost=sum(r["lost"] for r in runs) / len(runs),
            time=statistics.median(r["time"] for r in wins) if wins else None,
            beaten=sum(1 for r in wins if r["left"] > 0) / len(runs), bonus=runs[0]["bonus"],
            times=sorted(r["time"] if r["won"] else float("inf") for r in runs))
    return stats


def campaign_stats(rows):
    """(difficulty, reaction) -> list of whole games, each a list of its stage rows in order."""
    games = {}
    for r in rows:
        if r["kind"] == "campaign":
            games.setdefault(r["game"], []).append(r)
    out = {}
    for game, stages in sorted(games.items()):
        out.setdefault(game[:2], []).append(sorted(stages, key=lambda r: r["stage"]))
    return out


def section_end_lives(games, section):
    """Lives at the end of the section's last stage in each game that won it (None for a game that did not)."""
    last = section * 5
    out = []
    for g in games:
        row = next((r for r in g if r["stage"] == last and r["won"]), None)
        out.append(row["lives"] if row else None)
    return out


def fmt(v, pattern="%.1f"):
    return "-" if v is None else pattern % v


def table(stats, games, stages):
    names = [player_name(d, t) for d, t in PLAYERS]
    out = ["# The campaign curve, measured", "",
           "Written by `bench/campaign_curve.py` from a fresh run of `snufflewick-bot` with human hands (see "
           "[campaign.md](campaign.md)): %d runs a stage per player (frames of %s ms x hand seeds %s). "
           "Per player: wins of the runs, lives lost per attempt (each run is one attempt at the stage with the "
           "difficulty's starting lives), the median play time of the won runs, and the share of runs that won "
           "with bonus seconds left."
           % (len(FRAMES) * len(SEEDS), ", ".join(map(str, FRAMES)), ", ".join(map(str, SEEDS))), "",
           "![The curve](campaign-curve.png)", "", "## By section", ""]
    head = "| section | " + " | ".join("%s: wins, lost/attempt, time (s), beaten" % n for n in names) + " |"
    out += [head, "|---|" + "---|" * len(names)]
    for sec in range(1, 11):
        cells = []
        for d, t in PLAYERS:
            st = [stats[(d, t, n)] for n in stages if section_of(n) == sec and (d, t, n) in stats]
            if not st:
                cells.append("-")
                continue
            wins = sum(s["wins"] for s in st)
            runs = sum(s["runs"] for s in st)
            times = [s["time"] for s in st if s["time"] is not None]
            cells.append("%d/%d, %.2f, %s, %.0f%%" % (
                wins, runs, sum(s["lost"] for s in st) / len(st), fmt(statistics.mean(times) if times else None),
                100 * sum(s["beaten"] for s in st) / len(st)))
        out.append("| %d %s | %s |" % (sec, SECTIONS[sec - 1], " | ".join(cells)))
    out += ["", "## Whole games from stage 1", "",
            "Twelve games per player from stage 1 to the last stage or the last life. Per section: the games "
            "that cleared it, and the lives at its end (median, lowest-highest, of the games that cleared it).", ""]
    out += ["| section | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
    for sec in range(1, 11):
        cells = []
        for d, t in PLAYERS:
            lives = [v for v in section_end_lives(games.get((d, t), []), sec) if v is not None]
            n = len(games.get((d, t), []))
            cells.append("%d/%d cleared%s" % (len(lives), n, ", %s lives (%d-%d)" % (
                fmt(statistics.median(lives), "%g"), min(lives), max(lives)) if lives else ""))
        out.append("| %d %s | %s |" % (sec, SECTIONS[sec - 1], " | ".join(cells)))
    out += ["", "## By stage", ""]
    out += ["| stage | bonus s | " + " | ".join(names) + " |", "|---|---|" + "---|" * len(names)]
    for n in stages:
        cells = []
        bonus = None
        for d, t in PLAYERS:
            s = stats.get((d, t, n))
            if not s:
                cells.append("-")
                continue
            bonus = s["bonus"]
            cells.append("%d/%d, %.2f, %s, %.0f%%" % (s["wins"], s["runs"], s["lost"], fmt(s["time"]),
                                                      100 * s["beaten"]))
        out.append("| %d | %s | %s |" % (n, fmt(bonus, "%d"), " | ".join(cells)))
    return "\n".join(out) + "\n"


def plot(stats, stages, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(14, 8.5), sharex=True)
    colours = {("easy", 200): "#6aa84f", ("easy", 300): "#274e13", ("normal", 200): "#e69138",
               ("normal", 300): "#990000"}
    for ax in (top, bottom):
        for sec in range(1, 11):
            if sec % 2 == 0:
                ax.axvspan(sec * 5 - 4.5, sec * 5 + 0.5, color="#eeeeee", zorder=0)
        ax.grid(axis="y", color="#dddddd", zorder=0)
    for sec in range(1, 11):
        top.text(sec * 5 - 2, 1.0, SECTIONS[sec - 1], ha="center", va="bottom", fontsize=8,
                 transform=top.get_xaxis_transform())
    for d, t in PLAYERS:
        xs = [n for n in stages if (d, t, n) in stats]
        if not xs:
            continue
        top.plot(xs, [stats[(d, t, n)]["lost"] for n in xs], marker="o", ms=3, lw=1.2, color=colours[(d, t)],
                 label=player_name(d, t))
        won = [n for n in xs if stats[(d, t, n)]["time"] is not None]
        bottom.plot(won, [stats[(d, t, n)]["time"] for n in won], marker="o", ms=3, lw=1.2,
                    color=colours[(d, t)], label=player_name(d, t) + ": median time")
    bonus_xs = [n for n in stages if ("normal", 300, n) in stats]
    bottom.bar(bonus_xs, [stats[("normal", 300, n)]["bonus"] for n in bonus_xs], width=0.7, color="#9fc5e8",
               zorder=1, label="bonus seconds")
    top.axhline(1.5, color="#990000", lw=0.8, ls="--")
    top.set_ylabel("lives lost per attempt")
    bottom.set_ylabel("seconds")
    bottom.set_xlabel("stage")
    bottom.set_xticks(range(1, LAST_STAGE + 1, 1 if len(stages) <= 25 else 2))
    top.legend(loc="upper left", fontsize=8)
    bottom.legend(loc="upper left", fontsize=8)
    top.set_title("Snufflewick's campaign played with human hands (%d runs a stage per player)"
                  % (len(FRAMES) * len(SEEDS)), pad=16)
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def propose_bonus(stats, stages):
    """Record seconds that about half the 300 ms Normal runs beat: a run keeps bonus seconds when its time is
    within the record's value, so the value is the time of the middle run (lost runs count as slowest)."""
    out = {}
    for n in stages:
        s = stats.get(("normal", 300, n))
        if n < 6 or not s:
            continue
        times = s["times"]
        middle = times[len(times) // 2 - 1] if len(times) % 2 == 0 else times[len(times) // 2]
        if middle == float("inf"):
            middle = max([t for t in times if t != float("inf")], default=60.0)
        out[n] = max(12, int(middle + 0.999))
    return out


def main():
    ap = argparse.ArgumentParser(description="The campaign curve as players with human hands meet it.")
    ap.add_argument("--bot", default=str(REPO / "build/snufflewick-bot"))
    ap.add_argument("--jobs", type=int, default=6, help="bot processes at once (at most 6 on a shared machine)")
    ap.add_argument("--stages", default="1-%d" % LAST_STAGE, help="first-last")
    ap.add_argument("--runs", default=str(REPO / "build/campaign-curve/runs.txt"), help="raw lines written here")
    ap.add_argument("--from", dest="source", help="read the raw lines from this file instead of playing")
    ap.add_argument("--out", default=str(REPO / "docs"))
    ap.add_argument("--players", default=",".join("%s:%d" % p for p in PLAYERS),
                    help="difficulty:reaction,... (while tuning: fewer players)")
    ap.add_argument("--no-games", action="store_true", help="no whole games, only the stage runs")
    ap.add_argument("--propose-bonus", action="store_true", help="print stage and record seconds for 6-50")
    ap.add_argument("--set-bonus", action="store_true",
                    help="write those seconds into playfield/levels/stageNN.level (stages 6-50)")
    args = ap.parse_args()
    first, last = (int(x) for x in args.stages.split("-"))
    if args.source:
        lines = Path(args.source).read_text().splitlines()
    else:
        players = [(d, int(t)) for d, t in (p.split(":") for p in args.players.split(","))]
        lines = play(args.bot, max(1, min(args.jobs, 6)), first, last, players, not args.no_games)
        Path(args.runs).parent.mkdir(parents=True, exist_ok=True)
        Path(args.runs).write_text("\n".join(lines) + "\n")
    rows = parse(lines)
    stats = stage_stats(rows)
    stages = sorted({k[2] for k in stats})
    if args.propose_bonus or args.set_bonus:
        import mapgrid
        for n, seconds in propose_bonus(stats, stages).items():
            print(n, seconds)
            if args.set_bonus:
                path = mapgrid.stage_path(n)
                text, found = re.subn(r"(?m)^bonus \d+$", "bonus %d" % seconds, path.read_text())
                if found != 1:
                    sys.exit("%s: no single bonus line" % path)
                path.write_text(text)
        return 0
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "campaign-curve.md").write_text(table(stats, campaign_stats(rows), stages))
    plot(stats, stages, out / "campaign-curve.png")
    print("wrote %s and %s" % (out / "campaign-curve.md", out / "campaign-curve.png"), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
