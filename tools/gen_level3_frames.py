#!/usr/bin/env python3
"""Writes the banana-peel pictures of level 3: the peel tossed over the
father's shoulder (one picture per step of the opening) and the peel at rest.

Every picture is the same 320 x 440 box centred on the spot where the peel
lands, so the level can swap pictures on one image without moving it, and the
last pictures are the peel lying on the floor that the player then steers.
Run from the repository root: python3 tools/gen_level3_frames.py
"""
import math
import os

W, H = 320, 440
CX, CY = 160, 220            # landing spot: the peel's rest point
P0 = (270, 60)               # at the father's shoulder
PC = (205, -40)              # control point of the throw's arc
INK = "#4a3228"
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "art", "level3")


def peel(x, y, angle, squash=1.0):
    """A banana peel: three yellow flaps around a brown stub."""
    flaps = []
    for a, length in ((-165, 36), (-15, 36), (100, 26)):
        flaps.append(
            f'<path d="M0 0 Q{length * 0.5:.1f} -11 {length:.1f} 0 Q{length * 0.5:.1f} 11 0 0Z" '
            f'transform="rotate({a})" fill="#f2b233" stroke="{INK}" stroke-width="3.5" '
            f'stroke-linejoin="round"/>')
    inner = (
        '<ellipse cx="0" cy="2" rx="14" ry="9" fill="#ffd36e" stroke="' + INK + '" stroke-width="3.5"/>'
        + "".join(flaps)
        + '<path d="M-6 -2 L-26 -16" stroke="#c98a1c" stroke-width="4" stroke-linecap="round"/>'
        + '<rect x="-5" y="-12" width="10" height="10" rx="3" fill="#7a4a2c" stroke="' + INK
        + '" stroke-width="3"/>'
        + '<path d="M10 -6 q8 -2 12 2" stroke="#fff4dc" stroke-width="3" stroke-linecap="round" fill="none"/>')
    return (f'<g transform="translate({x:.1f} {y:.1f}) rotate({angle:.1f}) scale({1.5 / squash:.2f} {1.5 * squash:.2f})">'
            + inner + '</g>')


def shadow(rx):
    return f'<ellipse cx="{CX}" cy="{CY + 12}" rx="{rx:.1f}" ry="6" fill="{INK}" opacity="0.25"/>'


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            + body + '\n</svg>\n')


def on_arc(s):
    x = (1 - s) ** 2 * P0[0] + 2 * (1 - s) * s * PC[0] + s * s * CX
    y = (1 - s) ** 2 * P0[1] + 2 * (1 - s) * s * PC[1] + s * s * CY
    return x, y


def main():
    os.makedirs(OUT, exist_ok=True)
    frames = []
    # 00: still in the father's hand, before the opening starts.
    frames.append(peel(*P0, -20))
    # 01-08: the flight, spinning, with the shadow growing as it nears the floor.
    for k in range(1, 9):
        s = k / 8
        x, y = on_arc(s)
        frames.append(shadow(6 + 22 * s) + peel(x, y, -20 - 75 * k))
    # 09: it slaps down flat; 10: a little bounce; 11-12: at rest.
    frames.append(shadow(34) + peel(CX, CY + 4, 0, squash=0.7))
    frames.append(shadow(24) + peel(CX, CY - 10, 8))
    frames.append(shadow(30) + peel(CX, CY, 0))
    frames.append(shadow(30) + peel(CX, CY, 0))
    for i, body in enumerate(frames):
        with open(os.path.join(OUT, f"peel_{i:02d}.svg"), "w", encoding="utf-8") as f:
            f.write(svg(body))
    print(f"wrote {len(frames)} pictures to {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
