#!/usr/bin/python3
"""The independent reading of text bodies for the corpus test.

For every XML part of the packages of one shard of the corpus that holds a
text body, writes the part's bytes (<n>.bin) and, when expat accepts the
part, the expected reading (<n>.exp): one line per text body in document
order, each paragraph as the hexadecimal UTF-16LE of its text (runs and
fields joined, a line break as U+000A), paragraphs separated by '|'. A
first line "NS <uri>" names each namespace whose txBody the filter would
register as its own. index.tsv lists n, package and part.

A text body is a txBody of any namespace, c:txPr and c:rich of the chart
vocabularies, and dgm:t of the diagram vocabulary; the bodies inside a
body are not looked at. Paragraphs are the body's direct a:p children;
runs the paragraph's direct a:r, a:fld and a:br children; text the text
before the first child of each direct a:t child of a run or field.

usage: text_oracle.py CORPUS OUT SHARD SHARDS
"""
import os
import sys
import zipfile
import xml.etree.ElementTree as ET

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
A3 = "http://schemas.openxmlformats.org/drawingml/2006/3/main"
CHART = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
         "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
# Namespaces with a tag map of their own in the library or the test.
KNOWN = {A, A3, DGM, "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing",
         "http://schemas.microsoft.com/office/drawing/2008/diagram"} | CHART


def split(tag):
    if tag[:1] == "{":
        ns, _, local = tag[1:].partition("}")
        return ns, local
    return "", tag


def is_body(el):
    ns, local = split(el.tag)
    if local == "txBody":
        return True
    if ns in CHART and local in ("txPr", "rich"):
        return True
    return ns == DGM and local == "t"


def is_main(el, local):
    ns, l = split(el.tag)
    return ns in (A, A3) and l == local


def body_text(body):
    paras = []
    for p in body:
        if not is_main(p, "p"):
            continue
        text = []
        for r in p:
            if is_main(r, "br"):
                text.append("\n")
            elif is_main(r, "r") or is_main(r, "fld"):
                for t in r:
                    if is_main(t, "t"):
                        text.append(t.text or "")
        paras.append("".join(text).encode("utf-16-le").hex())
    return "|".join(paras)


def bodies(el, out, filter_ns):
    # Document order; a body's descendants are its own.
    if is_body(el):
        ns, _ = split(el.tag)
        if ns not in KNOWN and ns:
            filter_ns.add(ns)
        out.append(body_text(el))
        return
    for child in el:
        bodies(child, out, filter_ns)


def main():
    corpus, out, shard, shards = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    os.makedirs(out, exist_ok=True)
    rows = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        lines = f.read().splitlines()[1:]
    n = 0
    for i, line in enumerate(lines):
        if i % shards != shard:
            continue
        name = line.split("\t")[0]
        path = os.path.join(corpus, name)
        if not os.path.isfile(path) or not zipfile.is_zipfile(path):
            continue
        try:
            z = zipfile.ZipFile(path)
            infos = z.infolist()
        except Exception:
            continue
        for info in infos:
            if not info.filename.endswith(".xml") or info.file_size > (64 << 20):
                continue
            try:
                data = z.read(info)
            except Exception:
                continue
            if b"txBody" not in data and b"txPr" not in data and b"rich" not in data and DGM.encode() not in data:
                continue
            try:
                root = ET.fromstring(data)
            except ET.ParseError:
                continue
            found, filter_ns = [], set()
            bodies(root, found, filter_ns)
            if not found:
                continue
            with open(os.path.join(out, "%d.bin" % n), "wb") as b:
                b.write(data)
            with open(os.path.join(out, "%d.exp" % n), "w", encoding="ascii") as e:
                for ns in sorted(filter_ns):
                    e.write("NS %s\n" % ns)
                for text in found:
                    e.write(text + "\n")
            rows.append("%d\t%s\t%s" % (n, name, info.filename))
            n += 1
    with open(os.path.join(out, "index.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + ("\n" if rows else ""))


if __name__ == "__main__":
    main()
