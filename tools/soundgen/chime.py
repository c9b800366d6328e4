#!/usr/bin/env python3
"""Writes the program's default alert sound as a 16-bit mono WAV file: a
short rising three-note chime (C6, E6, G6), each note a sine with a soft
attack and an exponential decay, overlapping a little."""
import math
import struct
import sys
import wave

RATE = 44100
NOTES = [(1046.50, 0.00), (1318.51, 0.16), (1567.98, 0.32)]  # Hz, start (s)
NOTE_LENGTH = 0.9
TOTAL = 1.3


def sample(t):
    value = 0.0
    for freq, start in NOTES:
        u = t - start
        if 0.0 <= u < NOTE_LENGTH:
            attack = min(1.0, u / 0.008)
            decay = math.exp(-u * 5.0)
            # A quiet octave above gives the note a bell-like colour.
            value += attack * decay * (math.sin(2 * math.pi * freq * u) + 0.25 * math.sin(4 * math.pi * freq * u))
    return value * 0.28


def main(path):
    frames = bytearray()
    for i in range(int(RATE * TOTAL)):
        v = max(-1.0, min(1.0, sample(i / RATE)))
        frames += struct.pack('<h', int(v * 32767))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == '__main__':
    main(sys.argv[1])
