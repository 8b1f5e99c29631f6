#!/usr/bin/env bash
# make_demos.sh -- makes the menu's demos again: the bot's replays of a few stages from different scenes.
# Run after a change to the rules or the maps (the test PlayTest.EveryBundledDemoChecks says when).
set -euo pipefail
cd "$(dirname "$0")/.."
BOT="${BOT:-build/snufflewick-bot}"
rm -f data/demos/*.snreplay
mkdir -p data/demos
for stage in 2 7 14 23 35; do
  "$BOT" --stage "$stage" --difficulty normal --replay "data/demos/stage$(printf %02d "$stage").snreplay" > /dev/null
done
ls -l data/demos
