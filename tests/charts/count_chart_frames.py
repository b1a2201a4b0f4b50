#!/usr/bin/python3
"""Counts the chart frames of documents, independently of the library: the
graphicData elements whose uri names the chart vocabulary, in the parts a
drawing reader visits (slides, slide layouts and masters, spreadsheet
drawings, the word-processing main part, headers, footers, footnotes and
endnotes). Frames inside a markup-compatibility Fallback are not counted
(the Choice is read instead). Prints "count<TAB>path" per document."""

import re
import sys
import zipfile
import xml.parsers.expat

CHART_URIS = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
              "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
PARTS = re.compile(r"^(ppt/(slides|slideLayouts|slideMasters)/[^/]+\.xml|xl/drawings/[^/]+\.xml|"
                   r"word/(document|header\d*|footer\d*|footnotes|endnotes)\.xml)$")


def count_part(data):
    n = 0
    fallback = 0
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")

    def start(name, attrs):
        nonlocal n, fallback
        if name == MC + " Fallback":
            fallback += 1
        local = name.split(" ")[-1]
        if local == "graphicData" and not fallback and attrs.get("uri") in CHART_URIS:
            n += 1

    def end(name):
        nonlocal fallback
        if name == MC + " Fallback":
            fallback -= 1

    p.StartElementHandler = start
    p.EndElementHandler = end
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        pass
    return n


def main():
    for path in sys.argv[1:]:
        total = 0
        try:
            with zipfile.ZipFile(path) as z:
                for name in z.namelist():
                    if PARTS.match(name):
                        total += count_part(z.read(name))
        except (zipfile.BadZipFile, OSError):
            total = -1
        print("%d\t%s" % (total, path))


if __name__ == "__main__":
    main()
