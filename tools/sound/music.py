# music.py -- renders every score in assets/sound/music/ to an Ogg Vorbis piece in data/sound/.
#
# score -> MIDI (score.py) -> fluidsynth with FluidR3_GM at 44.1 kHz -> sox resample to 22.05 kHz ->
# for a looping piece: cut at exactly the loop length and add the tail that rang on past it (reverb, releases) onto
# the start, so the end runs straight into the beginning; for a piece played once: trim the silence after it ->
# one gain for every piece (the same weighted RMS, peaks under -1 dBFS) -> oggenc with a fixed serial.

from pathlib import Path

import audio_tools as at
import score as sc

TARGET_RMS_DB = -19.0   # every piece sits at this weighted level
PEAK_LIMIT_DB = -1.0
TAIL_SECONDS = 5.0
QUALITY = 3


def piece_serial(name):
    return 7100 + sum(ord(c) * (i + 1) for i, c in enumerate(name)) % 9000


def build_piece(score_path, out_dir, work_dir, report):
    name = score_path.stem
    score = sc.parse_score(score_path.read_text())
    work = work_dir / name
    work.mkdir(parents=True, exist_ok=True)
    midi = work / "piece.mid"
    midi.write_bytes(sc.midi_bytes(score, TAIL_SECONDS))
    raw = work / "raw.wav"
    at.render_midi(midi, raw)
    resampled = work / "resampled.wav"
    at.sox(raw, resampled, "rate", "-v", at.RATE)
    shaped = work / "shaped.wav"
    if score.loop:
        length = int(round(score.seconds * at.RATE))
        body, tail = work / "body.wav", work / "tail.wav"
        at.sox(resampled, body, "trim", "0", f"{length}s")
        at.sox(resampled, tail, "trim", f"{length}s")
        at.sox("-m", "-v", "1", body, "-v", "1", tail, shaped)
    else:
        # Keep the last chord's ring, cut where it has died away, and ease the final few milliseconds out.
        at.sox(resampled, shaped, "reverse", "silence", "1", "0.02", "-62d", "reverse", "fade", "t", "0", "-0",
               "0.25")
    rms, peak, _ = at.stats(shaped)
    gain = TARGET_RMS_DB - rms
    if peak + gain > PEAK_LIMIT_DB:
        gain = PEAK_LIMIT_DB - peak
    final = work / "final.wav"
    at.sox(shaped, final, "vol", f"{gain:.3f}dB")
    out = out_dir / f"{name}.ogg"
    at.encode_ogg(final, out, piece_serial(name), score.title, QUALITY)
    f_rms, f_peak, f_len = at.stats(final)
    report.append(f"{name:16} {score.title:26} {f_len:6.1f} s  rms {f_rms:6.1f} dB  peak {f_peak:5.1f} dB"
                  f"{'  loop' if score.loop else ''}")


def build_all(repo, work_dir, only=None):
    report = []
    for path in sorted((repo / "assets/sound/music").glob("*.score")):
        if only and path.stem not in only:
            continue
        build_piece(path, repo / "data/sound", work_dir, report)
    return report
