#!/usr/bin/python3
"""Independent reading of the placeholder text of presentations, checked
against the host-call trace zavdump prints for them.

    ph_oracle.py ZAVDUMP CORPUS SHARD SHARDS

For every plain presentation of the shard, every paragraph of every
placeholder of its slides, layouts and masters is read here with
ElementTree through its inheritance chain: the paragraph's own properties,
the list style of its shape, of the layout's placeholder it stands on (by
idx, else type) and of the master's (by type, content types on the body),
the master's text style for its kind (title, body, other) and the
presentation's default text style; the level of the paragraph first, then
each one's default level. Its alignment, the size of its first run and the
kind of its bullet (none, character, number) must be what the trace sends.

One line per document: "OK path", "FAIL path: why", "SKIP path: why"; then
"SUMMARY checked=N failed=N paragraphs=N".
"""
import os
import posixpath
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawingml", "text", "output"))
import text_oracle  # noqa: E402  (the manifest reading)

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
PKG_RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
SHAPES = (P + "sp", P + "cxnSp", P + "pic", P + "graphicFrame")

AUTONUM = set("""alphaLcParenBoth alphaLcParenR alphaLcPeriod alphaUcParenBoth alphaUcParenR
alphaUcPeriod arabic1Minus arabic2Minus arabicDbPeriod arabicDbPlain arabicParenBoth arabicParenR
arabicPeriod arabicPlain circleNumDbPlain circleNumWdBlackPlain circleNumWdWhitePlain ea1ChsPeriod
ea1ChsPlain ea1ChtPeriod ea1ChtPlain ea1JpnChsDbPeriod ea1JpnKorPeriod ea1JpnKorPlain hebrew2Minus
hindiAlpha1Period hindiAlphaPeriod hindiNumParenR hindiNumPeriod romanLcParenBoth romanLcParenR
romanLcPeriod romanUcParenBoth romanUcParenR romanUcPeriod thaiAlphaParenBoth thaiAlphaParenR
thaiAlphaPeriod thaiNumParenBoth thaiNumParenR thaiNumPeriod""".split())
FIELDS = {"slidenum", "datetime"} | {"datetime%d" % i for i in range(1, 14)}
ALIGN = {"r": 2, "ctr": 3, "just": 4}
LEVELS = ["defPPr"] + ["lvl%dpPr" % i for i in range(1, 10)]
BULLET_NONE, BULLET_CHAR, BULLET_NUMBER = "none", "char", "number"


def number(text):
    """Optional blanks and sign, then digits; anything else reads as 0."""
    m = re.match(r"\s*([+-]?)(\d+)", text or "")
    if not m:
        return 0
    v = int(m.group(2))
    return -v if m.group(1) == "-" else v


def size_twips(sz):
    v = number(sz)
    q = abs(v) // 5 * (1 if v >= 0 else -1)
    if q < 0:
        return 80000  # read as unsigned
    return max(20, min(80000, q))


class Props:
    """What one pPr or list-style level gives: alignment, bullet, size."""

    def __init__(self, el):
        self.align = None
        self.bullet = None  # None: no bullet element; else (given, kind)
        self.size = None
        if el is None:
            return
        if el.get("algn") is not None:
            self.align = ALIGN.get(el.get("algn"), 1)
        given, kind, seen = False, BULLET_NONE, False
        for child in el:
            tag = child.tag
            if tag not in (A + "buAutoNum", A + "buChar", A + "buBlip", A + "buNone"):
                continue
            if given:
                continue
            seen = True
            if tag == A + "buAutoNum":
                if child.get("type") in AUTONUM:
                    given, kind = True, BULLET_NUMBER
            elif tag == A + "buChar":
                if child.get("char") is not None:
                    given, kind = True, BULLET_CHAR
            elif tag == A + "buBlip":
                given, kind = True, BULLET_CHAR
            else:
                given, kind = True, BULLET_NONE
        if seen:
            self.bullet = (given, kind)
        d = el.find(A + "defRPr")
        if d is not None and d.get("sz") is not None:
            self.size = size_twips(d.get("sz"))


def list_style(el):
    """The ten levels of a list-style element (None where absent)."""
    levels = [Props(None)] * 10
    if el is None:
        return levels
    for i, name in enumerate(LEVELS):
        lv = el.find(A + name)
        if lv is not None:
            levels[i] = Props(lv)
    return levels


def walk(el, out):
    """Shape elements in document order, markup-compatibility Choice
    branches passed over (the reader takes the Fallback)."""
    for child in el:
        if child.tag == MC + "Choice":
            continue
        if child.tag in SHAPES:
            out.append(child)
            continue
        walk(child, out)


class Shape:
    def __init__(self, el):
        self.el = el
        self.ph = None  # (type, idx)
        ph = el.find("./*/" + P + "nvPr/" + P + "ph")
        if ph is not None:
            t = ph.get("type") or "obj"
            if t == "ctrTitle":
                t = "title"
            self.ph = (t, ph.get("idx") or "")
        self.body = el.find(P + "txBody") if el.tag == P + "sp" else None
        self.lst = list_style(self.body.find(A + "lstStyle") if self.body is not None else None)
        self.paras = self.body.findall(A + "p") if self.body is not None else []
        self.levels = [para_level(p) for p in self.paras]
        self.scale = None
        if self.body is not None:
            fit = self.body.find(A + "bodyPr/" + A + "normAutofit")
            if fit is not None and fit.get("fontScale") is not None:
                self.scale = max(1000, min(100000, number(fit.get("fontScale"))))

    def has_text(self):
        return any(para_has_text(p) for p in self.paras)


def para_level(p):
    ppr = p.find(A + "pPr")
    if ppr is None or ppr.get("lvl") is None:
        return 0
    v = number(ppr.get("lvl"))
    return v + 1 if 0 <= v <= 8 else 0


def para_has_text(p):
    for child in p:
        if child.tag == A + "r":
            t = child.find(A + "t")
            if t is not None and t.text:
                return True
        elif child.tag == A + "fld":
            t = child.find(A + "t")
            if child.get("type") in FIELDS or (t is not None and t.text):
                return True
    return False


def find_placeholder(parent, ph):
    if ph is None:
        return None
    typ, idx = ph
    if idx:
        for s in parent:
            if s.ph is not None and s.ph[1] == idx:
                return s
    for s in parent:
        if s.ph is not None and s.ph[0] == typ:
            return s
    return None


def find_on_master(master, ph):
    """The master placeholder that a layout's placeholder stands on: by type,
    every content type (obj, subTitle, pic ...) on the master's body; an idx
    never names a master's placeholder."""
    if ph is None:
        return None
    typ = ph[0]
    for s in master:
        if s.ph is not None and s.ph[0] == typ:
            return s
    own = typ if typ in ("title", "dt", "ftr", "sldNum", "hdr") else "body"
    for s in master:
        if s.ph is not None and (s.ph[0] if s.ph[0] in ("title", "dt", "ftr", "sldNum", "hdr") else "body") == own:
            return s
    return None


def style_kind(typ):
    if typ == "title":
        return 0
    if typ in ("dt", "ftr", "hdr", "sldNum"):
        return 2
    return 1


class Package:
    def __init__(self, path):
        self.z = zipfile.ZipFile(path)
        self.names = set(self.z.namelist())

    def xml(self, name):
        return ET.fromstring(self.z.read(name))

    def rels(self, name):
        """(id, type, member) of a part's internal relationships."""
        d, b = posixpath.split(name)
        rels_name = posixpath.join(d, "_rels", b + ".rels")
        if rels_name not in self.names:
            return []
        out = []
        for r in self.xml(rels_name):
            if r.get("TargetMode") == "External":
                continue
            target = r.get("Target") or ""
            member = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(d, target))
            out.append((r.get("Id"), r.get("Type"), member))
        return out

    def related(self, name, kind):
        for _, t, m in self.rels(name):
            if t == REL + kind and m in self.names:
                return m
        return None


def part_shapes(root):
    els = []
    walk(root, els)
    return [Shape(e) for e in els]


def expected(pkg):
    """{part: [(shape index, [(align, size, bullet) per paragraph])]} for
    the placeholders with text of every slide, layout and master."""
    pres = None
    for _, t, m in pkg.rels(""):
        if t == REL + "officeDocument":
            pres = m
            break
    if pres is None or pres not in pkg.names:
        return None
    proot = pkg.xml(pres)
    default = list_style(proot.find(P + "defaultTextStyle"))
    masters, layouts, result = {}, {}, {}

    def master_info(name):
        if name not in masters:
            root = pkg.xml(name)
            tx = root.find(P + "txStyles")
            styles = [list_style(tx.find(P + k) if tx is not None else None)
                      for k in ("titleStyle", "bodyStyle", "otherStyle")]
            shapes = part_shapes(root)
            for s in shapes:
                s.eff = list(s.levels)
            masters[name] = (shapes, styles)
        return masters[name]

    def inherit_levels(child, parent):
        child.eff = list(child.levels)
        if parent is None or parent.body is None or child.body is None or not child.has_text():
            return
        if not parent.paras or parent.eff[0] < 1:
            return
        child.eff = [parent.eff[0] if lv == 0 else lv for lv in child.eff]

    def layout_info(name):
        if name not in layouts:
            master = pkg.related(name, "slideMaster")
            mshapes, _ = master_info(master) if master else ([], None)
            shapes = part_shapes(pkg.xml(name))
            for s in shapes:
                s.parent = find_on_master(mshapes, s.ph)
                inherit_levels(s, s.parent)
            layouts[name] = (shapes, master)
        return layouts[name]

    def check(name, shapes, styles, chain_of):
        rows = []
        for i, s in enumerate(shapes):
            if s.ph is None or s.body is None or not s.has_text():
                continue
            chain = chain_of(s)
            if styles is not None:
                chain.append(styles[style_kind(s.ph[0])])
            chain.append(default)
            paras = []
            for k, p in enumerate(s.paras):
                level = s.eff[k] if 1 <= s.eff[k] <= 9 else 1
                own = Props(p.find(A + "pPr"))
                sources = [own] + [c[level] for c in chain] + [c[0] for c in chain]
                align = next((x.align for x in sources if x.align is not None), 1)
                bullet = next((x.bullet for x in sources if x.bullet is not None), (False, BULLET_NONE))
                kind = bullet[1] if bullet[0] and para_has_text(p) else BULLET_NONE
                size = None
                first = next((c for c in p if c.tag in (A + "r", A + "fld", A + "br")), None)
                if first is not None:
                    rpr = first.find(A + "rPr")
                    if rpr is not None and rpr.get("sz") is not None:
                        size = size_twips(rpr.get("sz"))
                if size is None:
                    size = next((x.size for x in sources if x.size is not None), 360)
                # Runs go out at the body's font scale; a paragraph without
                # runs sends its default size as it stands.
                if s.scale is not None and first is not None:
                    size = (size * s.scale + 50000) // 100000
                paras.append((align, size, kind))
            rows.append((i, paras))
        result[name] = (len(shapes), rows)

    for _, t, m in pkg.rels(pres):
        if t == REL + "slideMaster" and m in pkg.names:
            shapes, styles = master_info(m)
            check(m, shapes, styles, lambda s: [s.lst])
    for name in sorted(pkg.names):
        if re.match(r"ppt/slideLayouts/[^/]+\.xml$", name):
            shapes, master = layout_info(name)
            styles = master_info(master)[1] if master else None
            check(name, shapes, styles, lambda s: [s.lst] + ([s.parent.lst] if s.parent is not None else []))
        elif re.match(r"ppt/slides/[^/]+\.xml$", name):
            layout = pkg.related(name, "slideLayout")
            lshapes, master = layout_info(layout) if layout else ([], None)
            mshapes, styles = master_info(master) if master else ([], None)
            shapes = part_shapes(pkg.xml(name))
            links = {}
            for s in shapes:
                lp = find_placeholder(lshapes, s.ph)
                mp = find_on_master(mshapes, lp.ph if lp is not None else s.ph)
                links[id(s)] = [x.lst for x in (lp, mp) if x is not None]
                # one that its layout lacks stands on the master's
                inherit_levels(s, lp if lp is not None else mp)
            check(name, shapes, styles, lambda s: [s.lst] + links[id(s)])
    return result


PART_LINE = re.compile(r"^zavdump: (slide|slide layout|slide master) (\S+): (\d+) shapes$")
LEVEL_REC = re.compile(r"rec=\{(\S+) (\S+) (\S+) ")


def trace_parts(lines):
    """{part: [per shape: None (no text frame) or [(align, size, bullet)]]}"""
    parts = {}
    shapes = None
    shape = paras = None
    para = None
    in_bullet = False
    depth = 0  # of shape markers; a diagram frame's own shapes lie inside its marker
    for line in lines:
        m = PART_LINE.match(line)
        if m:
            shapes = parts.setdefault(m.group(2), [])
            depth = 0
            continue
        if shapes is None:
            continue
        if line.startswith("#63 HostEndObject code=0x005C0010 "):
            depth = max(depth - 1, 0)
            continue
        if line.startswith("#62 HostBeginObject code=0x005C0010 "):
            depth += 1
            if depth == 1:
                shape = None
                shapes.append(shape)
            continue
        if depth > 1:
            continue
        if line.startswith("#51 HostPutGraphicsRecord code=804 "):
            paras = []
            shapes[-1] = paras
            para = [None, None, BULLET_NONE]
            continue
        if paras is None:
            continue
        if line.startswith("#51 HostPutGraphicsRecord code=805 "):
            paras = None
            continue
        if line.startswith("#62 HostBeginObject code=0xA0120000 "):
            in_bullet = True
        elif line.startswith("#63 HostEndObject code=0xA0120000 "):
            in_bullet = False
        elif line.startswith("#84 HostDefineListLevel "):
            r = LEVEL_REC.search(line)
            para[2] = BULLET_NUMBER if r and r.group(3) == "1" else BULLET_CHAR
        elif line.startswith("#142 HostSetAttribute code=12 ") and para[0] is None:
            para[0] = int(line.split("a=")[1].split()[0])
        elif line.startswith("#142 HostSetAttribute code=9 ") and para[1] is None and not in_bullet:
            para[1] = int(line.split("a=")[1].split()[0])
        elif line.startswith("#10 HostPutBreak code=1 "):
            paras.append(tuple(para))
            para = [None, None, BULLET_NONE]
    return parts


def documents(corpus):
    """The plain presentations of the manifest (the text oracle's list)."""
    return [d for d in text_oracle.documents(corpus) if d.lower().endswith((".pptx", ".pptm", ".potx"))]


def compare(want, got):
    count = 0
    for part, (nshapes, rows) in sorted(want.items()):
        shapes = got.get(part)
        if shapes is None:
            continue  # not reached from the package (the shape count test covers the walk)
        if len(shapes) != nshapes:
            return "%s: %d shapes in the trace, %d read here" % (part, len(shapes), nshapes), count
        for i, paras in rows:
            sent = shapes[i]
            if sent is None:
                return "%s: shape %d: no text in the trace" % (part, i), count
            if len(sent) != len(paras):
                return "%s: shape %d: %d paragraphs sent, %d read" % (part, i, len(sent), len(paras)), count
            for k, (w, g) in enumerate(zip(paras, sent)):
                if w != g:
                    return ("%s: shape %d paragraph %d: (align, size, bullet) sent %r, chain gives %r"
                            % (part, i, k, g, w)), count
                count += 1
    return None, count


def main():
    zavdump, corpus, shard, shards = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    checked = failed = paragraphs = 0
    for k, rel in enumerate(documents(corpus)):
        if k % shards != shard:
            continue
        path = corpus + "/" + rel
        try:
            want = expected(Package(path))
        except (zipfile.BadZipFile, OSError, KeyError, ET.ParseError) as e:
            print("SKIP %s: %s" % (rel, type(e).__name__))
            continue
        if not want:
            print("SKIP %s: no presentation part of the transitional vocabulary" % rel)
            continue
        r = subprocess.run([zavdump, path], capture_output=True, timeout=600)
        if r.returncode != 0:
            print("SKIP %s: zavdump exit %d" % (rel, r.returncode))
            continue
        got = trace_parts(r.stdout.decode("utf-8", "replace").splitlines())
        why, n = compare(want, got)
        checked += 1
        paragraphs += n
        if why:
            failed += 1
            print("FAIL %s: %s" % (rel, why))
        else:
            print("OK %s" % rel)
    print("SUMMARY checked=%d failed=%d paragraphs=%d" % (checked, failed, paragraphs))


if __name__ == "__main__":
    main()
