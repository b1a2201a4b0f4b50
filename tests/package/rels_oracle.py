"""Independent reading of the relationships of OOXML packages, for the
package tests: Python's zipfile and ElementTree, nothing of the library.

usage: rels_oracle.py CORPUS_DIR SHARD SHARDS

For every ZIP document of the shard (sorted paths, every SHARDS-th from
SHARD) prints "DOC <path>", then one line per relationship reached by
walking from _rels/.rels through every internal target:

  REL source id type mode target state

tab-separated, with backslash, tab and line breaks escaped. `target` is the
Target as the library keeps it: resolved into a member path for internal
relationships other than hyperlinks, as written otherwise. `state` is
"external", "absent", or "part NAME SIZE CRC32 OFFSET" where OFFSET is the
data offset of a stored non-empty member and "-" otherwise.
"""
import os
import struct
import sys
import zipfile
import zlib
import xml.etree.ElementTree as ET

NAMESPACES = ("http://schemas.openxmlformats.org/package/2006/relationships",
              "http://schemas.microsoft.com/package/2005/06/relationships")
HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def resolve(folder, target):
    """Member path of a relative or absolute target seen from folder."""
    if target[:1] in ("/", "\\"):
        return target[1:]
    out = [c for c in folder.split("/")[:-1]]  # folder components
    kept = 0  # leading ".." that met the package root
    segs = target.replace("\\", "/").split("/")
    result_tail_slash = False
    for i, seg in enumerate(segs):
        last = i == len(segs) - 1
        if seg == ".":
            result_tail_slash = True
            continue
        if seg == "..":
            if len(out) > kept:
                out.pop()
            else:
                out.append("..")
                kept = len(out)
            result_tail_slash = True
            continue
        out.append(seg)
        result_tail_slash = False
    text = "/".join(out)
    if result_tail_slash and out:
        text += "/"
    return text


def ascii_lower(s):
    return "".join(c.lower() if c < "\x80" else c for c in s)


def rels_of(z, member, part):
    folder, _, leaf = part.rpartition("/")
    rels = (folder + "/" if folder else "") + "_rels/" + leaf + ".rels"
    rels = member(rels)
    if rels is None:
        return None
    root = ET.fromstring(z.read(rels))
    found = []
    for el in root.iter():
        if not isinstance(el.tag, str) or not el.tag.startswith("{"):
            continue
        ns, _, local = el.tag[1:].partition("}")
        if ns in NAMESPACES and local == "Relationship":
            found.append(el)
    return found


def data_offset(path, info):
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        h = f.read(30)
    n, m = struct.unpack("<HH", h[26:30])
    return info.header_offset + 30 + n + m


def walk(path):
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    infos = {}
    folded = {}
    for i in z.infolist():  # the first entry of a name answers it
        infos.setdefault(i.filename, i)
        folded.setdefault(ascii_lower(i.filename), i.filename)

    def member(name):
        """The member a path names: exact, else ignoring ASCII case."""
        if not name or name.endswith("/"):
            return None
        if name in infos:
            return name
        return folded.get(ascii_lower(name))

    seen = set()
    queue = [""]
    lines = []
    while queue:
        src = queue.pop(0)
        rels = rels_of(z, member, src)
        if rels is None:
            continue
        folder = src.rpartition("/")[0] + "/" if "/" in src else ""
        for el in rels:
            rid = el.get("Id", "")
            typ = el.get("Type", "")
            mode = el.get("TargetMode")
            target = el.get("Target", "")
            external = mode == "External"
            if not external and typ != HYPERLINK and target:
                stored = resolve(folder, target)
            else:
                stored = target
            if external:
                state = "external"
            elif member(stored) is not None:
                stored_name = member(stored)
                info = infos[stored_name]
                data = z.read(info)
                off = "-"
                if info.compress_type == zipfile.ZIP_STORED and info.compress_size > 0:
                    off = str(data_offset(path, info))
                state = "part %s %d %08x %s" % (esc(stored_name), len(data), zlib.crc32(data) & 0xFFFFFFFF, off)
                if stored_name not in seen:
                    seen.add(stored_name)
                    queue.append(stored_name)
            else:
                state = "absent"
            lines.append("REL " + "\t".join(esc(x) for x in (src, rid, typ, "External" if external else "Internal", stored)) + "\t" + state)
    return lines


def main():
    root, shard, shards = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    docs = []
    for dp, dn, fn in os.walk(root):
        for f in fn:
            docs.append(os.path.join(dp, f))
    docs.sort()
    docs = [d for d in docs if zipfile.is_zipfile(d)]
    out = sys.stdout
    for i, d in enumerate(docs):
        if i % shards != shard:
            continue
        try:
            lines = walk(d)
        except Exception as e:  # unreadable for the oracle: reported, skipped
            out.write("SKIP %s %s\n" % (d, type(e).__name__))
            continue
        out.write("DOC %s\n" % d)
        for l in lines:
            out.write(l + "\n")


if __name__ == "__main__":
    main()
