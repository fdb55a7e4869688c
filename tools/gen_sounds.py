#!/usr/bin/env python3
"""Writes the game's sound patches (content/sounds/*.json).

The JSON files are the content and are committed; this script is only how we
compose them, so a tweak here is followed by a re-run and a look at the diff.
Nothing here runs at build time.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "sounds")

NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def hz(name):
    """'A4' -> 440.0, 'C#5' -> 554.37."""
    pitch, octave = name[:-1], int(name[-1])
    midi = NAMES.index(pitch) + 12 * (octave + 1)
    return round(440.0 * 2 ** ((midi - 69) / 12.0), 2)


def note(t, dur, wave, **kw):
    n = {"t": round(t, 4), "dur": round(dur, 4), "wave": wave}
    for key, value in kw.items():
        n[key] = round(value, 4) if isinstance(value, float) else value
    return n


def click():
    # A soft wooden tick: a falling sine body and a breath of filtered noise
    # on the front edge so it reads as a touch, not a beep.
    return {"format": 1, "volume": 0.7, "notes": [
        note(0.0, 0.012, "sine", freq=1500.0, freqEnd=700.0, attack=0.001,
             decay=60.0, release=0.045, gain=0.7),
        note(0.0, 0.004, "noise", filter="bandpass", cutoff=3500.0, q=1.2,
             attack=0.001, release=0.012, gain=0.25),
    ]}


def win():
    # Rising gong-mode arpeggio (C D E G C) landing on a held, shimmering C6
    # with its fifth and third above, each voice doubled an octave up softly.
    notes = []
    steps = ["C5", "D5", "E5", "G5"]
    for i, name in enumerate(steps):
        t = i * 0.12
        notes.append(note(t, 0.10, "triangle", freq=hz(name), attack=0.004,
                          decay=4.0, release=0.08, gain=0.45))
        notes.append(note(t, 0.08, "sine", freq=hz(name) * 2, attack=0.004,
                          decay=8.0, release=0.06, gain=0.12))
    t = 0.48
    for name, gain in (("C6", 0.40), ("E6", 0.22), ("G6", 0.18)):
        notes.append(note(t, 0.38, "triangle", freq=hz(name), attack=0.006,
                          decay=2.5, release=0.32, gain=gain,
                          vibratoRate=6.0, vibratoDepth=0.08))
    notes.append(note(t, 0.25, "pluck", freq=hz("C7"), attack=0.002,
                      decay=5.0, release=0.2, gain=0.15))
    return {"format": 1, "volume": 0.8, "notes": notes}


def fail():
    # A muted-trombone "wah wah wah waaah": each step down opens a resonant
    # low-pass (the hand lifting off the mute), the last one sags and wobbles.
    notes = []
    steps = [("G4", 0.0), ("F#4", 0.22), ("F4", 0.44)]
    for name, t in steps:
        notes.append(note(t, 0.16, "saw", freq=hz(name), freqEnd=hz(name) * 0.985,
                          attack=0.02, release=0.05, gain=0.55,
                          filter="lowpass", cutoff=350.0, cutoffEnd=1800.0, q=4.0))
    notes.append(note(0.66, 0.30, "saw", freq=hz("E4"), freqEnd=hz("D#4") * 0.97,
                      attack=0.02, release=0.08, gain=0.55,
                      vibratoRate=7.0, vibratoDepth=0.35,
                      filter="lowpass", cutoff=400.0, cutoffEnd=1500.0, q=4.0))
    return {"format": 1, "volume": 0.55, "notes": notes}


def coin():
    # Two quick strikes a fourth apart (B5 then E6) with an inharmonic
    # overtone each: metal, not an organ pipe.
    notes = []
    for t, base, dur in ((0.0, hz("B5"), 0.05), (0.06, hz("E6"), 0.18)):
        notes.append(note(t, dur, "square", freq=base, attack=0.001, decay=9.0,
                          release=0.12, gain=0.18, filter="lowpass", cutoff=5000.0))
        notes.append(note(t, dur, "sine", freq=base, attack=0.001, decay=7.0,
                          release=0.12, gain=0.35))
        notes.append(note(t, dur * 0.6, "sine", freq=round(base * 2.76, 2),
                          attack=0.001, decay=25.0, release=0.08, gain=0.18))
    return {"format": 1, "volume": 0.8, "notes": notes}


def pop():
    # Bubble pop: an upward chirp that is over before it is a pitch.
    return {"format": 1, "volume": 0.8, "notes": [
        note(0.0, 0.03, "sine", freq=320.0, freqEnd=1100.0, attack=0.002,
             decay=20.0, release=0.04, gain=0.7),
        note(0.0, 0.008, "noise", filter="bandpass", cutoff=2000.0, q=2.0,
             attack=0.001, release=0.01, gain=0.12),
    ]}


def whoosh():
    # Air moving past: band-passed noise sweeping up and swelling in.
    return {"format": 1, "volume": 0.9, "notes": [
        note(0.0, 0.30, "noise", attack=0.16, release=0.22, gain=0.9,
             filter="bandpass", cutoff=300.0, cutoffEnd=2400.0, q=1.4),
        note(0.05, 0.22, "noise", attack=0.12, release=0.18, gain=0.35,
             filter="bandpass", cutoff=900.0, cutoffEnd=4500.0, q=2.5),
    ]}


def thud():
    # Something soft landing: a sagging low sine and a muffled knock.
    return {"format": 1, "volume": 0.9, "notes": [
        note(0.0, 0.10, "sine", freq=130.0, freqEnd=48.0, attack=0.002,
             decay=8.0, release=0.16, gain=0.95),
        note(0.0, 0.02, "noise", filter="lowpass", cutoff=500.0, q=0.8,
             attack=0.001, release=0.05, gain=0.5),
    ]}


def swish():
    # A quick stick-through-air: short, bright, falling band of noise.
    return {"format": 1, "volume": 0.9, "notes": [
        note(0.0, 0.10, "noise", attack=0.04, release=0.12, gain=0.8,
             filter="bandpass", cutoff=6500.0, cutoffEnd=2200.0, q=2.0),
    ]}


# Background: gong-mode pentatonic on C (C D E G A), plucked like a small
# zither, with the bass on beats one and three. Eight bars of 4/4 at 96 bpm
# are 20 s exactly; the last bar settles on the tonic and every tail has
# died before the loop point so the restart is seamless.
BPM = 96
BEATS = 4
BARS = 8
EIGHTH = 60.0 / BPM / 2
BAR = EIGHTH * 8

# (note or None for a rest, length in eighths); each bar adds up to eight.
MELODY = [
    [("E5", 2), ("G5", 1), ("A5", 1), ("G5", 2), ("E5", 1), ("D5", 1)],
    [("C5", 2), ("D5", 1), ("E5", 1), ("G5", 4)],
    [("A5", 2), ("C6", 1), ("A5", 1), ("G5", 2), ("E5", 1), ("G5", 1)],
    [("D5", 3), ("E5", 1), ("D5", 2), (None, 2)],
    [("E5", 1), ("G5", 1), ("A5", 2), ("C6", 2), ("D6", 1), ("C6", 1)],
    [("A5", 2), ("G5", 1), ("A5", 1), ("E5", 4)],
    [("G5", 2), ("E5", 1), ("D5", 1), ("C5", 2), ("D5", 1), ("E5", 1)],
    [("C5", 4), (None, 4)],
]
# Notes held four eighths or more slide up into place from a tone below, the
# zither's pressed-string bend.
BEND_FROM = {"G5": "F5", "E5": "D5", "C5": "A#4"}
BASS = [("C3", "G3"), ("A2", "E3"), ("A2", "E3"), ("G2", "D3"),
        ("C3", "G3"), ("A2", "E3"), ("G2", "D3"), ("C3", "G3")]


def bg():
    notes = []
    for bar, phrase in enumerate(MELODY):
        assert sum(n for _, n in phrase) == 8, bar
        pos = 0
        for name, eighths in phrase:
            if name is not None:
                t = bar * BAR + pos * EIGHTH
                dur = min(eighths * EIGHTH, 0.9)
                kw = dict(freq=hz(name), attack=0.003, decay=2.2, release=0.25, gain=0.55)
                if eighths >= 4 and name in BEND_FROM:
                    kw["freq"] = hz(BEND_FROM[name])
                    kw["freqEnd"] = hz(name)
                    kw["glide"] = 0.09
                notes.append(note(t, dur, "pluck", **kw))
                # a faint octave-up ghost on downbeats gives the zither shimmer
                if pos % 4 == 0:
                    notes.append(note(t, min(dur, 0.4), "sine", freq=hz(name) * 2,
                                      attack=0.003, decay=5.0, release=0.15, gain=0.07))
            pos += eighths
    for bar, (root, fifth) in enumerate(BASS):
        for beat, name in ((0, root), (2, fifth)):
            t = bar * BAR + beat * 2 * EIGHTH
            notes.append(note(t, 0.6, "pluck", freq=hz(name), attack=0.004,
                              decay=2.5, release=0.3, gain=0.4))
    length = BARS * BAR
    for n in notes:
        assert n["t"] + n["dur"] + n["release"] <= length, n
    return {"format": 1, "volume": 0.3, "length": round(length, 4),
            "bpm": BPM, "beatsPerBar": BEATS, "notes": notes}


SOUNDS = {"click": click, "win": win, "fail": fail, "coin": coin, "bg": bg,
          "pop": pop, "whoosh": whoosh, "thud": thud, "swish": swish}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        patch = make()
        path = os.path.join(OUT, name + ".json")
        with open(path, "w", encoding="utf-8") as f:
            if len(patch["notes"]) > 12:
                # one note a line keeps long tunes diffable
                head = {k: v for k, v in patch.items() if k != "notes"}
                f.write(json.dumps(head)[:-1] + ', "notes": [\n')
                f.write(",\n".join("  " + json.dumps(n) for n in patch["notes"]))
                f.write("\n]}\n")
            else:
                json.dump(patch, f, indent=1)
                f.write("\n")
        print(path, len(patch["notes"]), "notes", file=sys.stderr)


if __name__ == "__main__":
    main()
