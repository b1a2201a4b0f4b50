#!/usr/bin/python3
"""Reads the drawing parts of the diagrams of OOXML packages, independently
of the library. For each dgm:relIds of any XML part (in document order, as
count_points.py finds them), the data part's dsp:dataModelExt names the
drawing part through the relationships of the part holding the frame. Its
shape tree is walked in document order; each dsp:sp, dsp:pic and dsp:cxnsp
is one shape.

Prints, per frame with a drawing part:
  F <package> <source part> <frame index> <drawing part> <shapes>
and per shape:
  S <element> <hidden 0/1> <preset or "custom"> <left> <top> <right> <bottom> <text>
(tab-separated). The box is in twips from the drawing's origin, after the
transforms of the groups holding the shape (offset + (v - child offset) *
extent / child extent); the text is the shape's a:t texts joined, in UTF-8
hex."""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_points as cp  # noqa: E402

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
DSP = "{http://schemas.microsoft.com/office/drawing/2008/diagram}"
DSP_URI = DSP[1:-1]


def drawing_rel_id(data):
    found = []
    def start(tag, attrs):
        if tag == DSP_URI + " dataModelExt" and not found:
            found.append(attrs.get("relId"))
    cp.parse(data, start)
    return found[0] if found else None


def xfrm_of(el):
    if el is None:
        return None
    off, ext = el.find(A + "off"), el.find(A + "ext")
    cho, che = el.find(A + "chOff"), el.find(A + "chExt")
    def pair(e, a, b):
        return (int(e.get(a, "0")), int(e.get(b, "0"))) if e is not None else (0, 0)
    return pair(off, "x", "y"), pair(ext, "cx", "cy"), pair(cho, "x", "y"), pair(che, "cx", "cy")


def walk(tree, groups, out):
    for el in tree:
        tag = el.tag
        if tag == DSP + "grpSp":
            g = xfrm_of(el.find(DSP + "grpSpPr/" + A + "xfrm"))
            walk(el, [g] + groups, out)
        elif tag in (DSP + "sp", DSP + "pic", DSP + "cxnsp"):
            name = tag[len(DSP):]
            nv = el.find(".//" + DSP + "cNvPr")
            hidden = 1 if nv is not None and nv.get("hidden") in ("1", "true") else 0
            sppr = el.find(DSP + "spPr")
            prst = "custom"
            box = (0.0, 0.0, 0.0, 0.0)
            if sppr is not None:
                geom = sppr.find(A + "prstGeom")
                if geom is not None:
                    prst = geom.get("prst", "")
                x = xfrm_of(sppr.find(A + "xfrm"))
                if x is not None:
                    (ox, oy), (cx, cy) = x[0], x[1]
                    pts = [(ox, oy), (ox + cx, oy + cy)]
                    for g in groups:
                        if g is None:
                            continue
                        (gx, gy), (gcx, gcy), (hx, hy), (hcx, hcy) = g
                        pts = [(gx + (px - hx) * (gcx / hcx if hcx else 1.0),
                                gy + (py - hy) * (gcy / hcy if hcy else 1.0)) for px, py in pts]
                    box = (pts[0][0] / 635, pts[0][1] / 635, pts[1][0] / 635, pts[1][1] / 635)
            text = "".join(t.text or "" for t in el.iter(A + "t"))
            out.append([name, str(hidden), prst] + ["%.3f" % v for v in box] +
                       [text.encode("utf-8").hex()])


def main():
    for path, z, part, index, data, rels in cp.diagram_frames(sys.argv[1:]):
        if not data:
            continue
        drawing = rels.get(drawing_rel_id(z.read(data)) or "")
        if drawing not in z.namelist():
            continue
        tree = ET.fromstring(z.read(drawing)).find(DSP + "spTree")
        shapes = []
        if tree is not None:
            walk(tree, [], shapes)
        print("\t".join(["F", path, part, str(index), drawing, str(len(shapes))]))
        for s in shapes:
            print("\t".join(["S"] + s))


if __name__ == "__main__":
    main()
