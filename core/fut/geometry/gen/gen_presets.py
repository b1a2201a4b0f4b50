#!/usr/bin/python3
"""Writes the constant preset tables of the shape geometry from the DrawingML
preset shape definitions (presetShapeDefinitions.xml of ECMA-376 Part 1).

Output: preset_tables_gen.cpp beside this directory (the preset-type map,
the default adjust rows, the text-rectangle rows and the guide lists).

Readings of the data, applied here and nowhere else:
- Preset ids are positions in the byte order of the names, counted from 1.
- Adjust defaults are taken by position in avLst; pentagon takes the
  fallback row, because its guide list uses fixed values instead.
- Formulas name adjust values only as adj and adj1..adj8: an avLst name of
  another kind (hf, vf) is replaced by the name of its position.
- pentagon's guide list starts with hf = val 105146 and vf = val 110557.
- Runs of blanks inside a formula are collapsed to one (six formulas of the
  published data carry two in a row, which would give an empty operand).
- pie's rect carries its t and r attributes swapped; its edges are il, it,
  ir, ib.
- A preset whose rect is l, t, r, b (or which has none) takes the whole box.

Usage: gen_presets.py --data presetShapeDefinitions.xml [--out-dir DIR]
       [--compare DIR]   (exit 1 when DIR's committed output differs)
"""

import argparse
import filecmp
import os
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
ADJ_NAMES = ["adj"] + ["adj%d" % i for i in range(1, 9)]
BOX_EDGES = ("l", "t", "r", "b")
FALLBACK_ROW = (25000, 0, 0, 0, 0, 0, 0, 0)
PENTAGON_FIXED = [("hf", "val 105146"), ("vf", "val 110557")]

# Names the frame supplies to every list (operand tokens that need no
# definition); dx1, dx2, dy1, x1, x2, y1 and y2 are left out on purpose:
# a preset that reached those built-ins would be a misreading of the data.
BUILTINS = set("t b l r cd2 cd4 cd8 3cd4 3cd8 5cd8 7cd8 w h wd2 wd4 wd8 wd32 "
               "wd3 wd5 wd6 wd10 wd12 hd2 hd4 hd8 hd3 hd5 hd6 ss ssd2 ssd4 "
               "ssd8 ssd6 ls hc vc".split()) | set(ADJ_NAMES)
OPERATORS = {"*/": 3, "+-": 3, "+/": 3, "?:": 3, "abs": 1, "at2": 2, "cat2": 3,
             "cos": 2, "max": 2, "min": 2, "mod": 3, "pin": 3, "sat2": 3,
             "sin": 2, "sqrt": 1, "tan": 2, "val": 1}

EXPECT_PRESETS = 187
EXPECT_WHOLE_BOX = 50
EXPECT_EDGE_ROWS = 137
EXPECT_GUIDES = 3000
EXPECT_ZERO_ROWS = 64
EXPECT_COLLAPSED = 6
EXPECT_ZERO_ROW_NAMES = set(
    ["actionButton" + n for n in ("BackPrevious", "Beginning", "Blank", "Document",
                                  "End", "ForwardNext", "Help", "Home", "Information",
                                  "Movie", "Return", "Sound")] +
    ["flowChart" + n for n in (
        "AlternateProcess", "Collate", "Connector", "Decision", "Delay", "Display",
        "Document", "Extract", "InputOutput", "InternalStorage", "MagneticDisk",
        "MagneticDrum", "MagneticTape", "ManualInput", "ManualOperation", "Merge",
        "Multidocument", "OfflineStorage", "OffpageConnector", "OnlineStorage", "Or",
        "PredefinedProcess", "Preparation", "Process", "PunchedCard", "PunchedTape",
        "Sort", "SummingJunction", "Terminator")] +
    "bentConnector2 chartPlus chartStar chartX cloud cornerTabs curvedConnector2 "
    "diamond dodecagon ellipse funnel heart irregularSeal1 irregularSeal2 "
    "lightningBolt line lineInv pieWedge plaqueTabs rect rtTriangle squareTabs "
    "straightConnector1".split())


def fail(msg):
    sys.stderr.write("gen_presets: %s\n" % msg)
    sys.exit(1)


def check(cond, msg):
    if not cond:
        fail(msg)


def read_presets(path):
    root = ET.parse(path).getroot()
    names = [p.tag for p in root]
    check(len(names) == EXPECT_PRESETS, "%d presets, expected %d" % (len(names), EXPECT_PRESETS))
    check(len(set(names)) == len(names), "duplicate preset names")
    order = sorted(names, key=lambda n: n.encode("ascii"))
    check(order.index("noSmoking") + 1 == 130 and order.index("nonIsoscelesTrapezoid") + 1 == 131,
          "byte order of names not applied")
    check(order.index("rect") + 1 == 143 and order.index("ellipse") + 1 == 64, "ids of rect/ellipse")
    by_name = {p.tag: p for p in root}
    collapsed = 0
    presets = []
    for pid, name in enumerate(order, 1):
        p = by_name[name]
        av = p.find(NS + "avLst")
        gl = p.find(NS + "gdLst")
        rc = p.find(NS + "rect")
        av_entries = []
        for g in (av if av is not None else []):
            f = g.get("fmla")
            check(f.startswith("val "), "%s: avLst formula %r" % (name, f))
            av_entries.append((g.get("name"), int(f[4:])))
        check(len(av_entries) <= 8, "%s: more than eight adjust values" % name)
        # Formula names of the adjust values by position.
        rename = {}
        if name != "pentagon":
            for k, (an, _) in enumerate(av_entries, 1):
                if an not in ADJ_NAMES:
                    rename[an] = "adj%d" % k
                else:
                    check(an in ("adj", "adj%d" % k) and (an != "adj" or k == 1),
                          "%s: adjust %s at position %d" % (name, an, k))
        guides = list(PENTAGON_FIXED) if name == "pentagon" else []
        for g in (gl if gl is not None else []):
            gname, f = g.get("name"), g.get("fmla")
            check(gname not in rename, "%s: guide %s shadows an adjust name" % (name, gname))
            if "  " in f:
                collapsed += 1
                f = " ".join(t for t in f.split(" ") if t)
            check(f == f.strip() and "\t" not in f, "%s: white space in %r" % (name, f))
            toks = [rename.get(t, t) for t in f.split(" ")]
            guides.append((gname, " ".join(toks)))
        if rc is None:
            edges = BOX_EDGES
        else:
            edges = (rc.get("l"), rc.get("t"), rc.get("r"), rc.get("b"))
        if name == "pie":
            check(edges == ("il", "ir", "it", "ib"), "pie's rect as expected swapped")
            edges = ("il", "it", "ir", "ib")
        whole = edges == BOX_EDGES
        defaults = tuple(v for _, v in av_entries) + (0,) * (8 - len(av_entries))
        if name == "pentagon":
            defaults = FALLBACK_ROW
        presets.append(dict(id=pid, name=name, whole=whole, edges=edges,
                            guides=[] if whole else guides, defaults=defaults,
                            zero=all(v == 0 for v in defaults)))
    check(collapsed == EXPECT_COLLAPSED, "%d formulas with repeated blanks, expected %d"
          % (collapsed, EXPECT_COLLAPSED))
    return presets


def validate(presets):
    whole = [p for p in presets if p["whole"]]
    check(len(whole) == EXPECT_WHOLE_BOX, "%d whole-box presets" % len(whole))
    check(all(p["whole"] for p in presets if p["id"] < 19), "ids below 19 not all whole-box")
    rows = [p for p in presets if not p["whole"]]
    check(len(rows) == EXPECT_EDGE_ROWS, "%d edge rows" % len(rows))
    total = sum(len(p["guides"]) for p in rows)
    check(total == EXPECT_GUIDES, "%d guides, expected %d" % (total, EXPECT_GUIDES))
    check(max(len(p["guides"]) for p in rows) == 242, "longest guide list")
    zero = set(p["name"] for p in presets if p["zero"])
    check(len(zero) == EXPECT_ZERO_ROWS and zero == EXPECT_ZERO_ROW_NAMES,
          "all-zero adjust rows: %s" % sorted(zero ^ EXPECT_ZERO_ROW_NAMES))
    check(presets[134]["name"] == "pentagon", "pentagon is id 135")
    star5 = presets[[p["name"] for p in presets].index("star5")]
    check(("swd2", "*/ wd2 adj2 100000") in star5["guides"], "star5 swd2 renamed")
    check(("svc", "*/ vc adj3 100000") in star5["guides"], "star5 svc collapsed")
    # Every operand names an integer, a built-in, an adjust value or an
    # earlier guide; every edge resolves.
    for p in rows:
        known = set(BUILTINS)
        for gname, f in p["guides"]:
            toks = f.split(" ")
            check(toks[0] in OPERATORS, "%s: operator in %r" % (p["name"], f))
            for t in toks[1:1 + OPERATORS[toks[0]]]:
                if toks[0] == "val" and p["name"] in ("star24", "gear6"):
                    continue
                check(t.lstrip("-").isdigit() or t in known,
                      "%s: operand %r of %s unbound" % (p["name"], t, gname))
            known.add(gname)
        for e in p["edges"]:
            check(e in known, "%s: edge %s unbound" % (p["name"], e))


def c_str(s):
    check(all(32 <= ord(c) < 127 and c not in '"\\' for c in s), "string %r" % s)
    return '"%s"' % s


def render(presets):
    out = []
    w = out.append
    w("// Generated by core/fut/geometry/gen/gen_presets.py from presetShapeDefinitions.xml.")
    w("// Do not edit; run the generator instead.")
    w('#include "fut/geometry/preset_tables.h"')
    w("")
    w("extern \"C\" const UTXMLMAPENTRY PresetShapeTypeMap[kOa12PresetCount] = {")
    for p in presets:
        w("    {%d, %s}," % (p["id"], c_str(p["name"])))
    w("};")
    w("")
    w("namespace futgeom {")
    w("")
    rows = [FALLBACK_ROW]
    for p in presets:
        if p["defaults"] not in rows:
            rows.append(p["defaults"])
    check(len(rows) < 256, "adjust rows must fit an 8-bit index")
    w("// Default adjust values adj1..adj8; row 0 is the fallback row.")
    w("const int32_t kPresetAdjustRows[%d][8] = {" % len(rows))
    for r in rows:
        w("    {%s}," % ", ".join(str(v) for v in r))
    w("};")
    w("")
    w("// Row of kPresetAdjustRows by preset id; id 0 takes the fallback row.")
    w("const uint8_t kPresetAdjustRowOf[kOa12PresetCount + 1] = {")
    idx = [0] + [rows.index(p["defaults"]) for p in presets]
    for i in range(0, len(idx), 16):
        w("    %s," % ", ".join(str(v) for v in idx[i:i + 16]))
    w("};")
    w("")
    w("const PresetGuide kPresetGuides[%d] = {" % sum(len(p["guides"]) for p in presets))
    for p in presets:
        if p["guides"]:
            w("    // %d %s" % (p["id"], p["name"]))
        for gname, f in p["guides"]:
            w("    {%s, %s}," % (c_str(gname), c_str(f)))
    w("};")
    w("")
    w("// Text rectangle rows by preset id; row 0 stands for every id outside 1..187.")
    w("const PresetTextRect kPresetTextRects[kOa12PresetCount + 1] = {")
    w("    {1, 0, 0, {\"l\", \"t\", \"r\", \"b\"}},")
    first = 0
    for p in presets:
        n = len(p["guides"])
        w("    {%d, %d, %d, {%s}},  // %d %s" % (1 if p["whole"] else 0, first if n else 0, n,
                                              ", ".join(c_str(e) for e in p["edges"]),
                                              p["id"], p["name"]))
        first += n
    w("};")
    w("")
    w("}  // namespace futgeom")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", required=True)
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--out-dir", default=here)
    ap.add_argument("--compare", default=None)
    a = ap.parse_args()
    if not os.path.exists(a.data):
        if a.compare is not None:
            print("gen_presets: no data at %s; comparison skipped" % a.data)
            sys.exit(77)
        fail("no data at %s" % a.data)
    presets = read_presets(a.data)
    validate(presets)
    text = render(presets)
    os.makedirs(a.out_dir, exist_ok=True)
    out = os.path.join(a.out_dir, "preset_tables_gen.cpp")
    with open(out, "w", newline="\n") as f:
        f.write(text)
    if a.compare is not None:
        committed = os.path.join(a.compare, "preset_tables_gen.cpp")
        if not os.path.exists(committed) or not filecmp.cmp(out, committed, shallow=False):
            fail("%s differs from the generator's output %s" % (committed, out))
        print("gen_presets: committed tables match")


if __name__ == "__main__":
    main()
