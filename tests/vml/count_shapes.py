#!/usr/bin/python3
"""Independent count of the top-level shapes that the VML pre-scan indexes.

Usage: count_shapes.py PACKAGE MEMBER...   prints one count per member, or -1
when expat cannot read the member. Shape-like elements (v:shape, v:rect,
v:oval, v:line, v:polyline, v:roundrect, v:arc, v:group, v:image, v:curve)
count at the top level only; shapes inside groups and anything inside a
v:shapetype do not. A shape whose id is already known is counted again only
with a style that no shape of that key has; a shape without id counts only
when it is the first of the part and has an o:spid."""
import sys
import zipfile
import xml.parsers.expat

V = "urn:schemas-microsoft-com:vml"
O = "urn:schemas-microsoft-com:office:office"
SHAPES = {"shape", "rect", "oval", "line", "polyline", "roundrect", "arc", "group", "image", "curve"}


def count(data):
    ids, spids, styles = {}, {}, []
    state = {"depth": 0, "skip": 0, "current": -1}

    def register(id_, spid, style, with_style):
        index = len(styles)
        styles.append(style)
        suffix = style if with_style and style is not None else ""
        if id_ is not None:
            ids[id_ + suffix] = index
        if spid is not None:
            spids[spid + suffix] = index
        state["current"] = index

    def find_with_style(id_, spid, style, with_style):
        suffix = style if with_style and style is not None else ""
        index = -1
        if id_ is not None:
            index = ids.get(id_ + suffix, -1)
        if index < 0 and spid is not None:
            index = spids.get(spid + suffix, -1)
        if index >= 0 and style is not None and styles[index] != style:
            return -1
        return index

    def start(name, attrs):
        if state["skip"]:
            state["skip"] += 1
            return
        ns, _, local = name.rpartition(" ")
        if ns != V:
            return
        if local == "shapetype":
            state["skip"] = 1
            return
        if local not in SHAPES:
            return
        state["depth"] += 1
        if state["depth"] != 1:
            return
        id_ = attrs.get("id")
        spid = attrs.get(O + " spid")
        style = attrs.get("style")
        if id_ is not None:
            found = ids.get(id_, -1)
        else:
            if state["current"] != -1 or spid is None:
                state["depth"] -= 1
                state["skip"] = 1
                return
            found = spids.get(spid, -1)
        state["current"] = found
        with_style = False
        if found >= 0:
            if style is None:
                state["depth"] -= 1
                state["skip"] = 1
                return
            if style != "":
                if find_with_style(id_, spid, style, False) >= 0 or find_with_style(id_, spid, style, True) >= 0:
                    state["depth"] -= 1
                    state["skip"] = 1
                    return
                with_style = True
        register(id_, spid, style, with_style)

    def end(name):
        if state["skip"]:
            state["skip"] -= 1
            return
        ns, _, local = name.rpartition(" ")
        if ns == V and local in SHAPES:
            state["depth"] -= 1

    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    p.EndElementHandler = end
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        return -1
    return len(styles)


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        for member in sys.argv[2:]:
            try:
                print(count(z.read(member)))
            except KeyError:
                print(-1)


if __name__ == "__main__":
    main()
