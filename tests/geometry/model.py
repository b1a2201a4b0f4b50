#!/usr/bin/python3
"""A small model of the preset text rectangle, kept apart from the library's
engine: it reads presetShapeDefinitions.xml itself and evaluates every guide
list eagerly, in order, into a dictionary of values (a later definition of a
name replaces the earlier one for the guides that follow).

Usage: model.py DATA OUT
Writes the golden grid to OUT, one case a line:
  id angle whole L T R B p1 v1 .. p8 v8 : left top right bottom
for every preset id 0..188, three boxes (square, wide, tall), the text
angles 0, 90, 180 and 270, and three adjust sets (nothing given, and two
sets drawn from a generator seeded per preset).
"""

import math
import random
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
PI = 3.14159265
INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
STANDARD_ADJ = {"adj", "adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"}


def sat32(v):
    return max(INT_MIN, min(INT_MAX, v))


def leading_int(text):
    """The integer a literal's text begins with (0 when there is none)."""
    s = text.lstrip(" \t\n\v\f\r")
    sign = 1
    if s[:1] in ("+", "-"):
        sign = -1 if s[0] == "-" else 1
        s = s[1:]
    digits = ""
    for c in s:
        if not c.isdigit() or not c.isascii():
            break
        digits += c
    return sat32(sign * int(digits)) if digits else 0


def whole_int(token):
    """The token's integer when the token is an integer as a whole, else None."""
    if token == "":
        return 0
    s = token.lstrip(" \t\n\v\f\r")
    body = s[1:] if s[:1] in ("+", "-") else s
    if body and all("0" <= c <= "9" for c in body):
        return sat32(int(s))
    return None


class Preset:
    def __init__(self, pid, name, defaults, guides, edges, whole):
        self.pid, self.name, self.defaults = pid, name, defaults
        self.guides, self.edges, self.whole = guides, edges, whole


def load(path):
    root = ET.parse(path).getroot()
    names = sorted((p.tag for p in root), key=lambda n: n.encode())
    elems = {p.tag: p for p in root}
    presets = {}
    for pid, name in enumerate(names, 1):
        p = elems[name]
        av = p.find(NS + "avLst")
        av = [] if av is None else list(av)
        if name == "pentagon":
            defaults = [25000] + [0] * 7
        else:
            defaults = [int(g.get("fmla").split()[1]) for g in av] + [0] * (8 - len(av))
        # Adjust names outside adj/adj1..adj8 are read by their position.
        alias = {}
        if name != "pentagon":
            for k, g in enumerate(av, 1):
                if g.get("name") not in STANDARD_ADJ:
                    alias[g.get("name")] = "adj%d" % k
        guides = []
        if name == "pentagon":
            guides += [("hf", ["val", "105146"]), ("vf", ["val", "110557"])]
        gl = p.find(NS + "gdLst")
        for g in ([] if gl is None else gl):
            toks = g.get("fmla").split()  # runs of blanks count as one
            guides.append((g.get("name"), [alias.get(t, t) for t in toks]))
        rc = p.find(NS + "rect")
        edges = ("l", "t", "r", "b") if rc is None else tuple(rc.get(a) for a in "ltrb")
        if name == "pie":
            edges = ("il", "it", "ir", "ib")
        whole = edges == ("l", "t", "r", "b")
        presets[pid] = Preset(pid, name, defaults, guides, edges, whole)
    return presets


def operator(op, x, y, z):
    if op == "*/":
        return 0.0 if z == 0 else (x * y) / z
    if op == "+-":
        return (x + y) - z
    if op == "+/":
        return 0.0 if z == 0 else (x + y) / z
    if op == "?:":
        return y if x > 0 else z
    if op == "abs":
        return -x if x < 0 else x
    if op == "at2":
        if x == 0 and y == 0:
            return 0.0
        return ((math.atan2(y, x) * 180) / PI) * 60000
    if op == "cat2":
        return x * math.cos(math.atan2(z, y))
    if op == "sat2":
        return x * math.sin(math.atan2(z, y))
    if op == "cos":
        return x * math.cos(((y * PI) / 60000) / 180)
    if op == "sin":
        return x * math.sin(((y * PI) / 60000) / 180)
    if op == "tan":
        return x * math.tan(((y * PI) / 60000) / 180)
    if op == "max":
        return x if x > y else y
    if op == "min":
        return x if x < y else y
    if op == "mod":
        return math.sqrt((x * x + y * y) + z * z)
    if op == "pin":
        if x > y:
            return x
        return z if y > z else y
    if op == "sqrt":
        return math.sqrt(-x if x < 0 else x)
    raise ValueError("operator %r" % op)


def box_values(w, h, adj):
    ss = h if w > h else w
    v = {"t": 0.0, "b": h, "l": 0.0, "r": w, "w": w, "h": h,
         "adj": adj[0], "cd2": 10800000.0, "cd4": 5400000.0, "cd8": 2700000.0,
         "3cd4": 16200000.0, "3cd8": 8100000.0, "5cd8": 13500000.0, "7cd8": 18900000.0,
         "wd2": w * 0.5, "wd4": w * 0.25, "wd8": w * 0.125, "wd32": w * 0.03125,
         "wd3": w / 3, "wd5": w / 5, "wd6": w / 6, "wd10": w / 10, "wd12": w / 12,
         "hd2": h * 0.5, "hd4": h * 0.25, "hd8": h * 0.125,
         "hd3": h / 3, "hd5": h / 5, "hd6": h / 6,
         "ss": ss, "ssd2": ss * 0.5, "ssd4": ss * 0.25, "ssd8": ss * 0.125, "ssd6": ss / 6,
         "ls": w if w > h else h, "hc": (0.0 + w) * 0.5, "vc": (0.0 + h) * 0.5}
    for k in range(8):
        v["adj%d" % (k + 1)] = adj[k]
    return v


def edges_of(preset, w, h, adj):
    known = box_values(w, h, adj)
    env = {}

    def value(tok):
        n = whole_int(tok)
        if n is not None:
            return float(n)
        if tok in env:
            return env[tok]
        if tok in known:
            return known[tok]
        raise KeyError("%s: unbound %r" % (preset.name, tok))

    ARITY = {"abs": 1, "sqrt": 1, "at2": 2, "cos": 2, "sin": 2, "tan": 2, "max": 2, "min": 2}
    for name, toks in preset.guides:
        op, args = toks[0], toks[1:] + [""] * 3
        if op == "val":
            env[name] = float(leading_int(args[0]))
            continue
        n = ARITY.get(op, 3)
        xs = [value(a) for a in args[:n]] + [0.0] * (3 - n)
        env[name] = operator(op, *xs)
    box = {"l": 0.0, "t": 0.0, "r": w, "b": h}
    return [box[e] if e in box else value(e) for e in preset.edges]


def half(v):
    q = abs(v) // 2
    return q if v >= 0 else -q


def to_i32(v):
    if not (-2147483649.0 < v < 2147483648.0):
        return INT_MIN
    return int(v)


def text_rect(presets, pid, angle, whole, given, rect):
    L, T, R, B = rect
    w, h = float(abs(R - L)), float(abs(B - T))
    p = presets.get(pid)
    defaults = p.defaults if p is not None else [25000] + [0] * 7
    adj = [float(given[k][1] if given[k][0] else defaults[k]) for k in range(8)]
    if whole == 1 or p is None or p.pid < 19 or p.whole:
        l, t, r, b = 0.0, 0.0, w, h
    else:
        l, t, r, b = edges_of(p, w, h, adj)
    hw, hh = half(R - L), half(B - T)
    if angle == 90:
        x0, y0 = float(L + hw + hh), float(T - hw + hh)
        out = (x0 - b, y0 + l, x0 - t, y0 + r)
    elif angle == 180:
        out = (R - r, B - b, R - l, B - t)
    elif angle == 270:
        x0, y0 = float(L + hw - hh), float(T + hw + hh)
        out = (x0 + t, y0 - r, x0 + b, y0 - l)
    else:
        out = (L + l, T + t, L + r, T + b)
    return [to_i32(float(v)) for v in out]


BOXES = [
    (1000, 2000, 1001000, 1002000),          # square
    (-500, 300, 2999500, 900300),            # wide
    (12345, -6789, 712346, 2493212),         # tall, odd sides
]
ANGLES = [0, 90, 180, 270]


def random_set(rng):
    s = []
    for _ in range(8):
        if rng.random() < 0.35:
            s.append((0, 0))
            continue
        kind = rng.random()
        if kind < 0.6:
            v = rng.randint(-20000, 120000)
        elif kind < 0.9:
            v = rng.randint(-21600000, 21600000)
        else:
            v = rng.choice([INT_MIN, INT_MAX, -1, 0, 1, 50000, 100000])
        s.append((rng.choice([1, 2, 0xFFFFFFFF]), v))
    return s


def main():
    presets = load(sys.argv[1])
    assert len(presets) == 187
    lines = []
    for pid in range(0, 189):
        rng = random.Random(7919 * pid + 17)
        sets = [[(0, 0)] * 8, random_set(rng), random_set(rng)]
        for rect in BOXES:
            for angle in ANGLES:
                for given in sets:
                    out = text_rect(presets, pid, angle, 0, given, rect)
                    fields = [pid, angle, 0] + list(rect)
                    for pr, v in given:
                        fields += [pr, v]
                    lines.append(" ".join(str(f) for f in fields) + " : " +
                                 " ".join(str(v) for v in out))
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
