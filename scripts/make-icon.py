#!/usr/bin/env python3
"""Writes the program's icon, src/res/KSActivator.ico: one 32 x 32 image in
16 colours, a gold "K" on a black tile with a gold rim (our own drawing).

Run it again after changing the drawing; the .ico it writes is kept in the
repository so the build needs no Python.
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 32

# Palette index -> (red, green, blue). Unused entries stay black.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black: the tile
    (0x66, 0x44, 0x11),  # 1 dark gold: shadow edges of the letter
    (0x99, 0x66, 0x22),  # 2 deep gold: the rim
    (0xCC, 0x99, 0x33),  # 3 gold: the letter, the program's text colour
    (0xFF, 0xCC, 0x66),  # 4 light gold: lit edges of the letter
] + [(0, 0, 0)] * 11
BLACK, SHADOW, RIM, GOLD, LIGHT = range(5)
TRANSPARENT = None


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_letter(x, y):
    if not 6 <= y <= 25:
        return False
    cx, cy = x + 0.5, y + 0.5
    if 8 <= x <= 12:
        return True  # the stem
    upper = segment_distance(cx, cy, 12.0, 18.0, 23.5, 6.0) <= 2.7
    lower = segment_distance(cx, cy, 14.5, 14.5, 24.5, 26.0) <= 2.7
    return (upper or lower) and x >= 11


def in_tile(x, y):
    # A square with its corners rounded off by a radius of 4 pixels.
    r = 4.0
    cx = min(max(x + 0.5, r), SIZE - r)
    cy = min(max(y + 0.5, r), SIZE - r)
    return math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r


def pixel(x, y):
    if not in_tile(x, y):
        return TRANSPARENT
    if in_letter(x, y):
        # Lit from the upper left.
        if not in_letter(x - 1, y):
            return LIGHT
        if not in_letter(x + 1, y) or not in_letter(x, y + 1):
            return SHADOW
        if not in_letter(x, y - 1):
            return LIGHT
        return GOLD
    neighbours = [(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)]
    if any(not (0 <= nx < SIZE and 0 <= ny < SIZE) or not in_tile(nx, ny)
           for nx, ny in neighbours):
        return RIM
    return BLACK


def icon_bytes():
    pixels = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colour_rows = []
    mask_rows = []
    for row in reversed(pixels):  # bitmaps run bottom-up
        indices = [BLACK if p is TRANSPARENT else p for p in row]
        colour_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is TRANSPARENT else 0)
        mask_rows.append(bits.to_bytes(SIZE // 8, "big"))
    colours = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    image = header + palette + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image, pixels


def main():
    args = [a for a in sys.argv[1:] if a != "--show"]
    out = Path(args[0]) if args else \
        Path(__file__).resolve().parent.parent / "src" / "res" / "KSActivator.ico"
    data, pixels = icon_bytes()
    out.write_bytes(data)
    if "--show" in sys.argv:
        glyphs = {TRANSPARENT: " ", BLACK: ".", SHADOW: "s", RIM: "o", GOLD: "#", LIGHT: "+"}
        for row in pixels:
            print("".join(glyphs[p] for p in row))
    print(f"wrote {out} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
