#!/usr/bin/env python3
"""Draws the status bar pictures of this folder (see README.md): time, signal and battery on a
transparent bar (iOS, watch) or a dark bar (Android), with dark or white glyphs. Plain Python: the
pictures are written as PNG with zlib, so the same script gives the same bytes everywhere."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# 3 x 5 glyphs of the clock.
GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "9": ["###", "#.#", "###", "..#", "###"],
    ":": ["...", ".#.", "...", ".#.", "..."],
}


class Picture:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [list(background) for _ in range(width * height)]

    def fill(self, x, y, w, h, rgba):
        for yy in range(max(0, y), min(self.height, y + h)):
            for xx in range(max(0, x), min(self.width, x + w)):
                self.pixels[yy * self.width + xx] = list(rgba)

    def text(self, x, y, text, unit, rgba):
        for ch in text:
            for row, line in enumerate(GLYPHS[ch]):
                for col, mark in enumerate(line):
                    if mark == "#":
                        self.fill(x + col * unit, y + row * unit, unit, unit, rgba)
            x += 4 * unit
        return x

    def png(self):
        raw = b"".join(b"\0" + bytes(sum((self.pixels[y * self.width + x] for x in range(self.width)), []))
                       for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(width, height, glyph, background, time_centred=True, signal=True, battery=True):
    p = Picture(width, height, background)
    unit = max(1, height // 10)
    top = (height - 5 * unit) // 2
    margin = 3 * unit
    if signal:  # four bars of rising height
        for i in range(4):
            h = (i + 2) * unit
            p.fill(margin + i * 2 * unit, top + 5 * unit - h + unit, unit + unit // 2, h, glyph)
    text_width = 5 * 4 * unit - unit
    x = (width - text_width) // 2 if time_centred else width - margin - text_width
    p.text(x, top, "9:41", unit, glyph)
    if battery:  # an outline with a fill and a nub
        bw, bh = 9 * unit, 5 * unit
        bx = width - margin - bw - unit
        p.fill(bx, top, bw, unit // 2 + 1, glyph)
        p.fill(bx, top + bh - unit // 2 - 1, bw, unit // 2 + 1, glyph)
        p.fill(bx, top, unit // 2 + 1, bh, glyph)
        p.fill(bx + bw - unit // 2 - 1, top, unit // 2 + 1, bh, glyph)
        p.fill(bx + unit, top + unit, bw - 3 * unit, bh - 2 * unit, glyph)
        p.fill(bx + bw, top + unit + unit // 2, unit, bh - 3 * unit, glyph)
    return p


DARK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
ANDROID_BAR = (32, 32, 32, 255)

PICTURES = []
for width, height in [(640, 40), (750, 40), (960, 40), (1136, 40), (1334, 40), (1242, 60), (2208, 60), (1125, 132)]:
    PICTURES.append(("ios_statusbar_%dpx" % width, draw(width, height, DARK, CLEAR)))
    PICTURES.append(("ios_statusbar_inverted_%dpx" % width, draw(width, height, WHITE, CLEAR)))
for width in (1536, 2048):
    PICTURES.append(("ios_statusbar_ipad_%dpx" % width, draw(width, 40, DARK, CLEAR)))
    PICTURES.append(("ios_statusbar_ipad_inverted_%dpx" % width, draw(width, 40, WHITE, CLEAR)))
for width in (720, 1280):
    PICTURES.append(("android_statusbar_%dpx" % width, draw(width, 48, WHITE, ANDROID_BAR, time_centred=False, signal=False)))
PICTURES.append(("applewatch_statusbar_312px", draw(312, 38, WHITE, CLEAR, time_centred=False, signal=False, battery=False)))

if __name__ == "__main__":
    for name, picture in PICTURES:
        with open(os.path.join(HERE, name + ".png"), "wb") as f:
            f.write(picture.png())
    print(len(PICTURES), "pictures")
