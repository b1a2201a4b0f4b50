#!/usr/bin/python3
"""Generates the DrawingML tag maps (tagmaps_data.cpp) and their id constants
(include/oa12tags.h) from the vocabularies below.

Run from the repository root:  /usr/bin/python3 core/fut/drawingml/state/gen_tagmaps.py
The outputs are checked in; the tag-map test reads them back through a real
XML reader.

Main vocabulary: a name's id is its position (from 1) in byte order. The
eleven names that other DrawingML vocabularies share carry 0x10000 plus their
main number in every map that has them. The diagram vocabulary is numbered
the same way, except spPr (the main id) and t (the text body's id)."""

import os
import re
import sys

MAIN = """accent1 accent2 accent3 accent4 accent5 accent6 alpha alphaModFix arcTo avLst
band1H band1V band2H band2V bevel bgClr bgFillStyleLst biLevel blip blipFill bodyPr bottom br
buAutoNum buBlip buChar buClr buClrTx buFont buFontTx buNone buSzPct buSzPts buSzTx cNvPr
cNvSpPr chExt chOff close clrChange clrFrom clrScheme clrTo cs cubicBezTo custGeom defPPr
defRPr dk1 dk2 duotone ea effectLst endParaRPr ext fgClr fill fillRect fillRef fillStyleLst
fillToRect firstCol firstRow fld fmtScheme folHlink font fontRef fontScheme gd gdLst gradFill
graphic graphicData grayscl gridCol grpFill grpSp grpSpPr gs gsLst headEnd hlink hlinkClick
hslClr hueMod hueOff insideH insideV lastCol lastRow latin left lin ln lnB lnBlToTr lnL lnR
lnRef lnSpc lnStyleLst lnT lnTlToBr lnTo lstStyle lt1 lt2 lum lumMod lumOff lvl1pPr lvl2pPr
lvl3pPr lvl4pPr lvl5pPr lvl6pPr lvl7pPr lvl8pPr lvl9pPr majorFont masterClrMapping minorFont
miter moveTo neCell noFill normAutofit nvPicPr nvSpPr nwCell off overrideClrMapping p pPr
path pathLst pattFill pic prstClr prstDash prstGeom pt quadBezTo r rPr right round satMod
satOff scene3d schemeClr scrgbClr seCell shade softEdge solidFill sp sp3d spPr spcAft spcBef
spcPct spcPts srcRect srgbClr stretch style swCell sym sysClr t tab tabLst tableStyleId
tailEnd tbl tblBg tblGrid tblPr tblStyle tblStyleLst tc tcBdr tcPr tcStyle tcTxStyle theme
themeElements themeOverride tile tint top tr txBody txSp useSpRect videoFile wholeTbl
xfrm""".split()

SHARED = ["blipFill", "cNvPr", "cNvSpPr", "nvPicPr", "nvSpPr", "pic", "spPr", "style",
          "txBody", "txSp", "xfrm"]

DIAGRAM = """adj adjLst alg animLvl animOne bg bulletEnabled cat catLst chMax chPref choose
clrData colorsDef colorsDefHdr colorsDefHdrLst constr constrLst cxn cxnLst dataModel desc dir
drawing effectClrLst else extLst fillClrLst forEach hierBranch if layoutDef layoutDefHdr
layoutDefHdrLst layoutNode linClrLst orgChart param prSet presLayoutVars presOf pt ptLst
relIds resizeHandles rule ruleLst sampData scene3d shape sp3d spPr style styleData styleDef
styleDefHdr styleDefHdrLst styleLbl t title txEffectClrLst txFillClrLst txLinClrLst txPr
varLst whole""".split()


def byte_sorted(names):
    return all(a.encode() < b.encode() for a, b in zip(names, names[1:]))


def main_ids():
    ids = {}
    for pos, name in enumerate(MAIN, 1):
        ids[name] = pos + 0x10000 if name in SHARED else pos
    return ids


def diagram_ids(main):
    ids = {}
    for pos, name in enumerate(DIAGRAM, 1):
        ids[name] = pos
    ids["spPr"] = main["spPr"]
    ids["t"] = main["txBody"]
    return ids


def const_name(prefix, name):
    return prefix + name[0].upper() + name[1:]


def table(cname, rows, comment):
    out = ["/* %s */" % comment,
           "const UTXMLMAPENTRY %s[%d] = {" % (cname, len(rows))]
    for name, ident in rows:
        out.append('  {0x%X, "%s"},' % (ident, name))
    out.append("};")
    return "\n".join(out)


def check(main, diagram):
    assert len(MAIN) == 200, len(MAIN)
    assert len(set(MAIN)) == 200
    assert byte_sorted(MAIN), "main vocabulary out of byte order"
    assert len(DIAGRAM) == 66, len(DIAGRAM)
    assert byte_sorted(DIAGRAM), "diagram vocabulary out of byte order"
    expected = {"blipFill": 0x10014, "cNvPr": 0x10023, "cNvSpPr": 0x10024, "nvPicPr": 0x10081,
                "nvSpPr": 0x10082, "pic": 0x1008B, "spPr": 0x100A0, "style": 0x100A8,
                "txBody": 0x100C3, "txSp": 0x100C4, "xfrm": 0x100C8, "graphic": 73,
                "graphicData": 74, "hlinkClick": 84, "tbl": 177, "srgbClr": 166,
                "scrgbClr": 153, "hslClr": 85, "schemeClr": 152, "prstClr": 140, "sysClr": 171,
                "tint": 192, "shade": 155, "alpha": 7, "hueMod": 86, "hueOff": 87,
                "lumMod": 110, "lumOff": 111, "satMod": 149, "satOff": 150, "theme": 188,
                "themeOverride": 190}
    for name, ident in expected.items():
        assert main[name] == ident, (name, hex(main[name]))
    assert diagram["spPr"] == 0x100A0 and diagram["t"] == 0x100C3
    consts = [const_name("kOa12Tag", n) for n in MAIN]
    assert len(set(consts)) == len(consts), "constant names collide"
    consts = [const_name("kOa12DgmTag", n) for n in DIAGRAM]
    assert len(set(consts)) == len(consts), "constant names collide"


def main():
    root = os.getcwd()
    if len(sys.argv) > 1:
        root = sys.argv[1]
    m = main_ids()
    d = diagram_ids(m)
    check(m, d)

    cpp = ["// Generated by gen_tagmaps.py; do not edit. The DrawingML tag maps: rows",
           "// {id, name} sorted by name in byte order, as the XML reader searches them.",
           "",
           '#include "drawingml/state/tagmaps.h"',
           "",
           table("kOa12MainTagMap", [(n, m[n]) for n in MAIN],
                 "DrawingML main vocabulary (also its 2006/3 form)."),
           "",
           table("kOa12DiagramTagMap", [(n, d[n]) for n in DIAGRAM],
                 "DrawingML diagram vocabulary."),
           ""]
    with open(os.path.join(root, "core/fut/drawingml/state/tagmaps_data.cpp"), "w") as f:
        f.write("\n".join(cpp))

    h = ["/* oa12tags.h: tag ids of the DrawingML main and diagram vocabularies, as",
         " * the DrawingML tag maps give them (generated by",
         " * core/fut/drawingml/state/gen_tagmaps.py; do not edit). An element is known by",
         " * the pair (tag group, tag id); the groups are in oa12state.h. */",
         "#ifndef OA12TAGS_H",
         "#define OA12TAGS_H",
         "",
         "/* Main vocabulary (group kOa12GroupMain). Names shared with other",
         " * DrawingML vocabularies carry 0x10000 plus their position. */",
         "enum Oa12MainTag {"]
    for n in MAIN:
        h.append("  %s = 0x%X," % (const_name("kOa12Tag", n), m[n]))
    h.append("  kOa12MainTagCount = %d" % len(MAIN))
    h.append("};")
    h.append("")
    h.append("/* Diagram vocabulary (group kOa12GroupDiagram). */")
    h.append("enum Oa12DiagramTag {")
    for n in DIAGRAM:
        h.append("  %s = 0x%X," % (const_name("kOa12DgmTag", n), d[n]))
    h.append("  kOa12DiagramTagCount = %d" % len(DIAGRAM))
    h.append("};")
    h.append("")
    h.append("#endif /* OA12TAGS_H */")
    h.append("")
    with open(os.path.join(root, "include/oa12tags.h"), "w") as f:
        f.write("\n".join(h))


if __name__ == "__main__":
    main()
