# effects.py -- synthesises every sound effect from the recipes in assets/sound/effects.txt.
#
# A recipe is a block headed "[sndName.ogg]" (or ".wav") followed by lines, each one layer or setting:
#
#   length 0.3                      seconds of output (the loop length for a loop)
#   loop yes                        a seamless loop: layers are rendered over three periods and the last is kept,
#                                   so echoes and filters ring across the join exactly as they would in play;
#                                   a loop's steady layers need attack 0 and release 0 and whole cycles per period
#   tone square f 440 to 880 at 0 dur 0.1 amp 0.5 attack 0.002 decay 0.05 sweep exp vib 6 0.02 duty 0.3
#                                   an oscillator (sine, square, saw, triangle, pulse) gliding from f to "to";
#                                   "decay" is the time the level takes to fall to a tenth, "fm ratio index" adds a
#                                   sine modulator, "vib rate depth" a vibrato (depth as a fraction of the pitch)
#   noise f 3000 to 500 q 2 at 0 dur 0.2 amp 0.4 attack 0.001 decay 0.1 mode band
#                                   white noise through a resonant filter (band, low or high) whose centre glides
#   echo 0.09 0.35                  delay in seconds and feedback, over the whole sound
#   drive 1.5                       soft saturation
#   lowpass 6000                    one-pole smoothing of the whole sound
#
# The synthesis is plain Python (standard library only); every random number comes from a generator seeded with
# the effect's name, so a rebuild gives the same samples.

import math
import re
import struct
import wave
import zlib

RATE = 22050


class Rng:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        # xorshift32: fast, repeatable, plenty random for noise.
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def parse_recipes(text):
    recipes = []
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        header = re.fullmatch(r"\[(snd\w+\.(ogg|wav))\]", line)
        if header:
            current = {"name": header.group(1), "length": None, "loop": False, "layers": [], "post": []}
            recipes.append(current)
            continue
        if current is None:
            raise ValueError(f"line {number}: a setting before the first [name]")
        words = line.split()
        kind = words[0]
        if kind == "length":
            current["length"] = float(words[1])
        elif kind == "loop":
            current["loop"] = words[1] == "yes"
        elif kind in ("tone", "noise"):
            current["layers"].append(parse_layer(kind, words[1:], number))
        elif kind in ("echo", "drive", "lowpass"):
            current["post"].append((kind, [float(w) for w in words[1:]]))
        else:
            raise ValueError(f"line {number}: unknown setting {kind!r}")
    for recipe in recipes:
        if recipe["length"] is None:
            raise ValueError(f"{recipe['name']}: no length")
    return recipes


LAYER_DEFAULTS = {"f": 440.0, "to": None, "at": 0.0, "dur": 0.1, "amp": 0.5, "attack": 0.002, "decay": None,
                  "sweep": "exp", "vib": (0.0, 0.0), "duty": 0.5, "fm": (0.0, 0.0), "q": 1.0, "mode": "band",
                  "release": 0.01}


def parse_layer(kind, words, number):
    layer = dict(LAYER_DEFAULTS)
    layer["kind"] = kind
    if kind == "tone":
        layer["wave"] = words.pop(0)
        if layer["wave"] not in ("sine", "square", "saw", "triangle", "pulse"):
            raise ValueError(f"line {number}: unknown wave {layer['wave']!r}")
    i = 0
    while i < len(words):
        key = words[i]
        if key in ("vib", "fm"):
            layer[key] = (float(words[i + 1]), float(words[i + 2]))
            i += 3
        elif key in ("sweep", "mode"):
            layer[key] = words[i + 1]
            i += 2
        elif key in LAYER_DEFAULTS:
            layer[key] = float(words[i + 1])
            i += 2
        else:
            raise ValueError(f"line {number}: unknown layer field {key!r}")
    if layer["to"] is None:
        layer["to"] = layer["f"]
    return layer


def envelope(t, layer):
    if t < layer["attack"]:
        return t / layer["attack"]
    level = 1.0
    if layer["decay"]:
        level = 10.0 ** (-(t - layer["attack"]) / layer["decay"])
    remaining = layer["dur"] - t
    if remaining < layer["release"]:
        level *= max(0.0, remaining / layer["release"])
    return level


def glide(t, layer):
    span = t / layer["dur"] if layer["dur"] else 0.0
    if layer["sweep"] == "exp":
        return layer["f"] * (layer["to"] / layer["f"]) ** span
    return layer["f"] + (layer["to"] - layer["f"]) * span


def poly_blep(t, dt):
    """The correction that takes the alias out of a hard step at phase 0 (polyBLEP)."""
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def oscillator(wave_name, phase, duty, dt, state):
    """One sample of a band-limited waveform; dt is the phase step per sample, state a per-layer list."""
    p = phase - math.floor(phase)
    dt = min(abs(dt), 0.5)
    if wave_name == "sine":
        return math.sin(2 * math.pi * p)
    if wave_name == "saw":
        return 2.0 * p - 1.0 - poly_blep(p, dt)
    width = 0.5 if wave_name in ("square", "triangle") else duty
    pulse = 1.0 if p < width else -1.0
    pulse += poly_blep(p, dt) - poly_blep((p - width) % 1.0, dt)
    if wave_name != "triangle":
        return pulse
    # A triangle is the integral of a square: integrate the clean square, leaking a little so it stays centred.
    state[0] = state[0] * (1.0 - 0.5 * dt) + 4.0 * dt * pulse
    return state[0]


def render_layer(layer, out, rng, offset=0, noise_table=None):
    start = int(round(layer["at"] * RATE)) + offset
    count = int(round(layer["dur"] * RATE))
    phase = 0.0
    mod_phase = 0.0
    low = band = 0.0
    osc_state = [-1.0]  # a triangle starts at its lowest point, where its square turns high
    vib_rate, vib_depth = layer["vib"]
    fm_ratio, fm_index = layer["fm"]
    for n in range(count):
        index = start + n
        if index >= len(out):
            break
        t = n / RATE
        freq = glide(t, layer)
        if vib_depth:
            freq *= 1.0 + vib_depth * math.sin(2 * math.pi * vib_rate * t)
        if layer["kind"] == "tone":
            step = freq / RATE
            if fm_index:
                mod_phase += freq * fm_ratio / RATE
                offset = fm_index * math.sin(2 * math.pi * mod_phase) / (2 * math.pi)
                step += fm_index * fm_ratio * step * math.cos(2 * math.pi * mod_phase)  # the bent phase's speed
                value = oscillator(layer["wave"], phase + offset, layer["duty"], step, osc_state)
            else:
                value = oscillator(layer["wave"], phase, layer["duty"], step, osc_state)
            phase += freq / RATE
        else:
            # Chamberlin state-variable filter on white noise.
            f = 2.0 * math.sin(math.pi * min(freq, RATE / 6.0) / RATE)
            damping = 1.0 / layer["q"]
            x = noise_table[n % len(noise_table)] if noise_table else rng.next()
            low += f * band
            high = x - low - damping * band
            band += f * high
            value = {"band": band, "low": low, "high": high}[layer["mode"]]
        out[index] += layer["amp"] * envelope(t, layer) * value


def post_process(samples, post):
    for kind, args in post:
        if kind == "echo":
            delay = int(round(args[0] * RATE))
            feedback = args[1]
            for i in range(delay, len(samples)):
                samples[i] += feedback * samples[i - delay]
        elif kind == "drive":
            amount = args[0]
            norm = math.tanh(amount)
            for i, v in enumerate(samples):
                samples[i] = math.tanh(amount * v) / norm
        elif kind == "lowpass":
            a = 1.0 - math.exp(-2 * math.pi * args[0] / RATE)
            y = 0.0
            for i, v in enumerate(samples):
                y += a * (v - y)
                samples[i] = y
    return samples


def synthesise(recipe):
    """The effect's samples as floats, not yet normalised."""
    length = int(round(recipe["length"] * RATE))
    rng = Rng(zlib.crc32(recipe["name"].encode()))
    if recipe["loop"]:
        # Three periods of the same layers, so everything that rings past the loop end is present at the last
        # period's start; keeping the last period gives a signal that repeats with no seam.
        buffer = [0.0] * (3 * length)
        for layer in recipe["layers"]:
            if layer["at"] == 0 and layer["dur"] >= recipe["length"] - 1e-9:
                # A steady layer runs unbroken through all three periods; its noise repeats every period.
                steady = dict(layer, dur=3 * recipe["length"])
                table = [rng.next() for _ in range(length)]
                render_layer(steady, buffer, rng, 0, table)
            else:
                for period in range(3):
                    render_layer(layer, buffer, Rng(zlib.crc32(recipe["name"].encode())), period * length)
        post_process(buffer, recipe["post"])
        period = buffer[2 * length:3 * length]
        # Any point of a seamless period can be its start: take the quietest pair of samples within the first
        # 20 ms, so the loop begins without a click when it starts from silence and the join never falls on one
        # of the waveform's own steep edges.
        start = min(range(1, min(length, RATE // 50)), key=lambda k: abs(period[k]) + abs(period[k - 1]))
        return period[start:] + period[:start]
    buffer = [0.0] * length
    for layer in recipe["layers"]:
        render_layer(layer, buffer, rng)
    post_process(buffer, recipe["post"])
    # Whatever still rings at the end (an echo, a long decay) is eased out rather than cut.
    fade = min(length, RATE * 3 // 100)
    for i in range(fade):
        buffer[length - 1 - i] *= (i / fade) ** 2
    return buffer


def soft_limit(samples, gain, ceiling):
    """Scales by gain; anything above half the ceiling is rounded off smoothly so that it never passes it."""
    knee = ceiling / 2
    room = ceiling - knee
    out = []
    for v in samples:
        y = v * gain
        a = abs(y)
        if a > knee:
            a = knee + room * math.tanh((a - knee) / room)
            y = a if y > 0 else -a
        out.append(y)
    return out


def write_wav(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples))
