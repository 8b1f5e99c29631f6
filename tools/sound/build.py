# build.py -- rebuilds every sound effect and music piece in data/sound/, then writes the source manifest.
#
# Usage: tools/sound/build_sounds.sh [name ...]   (names such as sndTitle limit a run to those files while
# composing; the manifest is only written by a full build).
#
# The manifest (assets/sound/MANIFEST.sha256, "source|output <sha256>  <path>" lines) lets the test suite notice a
# source that changed without data/sound/ being rebuilt.

import hashlib
import math
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import audio_tools as at  # noqa: E402
import effects  # noqa: E402
import music  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
MANIFEST = REPO / "assets/sound/MANIFEST.sha256"
EFFECT_RMS_DB = -13.0   # every effect sits at this level while it sounds, well above the music's -19 dB
EFFECT_PEAK_DB = -1.0
EFFECT_QUALITY = 4


def build_effects(work_dir, only, report):
    recipes = effects.parse_recipes((REPO / "assets/sound/effects.txt").read_text())
    for recipe in recipes:
        stem = recipe["name"].rsplit(".", 1)[0]
        if only and stem not in only:
            continue
        samples = effects.synthesise(recipe)
        rms = effects.rms_active(samples)
        peak = max(abs(v) for v in samples)
        if rms == 0.0:
            raise RuntimeError(f"{recipe['name']} is silent")
        gain = 10 ** (EFFECT_RMS_DB / 20) / rms
        gain = min(gain, 10 ** (EFFECT_PEAK_DB / 20) / peak)
        samples = [v * gain for v in samples]
        out = REPO / "data/sound" / recipe["name"]
        if out.suffix == ".wav":
            effects.write_wav(out, samples)
        else:
            wav = work_dir / f"{stem}.wav"
            effects.write_wav(wav, samples)
            at.encode_ogg(wav, out, music.piece_serial(stem), stem, EFFECT_QUALITY)
        report.append(f"{recipe['name']:22} {len(samples) / effects.RATE:5.2f} s  rms {20 * math.log10(rms * gain):6.1f}"
                      f" dB  peak {20 * math.log10(peak * gain):5.1f} dB{'  loop' if recipe['loop'] else ''}")


def sha256_file(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def write_manifest():
    sources = sorted([p for p in (REPO / "assets/sound").rglob("*") if p.is_file() and p != MANIFEST]
                     + [p for p in (REPO / "tools/sound").rglob("*")
                        if p.is_file() and "__pycache__" not in p.parts])
    outputs = sorted((REPO / "data/sound").glob("snd*"))
    lines = ["# Hashes of the sound sources and of what tools/sound/build_sounds.sh made from them."]
    for section, files in (("source", sources), ("output", outputs)):
        for path in files:
            lines.append(f"{section} {sha256_file(path)}  {path.relative_to(REPO).as_posix()}")
    MANIFEST.write_text("\n".join(lines) + "\n")


def main(argv):
    only = set(argv)
    (REPO / "data/sound").mkdir(parents=True, exist_ok=True)
    report = []
    with tempfile.TemporaryDirectory(prefix="snufflewick-sound-") as tmp:
        work = Path(tmp)
        build_effects(work, only, report)
        report += music.build_all(REPO, work, only)
    print("\n".join(report))
    if not only:
        write_manifest()


if __name__ == "__main__":
    main(sys.argv[1:])
