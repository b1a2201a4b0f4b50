#!/usr/bin/python3
"""Independent reading of a package's document properties, one line per value:
kind <TAB> id <TAB> name <TAB> type <TAB> value. The rules are the library's
contract: the core, extended and custom parts are found by relationship type,
every known element with text gives one value, variant types set the custom
property's type, and the extended part's lists are not read."""
import datetime
import json
import posixpath
import re
import sys
import xml.parsers.expat
import zipfile

REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
PRE_REL_NS = "http://schemas.microsoft.com/package/2005/06/relationships"
PARTS = [
    (2, ["http://schemas.microsoft.com/package/2005/06/relationships/metadata/core-properties",
         "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"]),
    (1, ["http://schemas.microsoft.com/office/2006/relationships/docPropsApp",
         "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"]),
    (3, ["http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"]),
]
CORE_NS = {"http://schemas.microsoft.com/package/2005/06/metadata/core-properties",
           "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"}
DC = "http://purl.org/dc/elements/1.1/"
DCT = "http://purl.org/dc/terms/"
EXT_NS = {"http://schemas.microsoft.com/office/2006/extended-properties",
          "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"}
CUSTOM_NS = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"
VT_NS = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"

S, I, R, B, D = 1, 2, 3, 4, 5
CORE = {
    "creator": (4, S), "created": (23, D), "modified": (62, D), "description": (1, S),
    "keywords": (2, S), "lastModifiedBy": (3, S), "revision": (48, I), "subject": (5, S),
    "title": (6, S), "category": (16, S), "Catagory": (16, S), "version": (58, S),
    "contentType": (54, S), "contentStatus": (53, S), "language": (32, S),
    "lastPrinted": (33, D), "identifier": ("identifier", S),
}
CORE_CAPS = {"Creator": "creator", "DateCreated": "created", "DateModified": "modified",
             "Description": "description", "Keywords": "keywords",
             "LastModifiedBy": "lastModifiedBy", "Revision": "revision", "Subject": "subject",
             "Title": "title", "Version": "version", "ContentType": "contentType",
             "ContentStatus": "contentStatus", "Language": "language",
             "LastPrinted": "lastPrinted", "Identifier": "identifier", "Catagory": "category"}
EXT = {
    "AppVersion": (162, S), "Application": (52, S), "Characters": (20, I),
    "CharactersWithSpaces": (71, I), "Company": (61, S), "DocSecurity": (51, I),
    "HyperlinksChanged": (73, B), "Lines": (65, I), "LinksUpToDate": ("links up to date", B),
    "Pages": (21, I), "Paragraphs": (66, I), "ScaleCrop": (72, B),
    "SharedDoc": ("shared doc", B), "Template": (234, S), "TotalTime": (28, I), "Words": (22, I),
    "HiddenSlides": ("hidden slides", I), "HyperlinkBase": ("relative hyperlink base", S),
    "MMClips": ("multimedia clips", I), "Manager": ("manager", S),
    "Notes": ("slide notes", I), "PresentationFormat": ("presentation format", S),
    "Slides": ("slides", I),
}
CORE_LOWER = {"category", "contentStatus", "contentType", "keywords", "lastModifiedBy",
              "lastPrinted", "revision", "version"}
VT = {"lpwstr": S, "i4": I, "r8": R, "bool": B, "filetime": D}


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


def to_int(t):
    neg = t.startswith("-")
    v = 0
    for c in (t[1:] if neg else t):
        if not c.isdigit() or not c.isascii():
            break
        v = (v * 10 + int(c)) & 0xFFFFFFFF
    return wrap32(-v if neg else v)


DATE_RE = re.compile(r"^\s*(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?"
                     r"\s*(Z|[+-]\d{2}:\d{2})?\s*$")


def to_date(t):
    m = DATE_RE.match(t)
    if not m:
        return None
    y, mo, d = int(m.group(1)), int(m.group(2)), int(m.group(3))
    h = int(m.group(4) or 0)
    mi = int(m.group(5) or 0)
    s = int(m.group(6) or 0)
    try:
        dt = datetime.datetime(y, mo, d, h, mi, s)
    except ValueError:
        return None
    z = m.group(7)
    if z and z != "Z":
        sign = -1 if z[0] == "-" else 1
        off = datetime.timedelta(hours=int(z[1:3]), minutes=int(z[4:6]))
        dt = dt - sign * off
    return dt.date().toordinal() + 1721424 + (dt.hour * 3600 + dt.minute * 60 + dt.second) / 86400.0


def fmt(kind, pid, name, typ, text):
    if typ == I:
        val = str(to_int(text))
    elif typ == R:
        try:
            val = "%.17g" % float(text)
        except ValueError:
            return None
    elif typ == B:
        val = "1" if text in ("true", "1") else "0"
    elif typ == D:
        v = to_date(text)
        if v is None:
            return None
        val = "%.6f" % v
    else:
        val = json.dumps(text, ensure_ascii=True)
    return "%d\t%d\t%s\t%d\t%s" % (kind, pid, json.dumps(name, ensure_ascii=True), typ, val)


def rels_of(z, names):
    for n in names:
        if n.lower() == "_rels/.rels":
            data = z.read(n)
            break
    else:
        return []
    out = []

    def start(tag, attrs):
        ns, _, local = tag.rpartition(" ")
        if local == "Relationship" and ns in (REL_NS, PRE_REL_NS):
            out.append(attrs)
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        return []
    return out


def read_part(kind, data, lines):
    """Mirrors the property rules over an expat event stream."""
    stack = []  # (row or None, state) per open element
    cur = {"prop": None}

    def start(tag, attrs):
        ns, _, local = tag.rpartition(" ")
        row = None
        if kind == 2:
            if ns in CORE_NS:
                if local in CORE_CAPS:
                    row = CORE[CORE_CAPS[local]]
                elif local in CORE_LOWER:
                    row = CORE[local]
            elif ns == DC and local in ("creator", "description", "identifier", "language", "subject", "title"):
                row = CORE[local]
            elif ns == DCT and local in ("created", "modified"):
                row = CORE[local]
        elif kind == 1:
            if ns in EXT_NS and local in EXT:
                row = EXT[local]
        elif kind == 3:
            if ns == CUSTOM_NS and local == "property":
                row = (attrs.get("name", ""), 0)
        prop = cur["prop"]
        if prop is None and row is not None:
            pid, typ = row
            named = isinstance(pid, str)
            cur["prop"] = {"tag": (ns, local), "depth": 1, "id": 500 if named else pid,
                           "name": pid if named else "", "type": typ, "text": None,
                           "lastStart": True}
        elif prop is not None:
            prop_flush(False)
            if (ns, local) == prop["tag"]:
                prop["depth"] += 1
            if ns == VT_NS and local in VT:
                prop["type"] = VT[local]
            prop["lastStart"] = True

    def prop_flush(at_end):
        prop = cur["prop"]
        t = prop["text"]
        prop["text"] = None
        if t is None:
            return
        if t.strip(" \t\r\n") == "" and not (at_end and prop["lastStart"]):
            return
        line = fmt(kind, prop["id"], prop["name"], prop["type"] or S, t)
        if line is not None:
            lines.append(line)

    def end(tag):
        ns, _, local = tag.rpartition(" ")
        prop = cur["prop"]
        if prop is None:
            return
        prop_flush(True)
        prop["lastStart"] = False
        if (ns, local) == prop["tag"]:
            prop["depth"] -= 1
            if prop["depth"] == 0:
                cur["prop"] = None

    def chars(t):
        prop = cur["prop"]
        if prop is not None:
            prop["text"] = (prop["text"] or "") + t

    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.buffer_text = True
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        return False
    return True


def main():
    for path in sys.argv[1:]:
        print("#doc\t" + path)
        try:
            z = zipfile.ZipFile(path)
        except Exception:
            print("#notzip")
            continue
        names = z.namelist()
        rels = rels_of(z, names)
        for kind, types in PARTS:
            target = None
            for t in types:
                for r in rels:
                    if r.get("Type") == t and r.get("TargetMode") != "External":
                        target = r.get("Target")
                        break
                if target:
                    break
            if not target:
                continue
            member = posixpath.normpath(target.lstrip("/")) if target.startswith("/") else posixpath.normpath(target)
            found = [n for n in names if n.lower() == member.lower()]
            if not found:
                continue
            lines = []
            if read_part(kind, z.read(found[0]), lines):
                for l in lines:
                    print(l)
            else:
                print("#badxml\t%d" % kind)


if __name__ == "__main__":
    main()
