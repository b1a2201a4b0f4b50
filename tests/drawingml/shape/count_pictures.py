#!/usr/bin/python3
"""Counts the pictures that a reading of the drawings of packages sends,
independently of the library: every a:blip with an r:embed naming a
non-empty member of the package, or an r:link naming an external target,
that is
- in slides, slide layouts and slide masters (p:) and sheet drawings
  (xdr:): the picture of a pic or the picture fill of an sp or cxnSp (its
  blipFill directly in the shape's spPr), not inside DrawingML graphic data;
- in word-processing parts (main document, headers, footers, notes): the
  picture of a pic:pic inside a wp:inline or wp:anchor;
never inside a markup-compatibility Choice. Parts are found by walking the
relationships from the package's own.

Prints one line per package: the count, a tab, the path, then for each
embedded picture whose member is stored a tab and "offset:length" of the
member's data in the archive."""
import posixpath
import struct
import sys
import zipfile
import xml.parsers.expat

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
KINDS = {REL + "/slide", REL + "/slideLayout", REL + "/slideMaster"}
SHEET_KINDS = {REL + "/drawing"}
WORD_KINDS = {REL + "/officeDocument", REL + "/header", REL + "/footer", REL + "/footnotes",
              REL + "/endnotes"}
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
SHAPES = {"sp", "cxnSp", "pic"}


def rels_of(z, names, part):
    folder, leaf = posixpath.split(part)
    name = posixpath.join(folder, "_rels", leaf + ".rels")
    out = {}
    if name not in names:
        return out
    def start(tag, attrs):
        if not tag.endswith("Relationship"):
            return
        target = attrs.get("Target", "")
        external = attrs.get("TargetMode") == "External"
        if not external:
            if target.startswith("/"):
                target = posixpath.normpath(target.lstrip("/"))
            else:
                target = posixpath.normpath(posixpath.join(folder, target))
        out.setdefault(attrs.get("Id", ""), (attrs.get("Type", ""), target, external))
    p = xml.parsers.expat.ParserCreate()
    p.StartElementHandler = start
    p.Parse(z.read(name), True)
    return out


def data_range(z, info):
    with open(z.filename, "rb") as f:
        f.seek(info.header_offset)
        head = f.read(30)
    n, extra = struct.unpack("<HH", head[26:30])
    return info.header_offset + 30 + n + extra, info.compress_size


def count_part(z, names, part, kind="p"):
    rels = rels_of(z, names, part)
    count = 0
    ranges = []
    stack = []  # (ns, local) of open elements
    blocked = [0]
    def start(tag, attrs):
        nonlocal count
        ns, _, local = tag.rpartition("}")
        inside = blocked[-1]
        if not inside and ns == A and local == "blip" and len(stack) >= 3:
            fill, holder, shape = stack[-1], stack[-2], stack[-3]
            own = XDR if kind == "x" else P
            picture = (fill == (own, "blipFill") and holder == (own, "pic"))
            brush = (fill == (A, "blipFill") and holder == (own, "spPr") and
                     shape[0] == own and shape[1] in ("sp", "cxnSp"))
            if kind == "w":
                # Word drawings: the picture of a pic:pic in an inline or anchor.
                frames = [e for e in stack if e[0] == WP and e[1] in ("inline", "anchor")]
                picture = fill == (PIC, "blipFill") and holder == (PIC, "pic") and bool(frames)
                brush = False
            if picture or brush:
                embed = attrs.get(REL + "}embed")
                link = attrs.get(REL + "}link")
                counted = False
                if embed and embed in rels and not rels[embed][2]:
                    target = rels[embed][1]
                    if target in names and z.getinfo(target).file_size > 0:
                        counted = True
                        info = z.getinfo(target)
                        if info.compress_type == zipfile.ZIP_STORED:
                            ranges.append("%d:%d" % data_range(z, info))
                if not counted and link and link in rels and rels[link][2] and rels[link][1]:
                    counted = True
                count += counted
        if (ns == MC and local == "Choice") or (ns == A and local == "graphicData" and kind != "w"):
            inside = 1
        blocked.append(inside)
        stack.append((ns, local))
    def end(tag):
        blocked.pop()
        stack.pop()
    p = xml.parsers.expat.ParserCreate(namespace_separator="}")
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.Parse(z.read(part), True)
    return count, ranges


def count_package(path):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        seen, queue, counted = {""}, [""], {}
        while queue:
            source = queue.pop(0)
            for kind, target, external in rels_of(z, names, source).values():
                if external or target not in names:
                    continue
                if kind in KINDS:
                    counted.setdefault(target, "p")
                elif kind in SHEET_KINDS:
                    counted.setdefault(target, "x")
                elif kind in WORD_KINDS:
                    counted.setdefault(target, "w")
                if target not in seen:
                    seen.add(target)
                    queue.append(target)
        total, ranges = 0, []
        for n in sorted(counted):
            c, r = count_part(z, names, n, counted[n])
            total += c
            ranges += r
        return total, ranges


def main():
    for path in sys.argv[1:]:
        try:
            total, ranges = count_package(path)
            print("\t".join(["%d" % total, path] + ranges))
        except Exception as e:  # not a readable package
            print("-1\t%s\t%s" % (path, e))


if __name__ == "__main__":
    main()
