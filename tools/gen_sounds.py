#!/usr/bin/env python3
"""Generates the game's sound clips into assets/Sounds: squelch loops and soft UI one-shots.

Everything is synthesised (filtered noise, damped sines, chirped bubbles); nothing is
sampled. Each clip draws from its own fixed-seed random stream, so the output is identical
on every run and changing one clip leaves the others' bytes alone. The output is committed
so a build needs no generation step. Run from anywhere:

    python3 tools/gen_sounds.py           # write the clips
    python3 tools/gen_sounds.py --check   # regenerate in memory, compare with the files on
                                          # disk and measure peak, DC, seams and tails

Loops are periodic by construction: every event that runs past the end wraps round to the
start, modulations have a whole number of cycles per loop, and filters over the whole loop
run circularly (one warm-up lap, then the lap that is kept), so the last sample leads into
the first like any other pair of neighbours.
"""
import argparse
import io
import math
import os
import random
import struct
import sys
import wave

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sounds")
LOOP_RATE = 22050
SHOT_RATE = 44100
TAU = 2.0 * math.pi
MAX_BYTES = 200 * 1024
PEAK_LIMIT_DBFS = -1.0


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def note(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# ---------------------------------------------------------------------------------------
# Building blocks


def white(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(x, fc, rate):
    a = 1.0 - math.exp(-TAU * fc / rate)
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, fc, rate):
    lp = lowpass(x, fc, rate)
    return [v - l for v, l in zip(x, lp)]


def svf(x, fc, q, rate, mode="bp"):
    """Zero-delay state-variable filter; fc may be a number or a per-sample list (sweeps)."""
    k = 1.0 / q
    ic1 = ic2 = 0.0
    out = []
    sweep = isinstance(fc, list)
    g = math.tan(math.pi * min(fc, 0.45 * rate) / rate) if not sweep else 0.0
    for i, v0 in enumerate(x):
        if sweep:
            g = math.tan(math.pi * min(fc[i], 0.45 * rate) / rate)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "bp":
            out.append(v1 * k)  # unit gain at the centre
        elif mode == "lp":
            out.append(v2)
        else:
            out.append(v0 - k * v1 - v2)
    return out


def circular(filter_fn, x):
    # One lap to settle the filter into its periodic state, then keep the second lap.
    n = len(x)
    return filter_fn(x + x)[n:]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def peak(x):
    return max(abs(v) for v in x) if x else 0.0


def scaled(x, gain):
    return [v * gain for v in x]


def to_rms(x, target):
    r = rms(x)
    return scaled(x, target / r) if r > 0 else x


def to_peak(x, target):
    p = peak(x)
    return scaled(x, target / p) if p > 0 else x


def mix_into(buf, start, samples, gain=1.0, wrap=False):
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        buf[j] += gain * s


def periodic_wobble(rng, n, harmonics):
    """Smooth random modulation in [-1, 1] with a whole number of cycles per n samples."""
    comps = [(h, rng.uniform(0.0, TAU), rng.uniform(0.4, 1.0) / h ** 0.6) for h in harmonics]
    w = [sum(a * math.sin(TAU * h * i / n + ph) for h, ph, a in comps) for i in range(n)]
    return to_peak(w, 1.0)


def grid_times(rng, n, count, jitter=0.4):
    """count event starts spread evenly over a loop of n samples, each nudged at random.

    An even grid keeps the density the same across the seam, where the last event and the
    first one meet."""
    step = n / count
    return [int(k * step + rng.uniform(-jitter, jitter) * step) % n for k in range(count)]


def bubble(rate, f0, decay, rise=0.5, attack=0.0015, length=7.0):
    """A bubble's ring: a damped sine whose pitch glides by `rise` (up when positive)."""
    n = int(rate * decay * length)
    out, ph = [], 0.0
    for i in range(n):
        t = i / rate
        f = f0 * (1.0 + rise * (1.0 - math.exp(-t / decay)))
        ph += TAU * f / rate
        out.append((1.0 - math.exp(-t / attack)) * math.exp(-t / decay) * math.sin(ph))
    return out


def burst_env(n, attack_frac):
    """Smooth rise to 1, then a decay that lands on 0 with zero slope."""
    out = []
    na = max(1, int(n * attack_frac))
    for i in range(n):
        if i < na:
            u = i / na
            out.append(u * u * (3.0 - 2.0 * u))
        else:
            u = (i - na) / max(1, n - na)
            out.append(math.exp(-3.0 * u) * (1.0 - u) ** 2)
    return out


def squish(rng, rate, dur, f_start, f_end, q, attack_frac=0.25, darken_hz=None):
    """A burst of noise through a resonant band that glides from f_start to f_end.

    darken_hz takes the hiss off the source first, so the resonance reads as a wet vowel
    rather than a spray."""
    n = int(rate * dur)
    fc = [f_start * (f_end / f_start) ** (i / n) for i in range(n)]
    source = white(rng, n)
    if darken_hz:
        source = svf(source, darken_hz, 0.7, rate, "lp")
    body = svf(source, fc, q, rate, "bp")
    return [b * e for b, e in zip(body, burst_env(n, attack_frac))]


def click(rate, f, decay, sign=1.0):
    """A tiny damped sine: one crackle of something sticky letting go."""
    n = int(rate * decay * 6) + 2
    att = 0.00015
    return [sign * (1.0 - math.exp(-(i / rate) / att)) * math.exp(-(i / rate) / decay) * math.sin(TAU * f * i / rate)
            for i in range(n)]


def struck(rate, f, partials, attack=0.002, length=None, vibrato=(0.0, 0.0)):
    """A struck bar or bell: partials (ratio, amplitude, decay seconds) of one fundamental."""
    longest = max(d for _, _, d in partials)
    n = int(rate * (length if length else longest * 7.0))
    vib_rate, vib_depth = vibrato
    out = []
    phases = [0.0] * len(partials)
    for i in range(n):
        t = i / rate
        wob = 1.0 + vib_depth * math.sin(TAU * vib_rate * t)
        s = 0.0
        for p, (ratio, amp, decay) in enumerate(partials):
            phases[p] += TAU * f * ratio * wob / rate
            s += amp * math.exp(-t / decay) * math.sin(phases[p])
        env = 1.0 - math.exp(-t / attack) if attack > 0 else 1.0
        out.append(s * env)
    return out


def chirp(rate, f_start, f_end, glide, decay, attack=0.002, length=None, harmonics=((1, 1.0),)):
    """A sine whose pitch glides exponentially from f_start to f_end over `glide` seconds."""
    n = int(rate * (length if length else decay * 7.0))
    out, ph = [], 0.0
    for i in range(n):
        t = i / rate
        u = min(1.0, t / glide)
        f = f_start * (f_end / f_start) ** (u * (2.0 - u))  # eases into the target pitch
        ph += TAU * f / rate
        s = sum(a * math.sin(h * ph) for h, a in harmonics)
        out.append(s * (1.0 - math.exp(-t / attack)) * math.exp(-t / decay))
    return out


def finish_loop(x, rate, rms_db, peak_cap_db=-4.0, soften_hz=None):
    """Soften the top, remove DC, level. Every step keeps the loop periodic."""
    if soften_hz:
        x = circular(lambda s: lowpass(s, soften_hz, rate), x)
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    gain = min(db_to_gain(rms_db) / rms(x), db_to_gain(peak_cap_db) / peak(x))
    return scaled(x, gain)


def finish_shot(x, rate, peak_db, fade_in=0.0008, fade_out=0.03, soften_hz=None):
    """Soften the top, block DC, fade both ends to silence, level to a peak."""
    if soften_hz:
        x = lowpass(x, soften_hz, rate)
    x = highpass(x, 25.0, rate)
    n = len(x)
    nin, nout = int(rate * fade_in), int(rate * fade_out)
    for i in range(nin):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / nin)
    for i in range(nout):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / nout)
    return to_peak(x, db_to_gain(peak_db))


# ---------------------------------------------------------------------------------------
# Squelch loops (22050 Hz, three seconds each)

LOOP_SECONDS = 3.0


def squelch_wet(rng):
    # Juicy and watery: a sloshing low bed, falling squishes and mid bubbles popping through.
    rate = LOOP_RATE
    n = int(rate * LOOP_SECONDS)
    bed = circular(lambda s: svf(s, 650.0, 0.8, rate, "lp"), white(rng, n))
    wob = periodic_wobble(rng, n, range(1, 10))
    bed = to_rms([b * (0.55 + 0.45 * w) for b, w in zip(bed, wob)], 1.0)

    squishes = [0.0] * n
    for t in grid_times(rng, n, 14):
        s = squish(rng, rate, rng.uniform(0.12, 0.24), rng.uniform(1400, 1900), rng.uniform(450, 700),
                   rng.uniform(4.0, 6.0), darken_hz=2400.0)
        mix_into(squishes, t, s, rng.uniform(0.6, 1.0), wrap=True)
    squishes = to_peak(squishes, 1.0)

    bubbles = [0.0] * n
    for t in grid_times(rng, n, 30, 0.5):
        b = bubble(rate, rng.uniform(380, 950), rng.uniform(0.018, 0.045), rng.uniform(0.25, 0.7))
        mix_into(bubbles, t, b, rng.uniform(0.35, 0.9), wrap=True)
    bubbles = to_peak(bubbles, 1.0)

    mix = [0.13 * a + 0.85 * b + 0.55 * c for a, b, c in zip(bed, squishes, bubbles)]
    return finish_loop(mix, rate, -20.0, soften_hz=6000.0)


def squelch_sticky(rng):
    # Tacky and peeling: a low stretching drone, crackle clusters like tape coming away and
    # an occasional suction "thwup" whose pitch drops as it lets go.
    rate = LOOP_RATE
    n = int(rate * LOOP_SECONDS)
    bed = circular(lambda s: svf(s, 360.0, 1.4, rate, "lp"), white(rng, n))
    wob = periodic_wobble(rng, n, range(1, 6))
    bed = to_rms([b * (0.5 + 0.5 * w) for b, w in zip(bed, wob)], 1.0)

    crackle = [0.0] * n
    for t in grid_times(rng, n, 12):
        span = rng.uniform(0.08, 0.22)
        count = int(rng.uniform(8, 22))
        for _ in range(count):
            u = rng.random() ** 1.6  # denser where the peel starts
            c = click(rate, rng.uniform(1600, 3800), rng.uniform(0.0005, 0.0014), rng.choice((-1.0, 1.0)))
            mix_into(crackle, t + int(u * span * rate), c, rng.uniform(0.2, 0.6) * (1.0 - 0.6 * u), wrap=True)
    crackle = to_peak(crackle, 1.0)

    pops = [0.0] * n
    for t in grid_times(rng, n, 7):
        p = bubble(rate, rng.uniform(320, 420), rng.uniform(0.03, 0.05), rng.uniform(-0.45, -0.3))
        mix_into(pops, t, p, rng.uniform(0.7, 1.0), wrap=True)
        sq = squish(rng, rate, 0.05, 1100.0, 700.0, 2.0, 0.15)
        mix_into(pops, t, sq, 0.35, wrap=True)
    pops = to_peak(pops, 1.0)

    mix = [0.12 * a + 0.9 * b + 0.9 * c for a, b, c in zip(bed, crackle, pops)]
    return finish_loop(mix, rate, -22.0, soften_hz=7000.0)


def squelch_airy(rng):
    # Fluffy and foamy: breathy swells, soft rising puffs of squeezed air and a fizz of
    # tiny high bubbles, like pressing cloud slime.
    rate = LOOP_RATE
    n = int(rate * LOOP_SECONDS)
    bed = circular(lambda s: svf(s, 1800.0, 0.7, rate, "bp"), white(rng, n))
    wob = periodic_wobble(rng, n, range(1, 5))
    bed = to_rms([b * (0.3 + 0.7 * (0.5 + 0.5 * w)) for b, w in zip(bed, wob)], 1.0)

    puffs = [0.0] * n
    for t in grid_times(rng, n, 8):
        p = squish(rng, rate, rng.uniform(0.2, 0.35), rng.uniform(800, 1000), rng.uniform(1500, 1900),
                   rng.uniform(1.0, 1.5), 0.4)
        mix_into(puffs, t, p, rng.uniform(0.6, 1.0), wrap=True)
    puffs = to_peak(puffs, 1.0)

    fizz = [0.0] * n
    for t in grid_times(rng, n, 180, 0.5):
        b = bubble(rate, rng.uniform(1600, 3600), rng.uniform(0.004, 0.010), rng.uniform(0.1, 0.3), 0.0005)
        mix_into(fizz, t, b, rng.uniform(0.08, 0.3), wrap=True)
    fizz = to_peak(fizz, 1.0)

    pockets = [0.0] * n
    for t in grid_times(rng, n, 18, 0.5):
        b = bubble(rate, rng.uniform(700, 1300), rng.uniform(0.010, 0.020), rng.uniform(0.2, 0.5), 0.001)
        mix_into(pockets, t, b, rng.uniform(0.5, 1.0), wrap=True)
    pockets = to_peak(pockets, 1.0)

    mix = [0.15 * a + 0.6 * b + 0.7 * c + 0.4 * d for a, b, c, d in zip(bed, puffs, fizz, pockets)]
    return finish_loop(mix, rate, -23.0, soften_hz=6500.0)


def squelch_thick(rng):
    # Heavy and gloopy: a deep churning bed, big slow bubbles rising through pudding and low
    # sinking squishes. Gentle saturation adds overtones so phone speakers carry the lows.
    rate = LOOP_RATE
    n = int(rate * LOOP_SECONDS)
    bed = circular(lambda s: svf(s, 220.0, 0.9, rate, "lp"), white(rng, n))
    wob = periodic_wobble(rng, n, range(1, 5))
    bed = to_rms([b * (0.45 + 0.55 * w) for b, w in zip(bed, wob)], 1.0)

    gloops = [0.0] * n
    for t in grid_times(rng, n, 9):
        b = bubble(rate, rng.uniform(150, 260), rng.uniform(0.07, 0.13), rng.uniform(0.6, 1.1), 0.004)
        b = [math.tanh(2.0 * v) / math.tanh(2.0) for v in b]
        mix_into(gloops, t, b, rng.uniform(0.8, 1.0), wrap=True)
    gloops = to_peak(gloops, 1.0)

    sinks = [0.0] * n
    for t in grid_times(rng, n, 6):
        s = squish(rng, rate, rng.uniform(0.25, 0.4), rng.uniform(480, 560), rng.uniform(180, 230), 2.0, 0.3)
        mix_into(sinks, t, s, rng.uniform(0.6, 1.0), wrap=True)
    sinks = to_peak(sinks, 1.0)

    mix = [0.35 * a + 0.8 * b + 0.5 * c for a, b, c in zip(bed, gloops, sinks)]
    mix = [math.tanh(1.4 * v) for v in mix]
    return finish_loop(mix, rate, -19.0, soften_hz=3000.0)


# ---------------------------------------------------------------------------------------
# One-shots (44100 Hz)


def shot_buffer(seconds):
    return [0.0] * int(SHOT_RATE * seconds)


def button(rng):
    # A soft woody tap: a rounded knock with a quick overtone and a breath of a tick.
    rate = SHOT_RATE
    x = shot_buffer(0.12)
    mix_into(x, 0, chirp(rate, 680.0, 620.0, 0.01, 0.022, 0.0008))
    mix_into(x, 0, chirp(rate, 1460.0, 1420.0, 0.01, 0.008, 0.0008), 0.3)
    tick = [v * math.exp(-i / (rate * 0.0012)) for i, v in enumerate(lowpass(white(rng, 300), 3500.0, rate))]
    mix_into(x, 0, tick, 0.4)
    return finish_shot(x, rate, -8.0, fade_out=0.02)


def button_pop(rng):
    # A round little "bloop": a bubble whose pitch springs upward.
    rate = SHOT_RATE
    x = shot_buffer(0.16)
    mix_into(x, 0, chirp(rate, 480.0, 860.0, 0.05, 0.035, 0.0015, harmonics=((1, 1.0), (2, 0.12))))
    return finish_shot(x, rate, -8.0, fade_out=0.025)


def coin(rng):
    # A bright two-note toy chime, B5 then E6, the second note left to ring.
    rate = SHOT_RATE
    x = shot_buffer(0.9)
    chime = lambda decay: [(1.0, 1.0, decay), (2.0, 0.28, decay * 0.4), (3.0, 0.1, decay * 0.25), (4.16, 0.04, 0.02)]
    mix_into(x, 0, struck(rate, note(83), chime(0.07), 0.0015), 0.8)
    mix_into(x, int(0.075 * rate), struck(rate, note(88), chime(0.2), 0.0015))
    return finish_shot(x, rate, -6.0, fade_out=0.08)


def capture(rng):
    # A toy camera shutter: a light click, a brief swish of the blades, then a rounder
    # clack as they close.
    rate = SHOT_RATE
    x = shot_buffer(0.24)

    def knock(f_noise, tones, noise_decay, noise_gain):
        n = int(rate * 0.05)
        nz = svf(white(rng, n), f_noise, 1.5, rate, "bp")
        out = [noise_gain * v * math.exp(-i / (rate * noise_decay)) for i, v in enumerate(nz)]
        for f, decay, amp in tones:
            for i in range(n):
                t = i / rate
                out[i] += amp * (1.0 - math.exp(-t / 0.0003)) * math.exp(-t / decay) * math.sin(TAU * f * t)
        return out

    mix_into(x, 0, knock(3500.0, [(2200.0, 0.006, 0.5), (3300.0, 0.004, 0.3)], 0.002, 0.8))
    swish_n = int(rate * 0.055)
    swish = svf(white(rng, swish_n), 4000.0, 0.8, rate, "bp")
    mix_into(x, int(0.005 * rate), [v * e for v, e in zip(swish, burst_env(swish_n, 0.4))], 0.25)
    mix_into(x, int(0.075 * rate), knock(2200.0, [(1400.0, 0.009, 0.6), (380.0, 0.014, 0.35)], 0.003, 0.7))
    return finish_shot(x, rate, -5.0, fade_out=0.04, soften_hz=6000.0)


def sell(rng):
    # A toy cash register: a soft drawer "ka", a bright two-bell "ching" and a sprinkle of
    # high twinkles that thins out.
    rate = SHOT_RATE
    x = shot_buffer(1.4)
    ka_n = int(rate * 0.03)
    ka = svf(white(rng, ka_n), 1500.0, 1.2, rate, "bp")
    mix_into(x, 0, [v * math.exp(-i / (rate * 0.004)) for i, v in enumerate(ka)], 0.5)
    mix_into(x, 0, chirp(rate, 330.0, 300.0, 0.01, 0.012, 0.0008), 0.4)

    bell = [(1.0, 1.0, 0.35), (2.0, 0.3, 0.15), (2.98, 0.12, 0.08), (4.1, 0.05, 0.04)]
    start = int(0.04 * rate)
    mix_into(x, start, struck(rate, note(88), bell, 0.001), 0.6)
    mix_into(x, start, struck(rate, note(95), bell, 0.001), 0.45)

    sparkle_notes = [96, 98, 100, 103, 105, 108]  # C7 pentatonic up to C8
    twinkle = [(1.0, 1.0, 0.06), (2.0, 0.15, 0.02)]
    for k in range(12):
        t = 0.09 + 0.7 * (k / 12.0) ** 1.3 + rng.uniform(-0.015, 0.015)
        f = note(sparkle_notes[int(rng.random() * len(sparkle_notes))])
        mix_into(x, int(t * rate), struck(rate, f, twinkle, 0.001), 0.35 * (1.0 - 0.7 * k / 12.0))
    return finish_shot(x, rate, -5.0, fade_out=0.12, soften_hz=9000.0)


def unlock(rng):
    # Something opening: a small latch tick, then a rising C-major arpeggio of soft mallet
    # notes, the last one held with a gentle shimmer.
    rate = SHOT_RATE
    x = shot_buffer(1.4)
    mix_into(x, 0, chirp(rate, 1650.0, 1600.0, 0.01, 0.004, 0.0005), 0.4)
    mix_into(x, 0, chirp(rate, 520.0, 480.0, 0.01, 0.012, 0.0008), 0.5)

    mallet = lambda decay: [(1.0, 1.0, decay), (3.93, 0.1, decay * 0.15), (2.0, 0.08, decay * 0.3)]
    for k, m in enumerate((84, 88, 91)):
        mix_into(x, int((0.06 + 0.07 * k) * rate), struck(rate, note(m), mallet(0.18), 0.002), 0.7)
    top = int(0.27 * rate)
    mix_into(x, top, struck(rate, note(96), mallet(0.3), 0.002, vibrato=(6.0, 0.002)), 0.75)
    mix_into(x, top, struck(rate, note(103), [(1.0, 1.0, 0.22)], 0.02, vibrato=(5.0, 0.003)), 0.12)
    return finish_shot(x, rate, -5.0, fade_out=0.12)


def trigger(rng):
    # A short friendly "bip" that glides up a fifth.
    rate = SHOT_RATE
    x = shot_buffer(0.15)
    mix_into(x, 0, chirp(rate, 880.0, 1320.0, 0.05, 0.035, 0.002, harmonics=((1, 1.0), (2, 0.15))))
    return finish_shot(x, rate, -7.0, fade_out=0.03)


# (clip name, generator, seed, loops). The names are what the game asks for; assets/Sounds/
# README.md says what each one is for.
SOUNDS = [
    ("squelchWet", squelch_wet, 101, True),
    ("squelchSticky", squelch_sticky, 102, True),
    ("squelchAiry", squelch_airy, 103, True),
    ("squelchThick", squelch_thick, 104, True),
    ("button", button, 201, False),
    ("buttonPop", button_pop, 202, False),
    ("coin", coin, 203, False),
    ("capture", capture, 204, False),
    ("sell", sell, 205, False),
    ("unlock", unlock, 206, False),
    ("trigger", trigger, 207, False),
]


def rate_of(is_loop):
    return LOOP_RATE if is_loop else SHOT_RATE


def quantise(x):
    return [max(-32767, min(32767, int(round(v * 32767.0)))) for v in x]


def wav_bytes(samples, rate):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return buf.getvalue()


def render(gen, seed, is_loop):
    return wav_bytes(quantise(gen(random.Random(seed))), rate_of(is_loop))


# ---------------------------------------------------------------------------------------
# Self-check


def read_wav(data):
    with wave.open(io.BytesIO(data), "rb") as w:
        fmt = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.readframes(w.getnframes())
    return fmt, list(struct.unpack("<%dh" % (len(frames) // 2), frames))


def fft(a):
    n = len(a)
    if n == 1:
        return a
    even, odd = fft(a[0::2]), fft(a[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = complex(math.cos(-TAU * k / n), math.sin(-TAU * k / n)) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def centroid(x, rate, size=1024, frames=12):
    """Power-weighted mean frequency over a few Hann-windowed frames."""
    num = den = 0.0
    hop = max(1, (len(x) - size) // frames)
    for f in range(frames):
        seg = x[f * hop:f * hop + size]
        if len(seg) < size:
            break
        bins = fft([complex(v * (0.5 - 0.5 * math.cos(TAU * i / size)), 0.0) for i, v in enumerate(seg)])
        for k in range(1, size // 2):
            p = abs(bins[k]) ** 2
            num += p * k * rate / size
            den += p
    return num / den if den else 0.0


def dbfs(v):
    return 20.0 * math.log10(v) if v > 0 else -999.0


def check():
    failures = []
    peak_limit = 32767 * db_to_gain(PEAK_LIMIT_DBFS)
    print("%-14s %5s %6s %7s %7s %7s %8s %11s %8s" %
          ("name", "rate", "secs", "bytes", "peak", "rms", "dc", "seam/ends", "centroid"))
    for name, gen, seed, is_loop in SOUNDS:
        path = os.path.join(OUT_DIR, name + ".wav")
        fresh = render(gen, seed, is_loop)
        if render(gen, seed, is_loop) != fresh:
            failures.append("%s: two renders differ" % name)
        if not os.path.exists(path):
            failures.append("%s: missing on disk (run without --check)" % name)
            data = fresh
        else:
            with open(path, "rb") as f:
                data = f.read()
            if data != fresh:
                failures.append("%s: file on disk differs from a fresh render (regenerate)" % name)
        (channels, width, rate), x = read_wav(data)
        if (channels, width) != (1, 2) or rate not in (22050, 44100):
            failures.append("%s: not 16-bit mono at 22050/44100 Hz" % name)
        if len(data) >= MAX_BYTES:
            failures.append("%s: %d bytes, over the size budget" % (name, len(data)))
        pk = max(abs(v) for v in x)
        if pk >= peak_limit:
            failures.append("%s: peak %.2f dBFS is too hot" % (name, dbfs(pk / 32768)))
        mean = sum(x) / len(x)
        if abs(mean) > 32768 * 0.001:
            failures.append("%s: DC offset %.1f" % (name, mean))
        if is_loop:
            # Across the seam, value and slope must look like any other neighbour pair.
            steps = [x[i + 1] - x[i] for i in range(len(x) - 1)]
            curves = [x[i + 1] - 2 * x[i] + x[i - 1] for i in range(1, len(x) - 1)]
            step_rms = math.sqrt(sum(s * s for s in steps) / len(steps))
            curve_rms = math.sqrt(sum(c * c for c in curves) / len(curves))
            seam_step = abs(x[0] - x[-1])
            seam_curve = max(abs(x[0] - 2 * x[-1] + x[-2]), abs(x[1] - 2 * x[0] + x[-1]))
            ratio = max(seam_step / step_rms, seam_curve / curve_rms)
            if ratio > 4.0:
                failures.append("%s: seam jumps %.1fx a typical step" % (name, ratio))
            seam = "%.2fx" % ratio
        else:
            # Both ends silent, and the last 5 ms faded well below the body.
            tail = x[-int(rate * 0.005):]
            tail_db = dbfs(math.sqrt(sum(v * v for v in tail) / len(tail)) / 32768 + 1e-12)
            if abs(x[0]) > 33 or abs(x[-1]) > 33 or tail_db > -50.0:
                failures.append("%s: ends not faded (first %d, last %d, tail %.0f dBFS)" %
                                (name, x[0], x[-1], tail_db))
            seam = "%d/%d" % (x[0], x[-1])
        r = math.sqrt(sum(v * v for v in x) / len(x))
        print("%-14s %5d %6.3f %7d %7.2f %7.2f %8.2f %11s %7.0fHz" %
              (name, rate, len(x) / rate, len(data), dbfs(pk / 32768), dbfs(r / 32768), mean, seam,
               centroid([v / 32768 for v in x], rate)))
    for f in failures:
        print("FAIL " + f)
    print("ok" if not failures else "%d problem(s)" % len(failures))
    return 0 if not failures else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="verify the committed clips instead of writing")
    args = parser.parse_args()
    if args.check:
        return check()
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, gen, seed, is_loop in SOUNDS:
        with open(os.path.join(OUT_DIR, name + ".wav"), "wb") as f:
            f.write(render(gen, seed, is_loop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
