#!/usr/bin/python3
"""Lists the title texts of the charts of documents, independently of the
library. The charts are those of the chart frames (graphicData whose uri
names the chart vocabulary, outside a markup-compatibility Fallback) of the
parts a drawing reader visits, found through the relationship id of their
c:chart element. Titles: the chart's own (c:chart/c:title) and those of the
axes a chart group names by axId (at most four axes, as the chart keeps) that
are not deleted. A title's text is its rich text (the a:t of each run) or the
cached text of its string reference. Each text is cut at control characters;
every piece that is not blank is printed as
"document<TAB>member<TAB>kind<TAB>hex of the UTF-8 piece", kind "rich" or
"ref"."""

import posixpath
import re
import sys
import zipfile
import xml.parsers.expat

CHART_URIS = {"http://schemas.openxmlformats.org/drawingml/2006/chart",
              "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}
CHART_NS = CHART_URIS
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"
R_NS = {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
        "http://purl.oclc.org/ooxml/officeDocument/relationships"}
PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
PARTS = re.compile(r"^(ppt/(slides|slideLayouts|slideMasters)/[^/]+\.xml|xl/drawings/[^/]+\.xml|"
                   r"word/(document|header\d*|footer\d*|footnotes|endnotes)\.xml)$")
AXES = {"valAx", "catAx", "dateAx", "serAx"}
CONTROL = re.compile(r"[\x00-\x1f\x7f]+")


def parse(data, start, end=None, text=None):
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    if end:
        p.EndElementHandler = end
    if text:
        p.CharacterDataHandler = text
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        return False
    return True


def chart_ids(data):
    """Relationship ids of the chart frames of a drawing part."""
    ids = []
    state = {"fallback": 0, "chart": 0}

    def start(name, attrs):
        ns, _, local = name.rpartition(" ")
        if name == MC + " Fallback":
            state["fallback"] += 1
        if local == "graphicData" and not state["fallback"]:
            state["chart"] += 1 if attrs.get("uri") in CHART_URIS else 0
        if ns in CHART_NS and local == "chart" and state["chart"] and not state["fallback"]:
            for k, v in attrs.items():
                kns, _, klocal = k.rpartition(" ")
                if kns in R_NS and klocal == "id":
                    ids.append(v)
                    state["chart"] = 0  # one chart part per frame

    def end(name):
        if name == MC + " Fallback":
            state["fallback"] -= 1

    parse(data, start, end)
    return ids


def rel_targets(z, part):
    """Relationship id -> package member of a part's internal targets."""
    d, base = posixpath.split(part)
    rels = posixpath.join(d, "_rels", base + ".rels")
    out = {}
    try:
        data = z.read(rels)
    except KeyError:
        return out

    def start(name, attrs):
        if name == PKG_RELS + " Relationship" and attrs.get("TargetMode") != "External":
            target = attrs.get("Target", "")
            member = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(d, target))
            out[attrs.get("Id")] = member

    parse(data, start)
    return out


def titles(data):
    """(kind, text) of the titles of a chart part."""
    stack = []
    found = []
    axes = {}  # axis id -> (deleted, [titles])
    group_ids = []
    cur = {"title": None, "axis": None, "axisId": None, "deleted": False, "text": None, "kind": None}

    def chart_local(i):
        ns, _, local = stack[i]
        return local if ns in CHART_NS else None

    def start(name, attrs):
        ns, _, local = name.rpartition(" ")
        stack.append((ns, None, local))
        path = [l for n, _, l in stack]
        if ns in CHART_NS and local in AXES and len(stack) >= 2 and path[-2] == "plotArea":
            cur["axis"] = []
            cur["axisId"] = None
            cur["deleted"] = False
        if ns in CHART_NS and local == "axId" and len(stack) >= 2:
            parent = path[-2]
            if parent in AXES and cur["axis"] is not None:
                cur["axisId"] = attrs.get("val")
            elif parent.endswith("Chart"):
                group_ids.append(attrs.get("val"))
        if ns in CHART_NS and local == "delete" and len(stack) >= 2 and path[-2] in AXES:
            cur["deleted"] = attrs.get("val", "true") in ("1", "true", "on")
        if ns in CHART_NS and local == "title" and len(stack) >= 2 and (
                path[-2] == "chart" or (path[-2] in AXES and cur["axis"] is not None)):
            cur["title"] = len(stack)
            cur["parts"] = []
        if cur["title"] is not None:
            depth = len(stack) - cur["title"]
            if ns in CHART_NS and local == "rich" and depth == 2 and path[-2] == "tx":
                cur["kind"] = "rich"
            if ns in CHART_NS and local == "strRef" and depth == 2 and path[-2] == "tx":
                cur["kind"] = "ref"
            if (ns == A_NS and local == "t" and len(path) >= 2 and path[-2] == "r" and cur["kind"] == "rich") or \
                    (ns in CHART_NS and local == "v" and cur["kind"] == "ref" and "pt" in path):
                cur["text"] = []

    def text(data):
        if cur["text"] is not None:
            cur["text"].append(data)

    def end(name):
        ns, _, local = name.rpartition(" ")
        if cur["text"] is not None and (local in ("t", "v")):
            if cur["kind"] == "ref" and any(k == "ref" for k, _ in cur["parts"]):
                pass  # the first cached text only
            else:
                cur["parts"].append((cur["kind"], "".join(cur["text"])))
            cur["text"] = None
        if cur["title"] is not None and len(stack) == cur["title"]:
            target = cur["axis"] if cur["axis"] is not None else found
            target.extend(cur["parts"])
            cur["title"] = None
            cur["kind"] = None
        if ns in CHART_NS and local in AXES and cur["axis"] is not None and len(stack) >= 2 and \
                stack[-2][2] == "plotArea":
            if cur["axisId"] is not None and cur["axisId"] not in axes:
                axes[cur["axisId"]] = (cur["deleted"], cur["axis"])
            cur["axis"] = None
        stack.pop()

    if not parse(data, start, end, text):
        return []
    kept = []
    for i in group_ids:
        if i in axes and i not in kept and len(kept) < 4:
            kept.append(i)
    for i in kept:
        deleted, parts = axes[i]
        if not deleted:
            found.extend(parts)
    return found


def main():
    for path in sys.argv[1:]:
        try:
            with zipfile.ZipFile(path) as z:
                names = set(z.namelist())
                for name in sorted(names):
                    if not PARTS.match(name):
                        continue
                    targets = rel_targets(z, name)
                    for rid in chart_ids(z.read(name)):
                        member = targets.get(rid)
                        if member not in names:
                            continue
                        for kind, text in titles(z.read(member)):
                            for piece in CONTROL.split(text):
                                if piece.strip():
                                    print("%s\t%s\t%s\t%s" % (path, member, kind, piece.encode("utf-8").hex()))
        except (zipfile.BadZipFile, OSError):
            continue


if __name__ == "__main__":
    main()
