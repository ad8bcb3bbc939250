#!/usr/bin/env python3
"""Draws the pictures this repository ships: the framework's default block icon
image-editor check tile and the empty image element's drop arrow, the editor's
navigation bar and view-mode switch icons, the popover's "Done" button and the
library's update badge, and the icons and images of the sample blocks. Every picture is a stack of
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


def shape(width, height, inside, colour):
    """A shape on a clear ground; inside(u, v) tests a point in 0..1 units."""
    samples = 3
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = sum(inside((x + (sx + 0.5) / samples) / width, (y + (sy + 0.5) / samples) / height)
                       for sy in range(samples) for sx in range(samples))
            alpha = int(colour[3] * hits / (samples * samples))
            row.append(colour[:3] + (alpha,) if alpha else CLEAR)
        pixels.append(row)
    return pixels


def in_round_rect(u, v, left, top, right, bottom, radius):
    if not (left <= u <= right and top <= v <= bottom):
        return False
    cx = min(max(u, left + radius), right - radius)
    cy = min(max(v, top + radius), bottom - radius)
    return (u - cx) ** 2 + (v - cy) ** 2 <= radius ** 2


def mode_icon(scale):
    """A view-mode icon: a framed block, larger for each mode."""
    half = 0.18 + 0.1 * scale

    def inside(u, v):
        outer = in_round_rect(u, v, 0.5 - half, 0.5 - half, 0.5 + half, 0.5 + half, 0.08)
        inner = in_round_rect(u, v, 0.5 - half + 0.1, 0.5 - half + 0.1, 0.5 + half - 0.1, 0.5 + half - 0.1, 0.03)
        return outer and not inner
    return png(22, 22, shape(22, 22, inside, (235, 235, 235, 255)))


def toolbar_icon(kind):
    """The navigation bar's buttons: blocks, templates, media and info."""
    light = (225, 225, 230, 255)
    if kind == "cairns":
        return cairn(32, 32, STONES, CLEAR, light[:3])

    def templates(u, v):
        page = in_round_rect(u, v, 0.2, 0.1, 0.8, 0.9, 0.05)
        lines = any(abs(v - y) < 0.035 and 0.3 <= u <= 0.7 for y in (0.3, 0.45, 0.6, 0.75))
        return page and not lines

    def media(u, v):
        frame = in_round_rect(u, v, 0.1, 0.2, 0.9, 0.8, 0.05)
        hole = in_round_rect(u, v, 0.16, 0.26, 0.84, 0.74, 0.02)
        hill = v > 0.74 - (0.4 - abs(u - 0.45)) and 0.16 <= u <= 0.84 and v <= 0.74
        sun = (u - 0.68) ** 2 + (v - 0.4) ** 2 <= 0.07 ** 2
        return (frame and not hole) or hill or sun

    def info(u, v):
        ring = (u - 0.5) ** 2 + (v - 0.5) ** 2
        dot = (u - 0.5) ** 2 + (v - 0.3) ** 2 <= 0.06 ** 2
        stem = abs(u - 0.5) <= 0.05 and 0.42 <= v <= 0.75
        return ring <= 0.42 ** 2 and not (ring <= 0.34 ** 2 and not (dot or stem))
    inside = {"templates": templates, "media": media, "info": info}[kind]
    return png(32, 32, shape(32, 32, inside, light))


def sharp_button(width, height, top, bottom):
    """The popover's dark "Done" button, a vertical gradient in a rounded frame."""
    pixels = []
    for y in range(height):
        level = int(top + (bottom - top) * y / (height - 1))
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            if not in_round_rect(u, v, 0.0, 0.0, 1.0, 1.0, 0.12):
                row.append(CLEAR)
            elif not in_round_rect(u, v, 0.03, 0.06, 0.97, 0.94, 0.1):
                row.append((20, 20, 20, 255))
            else:
                row.append((level, level, level, 255))
        pixels.append(row)
    return png(width, height, pixels)


def red_exclamation(size):
    """The library's update badge: a white exclamation mark on a red disc, as
    an uncompressed RGBA TIFF."""
    def inside_mark(u, v):
        return (abs(u - 0.5) <= 0.07 and 0.2 <= v <= 0.6) or (u - 0.5) ** 2 + (v - 0.76) ** 2 <= 0.08 ** 2
    disc = shape(size, size, lambda u, v: (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.48 ** 2, (210, 30, 30, 255))
    mark = shape(size, size, inside_mark, (255, 255, 255, 255))
    pixels = [[m if m[3] else d for d, m in zip(drow, mrow)] for drow, mrow in zip(disc, mark)]
    data = bytes(c for row in pixels for px in row for c in px)
    entries = [(256, 3, 1, size), (257, 3, 1, size), (258, 3, 4, None), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 4), (278, 3, 1, size), (279, 4, 1, len(data)), (284, 3, 1, 1),
               (338, 3, 1, 2)]
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = 8 + ifd_size
    data_offset = bits_offset + 8
    out = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = data_offset
        packed = struct.pack("<H", value) + b"\x00\x00" if kind == 3 and count == 1 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0) + struct.pack("<4H", 8, 8, 8, 8) + data
    return out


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
    for scale, name in enumerate(("slideLeft", "slideMiddle", "slideRight")):
        write(f"resources/{name}.png", mode_icon(scale))
    for kind, name in (("cairns", "Cairns"), ("templates", "Templates"), ("media", "Media"), ("info", "Info")):
        write(f"resources/toolbar{name}.png", toolbar_icon(kind))
    write("resources/SharpButton.png", sharp_button(50, 26, 90, 40))
    write("resources/SharpButtonDown.png", sharp_button(50, 26, 40, 20))
    write("resources/RedExclamation.tif", red_exclamation(16))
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
