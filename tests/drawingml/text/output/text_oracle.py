#!/usr/bin/python3
"""Independent reading of the shape text of corpus documents, checked
against the host-call trace zavdump prints for them.

    text_oracle.py ZAVDUMP CORPUS SHARD SHARDS MODE

MODE "text": for every package of the shard, the paragraphs of every shape
text body of its slides, layouts, masters and spreadsheet drawings (read
here with ElementTree) must appear in the trace's text frames in document
order. MODE "sanity": zavdump must leave no sanitizer report, no crossed or
open host pair (its own pair check), and every text frame must close its
text block, its list levels and every character attribute it switched on.

One line per document: "OK path", "FAIL path: why", "NOTEXT path" (the
document has shape text, its trace no text frame); then
"SUMMARY checked=N failed=N notext=N".
"""
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
NS_MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"

PART_RE = re.compile(r"^(ppt/(slides|slideLayouts|slideMasters)/[^/]+\.xml|xl/drawings/[^/]+\.xml)$")
PACKAGE_EXT = (".pptx", ".pptm", ".potx", ".xlsx", ".xlsm", ".xltx", ".docx", ".dotx")
# Field types whose value the output computes: the slide number as digits,
# the dates as special characters (no text).
DATE_FIELDS = {"datetime"} | {"datetime%d" % i for i in range(1, 14)}
SLIDENUM = "\x00"  # marker: any decimal number


def clean(text):
    # Tabs and line breaks reach the host as special characters.
    return text.replace("\t", "").replace("\r", "").replace("\n", "")


def para_text(p):
    out = []
    for child in p:
        tag = child.tag
        if tag == "{%s}r" % NS_A:
            t = child.find("{%s}t" % NS_A)
            out.append((t.text or "") if t is not None else "")
        elif tag == "{%s}fld" % NS_A:
            kind = child.get("type")
            if kind == "slidenum":
                out.append(SLIDENUM)
            elif kind in DATE_FIELDS:
                pass
            else:
                t = child.find("{%s}t" % NS_A)
                out.append((t.text or "") if t is not None else "")
    return clean("".join(out))


def shape_paragraphs(root):
    """Paragraphs of the text bodies of p:sp and xdr:sp shapes, document
    order, outside markup-compatibility alternatives (whose branch a reader
    takes is its own choice)."""
    paras = []

    def walk(el):
        if el.tag == "{%s}AlternateContent" % NS_MC:
            return
        if el.tag in ("{%s}sp" % NS_P, "{%s}sp" % NS_XDR):
            for body in el:
                if body.tag in ("{%s}txBody" % NS_P, "{%s}txBody" % NS_XDR):
                    for p in body.findall("{%s}p" % NS_A):
                        text = para_text(p)
                        if text:
                            paras.append(text)
            return
        for child in el:
            walk(child)

    walk(root)
    return paras


def oracle(path):
    parts = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if not PART_RE.match(name):
                continue
            try:
                root = ET.fromstring(z.read(name))
            except ET.ParseError:
                continue
            paras = shape_paragraphs(root)
            if paras:
                parts.append((name, paras))
    return parts


TEXT_RE = re.compile(r' text="((?:[^"\\]|\\.)*)"')


def units_of(quoted):
    """The UTF-16 units of a text the recording host quoted."""
    units = []
    i = 0
    while i < len(quoted):
        c = quoted[i]
        if c == "\\":
            if quoted[i + 1] == "u":
                units.append(int(quoted[i + 2:i + 6], 16))
                i += 6
                continue
            units.append(ord(quoted[i + 1]))
            i += 2
            continue
        data = c.encode("utf-16-le")
        units.extend(int.from_bytes(data[k:k + 2], "little") for k in range(0, len(data), 2))
        i += 1
    return units


def decode(units):
    raw = b"".join(u.to_bytes(2, "little") for u in units)
    return raw.decode("utf-16-le", "surrogatepass")


def trace_frames(lines):
    """The text frames of a trace: paragraph texts (bullets left out), and
    the faults of the frame's attribute pairs."""
    frames, faults = [], []
    frame = None
    para = []
    bullet = 0
    on = {}
    levels = set()
    block = 0
    for line in lines:
        if line.startswith("#51 HostPutGraphicsRecord code=804 "):
            if frame is not None:
                faults.append("text frame inside a text frame")
            frame, para, bullet, on, levels, block = [], [], 0, {}, set(), 0
            continue
        if frame is None:
            continue
        if line.startswith("#51 HostPutGraphicsRecord code=805 "):
            if para:
                frame.append(decode(para))
            if block != 0:
                faults.append("text block 1024 not closed by 1025")
            left = sorted(k for k, v in on.items() if v)
            if left:
                faults.append("character attributes left on: %s" % left)
            if levels:
                faults.append("list levels left open: %s" % sorted(levels))
            frames.append(frame)
            frame = None
            continue
        if line.startswith("#52 HostPutGraphicsAttribute code=1024 "):
            block += 1
        elif line.startswith("#52 HostPutGraphicsAttribute code=1025 "):
            block -= 1
        elif line.startswith("#62 HostBeginObject code=0xA0120000 "):
            bullet += 1
        elif line.startswith("#63 HostEndObject code=0xA0120000 "):
            bullet -= 1
        elif line.startswith("#10 HostPutBreak code=1 "):
            frame.append(decode(para))
            para = []
        elif line.startswith("#3 HostPutChars ") or line.startswith("#6 HostCommitCharBuffer "):
            m = TEXT_RE.search(line)
            if m and bullet == 0:
                para.extend(units_of(m.group(1)))
        elif line.startswith("#142 HostSetAttribute code=8 "):
            m = re.match(r"#142 HostSetAttribute code=8 a=(-?\d+) b=(-?\d+) ", line)
            if m:
                on[int(m.group(1))] = m.group(2) != "0"
        elif line.startswith("#142 HostSetAttribute code=93 "):
            m = re.match(r"#142 HostSetAttribute code=93 a=10 b=(-?\d+) c=(-?\d+)", line)
            if m:
                (levels.add if m.group(2) == "1" else levels.discard)(int(m.group(1)))
    if frame is not None:
        faults.append("text frame 804 not closed by 805")
    return frames, faults


def matches(expected, got):
    if SLIDENUM not in expected:
        return expected == got
    pattern = "".join(r"\d+" if c == SLIDENUM else re.escape(c) for c in expected)
    return re.fullmatch(pattern, got) is not None


def subsequence(expected, got):
    """Index of the first expected paragraph that cannot be matched in
    order, or -1."""
    j = 0
    for i, e in enumerate(expected):
        while j < len(got) and not matches(e, got[j]):
            j += 1
        if j == len(got):
            return i
        j += 1
    return -1


def run_zavdump(zavdump, path):
    r = subprocess.run([zavdump, path], capture_output=True, timeout=600)
    out = r.stdout.decode("utf-8", "replace").splitlines()
    err = r.stderr.decode("utf-8", "replace")
    return r.returncode, out, err


def sanity(returncode, err):
    if returncode < 0:
        return "zavdump died with signal %d" % -returncode
    for mark in ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"):
        if mark in err:
            return "sanitizer report: " + err.strip().splitlines()[0][:300]
    if "host calls out of order" in err:
        return err.strip().splitlines()[-1][:300]
    return None


def documents(corpus):
    docs = []
    with open(corpus + "/MANIFEST.tsv", encoding="utf-8") as f:
        next(f)
        for row in f:
            cols = row.rstrip("\n").split("\t")
            if len(cols) < 8 or cols[7] or "encrypted-or-cfb" in cols[5]:
                continue
            if cols[0].lower().endswith(PACKAGE_EXT):
                docs.append(cols[0])
    return sorted(docs)


def main():
    zavdump, corpus, shard, shards, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    checked = failed = notext = 0
    for k, rel in enumerate(documents(corpus)):
        if k % shards != shard:
            continue
        path = corpus + "/" + rel
        try:
            parts = oracle(path) if mode == "text" else []
        except (zipfile.BadZipFile, OSError, KeyError):
            continue
        if mode == "text" and not parts:
            continue
        rc, lines, err = run_zavdump(zavdump, path)
        why = sanity(rc, err)
        frames, faults = trace_frames(lines)
        if why is None and faults:
            why = faults[0]
        if mode == "text" and why is None:
            if not frames:
                notext += 1
                print("NOTEXT %s" % rel)
                continue
            got = [p for frame in frames for p in (clean(x) for x in frame) if p]
            for name, paras in parts:
                i = subsequence(paras, got)
                if i >= 0:
                    why = "%s: paragraph %d %r not found in order in the trace" % (name, i, paras[i][:80])
                    break
        checked += 1
        if why:
            failed += 1
            print("FAIL %s: %s" % (rel, why))
        else:
            print("OK %s" % rel)
    print("SUMMARY checked=%d failed=%d notext=%d" % (checked, failed, notext))


if __name__ == "__main__":
    main()
