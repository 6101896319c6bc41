#!/usr/bin/env python3
"""Writes the PNG textures under content/resources/Textures (deterministic; standard library only).
   scripts/make_textures.py"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "resources", "Textures")


def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFF) / 255.0


def write(name, w, h, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(png)


def belt(x, y):
    # Belt black rubber with raised cross ribs every 16 px, darker grooves between them, and
    # safety-yellow edges; scrolls along v.
    black, rib, edge = hexrgb("#2B2B2B"), hexrgb("#4A4A4A"), hexrgb("#F2C230")
    if x < 4 or x >= 60:
        c = edge if ((x < 4) ^ ((y // 8) % 2 == 0)) else hexrgb("#1E1B24")
    else:
        r = y % 16
        c = rib if r < 4 else (mix(black, hexrgb("#202020"), 0.6) if r == 4 else black)
        c = mix(c, (0, 0, 0), noise(x, y, 1) * 0.15)
    return c + (255,)


def floor(x, y):
    # Warm grey factory tiles with thin dark joints and a little grain.
    base, joint = hexrgb("#8C8A86"), hexrgb("#6E6C69")
    c = joint if (x % 32 in (0, 31) or y % 32 in (0, 31)) else mix(base, hexrgb("#A09D98"), noise(x // 2, y // 2, 2) * 0.5)
    return c + (255,)


def hazard(x, y):
    # Yellow-black diagonal stripes: a mechanism to use.
    return (hexrgb("#F2C230") if ((x + y) // 8) % 2 == 0 else hexrgb("#1E1B24")) + (255,)


def zone_plate(x, y):
    # Green Light Red Light floor: a two-tone checker of square tiles with dark joints; grey on
    # white, so the plate's green or red tints it and the tiles still read.
    if x % 32 in (0, 31) or y % 32 in (0, 31):
        v = 140
    else:
        v = 255 if ((x // 32) + (y // 32)) % 2 == 0 else 205
        v = int(round(v - noise(x // 2, y // 2, 3) * 12))
    return (v, v, v, 255)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("Belt", 64, 64, belt)
    write("FactoryFloor", 64, 64, floor)
    write("Hazard", 32, 32, hazard)
    write("ZonePlate", 64, 64, zone_plate)
