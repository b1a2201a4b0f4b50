#!/usr/bin/python3
"""Counts the shape elements of the slides, slide layouts and slide masters of
presentation packages, independently of the library: every part reached
from the package relationships through a slide, slideLayout or slideMaster
relationship is counted once; its shapes are the p:sp, p:cxnSp, p:pic and
p:graphicFrame elements that lie neither inside a markup-compatibility
Choice (a filter that supports no extension reads the Fallback) nor inside
DrawingML graphic data (the frame's own content).

Prints one line per package: the count, a tab, the path."""
import posixpath
import sys
import zipfile
import xml.parsers.expat

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
KINDS = {REL + "slide", REL + "slideLayout", REL + "slideMaster"}
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
SHAPES = {"sp", "cxnSp", "pic", "graphicFrame"}


def rels_of(z, names, part):
    folder, leaf = posixpath.split(part)
    name = posixpath.join(folder, "_rels", leaf + ".rels")
    if name not in names:
        return []
    out = []
    def start(tag, attrs):
        if tag.endswith("Relationship") and attrs.get("TargetMode") != "External":
            target = attrs.get("Target", "")
            if target.startswith("/"):
                resolved = posixpath.normpath(target.lstrip("/"))
            else:
                resolved = posixpath.normpath(posixpath.join(folder, target))
            out.append((attrs.get("Type", ""), resolved))
    p = xml.parsers.expat.ParserCreate()
    p.StartElementHandler = start
    p.Parse(z.read(name), True)
    return out


def count_part(data):
    count = 0
    stack = []
    blocked = [0]
    def start(tag, attrs):
        nonlocal count
        ns, _, local = tag.rpartition("}")
        ns = ns.lstrip("{")
        inside = blocked[-1]
        if not inside and ns == P and local in SHAPES:
            count += 1
        if (ns == MC and local == "Choice") or (ns == A and local == "graphicData"):
            inside = 1
        blocked.append(inside)
    def end(tag):
        blocked.pop()
    p = xml.parsers.expat.ParserCreate(namespace_separator="}")
    # expat gives "uri}local" with this separator; make it "{uri}local".
    p.StartElementHandler = lambda t, a: start("{" + t if "}" in t else t, a)
    p.EndElementHandler = end
    p.Parse(data, True)
    return count


def count_package(path):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        seen, queue, counted = {""}, [""], set()
        while queue:
            source = queue.pop(0)
            for kind, target in rels_of(z, names, source):
                if target not in names:
                    continue
                if kind in KINDS:
                    counted.add(target)
                if target not in seen:
                    seen.add(target)
                    queue.append(target)
        return sum(count_part(z.read(n)) for n in sorted(counted))


def main():
    for path in sys.argv[1:]:
        try:
            print("%d\t%s" % (count_package(path), path))
        except Exception as e:  # not a readable package
            print("-1\t%s\t%s" % (path, e))


if __name__ == "__main__":
    main()
