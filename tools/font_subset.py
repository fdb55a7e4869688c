#!/usr/bin/env python3
"""The game's font: a subset of WenQuanYi Micro Hei holding exactly the
characters the game can show (every text in content/, the translations in
content/lang/ too, and every string in src/), plus printable ASCII for
numbers and the desktop's key hints.

    font_subset.py            rebuild content/fonts/tricks.ttf
    font_subset.py --check    list each character the subset lacks, with
                              where it is used; exit 1 if there is any
"""
import json, os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
SOURCE_FONT = os.environ.get("TRICKS_SOURCE_FONT", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
SUBSET = os.path.join(TOP, "content", "fonts", "tricks.ttf")
ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
# Marks the layout may put in on its own.
EXTRA = "…，。！？、：；“”‘’（）《》·—"
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def json_texts(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from json_texts(v)
    elif isinstance(value, dict):
        for k, v in value.items():
            if k != "comment":
                yield from json_texts(v)


def used_characters():
    """Character -> the first place it is used."""
    found = {}

    def note(text, where):
        for ch in text:
            if ch >= "\u0080" and ch not in "\r\n\t":
                found.setdefault(ch, where)

    for root, _, files in os.walk(os.path.join(TOP, "content")):
        for name in sorted(files):
            if not name.endswith(".json"):
                continue
            path = os.path.join(root, name)
            try:
                data = json.load(open(path, encoding="utf-8"))
            except ValueError:
                continue  # a broken file is the content check's to report
            for text in json_texts(data):
                note(text, os.path.relpath(path, TOP))
    for root, _, files in os.walk(os.path.join(TOP, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            for n, line in enumerate(open(path, encoding="utf-8"), 1):
                if line.lstrip().startswith("//"):
                    continue
                for lit in STRING.findall(line):
                    note(lit, "%s:%d" % (os.path.relpath(path, TOP), n))
    return found


def build():
    from fontTools import subset
    chars = set(used_characters()) | set(ASCII) | set(EXTRA)
    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    # Without its hinting the subset is some 10 KB smaller, but FreeType
    # then draws the glyphs' stems differently at the game's sizes: the
    # level starts come out at a PSNR of 32.6-35 dB against the hinted font
    # (tools/level_shots.sh), so the hinting stays.
    options.hinting = True
    font = subset.load_font(SOURCE_FONT, options)
    sub = subset.Subsetter(options)
    sub.populate(text="".join(sorted(chars)))
    sub.subset(font)
    os.makedirs(os.path.dirname(SUBSET), exist_ok=True)
    subset.save_font(font, SUBSET, options)
    print("font_subset: %d characters, %d bytes in %s" % (len(chars), os.path.getsize(SUBSET), os.path.relpath(SUBSET, TOP)))


def check():
    from fontTools.ttLib import TTFont
    cmap = TTFont(SUBSET).getBestCmap()
    missing = [(ch, where) for ch, where in sorted(used_characters().items()) if ord(ch) not in cmap]
    missing += [(ch, "printable ASCII") for ch in ASCII if ord(ch) not in cmap]
    for ch, where in missing:
        print("font_subset: %r (U+%04X) used in %s is not in %s" % (ch, ord(ch), where, os.path.relpath(SUBSET, TOP)))
    if missing:
        print("font_subset: run tools/font_subset.py to rebuild the font")
        return 1
    print("font_subset: all %d characters the game uses are in the font" % len(used_characters()))
    return 0


if __name__ == "__main__":
    sys.exit(check() if sys.argv[1:] == ["--check"] else build())
