#!/usr/bin/python3
"""Counts the layout nodes and constraints of the layout tree of every
diagram of OOXML packages, independently of the library: each dgm:relIds
element of any XML part, in document order, names its layout-definition part
through r:lo and the part's relationships. The tree is the first dgm:layoutNode
child of the root dgm:layoutDef; below it, layout nodes, forEach, if and
else hold alg, choose, constrLst, forEach, layoutNode, presOf, ruleLst and
shape; choose holds if and else; constrLst holds constr. Elements anywhere
else are not counted.

Prints one line per diagram frame: package path, source part, index of the
frame within the part, layout part, layout nodes, constraints (tab-separated;
-1 counts when the layout part cannot be found)."""
import posixpath
import sys
import zipfile
import xml.parsers.expat

DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

BODY = {"alg", "choose", "constrLst", "forEach", "layoutNode", "presOf", "ruleLst", "shape"}
HOLDS = {
    "layoutNode": BODY,
    "forEach": BODY,
    "if": BODY,
    "else": BODY,
    "choose": {"if", "else"},
    "constrLst": {"constr"},
}


def parse(data, start, end=None):
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    if end:
        p.EndElementHandler = end
    p.Parse(data, True)


def rels_of(z, names, part):
    folder, leaf = posixpath.split(part)
    name = posixpath.join(folder, "_rels", leaf + ".rels")
    out = {}
    if name not in names:
        return out
    def start(tag, attrs):
        if tag.endswith("Relationship") and attrs.get("TargetMode") != "External":
            target = attrs.get("Target", "")
            if target.startswith("/"):
                resolved = posixpath.normpath(target.lstrip("/"))
            else:
                resolved = posixpath.normpath(posixpath.join(folder, target))
            out[attrs.get("Id", "")] = resolved
    parse(z.read(name), start)
    return out


def count_layout(data):
    counts = {"layoutNode": 0, "constr": 0}
    stack = []  # local name of each open element counted in the tree, else None
    first = [True]
    def start(tag, attrs):
        ns, _, local = tag.rpartition(" ")
        live = None
        if ns == DGM:
            if not stack:
                live = local if local == "layoutDef" else None
            else:
                parent = stack[-1]
                if parent == "layoutDef":
                    if local == "layoutNode" and first[0] and len(stack) == 1:
                        first[0] = False
                        live = local
                elif parent in HOLDS and local in HOLDS[parent]:
                    live = local
        if live in counts:
            counts[live] += 1
        stack.append(live)
    def end(tag):
        stack.pop()
    parse(data, start, end)
    return counts["layoutNode"], counts["constr"]


def main():
    for path in sys.argv[1:]:
        try:
            z = zipfile.ZipFile(path)
        except (zipfile.BadZipFile, OSError):
            continue
        names = set(z.namelist())
        for part in sorted(names):
            if not part.endswith(".xml"):
                continue
            frames = []
            def start(tag, attrs):
                if tag == DGM + " relIds":
                    frames.append(attrs.get(R + " lo"))
            try:
                parse(z.read(part), start)
            except xml.parsers.expat.ExpatError:
                continue
            if not frames:
                continue
            rels = rels_of(z, names, part)
            for index, lo in enumerate(frames):
                target = rels.get(lo or "")
                if target in names:
                    nodes, constraints = count_layout(z.read(target))
                else:
                    target, nodes, constraints = "-", -1, -1
                print("\t".join([path, part, str(index), target, str(nodes), str(constraints)]))


if __name__ == "__main__":
    main()
