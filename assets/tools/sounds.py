"""Synthesised card sounds: 16-bit mono WAV at 44.1 kHz, peaks well below full scale."""

import io
import math
import random
import struct
import wave

RATE = 44100


def to_wav(samples, peak=0.6):
    top = max(1e-9, max(abs(s) for s in samples))
    gain = peak / top
    frames = b"".join(struct.pack("<h", int(round(s * gain * 32767))) for s in samples)
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buf.getvalue()


def band(noise, low_hz, high_hz):
    """Crude band-pass: one-pole high-pass then two one-pole low-passes."""
    out = []
    a_hp = math.exp(-2 * math.pi * low_hz / RATE)
    a_lp = math.exp(-2 * math.pi * high_hz / RATE)
    prev_x = prev_hp = lp1 = lp2 = 0.0
    for x in noise:
        hp = a_hp * (prev_hp + x - prev_x)
        prev_x, prev_hp = x, hp
        lp1 = (1 - a_lp) * hp + a_lp * lp1
        lp2 = (1 - a_lp) * lp1 + a_lp * lp2
        out.append(lp2)
    return out


def fade_edges(samples, ms=3):
    n = int(RATE * ms / 1000)
    for i in range(min(n, len(samples))):
        g = i / n
        samples[i] *= g
        samples[-1 - i] *= g
    return samples


def flip():
    """A short papery snap: a swept noise burst over a soft low thump."""
    rng = random.Random(11)
    n = int(RATE * 0.11)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    swish = band(noise, 1400, 6500)
    out = []
    for i in range(n):
        t = i / RATE
        env = (1 - math.exp(-t / 0.004)) * math.exp(-t / 0.022)
        thump = 0.5 * math.sin(2 * math.pi * 150 * t) * math.exp(-t / 0.012)
        out.append(swish[i] * env * 3.0 + thump * (1 - math.exp(-t / 0.002)))
    return to_wav(fade_edges(out), peak=0.55)


def shuffle():
    """A riffle: a burst of tiny card clicks that speeds up and slows down, then a bridge."""
    rng = random.Random(23)
    length = 1.05
    n = int(RATE * length)
    out = [0.0] * n
    click_len = int(RATE * 0.006)
    click_noise = band([rng.uniform(-1, 1) for _ in range(click_len * 4)], 1800, 8000)
    t = 0.03
    while t < 0.78:
        # click rate rises to ~55/s mid-riffle and falls again
        phase = (t - 0.03) / 0.75
        rate = 18 + 40 * math.sin(math.pi * phase)
        amp = 0.45 + 0.55 * math.sin(math.pi * phase) * rng.uniform(0.7, 1.0)
        start = int(t * RATE)
        off = rng.randrange(0, click_len * 3)
        for k in range(click_len):
            if start + k < n:
                env = math.exp(-k / (click_len * 0.3))
                out[start + k] += click_noise[off + k] * env * amp * 4.0
        t += 1.0 / rate * rng.uniform(0.8, 1.2)
    # bridge: the cards fall together with a soft brush
    brush = band([rng.uniform(-1, 1) for _ in range(int(RATE * 0.25))], 600, 4000)
    start = int(0.8 * RATE)
    for k, x in enumerate(brush):
        if start + k < n:
            tt = k / RATE
            env = (1 - math.exp(-tt / 0.01)) * math.exp(-tt / 0.06)
            out[start + k] += x * env * 2.5 + 0.3 * math.sin(2 * math.pi * 110 * tt) * env
    return to_wav(fade_edges(out, 5), peak=0.55)


def click():
    """A soft interface tick."""
    n = int(RATE * 0.05)
    out = []
    for i in range(n):
        t = i / RATE
        env = (1 - math.exp(-t / 0.001)) * math.exp(-t / 0.009)
        out.append((math.sin(2 * math.pi * 1250 * t) + 0.4 * math.sin(2 * math.pi * 2500 * t))
                   * env)
    return to_wav(fade_edges(out), peak=0.4)


def all_sounds():
    return {"flip": flip(), "shuffle": shuffle(), "click": click()}
