#!/usr/bin/env python3
"""Re-plays the campaign with the precise bot and writes its table into docs/campaign.md.

    bot/update_campaign.py [--build build] [--jobs 6]

Writes the table of `snufflewick-bot --all --markdown` between the "bot table"
markers of docs/campaign.md; the rest of the file is left as it is. The stages'
bonus seconds come from the human-handed runs (bench/campaign_curve.py
--set-bonus), not from the precise bot.
"""
import argparse
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOC = ROOT / "docs" / "campaign.md"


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--jobs", default="6")
    options = parser.parse_args()
    table = run_bot(pathlib.Path(options.build), "--all", "--markdown", "--jobs", options.jobs)
    DOC.write_text(replace_block(DOC.read_text(), "table", table))


if __name__ == "__main__":
    main()
