# audio_tools.py -- the outside programs the sound build drives (fluidsynth, sox, oggenc) and level measurement.

import re
import subprocess
from pathlib import Path

SOUNDFONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 22050          # the game opens the mixer at 22050 Hz
RENDER_RATE = 44100   # instruments are rendered at twice that, then resampled cleanly
ARTIST = "The Snufflewick developers"


def run(*args):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout + result.stderr


def sox(*args):
    # -R: repeatable (fixed seeds, no time stamps); -D: no dither, so a rebuild gives the same bytes.
    return run("sox", "-R", "-D", "-V1", *args)


def render_midi(midi_path, wav_path):
    run("fluidsynth", "-n", "-i", "-q", "-R", "1", "-C", "1", "-g", "0.2", "-r", RENDER_RATE, "-O", "float",
        "-T", "wav", "-F", wav_path, SOUNDFONT, midi_path)


def stats(wav_path, *effects):
    """(weighted RMS dB, peak dB, length in seconds) of a file. The RMS, over both channels, is weighted roughly
    as the ear hears loudness: the deepest bass counts less and the presence range above 1.5 kHz more."""
    out = sox(wav_path, "-n", *effects, "highpass", "60", "treble", "4", "1500", "stats")
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", out).group(1).replace("-inf", "-200"))
    peak_out = sox(wav_path, "-n", *effects, "stats")
    peak = float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", peak_out).group(1).replace("-inf", "-200"))
    length = float(re.search(r"Length s\s+([\d.]+)", peak_out).group(1))
    return rms, peak, length


def encode_ogg(wav_path, ogg_path, serial, title, quality):
    # A fixed stream serial and fixed comments: the same input always gives the same bytes.
    run("oggenc", "-Q", "-q", quality, "--serial", serial, "-t", title, "-a", ARTIST, "-o", ogg_path, wav_path)
