#!/usr/bin/env python3
"""Writes the menu and settings icons (white on transparent, tinted by the image colour) and
the mode cards' pictures under content/resources/Sprites (deterministic; standard library only).
   scripts/make_icons.py"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "resources", "Sprites")


def write_png(path, w, h, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[(h - 1 - y) * w * 4:(h - y) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_sprite(name, texture, w, h):
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        f.write('{"asset": "Sprite", "data": {"texture": "%s", "size": [%d, %d]}}\n' % (texture, w, h))


# ---- signed distances (negative inside), coordinates in -1..1 with y up ----
def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def box(px, py, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by, r):
    pax, pay, bax, bay = px - ax, py - ay, bx - ax, by - ay
    h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
    return math.hypot(pax - bax * h, pay - bay * h) - r


def polygon(px, py, pts):
    d = min((px - x) ** 2 + (py - y) ** 2 for x, y in pts)
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -math.sqrt(d) if inside else math.sqrt(d)


def union(*ds):
    return min(ds)


def cut(a, b):
    return max(a, -b)


# ---- icons ----
def play(x, y):
    return polygon(x, y, [(-0.42, -0.62), (-0.42, 0.62), (0.66, 0.0)]) - 0.04


def gear(x, y):
    a = math.atan2(y, x)
    r = math.hypot(x, y)
    tooth = 0.5 + 0.5 * math.cos(8 * a)
    outer = r - (0.58 + 0.2 * max(0.0, min(1.0, (tooth - 0.35) * 3)))
    return cut(outer, circle(x, y, 0, 0, 0.24))


def cart(x, y):
    basket = polygon(x, y, [(-0.5, 0.42), (0.8, 0.42), (0.6, -0.22), (-0.32, -0.22)])
    return union(basket - 0.03, segment(x, y, -0.5, 0.42, -0.66, 0.7, 0.08), segment(x, y, -0.66, 0.7, -0.9, 0.7, 0.08),
                 segment(x, y, -0.32, -0.22, -0.4, -0.38, 0.07), segment(x, y, -0.4, -0.38, 0.62, -0.38, 0.07),
                 circle(x, y, -0.28, -0.62, 0.14), circle(x, y, 0.5, -0.62, 0.14))


def close(x, y):
    return union(segment(x, y, -0.55, -0.55, 0.55, 0.55, 0.14), segment(x, y, -0.55, 0.55, 0.55, -0.55, 0.14))


def ad_badge(x, y):
    return cut(box(x, y, 0, 0, 0.9, 0.62, 0.22), polygon(x, y, [(-0.22, -0.34), (-0.22, 0.34), (0.38, 0.0)]) - 0.02)


def trophy(x, y):
    cup = [(0.52 * math.cos(math.pi / 2 * k / 8), 0.72 - 0.62 * math.sin(math.pi / 2 * k / 8)) for k in range(9)]
    bowl = polygon(x, y, cup + [(-px, py) for px, py in reversed(cup[:-1])])
    handles = union(cut(circle(x, y, -0.5, 0.46, 0.22), circle(x, y, -0.5, 0.46, 0.11)),
                    cut(circle(x, y, 0.5, 0.46, 0.22), circle(x, y, 0.5, 0.46, 0.11)))
    handles = cut(handles, box(x, y, 0, 0.4, 0.5, 0.6))
    return union(bowl, handles, box(x, y, 0, -0.1, 0.08, 0.2), box(x, y, 0, -0.62, 0.36, 0.09, 0.04),
                 box(x, y, 0, -0.42, 0.2, 0.12, 0.03))


def sound(x, y):
    body = union(box(x, y, -0.6, 0, 0.16, 0.22, 0.04), polygon(x, y, [(-0.5, -0.22), (-0.5, 0.22), (-0.08, 0.58), (-0.08, -0.58)]))
    waves = union(cut(circle(x, y, -0.08, 0, 0.42), circle(x, y, -0.08, 0, 0.3)),
                  cut(circle(x, y, -0.08, 0, 0.74), circle(x, y, -0.08, 0, 0.62)))
    waves = max(waves, -(x - 0.1) if abs(y) < (x + 0.08) * 1.1 else 1.0)
    return union(body, waves)


def music(x, y):
    heads = union(circle((x + 0.36) * 1.0, (y + 0.5) * 1.35, 0, 0, 0.22), circle((x - 0.46) * 1.0, (y + 0.36) * 1.35, 0, 0, 0.22))
    return union(heads, box(x, y, -0.2, 0.06, 0.06, 0.56), box(x, y, 0.62, 0.2, 0.06, 0.56),
                 polygon(x, y, [(-0.26, 0.62), (-0.26, 0.42), (0.68, 0.58), (0.68, 0.78)]))


def vibrate(x, y):
    phone = cut(box(x, y, 0, 0, 0.3, 0.58, 0.1), box(x, y, 0, 0.02, 0.18, 0.4, 0.03))
    shakes = union(segment(x, y, -0.52, -0.3, -0.52, 0.3, 0.06), segment(x, y, 0.52, -0.3, 0.52, 0.3, 0.06),
                   segment(x, y, -0.74, -0.16, -0.74, 0.16, 0.06), segment(x, y, 0.74, -0.16, 0.74, 0.16, 0.06))
    return union(phone, shakes)


def home(x, y):
    roof = polygon(x, y, [(-0.82, 0.08), (0.0, 0.78), (0.82, 0.08)]) - 0.02
    body = cut(box(x, y, 0, -0.3, 0.52, 0.4), box(x, y, 0, -0.45, 0.14, 0.26, 0.04))
    return union(roof, body)


def reset(x, y):
    a = math.degrees(math.atan2(y, x)) % 360
    ring = cut(circle(x, y, 0, 0, 0.62), circle(x, y, 0, 0, 0.44))
    if 20 < a < 80:
        ring = max(ring, 0.05)
    head = polygon(x, y, [(0.3, 0.78), (0.82, 0.62), (0.5, 0.24)])
    return union(ring, head)


def wheel(x, y):
    rim = cut(circle(x, y, 0, 0, 0.86), circle(x, y, 0, 0, 0.72))
    spokes = min(segment(x, y, 0, 0, 0.75 * math.cos(k * math.pi / 4), 0.75 * math.sin(k * math.pi / 4), 0.05) for k in range(8))
    return union(rim, spokes, circle(x, y, 0, 0, 0.16), polygon(x, y, [(-0.14, 0.98), (0.14, 0.98), (0, 0.7)]))


def star(x, y):
    pts = []
    for k in range(10):
        r = 0.82 if k % 2 == 0 else 0.36
        a = math.pi / 2 + k * math.pi / 5
        pts.append((r * math.cos(a), r * math.sin(a) - 0.06))
    return polygon(x, y, pts) - 0.02


ICONS = {"Play": play, "Gear": gear, "Cart": cart, "Close": close, "AdBadge": ad_badge, "Trophy": trophy,
         "Sound": sound, "Music": music, "Vibrate": vibrate, "Home": home, "Reset": reset, "Wheel": wheel,
         "Star": star}


def render_icon(fn, size=128, ss=3):
    px = bytearray(size * size * 4)
    aa = 1.5 / size
    for j in range(size):
        for i in range(size):
            cover = 0.0
            for sj in range(ss):
                for si in range(ss):
                    x = ((i + (si + 0.5) / ss) / size) * 2 - 1
                    y = ((j + (sj + 0.5) / ss) / size) * 2 - 1
                    d = fn(x * 1.08, y * 1.08)
                    cover += max(0.0, min(1.0, 0.5 - d / aa))
            o = (j * size + i) * 4
            px[o:o + 4] = bytes((255, 255, 255, int(round(255 * cover / (ss * ss)))))
    return px


# ---- mode pictures: small drawn scenes in each course's palette ----
def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def over(dst, src, a):
    return mix(dst, src, max(0.0, min(1.0, a)))


def thumb_playground(u, v):
    c = mix(hexrgb("#CFE3F5"), hexrgb("#9DC4EB"), v)
    if v < 0.45:
        c = mix(hexrgb("#5E9A45"), hexrgb("#79B85B"), v / 0.45)
        if abs(u - 0.5) < 0.03 + (0.45 - v) * 0.05 and int(v * 40) % 3 == 0:
            c = hexrgb("#FFFFFF")
    if 0.45 <= v < 0.62 and (u < 0.2 or u > 0.8):
        c = hexrgb("#F2E6C9")
    if 0.3 < u < 0.46 and 0.3 < v < 0.52:
        c = hexrgb("#E8483B") if u < 0.42 or v < 0.48 else hexrgb("#C73A2F")
    if 0.58 < u < 0.72 and 0.4 < v < 0.78:
        c = hexrgb("#3A7BD5")
        if 0.61 < u < 0.69 and int(v * 60) % 5 == 0:
            c = hexrgb("#F2C230")
    if 0.61 < u < 0.62 or 0.68 < u < 0.69:
        if 0.4 < v < 0.78:
            c = hexrgb("#F2C230")
    d = abs(math.hypot((u - 0.16) * 1.55, v - 0.28) - 0.09)
    c = over(c, hexrgb("#3CC46B"), 1 - d * 60 + 1.2)
    return c


def thumb_factory(u, v):
    c = mix(hexrgb("#8FA9C4"), hexrgb("#6F8FAF"), v)
    if v < 0.68:
        c = hexrgb("#2F5D8A") if v > 0.42 else mix(hexrgb("#77756F"), hexrgb("#8C8A86"), v / 0.42)
        if v > 0.42 and int(u * 14) % 3 == 0 and 0.5 < v < 0.62:
            c = hexrgb("#BFD3E6")
    if 0.16 < v < 0.3:
        c = hexrgb("#2B2B2B")
        if int(u * 30) % 2 == 0 and 0.2 < v < 0.26:
            c = hexrgb("#4A4A4A")
    if 0.3 <= v < 0.36 or 0.1 < v <= 0.16:
        c = hexrgb("#F2C230") if int((u + v) * 24) % 2 == 0 else hexrgb("#2B2B2B")
    for cx in (0.3, 0.62):
        if abs(u - cx) < 0.07 and 0.26 < v < 0.4:
            c = hexrgb("#E8483B") if cx < 0.5 else hexrgb("#3A7BD5")
    return c


def thumb_tower(u, v):
    c = mix(hexrgb("#3A3358"), hexrgb("#2A2540"), v)
    if ((int(u * 97) * 31 + int(v * 71) * 17) % 89) == 0 and v > 0.5:
        c = hexrgb("#FFFFFF")
    if abs(u - 0.5) < 0.17 - v * 0.05 and v < 0.86:
        c = hexrgb("#6B6470")
        if int(v * 18) % 2 == 0 and abs(u - 0.5) < 0.04 and v > 0.3:
            c = hexrgb("#FF7A1A")
        if abs(u - 0.5) > 0.12 - v * 0.05:
            c = hexrgb("#5B3A7A")
    if v < 0.2:
        c = mix(hexrgb("#FF7A1A"), hexrgb("#C2410C"), abs(math.sin(u * 20)) * 0.6)
    glow = max(0.0, 0.26 - v) * 1.5
    c = over(c, hexrgb("#FF7A1A"), glow)
    for ex in (0.23, 0.28):
        if math.hypot(u - ex, (v - 0.5) * 1.5) < 0.012:
            c = hexrgb("#FF2A2A")
    if abs(u - 0.255) < 0.06 and 0.22 < v < 0.52 and math.hypot(u - 0.255, (v - 0.5)) > 0.0:
        if not any(math.hypot(u - ex, (v - 0.5) * 1.5) < 0.012 for ex in (0.23, 0.28)):
            c = hexrgb("#1E1B24")
    return c


def thumb_castle(u, v):
    c = mix(hexrgb("#E8F1FA"), hexrgb("#A9C8E8"), v)
    for cx, cy, r in ((0.2, 0.3, 0.12), (0.32, 0.26, 0.1), (0.75, 0.34, 0.13), (0.86, 0.3, 0.09), (0.55, 0.22, 0.16)):
        if math.hypot((u - cx) * 1.5, v - cy) < r:
            c = hexrgb("#FFFFFF")
    castle = (0.38 < u < 0.62 and 0.3 < v < 0.62) or (0.34 < u < 0.42 and v < 0.74 and v > 0.3) or (0.58 < u < 0.66 and 0.3 < v < 0.74)
    if castle:
        c = hexrgb("#8A94A8")
        if 0.47 < u < 0.53 and 0.3 < v < 0.42:
            c = hexrgb("#5E6678")
    if (0.34 < u < 0.42 or 0.58 < u < 0.66) and 0.74 <= v < 0.86 and abs(u - (0.38 if u < 0.5 else 0.62)) < (0.86 - v) * 0.35:
        c = hexrgb("#5B3A7A")
    return c


THUMBS = {"ModePicture0": thumb_playground, "ModePicture1": thumb_factory, "ModePicture2": thumb_tower,
          "ModePicture3": thumb_castle}


def render_thumb(fn, w=340, h=220, radius=22, ss=2):
    px = bytearray(w * h * 4)
    for j in range(h):
        for i in range(w):
            acc = [0.0, 0.0, 0.0]
            for sj in range(ss):
                for si in range(ss):
                    c = fn((i + (si + 0.5) / ss) / w, (j + (sj + 0.5) / ss) / h)
                    acc = [a + b for a, b in zip(acc, c)]
            d = box(i + 0.5, j + 0.5, w / 2, h / 2, w / 2, h / 2, radius)
            a = max(0.0, min(1.0, 0.5 - d))
            o = (j * w + i) * 4
            px[o:o + 4] = bytes([int(round(255 * max(0, min(1, x / (ss * ss))))) for x in acc] + [int(round(255 * a))])
    return px


def main():
    os.makedirs(os.path.join(ROOT, "Icons"), exist_ok=True)
    only = set(os.environ.get("ONLY", "").split(",")) - {""}
    for name, fn in ICONS.items():
        if only and name not in only:
            continue
        write_png(os.path.join(ROOT, "Icons", name + ".png"), 128, 128, render_icon(fn))
        write_sprite("Icons/" + name, "Sprites/Icons/%s.png" % name, 128, 128)
    for name, fn in THUMBS.items():
        if only and name not in only:
            continue
        write_png(os.path.join(ROOT, name + ".png"), 340, 220, render_thumb(fn))
        # The catalogue's mode sprites (card picture and loading curtain) point at the pictures.
        write_sprite(name.replace("ModePicture", "Mode"), "Sprites/%s.png" % name, 340, 220)


if __name__ == "__main__":
    main()
