"""Placeholder sounds: short, quiet tones as 8 kHz mono 8-bit PCM WAV.

The bytes are RIFF/WAVE whatever the file is called (the game names ".mp3" files;
SDL2_mixer recognises the format by content). All integer arithmetic, so a name
always gives the same bytes.
"""

import hashlib
import struct

RATE = 8000  # samples a second
AMPLITUDE = 24  # of 127: quiet
EFFECT_SECONDS = 0.2
LOOP_SECONDS = 2.0
MIN_SECONDS, MAX_SECONDS = 0.05, 10.0
_FADE = RATE // 100  # 10 ms edges on effects, so they do not click
_PENTATONIC = ((1, 1), (9, 8), (5, 4), (3, 2), (5, 3))  # frequency ratios of the loop's notes


def _triangle(phase16):
    """Triangle wave of a 16-bit phase, in [-65536, 65536]."""
    if phase16 < 16384:
        return phase16 * 4
    if phase16 < 49152:
        return 131072 - phase16 * 4
    return phase16 * 4 - 262144


def _tone(samples, cycles, fade):
    """samples unsigned 8-bit values of a triangle wave of exactly `cycles` periods, so that tones
    joined end to end (or a loop wrapping round) meet at phase 0."""
    out = bytearray(samples)
    for i in range(samples):
        phase16 = (i * cycles * 65536 // samples) & 0xFFFF
        env = min(i, samples - 1 - i, fade) if fade else 1
        scale = fade if fade else 1
        out[i] = 128 + _triangle(phase16) * AMPLITUDE * env // (65536 * scale)
    return out


def _wav(pcm):
    data = bytes(pcm) + (b"\x80" if len(pcm) % 2 else b"")  # chunks are padded to an even length
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)  # PCM, mono, 8 kHz, 1 byte a frame, 8 bits
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def placeholder_wav(name, seconds=None, loop=False):
    """WAV bytes for the sound file name: an effect is one tone with soft edges; a loop (music bed)
    is four notes of whole cycles that repeat without a click. Pitch comes from a hash of name."""
    if seconds is None:
        seconds = LOOP_SECONDS if loop else EFFECT_SECONDS
    if not MIN_SECONDS <= seconds <= MAX_SECONDS:
        raise ValueError("length %g s out of range" % seconds)
    h = hashlib.sha1(name.encode("utf-8")).digest()
    total = int(round(seconds * RATE))
    if not loop:
        freq = 300 + (h[0] << 8 | h[1]) % 900  # Hz
        cycles = max(1, freq * total // RATE)
        return _wav(_tone(total, cycles, min(_FADE, total // 2)))
    base = 200 + (h[0] << 8 | h[1]) % 200  # Hz
    pcm = bytearray()
    for k in range(4):
        n = total // 4 if k < 3 else total - 3 * (total // 4)
        num, den = _PENTATONIC[h[2 + k] % len(_PENTATONIC)]
        cycles = max(1, base * num * n // (den * RATE))
        pcm += _tone(n, cycles, 0)
    return _wav(pcm)
