# score.py -- reads a piece written in the game's score notation and writes it as a standard MIDI file.
#
# A score (assets/sound/music/*.score) is plain text:
#
#   title: Snufflewick Stomp          the piece's name (listed in the credits)
#   tempo: 120                        beats per minute
#   meter: 4                          beats per bar
#   swing: 0.2                        off-beat eighths (and sixteenths) come late by this part of a step
#   loop: yes                         a looping piece (the render wraps its tail into its start)
#
#   track lead: program 71, volume 100, pan 80, reverb 50, velocity 90, gate 0.9
#   track kit: drums, volume 100
#                                     track options: program (General MIDI instrument, or the drum kit of a
#                                     "drums" track), volume, pan, reverb, chorus (0-127), velocity (the base
#                                     loudness of its notes), gate (how much of each step a note sounds),
#                                     octave (shift every note), echo <beats> <level> <repeats> (repeated notes)
#
#   groove stomp: kick x . . . x . . . / clap . . x . . . x . / hat . x . x . x . x
#
#   section A:
#     chords: C | F G7 | Am | Dm7 G7
#     lead: e5 - g5 - c6 - g5 e5 | f5 - a5 - g5 - f5 d5 | ...
#     bass: ~C2 1 . 5 . 1 . 5 .
#     kit: stomp stomp stomp fill
#
#   section A2 < A                    a copy of A whose lines below replace A's
#     lead: ...
#
#   song: A A2 B A
#
# A "#" after a space or at the start of a line begins a comment. Bars are separated by "|". A bar's grid comes
# from its token count: eight tokens in a 4/4 bar are eighths, sixteen are sixteenths, twelve are triplets.
# A note token is a pitch ("c5", "f#4", "bb3"; c4 is middle C), several joined by "+" for a chord ("c4+e4+g4"),
# "-" holds the note before, "." is a rest; a trailing "!" accents a note, "?" softens it.
# The chords line gives each bar's chords, sharing the bar equally ("F G7" is two beats each in 4/4; "." keeps the
# chord before): a root with an optional shape (m 7 maj7 m7 dim dim7 aug sus4 sus2 6 m6 9 add9 m7b5 5) and an
# optional bass note ("F/Eb").
# A line whose first token starts with "~" is a chord pattern: "~C2" sets the lowest pitch, then each token names a
# tone of the current chord ("1" root -- or the bass note of a slash chord --, "3", "5", "7", "8" the root an
# octave up, "5_" the fifth below, "x" the whole chord in close position) or holds or rests as above; the pattern
# repeats over the section. A line with fewer bars than the section repeats. A line named "lead.2" is a second line
# for the track "lead". Drum lines name grooves, one per bar, repeating; a groove is one bar of rows "instrument
# pattern", "x" a hit, "X" an accent, "o" a ghost note (instrument names: the DRUMS table below).

import re
import struct

TICKS_PER_BEAT = 480

NOTE_BASE = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}

DRUMS = {
    "kick": 36, "kick2": 35, "rim": 37, "snare": 38, "clap": 39, "snare2": 40, "floortom": 41, "hat": 42,
    "lowtom": 45, "phat": 44, "ohat": 46, "midtom": 47, "hitom": 50, "crash": 49, "ride": 51, "china": 52,
    "bell": 53, "tamb": 54, "splash": 55, "cowbell": 56, "crash2": 57, "vibraslap": 58, "ride2": 59,
    "bongohi": 60, "bongolo": 61, "congamute": 62, "congahi": 63, "congalo": 64, "timbhi": 65, "timblo": 66,
    "agogohi": 67, "agogolo": 68, "cabasa": 69, "maracas": 70, "whistle": 71, "longwhistle": 72, "guiro": 73,
    "longguiro": 74, "claves": 75, "blockhi": 76, "blocklo": 77, "cuicamute": 78, "cuica": 79,
    "triangle": 81, "mutetriangle": 80, "shaker": 82, "jingle": 83, "belltree": 84, "castanets": 85,
    "surdomute": 86, "surdo": 87, "sticks": 31, "brush": 40,
}

CHORD_SHAPES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10),
    "dim": (0, 3, 6), "dim7": (0, 3, 6, 9), "aug": (0, 4, 8), "sus4": (0, 5, 7), "sus2": (0, 2, 7),
    "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "9": (0, 4, 7, 10, 14), "add9": (0, 4, 7, 14), "m7b5": (0, 3, 6, 10),
    "5": (0, 7),
}


class ScoreError(Exception):
    pass


def parse_pitch(text):
    m = re.fullmatch(r"([a-g])(#|b)?(-?\d)", text)
    if not m:
        raise ScoreError(f"not a pitch: {text!r}")
    value = NOTE_BASE[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + value


def parse_chord(text):
    m = re.fullmatch(r"([A-G])(#|b)?([a-z0-9]*)(?:/([A-G])(#|b)?)?", text)
    if not m or m.group(3) not in CHORD_SHAPES:
        raise ScoreError(f"not a chord: {text!r}")
    root = NOTE_BASE[m.group(1).lower()] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    bass = None
    if m.group(4):
        bass = NOTE_BASE[m.group(4).lower()] + {"#": 1, "b": -1, None: 0}[m.group(5)]
    return (root % 12, CHORD_SHAPES[m.group(3)], bass)


class Track:
    def __init__(self, name, options):
        self.name = name
        self.drums = False
        self.program = 0
        self.volume = 100
        self.pan = 64
        self.reverb = 40
        self.chorus = 0
        self.velocity = 90
        self.gate = 0.9
        self.octave = 0
        self.echo = None  # (delay in beats, level, repeats)
        for option in filter(None, (o.strip() for o in options.split(","))):
            words = option.split()
            key = words[0]
            if key == "drums":
                self.drums = True
            elif key == "echo":
                self.echo = (float(words[1]), float(words[2]), int(words[3]))
            elif key in ("program", "volume", "pan", "reverb", "chorus", "velocity", "octave"):
                setattr(self, key, int(words[1]))
            elif key == "gate":
                self.gate = float(words[1])
            else:
                raise ScoreError(f"track {name}: unknown option {key!r}")


class Score:
    def __init__(self):
        self.title = None
        self.tempo = 120.0
        self.meter = 4
        self.swing = 0.0
        self.loop = False
        self.tracks = {}
        self.grooves = {}
        self.sections = {}
        self.song = []

    @property
    def bar_seconds(self):
        return self.meter * 60.0 / self.tempo

    def section_bars(self, name):
        counts = [1]
        for key, bars in self.sections[name].items():
            track = self.tracks.get(key.split(".")[0])
            if track is not None and track.drums:
                counts.append(sum(len(tokens) for tokens in bars))
            else:
                counts.append(len(bars))
        return max(counts)

    def bars(self):
        return sum(self.section_bars(name) for name in self.song)

    @property
    def seconds(self):
        return self.bars() * self.bar_seconds


def split_bars(text):
    return [bar.split() for bar in text.strip().strip("|").split("|")]


def parse_score(text):
    score = Score()
    section = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = re.sub(r"(^|\s)#.*$", "", raw).rstrip()  # "#" starts a comment only after a space: f#4 is a pitch
        if not line.strip():
            continue
        try:
            key, _, value = line.strip().partition(":")
            if line.startswith((" ", "\t")):
                if section is None:
                    raise ScoreError("an indented line outside a section")
                section[key.strip()] = split_bars(value)
                continue
            section = None
            word = key.split()
            if word[0] == "title":
                score.title = value.strip()
            elif word[0] == "tempo":
                score.tempo = float(value)
            elif word[0] == "meter":
                score.meter = int(value)
            elif word[0] == "swing":
                score.swing = float(value)
            elif word[0] == "loop":
                score.loop = value.strip() == "yes"
            elif word[0] == "track":
                score.tracks[word[1]] = Track(word[1], value)
            elif word[0] == "groove":
                rows = []
                for row in value.split("/"):
                    parts = row.split()
                    if parts[0] not in DRUMS:
                        raise ScoreError(f"unknown drum {parts[0]!r}")
                    rows.append((DRUMS[parts[0]], parts[1:]))
                score.grooves[word[1]] = rows
            elif word[0] == "section":
                name = word[1]
                section = {}
                if len(word) == 4 and word[2] == "<":
                    section = {k: list(v) for k, v in score.sections[word[3]].items()}
                score.sections[name] = section
            elif word[0] == "song":
                score.song = value.split()
            else:
                raise ScoreError(f"unknown line {word[0]!r}")
        except (ScoreError, ValueError, KeyError, IndexError) as error:
            raise ScoreError(f"line {number}: {error}") from None
    if not score.title:
        raise ScoreError("the score has no title")
    for name in score.song:
        if name not in score.sections:
            raise ScoreError(f"song names an unknown section {name!r}")
    return score


def stable_jitter(*values):
    """A small repeatable variation (-1..1) so that repeated notes do not sound machine-stamped."""
    h = 2166136261
    for v in values:
        key = int(v) if isinstance(v, (int, float)) else sum(ord(c) << (i % 3 * 8) for i, c in enumerate(v))
        h = ((h ^ (key & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return ((h >> 8) % 2001) / 1000.0 - 1.0


def chord_tones(chord, low):
    root, shape, _ = chord
    base = low + ((root - low) % 12)
    return [base + interval for interval in shape]


def pattern_pitches(token, chord, low):
    root, shape, bass = chord
    tones = chord_tones(chord, low)
    if token == "x":
        # Close voicing from the lowest pitch up: rotate the chord so every tone sits at or above `low`.
        pitches = sorted(low + ((root + i - low) % 12) for i in shape[:4])
        return pitches
    if token == "1":
        return [low + ((bass - low) % 12)] if bass is not None else [tones[0]]
    if token == "8":
        return [tones[0] + 12]
    if token == "3":
        return [tones[1]]
    if token == "5":
        return [tones[2] if len(tones) > 2 else tones[1]]
    if token == "7":
        return [tones[3] if len(tones) > 3 else tones[0] + 12]
    if token == "5_":
        return [(tones[2] if len(tones) > 2 else tones[1]) - 12]
    raise ScoreError(f"not a chord-pattern token: {token!r}")


class Events:
    def __init__(self):
        self.notes = []  # (start tick, end tick, pitch, velocity)
        self.echoes = []  # the same, for a track's echo, which plays on a channel of its own

    def add(self, start, end, pitch, velocity, echo=False):
        if end > start and 0 <= pitch <= 127:
            note = (int(round(start)), int(round(end)), pitch, max(1, min(127, int(round(velocity)))))
            (self.echoes if echo else self.notes).append(note)


def bar_grid(score, tokens):
    steps = len(tokens)
    if steps == 0 or steps % score.meter:
        raise ScoreError(f"a bar of {steps} tokens does not fit {score.meter} beats")
    return steps // score.meter


def step_tick(score, bar_start, index, per_beat):
    step = TICKS_PER_BEAT / per_beat
    tick = bar_start + index * step
    if score.swing and per_beat in (2, 4) and index % 2 == 1:
        tick += score.swing * step
    return tick


def render_line(score, track, tokens_by_bar, first_bar, bar_count, chords_at, events, line_key):
    """Turns one section line (explicit notes or a chord pattern) into notes."""
    pattern_low = None
    if tokens_by_bar and tokens_by_bar[0] and tokens_by_bar[0][0].startswith("~"):
        pattern_low = parse_pitch(tokens_by_bar[0][0][1:].lower())
        tokens_by_bar = [list(bar) for bar in tokens_by_bar]
        tokens_by_bar[0] = tokens_by_bar[0][1:]
    held = []  # notes waiting for their end: [start, pitch, velocity, steps held, end tick]
    flat = []
    for b in range(bar_count):
        tokens = tokens_by_bar[b % len(tokens_by_bar)]
        per_beat = bar_grid(score, tokens)
        bar_start = (first_bar + b) * score.meter * TICKS_PER_BEAT
        for i, token in enumerate(tokens):
            flat.append((step_tick(score, bar_start, i, per_beat), bar_start + (i + 1) * TICKS_PER_BEAT / per_beat,
                         token, i, per_beat, first_bar + b))
    for start, step_end, token, index, per_beat, bar in flat:
        if token == "-":
            for note in held:
                note[4] = step_end
            continue
        for note in held:
            finish_note(score, track, events, note)
        held = []
        if token == ".":
            continue
        accent = 0
        while token and token[-1] in "!?":
            accent += 14 if token[-1] == "!" else -18
            token = token[:-1]
        if pattern_low is not None:
            pitches = pattern_pitches(token, chords_at(start), pattern_low)
        else:
            pitches = [parse_pitch(p.lower()) for p in token.split("+")]
        downbeat = 6 if index == 0 else (3 if index % per_beat == 0 else 0)
        velocity = track.velocity + accent + downbeat + 4 * stable_jitter(start, line_key)
        for pitch in pitches:
            held.append([start, pitch + 12 * track.octave, velocity, 1, step_end])
    for note in held:
        finish_note(score, track, events, note)


def finish_note(score, track, events, note):
    start, pitch, velocity, _, end = note
    length = (end - start) * track.gate
    # Players lean into high notes and never land exactly on the grid: a touch of both, the same every build.
    velocity += max(-6.0, min(6.0, (pitch - 67) * 0.25))
    start = max(0.0, start + 5 * stable_jitter(start, pitch, track.name))
    events.add(start, start + max(length, 30), pitch, velocity)
    if track.echo:
        delay, level, repeats = track.echo
        for r in range(1, repeats + 1):
            shift = delay * TICKS_PER_BEAT * r
            events.add(start + shift, start + shift + max(length, 30), pitch, velocity * level ** r, echo=True)


def render_drums(score, track, groove_names, first_bar, bar_count, events):
    for b in range(bar_count):
        name = groove_names[b % len(groove_names)]
        if name == ".":
            continue
        if name not in score.grooves:
            raise ScoreError(f"unknown groove {name!r}")
        bar_start = (first_bar + b) * score.meter * TICKS_PER_BEAT
        for pitch, hits in score.grooves[name]:
            per_beat = bar_grid(score, hits)
            for i, hit in enumerate(hits):
                if hit == ".":
                    continue
                level = {"x": 0, "X": 22, "o": -35}.get(hit)
                if level is None:
                    raise ScoreError(f"groove {name}: unknown hit {hit!r}")
                start = step_tick(score, bar_start, i, per_beat)
                velocity = track.velocity + level + 5 * stable_jitter(start, pitch)
                start = max(0.0, start + 2 * stable_jitter(pitch, start))
                events.add(start, start + TICKS_PER_BEAT / 4, pitch, velocity)


def build_events(score):
    per_track = {name: Events() for name in score.tracks}
    bar = 0
    for section_name in score.song:
        section = score.sections[section_name]
        bars = score.section_bars(section_name)
        chord_bars = section.get("chords", [["C"]])
        timeline = []  # (tick, chord)
        last = None
        for b in range(bars):
            tokens = chord_bars[b % len(chord_bars)]
            for i, token in enumerate(tokens):
                if token == ".":
                    continue
                last = parse_chord(token)
                timeline.append(((bar + b) * score.meter * TICKS_PER_BEAT
                                 + i * score.meter * TICKS_PER_BEAT / len(tokens), last))

        def chords_at(tick, timeline=timeline):
            current = timeline[0][1] if timeline else parse_chord("C")
            for t, chord in timeline:
                if t <= tick + 1:
                    current = chord
            return current

        for key, bars_tokens in section.items():
            if key == "chords":
                continue
            track_name = key.split(".")[0]  # "lead.2" adds a second line to the track "lead"
            if track_name not in score.tracks:
                raise ScoreError(f"section {section_name}: unknown track {track_name!r}")
            track = score.tracks[track_name]
            try:
                if track.drums:
                    names = [name for tokens in bars_tokens for name in tokens]
                    render_drums(score, track, names, bar, bars, per_track[track_name])
                else:
                    render_line(score, track, bars_tokens, bar, bars, chords_at, per_track[track_name], key)
            except ScoreError as error:
                raise ScoreError(f"section {section_name}, line {key}: {error}") from None
        bar += bars
    return per_track


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    events.sort(key=lambda e: (e[0], e[1]))
    data = bytearray()
    now = 0
    for tick, _, message in events:
        data += var_len(tick - now) + message
        now = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def without_overlaps(notes):
    """The notes with each one ended no later than the next start of the same pitch: on one channel a late
    note-off would silence the newer note."""
    result = []
    next_start = {}
    for start, end, pitch, velocity in sorted(notes, key=lambda n: -n[0]):
        end = min(end, next_start.get(pitch, end))
        next_start[pitch] = start
        if end > start:
            result.append((start, end, pitch, velocity))
    return result


def midi_bytes(score, tail_seconds):
    """The piece as a format-1 MIDI file; an empty end marker holds the file open tail_seconds after the last bar."""
    per_track = build_events(score)
    end_tick = score.bars() * score.meter * TICKS_PER_BEAT + int(tail_seconds * score.tempo / 60 * TICKS_PER_BEAT)
    tempo = int(round(60_000_000 / score.tempo))
    conductor = [(0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
                 (0, 1, bytes([0xFF, 0x58, 0x04, score.meter, 2, 24, 8])),
                 (end_tick, 9, b"\xff\x01\x04tail")]
    chunks = [track_chunk(conductor)]
    channels = iter([c for c in range(16) if c != 9])
    for name, track in score.tracks.items():
        parts = [(per_track[name].notes, track.pan)]
        if per_track[name].echoes:
            # The echo answers from the other side. On its own channel it never cuts short a held note of the
            # same pitch, as a repeated key on one channel would.
            parts.append((per_track[name].echoes, 128 - track.pan))
        for notes, pan in parts:
            channel = 9 if track.drums else next(channels)
            events = [(0, 0, bytes([0xB0 | channel, 0, 0])), (0, 0, bytes([0xB0 | channel, 32, 0])),
                      (0, 1, bytes([0xC0 | channel, track.program])),
                      (0, 2, bytes([0xB0 | channel, 7, track.volume])), (0, 2, bytes([0xB0 | channel, 10, pan])),
                      (0, 2, bytes([0xB0 | channel, 91, track.reverb])),
                      (0, 2, bytes([0xB0 | channel, 93, track.chorus]))]
            for start, end, pitch, velocity in without_overlaps(notes):
                events.append((start, 4, bytes([0x90 | channel, pitch, velocity])))
                events.append((end, 3, bytes([0x80 | channel, pitch, 0])))
            chunks.append(track_chunk(events))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TICKS_PER_BEAT)
    return header + b"".join(chunks)
