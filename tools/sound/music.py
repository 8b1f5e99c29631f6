# music.py -- renders every score in assets/sound/music/ to an Ogg Vorbis piece in data/sound/.
#
# score -> MIDI (score.py) -> fluidsynth with FluidR3_GM at 44.1 kHz -> sox resample to 22.05 kHz ->
# for a looping piece: cut at exactly the loop length and add the tail that rang on past it (reverb, releases) onto
# the start, so the end runs straight into the beginning; for a piece played once: trim the silence after it ->
# one gain for every piece (the same weighted RMS) with a gentle limiter on the few loud hits, peaks under
# -1.5 dBFS -> oggenc with a fixed serial (checked once more after decoding).

import audio_tools as at
import score as sc

TARGET_RMS_DB = -19.0   # every piece sits at this weighted level
PEAK_LIMIT_DB = -1.5   # leaves room for the codec's small overshoot
DECODED_PEAK_DB = -0.8  # a piece, decoded again, stays under this
TAIL_SECONDS = 5.0
QUALITY = 3


def piece_serial(name):
    """The Ogg stream serial of a file: fixed per name, so a rebuild gives the same bytes."""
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
    # One gain brings the piece to the common level; a gentle peak limiter (2 ms look-ahead) keeps the few loud
    # hits under full scale. Both act before the loop is cut, so the join is made from the final sound.
    loop_length = int(round(score.seconds * at.RATE))
    rms, peak, _ = at.stats(resampled, "trim", "0", f"{loop_length}s")
    gain = TARGET_RMS_DB - rms
    first = min(gain, -0.1 - peak)   # sox works in fixed point: nothing may pass full scale on the way
    rest = gain - first
    # Unity gain (after `rest`) up to -10 dB out, then 2:1 to -5 dB, then 3.3:1 flattening out at -2 dB.
    points = [(-10 - rest, -10.0), (-rest, -5.0)]
    points += [(0.0, -5.0 + 0.3 * rest)] if rest <= 10 else [(10 - rest, -2.0), (0.0, -2.0)]
    curve = "6:" + ",".join(f"{x:.2f},{y:.2f}" for x, y in points if x < 0 or (x, y) == points[-1])
    levelled = work / "levelled.wav"
    at.sox(resampled, levelled, "vol", f"{first:.3f}dB", "compand", "0.0005,0.15", curve, "0", "-90", "0.003")
    shaped = work / "shaped.wav"
    if score.loop:
        body, tail = work / "body.wav", work / "tail.wav"
        at.sox(levelled, body, "trim", "0", f"{loop_length}s")
        at.sox(levelled, tail, "trim", f"{loop_length}s")
        at.sox("-m", "-v", "1", body, "-v", "1", tail, shaped)
    else:
        # Keep the last chord's ring, cut where it has died away, and ease the final few milliseconds out.
        trimmed = work / "trimmed.wav"
        at.sox(levelled, trimmed, "reverse", "silence", "1", "0.02", "-62d", "reverse")
        at.sox(trimmed, shaped, "fade", "t", "0", "-0", "0.25")
    _, peak, _ = at.stats(shaped)
    final = work / "final.wav"
    at.sox(shaped, final, "vol", f"{min(0.0, PEAK_LIMIT_DB - peak):.3f}dB")
    out = out_dir / f"{name}.ogg"
    at.encode_ogg(final, out, piece_serial(name), score.title, QUALITY)
    overshoot = at.stats(out)[1] - DECODED_PEAK_DB
    if overshoot > 0:
        # The codec rounded a peak up towards full scale: encode once more, that much lower.
        lowered = work / "lowered.wav"
        at.sox(final, lowered, "vol", f"{-overshoot:.3f}dB")
        lowered.replace(final)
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
