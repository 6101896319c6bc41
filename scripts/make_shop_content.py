#!/usr/bin/env python3
"""Writes the shop's and the lucky wheel's content (deterministic; standard library only):
   the icons (coin, skin, shield, jetpack, double speed) and the skin portraits as PNG sprites,
   the flat preview figure of the explorer skin, and the panel templates ShopPanel, TakeMePanel
   and LuckyWheelPanel.
   scripts/make_shop_content.py"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources")


# ---------------------------------------------------------------- PNG drawing
def write_png(path, w, h, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hexc(h, a=1.0):
    return (int(h[1:3], 16) / 255, int(h[3:5], 16) / 255, int(h[5:7], 16) / 255, a)


class Canvas:
    """Shapes painted in order over a transparent picture, 4x4 samples per pixel. Coordinates
    are 0..1 across, y down."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.shapes = []

    def add(self, inside, colour, box):
        self.shapes.append((inside, colour, box))

    def circle(self, cx, cy, r, c):
        self.add(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c, (cx - r, cy - r, cx + r, cy + r))

    def ellipse(self, cx, cy, rx, ry, c):
        self.add(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, c, (cx - rx, cy - ry, cx + rx, cy + ry))

    def rrect(self, x0, y0, x1, y1, r, c):
        def inside(x, y):
            qx = max(x0 + r - x, 0, x - (x1 - r))
            qy = max(y0 + r - y, 0, y - (y1 - r))
            return qx * qx + qy * qy <= r * r
        self.add(inside, c, (x0, y0, x1, y1))

    def poly(self, pts, c):
        def inside(x, y):
            n, odd = len(pts), False
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    odd = not odd
            return odd
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.add(inside, c, (min(xs), min(ys), max(xs), max(ys)))

    def render(self, path, s=4):
        out = bytearray(self.w * self.h * 4)
        for py in range(self.h):
            for px in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(s):
                    for sx in range(s):
                        x, y = (px + (sx + 0.5) / s) / self.w, (py + (sy + 0.5) / s) / self.h
                        r = g = b = a = 0.0
                        for inside, c, (bx0, by0, bx1, by1) in self.shapes:
                            if bx0 <= x <= bx1 and by0 <= y <= by1 and inside(x, y):
                                ca = c[3]
                                r, g, b = r * (1 - ca) + c[0] * ca, g * (1 - ca) + c[1] * ca, b * (1 - ca) + c[2] * ca
                                a = a + ca * (1 - a)
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                n = s * s
                a = acc[3] / n
                i = (py * self.w + px) * 4
                if a > 0:
                    out[i:i + 4] = bytes([round(min(1, acc[0] / n / a) * 255), round(min(1, acc[1] / n / a) * 255),
                                          round(min(1, acc[2] / n / a) * 255), round(a * 255)])
        write_png(path, self.w, self.h, out)


def star(cx, cy, r0, r1, n=5, turn=-math.pi / 2):
    return [(cx + (r1 if i % 2 == 0 else r0) * math.cos(turn + i * math.pi / n),
             cy + (r1 if i % 2 == 0 else r0) * math.sin(turn + i * math.pi / n)) for i in range(2 * n)]


def icons():
    out = os.path.join(ROOT, "Sprites", "Icons")
    os.makedirs(out, exist_ok=True)
    gold, dark_gold, light_gold = hexc("#F2B233"), hexc("#C98A1B"), hexc("#FFD66B")
    cyan, deep_cyan, white = hexc("#35D0E8"), hexc("#1A8FB0"), (1, 1, 1, 1)
    outline = hexc("#1B2440")
    pics = {}
    # Coin: gold disc, darker rim, embossed star.
    c = Canvas(128, 128)
    c.circle(0.5, 0.53, 0.46, hexc("#8A5A0E"))
    c.circle(0.5, 0.5, 0.46, dark_gold)
    c.circle(0.5, 0.5, 0.38, gold)
    c.poly(star(0.5, 0.515, 0.11, 0.25), dark_gold)
    c.poly(star(0.5, 0.5, 0.11, 0.25), light_gold)
    c.ellipse(0.36, 0.3, 0.09, 0.05, (1, 1, 1, 0.45))
    pics["Coin"] = c
    # Skin: a T-shirt with a collar.
    c = Canvas(128, 128)
    shirt = [(0.32, 0.16), (0.42, 0.12), (0.5, 0.2), (0.58, 0.12), (0.68, 0.16), (0.92, 0.34), (0.8, 0.5),
             (0.72, 0.44), (0.72, 0.88), (0.28, 0.88), (0.28, 0.44), (0.2, 0.5), (0.08, 0.34)]
    c.poly([(x, y + 0.03) for x, y in shirt], outline)
    c.poly(shirt, hexc("#E8483B"))
    c.poly([(0.42, 0.12), (0.5, 0.2), (0.58, 0.12), (0.55, 0.1), (0.5, 0.15), (0.45, 0.1)], white)
    c.rrect(0.28, 0.56, 0.72, 0.64, 0.02, white)
    pics["Skin"] = c
    # Shield: cyan crest with a white check.
    c = Canvas(128, 128)
    crest = [(0.5, 0.06), (0.86, 0.2), (0.82, 0.56), (0.5, 0.94), (0.18, 0.56), (0.14, 0.2)]
    c.poly([(x, y + 0.03) for x, y in crest], outline)
    c.poly(crest, deep_cyan)
    c.poly([(0.5, 0.13), (0.79, 0.25), (0.75, 0.54), (0.5, 0.85), (0.25, 0.54), (0.21, 0.25)], cyan)
    c.poly([(0.32, 0.5), (0.42, 0.41), (0.49, 0.5), (0.67, 0.3), (0.76, 0.39), (0.49, 0.67)], white)
    pics["Shield"] = c
    # Jetpack: two tanks on a pack, orange flames below.
    c = Canvas(128, 128)
    for x0 in (0.2, 0.54):
        c.poly([(x0 + 0.06, 0.78), (x0 + 0.2, 0.78), (x0 + 0.13, 0.98)], hexc("#FF7A1A"))
        c.poly([(x0 + 0.09, 0.78), (x0 + 0.17, 0.78), (x0 + 0.13, 0.9)], hexc("#FFD400"))
        c.rrect(x0, 0.1, x0 + 0.26, 0.8, 0.12, outline)
        c.rrect(x0 + 0.02, 0.12, x0 + 0.24, 0.77, 0.1, cyan)
        c.rrect(x0 + 0.05, 0.18, x0 + 0.1, 0.6, 0.025, (1, 1, 1, 0.55))
    c.rrect(0.4, 0.3, 0.6, 0.62, 0.04, deep_cyan)
    pics["Jetpack"] = c
    # Double speed: two chevrons.
    c = Canvas(128, 128)
    for dx in (0.0, 0.3):
        chev = [(0.12 + dx, 0.18), (0.3 + dx, 0.18), (0.6 + dx, 0.5), (0.3 + dx, 0.82), (0.12 + dx, 0.82), (0.42 + dx, 0.5)]
        c.poly([(x, y + 0.03) for x, y in chev], outline)
        c.poly(chev, cyan if dx else hexc("#7FE6F5"))
    pics["DoubleSpeed"] = c
    for name, pic in pics.items():
        pic.render(os.path.join(out, name + ".png"))
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump({"asset": "Sprite", "data": {"texture": "Sprites/Icons/" + name + ".png", "size": [80, 80]}}, f)
            f.write("\n")


# ---------------------------------------------------------------- figures
def flat_figure(src, name):
    """A skin model with its parts as direct children (the preview layer goes on those)."""
    def euler(e):
        x, y, z = (math.radians(v) for v in e)
        cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
        rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
        rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
        ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
        return mul(ry, mul(rx, rz))

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    def apply(m, v):
        return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]

    def to_euler(m):
        # Inverse of Ry * Rx * Rz.
        x = math.asin(max(-1, min(1, -m[1][2])))
        y = math.atan2(m[0][2], m[2][2])
        z = math.atan2(m[1][0], m[1][1])
        return [round(math.degrees(v), 3) for v in (x, y, z)]

    parts = []
    skip = {"Animator", "SkinBaseCharacter", "AnimBehaviorPlayer", "AnimControllerPlayer", "AnimatorPlayer", "SoundAnim"}

    def walk(o, rot, pos):
        p = apply(rot, o.get("position", [0, 0, 0]))
        wpos = [pos[i] + p[i] for i in range(3)]
        wrot = mul(rot, euler(o.get("rotation", [0, 0, 0])))
        comps = [c for c in o.get("components", []) if c.get("type") not in skip]
        if any(c.get("type") == "MeshRenderer" for c in comps):
            part = {"name": o["name"], "position": [round(v, 4) for v in wpos], "components": comps}
            e = to_euler(wrot)
            if any(abs(v) > 1e-3 for v in e):
                part["rotation"] = e
            if "scale" in o:
                part["scale"] = o["scale"]
            parts.append(part)
        for c in o.get("children", []):
            walk(c, wrot, wpos)

    for c in src["gameObject"].get("children", []):
        walk(c, euler([0, 0, 0]), [0, 0, 0])
    return {"gameObject": {"name": name, "position": [0, 0, 0], "components": [], "children": parts}}


def portrait(fig, path):
    """The figure seen from the front, parts drawn back to front."""
    w, h = 160, 200
    c = Canvas(w, h)
    top, bottom = 2.2, -0.05
    scale = (top - bottom)
    def X(x):
        return 0.5 + x / scale * h / w
    def Y(y):
        return (top - y) / scale
    items = []
    for p in fig["gameObject"]["children"]:
        comps = p.get("components", [])
        prim = next((q.get("primitive") for q in comps if "primitive" in q), "Cube")
        col = next((q.get("color") for q in comps if "color" in q), [1, 1, 1, 1])
        if isinstance(col, str):
            col = hexc(col)
        sx, sy, sz = p.get("scale", [1, 1, 1])
        x, y, z = p["position"]
        rot = p.get("rotation", [0, 0, 0])
        if abs(rot[0]) > 45 or abs(rot[2]) > 45:  # lying parts: swap the sizes seen from the front
            sx, sy = (sy, sx) if abs(rot[2]) > 45 else (sx, sz)
        items.append((z, prim, x, y, sx, sy, col))
    items.sort(key=lambda t: t[0])
    for _, prim, x, y, sx, sy, col in items:
        base = (col[0], col[1], col[2], 1)
        shade = (col[0] * 0.72, col[1] * 0.72, col[2] * 0.72, 1)
        hx, hy = sx / 2 / scale * h / w, sy / 2 / scale
        if prim in ("Sphere",):
            c.ellipse(X(x), Y(y), hx, hy, shade)
            c.ellipse(X(x) - hx * 0.08, Y(y) - hy * 0.08, hx * 0.88, hy * 0.88, base)
        elif prim in ("Capsule", "Cylinder"):
            hy = (sy if prim == "Capsule" else sy / 2) / scale if prim == "Capsule" else hy
            r = min(hx * w, hy * h) / w
            c.rrect(X(x) - hx, Y(y) - hy, X(x) + hx, Y(y) + hy, r, shade)
            c.rrect(X(x) - hx * 0.9, Y(y) - hy * 0.96, X(x) + hx * 0.82, Y(y) + hy * 0.8, r * 0.9, base)
        else:
            c.rrect(X(x) - hx, Y(y) - hy, X(x) + hx, Y(y) + hy, min(hx, hy * h / w) * 0.25, shade)
            c.rrect(X(x) - hx * 0.92, Y(y) - hy * 0.92, X(x) + hx * 0.8, Y(y) + hy * 0.75, min(hx, hy * h / w) * 0.2, base)
    c.render(path, 3)


def skins():
    data_dir = os.path.join(ROOT, "SkinCharacterData")
    # The explorer's take-me model is its rigged player skin: a flat copy for previews.
    with open(os.path.join(ROOT, "Skins", "Player5.json")) as f:
        player5 = json.load(f)
    with open(os.path.join(ROOT, "Skins", "Figure5.json"), "w") as f:
        json.dump(flat_figure(player5, "Figure5"), f, indent=1)
        f.write("\n")
    out = os.path.join(ROOT, "Sprites", "Skins")
    os.makedirs(out, exist_ok=True)
    for i in range(6):
        with open(os.path.join(ROOT, "Skins", "Figure%d.json" % i)) as f:
            fig = json.load(f)
        portrait(fig, os.path.join(out, "Skin%d.png" % i))
        with open(os.path.join(out, "Skin%d.json" % i), "w") as f:
            json.dump({"asset": "Sprite", "data": {"texture": "Sprites/Skins/Skin%d.png" % i, "size": [144, 180]}}, f)
            f.write("\n")


if __name__ == "__main__":
    import sys
    what = sys.argv[1:] or ["icons", "skins", "panels"]
    if "icons" in what:
        icons()
    if "skins" in what:
        skins()
    if "panels" in what:
        import make_shop_panels
        make_shop_panels.main(ROOT)
