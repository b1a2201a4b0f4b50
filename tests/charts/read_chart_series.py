#!/usr/bin/python3
"""Reads the series data of every chart part of documents, independently of
the library: for each c:ser whose parent is a chart-type element (a name
ending in "Chart"), its values (c:val or c:yVal) and its categories (c:cat
or c:xVal). Prints one line per series:
  document<TAB>member<TAB>series number<TAB>values<TAB>categories
values: "idx=value;..." after numbering (points without idx take the lowest
free indexes, gaps up to the largest idx become 0.0, stable order by idx;
an idx at or above ptCount or 1048576 is dropped). categories: "-" none,
"N:" and numeric points as for values, or "S:" and "idx=hex(utf-8 text);..."
in file order for string caches and literals (every level of a multi-level
cache)."""

import re
import sys
import zipfile
import xml.etree.ElementTree as ET

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
CHART_NS = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
            "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
MEMBER = re.compile(r"(^|/)charts/chart[^/]*\.xml$")
CAP = 1048576


def number(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def numeric(el):
    """Points of a numRef's numCache or of a numLit, numbered and sorted."""
    cache = el.find(C + "numCache") if el.tag == C + "numRef" else el
    if cache is None:
        return ""
    cap = CAP
    pc = cache.find(C + "ptCount")
    if pc is not None and pc.get("val") is not None:
        cap = min(cap, number(pc.get("val"), CAP))
    pts = []
    for pt in cache.findall(C + "pt"):
        idx = pt.get("idx")
        if idx is not None:
            idx = number(idx, None)
            if idx is None or idx < 0 or idx >= cap:
                continue
        v = pt.find(C + "v")
        try:
            value = float(v.text.strip()) if v is not None and v.text else 0.0
        except ValueError:
            value = 0.0
        pts.append([idx, value])
    given = [p[0] for p in pts if p[0] is not None]
    if given:
        pts += [[None, 0.0] for _ in range(max(given) + 1 - len(pts))]
    taken = set(given)
    free = 0
    for p in pts:
        if p[0] is None:
            while free in taken:
                free += 1
            p[0] = free
            taken.add(free)
    pts.sort(key=lambda p: p[0])
    return ";".join("%d=%r" % (i, v) for i, v in pts)


def strings(el):
    """(idx, text) of every point of a string cache or literal, file order."""
    out = []
    for pt in el.iter(C + "pt"):
        v = pt.find(C + "v")
        text = (v.text or "") if v is not None else ""
        out.append("%s=%s" % (pt.get("idx", ""), text.encode("utf-8").hex()))
    return ";".join(out)


def data(holder):
    if holder is None:
        return "-"
    for child in holder:
        if child.tag in (C + "numRef", C + "numLit"):
            return "N:" + numeric(child)
        if child.tag in (C + "strRef", C + "strLit", C + "multiLvlStrRef"):
            return "S:" + strings(child)
    return "-"


def series_elements(root):
    """Every c:ser whose parent is a chart-type element, in document order."""
    for parent in root.iter():
        ns, _, local = parent.tag[1:].partition("}")
        if ns not in CHART_NS or not local.endswith("Chart"):
            continue
        for ser in parent:
            if ser.tag[1:].partition("}")[2] == "ser" and ser.tag[1:].partition("}")[0] in CHART_NS:
                yield ser


def values_and_categories(ser):
    val = ser.find(C + "val")
    if val is None:
        val = ser.find(C + "yVal")
    cat = ser.find(C + "cat")
    if cat is None:
        cat = ser.find(C + "xVal")
    v = data(val)
    return (v[2:] if v.startswith("N:") else ""), data(cat)


def series(root):
    for ser in series_elements(root):
        yield values_and_categories(ser)


def main():
    for path in sys.argv[1:]:
        try:
            with zipfile.ZipFile(path) as z:
                for name in z.namelist():
                    if not MEMBER.search(name):
                        continue
                    try:
                        root = ET.fromstring(z.read(name))
                    except ET.ParseError:
                        continue
                    for n, (v, c) in enumerate(series(root)):
                        print("%s\t%s\t%d\t%s\t%s" % (path, name, n, v, c))
        except (zipfile.BadZipFile, OSError):
            pass


if __name__ == "__main__":
    main()
