#!/usr/bin/env python3
"""Writes level 13 from one description of its maze: the template
content/Level/Level13.json (one solid collider per wall), the backdrop
content/art/level13/bg.svg with the same walls drawn as hedges, and the hint
picture content/art/level13/hint.svg (the press-and-slide gesture and the
way through the maze).

The maze is a grid of cells; OPEN lists the passages between neighbouring
cells, every other cell side is a wall. Positions in the template are local
to the level root (its centre, y up); the pictures are 960 x 540 with y down.
Run from the repository root: python3 tools/gen_level13_maze.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
INK, JADE, JADE_L, JADE_D = "#4a3228", "#3fa37a", "#6cc79a", "#2b7a5a"
PAPER, PAPER_D, CREAM = "#f7e6c4", "#ead0a0", "#fff4dc"
VER, VER_D, GOLD, SKY = "#d9483b", "#a8322a", "#f2b233", "#9fd6f0"

CELL, WALL = 72, 18
COLS, ROWS = 6, 3
X0, Y0 = -300, 40          # local left and top edge of the maze
START = (2, 0)             # (row, column), row 0 at the top
EXIT = (1, COLS - 1)       # its right side opens towards the gate
# The way through, then the dead ends that branch off it.
ROUTE = [(2, 0), (2, 1), (1, 1), (1, 2), (0, 2), (0, 3), (0, 4), (1, 4), (1, 5)]
BRANCHES = [[(1, 1), (1, 0), (0, 0), (0, 1)], [(2, 1), (2, 2), (2, 3), (1, 3)],
            [(1, 4), (2, 4), (2, 5)], [(0, 4), (0, 5)]]


def passages():
    out = set()
    for path in [ROUTE] + BRANCHES:
        for a, b in zip(path, path[1:]):
            out.add(frozenset((a, b)))
    return out


def centre(cell):
    r, c = cell
    return X0 + CELL * (c + 0.5), Y0 - CELL * (r + 0.5)


def walls():
    """Wall segments as (x1, y1, x2, y2) in local coordinates, runs merged."""
    open_ = passages()
    segs = []
    # Horizontal cell sides, row line r (0 = top edge).
    for r in range(ROWS + 1):
        run = None
        for c in range(COLS):
            closed = r in (0, ROWS) or frozenset(((r - 1, c), (r, c))) not in open_
            if closed:
                run = (run[0], c + 1) if run else (c, c + 1)
            elif run:
                segs.append(("h", r, run)); run = None
        if run:
            segs.append(("h", r, run))
    # Vertical cell sides, column line c (0 = left edge).
    for c in range(COLS + 1):
        run = None
        for r in range(ROWS):
            exit_gap = c == COLS and (r, c - 1) == EXIT
            closed = (c in (0, COLS) and not exit_gap) or (
                0 < c < COLS and frozenset(((r, c - 1), (r, c))) not in open_)
            if closed:
                run = (run[0], r + 1) if run else (r, r + 1)
            elif run:
                segs.append(("v", c, run)); run = None
        if run:
            segs.append(("v", c, run))
    out = []
    for kind, line, (a, b) in segs:
        if kind == "h":
            y = Y0 - CELL * line
            out.append((X0 + CELL * a, y, X0 + CELL * b, y))
        else:
            x = X0 + CELL * line
            out.append((x, Y0 - CELL * a, x, Y0 - CELL * b))
    return out


def wall_box(seg):
    """Centre and size of a wall's collider: the run plus half a wall at each end."""
    x1, y1, x2, y2 = seg
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    w = abs(x2 - x1) + WALL
    h = abs(y2 - y1) + WALL
    return (cx, cy), (w, h)


def to_pic(x, y):
    return 480 + x, 270 - y


# ---- the template ----

def node(name, pos, size, **kw):
    n = {"name": name, "position": [round(pos[0], 2), round(pos[1], 2)], "size": [round(size[0], 2), round(size[1], 2)]}
    n.update(kw)
    return n


def template():
    gate_x = X0 + CELL * COLS
    exit_y = centre(EXIT)[1]
    wall_nodes = []
    for i, seg in enumerate(walls()):
        pos, size = wall_box(seg)
        wall_nodes.append(node("Wall%d" % (i + 1), pos, size, collider={"shape": "box", "trigger": False}))
    root = node("Level13", (0, 0), (960, 540), image={"picture": "art/level13/bg", "presses": False}, children=[
        # How to steer, on the banner that tells level 3's tilt.
        node("Tip", (0, 178), (560, 56), image={"picture": "art/level3/tip", "presses": False}, children=[
            node("TipText", (0, 2), (480, 40),
                 text={"text": "按住屏幕，手指往哪滑，他就往哪走", "size": 24, "color": INK, "wrap": False})]),
        node("Gate", (gate_x + 138, exit_y + 65), (240, 250), image={"picture": "art/level13/gate", "presses": False},
             children=[node("GateSign", (0, -12), (48, 30),
                            text={"text": "京城", "size": 20, "color": INK, "wrap": False})]),
        node("Walls", (0, 0), (0, 0), children=wall_nodes),
        node("GateArea", (gate_x + 44, exit_y), (40, CELL - WALL),
             collider={"shape": "box", "trigger": True}, components=[{"class": "level13_Tri"}]),
        node("Traveller", centre(START), (52, 52), tag="Tri",
             image={"picture": "art/level13/traveller", "presses": False},
             collider={"shape": "circle", "size": [40, 40], "trigger": False},
             body={"mass": 999, "gravityScale": 0, "fixedRotation": True},
             components=[{"class": "level13_Move"}]),
    ])
    return {"format": 1,
            "comment": "The last stretch of road to the capital is a small maze of hedges; the traveller is "
                       "steered by pressing anywhere and sliding the finger. Written by tools/gen_level13_maze.py.",
            "root": root}


# ---- the pictures ----

def hedges(segs, to, scale, outline):
    """Hedges with one merged ink outline: all ink shapes first, then the greens."""
    ink, green, light = [], [], []
    for seg in segs:
        (cx, cy), (w, h) = wall_box(seg)
        px, py = to(cx, cy)
        w, h = w * scale, h * scale
        r = min(w, h) / 2
        ink.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>' % (
            px - w / 2 - outline, py - h / 2 - outline, w + 2 * outline, h + 2 * outline, r + outline, INK))
        green.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>' % (
            px - w / 2, py - h / 2, w, h, r, JADE))
        if scale == 1:
            if w > h:
                light.append('<path d="M%.1f %.1f H%.1f" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (
                    px - w / 2 + 8, py - 3, px + w / 2 - 8, JADE_L))
            else:
                light.append('<path d="M%.1f %.1f V%.1f" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (
                    px - 3, py - h / 2 + 8, py + h / 2 - 8, JADE_L))
    return "".join(ink) + "".join(green) + "".join(light)


def tree(x, y, s=1.0):
    return ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.25"/>' % (x, y + 30 * s, 30 * s, 7 * s, INK) +
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="3" fill="#a8683f" stroke="%s" stroke-width="4"/>' % (
                x - 7 * s, y, 14 * s, 30 * s, INK) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="4"/>' % (x, y - 8 * s, 30 * s, JADE, INK) +
            '<path d="M%.1f %.1f q10 -12 22 -10" stroke="%s" stroke-width="4" fill="none" stroke-linecap="round"/>' % (
                x - 18 * s, y - 14 * s, JADE_L))


def backdrop():
    segs = walls()
    left, top = to_pic(X0, Y0)
    w, h = CELL * COLS, CELL * ROWS
    ex, ey = to_pic(X0 + CELL * COLS, centre(EXIT)[1])
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="960" height="540" viewBox="0 0 960 540">',
        '<defs><linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="60" x2="0" y2="200">'
        '<stop offset="0" stop-color="#8fcfee"/><stop offset="1" stop-color="#e2f4f8"/></linearGradient></defs>',
        '<rect x="0" y="0" width="960" height="540" fill="url(#sky)"/>',
        '<path d="M0 170 L110 100 L200 150 L330 80 L450 150 L560 96 L700 160 L820 90 L960 150 L960 200 L0 200Z" '
        'fill="#b9e0c4" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % JADE_L,
        '<rect x="0" y="170" width="960" height="370" fill="%s"/>' % JADE_L,
        '<path d="M0 170 Q240 150 480 172 Q720 150 960 170" stroke="%s" stroke-width="4" fill="none"/>' % JADE,
        # the road bed of the maze, and the road on to the gate
        '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="14" fill="%s" stroke="%s" stroke-width="4"/>' % (
            left - 14, top - 14, w + 28, h + 28, PAPER_D, INK),
        '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="10" fill="%s" stroke="%s" stroke-width="4"/>' % (
            ex - 10, ey - 30, 150, 60, PAPER_D, INK),
        '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (ex - 16, ey - 26, 30, 52, PAPER_D),
    ]
    for i, cell in enumerate([(0, 0), (0, 3), (1, 2), (1, 5), (2, 1), (2, 4)]):
        px, py = to_pic(*centre(cell))
        parts.append('<circle cx="%.1f" cy="%.1f" r="3" fill="#d6bb8a"/>' % (px + (-18, 16)[i % 2], py + (14, -16)[i % 2]))
    parts.append(hedges(segs, to_pic, 1, 4))
    # start marker under the traveller
    sx, sy = to_pic(*centre(START))
    parts.append('<circle cx="%.1f" cy="%.1f" r="24" fill="none" stroke="#d6bb8a" stroke-width="4" stroke-dasharray="6 6"/>' % (sx, sy))
    for x, y, s in [(60, 300, 1.0), (110, 430, 0.9), (70, 500, 0.8), (780, 440, 1.0), (880, 360, 0.9), (900, 480, 0.8),
                    (700, 500, 0.7)]:
        parts.append(tree(x, y, s))
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def hint():
    s = 0.36
    ox, oy = 122, 54  # picture position of the maze's top left corner

    def to(x, y):
        return ox + (x - X0) * s, oy + (Y0 - y) * s

    segs = walls()
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="330" height="184" viewBox="0 0 330 184">',
        '<rect x="2" y="2" width="326" height="180" rx="16" fill="#fffbe8" stroke="%s" stroke-width="3"/>' % INK,
        # the gesture: a press, then the finger slides away from it
        '<circle cx="40" cy="130" r="16" fill="none" stroke="%s" stroke-width="3" stroke-dasharray="5 4"/>' % GOLD,
        '<circle cx="40" cy="130" r="6" fill="%s" stroke="%s" stroke-width="2.5"/>' % (GOLD, INK),
        '<path d="M48 122 L74 96" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % VER,
        '<polygon points="82,88 66,94 76,104" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (VER_D, VER_D),
        # the finger at the end of the slide, its tip just past the arrow
        '<g transform="translate(-12 24)">'
        '<path d="M92 86 Q96 60 104 62 Q110 64 108 84 L110 100 Q122 98 124 110 L122 136 Q112 150 96 146 Q82 140 84 120 Z" '
        'fill="#ffdcbc" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % INK +
        '<path d="M97 70 Q100 66 103 70" stroke="%s" stroke-width="2" fill="none" stroke-linecap="round"/></g>' % INK,
    ]
    mx, my = to(X0, Y0)
    parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="6" fill="%s" stroke="%s" stroke-width="2.5"/>' % (
        mx - 6, my - 6, CELL * COLS * s + 12, CELL * ROWS * s + 12, PAPER_D, INK))
    parts.append(hedges(segs, to, s, 2))
    pts = [to(*centre(c)) for c in ROUTE]
    ex, ey = to(X0 + CELL * COLS + 12, centre(EXIT)[1])
    pts.append((ex, ey))
    parts.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" '
                 'stroke-linejoin="round" stroke-dasharray="7 5"/>' % (" ".join("%.1f,%.1f" % p for p in pts), VER))
    parts.append('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s"/>' % (ex + 8, ey, ex - 4, ey - 7, ex - 4, ey + 7, VER_D))
    sx, sy = pts[0]
    parts.append('<circle cx="%.1f" cy="%.1f" r="7" fill="%s" stroke="%s" stroke-width="2.5"/>' % (sx, sy, "#3f6fb0", INK))
    # the gate: a small tower beyond the exit
    gx, gy = ex + 12, ey
    parts.append('<rect x="%.1f" y="%.1f" width="24" height="32" fill="%s" stroke="%s" stroke-width="2.5"/>' % (gx, gy - 20, VER, INK))
    parts.append('<path d="M%.1f %.1f h32 l-7 -10 h-18 Z" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (
        gx - 4, gy - 20, JADE, INK))
    parts.append('<path d="M%.1f %.1f v-8 a6 6 0 0 1 12 0 v8 Z" fill="%s" stroke="%s" stroke-width="2"/>' % (gx + 6, gy + 12, INK, INK))
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def main():
    with open(os.path.join(ROOT, "Level", "Level13.json"), "w") as f:
        json.dump(template(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    with open(os.path.join(ROOT, "art", "level13", "bg.svg"), "w") as f:
        f.write(backdrop())
    with open(os.path.join(ROOT, "art", "level13", "hint.svg"), "w") as f:
        f.write(hint())


if __name__ == "__main__":
    main()
