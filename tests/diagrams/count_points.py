#!/usr/bin/python3
"""Counts the points and connections of every diagram of OOXML packages,
independently of the library: each dgm:relIds element of any XML part, in
document order, names its data part through r:dm and the part's
relationships; the data part's dgm:pt and dgm:cxn elements are counted.

Prints one line per diagram frame: package path, source part, index of the
frame within the part, data part, points, connections (tab-separated; -1
counts when the data part cannot be found)."""
import posixpath
import sys
import zipfile
import xml.parsers.expat

DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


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


def count_data(data):
    counts = {"pt": 0, "cxn": 0}
    def start(tag, attrs):
        ns, _, local = tag.rpartition(" ")
        if ns == DGM and local in counts:
            counts[local] += 1
    parse(data, start)
    return counts["pt"], counts["cxn"]


def diagram_frames(paths, attr="dm"):
    """(package path, zip, part, index, named part or None, relationships)
    per dgm:relIds, for the part its attribute attr names."""
    for path in paths:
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
                    frames.append(attrs.get(R + " " + attr))
            try:
                parse(z.read(part), start)
            except xml.parsers.expat.ExpatError:
                continue
            if not frames:
                continue
            rels = rels_of(z, names, part)
            for index, rel in enumerate(frames):
                target = rels.get(rel or "")
                yield path, z, part, index, (target if target in names else None), rels


def report(paths, attr, count):
    """Prints a line per frame for the part its relIds names by attribute
    attr, with the two numbers count gives for that part."""
    for path, z, part, index, target, _ in diagram_frames(paths, attr):
        if target:
            first, second = count(z.read(target))
        else:
            target, first, second = "-", -1, -1
        print("\t".join([path, part, str(index), target, str(first), str(second)]))


def main():
    report(sys.argv[1:], "dm", count_data)


if __name__ == "__main__":
    main()
