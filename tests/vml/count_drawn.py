#!/usr/bin/python3
"""Independent count of the VML shapes a filter's reading draws in a document.

Usage: count_drawn.py DOC    prints "objects N frames M" (or "unreadable").

objects: the stand-alone drawings begun. A workbook reads every shape that
the pre-scan indexes in each legacy drawing part; a word-processing document
reads, for each w:pict and w:object block of its main part, headers, footers,
footnotes and endnotes, the block's current shape (the last top-level shape
indexed or found again in the block). A shape draws when it is a v:shape,
v:rect, v:roundrect, v:oval, v:line, v:polyline, v:arc or v:group (v:image
and v:curve have no reader) and is not a v:rect with o:hr true.

frames: graphic frames of slides, layouts and masters whose OLE object,
control or legacy drawing names (spid) a top-level shape of the part's VML
drawing, by id first, then by o:spid; each frame draws one shape.

The indexing follows the pre-scan: top-level shape-like elements only,
nothing inside a v:shapetype, ids de-duplicated by style as count_shapes.py
describes."""
import posixpath
import sys
import zipfile
import xml.parsers.expat

V = "urn:schemas-microsoft-com:vml"
O = "urn:schemas-microsoft-com:office:office"
W = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
     "http://purl.oclc.org/ooxml/wordprocessingml/main"}
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
COMPAT = "http://schemas.openxmlformats.org/drawingml/2006/compatibility"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
LEGACY_URIS = {"http://schemas.openxmlformats.org/presentationml/2006/ole",
               "http://schemas.openxmlformats.org/presentationml/2006/3/ole",
               "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject",
               COMPAT}
BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
SHAPES = {"shape", "rect", "oval", "line", "polyline", "roundrect", "arc", "group", "image", "curve"}
DRAWN = SHAPES - {"image", "curve"}


class Index:
    """The shape entries of one cached part and its two id maps."""

    def __init__(self):
        self.ids, self.spids, self.entries = {}, {}, []  # entries: (style, drawn)

    def find(self, text):
        if text in self.ids:
            return self.ids[text]
        return self.spids.get(text, -1)


class Scan:
    """The pre-scan's walk over one part or block: feed it elements."""

    def __init__(self, index):
        self.index = index
        self.depth = 0
        self.skip = 0
        self.current = -1

    def start(self, ns, local, attrs):
        if self.skip:
            self.skip += 1
            return
        if ns != V:
            return
        if local == "shapetype":
            self.skip = 1
            return
        if local not in SHAPES:
            return
        self.depth += 1
        if self.depth != 1:
            return
        ix = self.index
        id_ = attrs.get("id")
        spid = attrs.get(O + " spid")
        style = attrs.get("style")
        if id_ is not None:
            found = ix.ids.get(id_, -1)
        else:
            if self.current != -1 or spid is None:
                self.depth -= 1
                self.skip = 1
                return
            found = ix.spids.get(spid, -1)
        self.current = found
        with_style = False
        if found >= 0:
            if style is None:
                self.depth -= 1
                self.skip = 1
                return
            if style != "":
                if self.find(id_, spid, style, False) >= 0 or self.find(id_, spid, style, True) >= 0:
                    self.depth -= 1
                    self.skip = 1
                    return
                with_style = True
        hr = local == "rect" and attrs.get(O + " hr", "")[:1] in ("t", "T")
        index = len(ix.entries)
        ix.entries.append((style, local in DRAWN and not hr))
        suffix = style if with_style and style is not None else ""
        if id_ is not None:
            ix.ids[id_ + suffix] = index
        if spid is not None:
            ix.spids[spid + suffix] = index
        self.current = index

    def find(self, id_, spid, style, with_style):
        ix = self.index
        suffix = style if with_style and style is not None else ""
        index = -1
        if id_ is not None:
            index = ix.ids.get(id_ + suffix, -1)
        if index < 0 and spid is not None:
            index = ix.spids.get(spid + suffix, -1)
        if index >= 0 and style is not None and ix.entries[index][0] != style:
            return -1
        return index

    def end(self, ns, local):
        if self.skip:
            self.skip -= 1
            return
        if ns == V and local in SHAPES:
            self.depth -= 1


def parse(data, start, end):
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")

    def split(name):
        ns, _, local = name.rpartition(" ")
        return ns, local

    p.StartElementHandler = lambda name, attrs: start(*split(name), attrs)
    p.EndElementHandler = lambda name: end(*split(name))
    p.Parse(data, True)


def index_part(data):
    ix = Index()
    scan = Scan(ix)
    parse(data, scan.start, scan.end)
    return ix


def relationships(z):
    """(source, type leaf, target member, transitional type) of every internal
    relationship."""
    names = set(z.namelist())
    out = []
    for name in z.namelist():
        if not name.endswith(".rels") or "_rels/" not in name:
            continue
        head, _, tail = name.rpartition("_rels/")
        source = head + tail[:-5]
        base = posixpath.dirname(source)
        p = xml.parsers.expat.ParserCreate(namespace_separator=" ")

        def start(tag, attrs, source=source, base=base):
            if not tag.endswith(" Relationship") or attrs.get("TargetMode") == "External":
                return
            target = attrs.get("Target", "")
            member = posixpath.normpath(target.lstrip("/") if target.startswith("/")
                                        else posixpath.join(base, target))
            type_ = attrs.get("Type", "")
            if member in names:
                out.append((source, type_.rsplit("/", 1)[-1], member, type_.startswith(BASE)))

        p.StartElementHandler = start
        p.Parse(z.read(name), True)
    return out


def word_blocks(data, ix, drawn):
    """Reads the blocks of one word-processing part into drawn[0]."""
    state = {"block": None, "depth": 0, "root": None}

    def start(ns, local, attrs):
        if state["block"] is None:
            if ns in W and local in ("pict", "object"):
                state["block"] = Scan(ix)
                state["root"] = (ns, local)
                state["depth"] = 1
            return
        if (ns, local) == state["root"]:
            state["depth"] += 1
        state["block"].start(ns, local, attrs)

    def end(ns, local):
        scan = state["block"]
        if scan is None:
            return
        if (ns, local) == state["root"]:
            state["depth"] -= 1
            if state["depth"] == 0:
                if scan.current >= 0 and ix.entries[scan.current][1]:
                    drawn[0] += 1
                state["block"] = None
                return
        scan.end(ns, local)

    parse(data, start, end)


def deck_frames(data, ix):
    """Graphic frames of a deck part that find their VML shape."""
    state = {"data": 0, "fallback": 0, "hung": False, "frames": 0}

    def start(ns, local, attrs):
        if ns == A and local == "graphicData":
            state["data"] += 1
            state["legacy"] = attrs.get("uri") in LEGACY_URIS
            state["hung"] = False
            return
        if not state["data"] or not state.get("legacy"):
            return
        if ns == MC and local == "Fallback":
            state["fallback"] += 1
            return
        if state["fallback"] or state["hung"]:
            return
        spid = None
        if ns == COMPAT and local == "legacyDrawing":
            spid = attrs.get("spid")
        elif ns == P:
            spid = attrs.get("spid")
        if spid is not None and ix is not None and ix.find(spid) >= 0:
            state["hung"] = True
            state["frames"] += 1

    def end(ns, local):
        if ns == A and local == "graphicData":
            state["data"] -= 1
        elif ns == MC and local == "Fallback" and state["fallback"]:
            state["fallback"] -= 1

    parse(data, start, end)
    return state["frames"]


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        rels = relationships(z)
        leaves = {r[1] for r in rels}
        workbook = bool(leaves & {"worksheet", "chartsheet", "dialogsheet"})
        deck = bool(leaves & {"slide", "slideLayout", "slideMaster"})
        objects = frames = 0
        try:
            vml = {}
            for source, leaf, member, _ in rels:
                if leaf == "vmlDrawing" and member not in vml:
                    vml[member] = index_part(z.read(member))
            if deck:
                vml_of = {}
                for source, leaf, member, _ in rels:
                    if leaf == "vmlDrawing":
                        vml_of.setdefault(source, member)
                parts = sorted({r[2] for r in rels if r[1] in ("slide", "slideLayout", "slideMaster") and r[3]})
                for part in parts:
                    if part in vml_of:
                        frames += deck_frames(z.read(part), vml[vml_of[part]])
            elif workbook:
                objects = sum(sum(1 for _, d in ix.entries if d) for ix in vml.values())
            else:
                word = {"officeDocument", "header", "footer", "footnotes", "endnotes"}
                indexes, drawn = {}, [0]
                seen = set()
                # Word-processing parts are reached by transitional types.
                for source, leaf, member, transitional in rels:
                    if transitional and leaf in word and member not in seen:
                        seen.add(member)
                        # The cache entry is named by the relationship's target.
                        ix = indexes.setdefault(member, Index())
                        word_blocks(z.read(member), ix, drawn)
                objects = drawn[0]
        except xml.parsers.expat.ExpatError:
            print("unreadable")
            return
        print("objects %d frames %d" % (objects, frames))


if __name__ == "__main__":
    main()
