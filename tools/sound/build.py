# build.py -- rebuilds every sound effect and music piece in data/sound/, then writes the source manifest.
#
# Usage: tools/sound/build_sounds.sh [name ...]   (names such as sndTitle limit a run to those files while
# composing; the manifest is only written by a full build).
#
# The manifest (assets/sound/MANIFEST.sha256, "source|output <sha256>  <path>" lines) lets the test suite notice a
# source that changed without data/sound/ being rebuilt.

import array
import hashlib
import math
import re
import sys
import tempfile
import wave
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import audio_tools as at  # noqa: E402
import effects  # noqa: E402
import music  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
MANIFEST = REPO / "assets/sound/MANIFEST.sha256"
EFFECT_LOUDNESS_DB = -11.0   # every effect's loudest moment, well above the music's -19 dB average
EFFECT_PEAK_DB = -1.0
DECODED_PEAK_DB = -0.8   # an encoded effect, decoded again, stays under this
EFFECT_QUALITY = 4


def loudness(samples, work_dir):
    """The loudest 50 ms of the sound, weighted as the music is (tools/sound/audio_tools.py), in dB."""
    probe, weighted = work_dir / "probe.wav", work_dir / "probe-weighted.wav"
    effects.write_wav(probe, samples)
    at.sox(probe, weighted, "highpass", "60", "treble", "4", "1500")
    with wave.open(str(weighted)) as w:
        data = array.array("h", w.readframes(w.getnframes()))
    window, hop = effects.RATE // 20, effects.RATE // 200
    best = 0.0
    for start in range(0, max(1, len(data) - window + 1), hop):
        chunk = data[start:start + window]
        best = max(best, sum(v * v for v in chunk) / window)
    return 10 * math.log10(best / 32768.0 ** 2) if best else -200.0


def decoded_peak_db(path):
    out = at.sox(path, "-n", "stats")
    return float(re.search(r"Pk lev dB\s+(-?[\d.]+)", out).group(1))


def build_effects(work_dir, only, report):
    recipes = effects.parse_recipes((REPO / "assets/sound/effects.txt").read_text())
    ceiling = 10 ** (EFFECT_PEAK_DB / 20)
    for recipe in recipes:
        stem = recipe["name"].rsplit(".", 1)[0]
        if only and stem not in only:
            continue
        samples = effects.synthesise(recipe)
        peak = max(abs(v) for v in samples)
        if peak == 0.0:
            raise RuntimeError(f"{recipe['name']} is silent")
        samples = [v * ceiling / peak for v in samples]
        # Bring the sound to the common level. A sound whose peaks stand far above its body would come out too
        # quiet; up to 6 dB of its peaks are rounded off instead.
        gain_db = min(EFFECT_LOUDNESS_DB - loudness(samples, work_dir), 4.0)
        samples = effects.soft_limit(samples, 10 ** (gain_db / 20), ceiling)
        out = REPO / "data/sound" / recipe["name"]
        if out.suffix == ".wav":
            effects.write_wav(out, samples)
        else:
            wav = work_dir / f"{stem}.wav"
            effects.write_wav(wav, samples)
            at.encode_ogg(wav, out, music.piece_serial(stem), stem, EFFECT_QUALITY)
            # The codec can overshoot a sharp peak; if the decoded sound comes near full scale, encode it again
            # a little lower.
            overshoot = decoded_peak_db(out) - DECODED_PEAK_DB
            if overshoot > 0:
                samples = [v * 10 ** (-overshoot / 20) for v in samples]
                effects.write_wav(wav, samples)
                at.encode_ogg(wav, out, music.piece_serial(stem), stem, EFFECT_QUALITY)
        level = loudness(samples, work_dir)
        report.append(f"{recipe['name']:22} {len(samples) / effects.RATE:5.2f} s  loudest 50 ms {level:6.1f} dB"
                      f"  peak {20 * math.log10(max(abs(v) for v in samples)):5.1f} dB"
                      f"{'  loop' if recipe['loop'] else ''}")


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
