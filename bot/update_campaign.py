#!/usr/bin/env python3
"""Re-plays the campaign with the bot and writes what it found where it belongs.

    bot/update_campaign.py [--build build] [--jobs 6] [--set-bonus-seconds]

Writes the bot's table and its bonus-seconds proposal into docs/campaign.md
(between the "bot table" and "bot bonus" markers; the rest of the file is left
as it is). With --set-bonus-seconds it also sets the bonus seconds of stages 6
to 50 in their level files (playfield/levels/stageNN.level) to the proposal (stages 1 to 5 keep theirs),
then rebuilds the bot and plays the table again, so the points shown match.
"""
import argparse
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOC = ROOT / "docs" / "campaign.md"
LEVELS = ROOT / "playfield" / "levels"
FIRST_NEW_STAGE = 6


def run_bot(build, *args):
    command = [str(build / "snufflewick-bot"), *args]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode not in (0, 1):
        sys.exit("%s failed (%d): %s" % (" ".join(command), done.returncode, done.stderr))
    if done.returncode == 1:
        print("warning: the bot lost a stage:\n" + done.stdout, file=sys.stderr)
    return done.stdout


def replace_block(text, name, body):
    begin, end = "<!-- bot %s begin -->\n" % name, "<!-- bot %s end -->" % name
    if begin not in text or end not in text:
        sys.exit("docs/campaign.md has no %s markers" % name)
    head, rest = text.split(begin, 1)
    return head + begin + body + end + rest.split(end, 1)[1]


def proposals(bonus_table):
    found = {}
    for line in bonus_table.splitlines()[1:]:
        fields = line.split()
        if len(fields) == 7:
            found[int(fields[0])] = int(fields[6])
    return found


def set_bonus_seconds(found):
    for stage, seconds in sorted(found.items()):
        if stage < FIRST_NEW_STAGE:
            continue
        path = LEVELS / ("stage%02d.level" % stage)
        text, count = re.subn(r"(?m)^bonus \d+$", "bonus %d" % seconds, path.read_text())
        if count != 1:
            sys.exit("%s: no single bonus line" % path)
        path.write_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--jobs", default="6")
    parser.add_argument("--set-bonus-seconds", action="store_true")
    options = parser.parse_args()
    build = pathlib.Path(options.build)
    bonus = run_bot(build, "--all", "--bonus-seconds", "--jobs", options.jobs)
    if options.set_bonus_seconds:
        set_bonus_seconds(proposals(bonus))
        subprocess.run(["cmake", "--build", str(build), "-j" + options.jobs, "--target", "snufflewick-bot"],
                       check=True, stdout=subprocess.DEVNULL)
    table = run_bot(build, "--all", "--markdown", "--jobs", options.jobs)
    text = replace_block(DOC.read_text(), "table", table)
    text = replace_block(text, "bonus", "```\n" + bonus + "```\n")
    DOC.write_text(text)


if __name__ == "__main__":
    main()
