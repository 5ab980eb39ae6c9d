#!/usr/bin/env python3
"""Writes the program's icon: one 32 x 32 picture of 16 colours (4 bits a pixel) in the
ICO format, an umbrella over two rows of waves. Usage: make_icon.py OUT.ico"""
import math
import struct
import sys

SIZE = 32
# The 16 colours of the classic 4-bit palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, GREY, RED, YELLOW, BLUE, CYAN, WHITE = 0, 1, 8, 9, 11, 12, 14, 15
CLEAR = None


def pixel(x, y):
    """Colour index at (x, y), y from the top, or CLEAR where the icon is transparent."""
    cx, cy = 15.5, 14.0
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    # Canopy: the upper half of a disc with a scalloped rim and alternating panels.
    if dy <= 0 and r <= 14.5:
        rim = cy - 1.2 * abs(math.sin((x - 1.5) * math.pi / 7.0))
        if y > rim and dy > -1.5:
            return CLEAR
        if r > 13.5:
            return DARK_RED
        angle = math.atan2(-dy, dx)
        return RED if int(angle / (math.pi / 5)) % 2 == 0 else YELLOW
    # Shaft and hooked handle.
    if 15 <= x <= 16 and cy < y <= 24:
        return GREY
    if 24 <= y <= 27:
        hx, hy = x - 13.5, y - 24.0
        if 1.2 <= math.hypot(hx, hy) <= 3.0 and hy >= 0:
            return GREY
    # Waves: two rows of crests along the bottom.
    for base, colour in ((28.0, CYAN), (30.5, BLUE)):
        crest = base + 1.0 * math.sin(x * math.pi / 4.0)
        if abs(y - crest) <= 0.8:
            return colour
    return CLEAR


def icon_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colour_rows = b""
    mask_rows = b""
    for row in reversed(rows):  # bitmaps run from the bottom row up
        colours = [BLACK if c is CLEAR else c for c in row]
        colour_rows += bytes(colours[i] << 4 | colours[i + 1] for i in range(0, SIZE, 2))
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if c is CLEAR else 0)
        mask_rows += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image_size = len(colour_rows) + len(mask_rows)
    # BITMAPINFOHEADER: the height counts the colour picture and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, image_size, 0, 0, 0, 0)
    image = header + palette + colour_rows + mask_rows
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())
