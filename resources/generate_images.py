#!/usr/bin/env python3
"""Draws the instrument's bitmap artwork: the editor backgrounds, the section skins and the knob,
fader-cap and button images, in the dark brown and gold style of the editor.

Only python3's standard library is used (zlib and struct write the PNG files), so the images can be
redrawn anywhere the project builds:  python3 resources/generate_images.py
Every image is a pure function of its pixel coordinates, so a redraw gives identical files.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- PNG output

def write_png(name, width, height, pixel_rows, alpha):
    """pixel_rows yields one row at a time as a flat list of 0..255 ints (RGB or RGBA)."""
    bpp = 4 if alpha else 3
    raw = bytearray()
    for row in pixel_rows:
        assert len(row) == width * bpp
        raw.append(1)  # "Sub" filter: smooth artwork compresses far better than unfiltered
        prev = [0] * bpp
        for i, value in enumerate(row):
            raw.append((value - prev[i % bpp]) & 0xFF)
            prev[i % bpp] = value
    colour_type = 6 if alpha else 2

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- helpers

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def hash01(ix, iy, seed):
    """Deterministic lattice noise in 0..1."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = hash01(ix, iy, seed), hash01(ix + 1, iy, seed)
    c, d = hash01(ix, iy + 1, seed), hash01(ix + 1, iy + 1, seed)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def to_bytes(colour):
    return [int(clamp(c / 255.0) * 255 + 0.5) for c in colour]


def supersampled(width, height, shade, factor=4):
    """Rows of RGBA for a small image whose shade(x, y) returns (r, g, b, a) with a in 0..1;
    averaging factor x factor samples per pixel gives smooth edges."""
    step = 1.0 / factor
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for sy in range(factor):
                for sx in range(factor):
                    cr, cg, cb, ca = shade(x + (sx + 0.5) * step, y + (sy + 0.5) * step)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = factor * factor
            if a > 0:
                row += to_bytes((r / a, g / a, b / a)) + [int(clamp(a / n) * 255 + 0.5)]
            else:
                row += [0, 0, 0, 0]
        yield row


# ---------------------------------------------------------------- editor backgrounds

def wood_shade(x, y, width, height, contrast, seed):
    """Dark stained wood with long horizontal grain, a warm glow at the top and a vignette."""
    warp = value_noise(x / 260.0, y / 90.0, seed) * 14.0
    grain = math.sin((y + warp) * 0.42 + math.sin(x * 0.0031 + seed) * 3.0)
    fine = math.sin((y + warp * 0.5) * 1.7 + x * 0.002)
    figure = value_noise(x / 120.0, y / 24.0, seed + 7)
    t = 0.5 + 0.22 * grain * contrast + 0.08 * fine * contrast + 0.25 * (figure - 0.5) * contrast
    base = mix((20, 14, 10), (58, 40, 25), clamp(t))
    nx, ny = x / width - 0.5, y / height - 0.35
    glow = math.exp(-(nx * nx * 3.0 + ny * ny * 5.0))
    base = mix(base, (92, 66, 36), 0.28 * glow)
    vx, vy = x / width - 0.5, y / height - 0.5
    vignette = 1.0 - 0.55 * smoothstep(0.25, 0.75, math.sqrt(vx * vx + vy * vy))
    return tuple(c * vignette for c in base)


def background(name, width, height, contrast, fade, seed):
    def rows():
        for y in range(height):
            row = []
            for x in range(width):
                c = wood_shade(x, y, width, height, contrast, seed)
                row += to_bytes(mix(c, (26, 19, 14), fade))
            yield row
    write_png(name, width, height, rows(), alpha=False)


def plank_background(name, width, height):
    """Vertical planks of differently stained wood with dark seams between them."""
    plank_width = 192
    def rows():
        for y in range(height):
            row = []
            for x in range(width):
                plank = x // plank_width
                px = x - plank * plank_width
                u = px + plank * 37.0
                warp = value_noise(u / 30.0, y / 300.0, 3 + plank) * 16.0
                grain = math.sin((u + warp) * 0.55 + math.sin(y * 0.004 + plank) * 2.5)
                knot = value_noise(u / 18.0, y / 140.0, 11 + plank)
                t = clamp(0.5 + 0.25 * grain + 0.3 * (knot - 0.5))
                tint = 0.85 + 0.3 * hash01(plank, 0, 5)
                c = mix((28, 18, 11), (78, 52, 30), t)
                c = tuple(v * tint for v in c)
                seam = smoothstep(0.0, 3.0, px) * smoothstep(0.0, 3.0, plank_width - 1 - px)
                c = mix((10, 7, 5), c, seam)
                row += to_bytes(c)
            yield row
    write_png(name, width, height, rows(), alpha=False)


# ---------------------------------------------------------------- section skins

def panel_skin(name, top, bottom, width=38, height=75, streaks=0.05):
    """Stretched over a section panel at half opacity: a tinted vertical gradient with faint
    horizontal brushing."""
    def rows():
        for y in range(height):
            t = y / (height - 1)
            base = mix(top, bottom, t)
            row = []
            for x in range(width):
                n = value_noise(x / 9.0, y * 1.3, sum(top)) - 0.5
                row += to_bytes(tuple(c * (1.0 + streaks * 2.0 * n) for c in base))
            yield row
    write_png(name, width, height, rows(), alpha=False)


def brushed_dark(name, width=45, height=33):
    def rows():
        for y in range(height):
            row = []
            for x in range(width):
                streak = value_noise(x / 14.0, y * 0.9, 21) - 0.5
                sheen = 0.5 + 0.5 * math.cos((y / height - 0.3) * math.pi)
                v = 30 + 10 * sheen + 14 * streak
                row += to_bytes((v * 1.08, v, v * 0.9))
            yield row
    write_png(name, width, height, rows(), alpha=False)


def carbon(name, width=45, height=33):
    """Twill weave: 3 x 3 pixel tows alternating direction along diagonals."""
    def rows():
        for y in range(height):
            row = []
            for x in range(width):
                cx, cy = x // 3, y // 3
                horizontal = (cx + cy) % 2 == 0
                along = (x % 3) if horizontal else (y % 3)
                across = (y % 3) if horizontal else (x % 3)
                v = 22 + 9 * math.sin((across + 0.5) / 3.0 * math.pi) + 2 * along
                row += to_bytes((v, v * 0.97, v * 0.92))
            yield row
    write_png(name, width, height, rows(), alpha=False)


# ---------------------------------------------------------------- controls

GOLD_LIGHT = (240, 208, 140)
GOLD = (212, 165, 85)
GOLD_DARK = (120, 84, 36)


def knob(name, size=58):
    """Turned dark knob with a knurled rim, a gold bevel ring and a cream pointer mark at twelve
    o'clock; the look and feel rotates the whole image, so only the pointer shows the value."""
    c = size / 2.0
    outer, bevel, face = c - 1.0, c - 6.5, c - 9.0

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        if r > outer:
            return (0, 0, 0, 0)
        angle = math.atan2(dy, dx)
        edge = clamp(outer - r + 0.5)
        if r > bevel:
            ridge = 0.5 + 0.5 * math.cos(angle * 36)
            lit = 0.5 - 0.5 * math.sin(angle)  # rim lit from above
            v = 26 + 20 * ridge + 22 * lit
            return (v * 1.1, v * 0.95, v * 0.8, edge)
        if r > face:
            t = (r - face) / (bevel - face)
            lit = 0.5 - 0.5 * math.sin(angle + 0.6)
            return mix(mix(GOLD_DARK, GOLD_LIGHT, lit), GOLD_DARK, abs(t - 0.5)) + (1.0,)
        hx, hy = dx + face * 0.35, dy + face * 0.35
        highlight = math.exp(-(hx * hx + hy * hy) / (face * face * 0.35))
        base = mix((30, 23, 18), (64, 50, 38), highlight)
        rings = 1.0 + 0.04 * math.sin(r * 2.2)
        colour = tuple(v * rings for v in base)
        # the pointer: a rounded bar from near the centre to the bevel, pointing up
        if dy < 0:
            half_width = 1.6
            along = -dy
            if abs(dx) < half_width + 0.8 and face * 0.28 < along < face - 1.0:
                cover = clamp(half_width + 0.5 - abs(dx))
                colour = mix(colour, (246, 232, 196), cover)
        return colour + (1.0,)

    write_png(name, size, size, supersampled(size, size, shade), alpha=True)


def rounded_rect_coverage(x, y, left, top, right, bottom, radius):
    qx = max(left + radius - x, 0.0, x - (right - radius))
    qy = max(top + radius - y, 0.0, y - (bottom - radius))
    d = math.hypot(qx, qy) - radius
    inside = d if (qx > 0 or qy > 0) else max(left - x, x - right, top - y, y - bottom)
    return clamp(0.5 - inside), -inside


def fader_cap(name, width=32, height=48):
    """Brass fader cap with grip ridges and a dark index line across its middle."""
    def shade(x, y):
        cover, depth = rounded_rect_coverage(x, y, 2.0, 1.0, width - 2.0, height - 2.0, 4.0)
        if cover <= 0:
            shadow = rounded_rect_coverage(x, y, 3.0, 3.0, width - 1.0, height, 5.0)[0]
            return (0, 0, 0, 0.35 * shadow)
        t = y / height
        colour = mix(GOLD_LIGHT, GOLD_DARK, t)
        side = 1.0 - 0.35 * abs(x / width - 0.5) * 2.0
        colour = tuple(c * side for c in colour)
        if abs(y - height / 2.0) > 4.0:
            ridge = 0.85 + 0.15 * math.cos(y * math.pi / 2.0)
            colour = tuple(c * ridge for c in colour)
        if abs(y - height / 2.0) < 1.2:
            colour = (40, 26, 12)
        if depth < 1.0:
            colour = mix((60, 40, 18), colour, clamp(depth))
        return colour + (cover,)
    write_png(name, width, height, supersampled(width, height, shade), alpha=True)


def button(name, top, bottom, border, highlight, width=73, height=39):
    """Rounded button face; the corners (12 pixels) are kept whole by nine-slicing."""
    def shade(x, y):
        cover, depth = rounded_rect_coverage(x, y, 0.5, 0.5, width - 0.5, height - 0.5, 7.0)
        if cover <= 0:
            return (0, 0, 0, 0)
        colour = mix(top, bottom, y / height)
        if depth < 1.3:
            colour = border
        elif depth < 2.4 and y < height / 2.0:
            colour = mix(colour, highlight, 0.55)
        return colour + (cover,)
    write_png(name, width, height, supersampled(width, height, shade), alpha=True)


def main():
    background("background_sharp.png", 1536, 1024, contrast=1.0, fade=0.0, seed=1)
    plank_background("wood-background-2.png", 1536, 1024)
    background("background1280x900-faded.png", 1459, 1016, contrast=0.7, fade=0.35, seed=2)
    knob("knob_macro.png")
    fader_cap("fader_cap.png")
    button("btn_off.png", (62, 45, 30), (32, 23, 16), (18, 12, 8), (110, 84, 52))
    button("btn_on.png", (236, 190, 104), (178, 122, 48), (110, 72, 26), (255, 236, 186))
    panel_skin("panel_navy.png", (34, 48, 78), (14, 20, 36))
    panel_skin("panel_teal.png", (26, 70, 72), (10, 30, 32))
    panel_skin("panel_purple.png", (62, 38, 80), (26, 15, 36))
    panel_skin("panel_maroon.png", (82, 30, 26), (36, 12, 10))
    panel_skin("panel_bronze.png", (96, 68, 34), (42, 28, 14))
    panel_skin("panel_charcoal.png", (46, 42, 38), (20, 18, 16))
    brushed_dark("panel_brushed_dark.png")
    carbon("panel_carbon.png")


if __name__ == "__main__":
    main()
