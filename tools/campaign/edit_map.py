#!/usr/bin/env python3
# edit_map.py -- takes a stage's map out of the level table for editing by hand, and puts it back.
#
#   edit_map.py out 23 stage23.txt   writes the map as 28 lines |...| with a column ruler
#   edit_map.py in 23 stage23.txt    puts the edited lines back into playfield/level_table.cpp
#
# The bars mark the ends of a row (rows may end in spaces); the ruler lines
# starting with '#' are ignored when the map is read back. After putting a map
# back, run check_maps.py.

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import mapgrid as mg  # noqa: E402

RULER = ["#" + "".join(str(c // 10) for c in range(mg.W)), "#" + "".join(str(c % 10) for c in range(mg.W))]


def array_pattern(n):
    return re.compile(r'(constexpr char kStage%dMap\[\] =\n)((?:    "[^"]*"\n?)+);' % n)


def take_out(n, path):
    named = mg.read_level_table()[0]
    text = named["kStage%dMap" % n]
    rows = ["|%s| %d" % (text[r * mg.W:(r + 1) * mg.W], r) for r in range(mg.H)]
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
    source = mg.LEVEL_TABLE.read_text()
    body = "\n".join('    "%s"' % row for row in rows)
    new, found = array_pattern(n).subn(lambda m: m.group(1) + body + ";", source)
    if found != 1:
        sys.exit("no map of stage %d in the level table" % n)
    mg.LEVEL_TABLE.write_text(new)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("out", "in"):
        sys.exit("usage: edit_map.py out|in <stage> <file>")
    (take_out if sys.argv[1] == "out" else put_back)(int(sys.argv[2]), sys.argv[3])
