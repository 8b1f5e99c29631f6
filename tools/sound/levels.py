# levels.py -- prints how loud each sound in data/sound/ is, for checking a build by eye.
#
# Usage: /usr/bin/python3 tools/sound/levels.py [name ...]
# For each file: length, overall RMS and peak, the RMS of every two-second stretch (music) as a bar of digits
# (each digit is 3 dB, 9 = within 3 dB of full scale; both channels), and for loops the step across the join
# (last frame to first) beside the largest step found anywhere inside the file.

import array
import math
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
LOOPS = {"sndTitle", "sndSceneBonus", "sndWinGame", "sndLoseGame", "sndDrillMid", "sndBonusPause"}
LOOPS |= {f"sndScene{n}" for n in range(1, 11)}


def decode(path):
    raw = subprocess.run(["sox", str(path), "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-r", "22050", "-"],
                         capture_output=True, check=True).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    return samples


def db(value):
    return 20 * math.log10(value / 32768) if value > 0 else -120.0


def describe(path):
    s = decode(path)
    rms = math.sqrt(sum(v * v for v in s) / len(s))
    peak = max(abs(v) for v in s)
    frames = len(s) // 2
    line = f"{path.name:22} {frames / 22050:6.2f} s  rms {db(rms):6.1f}  peak {db(peak):5.1f}"
    if frames > 22050 * 8:
        window = 2 * 44100
        profile = ""
        for i in range(0, len(s) - window + 1, window):
            w = s[i:i + window]
            level = db(math.sqrt(sum(v * v for v in w) / window))
            profile += str(max(0, min(9, int((level + 30) / 3))))
        line += "  " + profile
    if path.stem in LOOPS:
        inside = max(abs(s[i + 2] - s[i]) for i in range(len(s) - 2))
        join = max(abs(s[0] - s[-2]), abs(s[1] - s[-1]))
        line += f"  join {join} (largest step inside {inside})"
    return line


def main(names):
    for path in sorted((REPO / "data/sound").glob("snd*")):
        if names and path.stem not in names:
            continue
        print(describe(path))


if __name__ == "__main__":
    main(set(sys.argv[1:]))
