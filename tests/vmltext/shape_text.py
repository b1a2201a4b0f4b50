#!/usr/bin/python3
"""The text that the VML parts of a package send, read independently with
expat: for every shape-like element that is not hidden by its own style and
lies outside any v:shapetype, at its end, the string of its v:textpath and
then the character content of its (last) v:textbox, every run of whitespace
collapsed. Text boxes of check boxes and radio buttons are left out (their
text goes out only inside font elements).

Usage: shape_text.py PACKAGE MEMBER...
Prints, per member, a line "part NAME", then one line per text as a JSON
string; a member that expat cannot parse prints "skip NAME".
"""
import json
import re
import sys
import xml.parsers.expat
import zipfile

VML = "urn:schemas-microsoft-com:vml"
EXCEL = "urn:schemas-microsoft-com:office:excel"
SHAPES = {"arc", "group", "line", "oval", "polyline", "rect", "roundrect", "shape"}
WHITE = re.compile(r"[ \t\r\n]+")


def collapse(text):
    return WHITE.sub(" ", text).strip()


def hidden(style):
    for prop in (style or "").split(";"):
        name, _, value = prop.partition(":")
        if name.strip() == "visibility" and value.strip() == "hidden":
            return True
    return False


def texts(data):
    out = []
    shapes = []        # open shape-like elements
    shapetype = [0]    # depth inside v:shapetype
    box = []           # open text boxes: [shape, pieces, depth]

    def start(name, attrs):
        ns, _, local = name.rpartition(" ")
        if ns == VML and local == "shapetype":
            shapetype[0] += 1
        if shapetype[0]:
            return
        if box:
            box[-1][2] += 1
        if ns == VML and local in SHAPES:
            shapes.append({"hidden": hidden(attrs.get("style")), "path": None, "box": None,
                           "control": False})
        elif ns == VML and local == "textpath" and shapes and "string" in attrs:
            shapes[-1]["path"] = attrs["string"]
        elif ns == VML and local == "textbox" and shapes and not box:
            box.append([shapes[-1], [], 0])
        elif ns == EXCEL and local == "ClientData" and shapes:
            if attrs.get(EXCEL + " ObjectType", attrs.get("ObjectType")) in ("Checkbox", "Radio"):
                shapes[-1]["control"] = True

    def end(name):
        ns, _, local = name.rpartition(" ")
        if ns == VML and local == "shapetype":
            shapetype[0] -= 1
            return
        if shapetype[0]:
            return
        if box:
            if box[-1][2] == 0:
                shape, pieces, _ = box.pop()
                shape["box"] = "".join(pieces)
                return
            box[-1][2] -= 1
        if ns == VML and local in SHAPES and shapes:
            s = shapes.pop()
            if s["hidden"]:
                return
            if s["path"] is not None:
                out.append(collapse(s["path"]))
            if s["box"] is not None and not s["control"]:
                out.append(collapse(s["box"]))

    def chars(text):
        if box and not shapetype[0]:
            box[-1][1].append(text)

    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.Parse(data, True)
    return [t for t in out if t]


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        for member in sys.argv[2:]:
            try:
                found = texts(z.read(member))
            except (xml.parsers.expat.ExpatError, KeyError):
                print("skip " + member)
                continue
            print("part " + member)
            for t in found:
                print(json.dumps(t))


if __name__ == "__main__":
    main()
