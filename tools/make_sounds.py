#!/usr/bin/env python3
"""Writes the game's sound clips (assets/Sounds/*.wav): 16-bit mono WAV files,
synthesised here so every sound is ours and can be remade. Effects are at
22.05 kHz, the music at 44.1 kHz. Everything is seeded, so a run writes the
same files bit for bit. Run from the repository root.

Every clip is kept soft: rounded attacks, no hard edges, no DC offset, and a
peak of -6 dBFS. Loops (the engines and the music) are built from one period
of the loop: tones have a whole number of cycles in it and tails, echoes and
filtered noise wrap around its end, so the loop point cannot click."""

import math
import os
import random
import struct
import wave

FX_RATE = 22050
MUSIC_RATE = 44100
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
    """A rising C major arpeggio that rings out on the top note."""
    seconds = 1.7
    out = silence(seconds)
    notes = [(72, 0.0, 0.35), (76, 0.11, 0.35), (79, 0.22, 0.4), (84, 0.34, 0.7)]
    for midi, start, tau in notes:
        note = bell(midi_freq(midi), seconds - start, tau, FX_RATE)
        mix_into(out, note, int(start * FX_RATE), 0.5)
    # A quiet chord under the top note gives it a floor.
    for midi in (60, 64, 67):
        note = bell(midi_freq(midi), seconds - 0.34, 0.6, FX_RATE)
        mix_into(out, note, int(0.34 * FX_RATE), 0.12)
    return envelope(remove_dc(out, FX_RATE), 0.0005, 0.08)


# --- the music ---------------------------------------------------------------

BEAT = 0.75  # 80 beats a minute
BAR = 4 * BEAT
# (pad voicing, bass note) per bar, in MIDI notes.
CHORDS = [
    ([52, 55, 59, 64], 48),  # Cmaj7
    ([52, 55, 60, 64], 45),  # Am7
    ([53, 57, 60, 64], 41),  # Fmaj7
    ([50, 55, 59, 62], 43),  # G
    ([52, 55, 60, 64], 40),  # C/E
    ([52, 57, 60, 64], 45),  # Am
    ([53, 57, 60, 62], 38),  # Dm7
    ([50, 55, 60, 62], 43),  # Gsus4
]
# (note or None for a rest, beats) per bar; each bar's beats add up to 4.
MELODY = [
    [(76, 1.5), (74, 0.5), (72, 1), (67, 1)],
    [(69, 1.5), (72, 0.5), (76, 2)],
    [(72, 1), (74, 1), (76, 1), (79, 1)],
    [(74, 3), (None, 1)],
    [(76, 1.5), (79, 0.5), (76, 1), (74, 1)],
    [(72, 2), (69, 2)],
    [(74, 1), (77, 1), (76, 1), (74, 1)],
    [(67, 3), (None, 1)],
]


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


def melody_note(freq, seconds, rate):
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


def circular_echo(xs, delay, feedback, rate):
    """A feedback echo on a loop: repeats that run past the end come back in at the start."""
    n = len(xs)
    d = int(delay * rate)
    ys = list(xs)
    # Each pass carries the repeats once more round the loop; a few passes reach steady state.
    for _ in range(4):
        ys = [xs[i] + feedback * ys[(i - d) % n] for i in range(n)]
    return ys


def music(rng):
    rate = MUSIC_RATE
    n = int(round(len(CHORDS) * BAR * rate))
    pads = [0.0] * n
    bass = [0.0] * n
    for bar, (voicing, root) in enumerate(CHORDS):
        start = int(round(bar * BAR * rate))
        for midi in voicing:
            mix_into(pads, pad_note(midi_freq(midi), BAR, 1.5, rate, rng), start, 1.0, wrap=True)
        mix_into(bass, bass_note(midi_freq(root), BAR - 0.1, rate), start, 1.0, wrap=True)
    lead = [0.0] * n
    for bar, notes in enumerate(MELODY):
        beat = 0.0
        for midi, beats in notes:
            if midi is not None:
                start = int(round((bar * BAR + beat * BEAT) * rate))
                mix_into(lead, melody_note(midi_freq(midi), beats * BEAT * 0.92, rate), start, 1.0,
                         wrap=True)
            beat += beats
        assert abs(beat - 4) < 1e-9, "every bar holds four beats"
    lead = circular_echo(lead, 3 * BEAT / 2, 0.3, rate)
    out = [0.11 * p + 0.35 * b + 0.5 * m for p, b, m in zip(pads, bass, lead)]
    mean = sum(out) / n
    return [v - mean for v in out]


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
    ("music", music, MUSIC_RATE, True),
    # Later clips go last: each clip's seed is its place in this list.
    ("engine_loop_jeep", engine_loop_jeep, FX_RATE, True),
    ("engine_loop_bus", engine_loop_bus, FX_RATE, True),
    ("crack", crack, FX_RATE, False),
    ("splash", splash, FX_RATE, False),
]


def to_pcm(samples):
    peak = max(abs(v) for v in samples)
    scale = PEAK / peak
    return [int(round(v * scale * 32767)) for v in samples]


def check(name, pcm, loop):
    """Refuses a clip that would sound wrong: too loud, off-centre, or clicking at its ends."""
    n = len(pcm)
    peak_db = 20 * math.log10(max(abs(v) for v in pcm) / 32767)
    dc = sum(pcm) / n / 32767
    assert peak_db <= -5.9, f"{name}: peak {peak_db:.2f} dBFS"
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
        pcm = to_pcm(make(rng))
        peak_db, dc = check(name, pcm, loop)
        path = write(name, pcm, rate)
        size = os.path.getsize(path)
        total += size
        print(f"{path}: {len(pcm) / rate:.2f} s, peak {peak_db:.1f} dBFS, dc {dc:+.5f}, "
              f"{size} bytes")
    print(f"{total} bytes in all")


if __name__ == "__main__":
    main()
