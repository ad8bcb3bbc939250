#!/usr/bin/env python3
"""Draws the pictures this repository ships: the framework's default block icon
image-editor check tile and the empty image element's drop arrow, and the icons and images of the sample blocks. Every picture is a stack of
smoothed stones (a cairn) in a palette of its own, written as a PNG with nothing
but the standard library, so that anyone can redraw them.

Usage: scripts/draw-pictures.py            (rewrites every picture in place)
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def png(width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def cairn(width, height, stones, background, tint):
    """stones: (cx, cy, rx, ry) in 0..1 units; each stone shaded by its height."""
    pixels = []
    samples = 3  # per axis, for smooth edges
    for y in range(height):
        row = []
        for x in range(width):
            cover = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / width
                    v = (y + (sy + 0.5) / samples) / height
                    colour = background
                    for index, (cx, cy, rx, ry) in enumerate(stones):
                        d = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2
                        if d <= 1.0:
                            light = 0.75 + 0.25 * (1.0 - math.sqrt(d)) - 0.08 * index
                            colour = tuple(min(255, int(c * light)) for c in tint) + (255,)
                    for i in range(4):
                        cover[i] += colour[i]
            n = samples * samples
            row.append(tuple(int(c / n) for c in cover))
        pixels.append(row)
    return png(width, height, pixels)


def down_arrow(size, colour):
    """A downward arrow on a clear ground: the drop target of an empty image element."""
    pixels = []
    samples = 3
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size
                    v = (y + (sy + 0.5) / samples) / size
                    shaft = 0.38 <= u <= 0.62 and 0.15 <= v <= 0.55
                    head = 0.55 <= v <= 0.88 and abs(u - 0.5) <= (0.88 - v) * 0.95
                    hits += shaft or head
            alpha = int(255 * hits / (samples * samples))
            row.append(colour + (alpha,) if alpha else CLEAR)
        pixels.append(row)
    return png(size, size, pixels)


def check_tile(size, light, dark):
    """Two-by-two squares, the light one at the top left."""
    half = size // 2
    return png(size, size, [[light if (x < half) == (y < half) else dark for x in range(size)]
                            for y in range(size)])


STONES = [(0.5, 0.80, 0.40, 0.13), (0.5, 0.58, 0.30, 0.11), (0.5, 0.39, 0.21, 0.09), (0.5, 0.23, 0.12, 0.07)]
CLEAR = (0, 0, 0, 0)


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def main():
    grey = (150, 150, 160)
    for size in (58, 50):
        write(f"resources/Resources/userCairnIcon@{size}.png", cairn(size, size, STONES, CLEAR, grey))
    write("resources/down_arrow.png", down_arrow(64, (150, 150, 160)))
    write("resources/quilljack-check.png", check_tile(16, (255, 255, 255, 255), (230, 230, 230, 255)))
    samples = {
        "examples/blocks/Headline.cairn/Contents/Resources/icons/headline": (70, 130, 200),
        "examples/blocks/Gallery.cairn/Contents/Resources/gallery": (90, 170, 110),
        "examples/blocks/Contact Form.cairn/Contents/Resources/contact": (200, 120, 60),
        "examples/blocks/Columns.cairn/Contents/Resources/columns": (160, 90, 170),
        "examples/blocks/Columns.cairn/Contents/Resources/Column.cairn/Contents/Resources/column": (190, 80, 140),
    }
    for base, tint in samples.items():
        for size in (58, 50):
            write(f"{base}@{size}.png", cairn(size, size, STONES, CLEAR, tint))
    write("examples/blocks/Legacy Box.cairn/Contents/Resources/library.png", cairn(58, 58, STONES[:3], CLEAR, (120, 120, 60)))
    media = "examples/blocks/Stones Media.cairn/Contents/Resources/"
    write(media + "pictures/river.png", cairn(160, 100, STONES, (200, 225, 240, 255), (110, 110, 120)))
    write(media + "pictures/summit.png", cairn(120, 120, STONES[:2], (240, 230, 200, 255), (140, 100, 80)))
    starter = "examples/blocks/Starter Template.cairn/Contents/Resources/"
    write(starter + "pictures/welcome.png", cairn(200, 120, STONES, (225, 240, 225, 255), (100, 130, 100)))
    user = "examples/blocks/Saved Note.cairn/Contents/Resources/"
    write(user + "note-picture.png", cairn(80, 80, STONES[1:], (255, 250, 235, 255), (90, 120, 150)))


if __name__ == "__main__":
    main()
