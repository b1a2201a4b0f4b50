#!/usr/bin/python3
"""Independent count of the DrawingML tables of packages.

For every XML member of each package given, each a:tbl element gives one
line: path, member, rows (a:tr), cells (a:tc), then the text of each run
(a:r/a:t) of the cells' paragraphs in document order, all tab-separated
(tabs and control characters in texts dropped). Standard library only."""
import sys
import zipfile
import xml.parsers.expat

A = "http://schemas.openxmlformats.org/drawingml/2006/main"


def tables(data):
    found = []
    stack = []
    cur = {"table": None, "run": False, "t": False, "text": []}

    def start(name, attrs):
        stack.append(name)
        if name == A + " tbl":
            cur["table"] = [0, 0, []]
        elif cur["table"] is not None:
            if name == A + " tr":
                cur["table"][0] += 1
            elif name == A + " tc":
                cur["table"][1] += 1
            elif name == A + " r":
                cur["run"] = True
            elif name == A + " t" and cur["run"]:
                cur["t"] = True
                cur["text"] = []

    def end(name):
        stack.pop()
        if cur["table"] is None:
            return
        if name == A + " t" and cur["t"]:
            cur["t"] = False
            text = "".join(ch for ch in "".join(cur["text"]) if ord(ch) >= 0x20)
            if text:
                cur["table"][2].append(text)
        elif name == A + " r":
            cur["run"] = False
        elif name == A + " tbl":
            found.append(cur["table"])
            cur["table"] = None

    def chars(data):
        if cur["t"]:
            cur["text"].append(data)

    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.Parse(data, True)
    return found


def main():
    for path in sys.argv[1:]:
        try:
            z = zipfile.ZipFile(path)
        except Exception:
            continue
        for member in sorted(z.namelist()):
            if not member.endswith(".xml"):
                continue
            data = z.read(member)
            if b"tbl" not in data:
                continue
            try:
                found = tables(data)
            except Exception:
                continue
            for rows, cells, texts in found:
                print("\t".join([path, member, str(rows), str(cells)] + texts))


if __name__ == "__main__":
    main()
