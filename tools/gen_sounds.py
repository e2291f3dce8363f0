#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the game's five sound cues (16-bit PCM WAV, 44100 Hz, mono).

    python3 tools/gen_sounds.py [output folder, default app/sounds]

Every sound is synthesised here from sine partials and envelopes, with no randomness, so the same
script always writes the same bytes. Each clip starts at once (a 3 ms attack, so the first sample
is not a click) and ends in a short fade to exact silence, so a player that cuts a clip short
and one that plays it whole are easy to tell apart.

    pinpon.wav  correct answer: a bright two-note door chime, "pin" on B5 then "pon" a major
                third lower on G5, bell partials with a ringing decay, 0.8 s.
    boo.wav     miss or repeat: a low buzzer, two slightly detuned band-limited sawtooth waves
                near 120 Hz beating against each other, 0.5 s.
    bingo1.wav  bingo within 10 attempts, the grandest: a brass fanfare rising G4 C5 E5 G5, a
                subdominant and a dominant chord, then a long full C major chord over a low C
                with vibrato, 2.8 s.
    bingo2.wav  bingo within 17 attempts: a rising C5 E5 G5 arpeggio, a dominant chord and a
                sustained C major chord, 2.0 s.
    bingo3.wav  any later bingo, the plainest: a single voice playing G4 then C5, 1.2 s.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK = 0.8  # full-scale fraction of each clip's loudest sample (about -2 dBFS)


def note(name):
    """Frequency of a note name such as "C5" or "F#4" (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semitone += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semitone + 12 * (octave - 4)) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(track, start, samples, gain=1.0):
    """Adds `samples` to `track` from `start` seconds on, lengthening it when needed."""
    offset = int(round(start * RATE))
    end = offset + len(samples)
    if end > len(track):
        track.extend([0.0] * (end - len(track)))
    for i, value in enumerate(samples):
        track[offset + i] += gain * value


def bell(freq, seconds, decay):
    """A struck bell: a few partials, the higher ones dying away faster."""
    partials = [(1.0, 1.0), (2.0, 0.45), (3.0, 0.18), (4.2, 0.08)]
    out = []
    for i in range(int(round(seconds * RATE))):
        t = i / RATE
        value = 0.0
        for ratio, amp in partials:
            value += amp * math.exp(-t * ratio / decay) * math.sin(2 * math.pi * freq * ratio * t)
        out.append(value * min(1.0, t / 0.003))
    return out


def brass(freq, seconds, attack=0.015, release=0.06, vibrato=0.0):
    """A brassy tone: odd and even harmonics falling off as 1/n, with an envelope."""
    harmonics = [(n, 1.0 / n) for n in range(1, 9) if freq * n < RATE / 2.5]
    out = []
    phase = 0.0
    count = int(round(seconds * RATE))
    for i in range(count):
        t = i / RATE
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.3))
        phase += 2 * math.pi * f / RATE
        value = sum(amp * math.sin(n * phase) for n, amp in harmonics)
        envelope = min(1.0, t / attack) * min(1.0, (seconds - t) / release)
        out.append(value * envelope * (0.85 + 0.15 * math.exp(-t / 0.08)))
    return out


def chord(names, seconds, **kwargs):
    voices = [brass(note(n), seconds, **kwargs) for n in names]
    return [sum(v[i] for v in voices) / len(voices) for i in range(len(voices[0]))]


def buzzer(freq, seconds):
    """Band-limited sawtooth pair, detuned for a rough beating sound."""
    out = []
    count = int(round(seconds * RATE))
    for i in range(count):
        t = i / RATE
        value = 0.0
        for f in (freq, freq * 1.025):
            for n in range(1, int(RATE / 2.5 / f)):
                value += math.sin(2 * math.pi * f * n * t) / n
        envelope = min(1.0, t / 0.005) * min(1.0, (seconds - t) / 0.04)
        out.append(value * envelope)
    return out


def finish(track, fade=0.03):
    """Scales to the common peak and fades the last `fade` seconds to exact silence."""
    fade_count = int(round(fade * RATE))
    for i in range(fade_count):
        track[len(track) - fade_count + i] *= 1.0 - (i + 1) / fade_count
    peak = max(abs(v) for v in track)
    return [v * PEAK / peak for v in track]


def pinpon():
    track = silence(0.8)
    mix_into(track, 0.0, bell(note("B5"), 0.8, decay=0.35))
    mix_into(track, 0.28, bell(note("G5"), 0.52, decay=0.45))
    return finish(track[: int(0.8 * RATE)], fade=0.06)


def boo():
    return finish(buzzer(122.0, 0.5))


def bingo1():
    track = []
    beat = 0.11
    for k, name in enumerate(["G4", "C5", "E5"]):
        mix_into(track, k * beat, brass(note(name), beat * 0.95, release=0.02))
    mix_into(track, 3 * beat, brass(note("G5"), 0.36, release=0.04))
    mix_into(track, 3 * beat + 0.38, chord(["F4", "A4", "C5", "F5"], 0.3, release=0.03))
    mix_into(track, 3 * beat + 0.7, chord(["G4", "B4", "D5", "G5"], 0.3, release=0.03))
    finale = chord(["C3", "C4", "E4", "G4", "C5", "E5", "G5"], 1.45, release=0.5, vibrato=0.004)
    mix_into(track, 3 * beat + 1.02, finale)
    return finish(track)


def bingo2():
    track = []
    beat = 0.12
    for k, name in enumerate(["C5", "E5", "G5"]):
        mix_into(track, k * beat, brass(note(name), beat * 0.95, release=0.02))
    mix_into(track, 3 * beat, chord(["G4", "B4", "D5"], 0.3, release=0.03))
    mix_into(track, 3 * beat + 0.32, chord(["C4", "E4", "G4", "C5"], 1.32, release=0.45))
    return finish(track)


def bingo3():
    track = []
    mix_into(track, 0.0, brass(note("G4"), 0.22, release=0.03))
    mix_into(track, 0.24, brass(note("C5"), 0.96, release=0.4))
    return finish(track)


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(
            b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples)
        )


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("app", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, make in [
        ("pinpon.wav", pinpon),
        ("boo.wav", boo),
        ("bingo1.wav", bingo1),
        ("bingo2.wav", bingo2),
        ("bingo3.wav", bingo3),
    ]:
        samples = make()
        write_wav(os.path.join(folder, name), samples)
        print(f"{name}: {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
