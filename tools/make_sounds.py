#!/usr/bin/env python3
"""Writes the game's sound clips (assets/Sounds/*.wav): 16-bit mono WAV files,
synthesised here so every sound is ours and can be remade. Everything is at
22.05 kHz and seeded, so a run writes the same files bit for bit. Run from the
repository root.

Every clip is kept soft: rounded attacks, no hard edges, no DC offset. Effects
peak at -6 dBFS; the music loops (one a backdrop, 60 s each) are set to -20
LUFS integrated and the engine loops to -26 LUFS, measured here by BS.1770, so
the engine sits under the music; no clip's peak reaches -1 dBFS. Loops are
built from one period of the loop: tones have a whole number of cycles in it
and tails, echoes and filtered noise wrap around its end, so the loop point
cannot click."""

import math
import os
import random
import struct
import wave

FX_RATE = 22050
PEAK = 10 ** (-6 / 20)  # -6 dBFS
TAU = 2 * math.pi
OUT_DIR = os.path.join("assets", "Sounds")


# --- building blocks -------------------------------------------------------


def silence(seconds, rate=FX_RATE):
    return [0.0] * int(round(seconds * rate))


def mix_into(buf, part, start=0, gain=1.0, wrap=False):
    """Adds part into buf from index start; with wrap, what runs past the end
    continues at the beginning (a loop's tails)."""
    n = len(buf)
    for i, v in enumerate(part):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        buf[j] += v * gain


def attack_curve(t, attack):
    """A raised-cosine rise over attack seconds: no corner at the start."""
    if t >= attack:
        return 1.0
    return 0.5 - 0.5 * math.cos(math.pi * t / attack)


def decaying_mode(freq, tau, seconds, attack, rate=FX_RATE, phase=0.0):
    """A struck resonance: a sine that rises over attack and dies away with time constant tau."""
    out = []
    for i in range(int(seconds * rate)):
        t = i / rate
        out.append(attack_curve(t, attack) * math.exp(-t / tau) * math.sin(TAU * freq * t + phase))
    return out


def noise(count, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def lowpass(xs, cutoff, rate=FX_RATE, circular=False):
    """One-pole low-pass. Circular runs twice round the buffer so the state at
    the end is the state at the start: filtered loop noise stays seamless."""
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    y = 0.0
    if circular:
        for x in xs:
            y += a * (x - y)
    out = []
    for x in xs:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(xs, cutoff, rate=FX_RATE):
    low = lowpass(xs, cutoff, rate)
    return [x - l for x, l in zip(xs, low)]


def bandpass(xs, centre, q, rate=FX_RATE):
    """A two-pole resonator (constant peak gain); centre may be a list, one value a sample."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for i, x in enumerate(xs):
        f = centre[i] if isinstance(centre, list) else centre
        w = TAU * f / rate
        alpha = math.sin(w) / (2 * q)
        b0, a0 = alpha, 1 + alpha
        a1, a2 = -2 * math.cos(w), 1 - alpha
        y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def envelope(xs, attack, release, rate=FX_RATE):
    """Rounds both ends of a one-shot so it starts and stops at zero."""
    n = len(xs)
    out = list(xs)
    for i in range(n):
        t = i / rate
        rest = (n - 1 - i) / rate
        out[i] *= attack_curve(t, attack) * attack_curve(rest, release)
    return out


def remove_dc(xs, rate):
    return highpass(xs, 15, rate)


def midi_freq(m):
    return 440.0 * 2 ** ((m - 69) / 12)


# --- the clips ---------------------------------------------------------------


def knock(modes, seconds, attack, thud_cutoff, thud_gain, rng):
    """A soft knock on wood: a few damped resonances and a muffled puff of noise."""
    out = silence(seconds)
    for freq, tau, gain in modes:
        mix_into(out, decaying_mode(freq, tau, seconds, attack, phase=rng.uniform(0, TAU)), 0, gain)
    puff = lowpass(noise(len(out), rng), thud_cutoff)
    for i in range(len(out)):
        t = i / FX_RATE
        out[i] += thud_gain * puff[i] * attack_curve(t, attack) * math.exp(-t / 0.008)
    return envelope(remove_dc(out, FX_RATE), 0.0005, 0.03)


def place_rail(rng):
    modes = [(190, 0.09, 1.0), (455, 0.05, 0.5), (830, 0.03, 0.28), (1390, 0.014, 0.12)]
    return knock(modes, 0.38, 0.0018, 1800, 1.2, rng)


def place_prop(rng):
    modes = [(330, 0.05, 1.0), (760, 0.03, 0.45), (1340, 0.016, 0.22), (2150, 0.009, 0.1)]
    return knock(modes, 0.24, 0.0012, 2600, 1.0, rng)


def place_rope(rng):
    """A soft whoosh with a fibrous creak running through it."""
    seconds = 0.5
    n = int(seconds * FX_RATE)
    shape = [attack_curve(i / FX_RATE, 0.12) * math.exp(-max(0.0, i / FX_RATE - 0.12) / 0.12)
             for i in range(n)]
    sweep = [500 + 700 * (i / n) ** 0.7 for i in range(n)]
    whoosh = bandpass(noise(n, rng), sweep, 1.4)
    # The creak: fibres slipping in quick, slightly uneven ticks through a woody resonance.
    ticks = [0.0] * n
    t = 0.03
    while t < seconds - 0.05:
        ticks[int(t * FX_RATE)] = rng.uniform(0.6, 1.0)
        rate = 28 + 30 * t / seconds
        t += (1 / rate) * rng.uniform(0.8, 1.2)
    creak = bandpass(bandpass(ticks, 720, 9), 720, 9)
    peak_creak = max(abs(v) for v in creak) or 1.0
    peak_whoosh = max(abs(v) for v in whoosh) or 1.0
    out = [shape[i] * (whoosh[i] / peak_whoosh + 0.6 * creak[i] / peak_creak) for i in range(n)]
    return envelope(remove_dc(lowpass(out, 4000), FX_RATE), 0.002, 0.04)


def remove(rng):
    """A short blip sliding down an octave."""
    seconds = 0.17
    n = int(seconds * FX_RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / FX_RATE
        f = 880 * (0.5 ** (t / seconds))
        phase += TAU * f / FX_RATE
        amp = attack_curve(t, 0.006) * (0.5 + 0.5 * math.cos(math.pi * t / seconds))
        out.append(amp * (math.sin(phase) + 0.15 * math.sin(2 * phase)))
    return envelope(remove_dc(out, FX_RATE), 0.0005, 0.01)


def joint_break(rng):
    """A crack: a bright, quickly dying snap, a few splinters, and a short noisy tail."""
    seconds = 0.55
    n = int(seconds * FX_RATE)
    out = [0.0] * n
    snap = lowpass(lowpass(highpass(noise(n, rng), 700), 4500), 4500)
    tail = lowpass(noise(n, rng), 1700)
    for i in range(n):
        t = i / FX_RATE
        out[i] += snap[i] * attack_curve(t, 0.0006) * math.exp(-t / 0.012)
        out[i] += 0.45 * tail[i] * attack_curve(max(0.0, t - 0.006), 0.01) * math.exp(-t / 0.13)
    for freq, tau, gain in [(640, 0.06, 0.35), (1170, 0.04, 0.3), (2430, 0.022, 0.18)]:
        mix_into(out, decaying_mode(freq, tau, seconds, 0.0006, phase=rng.uniform(0, TAU)), 0, gain)
    for _ in range(6):
        start = rng.uniform(0.02, 0.16)
        grain = decaying_mode(rng.uniform(1400, 3200), 0.006, 0.04, 0.0004,
                              phase=rng.uniform(0, TAU))
        mix_into(out, grain, int(start * FX_RATE), 0.25 * math.exp(-start / 0.08))
    return envelope(remove_dc(out, FX_RATE), 0.0003, 0.05)


def crack(rng):
    """A beam giving way: a hard split with a woody knock under it and splinters after."""
    seconds = 0.7
    n = int(seconds * FX_RATE)
    out = [0.0] * n
    split = lowpass(highpass(noise(n, rng), 1200), 7000)
    body = lowpass(noise(n, rng), 600)
    for i in range(n):
        t = i / FX_RATE
        out[i] += split[i] * attack_curve(t, 0.0004) * math.exp(-t / 0.02)
        out[i] += 0.8 * body[i] * attack_curve(t, 0.002) * math.exp(-t / 0.07)
    for freq, tau, gain in [(180, 0.09, 0.6), (410, 0.05, 0.35), (930, 0.03, 0.2)]:
        mix_into(out, decaying_mode(freq, tau, seconds, 0.0008, phase=rng.uniform(0, TAU)), 0, gain)
    for _ in range(10):
        start = rng.uniform(0.03, 0.3)
        grain = decaying_mode(rng.uniform(900, 2600), 0.008, 0.05, 0.0004,
                              phase=rng.uniform(0, TAU))
        mix_into(out, grain, int(start * FX_RATE), 0.3 * math.exp(-start / 0.12))
    return envelope(remove_dc(out, FX_RATE), 0.0003, 0.08)


def splash(rng):
    """Something heavy into water: a low plunge, a burst of spray, then bubbles."""
    seconds = 1.3
    n = int(seconds * FX_RATE)
    out = [0.0] * n
    spray = bandpass(noise(n, rng), 2200, 0.7)
    rush = lowpass(noise(n, rng), 900)
    for i in range(n):
        t = i / FX_RATE
        out[i] += 0.9 * rush[i] * attack_curve(t, 0.01) * math.exp(-t / 0.25)
        out[i] += 0.6 * spray[i] * attack_curve(max(0.0, t - 0.02), 0.02) * math.exp(-t / 0.35)
    mix_into(out, decaying_mode(95, 0.12, seconds, 0.004), 0, 0.7)
    for _ in range(14):
        start = rng.uniform(0.15, 1.0)
        f = rng.uniform(500, 1300)
        m = int(0.06 * FX_RATE)
        bubble = [math.sin(TAU * (f * (1 + 2.5 * k / m)) * k / FX_RATE) * math.exp(-k / (0.015 * FX_RATE))
                  for k in range(m)]
        mix_into(out, bubble, int(start * FX_RATE), 0.12 * math.exp(-start / 0.6))
    return envelope(remove_dc(out, FX_RATE), 0.002, 0.2)


def engine_hum(rng, seconds, fundamental, harmonics, chug, wobble, rumble_cutoff, rumble,
               pulse=0.28, whine=None):
    """A motor's hum as a loop of exactly `seconds`: every frequency used has
    a whole number of cycles in it. `pulse` is how strongly the firing (`chug`
    times a second) beats in the sound; `whine` an optional (frequency, gain)
    of a steady high tone, a turbocharger's."""
    n = int(round(seconds * FX_RATE))
    for f in [fundamental, chug, wobble] + ([whine[0]] if whine else []):
        assert abs(f * seconds - round(f * seconds)) < 1e-9, "loop must hold whole cycles"
    phases = [rng.uniform(0, TAU) for _ in harmonics]
    noise_loop = lowpass(noise(n, rng), rumble_cutoff, circular=True)
    mean = sum(noise_loop) / n
    noise_loop = [v - mean for v in noise_loop]
    noise_peak = max(abs(v) for v in noise_loop)
    out = []
    for i in range(n):
        t = i / FX_RATE
        base = TAU * fundamental * t + 0.25 * math.sin(TAU * wobble * t)
        v = sum(g * math.sin((k + 1) * base + p) for k, (g, p) in enumerate(zip(harmonics, phases)))
        beat = 1 + pulse * math.sin(TAU * chug * t) + 0.1 * math.sin(2 * TAU * chug * t + 1.0)
        out.append(v * beat + rumble * noise_loop[i] / noise_peak)
        if whine:
            out[-1] += whine[1] * math.sin(TAU * whine[0] * t)
    return out


def two_stroke(rng, seconds, fundamental, partials, wobble, jitter, rasp):
    """A small two-stroke's buzz as a loop: a bright tone with every harmonic,
    each firing a little louder or softer than the last (the roughness), and
    a puff of filtered noise on every firing (the rasp). The firings are
    counted round the loop, so the last one leads into the first."""
    n = int(round(seconds * FX_RATE))
    for f in (fundamental, wobble):
        assert abs(f * seconds - round(f * seconds)) < 1e-9, "loop must hold whole cycles"
    cycles = int(round(fundamental * seconds))
    gains = [1 + jitter * rng.uniform(-1, 1) for _ in range(cycles)]
    phases = [rng.uniform(0, TAU) for _ in range(partials)]
    hiss = noise(n, rng)
    low = lowpass(hiss, 900, circular=True)
    hiss = lowpass([a - b for a, b in zip(hiss, low)], 3800, circular=True)
    hiss_peak = max(abs(v) for v in hiss)
    out = []
    for i in range(n):
        t = i / FX_RATE
        base = TAU * fundamental * t + 0.3 * math.sin(TAU * wobble * t)
        u = base / TAU
        c = int(math.floor(u))
        frac = u - c
        g0, g1 = gains[c % cycles], gains[(c + 1) % cycles]
        gain = g0 + (g1 - g0) * (0.5 - 0.5 * math.cos(math.pi * frac))
        tone = sum(math.sin((k + 1) * base + p) / (k + 1) ** 0.85 for k, p in enumerate(phases))
        puff = (0.5 + 0.5 * math.cos(base)) ** 4
        out.append(gain * (tone + rasp * puff * hiss[i] / hiss_peak))
    mean = sum(out) / n
    return [v - mean for v in out]


def engine_loop(rng):
    return engine_hum(rng, 2.0, 48, [1.0, 0.7, 0.45, 0.3, 0.2, 0.12, 0.07, 0.04],
                      chug=12, wobble=3, rumble_cutoff=160, rumble=0.18)


def engine_loop_jeep(rng):
    # Higher and rougher than the car: a buzzing two-stroke.
    return two_stroke(rng, 2.0, 92, 18, wobble=3, jitter=0.22, rasp=0.9)


def engine_loop_heavy(rng):
    # The truck: low, and every firing a heavy beat.
    return engine_hum(rng, 2.0, 31, [1.0, 0.85, 0.6, 0.42, 0.3, 0.2, 0.13, 0.08, 0.05, 0.03],
                      chug=8, wobble=1.5, rumble_cutoff=110, rumble=0.22, pulse=0.55)


def engine_loop_bus(rng):
    # The bus: a deep, smooth diesel, its firings blurred into a drone, a turbo's whine above.
    return engine_hum(rng, 2.0, 26, [1.0, 0.6, 0.32, 0.16, 0.08, 0.04],
                      chug=11, wobble=0.5, rumble_cutoff=80, rumble=0.14, pulse=0.06,
                      whine=(1150, 0.035))


def ui_click(rng):
    seconds = 0.06
    out = silence(seconds)
    mix_into(out, decaying_mode(1750, 0.006, seconds, 0.0007, phase=rng.uniform(0, TAU)), 0, 0.8)
    mix_into(out, decaying_mode(880, 0.012, seconds, 0.0007, phase=rng.uniform(0, TAU)), 0, 0.6)
    return envelope(remove_dc(out, FX_RATE), 0.0003, 0.01)


def bell(freq, seconds, tau, rate):
    """A soft chime: a sine with a little of its octave and twelfth, dying away."""
    out = []
    for i in range(int(seconds * rate)):
        t = i / rate
        a = attack_curve(t, 0.004) * math.exp(-t / tau)
        w = TAU * freq * t
        out.append(a * (math.sin(w) + 0.22 * math.sin(2 * w) * math.exp(-t / 0.2)
                        + 0.06 * math.sin(3 * w) * math.exp(-t / 0.1)))
    return out


def level_complete(rng):
    """The finish's sting: a quick rising C major arpeggio that rings out on the top note."""
    seconds = 1.1
    out = silence(seconds)
    notes = [(72, 0.0, 0.25), (76, 0.07, 0.25), (79, 0.14, 0.3), (84, 0.22, 0.4)]
    for midi, start, tau in notes:
        note = bell(midi_freq(midi), seconds - start, tau, FX_RATE)
        mix_into(out, note, int(start * FX_RATE), 0.5)
    # A quiet chord under the top note gives it a floor.
    for midi in (60, 64, 67):
        note = bell(midi_freq(midi), seconds - 0.22, 0.35, FX_RATE)
        mix_into(out, note, int(0.22 * FX_RATE), 0.12)
    return envelope(remove_dc(out, FX_RATE), 0.0005, 0.08)


# --- the music ---------------------------------------------------------------
#
# One loop a backdrop, each exactly 60 s (a whole number of bars) at 22.05 kHz: the voices
# sit below 1 kHz and their overtones below 5 kHz, so the lower rate costs nothing audible and
# halves what a page fetches. Every note's tail and echo wraps round the loop's end.

LOOP_SECONDS = 60


def pad_note(freq, seconds, release, rate, rng):
    """Two slightly detuned sines that swell in and fade after the chord ends."""
    total = seconds + release
    phases = [rng.uniform(0, TAU) for _ in range(3)]
    detune = 1.0015
    out = []
    for i in range(int(total * rate)):
        t = i / rate
        a = attack_curve(t, 0.9)
        if t > seconds:
            a *= 0.5 + 0.5 * math.cos(math.pi * (t - seconds) / release)
        w = TAU * freq * t
        out.append(a * (math.sin(w + phases[0]) + math.sin(w * detune + phases[1])
                        + 0.15 * math.sin(2 * w + phases[2])))
    return out


def bass_note(freq, seconds, rate):
    out = []
    for i in range(int((seconds + 0.4) * rate)):
        t = i / rate
        a = attack_curve(t, 0.03) * (0.55 + 0.45 * math.exp(-t / 0.6))
        if t > seconds:
            a *= 0.5 + 0.5 * math.cos(math.pi * (t - seconds) / 0.4)
        w = TAU * freq * t
        out.append(a * (math.sin(w) + 0.25 * math.sin(2 * w)))
    return out


def flute_note(freq, seconds, rate):
    """A soft, flute-like voice: mostly sine, a touch of odd harmonic, late vibrato."""
    release = 0.3
    out = []
    phase = 0.0
    for i in range(int((seconds + release) * rate)):
        t = i / rate
        a = attack_curve(t, 0.04) * (0.75 + 0.25 * math.exp(-t / 0.25))
        if t > seconds:
            a *= 0.5 + 0.5 * math.cos(math.pi * (t - seconds) / release)
        vibrato = 1 + 0.004 * attack_curve(max(0.0, t - 0.25), 0.3) * math.sin(TAU * 5 * t)
        phase += TAU * freq * vibrato / rate
        out.append(a * (math.sin(phase) + 0.08 * math.sin(3 * phase)))
    return out


def pluck_note(freq, seconds, rate):
    """A nylon string: bright at the pluck, its upper partials dying first."""
    n = int((seconds + 0.6) * rate)
    out = []
    for i in range(n):
        t = i / rate
        a = attack_curve(t, 0.003)
        if t > seconds:
            a *= 0.5 + 0.5 * math.cos(math.pi * min(1.0, (t - seconds) / 0.6))
        w = TAU * freq * t
        out.append(a * (math.exp(-t / 0.9) * math.sin(w) + 0.5 * math.exp(-t / 0.35) * math.sin(2 * w)
                        + 0.25 * math.exp(-t / 0.18) * math.sin(3 * w)
                        + 0.1 * math.exp(-t / 0.09) * math.sin(4 * w)))
    return out


def bell_note(freq, seconds, rate):
    """A celesta: a struck sine with a quiet, quickly dying octave and twelfth."""
    total = min(seconds + 1.2, 2.5)
    note = bell(freq, total, 0.7, rate)
    return envelope(note, 0.001, 0.05, rate)


def circular_echo(xs, delay, feedback, rate):
    """A feedback echo on a loop: repeats that run past the end come back in at the start."""
    n = len(xs)
    d = int(delay * rate)
    ys = list(xs)
    # Each pass carries the repeats once more round the loop; a few passes reach steady state.
    for _ in range(4):
        ys = [xs[i] + feedback * ys[(i - d) % n] for i in range(n)]
    return ys


# Scale degrees to MIDI notes from a root, in a mode.
MODES = {"major": [0, 2, 4, 5, 7, 9, 11], "dorian": [0, 2, 3, 5, 7, 9, 10],
         "minor": [0, 2, 3, 5, 7, 8, 10]}
# Rhythms of one bar, in beats; a phrase's last bar holds a long note.
RHYTHMS = [[1.5, 0.5, 1, 1], [1, 1, 2], [2, 1, 1], [1, 0.5, 0.5, 2], [0.5, 0.5, 1, 2],
           [1, 1, 1, 1]]
CADENCES = [[3, 1], [4], [2, 2]]


def degree_note(root, mode, degree):
    steps = MODES[mode]
    return root + 12 * (degree // 7) + steps[degree % 7]


def compose(rng, style):
    """A melody over the style's chords: chord tones on the strong beats, steps between, the
    line drifting within an octave and a half, each four-bar phrase closing on a held tone."""
    bars = style["bars"]
    root, mode = style["root"], style["mode"]
    chords = style["chords"]
    melody = []
    degree = 7 + 2  # the third above the root, an octave up
    for bar in range(bars):
        chord = chords[bar % len(chords)]
        last = bar % 4 == 3
        rhythm = rng.choice(CADENCES if last else RHYTHMS)
        notes = []
        for k, beats in enumerate(rhythm):
            if last and k == len(rhythm) - 1 and rng.random() < 0.5:
                notes.append((None, beats))
                continue
            strong = k == 0 or beats >= 2
            if strong:
                tones = [d for d in range(5, 17) if (d - chord) % 7 in (0, 2, 4)]
                degree = min(tones, key=lambda d: (abs(d - degree), rng.random()))
            else:
                degree = max(5, min(16, degree + rng.choice([-2, -1, -1, 1, 1, 2])))
            notes.append((degree_note(root, mode, degree), beats))
        melody.append(notes)
    return melody


def music_loop(rng, style):
    rate = FX_RATE
    beat = LOOP_SECONDS / style["bars"] / 4
    bar_s = 4 * beat
    n = int(round(LOOP_SECONDS * rate))
    root, mode = style["root"], style["mode"]
    pads = [0.0] * n
    bass = [0.0] * n
    for bar in range(style["bars"]):
        chord = style["chords"][bar % len(style["chords"])]
        start = int(round(bar * bar_s * rate))
        for k in (0, 2, 4, 6 if style.get("sevenths") else 7):
            midi = degree_note(root - 12, mode, chord + k)
            mix_into(pads, pad_note(midi_freq(midi), bar_s, 1.5, rate, rng), start, 1.0, wrap=True)
        mix_into(bass, bass_note(midi_freq(degree_note(root - 24, mode, chord)), bar_s - 0.1, rate),
                 start, 1.0, wrap=True)
        if style.get("arpeggio"):
            for k, step in enumerate([0, 2, 4, 7, 4, 2, 0, 4]):
                midi = degree_note(root, mode, chord + step)
                at = int(round((bar * bar_s + k * beat / 2) * rate))
                mix_into(pads, style["voice"](midi_freq(midi), beat / 2, rate), at,
                         style["arpeggio"], wrap=True)
    lead = [0.0] * n
    for bar, notes in enumerate(compose(rng, style)):
        at_beat = 0.0
        for midi, beats in notes:
            if midi is not None:
                start = int(round((bar * bar_s + at_beat * beat) * rate))
                mix_into(lead, style["voice"](midi_freq(midi), beats * beat * 0.92, rate), start,
                         1.0, wrap=True)
            at_beat += beats
        assert abs(at_beat - 4) < 1e-9, "every bar holds four beats"
    lead = circular_echo(lead, 3 * beat / 2, 0.3, rate)
    pad_gain, bass_gain, lead_gain = style["mix"]
    out = [pad_gain * p + bass_gain * b + lead_gain * m for p, b, m in zip(pads, bass, lead)]
    mean = sum(out) / n
    return [v - mean for v in out]


def music_meadow(rng):
    # Day over the hills: a flute over warm major sevenths, 80 beats a minute.
    return music_loop(rng, {"bars": 20, "root": 72, "mode": "major", "voice": flute_note,
                            "chords": [0, 5, 3, 4, 0, 5, 1, 4], "sevenths": True,
                            "mix": (0.11, 0.35, 0.5)})


def music_canyon(rng):
    # Dusk in the canyon: a plucked string in D dorian, slower, with a lazy arpeggio under it.
    return music_loop(rng, {"bars": 18, "root": 62, "mode": "dorian", "voice": pluck_note,
                            "chords": [0, 0, 6, 3, 0, 4, 6, 3, 0], "arpeggio": 0.35,
                            "mix": (0.09, 0.4, 0.45)})


def music_winter(rng):
    # Snow: a celesta in A minor over a still pad, 96 beats a minute.
    return music_loop(rng, {"bars": 24, "root": 69, "mode": "minor", "voice": bell_note,
                            "chords": [0, 5, 2, 6, 0, 3, 5, 4], "sevenths": True,
                            "mix": (0.1, 0.3, 0.55)})


# --- loudness ----------------------------------------------------------------
#
# Integrated loudness as ITU-R BS.1770 measures it (K-weighting, 400 ms blocks overlapping by
# three quarters, the absolute and the relative gate), for a mono clip.

MUSIC_LUFS = -20.0  # every backdrop's loop, integrated
ENGINE_LUFS = -26.0  # every engine's loop: under the music even at full throttle


def biquad(xs, b, a):
    b0, b1, b2 = (v / a[0] for v in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in xs:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def k_weighted(xs, rate):
    gain_db, q, fc = 4.0, 1 / math.sqrt(2), 1500.0
    A = 10 ** (gain_db / 40)
    w = TAU * fc / rate
    alpha = math.sin(w) / (2 * q)
    cw, sa = math.cos(w), 2 * math.sqrt(A) * alpha
    shelf_b = [A * ((A + 1) + (A - 1) * cw + sa), -2 * A * ((A - 1) + (A + 1) * cw),
               A * ((A + 1) + (A - 1) * cw - sa)]
    shelf_a = [(A + 1) - (A - 1) * cw + sa, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - sa]
    w = TAU * 38.0 / rate
    alpha, cw = math.sin(w) / (2 * 0.5), math.cos(w)
    hp_b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    hp_a = [1 + alpha, -2 * cw, 1 - alpha]
    return biquad(biquad(xs, shelf_b, shelf_a), hp_b, hp_a)


def integrated_lufs(xs, rate, loop=False):
    if loop:
        xs = xs + xs  # the second pass starts with the filters as the loop leaves them
    ys = k_weighted(xs, rate)
    if loop:
        ys = ys[len(ys) // 2:]
    block, hop = int(0.4 * rate), int(0.1 * rate)
    squares = [y * y for y in ys]
    run = [0.0]
    for v in squares:
        run.append(run[-1] + v)
    powers = [(run[i + block] - run[i]) / block for i in range(0, len(ys) - block + 1, hop)]
    lufs = lambda z: -0.691 + 10 * math.log10(z) if z > 0 else -math.inf
    gated = [z for z in powers if lufs(z) > -70]
    if not gated:
        return -math.inf
    relative = lufs(sum(gated) / len(gated)) - 10
    gated = [z for z in gated if lufs(z) > relative]
    return lufs(sum(gated) / len(gated))


# --- output ------------------------------------------------------------------

CLIPS = [
    ("place_rail", place_rail, FX_RATE, False),
    ("place_prop", place_prop, FX_RATE, False),
    ("place_rope", place_rope, FX_RATE, False),
    ("remove", remove, FX_RATE, False),
    ("joint_break", joint_break, FX_RATE, False),
    ("engine_loop", engine_loop, FX_RATE, True),
    ("engine_loop_heavy", engine_loop_heavy, FX_RATE, True),
    ("ui_click", ui_click, FX_RATE, False),
    ("level_complete", level_complete, FX_RATE, False),
    # The meadow's loop took the place of the one music the game had.
    ("music_meadow", music_meadow, FX_RATE, True),
    # Later clips go last: each clip's seed is its place in this list.
    ("engine_loop_jeep", engine_loop_jeep, FX_RATE, True),
    ("engine_loop_bus", engine_loop_bus, FX_RATE, True),
    ("crack", crack, FX_RATE, False),
    ("splash", splash, FX_RATE, False),
    ("music_canyon", music_canyon, FX_RATE, True),
    ("music_winter", music_winter, FX_RATE, True),
]
# Loops played at a set loudness rather than a set peak.
LOUDNESS = {"music_meadow": MUSIC_LUFS, "music_canyon": MUSIC_LUFS, "music_winter": MUSIC_LUFS,
            "engine_loop": ENGINE_LUFS, "engine_loop_jeep": ENGINE_LUFS,
            "engine_loop_heavy": ENGINE_LUFS, "engine_loop_bus": ENGINE_LUFS}
# No clip may come near full scale: the loudest sample stays under this, whatever the scaling.
MAX_PEAK_DB = -1.0


def to_pcm(name, samples, rate, loop):
    """Effects are scaled to a peak of -6 dBFS; the loops in LOUDNESS to their loudness."""
    peak = max(abs(v) for v in samples)
    if name in LOUDNESS:
        scale = 10 ** ((LOUDNESS[name] - integrated_lufs(samples, rate, loop)) / 20)
    else:
        scale = PEAK / peak
    return [int(round(v * scale * 32767)) for v in samples]


def check(name, pcm, loop):
    """Refuses a clip that would sound wrong: too loud, off-centre, or clicking at its ends."""
    n = len(pcm)
    peak_db = 20 * math.log10(max(abs(v) for v in pcm) / 32767)
    dc = sum(pcm) / n / 32767
    assert peak_db <= MAX_PEAK_DB, f"{name}: peak {peak_db:.2f} dBFS"
    assert abs(dc) < 0.002, f"{name}: DC offset {dc:.4f}"
    largest_step = max(abs(pcm[i] - pcm[i - 1]) for i in range(1, n))
    if loop:
        wrap_step = abs(pcm[0] - pcm[-1])
        assert wrap_step <= largest_step, f"{name}: the loop point jumps by {wrap_step}"
    else:
        assert abs(pcm[0]) <= 64 and abs(pcm[-1]) <= 64, f"{name}: does not start and end at rest"
    return peak_db, dc


def write(name, pcm, rate):
    path = os.path.join(OUT_DIR, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    return path


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    total = 0
    for index, (name, make, rate, loop) in enumerate(CLIPS):
        rng = random.Random(0x51CE + index)
        pcm = to_pcm(name, make(rng), rate, loop)
        peak_db, dc = check(name, pcm, loop)
        path = write(name, pcm, rate)
        size = os.path.getsize(path)
        total += size
        loudness = ""
        if name in LOUDNESS:
            # Measured again on what was written, as a player's device will get it.
            lufs = integrated_lufs([v / 32767 for v in pcm], rate, loop)
            assert abs(lufs - LOUDNESS[name]) < 0.1, f"{name}: {lufs:.2f} LUFS"
            loudness = f", {lufs:.1f} LUFS integrated"
        print(f"{path}: {len(pcm) / rate:.2f} s, peak {peak_db:.1f} dBFS{loudness}, "
              f"dc {dc:+.5f}, {size} bytes")
    print(f"{total} bytes in all")


if __name__ == "__main__":
    main()
