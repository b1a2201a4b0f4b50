#!/usr/bin/python3
"""Reads, independently of the library, what the chart road of zavdump must
send for every chart that a drawing reader reaches: the chart parts named by
the graphicData chart elements (outside a markup-compatibility Fallback) of
the parts that the drawing road visits, and the user-shape parts that those
chart parts name. Prints per series of a reached chart part
  S<TAB>document<TAB>member<TAB>series number<TAB>name<TAB>values<TAB>categories
(name: "-" none, else the hex UTF-8 of the texts of its tx joined by U+0001;
values and categories as read_chart_series.py prints them) and per text run
of a user-shape part
  U<TAB>document<TAB>member<TAB>hex UTF-8 text"""

import os
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET
import xml.parsers.expat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_chart_series as rcs  # noqa: E402

C = rcs.C
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "{http://schemas.openxmlformats.org/package/2006/relationships}"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
CHART_URIS = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
              "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
PARTS = re.compile(r"^(ppt/(slides|slideLayouts|slideMasters)/[^/]+\.xml|xl/drawings/[^/]+\.xml|"
                   r"word/(document|header\d*|footer\d*|footnotes|endnotes)\.xml)$")


def rels(z, member):
    """Relationship id -> member name of a part's relationships."""
    d, f = posixpath.split(member)
    name = posixpath.join(d, "_rels", f + ".rels")
    out = {}
    try:
        root = ET.fromstring(z.read(name))
    except (KeyError, ET.ParseError):
        return out
    for r in root.iter(PR + "Relationship"):
        if r.get("TargetMode") == "External":
            continue
        t = r.get("Target", "")
        out[r.get("Id")] = posixpath.normpath(t[1:] if t.startswith("/") else posixpath.join(d, t))
    return out


def chart_ids(data):
    """Relationship ids of the chart frames of a part (Fallback skipped)."""
    ids = []
    fallback = 0
    stack = []
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")

    def start(name, attrs):
        nonlocal fallback
        if name == MC + " Fallback":
            fallback += 1
        local = name.split(" ")[-1]
        if local == "graphicData":
            stack.append(attrs.get("uri") in CHART_URIS)
        elif local == "chart" and stack and stack[-1] and not fallback:
            rid = attrs.get(R + " id")
            if rid:
                ids.append(rid)

    def end(name):
        nonlocal fallback
        if name == MC + " Fallback":
            fallback -= 1
        if name.split(" ")[-1] == "graphicData" and stack:
            stack.pop()

    p.StartElementHandler = start
    p.EndElementHandler = end
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        pass
    return ids


def name_of(ser):
    tx = ser.find(C + "tx")
    if tx is None:
        return "-"
    texts = [v.text or "" for v in tx.iter(C + "v")]
    if not texts:
        return "-"
    return "\x01".join(texts).encode("utf-8").hex()


def series(root):
    for ser in rcs.series_elements(root):
        yield (name_of(ser),) + rcs.values_and_categories(ser)


def main():
    for path in sys.argv[1:]:
        try:
            with zipfile.ZipFile(path) as z:
                charts = []
                for member in z.namelist():
                    if not PARTS.match(member):
                        continue
                    targets = rels(z, member)
                    for rid in chart_ids(z.read(member)):
                        if rid in targets and targets[rid] not in charts:
                            charts.append(targets[rid])
                for chart in charts:
                    try:
                        root = ET.fromstring(z.read(chart))
                    except (KeyError, ET.ParseError):
                        continue
                    for n, (name, v, c) in enumerate(series(root)):
                        print("S\t%s\t%s\t%d\t%s\t%s\t%s" % (path, chart, n, name, v, c))
                    targets = rels(z, chart)
                    for us in root.iter(C + "userShapes"):
                        drawing = targets.get(us.get("{%s}id" % R))
                        try:
                            droot = ET.fromstring(z.read(drawing)) if drawing else None
                        except (KeyError, ET.ParseError):
                            droot = None
                        if droot is None:
                            continue
                        for t in droot.iter(A + "t"):
                            if t.text:
                                print("U\t%s\t%s\t%s" % (path, drawing, t.text.encode("utf-8").hex()))
        except (zipfile.BadZipFile, OSError):
            pass


if __name__ == "__main__":
    main()
