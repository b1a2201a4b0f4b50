#!/usr/bin/python3
"""Counts the series of every chart part of documents, independently of the
library: the c:ser elements whose parent is a chart-type element (a name
ending in "Chart") of the chart vocabulary. Prints
"count<TAB>document<TAB>member" per chart part."""

import re
import sys
import zipfile
import xml.parsers.expat

CHART_NS = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
            "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
MEMBER = re.compile(r"(^|/)charts/chart[^/]*\.xml$")


def count(data):
    stack = []
    n = 0
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")

    def start(name, attrs):
        nonlocal n
        ns, _, local = name.rpartition(" ")
        if ns in CHART_NS and local == "ser" and stack and stack[-1][0] in CHART_NS and \
                stack[-1][1].endswith("Chart"):
            n += 1
        stack.append((ns, local))

    def end(name):
        stack.pop()

    p.StartElementHandler = start
    p.EndElementHandler = end
    p.Parse(data, True)
    return n


def main():
    for path in sys.argv[1:]:
        try:
            with zipfile.ZipFile(path) as z:
                for name in z.namelist():
                    if MEMBER.search(name):
                        try:
                            print("%d\t%s\t%s" % (count(z.read(name)), path, name))
                        except xml.parsers.expat.ExpatError:
                            print("-1\t%s\t%s" % (path, name))
        except (zipfile.BadZipFile, OSError):
            pass


if __name__ == "__main__":
    main()
