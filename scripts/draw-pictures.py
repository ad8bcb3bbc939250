#!/usr/bin/env python3
"""Draws the pictures this repository ships: the framework's default block icon
image-editor check tile and the empty image element's drop arrow, the editor's
navigation bar and view-mode switch icons, the toolbar's background and buttons, the popover's "Done" button and the
library's update badge, the icons and images of the sample blocks, and the
pictures the sample sites' pages name (PNG, JPEG and GIF). Every picture is a
stack of smoothed stones (a cairn) in a palette of its own, written with nothing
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
    return png(width, height, cairn_pixels(width, height, stones, background, tint))


def cairn_pixels(width, height, stones, background, tint):
    """The rows of a cairn picture; background: a colour, or a function of (u, v) giving one."""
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
                    colour = background(u, v) if callable(background) else background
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
    return pixels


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


def landscape(u, v):
    """A photograph's ground: sky fading to the horizon above a meadow."""
    if v < 0.62:
        t = v / 0.62
        return (int(90 + 120 * t), int(140 + 90 * t), int(210 + 35 * t), 255)
    t = (v - 0.62) / 0.38
    return (int(110 - 40 * t), int(160 - 50 * t), int(80 - 30 * t), 255)


# Baseline JPEG, written here so the pictures need nothing but the standard library.
ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]
LUMA_QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17,
              22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78,
              87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = ([17, 18, 24, 47] + [99] * 4 + [18, 21, 26, 66] + [99] * 4 + [24, 26, 56] + [99] * 5 + [47, 66]
                + [99] * 38)
DCT = [[(math.sqrt(0.125) if u == 0 else 0.5) * math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
       for u in range(8)]
# Huffman codes of fixed length: every DC size in 4 bits, every AC (run, size) symbol in 8. Larger than the
# usual tables, but valid for any picture and short to write.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]


def jpeg(width, height, pixels, quality):
    """pixels: rows of (r, g, b, a), alpha ignored; 4:4:4 baseline at the quality given (1..100)."""
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    tables = [[min(255, max(1, (q * scale + 50) // 100)) for q in base] for base in (LUMA_QUANT, CHROMA_QUANT)]
    out = bytearray()
    bits = [0, 0]  # pending value, pending count

    def put(value, count):
        bits[0] = (bits[0] << count) | (value & ((1 << count) - 1))
        bits[1] += count
        while bits[1] >= 8:
            bits[1] -= 8
            byte = (bits[0] >> bits[1]) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
        bits[0] &= (1 << bits[1]) - 1

    def coded(value):
        size = abs(value).bit_length()
        return size, (value if value >= 0 else value + (1 << size) - 1)

    def planes():
        ycc = [[], [], []]
        for row in pixels:
            for plane in ycc:
                plane.append([])
            for r, g, b, _ in row:
                ycc[0][-1].append(0.299 * r + 0.587 * g + 0.114 * b - 128)
                ycc[1][-1].append(-0.168736 * r - 0.331264 * g + 0.5 * b)
                ycc[2][-1].append(0.5 * r - 0.418688 * g - 0.081312 * b)
        return ycc

    ycc = planes()
    previous = [0, 0, 0]
    for top in range(0, height, 8):
        for left in range(0, width, 8):
            for component in range(3):
                plane = ycc[component]
                block = [[plane[min(top + y, height - 1)][min(left + x, width - 1)] for x in range(8)]
                         for y in range(8)]
                rows = [[sum(DCT[u][x] * line[x] for x in range(8)) for u in range(8)] for line in block]
                coefficients = [sum(DCT[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]
                table = tables[0 if component == 0 else 1]
                zigzag = [int(round(coefficients[i] / table[i])) for i in ZIGZAG]
                size, value = coded(zigzag[0] - previous[component])
                previous[component] = zigzag[0]
                put(DC_SYMBOLS.index(size), 4)
                put(value, size)
                run = 0
                for coefficient in zigzag[1:]:
                    if coefficient == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(AC_SYMBOLS.index(0xF0), 8)
                        run -= 16
                    size, value = coded(coefficient)
                    put(AC_SYMBOLS.index((run << 4) | size), 8)
                    put(value, size)
                    run = 0
                if run:
                    put(AC_SYMBOLS.index(0x00), 8)
    if bits[1]:
        put((1 << (8 - bits[1])) - 1, 8 - bits[1])

    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body

    def huffman(kind, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes([kind]) + bytes(counts) + bytes(symbols)

    header = b"\xff\xd8" + segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    for index, table in enumerate(tables):
        header += segment(0xDB, bytes([index]) + bytes(table[i] for i in ZIGZAG))
    header += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    header += segment(0xC4, huffman(0x00, DC_SYMBOLS, 4) + huffman(0x10, AC_SYMBOLS, 8))
    header += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    return header + bytes(out) + b"\xff\xd9"


def gif(width, height, pixels):
    """pixels: rows of (r, g, b, a), alpha ignored; colours rounded to a 6-by-6-by-6 palette."""
    palette = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    indices = [round(r / 51) * 36 + round(g / 51) * 6 + round(b / 51) for row in pixels for r, g, b, _ in row]
    clear, end = 256, 257
    codes = []
    size = 9

    def reset():
        return {bytes([i]): i for i in range(256)}, 258

    table, next_code = reset()
    codes.append((clear, size))
    word = bytes([indices[0]])
    for index in indices[1:]:
        longer = word + bytes([index])
        if longer in table:
            word = longer
            continue
        codes.append((table[word], size))
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            codes.append((clear, size))
            table, next_code = reset()
            size = 9
        word = bytes([index])
    codes.append((table[word], size))
    codes.append((end, size))
    data = bytearray()
    value, count = 0, 0
    for code, length in codes:
        value |= code << count
        count += length
        while count >= 8:
            data.append(value & 0xFF)
            value >>= 8
            count -= 8
    if count:
        data.append(value & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + bytes(c for rgb in palette for c in rgb)
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08" + blocks + b"\x00\x3b")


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


def editor_toolbar_pictures():
    """The page editor's toolbar: its background strip and every button in its
    plain, selected (blue) and pressed (dark) forms, as (file name, data)."""
    def bar(u, v):
        return abs(v - 0.5) <= 0.28 and 0.05 <= u <= 0.95

    def letter_b(u, v):
        return (0.3 <= u <= 0.4 and 0.2 <= v <= 0.8) or in_round_rect(u, v, 0.3, 0.2, 0.68, 0.5, 0.12) \
            or in_round_rect(u, v, 0.3, 0.48, 0.72, 0.8, 0.14)

    def letter_i(u, v):
        return abs((u - 0.5) + (v - 0.5) * 0.3) <= 0.06 and 0.2 <= v <= 0.8

    def letter_u(u, v):
        return ((0.3 <= u <= 0.38 or 0.62 <= u <= 0.7) and 0.2 <= v <= 0.65) or (0.3 <= u <= 0.7 and 0.6 <= v <= 0.68) \
            or (0.25 <= u <= 0.75 and 0.76 <= v <= 0.8)

    def lines(starts):
        return lambda u, v: any(abs(v - y) <= 0.035 and start <= u <= start + width
                                for y, (start, width) in zip((0.3, 0.43, 0.56, 0.69), starts))

    def font(u, v):
        return abs(u - 0.5) <= 0.05 and 0.25 <= v <= 0.8 or (0.3 <= u <= 0.7 and 0.2 <= v <= 0.28)

    def colours(u, v):
        return (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.3 ** 2

    def listing(u, v):
        dots = any((u - 0.28) ** 2 + (v - y) ** 2 <= 0.04 ** 2 for y in (0.3, 0.5, 0.7))
        return dots or any(abs(v - y) <= 0.03 and 0.4 <= u <= 0.78 for y in (0.3, 0.5, 0.7))

    def markup(u, v):
        return abs(abs(u - 0.5) - 0.25 + abs(v - 0.5) * 0.6) <= 0.04 and abs(v - 0.5) <= 0.25

    def lock(u, v):
        return in_round_rect(u, v, 0.25, 0.45, 0.75, 0.85, 0.05) or \
            (0.03 ** 2 <= ((u - 0.5) ** 2 + (v - 0.42) ** 2) and (u - 0.5) ** 2 + (v - 0.42) ** 2 <= 0.2 ** 2
             and v <= 0.45 and (u - 0.5) ** 2 + (v - 0.42) ** 2 >= 0.13 ** 2)

    def eye(u, v):
        outer = ((u - 0.5) / 0.4) ** 2 + ((v - 0.5) / 0.22) ** 2 <= 1
        inner = ((u - 0.5) / 0.3) ** 2 + ((v - 0.5) / 0.14) ** 2 <= 1
        return (outer and not inner) or (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.09 ** 2

    def save(u, v):
        return in_round_rect(u, v, 0.2, 0.2, 0.8, 0.8, 0.05) and not in_round_rect(u, v, 0.32, 0.2, 0.68, 0.42, 0.0)

    def cloud(u, v):
        return any((u - cx) ** 2 + (v - cy) ** 2 <= r ** 2 for cx, cy, r in
                   ((0.35, 0.55, 0.17), (0.55, 0.45, 0.22), (0.7, 0.6, 0.14))) or in_round_rect(u, v, 0.2, 0.55, 0.8, 0.74, 0.1)

    def refresh(u, v):
        ring = (u - 0.5) ** 2 + (v - 0.5) ** 2
        return 0.2 ** 2 <= ring <= 0.3 ** 2 and not (u > 0.5 and v < 0.5)

    def arrow(u, v):
        return (0.2 <= u <= 0.6 and abs(v - 0.5) <= 0.06) or (0.5 <= u <= 0.8 and abs(v - 0.5) <= 0.8 - u)

    def reveal(u, v):
        return (u - 0.45) ** 2 + (v - 0.45) ** 2 <= 0.22 ** 2 and (u - 0.45) ** 2 + (v - 0.45) ** 2 >= 0.15 ** 2 \
            or (abs((u - 0.7) - (v - 0.7)) <= 0.06 and 0.6 <= u <= 0.85)

    def link(u, v):
        ring = lambda cx: 0.09 ** 2 <= (u - cx) ** 2 + ((v - 0.5) * 1.4) ** 2 <= 0.17 ** 2
        return ring(0.36) or ring(0.64)

    def unlink(u, v):
        return link(u, v) and abs(u - 0.5) >= 0.06

    def pill(u, v):
        return in_round_rect(u, v, 0.02, 0.1, 0.98, 0.9, 0.35)

    plain, selected, pressed = (90, 90, 95, 255), (38, 128, 252, 255), (30, 30, 35, 255)
    pictures = []

    def icon(name, inside, forms):
        for suffix, colour in forms:
            pictures.append((f"{name}{suffix}.png", png(28, 28, shape(28, 28, inside, colour))))
    toggles = (("", plain), ("Selected", selected), ("Pressed", pressed))
    presses = (("", plain), ("Pressed", pressed))
    for name, inside in (("WTXBold", letter_b), ("WTXItalic", letter_i), ("WTXUnderline", letter_u),
                         ("WTXLeftAlign", lines(((0.2, 0.6), (0.2, 0.4), (0.2, 0.6), (0.2, 0.4)))),
                         ("WTXCenterAlign", lines(((0.2, 0.6), (0.3, 0.4), (0.2, 0.6), (0.3, 0.4)))),
                         ("WTXRightAlign", lines(((0.2, 0.6), (0.4, 0.4), (0.2, 0.6), (0.4, 0.4))))):
        icon(name, inside, toggles)
    for name, inside in (("WTXFonts", font), ("WTXColors", colours), ("WTXAddList", listing),
                         ("WTXAddMarkup", markup)):
        icon(name, inside, presses)
    for name, inside in (("button-lock", lock), ("button-hide", eye)):
        icon(name, inside, (("", plain), ("-selected", selected), ("-pushed", pressed)))
    icon("button-save", save, (("", plain), ("-selected", pressed)))
    icon("button-cloud", cloud, (("", plain), ("-selected", selected), ("-pushed", pressed)))
    icon("button-cloud-refresh", refresh, (("", plain),))
    icon("button-cloud-goto", arrow, (("", plain),))
    icon("button-reveal", reveal, (("", plain),))
    green, dark_green = (40, 160, 70, 255), (20, 100, 40, 255)
    icon("greenlink", link, (("", green), ("pressed", dark_green)))
    icon("greenunlink", unlink, (("", green), ("pressed", dark_green)))
    for name, light, dark in (("brightbutton", (90, 160, 250, 255), (30, 90, 200, 255)),
                              ("redbutton", (230, 80, 70, 255), (160, 40, 30, 255))):
        pictures.append((f"{name}x50.png", png(50, 26, shape(50, 26, pill, light))))
        pictures.append((f"{name}pressedx50.png", png(50, 26, shape(50, 26, pill, dark))))
    # The strip's background: a light vertical gradient 400 wide, tiled by the toolbar.
    strip = [[(int(232 - 40 * y / 39),) * 3 + (255,) for _ in range(400)] for y in range(40)]
    pictures.append(("WTXBackground.png", png(400, 40, strip)))
    return pictures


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
    for name, data in editor_toolbar_pictures():
        write("resources/" + name, data)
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
    # The sample site's picture page: each picture on a flat ground of its own colour, which the browser check
    # finds on the published page; the photograph's frame is its border.
    site = "examples/site/pictures/"
    write(site + "stones.png", cairn(160, 120, STONES, (0xE0, 0x70, 0x30, 255), (120, 110, 100)))
    write(site + "meadow.jpg", jpeg(360, 240, cairn_pixels(360, 240, STONES, landscape, (150, 140, 130)), 90))
    write(site + "pebbles.gif", gif(120, 90, cairn_pixels(120, 90, STONES[:3], (0x33, 0x99, 0xCC, 255),
                                                          (204, 204, 153))))
    write(site + "river.png", cairn(200, 120, STONES, (0x22, 0x88, 0x44, 255), (200, 190, 170)))
    write(site + "cover.png", cairn(240, 160, STONES, (0x66, 0x33, 0x99, 255), (220, 200, 120)))
    write(site + "ground.png", cairn(64, 64, STONES[:1], (0xEE, 0xDD, 0x99, 255), (200, 180, 120)))
    write("examples/every-block/pictures/cover.png", cairn(180, 120, STONES, (0x99, 0x66, 0x33, 255),
                                                           (230, 220, 200)))


if __name__ == "__main__":
    main()
