#!/usr/bin/env python3
"""Draw the level-selection tiles: content/levelPic/open/N.svg and close/N.svg, N = 1..28.

Every tile is 150 x 150: a paper card with a tinted panel holding the level's emblem, and a
vermilion band at the bottom (y 104..141) left empty for the "关卡N" label that the game draws.
A locked tile is the same card with the emblem faded to greys and a padlock on top.

The pictures are rasterised by SDL_image's nanosvg, so only plain shapes, presentation
attributes and flat colours are used (no text, filters, masks, clip paths, <use> or CSS).

    python3 tools/gen_level_pics.py [content_dir]
"""
import math
import os
import re
import sys

INK = '#4a3228'
VER, VER_L, VER_D = '#d9483b', '#ee6a55', '#a8322a'
JADE, JADE_L, JADE_D = '#3fa37a', '#6cc79a', '#2b7a5a'
GOLD, GOLD_L, GOLD_D = '#f2b233', '#ffd36e', '#c98a1c'
CREAM, PAPER, PAPER_D = '#fff4dc', '#f7e6c4', '#ead0a0'
SKY, SKY_L, SKY_D = '#9fd6f0', '#d4effa', '#5fb6e0'
WOOD, WOOD_D = '#a8683f', '#7a4a2c'
SKIN, BLUSH = '#ffdcbc', '#f59a8c'
PINK = '#f7a8b8'
STEEL, STEEL_L = '#9aa7b4', '#d3dbe3'
BLUE = '#3f6fb0'
PURPLE = '#8c6bc4'

# panel tints, one per level, cycling so that neighbours differ
TINTS = ['#d4effa', '#fde3b0', '#e2f3d8', '#fbd9d3', '#e8dff5', '#fff0c2', '#d6efe6']


def st(sw=4, c=INK):
    return f'stroke="{c}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"'


def puff(circles, fill, sw=4, stroke=INK):
    """One outlined blob made of circles: a fat outline layer under a fill layer."""
    out = f'<g fill="{stroke}">' + ''.join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r + sw / 2:.1f}"/>' for x, y, r in circles) + '</g>\n'
    out += f'<g fill="{fill}">' + ''.join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r - sw / 2:.1f}"/>' for x, y, r in circles) + '</g>\n'
    return out


def star(cx, cy, r, fill=GOLD, sw=3, rot=0, inner=0.5):
    pts = []
    for i in range(10):
        a = math.radians(rot - 90 + i * 36)
        rr = r if i % 2 == 0 else r * inner
        pts.append(f'{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}')
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" {st(sw)}/>\n'


def circ(cx, cy, r):
    return f'M{cx - r} {cy} a{r} {r} 0 1 0 {2 * r} 0 a{r} {r} 0 1 0 {-2 * r} 0z'


def gloss(x1, y1, x2, y2, w=3.5):
    return f'<path d="M{x1} {y1} Q{(x1 + x2) / 2} {min(y1, y2) - 3} {x2} {y2}" fill="none" stroke="#ffffff" stroke-width="{w}" stroke-linecap="round" opacity="0.8"/>\n'


def cloud(x, y, s, fill=CREAM, sw=3.5):
    c = [(-20, -8, 12), (-4, -16, 15), (14, -10, 12), (26, -4, 8), (-30, -3, 7)]
    return puff([(x + dx * s, y + dy * s, r * s) for dx, dy, r in c] + [(x - 10 * s, y - 2 * s, 8 * s), (x + 8 * s, y - 2 * s, 8 * s)], fill, sw)


# ---------------------------------------------------------------- the 28 emblems
# Each draws inside the panel (x 13..137, y 13..100), centred near (75, 57).

def e1():  # a father and his new baby
    o = f'<path d="M22 100 Q24 76 54 74 Q84 76 86 100Z" fill="{BLUE}" {st()}/>\n'
    o += f'<path d="M48 76 L54 90 L60 76" fill="none" {st(3)}/>\n'
    o += f'<circle cx="54" cy="52" r="22" fill="{SKIN}" {st()}/>\n'
    o += f'<path d="M32 50 Q32 28 54 28 Q76 28 76 50 Q66 38 54 40 Q42 38 32 50Z" fill="{INK}"/>\n'
    o += f'<circle cx="54" cy="24" r="7" fill="{INK}"/>\n'
    o += f'<path d="M44 52 q3 -3 6 0 M58 52 q3 -3 6 0" fill="none" {st(3)}/>\n'
    o += f'<path d="M46 62 q8 8 16 0" fill="none" {st(3)}/>\n'
    o += f'<ellipse cx="41" cy="59" rx="4" ry="2.5" fill="{BLUSH}"/><ellipse cx="67" cy="59" rx="4" ry="2.5" fill="{BLUSH}"/>\n'
    o += f'<path d="M84 98 Q80 70 100 64 Q122 62 124 84 Q122 100 104 100Z" fill="{VER}" {st()}/>\n'
    o += f'<path d="M88 88 Q104 80 122 86" fill="none" stroke="{GOLD}" stroke-width="5"/>\n'
    o += f'<circle cx="102" cy="58" r="18" fill="{CREAM}" {st()}/>\n<circle cx="102" cy="61" r="12" fill="{SKIN}" {st(3)}/>\n'
    o += f'<path d="M96 61 q2 2 4 0 M104 61 q2 2 4 0" fill="none" {st(2.2)}/>\n'
    o += f'<path d="M116 36 q4 -6 8 0 q4 -6 8 0 q0 6 -8 12 q-8 -6 -8 -12z" fill="{VER_L}" {st(2.5)}/>\n'
    return o


def coin(cx, cy, r):
    o = f'<circle cx="{cx}" cy="{cy + 3}" r="{r}" fill="{GOLD_D}" {st(3.5)}/>\n'
    o += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{GOLD}" {st(3.5)}/>\n'
    o += f'<circle cx="{cx}" cy="{cy}" r="{r * 0.68:.1f}" fill="none" stroke="{GOLD_D}" stroke-width="2.5"/>\n'
    h = r * 0.26
    o += f'<rect x="{cx - h:.1f}" y="{cy - h:.1f}" width="{2 * h:.1f}" height="{2 * h:.1f}" fill="{CREAM}" {st(3)}/>\n'
    o += f'<path d="M{cx - r * 0.7:.1f} {cy - r * 0.3:.1f} a{r * 0.75:.1f} {r * 0.75:.1f} 0 0 1 {r * 0.45:.1f} {-r * 0.45:.1f}" fill="none" stroke="{CREAM}" stroke-width="3" stroke-linecap="round"/>\n'
    return o


def note(x, y, s, col):
    """An eighth note; (x, y) = centre of the head."""
    o = f'<path d="M{x + 7 * s:.1f} {y} V{y - 30 * s:.1f} q{8 * s:.1f} {6 * s:.1f} {14 * s:.1f} {14 * s:.1f}" fill="none" {st(3.5)}/>\n'
    o += f'<ellipse cx="{x}" cy="{y}" rx="{8.5 * s:.1f}" ry="{6.5 * s:.1f}" transform="rotate(-20 {x} {y})" fill="{col}" {st(3.5)}/>\n'
    return o


def e2():  # lullaby and a coin
    o = f'<path d="M24 50 a24 24 0 1 0 30 -30 a18 18 0 1 1 -30 30z" fill="{GOLD_L}" {st()}/>\n'
    o += f'<circle cx="36" cy="46" r="2" fill="{INK}"/>\n'
    o += coin(88, 66, 28)
    o += note(112, 32, 0.8, PURPLE) + note(30, 88, 0.7, VER)
    o += star(64, 24, 6, CREAM, 2.5)
    return o


def e3():  # a banana peel on the floor
    o = f'<ellipse cx="75" cy="94" rx="50" ry="7" fill="{INK}" opacity="0.2"/>\n'
    flaps = [('M70 62 Q48 58 26 88 Q22 96 32 94 Q50 80 74 74Z', 'M66 68 Q46 70 32 88'),
             ('M80 62 Q102 58 124 88 Q128 96 118 94 Q100 80 76 74Z', 'M84 68 Q104 70 118 88'),
             ('M68 70 Q60 86 66 98 Q75 102 84 98 Q90 86 82 70Z', 'M75 74 V96')]
    back = 'M72 60 Q60 40 70 24 Q76 20 78 26 Q82 42 80 60Z'
    o += f'<path d="{back}" fill="{GOLD}" {st()}/>\n<path d="M73 56 Q68 40 73 30" fill="none" stroke="{CREAM}" stroke-width="3.5" stroke-linecap="round"/>\n'
    for outer, inner in flaps:
        o += f'<path d="{outer}" fill="{GOLD}" {st()}/>\n<path d="{inner}" fill="none" stroke="{CREAM}" stroke-width="3.5" stroke-linecap="round"/>\n'
    o += f'<path d="M64 58 Q75 52 86 58 L84 70 Q75 74 66 70Z" fill="{GOLD_L}" {st(3.5)}/>\n'
    o += f'<circle cx="40" cy="84" r="2.2" fill="{WOOD_D}"/><circle cx="112" cy="82" r="2.2" fill="{WOOD_D}"/><circle cx="80" cy="90" r="2" fill="{WOOD_D}"/>\n'
    o += f'<rect x="72" y="18" width="8" height="8" rx="2" fill="{WOOD_D}" {st(2.5)}/>\n'
    o += f'<path d="M32 60 q-6 -10 0 -20 M118 58 q6 -10 0 -20" fill="none" stroke="{SKY_D}" stroke-width="4" stroke-linecap="round"/>\n'
    o += star(104, 30, 7, CREAM, 2.5) + star(44, 28, 5, CREAM, 2.5)
    return o


def drumstick(x, y, s=1.0, rot=0):
    o = f'<g transform="translate({x} {y}) rotate({rot}) scale({s})">'
    o += f'<path d="M8 6 L24 22" stroke="{INK}" stroke-width="12" stroke-linecap="round"/><path d="M8 6 L24 22" stroke="{CREAM}" stroke-width="5" stroke-linecap="round"/>'
    o += f'<circle cx="27" cy="20" r="5.5" fill="{CREAM}" {st(3)}/><circle cx="22" cy="26" r="5.5" fill="{CREAM}" {st(3)}/>'
    o += f'<path d="M10 8 Q-16 24 -22 2 Q-24 -22 -4 -22 Q18 -20 10 8Z" fill="#d9843b" {st(3.5)}/>'
    o += f'<path d="M-14 -8 q2 -8 10 -8" fill="none" stroke="#f2b36b" stroke-width="4" stroke-linecap="round"/></g>\n'
    return o


def e4():  # a chicken leg put up high
    o = f'<rect x="71" y="46" width="8" height="52" fill="{WOOD}" {st(3.5)}/>\n'
    o += f'<path d="M50 46 h50 l-6 8 h-38z" fill="{CREAM}" {st(3.5)}/>\n'
    o += drumstick(76, 30, 0.95, -10)
    o += f'<path d="M28 98 L36 62 M48 98 L40 62" {st(3.5)}/>\n'
    o += ''.join(f'<line x1="{33 + k * 0.8:.1f}" y1="{y}" x2="{43 - k * 0.8:.1f}" y2="{y}" stroke="{WOOD}" stroke-width="4" stroke-linecap="round"/>' for k, y in ((0, 90), (1, 80), (2, 70))) + '\n'
    o += f'<path d="M112 94 v-34 M104 68 l8 -10 l8 10" fill="none" stroke="{VER}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>\n'
    o += star(30, 30, 6, CREAM, 2.5) + star(118, 26, 5, CREAM, 2.5)
    return o


def cup(cx, base, col, dark):
    o = f'<path d="M{cx - 22} {base} L{cx - 14} {base - 40} Q{cx} {base - 46} {cx + 14} {base - 40} L{cx + 22} {base}Z" fill="{col}" {st()}/>\n'
    o += f'<rect x="{cx - 25}" y="{base - 6}" width="50" height="8" rx="3" fill="{dark}" {st(3)}/>\n'
    o += f'<path d="M{cx - 10} {base - 34} L{cx - 14} {base - 12}" stroke="#ffffff" stroke-width="3.5" stroke-linecap="round" opacity="0.7"/>\n'
    return o


def e5():  # three cups and a ball
    o = cup(34, 92, JADE, JADE_D) + cup(116, 92, SKY_D, BLUE)
    o += f'<circle cx="75" cy="88" r="10" fill="{VER}" {st(3.5)}/>\n'
    o += cup(75, 80, GOLD, GOLD_D)
    o += f'<path d="M62 30 q13 -12 26 0" fill="none" stroke="{VER}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M84 24 l5 6 l-7 2" fill="none" stroke="{VER}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return o


def e6():  # a quiz scroll
    o = f'<rect x="38" y="24" width="74" height="72" fill="{CREAM}" {st()}/>\n'
    for y in (40, 52, 64):
        o += f'<line x1="50" y1="{y}" x2="{92 if y != 52 else 84}" y2="{y}" stroke="{PAPER_D}" stroke-width="5" stroke-linecap="round"/>\n'
    o += f'<circle cx="52" cy="80" r="5" fill="none" stroke="{VER}" stroke-width="3"/><path d="M66 76 l8 8 M74 76 l-8 8" stroke="{STEEL}" stroke-width="3" stroke-linecap="round"/>\n'
    for y in (18, 94):
        o += f'<rect x="30" y="{y}" width="90" height="10" rx="5" fill="{WOOD}" {st(3.5)}/>\n'
        o += f'<rect x="24" y="{y}" width="8" height="10" rx="3" fill="{GOLD}" {st(3)}/><rect x="118" y="{y}" width="8" height="10" rx="3" fill="{GOLD}" {st(3)}/>\n'
    o += f'<path d="M88 80 l8 8 l18 -22" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>\n'
    o += f'<path d="M88 80 l8 8 l18 -22" fill="none" stroke="{JADE}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return o


def e7():  # a figure drawn in one stroke
    pts = [(46, 94), (46, 56), (75, 28), (104, 56), (46, 56), (104, 94), (46, 94), (104, 56), (104, 94)]
    d = 'M' + ' L'.join(f'{x} {y}' for x, y in pts)
    o = f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
    o += f'<path d="{d}" fill="none" stroke="{VER}" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>\n'
    for x, y in sorted(set(pts)):
        o += f'<circle cx="{x}" cy="{y}" r="5" fill="{GOLD}" {st(2.5)}/>\n'
    o += f'<g transform="rotate(35 116 82)"><rect x="110" y="46" width="12" height="36" rx="3" fill="{JADE}" {st(3)}/>'
    o += f'<path d="M110 82 h12 l-6 12z" fill="{PAPER}" {st(3)}/><rect x="110" y="42" width="12" height="8" rx="3" fill="{PINK}" {st(3)}/></g>\n'
    return o


def e8():  # tangram pieces and a little curtain
    o = f'<rect x="22" y="16" width="106" height="10" rx="5" fill="{WOOD}" {st(3.5)}/>\n'
    o += f'<path d="M26 26 H62 Q58 44 66 58 Q44 54 26 58Z" fill="{VER}" {st(3.5)}/>\n'
    o += f'<path d="M124 26 H88 Q92 44 84 58 Q106 54 124 58Z" fill="{VER}" {st(3.5)}/>\n'
    o += f'<polygon points="40,96 75,62 75,96" fill="{JADE}" {st(3.5)}/>\n'
    o += f'<polygon points="75,62 110,96 75,96" fill="{GOLD}" {st(3.5)}/>\n'
    o += f'<polygon points="75,62 92,45 109,62 92,79" fill="{SKY_D}" {st(3.5)}/>\n'
    o += f'<polygon points="30,62 50,62 40,52" fill="{PURPLE}" {st(3)}/>\n'
    o += f'<polygon points="112,96 128,80 128,96" fill="{PINK}" {st(3)}/>\n'
    return o


def e9():  # a thermometer
    o = f'<g transform="rotate(30 75 58)">'
    o += f'<rect x="66" y="14" width="18" height="66" rx="9" fill="{CREAM}" {st()}/>'
    o += f'<circle cx="75" cy="84" r="14" fill="{VER}" {st()}/>'
    o += f'<rect x="71" y="34" width="8" height="48" rx="4" fill="{VER}"/>'
    o += ''.join(f'<line x1="84" y1="{y}" x2="78" y2="{y}" {st(2.5)}/>' for y in (28, 38, 48, 58, 68))
    o += f'<path d="M69 80 q0 -6 4 -8" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/></g>\n'
    o += f'<path d="M30 58 q-8 12 0 18 q8 -6 0 -18z" fill="{SKY}" {st(2.5)}/>\n'
    o += f'<circle cx="34" cy="32" r="10" fill="{GOLD}" {st(3)}/>\n'
    o += ''.join(f'<line x1="{34 + 14 * math.cos(math.radians(a)):.1f}" y1="{32 + 14 * math.sin(math.radians(a)):.1f}" '
                 f'x2="{34 + 19 * math.cos(math.radians(a)):.1f}" y2="{32 + 19 * math.sin(math.radians(a)):.1f}" stroke="{GOLD_D}" stroke-width="3" stroke-linecap="round"/>'
                 for a in range(0, 360, 45)) + '\n'
    return o


def e10():  # a stack of books
    o = ''
    for y, x0, w, col, dark in ((78, 28, 94, JADE, JADE_D), (60, 36, 84, VER, VER_D), (42, 30, 88, SKY_D, BLUE)):
        o += f'<rect x="{x0}" y="{y}" width="{w}" height="18" rx="4" fill="{col}" {st(3.5)}/>\n'
        o += f'<rect x="{x0 + w - 14}" y="{y + 4}" width="10" height="10" fill="{CREAM}" {st(2)}/>\n'
        o += f'<line x1="{x0 + 8}" y1="{y + 9}" x2="{x0 + w - 24}" y2="{y + 9}" stroke="{dark}" stroke-width="3" stroke-linecap="round"/>\n'
    o += f'<rect x="26" y="94" width="100" height="4" rx="2" fill="{INK}" opacity="0.25"/>\n'
    o += f'<path d="M84 42 Q90 18 112 20 Q110 40 84 42Z" fill="{JADE_L}" {st(3)}/><path d="M88 38 q8 -8 18 -14" fill="none" stroke="{JADE_D}" stroke-width="2.5"/>\n'
    o += f'<path d="M50 42 V24 h8 v18" fill="{VER}" {st(3)}/>\n'
    return o


def e11():  # a rainbow bridge
    o = ''
    for r, col in ((50, VER), (42, GOLD), (34, JADE), (26, SKY_D)):
        o += f'<path d="M{75 - r} 86 A{r} {r} 0 0 1 {75 + r} 86" fill="none" stroke="{INK}" stroke-width="11"/>\n'
    for r, col in ((50, VER), (42, GOLD), (34, JADE), (26, SKY_D)):
        o += f'<path d="M{75 - r} 86 A{r} {r} 0 0 1 {75 + r} 86" fill="none" stroke="{col}" stroke-width="7"/>\n'
    o += cloud(32, 94, 0.75) + cloud(118, 94, 0.75)
    o += star(75, 26, 6, CREAM, 2.5)
    return o


def e12():  # a balloon and a nail
    o = f'<path d="M66 78 q-6 10 2 18 q-8 4 -4 6" fill="none" {st(2.5)}/>\n'
    o += f'<ellipse cx="64" cy="50" rx="26" ry="30" fill="{VER}" {st()}/>\n'
    o += f'<path d="M60 80 l4 -4 l4 4z" fill="{VER}" {st(3)}/>\n'
    o += f'<path d="M48 40 q4 -12 14 -14" fill="none" stroke="{VER_L}" stroke-width="5" stroke-linecap="round"/>\n'
    o += f'<g transform="rotate(-35 108 56)"><rect x="104" y="36" width="8" height="40" fill="{STEEL}" {st(3)}/>'
    o += f'<path d="M104 76 h8 l-4 12z" fill="{STEEL}" {st(3)}/><rect x="96" y="30" width="24" height="8" rx="3" fill="{STEEL_L}" {st(3)}/></g>\n'
    o += f'<path d="M94 36 l-6 -4 M96 28 l-2 -6 M100 40 l6 -2" stroke="{GOLD_D}" stroke-width="3" stroke-linecap="round"/>\n'
    return o


def e13():  # the city gate
    o = f'<rect x="24" y="54" width="102" height="44" fill="#d9b98c" {st()}/>\n'
    for y in (66, 78, 90):
        o += f'<line x1="26" y1="{y}" x2="124" y2="{y}" stroke="#b8946a" stroke-width="2.5"/>\n'
    o += ''.join(f'<rect x="{x}" y="46" width="12" height="10" fill="#d9b98c" {st(3)}/>' for x in (26, 46, 92, 112)) + '\n'
    o += f'<path d="M62 98 V80 a13 13 0 0 1 26 0 V98Z" fill="{VER_D}" {st(3.5)}/><line x1="75" y1="68" x2="75" y2="98" {st(2.5)}/>\n'
    o += f'<rect x="52" y="36" width="46" height="18" fill="{CREAM}" {st(3.5)}/>\n'
    o += ''.join(f'<rect x="{x}" y="38" width="6" height="16" fill="{VER}" {st(2)}/>' for x in (56, 88)) + '\n'
    o += f'<path d="M36 40 Q50 34 58 24 H92 Q100 34 114 40 Q96 42 75 42 Q54 42 36 40Z" fill="{GOLD}" {st(3.5)}/>\n'
    o += f'<rect x="58" y="18" width="34" height="7" rx="3" fill="{GOLD_D}" {st(3)}/>\n'
    return o


def e14():  # kicking a ball
    o = f'<circle cx="98" cy="46" r="24" fill="{CREAM}" {st()}/>\n'
    o += f'<polygon points="98,36 108,43 104,55 92,55 88,43" fill="{VER}" {st(2.5)}/>\n'
    o += f'<path d="M98 22 V36 M120 40 L108 43 M112 66 L104 55 M84 66 L92 55 M76 40 L88 43" {st(2.5)}/>\n'
    o += f'<path d="M62 30 h-22 M64 44 h-30 M62 58 h-22" stroke="{SKY_D}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M28 92 Q26 72 40 72 L58 72 Q76 74 78 86 Q78 96 66 96 H32Z" fill="{VER}" {st()}/>\n'
    o += f'<path d="M30 86 H78" {st(3)}/><path d="M40 72 v-10 h16 v10" fill="{CREAM}" {st(3)}/>\n'
    o += star(118, 86, 7, GOLD, 2.5)
    return o


def e15():  # a festival drum with sticks
    o = f'<path d="M36 42 V82 Q75 100 114 82 V42Z" fill="{VER}" {st()}/>\n'
    o += f'<ellipse cx="75" cy="42" rx="39" ry="12" fill="{PAPER}" {st()}/>\n'
    o += f'<ellipse cx="75" cy="42" rx="26" ry="7" fill="none" stroke="{PAPER_D}" stroke-width="3"/>\n'
    o += ''.join(f'<circle cx="{x}" cy="{y}" r="2.8" fill="{GOLD}" {st(1.5)}/>' for x, y in ((44, 56), (58, 62), (75, 64), (92, 62), (106, 56), (44, 80), (58, 86), (75, 88), (92, 86), (106, 80))) + '\n'
    o += f'<path d="M42 70 Q75 82 108 70" fill="none" stroke="{VER_D}" stroke-width="4"/>\n'
    for x1, y1, x2, y2 in ((40, 14, 72, 38), (110, 14, 82, 38)):
        o += f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{INK}" stroke-width="9" stroke-linecap="round"/><line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{WOOD}" stroke-width="4" stroke-linecap="round"/>\n'
        o += f'<circle cx="{x1}" cy="{y1}" r="6" fill="{VER}" {st(3)}/>\n'
    return o


def e16():  # a music note
    o = f'<path d="M58 82 V34 L108 24 V72" fill="none" stroke="{INK}" stroke-width="9" stroke-linejoin="round"/>\n'
    o += f'<path d="M58 34 L108 24 V36 L58 46Z" fill="{JADE}" {st(3.5)}/>\n'
    o += f'<path d="M58 82 V34 M108 72 V24" fill="none" stroke="{JADE}" stroke-width="3.5"/>\n'
    o += f'<ellipse cx="48" cy="84" rx="14" ry="10" transform="rotate(-20 48 84)" fill="{JADE}" {st()}/>\n'
    o += f'<ellipse cx="98" cy="74" rx="14" ry="10" transform="rotate(-20 98 74)" fill="{JADE}" {st()}/>\n'
    o += f'<path d="M40 80 q3 -6 10 -7 M90 70 q3 -6 10 -7" fill="none" stroke="{JADE_L}" stroke-width="3" stroke-linecap="round"/>\n'
    o += star(30, 40, 7, GOLD, 2.5) + star(124, 50, 5, GOLD, 2) + star(80, 96, 4, CREAM, 2)
    return o


def e17():  # a skirt blown by the wind
    o = f'<path d="M62 36 H88 L112 88 Q100 96 92 86 Q84 98 75 88 Q66 98 58 86 Q50 96 38 88Z" fill="{PINK}" {st()}/>\n'
    o += f'<rect x="58" y="28" width="34" height="10" rx="3" fill="{VER}" {st(3.5)}/>\n'
    o += f'<path d="M68 44 L58 80 M82 44 L92 80" fill="none" stroke="#e88aa0" stroke-width="3" stroke-linecap="round"/>\n'
    o += ''.join(f'<circle cx="{x}" cy="{y}" r="2.5" fill="{CREAM}"/>' for x, y in ((66, 60), (84, 58), (75, 74), (96, 76), (54, 76))) + '\n'
    o += f'<path d="M14 52 H36 q10 0 8 -8 q-2 -6 -8 -2" fill="none" stroke="{SKY_D}" stroke-width="4.5" stroke-linecap="round"/>\n'
    o += f'<path d="M18 66 H44 q12 0 10 10 q-2 6 -8 2" fill="none" stroke="{SKY_D}" stroke-width="4.5" stroke-linecap="round"/>\n'
    o += f'<path d="M116 34 q6 4 4 12 M124 58 q6 -4 6 -10" fill="none" stroke="{SKY_D}" stroke-width="3.5" stroke-linecap="round"/>\n'
    return o


def e18():  # sliding blocks
    o = f'<rect x="30" y="16" width="90" height="84" rx="10" fill="{WOOD}" {st()}/>\n'
    cols = [VER, GOLD, JADE, SKY_D, PURPLE, GOLD, VER, JADE, None]
    for i, col in enumerate(cols):
        x, y = 37 + (i % 3) * 26, 22 + (i // 3) * 25
        if col is None:
            o += f'<rect x="{x}" y="{y}" width="24" height="23" rx="4" fill="{WOOD_D}"/>\n'
            continue
        dx = -8 if i == 7 else 0
        o += f'<rect x="{x + dx}" y="{y}" width="24" height="23" rx="4" fill="{col}" {st(3)}/>\n'
        o += f'<line x1="{x + dx + 5}" y1="{y + 5}" x2="{x + dx + 12}" y2="{y + 5}" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round" opacity="0.7"/>\n'
    o += f'<path d="M96 88 h14 M104 82 l6 6 l-6 6" fill="none" stroke="{CREAM}" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return o


def e19():  # a key
    o = f'<path d="{circ(48, 52, 22)} {circ(48, 52, 9)}" fill="{GOLD}" fill-rule="evenodd" {st()}/>\n'
    o += f'<path d="M68 46 H122 V58 H114 V72 H104 V58 H96 V68 H86 V58 H68Z" fill="{GOLD}" {st()}/>\n'
    o += f'<path d="M34 40 q6 -8 16 -8" fill="none" stroke="{GOLD_L}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<line x1="74" y1="51" x2="116" y2="51" stroke="{GOLD_L}" stroke-width="3" stroke-linecap="round"/>\n'
    o += f'<path d="M30 70 q-10 10 -6 24" fill="none" stroke="{VER}" stroke-width="5" stroke-linecap="round"/>\n'
    o += f'<path d="M20 90 h10 l2 10 h-14z" fill="{VER}" {st(2.5)}/>\n'
    o += star(100, 28, 7, CREAM, 2.5)
    return o


def e20():  # numbers: an abacus
    o = f'<rect x="22" y="22" width="106" height="74" rx="8" fill="{WOOD}" {st()}/>\n'
    o += f'<rect x="32" y="30" width="86" height="58" rx="4" fill="{PAPER}" {st(3)}/>\n'
    o += f'<line x1="32" y1="46" x2="118" y2="46" stroke="{WOOD}" stroke-width="5"/>\n'
    beads = [(1, 2), (0, 3), (1, 1), (0, 4), (1, 0)]
    for i, (up, down) in enumerate(beads):
        x = 44 + i * 16
        o += f'<line x1="{x}" y1="30" x2="{x}" y2="88" stroke="{WOOD_D}" stroke-width="2.5"/>\n'
        o += f'<ellipse cx="{x}" cy="{38 if up else 32}" rx="7" ry="4.5" fill="{VER}" {st(2.5)}/>\n'
        for k in range(down):
            o += f'<ellipse cx="{x}" cy="{54 + k * 9}" rx="7" ry="4.5" fill="{JADE}" {st(2.5)}/>\n'
        for k in range(4 - down):
            o += f'<ellipse cx="{x}" cy="{84 - k * 9}" rx="7" ry="4.5" fill="{JADE}" {st(2.5)}/>\n'
    return o


def e21():  # the herbal medicine book
    o = f'<path d="M75 34 Q52 24 26 30 V92 Q52 86 75 96 Q98 86 124 92 V30 Q98 24 75 34Z" fill="{CREAM}" {st()}/>\n'
    o += f'<path d="M75 34 V96" {st(3)}/>\n'
    o += f'<path d="M26 92 V98 Q52 92 75 100 Q98 92 124 98 V92" fill="{JADE}" {st(3.5)}/>\n'
    for y in (46, 56, 66):
        o += f'<line x1="34" y1="{y}" x2="64" y2="{y - 2}" stroke="{PAPER_D}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M100 86 V52" stroke="{JADE_D}" stroke-width="4" stroke-linecap="round"/>\n'
    for x, y, a in ((100, 52, -90), (100, 62, -30), (100, 62, -150), (100, 74, -20), (100, 74, -160)):
        o += f'<ellipse cx="{x + 10 * math.cos(math.radians(a)):.1f}" cy="{y + 10 * math.sin(math.radians(a)):.1f}" rx="10" ry="5" transform="rotate({a} {x + 10 * math.cos(math.radians(a)):.1f} {y + 10 * math.sin(math.radians(a)):.1f})" fill="{JADE_L}" {st(2.5)}/>\n'
    o += f'<circle cx="100" cy="36" r="5" fill="{VER}" {st(2.5)}/>\n'
    return o


def e22():  # the physician takes the pulse at the wrist
    o = f'<path d="M14 76 H92 Q106 72 116 76 Q128 80 126 88 Q122 96 108 94 Q98 94 92 92 H14Z" fill="{SKIN}" {st()}/>\n'
    o += f'<path d="M104 76 q4 -8 12 -6" fill="none" {st(3)}/>\n'
    o += f'<rect x="12" y="72" width="26" height="24" rx="4" fill="{SKY_D}" {st(3.5)}/>\n'
    o += f'<path d="M68 76 V58 Q68 54 72 54 Q76 54 76 58 V74 M76 74 V56 Q76 52 80 52 Q84 52 84 56 V74" fill="{SKIN}" {st(3.5)}/>\n'
    o += f'<path d="M64 62 Q62 40 76 36 Q92 34 94 52 L90 68 Q86 62 84 60 L68 62Z" fill="{SKIN}" {st(3.5)}/>\n'
    o += f'<path d="M70 42 L96 14 H128 L100 50 Q90 38 70 42Z" fill="{JADE}" {st(3.5)}/>\n'
    o += f'<path d="M74 40 Q88 36 98 46" fill="none" stroke="{GOLD}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M16 40 H30 L36 28 L44 54 L50 36 L54 40 H62" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
    o += f'<path d="M16 40 H30 L36 28 L44 54 L50 36 L54 40 H62" fill="none" stroke="{VER}" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>\n'
    o += f'<path d="M20 20 q4 -6 8 0 q4 -6 8 0 q0 7 -8 12 q-8 -5 -8 -12z" fill="{VER}" {st(2.5)}/>\n'
    return o


def e23():  # a thunderstorm
    o = f'<polygon points="82,50 60,80 74,80 64,104 96,68 80,68 92,50" fill="{GOLD}" {st()}/>\n'
    o += puff([(48, 46, 16), (70, 34, 20), (94, 38, 17), (110, 50, 11), (36, 54, 10), (60, 54, 12), (90, 54, 12)], STEEL, 4)
    o += f'<path d="M56 30 q6 -6 14 -6" fill="none" stroke="{STEEL_L}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M36 74 l-4 10 M46 78 l-4 10 M112 72 l-4 10" stroke="{SKY_D}" stroke-width="4" stroke-linecap="round"/>\n'
    return o


def e24():  # a bowl of medicine and a toilet
    o = f'<path d="M18 58 H70 Q68 86 44 86 Q20 86 18 58Z" fill="{CREAM}" {st()}/>\n'
    o += f'<ellipse cx="44" cy="58" rx="26" ry="6" fill="{WOOD_D}" {st(3.5)}/>\n'
    o += f'<path d="M26 70 q18 8 36 0" fill="none" stroke="{BLUE}" stroke-width="3" stroke-linecap="round"/>\n'
    o += f'<path d="M34 90 h20 v-4 h-20z" fill="{CREAM}" {st(3)}/>\n'
    o += ''.join(f'<path d="M{x} 46 q-6 -8 0 -14 q6 -6 0 -14" fill="none" stroke="#8fbf6a" stroke-width="3.5" stroke-linecap="round"/>' for x in (36, 50)) + '\n'
    o += f'<rect x="104" y="30" width="22" height="36" rx="4" fill="#f4f7fb" {st(3.5)}/>\n'
    o += f'<path d="M80 62 H128 Q126 80 110 84 L114 96 H90 L94 84 Q82 80 80 62Z" fill="#f4f7fb" {st(3.5)}/>\n'
    o += f'<ellipse cx="103" cy="62" rx="23" ry="6" fill="{STEEL_L}" {st(3.5)}/>\n'
    o += f'<rect x="110" y="36" width="10" height="4" rx="2" fill="{STEEL}"/>\n'
    o += f'<path d="M80 28 q4 -8 10 -2 q-2 8 -10 2z" fill="{SKY}" {st(2)}/>\n'
    return o


def e25():  # a palace guard and a gift
    o = f'<line x1="36" y1="100" x2="36" y2="26" stroke="{INK}" stroke-width="9" stroke-linecap="round"/><line x1="36" y1="100" x2="36" y2="26" stroke="{WOOD}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<path d="M36 8 L44 26 H28Z" fill="{STEEL_L}" {st(3)}/>\n'
    o += f'<path d="M30 32 q6 8 12 0 q2 8 -6 12 q-8 -4 -6 -12z" fill="{VER}" {st(2.5)}/>\n'
    o += f'<rect x="60" y="56" width="60" height="40" rx="4" fill="{VER}" {st()}/>\n'
    o += f'<rect x="56" y="46" width="68" height="14" rx="4" fill="{VER_L}" {st()}/>\n'
    o += f'<rect x="85" y="46" width="10" height="50" fill="{GOLD}" {st(3)}/>\n'
    o += f'<path d="M90 46 Q72 26 66 38 Q66 46 90 46 Q108 26 114 38 Q114 46 90 46Z" fill="{GOLD}" {st(3)}/>\n'
    o += star(62, 24, 6, CREAM, 2.5) + star(122, 28, 5, CREAM, 2.5)
    return o


def e26():  # a camera and a bird
    o = f'<rect x="24" y="46" width="88" height="52" rx="9" fill="{STEEL}" {st()}/>\n'
    o += f'<rect x="34" y="38" width="24" height="10" rx="3" fill="{STEEL}" {st(3.5)}/>\n'
    o += f'<rect x="24" y="56" width="88" height="8" fill="{INK}" opacity="0.35"/>\n'
    o += f'<circle cx="68" cy="72" r="19" fill="{STEEL_L}" {st()}/><circle cx="68" cy="72" r="11" fill="{BLUE}" {st(3)}/>\n'
    o += f'<circle cx="64" cy="68" r="3.5" fill="#ffffff"/>\n<rect x="94" y="52" width="10" height="6" rx="2" fill="{VER}" {st(2)}/>\n'
    o += f'<path d="M94 34 Q96 18 110 18 Q124 18 124 30 Q124 42 106 42 Q96 42 94 34Z" fill="{GOLD}" {st(3.5)}/>\n'
    o += f'<path d="M124 26 l8 3 l-8 3z" fill="{VER}" {st(2.5)}/><circle cx="114" cy="26" r="2.5" fill="{INK}"/>\n'
    o += f'<path d="M98 34 q8 -6 14 2" fill="none" stroke="{GOLD_D}" stroke-width="3" stroke-linecap="round"/>\n'
    o += f'<path d="M102 42 v4 M110 42 v4" {st(2.5)}/>\n'
    return o


def e27():  # barber's scissors and comb
    o = f'<rect x="26" y="80" width="98" height="10" rx="3" fill="{WOOD}" {st(3.5)}/>\n'
    o += ''.join(f'<line x1="{x}" y1="90" x2="{x}" y2="96" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>' for x in range(32, 122, 7)) + '\n'
    o += '<g transform="rotate(-28 70 50)">'
    for a, ring in ((-14, VER), (14, VER)):
        o += f'<g transform="rotate({a} 70 50)">'
        o += f'<path d="M70 46 L110 49 Q113 50 110 52 L70 56Z" fill="{STEEL_L}" {st(3.5)}/>'
        o += f'<path d="M70 50 L44 50" stroke="{INK}" stroke-width="9" stroke-linecap="round"/><path d="M70 50 L44 50" stroke="{ring}" stroke-width="4" stroke-linecap="round"/>'
        o += f'<path d="{circ(34, 50, 11)} {circ(34, 50, 5)}" fill="{ring}" fill-rule="evenodd" {st(3.5)}/></g>'
    o += f'<circle cx="70" cy="50" r="4" fill="{GOLD}" {st(2.5)}/></g>\n'
    o += f'<path d="M24 26 q6 -8 14 -4 M22 38 q8 -4 12 2" fill="none" stroke="{WOOD_D}" stroke-width="3.5" stroke-linecap="round"/>\n'
    return o


def e28():  # fireworks
    o = ''
    for cx, cy, r, col, n in ((62, 44, 28, VER, 12), (108, 34, 18, GOLD, 10)):
        for i in range(n):
            a = math.radians(i * 360 / n)
            x1, y1 = cx + r * 0.35 * math.cos(a), cy + r * 0.35 * math.sin(a)
            x2, y2 = cx + r * math.cos(a), cy + r * math.sin(a)
            o += f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
            o += f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{col}" stroke-width="3" stroke-linecap="round"/>'
        o += f'<circle cx="{cx}" cy="{cy}" r="{r * 0.2:.1f}" fill="{CREAM}" {st(2.5)}/>\n'
    o += star(104, 70, 7, JADE_L, 2.5) + star(30, 80, 5, GOLD, 2)
    o += f'<g transform="rotate(20 50 90)"><rect x="44" y="74" width="12" height="24" rx="2" fill="{VER}" {st(3)}/>'
    o += f'<path d="M44 74 L50 64 L56 74Z" fill="{GOLD}" {st(3)}/><path d="M50 98 v8" stroke="{GOLD_D}" stroke-width="3" stroke-linecap="round"/></g>\n'
    return o


EMBLEMS = [e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14,
           e15, e16, e17, e18, e19, e20, e21, e22, e23, e24, e25, e26, e27, e28]


# ---------------------------------------------------------------- tiles

def grey(hexcol, lift=0.45):
    """Fade a colour to a warm grey of similar lightness, pulled towards light for a locked look."""
    r, g, b = (int(hexcol[i:i + 2], 16) for i in (1, 3, 5))
    y = 0.3 * r + 0.59 * g + 0.11 * b
    y = y + (225 - y) * lift
    return '#{:02x}{:02x}{:02x}'.format(int(min(255, y + 4)), int(min(255, y)), int(max(0, y - 6)))


def fade(svg):
    out = svg.replace(INK, '#8a8178')
    return re.sub(r'#[0-9a-fA-F]{6}', lambda m: m.group(0) if m.group(0) == '#8a8178' else grey(m.group(0)), out)


BAND = 'M5 104 H145 V117 a24 24 0 0 1 -24 24 H29 a24 24 0 0 1 -24 -24Z'


def tile(n, locked):
    tint = TINTS[(n - 1) % len(TINTS)]
    paper, band, band_l, trim = (CREAM, VER, VER_L, GOLD) if not locked else ('#eeeae3', '#a59d92', '#b8b1a7', '#cdc6bb')
    panel = tint if not locked else '#dcd7cf'
    b = f'<rect x="5" y="10" width="140" height="136" rx="24" fill="{INK}" opacity="0.25"/>\n'
    b += f'<rect x="5" y="5" width="140" height="136" rx="24" fill="{paper}"/>\n'
    b += f'<rect x="13" y="13" width="124" height="87" rx="16" fill="{panel}"/>\n'
    # soft rays behind the emblem
    ray = '#ffffff'
    b += f'<g fill="{ray}" opacity="0.45">'
    for i in range(12):
        a0, a1 = math.radians(i * 30), math.radians(i * 30 + 13)
        r = 46
        b += f'<polygon points="75,57 {75 + r * math.cos(a0):.1f},{57 + r * math.sin(a0) * 0.9:.1f} {75 + r * math.cos(a1):.1f},{57 + r * math.sin(a1) * 0.9:.1f}"/>'
    b += '</g>\n'
    emblem = EMBLEMS[n - 1]()
    b += fade(emblem) if locked else emblem
    b += f'<rect x="13" y="13" width="124" height="87" rx="16" fill="none" stroke="{INK if not locked else "#8a8178"}" stroke-width="3"/>\n'
    b += f'<path d="{BAND}" fill="{band}"/>\n'
    b += f'<rect x="11" y="108" width="128" height="11" rx="5.5" fill="{band_l}"/>\n'
    b += f'<line x1="5" y1="104" x2="145" y2="104" stroke="{INK}" stroke-width="3.5"/>\n'
    b += f'<rect x="7" y="106" width="136" height="3" fill="{trim}"/>\n'
    if locked:
        b += padlock(75, 60)
    b += f'<rect x="5" y="5" width="140" height="136" rx="24" fill="none" {st(4)}/>\n'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150" viewBox="0 0 150 150">\n'
            f'{b}</svg>\n')


def padlock(cx, cy):
    o = f'<rect x="{cx - 28}" y="{cy - 8}" width="56" height="46" rx="10" fill="{INK}" opacity="0.25"/>\n'
    o += f'<path d="M{cx - 17} {cy - 10} V{cy - 22} a17 17 0 0 1 34 0 V{cy - 10}" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>\n'
    o += f'<path d="M{cx - 17} {cy - 10} V{cy - 22} a17 17 0 0 1 34 0 V{cy - 10}" fill="none" stroke="{STEEL_L}" stroke-width="6" stroke-linecap="round"/>\n'
    o += f'<rect x="{cx - 28}" y="{cy - 14}" width="56" height="46" rx="10" fill="{GOLD_D}" {st()}/>\n'
    o += f'<rect x="{cx - 24}" y="{cy - 10}" width="48" height="34" rx="7" fill="{GOLD}"/>\n'
    o += f'<path d="M{cx - 18} {cy - 4} h20" stroke="{GOLD_L}" stroke-width="4" stroke-linecap="round"/>\n'
    o += f'<circle cx="{cx}" cy="{cy + 6}" r="6" fill="{INK}"/><path d="M{cx - 3} {cy + 8} h6 l2 12 h-10z" fill="{INK}"/>\n'
    o += f'<rect x="{cx - 28}" y="{cy - 14}" width="56" height="46" rx="10" fill="none" {st()}/>\n'
    return o


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')
    for kind, locked in (('open', False), ('close', True)):
        d = os.path.join(root, 'levelPic', kind)
        os.makedirs(d, exist_ok=True)
        for n in range(1, len(EMBLEMS) + 1):
            with open(os.path.join(d, f'{n}.svg'), 'w') as f:
                f.write(tile(n, locked))
    print(f'wrote {2 * len(EMBLEMS)} tiles under {os.path.join(root, "levelPic")}')


if __name__ == '__main__':
    main()
