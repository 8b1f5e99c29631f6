#!/usr/bin/env python3
# edit_map.py -- a stage's map with a column ruler and row numbers, for editing by hand, and back.
#
#   edit_map.py out 23 stage23.txt   writes the map of playfield/levels/stage23.level as 28 lines
#                                    |...| with a column ruler and row numbers
#   edit_map.py in 23 stage23.txt    puts the edited rows back into playfield/levels/stage23.level
#
# The level file itself can be edited just as well (docs/level-format.md); the
# ruler helps to find a column. Lines starting with '#' are ignored when the
# map is read back; the file's remarks and fields stay as they are. After
# putting a map back, run check_maps.py, then rebuild the game.

import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import mapgrid as mg  # noqa: E402

RULER = ["#" + "".join(str(c // 10) for c in range(mg.W)), "#" + "".join(str(c % 10) for c in range(mg.W))]


def take_out(n, path):
    grid = mg.read_level(mg.stage_path(n))[0]
    rows = ["|%s| %d" % ("".join(row), r) for r, row in enumerate(grid)]
    Path(path).write_text("\n".join(RULER + rows) + "\n")


def put_back(n, path):
    rows = []
    for line in Path(path).read_text().splitlines():
        if line.startswith("|"):
            row = line[1:line.index("|", 1)]
            if len(row) != mg.W:
                sys.exit("row %d has %d cells" % (len(rows), len(row)))
            rows.append(row)
    if len(rows) != mg.H:
        sys.exit("%d rows, not %d" % (len(rows), mg.H))
    mg.write_map(mg.stage_path(n), [list(row) for row in rows])


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("out", "in"):
        sys.exit("usage: edit_map.py out|in <stage> <file>")
    (take_out if sys.argv[1] == "out" else put_back)(int(sys.argv[2]), sys.argv[3])
