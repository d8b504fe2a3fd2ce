#!/usr/bin/env python3
"""Draws the application icon (vemba_kds.ico) at 16 to 256 pixels: a dark rounded square with a
white V and the green connection dot of the brand mark. Run it again after changing the drawing;
the .ico it writes is kept in the repository as a source file."""
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
INK = (0x15, 0x17, 0x1C)
WHITE = (0xFF, 0xFF, 0xFF)
GREEN = (0x22, 0xC5, 0x5E)
SAMPLES = 4  # per axis, per pixel


def inside_rounded_square(x, y):
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


# The V: two strokes meeting at the bottom, in unit coordinates.
V_SHAPE = [(0.20, 0.26), (0.36, 0.26), (0.50, 0.62), (0.64, 0.26), (0.80, 0.26), (0.58, 0.80), (0.42, 0.80)]
DOT = (0.80, 0.22, 0.11)


def colour_at(x, y):
    dx, dy, dr = DOT
    if (x - dx) ** 2 + (y - dy) ** 2 <= dr * dr:
        return GREEN
    if not inside_rounded_square(x, y):
        return None
    if inside_polygon(x, y, V_SHAPE):
        return WHITE
    return INK


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        covered += 1
                        for k in range(3):
                            acc[k] += c[k]
            if covered:
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered,
                              covered * 255 // (SAMPLES * SAMPLES)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "vemba_kds.ico"
    with open(target, "wb") as f:
        f.write(ico([(s, render(s)) for s in SIZES]))


if __name__ == "__main__":
    main()
