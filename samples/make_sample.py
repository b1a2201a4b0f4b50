#!/usr/bin/python3
"""Builds OUTDIR/sample.pptx, the small presentation that `make run` reads,
from the XML parts kept under samples/sample-pptx/ (their paths there are
their part names). Checks on the way that every part is well-formed, that
the content types cover every part and that every internal relationship
target exists, so a broken edit fails here rather than in zavdump."""
import os
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sample-pptx")
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
# A fixed timestamp keeps the archive byte-for-byte reproducible.
STAMP = (2026, 1, 1, 0, 0, 0)


def parts():
    found = []
    for root, _, files in os.walk(SOURCE):
        for f in files:
            path = os.path.join(root, f)
            found.append(os.path.relpath(path, SOURCE).replace(os.sep, "/"))
    # [Content_Types].xml first, then the rest in a stable order.
    return sorted(found, key=lambda n: (n != "[Content_Types].xml", n))


def check(names, data):
    for n in names:
        ET.fromstring(data[n])  # well-formed (expat underneath)
    types = ET.fromstring(data["[Content_Types].xml"])
    defaults = {d.get("Extension") for d in types.iter(CT + "Default")}
    overrides = {o.get("PartName") for o in types.iter(CT + "Override")}
    for n in names:
        if n == "[Content_Types].xml":
            continue
        if "/" + n not in overrides and n.rsplit(".", 1)[-1] not in defaults:
            sys.exit("make_sample: no content type for " + n)
    for o in overrides:
        if o[1:] not in data:
            sys.exit("make_sample: content type for a missing part " + o)
    for n in names:
        if not n.endswith(".rels"):
            continue
        folder = posixpath.dirname(posixpath.dirname(n))  # the source part's folder
        for r in ET.fromstring(data[n]).iter(REL + "Relationship"):
            if r.get("TargetMode") == "External":
                continue
            target = posixpath.normpath(posixpath.join(folder, r.get("Target")))
            if target not in data:
                sys.exit("make_sample: %s: %s names missing %s" % (n, r.get("Id"), target))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sample.py OUTDIR")
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    names = parts()
    data = {}
    for n in names:
        with open(os.path.join(SOURCE, n), "rb") as f:
            data[n] = f.read()
    check(names, data)
    out = os.path.join(out_dir, "sample.pptx")
    with zipfile.ZipFile(out + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for n in names:
            info = zipfile.ZipInfo(n, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data[n])
    os.replace(out + ".tmp", out)
    print("make_sample: wrote %s (%d parts)" % (out, len(names)))


if __name__ == "__main__":
    main()
