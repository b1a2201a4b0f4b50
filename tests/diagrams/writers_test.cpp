// The semantic output of a diagram: points with their text, the layout
// definition tree, labels and header, and the road a diagram frame takes
// (its drawing, or its model when the drawing part is absent or holds no
// shape).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "diagrams/dgm_fixture.h"
#include "heap.h"
#include "host_check.h"
#include "oa12shaperead.h"

namespace {

using dgmtest::HeapBalance;
using dgmtest::State;

const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using dgmtest::Root;

// A row holds id, type suffix and target, in that order, and needs at least those three strings. A
// fourth string makes the relationship external by its presence alone, and its content is ignored.
// The strings go into the XML unescaped, so they must not hold quotes, ampersands or angle
// brackets.
std::string Rels(const std::vector<std::vector<std::string>>& rows) {
  std::string rels = std::string("<Relationships xmlns=\"") + kRelsNs + "\">";
  for (const auto& r : rows)
    rels += "<Relationship Id=\"" + r[0] + "\" Type=\"" + kRelType + r[1] + "\" Target=\"" + r[2] + "\"" +
            (r.size() > 3 ? " TargetMode=\"External\"" : "") + "/>";
  return rels + "</Relationships>";
}

// The colours, quick-style, data, layout and drawing parts of one diagram.
struct Parts {
  // Each string is the complete XML text of one part. Only drawing may be empty to leave its part
  // out of the package; the other four are written as they are.
  std::string colors, styles, data, layout, drawing;
};

// A small diagram: a document point, two nodes (one with two paragraphs of
// text, a tab, an empty run, a line break, a slide number, a date and an
// external link), an assistant, the transitions, a presentation point of
// the first node and one of no point; colour and style labels "node0" and
// "node1"; a layout tree with an algorithm and a shape.
Parts SmallDiagram() {
  Parts p;
  // The order of the labels matters to the tests: node0 has index 0, node1 index 1 and "unused"
  // index 2. No point names the last one, so it must stay out of the output.
  p.colors = Root("colorsDef",
                  "<dgm:styleLbl name=\"node0\"><dgm:fillClrLst meth=\"repeat\"><a:srgbClr val=\"102030\">"
                  "<a:alpha val=\"50000\"/></a:srgbClr><a:schemeClr val=\"accent1\"/></dgm:fillClrLst>"
                  "<dgm:linClrLst/></dgm:styleLbl>"
                  "<dgm:styleLbl name=\"node1\"><dgm:linClrLst><a:srgbClr val=\"FFFFFF\"/></dgm:linClrLst>"
                  "</dgm:styleLbl><dgm:styleLbl name=\"unused\"/>");
  // The style labels stand in the opposite order to the colour labels, node1 first. The prefix
  // "node" therefore finds node0 among the colours but node1 among the styles, which shows that
  // each part is searched by itself and that the first match wins.
  p.styles = Root("styleDef",
                  "<dgm:styleLbl name=\"node1\"><dgm:style><a:lnRef idx=\"1\"/><a:fillRef idx=\"1\"/>"
                  "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dgm:style></dgm:styleLbl>"
                  "<dgm:styleLbl name=\"node0\"><dgm:style><a:fontRef idx=\"minor\"/></dgm:style></dgm:styleLbl>");
  // Seven points in all. Connection 10 names the transitions 3 and 4 by their right types, while
  // connection 11 swaps them, so the assistant gets neither. Point 6 refers to a point 99 that
  // does not exist. The relId rId5 in the extension leads to the drawing part, through the slide's
  // relationships rather than those of the data part.
  p.data = Root(
      "dataModel",
      "<dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/>"
      "<dgm:pt modelId=\"1\"><dgm:spPr><a:solidFill>"
      "<a:srgbClr val=\"FF0000\"/></a:solidFill></dgm:spPr><dgm:t><a:bodyPr/><a:p><a:pPr algn=\"ctr\" marL=\"12700\">"
      "<a:spcBef><a:spcPct val=\"20000\"/></a:spcBef></a:pPr><a:r><a:rPr lang=\"en-US\" b=\"1\" sz=\"1200\"/>"
      "<a:t>A\tB</a:t></a:r><a:r><a:rPr/><a:t></a:t></a:r><a:br/><a:fld type=\"slidenum\"><a:t>7</a:t></a:fld>"
      "</a:p><a:p><a:fld type=\"datetime1\"><a:t>x</a:t></a:fld><a:r><a:rPr u=\"sng\"><a:hlinkClick r:id=\"rId7\"/>"
      "</a:rPr><a:t>link</a:t></a:r><a:endParaRPr sz=\"900\"/></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"2\" type=\"asst\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>C</a:t></a:r></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"3\" type=\"parTrans\"/><dgm:pt modelId=\"4\" type=\"sibTrans\"/>"
      "<dgm:pt modelId=\"5\" type=\"pres\"><dgm:prSet presAssocID=\"1\" presName=\"rect1\" presStyleLbl=\"node\" "
      "presStyleIdx=\"0\" presStyleCnt=\"2\" custScaleX=\"150000\"/><dgm:spPr><a:prstGeom prst=\"chevron\">"
      "<a:avLst><a:gd name=\"adj\" fmla=\"val 7\"/></a:avLst></a:prstGeom></dgm:spPr></dgm:pt>"
      "<dgm:pt modelId=\"6\" type=\"pres\"><dgm:prSet presAssocID=\"99\"/></dgm:pt></dgm:ptLst>"
      "<dgm:cxnLst><dgm:cxn modelId=\"10\" srcId=\"0\" destId=\"1\" srcOrd=\"0\" destOrd=\"0\" parTransId=\"3\" "
      "sibTransId=\"4\"/><dgm:cxn modelId=\"11\" srcId=\"0\" destId=\"2\" srcOrd=\"1\" destOrd=\"0\" "
      "parTransId=\"4\" sibTransId=\"3\"/><dgm:cxn modelId=\"12\" type=\"presOf\" srcId=\"1\" destId=\"5\"/>"
      "</dgm:cxnLst><dgm:bg/><dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
      "<dsp:dataModelExt relId=\"rId5\"/></a:ext></dgm:extLst>");
  p.layout = Root("layoutDef",
                  "<dgm:layoutNode name=\"diagram\"><dgm:alg type=\"lin\"><dgm:param type=\"linDir\" val=\"fromL\"/>"
                  "</dgm:alg><dgm:shape type=\"rect\"/></dgm:layoutNode>");
  // The default drawing has an empty shape tree. A test that wants the drawn road has to put
  // DrawingWithShape here, and one that wants no drawing part has to clear the string.
  p.drawing = "<dsp:drawing" + dgmtest::Declarations() + "><dsp:spTree/></dsp:drawing>";
  return p;
}

// A drawing part with one shape holding text.
std::string DrawingWithShape(const std::string& text) {
  // The shape measures 635 by 635 EMU, which is one twip each way (914400 / 1440 = 635). The text
  // goes in unescaped, so it must be plain characters.
  return "<dsp:drawing" + dgmtest::Declarations() +
         "><dsp:spTree><dsp:sp><dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"/></dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:r><a:t>" +
         text + "</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>";
}

// A slide with one diagram frame of 1 x 0.5 inches at (1, 1) inch, its
// relationships and the diagram's parts (the drawing part left out when
// empty), in memory.
class Frame {
 public:
  explicit Frame(const Parts& p) : pkg_(Members(p)) { slide_ = pkg_.Open(u"ppt/slides/slide1.xml"); }

  // Reads the frame into shape; 0 when read.
  uint16_t Read(Oa12Shape* shape, Oa12State* state) {
    // The same value that ReadFrame::status starts with, so a slide that did not open fails the
    // callers' check for 0 instead of passing as a read frame.
    if (!slide_) return 0xFFFF;
    Oa12SetPkgFile(slide_, state);
    // The reader parses a second copy of the slide's text, while the package file set in the state
    // just before is what the relationship ids are looked up against. Both come from SlideXml, so
    // the ids agree.
    dgmtest::Reader reader(SlideXml());
    EXPECT_NE(reader.Enter("graphic", state).id, 0u);
    // Whatever the shape held is wiped, not released, so it must own nothing when Read is called.
    memset(shape, 0, sizeof *shape);
    // The status is kept while the transform is filled in below. The transform is set whether or
    // not the parse succeeded.
    const uint16_t s = Oa12ParseGRAPHIC(reader.get(), shape, state);
    // The frame's transform, as the frame's reader would give it.
    shape->xfrm.x = shape->xfrm.y = shape->xfrm.cx = 914400;
    shape->xfrm.cy = 457200;
    shape->flags |= kOa12ShapeXfrm;
    return s;
  }

  // Serves both as the slide part in the package and as the text that Read parses. The four ids
  // must match rows rId1 to rId4 in Members: data, layout, quick style and colours. The drawing is
  // not named here, because it is found through the data part.
  static std::string SlideXml() {
    return "<root" + dgmtest::Declarations() +
           "><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
           "<dgm:relIds r:dm=\"rId1\" r:lo=\"rId2\" r:qs=\"rId3\" r:cs=\"rId4\"/></a:graphicData></a:graphic>"
           "</root>";
  }

 private:
  // The part names are fixed, and the relationship targets rely on them. rId1 appears both for the
  // slide (the data part) and for the layout part (an image), so an id has a meaning only together
  // with the part that owns it.
  static std::vector<std::pair<std::string, std::string>> Members(const Parts& p) {
    std::vector<std::pair<std::string, std::string>> m = {
        {"ppt/slides/slide1.xml", SlideXml()},
        {"ppt/slides/_rels/slide1.xml.rels",
         Rels({{"rId1", "diagramData", "../diagrams/data1.xml"},
               {"rId2", "diagramLayout", "../diagrams/layout1.xml"},
               {"rId3", "diagramQuickStyle", "../diagrams/quickStyle1.xml"},
               {"rId4", "diagramColors", "../diagrams/colors1.xml"},
               {"rId5", "diagramDrawing", "../diagrams/drawing1.xml"}})},
        {"ppt/diagrams/_rels/data1.xml.rels", Rels({{"rId7", "hyperlink", "http://example.com/", "x"}})},
        {"ppt/diagrams/_rels/layout1.xml.rels", Rels({{"rId1", "image", "../media/image1.png"}})},
        {"ppt/media/image1.png", std::string(100, 'p')},
        {"ppt/diagrams/colors1.xml", p.colors},
        {"ppt/diagrams/quickStyle1.xml", p.styles},
        {"ppt/diagrams/data1.xml", p.data},
        {"ppt/diagrams/layout1.xml", p.layout}};
    // The slide's rId5 row stays even when the part is left out, so a removed drawing looks to the
    // reader like a relationship whose target is not in the package.
    if (!p.drawing.empty()) m.emplace_back("ppt/diagrams/drawing1.xml", p.drawing);
    return m;
  }
  dgmtest::Package pkg_;
  PKGFile* slide_ = nullptr;
};

// A frame read into its shape, destroyed with it.
struct ReadFrame {
  // The members are initialised first, so the package is open and the shape is zeroed before the
  // body reads. The parts are used only while the frame is being constructed and need not live
  // longer.
  ReadFrame(const Parts& parts, Oa12State* state) : frame(parts) { status = frame.Read(&shape, state); }
  // Runs before the members are destroyed, so the package still exists while the shape is
  // released. If the slide never opened, the shape is still all zero from its initialiser.
  ~ReadFrame() { Oa12DestroyShape(&shape); }
  Frame frame;
  Oa12Shape shape{};
  uint16_t status = 0xFFFF;
};

// The kind is checked before the cast because graphicData is an untyped pointer. Null means the
// frame was not read as a diagram, and most tests assert on that before they go on.
Oa12Diagram* DiagramOf(Oa12Shape& shape) {
  return shape.kind == kOa12KindDiagram ? static_cast<Oa12Diagram*>(shape.graphicData) : nullptr;
}

// The trace lines that begin with one of the prefixes.
std::vector<std::string> Kept(const zavhost::RecordingHost& host, const std::vector<std::string>& prefixes) {
  // The lines keep their order in the trace. A line that begins with two of the given prefixes is
  // added twice, so the prefixes passed together should not overlap. A prefix such as "#3 " needs
  // its space or text after the number, or it would also match "#31".
  std::vector<std::string> out;
  for (const std::string& l : host.lines())
    for (const std::string& p : prefixes)
      if (l.rfind(p, 0) == 0) out.push_back(l);
  return out;
}

// Object codes are part of the prefix at the call sites, so one kind of object can be counted
// without regard to the ids and data later in its line.
size_t Count(const zavhost::RecordingHost& host, const std::string& prefix) {
  return Kept(host, {prefix}).size();
}

// A theme with the colour scheme the golden resolves against.
void LoadColourTheme(Oa12State* state) {
  // Only the scheme colours that the golden needs are given. lt1 is EEEEEE, the text colour of
  // style label node1, and accent1 is 4F81BD, the second fill colour of node0.
  const std::string clr =
      "<a:dk1><a:srgbClr val=\"111111\"/></a:dk1><a:lt1><a:srgbClr val=\"EEEEEE\"/></a:lt1>"
      "<a:dk2><a:srgbClr val=\"222222\"/></a:dk2><a:lt2><a:srgbClr val=\"DDDDDD\"/></a:lt2>"
      "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>";
  // One fill and one line are enough, as the fillRef and lnRef of style label node1 both use idx
  // 1.
  const std::string fmt =
      "<a:fillStyleLst><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:fillStyleLst>"
      "<a:lnStyleLst><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
      "</a:lnStyleLst><a:bgFillStyleLst/>";
  // A fatal assertion leaves only this function, not the test that called it. It is also the
  // reason the function returns void.
  ASSERT_EQ(painttest::LoadTheme(painttest::ThemeXml(clr, fmt, ""), u"T", state), 0);
}

// Calls the model output directly, without the choice between drawing and model that
// Oa12OutputShape makes, and compares the whole trace with a stored one. Any change in order, ids
// or bytes shows up as a difference from the golden.
TEST(DgmSemanticOutput, GoldenOfASmallDiagram) {
  // Declared first so that it is destroyed last: the read shape and the state have released their
  // memory by the time its destructor runs. The other tests keep the same order.
  HeapBalance heap;
  State state;
  LoadColourTheme(state.get());
  Parts parts = SmallDiagram();
  parts.drawing.clear();
  ReadFrame read(parts, state.get());
  ASSERT_EQ(read.status, 0);
  Oa12Shape& shape = read.shape;
  Oa12Diagram* d = DiagramOf(shape);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->flags & kOa12DgmComplete);
  // The slide number field carries the cached text "7". A current number that differs from it
  // shows that the output uses the state and not the cached text.
  state->slideNumber = 42;
  // The frame in twips, filled in by hand because Oa12OutputDiagram is called directly. The offset
  // 1440, 1440 and the extent 1440 by 720 give the golden's rectangle: right 1440 + 1440 = 2880,
  // bottom 1440 + 720 = 2160.
  state->saved.frame.xfrm = {0, 0, 1440, 1440, 1440, 720, 0, 0, 0, 0};
  // Drops whatever loading the theme and reading the frame recorded, so the trace holds the output
  // alone. Note that state.host is the recorder, while state->host is the host table inside the
  // Oa12State that it wraps.
  state.host.Clear();
  Oa12OutputDiagram(d, state.get(), &state->host);
  EXPECT_PAIRS_CLOSED(state.host);
  EXPECT_GOLDEN(state.host.Trace(), "tests/diagrams/golden/semantic_points.trace",
                "A small diagram sent as its semantic model (no drawing part). The diagram object over\n"
                "the frame (1440, 1440, 2880, 2160); the header: layout kind 23 (no known layout), the\n"
                "colour and style labels \"node1\" as defaults, the background brush of an empty bg\n"
                "(1 none). Colour label node0 (taken by the presentation point's presStyleLbl \"node\",\n"
                "the first label that begins with it) with its fill list (kind 1, method repeat):\n"
                "0x102030 at alpha 127 and accent1 resolved to the theme's 4F81BD at 255 (no alpha:\n"
                "opaque); node1 with its line list only. Style label node1 (the default, and the\n"
                "first style label that begins with \"node\") with the theme's fill and line and its\n"
                "text style in lt1 (EEEEEE). The layout tree: the root node, alg lin (6) with linDir\n"
                "(300), a rect shape (777, zero data). Points: doc (host type 4); the node (type 1,\n"
                "parent = the doc's id, order 0, its parTrans and sibTrans) with its red fill;\n"
                "paragraph 1: centred, margin 20 twips, space before 0 lines (the body clears space\n"
                "before the first paragraph), the bold 12 pt run 'A', tab, 'B'; an empty run as one\n"
                "space; a line break (5); the slide number 42 through a host buffer; paragraph 2: the\n"
                "default alignment 0x30003, a date field (9), the external link object around its\n"
                "underlined run, end size 180 twips. Each run is preceded by the default text style\n"
                "and the first run of a paragraph by the bullet prefix object (U+2022 U+0020). The\n"
                "assistant (type 6, order 1): its connection names transitions of the wrong types,\n"
                "which stay -1. The parTrans (2) and sibTrans (3) points, then the presentation point\n"
                "(5) with its labels (358, 359), the chevron record 846 (adj in slot 1 = 7), its\n"
                "custom block (scaleX 150000), presAssoc = the node's id, presStyleCnt 2,\n"
                "presStyleIdx 0 and its name. The presentation point of no point is not sent.");
  // Colours were resolved into copies: the labels keep their scheme colours.
  const auto* node0 = OA12_LIST_AT(&d->colorLabels, const Oa12DgmColorLabel, 0);
  ASSERT_EQ(node0->fillColors.count, 2);
  EXPECT_EQ(node0->fillColors.colors[1].value, kOa12SchemeBit | kOa12SchemeAccent1);
  // Index 0 is node1 here, since the styles part lists it first. It is the label whose font colour
  // is lt1, sent as EEEEEE in the trace yet still a scheme reference in the model.
  const auto* style = OA12_LIST_AT(&d->styleLabels, const Oa12DgmStyleLabel, 0);
  EXPECT_EQ(style->font.color.value, kOa12SchemeBit | kOa12SchemeLt1);
}

// Exercises each kind of child the layout output knows, together with input that has to be
// dropped: an unknown parameter, an empty value, an unknown shape type and a repeated adjust
// index. The tree is sent by itself, without the diagram around it.
TEST(DgmLayoutOutput, GoldenOfATreeOfEveryKind) {
  HeapBalance heap;
  State state;
  Parts parts = SmallDiagram();
  // Several values change scale on their way out: rot -90 becomes -900, the adjust 0.25 becomes
  // 25000 and the rule's max 1.5 becomes 15000. The picture id rId1 is the layout part's own and
  // leads to the image, not to the slide's rId1.
  parts.layout = Root(
      "layoutDef",
      "<dgm:layoutNode name=\"diagram\" styleLbl=\"node1\" chOrder=\"t\" moveWith=\"m\">"
      "<dgm:varLst><dgm:chMax val=\"3\"/><dgm:dir val=\"rev\"/><dgm:hierBranch val=\"hang\"/></dgm:varLst>"
      "<dgm:alg type=\"snake\"><dgm:param type=\"grDir\" val=\"tL\"/><dgm:param type=\"nope\" val=\"x\"/>"
      "<dgm:param type=\"flowDir\" val=\"\"/></dgm:alg>"
      "<dgm:shape type=\"roundRect\" r:blip=\"rId1\" rot=\"-90\" zOrderOff=\"-2\" hideGeom=\"true\"/>"
      "<dgm:shape type=\"bogus\"/><dgm:shape type=\"pieWedge\"><dgm:adjLst><dgm:adj idx=\"2\" val=\"0.5\"/>"
      "<dgm:adj idx=\"2\" val=\"0.25\"/></dgm:adjLst></dgm:shape>"
      "<dgm:presOf axis=\"ch des\" ptType=\"node\"/>"
      "<dgm:constrLst><dgm:constr type=\"h\"/><dgm:constr type=\"w\" for=\"ch\" forName=\"a\" refType=\"h\" "
      "refFor=\"des\" refForName=\"b\" op=\"gte\" ptType=\"node\" refPtType=\"asst\" fact=\"0.5\" val=\"INF\"/>"
      "</dgm:constrLst><dgm:ruleLst><dgm:rule type=\"primFontSz\" val=\"5\" max=\"1.5\"/></dgm:ruleLst>"
      "<dgm:forEach name=\"each\" ref=\"r\" axis=\"ch\" cnt=\"12 0 3\" st=\"-1\" hideLastTrans=\"true\">"
      "<dgm:layoutNode name=\"inner\"/></dgm:forEach>"
      "<dgm:choose name=\"c\"><dgm:if name=\"i\" func=\"var\" arg=\"dir\" op=\"equ\" val=\"0\"/>"
      "<dgm:if name=\"j\" func=\"cnt\"/><dgm:else name=\"e\"><dgm:layoutNode/></dgm:else></dgm:choose>"
      "</dgm:layoutNode>");
  ReadFrame read(parts, state.get());
  ASSERT_EQ(read.status, 0);
  Oa12Shape& shape = read.shape;
  Oa12Diagram* d = DiagramOf(shape);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->flags & kOa12DgmLayoutTree);
  state.host.Clear();
  // Only the difference is checked, so it does not matter how many ids were used before this
  // point.
  const uint32_t first = state->objectCounter;
  Oa12OutputDgmLayoutNode(&d->rootNode, state.get(), &state->host);
  EXPECT_PAIRS_CLOSED(state.host);
  // One fresh id per object, the shape of unknown type included.
  EXPECT_EQ(state->objectCounter - first, 16u);
  EXPECT_GOLDEN(state.host.Trace(), "tests/diagrams/golden/layout_definition.trace",
                "A layout tree of every kind sent as nested objects, each with a fresh id. The root\n"
                "node (28 bytes: the ids of colour label and style label node1, chOrder 1, chMax 3,\n"
                "chPref -1, dir 1, hierBranch 1) with its name (333) and moveWith (334) registered.\n"
                "alg snake (8) sends grDir (297) only: the unknown parameter and the empty value are\n"
                "left out. The roundRect shape: primitive 784 with zero data, the picture reference\n"
                "(range of the part's image) and 354 with its id, rot -900, zOrderOff -2, hideGeom 1.\n"
                "The bogus shape takes an id and sends nothing. pieWedge as record 1006 with the\n"
                "later of two adj2 in slot 2 (25000). presOf with axis ch, des (335) and ptType node (336). Constraint\n"
                "h alone: 351 = 16; the full constraint in the order for, forName, op, ptType, refFor,\n"
                "refForName, refPtType, refType, type, fact, val INF (0x7F800000). The rule: type,\n"
                "max 15000, then val. forEach: name, ref (also 333), axis, cnt 12, 0, 3 in order, st\n"
                "-1, hideLastTrans 1, the inner node. choose c: if i with arg, func, op and val 0\n"
                "given; if j without val; else e with a node that has no name.");
}

// The preset record of every kind the point and layout-shape output know.
TEST(DgmPresetShape, RecordTable) {
  // The list mixes a plain adj, a name that is not known (0), adj2 given twice and a negative
  // adj8. One list thus covers the first and the last slot, the rule for duplicates and the
  // skipped entry.
  Oa12Adjust adj[] = {{kOa12AdjustNameAdj, 7}, {0, 99}, {kOa12AdjustNameAdj1 + 1, 5}, {kOa12AdjustNameAdj1 + 1, 6},
                      {kOa12AdjustNameAdj8, -8}};
  // The list lies over the stack array and is never destroyed through the list functions. The
  // count 5 must be kept equal to the number of entries in adj.
  Oa12List adjusts{5, 0, adj, adj};
  // The size also selects the check on the data: 88 means a record that carries the adjust values,
  // while 16 and 24 must be all zero. Kinds 187 and 188 sit on both sides of the end of the preset
  // range.
  struct Case {
    const char* name;
    uint32_t kind;
    uint32_t code;  // 0: nothing sent
    uint32_t size;
  } cases[] = {
      {"none", 0, 0, 0},
      {"arc", 19, 800, 24},
      {"ellipse", 64, 771, 16},
      {"line", 121, 773, 16},
      {"straightConnector1", 171, 773, 16},
      {"rect", 143, 777, 16},
      {"roundRect", 153, 784, 24},
      {"lineInv", 122, 1000, 88},
      {"pieWedge", 137, 1006, 88},
      {"connector", kOa12DgmShapeConn, 989, 88},
      {"accentBorderCallout1", 1, 890, 88},
      {"chevron", 40, 846, 88},
      {"wedgeRoundRectCallout", 187, 901, 88},
      {"beyond the presets", 188, 0, 0},
      {"custom without shape", kOa12KindCustom, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zavhost::RecordingHost host;
    // The null argument is the missing custom shape, which is what the "custom without shape" case
    // depends on to send nothing.
    Oa12OutputDgmPresetShape(c.kind, &adjusts, nullptr, host.table());
    if (c.code == 0) {
      EXPECT_TRUE(host.lines().empty());
      continue;
    }
    ASSERT_EQ(host.lines().size(), 1u);
    const std::string& l = host.lines()[0];
    EXPECT_EQ(l.find("#51 HostPutGraphicsRecord code=" + std::to_string(c.code) + " size=" + std::to_string(c.size)),
              0u)
        << l;
    // The data is compared as hex of little-endian words. The size 88 is 58000000, the five zero
    // words are 40 digits, and each of the eight slots is a presence word and a value, 16 digits.
    // In bytes that makes 4 + 20 + 8 * 8 = 88. Slots 3 to 7 are empty, and -8 in slot 8 reads
    // f8ffffff.
    if (c.size == 88) {
      // 88, five zero words; adj and adj1 in slot 1, the later adj2 wins,
      // adj8 in slot 8; the unknown name is left out.
      EXPECT_NE(l.find("data=58000000" + std::string(40, '0') + "0100000007000000" + "0100000006000000" +
                       std::string(5 * 16, '0') + "01000000f8ffffff"),
                std::string::npos)
          << l;
    } else {
      // Two hex digits for each byte, so 32 or 48 zeros. The adjust list was passed here too,
      // which shows that these records do not take its values.
      EXPECT_NE(l.find("data=" + std::string(2 * c.size, '0')), std::string::npos) << l;
    }
  }
}

// Runs with and without hyperlinks: an object is ended exactly when one
// was begun (an external link with a target), and underline follows it.
TEST(DgmPointText, HyperlinksAreBalanced) {
  HeapBalance heap;
  State state;
  struct Case {
    const char* name;
    const char* rPr;
    // Link objects expected for one run. The paragraph has two runs with the same properties, so
    // the checks below expect twice this number.
    size_t links;
  } cases[] = {
      {"no link", "<a:rPr u=\"sng\"/>", 0},
      {"external link", "<a:rPr><a:hlinkClick r:id=\"rId7\"/></a:rPr>", 1},
      {"link to a missing relationship", "<a:rPr><a:hlinkClick r:id=\"rId99\"/></a:rPr>", 0},
      {"internal jump", "<a:rPr><a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\"/></a:rPr>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts parts = SmallDiagram();
    parts.drawing.clear();
    // Two neighbouring runs with the same link make sure that each run opens and closes an object
    // of its own. rId7 is the external relationship of the data part, and rId99 has no row there.
    parts.data = Root("dataModel",
                      std::string("<dgm:ptLst><dgm:pt modelId=\"1\"><dgm:t><a:bodyPr/><a:p><a:r>") + c.rPr +
                          "<a:t>x</a:t></a:r><a:r>" + c.rPr + "<a:t>y</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>");
    ReadFrame read(parts, state.get());
    ASSERT_EQ(read.status, 0);
    Oa12Shape& shape = read.shape;
    ASSERT_NE(DiagramOf(shape), nullptr);
    state.host.Clear();
    Oa12OutputDiagram(DiagramOf(shape), state.get(), &state->host);
    EXPECT_PAIRS_CLOSED(state.host);
    EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x8003000C"), 2 * c.links);
    EXPECT_EQ(Count(state.host, "#63 HostEndObject code=0x8003000C"), 2 * c.links);
  }
}

// Paragraph and run attributes as a table of single cases.
TEST(DgmPointText, ParagraphAndRunAttributes) {
  // Each case fills zeroed records by hand, without any XML. Because the whole list is compared,
  // an attribute that should not have been sent fails the case just as a missing one does.
  struct Case {
    const char* name;
    std::function<void(Oa12ParaFormat*, Oa12CharProps*, Oa12TextBody*)> set;
    std::vector<std::string> want;  // the HostSetAttribute lines, in order
  };
  const auto attr = [](int code, uint32_t a, uint32_t b, uint32_t c) {
    return "#142 HostSetAttribute code=" + std::to_string(code) + " a=" + std::to_string(a) + " b=" +
           std::to_string(b) + " c=" + std::to_string(c);
  };
  // Each list starts with attribute 12, the alignment, which is sent as 0x30003 when the format
  // gives none. The first case shows this default by itself.
  const std::vector<Case> cases = {
      {"no format", [](Oa12ParaFormat*, Oa12CharProps*, Oa12TextBody*) {}, {attr(12, 0x30003, 0, 0)}},
      {"font scale 50% of 240",
       [](Oa12ParaFormat*, Oa12CharProps* r, Oa12TextBody* b) {
         // The scale is in thousandths of a percent, so 50000 is one half and the size 240 goes
         // out as 120.
         r->present = kOa12CharSize;
         r->size = 240;
         b->flags = kOa12BodyFontScale;
         b->fontScale = 50000;
       },
       {attr(12, 0x30003, 0, 0), attr(9, 120, 0, 0)}},
      {"spacing in lines less the reduction; negative ones not sent",
       [](Oa12ParaFormat* f, Oa12CharProps*, Oa12TextBody* b) {
         // The reduction is taken off the spacings given in lines: 100 - 24 = 76 is sent, while 10
         // - 24 = -14 is below zero and produces no attribute for the space after.
         f->present = kOa12ParaSpaceBefore | kOa12ParaSpaceAfter | kOa12ParaLineSpacing;
         f->spaceBefore = kOa12Percent | 100;
         f->spaceAfter = kOa12Percent | 10;
         f->lineSpacing = 480;
         b->flags = kOa12BodyLnSpcReduction;
         b->lnSpcReduction = 24;
       },
       {attr(12, 0x30003, 0, 0), attr(98, 2, 76, 0), attr(14, 3, 432, 0)}},
      {"margins, indent and default tab",
       [](Oa12ParaFormat* f, Oa12CharProps*, Oa12TextBody*) {
         // The indent of -360 goes out with the value 360, without its sign. The left margin,
         // right margin and indent are told apart by a = 0, 1 and 2.
         f->present = kOa12ParaAlign | kOa12ParaMarL | kOa12ParaMarR | kOa12ParaIndent | kOa12ParaDefTab;
         f->alignment = 2;
         f->marL = 720;
         f->marR = 10;
         f->indent = -360;
         f->defaultTab = 720;
       },
       {attr(12, 2, 0, 0), attr(97, 0, 0, 720), attr(97, 1, 0, 10), attr(97, 2, 0, 360), attr(88, 720, 90, 0)}},
      {"bold off, italic on, strike off, raised by 30%",
       [](Oa12ParaFormat*, Oa12CharProps* r, Oa12TextBody*) {
         // The present bits say what was given and the values bits say whether it is on. Bold is
         // present without its value bit, so it is sent as off, while italic has both. Strike 0
         // turns off both strike attributes. The shift is 300 thousandths of the size, 200 * 300 /
         // 1000 = 60.
         r->present = kOa12CharBold | kOa12CharItalic | kOa12CharStrike | kOa12CharBaseline;
         r->values = kOa12CharValueItalic;
         r->size = 200;
         r->baseline = 300;
       },
       {attr(12, 0x30003, 0, 0), attr(8, 2, 0, 0), attr(8, 3, 1, 0), attr(8, 12, 0, 0), attr(8, 40, 0, 0),
        attr(8, 11, 1, 0), attr(94, 0, 60, 0)}},
      {"double strike, lowered by 25%, baseline 0 clears both",
       [](Oa12ParaFormat*, Oa12CharProps* r, Oa12TextBody*) {
         // The size is not marked present, so it is not sent, yet it is still the base of the
         // shift: 201 * 250 / 1000 = 50.25, sent as 50. The sign is carried by a = 1 and by
         // attribute 10 in place of 11.
         r->present = kOa12CharStrike | kOa12CharBaseline;
         r->strike = 40;
         r->size = 201;
         r->baseline = -250;
       },
       {attr(12, 0x30003, 0, 0), attr(8, 40, 1, 0), attr(8, 10, 1, 0), attr(94, 1, 50, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so that nothing set in one can change what the next one sends.
    State state;
    Oa12ParaFormat format{};
    Oa12CharProps props{};
    Oa12TextBody body{};
    c.set(&format, &props, &body);
    state.host.Clear();
    // Paragraph before run, the order in which the expected lists are written.
    Oa12OutputDgmParaProps(&format, &body, state.get(), &state->host);
    Oa12OutputDgmRunProps(&props, &body, state.get(), &state->host);
    EXPECT_EQ(Kept(state.host, {"#142 "}), c.want);
  }
}

// Long text goes in chunks of 2048 units; the run colour starts at 0 (a
// fill that gives no colour sends black).
TEST(DgmPointText, ChunksAndRunColour) {
  HeapBalance heap;
  State state;
  Parts parts = SmallDiagram();
  parts.drawing.clear();
  // The text has 5000 units, which gives two full chunks of 2048 and a rest of 5000 - 4096 = 904.
  // The gradient has no stops to take a colour from.
  parts.data = Root("dataModel", "<dgm:ptLst><dgm:pt modelId=\"1\"><dgm:t><a:bodyPr/><a:p><a:r><a:rPr><a:gradFill/>"
                                 "</a:rPr><a:t>" + std::string(5000, 'x') + "</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>");
  ReadFrame read(parts, state.get());
  ASSERT_EQ(read.status, 0);
  Oa12Shape& shape = read.shape;
  state.host.Clear();
  Oa12OutputDgmPoints(DiagramOf(shape), state.get(), &state->host);
  const std::vector<std::string> chars = Kept(state.host, {"#3 HostPutChars"});
  ASSERT_EQ(chars.size(), 4u);  // the bullet prefix, then the text
  EXPECT_NE(chars[1].find("count=2048"), std::string::npos) << chars[1];
  EXPECT_NE(chars[2].find("count=2048"), std::string::npos);
  EXPECT_NE(chars[3].find("count=904"), std::string::npos);
  // The list must hold exactly one line, so the colour is sent once for the run and not again for
  // each chunk.
  EXPECT_EQ(Kept(state.host, {"#103 "}), std::vector<std::string>{"#103 HostSetTextColor a=0 colour=0x0"});
}

// The road a frame takes: its drawing when the drawing part holds shapes,
// else its model; the same ids when the model is sent again after a
// restore to a save point.
TEST(DgmSemanticOutput, FrameRoads) {
  // The text "drawn" exists only in the drawing part and "A" only in the model, so finding one of
  // them in the trace tells which road was taken.
  HeapBalance heap;
  State state;
  struct Case {
    const char* name;
    std::string drawing;
    bool semantic;
  } cases[] = {
      {"drawing with a shape", DrawingWithShape("drawn"), false},
      {"drawing part removed", "", true},
      {"drawing part without shapes", "<dsp:drawing" + dgmtest::Declarations() + "><dsp:spTree/></dsp:drawing>", true},
      {"drawing part malformed", "<dsp:drawing" + dgmtest::Declarations() + "><dsp:drawing/></dsp:drawing>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts parts = SmallDiagram();
    parts.drawing = c.drawing;
    ReadFrame read(parts, state.get());
    ASSERT_EQ(read.status, 0);
    Oa12Shape& shape = read.shape;
    ASSERT_NE(DiagramOf(shape), nullptr);
    state->shapeMarker = 1;
    Oa12SavedState saved;
    // Saved before the first output, so that the restore below brings back the state from which
    // the first trace was made, the id counter included.
    Oa12SaveState(&saved, state.get());
    state.host.Clear();
    Oa12OutputShape(nullptr, &shape, state.get());
    EXPECT_PAIRS_CLOSED(state.host);
    const std::string first = state.host.Trace();
    EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x202C0010"), c.semantic ? 1u : 0u);
    EXPECT_EQ(first.find("\"drawn\"") != std::string::npos, !c.semantic);
    if (c.semantic) {
      // The small diagram has seven points. The presentation point that refers to the missing
      // point 99 is left out, which leaves six.
      EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x002E0014"), 6u);
      EXPECT_NE(first.find("\"A\""), std::string::npos);
      // Restored to the save point: the same trace, the same ids.
      Oa12RestoreState(&saved, state.get());
      state.host.Clear();
      Oa12OutputShape(nullptr, &shape, state.get());
      EXPECT_EQ(state.host.Trace(), first);
      // Sent again without a restore: the diagram, point and label objects
      // keep their ids.
      const std::vector<std::string> keep = {"#62 HostBeginObject code=0x202C0010", "#62 HostBeginObject code=0x002E0014",
                                             "#62 HostBeginObject code=0x00300000", "#62 HostBeginObject code=0x00310000"};
      // Taken from the second output, just shown to be equal to the first. From here on the state
      // is not restored, so only these four kinds of object are compared and not the full trace.
      const std::vector<std::string> before = Kept(state.host, keep);
      state.host.Clear();
      Oa12OutputShape(nullptr, &shape, state.get());
      EXPECT_EQ(Kept(state.host, keep), before);
    }
  }
}

// Linking: defaults, label prefixes, presentation points of no point, and
// many points and connections linked through the index.
TEST(DgmLink, LabelsAndPoints) {
  HeapBalance heap;
  State state;
  Parts parts = SmallDiagram();
  parts.drawing.clear();
  // The document point's id is written with a capital A1 here and in presAssocID, but with a small
  // a1 in the connections. The links come out right only if ids are compared without regard to
  // case.
  std::string pts = "<dgm:ptLst><dgm:pt modelId=\"{00000000-0000-0000-0000-0000000000A1}\" type=\"doc\"/>";
  std::string cxns = "<dgm:cxnLst>";
  // Enough points that a search through all of them for each connection would be slow: 8000
  // connections times 8001 points is about 64 million comparisons.
  const int kPoints = 8000;
  for (int i = 0; i < kPoints; ++i) {
    pts += "<dgm:pt modelId=\"" + std::to_string(i) +
           "\" type=\"pres\"><dgm:prSet presStyleLbl=\"no\" presAssocID=\"{00000000-0000-0000-0000-0000000000A1}\"/>"
           "</dgm:pt>";
    // The connection has no type and counts as a parent link. srcOrd is i, while the point it
    // leads to has index i + 1 because the document point comes first, hence the expected order i
    // - 1 below.
    cxns += "<dgm:cxn modelId=\"c" + std::to_string(i) + "\" srcId=\"{00000000-0000-0000-0000-0000000000a1}\" destId=\"" + std::to_string(i) +
            "\" srcOrd=\"" + std::to_string(i) + "\"/>";
  }
  parts.data = Root("dataModel", pts + "</dgm:ptLst>" + cxns + "</dgm:cxnLst>");
  ReadFrame read(parts, state.get());
  ASSERT_EQ(read.status, 0);
  Oa12Shape& shape = read.shape;
  Oa12Diagram* d = DiagramOf(shape);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->points.count, kPoints + 1);
  Oa12LinkDiagram(d);
  EXPECT_TRUE(d->flags & kOa12DgmPrepared);
  // "node1" exactly is the default in both parts; "no" begins "node0" and
  // "node1" and takes the first of them in each part (node0 among the
  // colours, node1 among the styles).
  EXPECT_EQ(d->defaultColorLabel, 1);
  EXPECT_EQ(d->defaultStyleLabel, 0);
  const auto* points = static_cast<const Oa12DgmPoint*>(d->points.items);
  // Parent and presAssoc hold the id given to the linked point, not its index and not its modelId
  // text. They are signed because -1 stands for no point.
  const uint32_t rootId = points[0].id;
  for (int i = 1; i <= kPoints; ++i) {
    ASSERT_EQ(points[i].parent, static_cast<int32_t>(rootId)) << i;
    ASSERT_EQ(points[i].order, i - 1);
    ASSERT_EQ(points[i].colorLabel, 0);
    ASSERT_EQ(points[i].styleLabel, 0);
    ASSERT_EQ(points[i].presAssoc, static_cast<int32_t>(rootId));
  }
  const auto* colors = static_cast<const Oa12DgmColorLabel*>(d->colorLabels.items);
  // Label 0 is in use through the points' prefix "no" and label 1 as the default. Label 2 is
  // neither and must stay unmarked.
  EXPECT_TRUE(colors[0].flags & kOa12DgmLabelInUse);
  EXPECT_TRUE(colors[1].flags & kOa12DgmLabelInUse);
  EXPECT_FALSE(colors[2].flags & kOa12DgmLabelInUse);
}

// A tree deeper than the reader allows, built by hand, is sent only as
// deep as the reader would have read it.
TEST(DgmLayoutOutput, DepthIsBounded) {
  HeapBalance heap;
  State state;
  Oa12DgmLayoutNode root{};
  Oa12DgmLayoutNode* node = &root;
  // Builds a chain of 100 nodes, where each but the last holds a child node and a shape. The limit
  // must stay below 100 for the counts to show that the output stops by itself.
  for (int depth = 1; depth < 100; ++depth) {
    ASSERT_EQ(Oa12AddDgmLayoutChild(&node->children, kOa12DgmChildLayoutNode), 0);
    ASSERT_EQ(Oa12AddDgmLayoutChild(&node->children, kOa12DgmChildShape), 0);
    // The entries are fetched after both additions, since adding to a list may move its storage.
    // The order follows the calls: entry 0 is the node and entry 1 is the shape.
    auto* entries = static_cast<Oa12DgmLayoutChild*>(node->children.items);
    // 143 is the rectangle in the preset table tested above. A shape left at type 0 would have no
    // preset record to send.
    static_cast<Oa12DgmShape*>(entries[1].record)->type = 143;
    node = static_cast<Oa12DgmLayoutNode*>(entries[0].record);
  }
  state.host.Clear();
  Oa12OutputDgmLayoutNode(&root, state.get(), &state->host);
  EXPECT_PAIRS_CLOSED(state.host);
  EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x0035001C"), static_cast<size_t>(kOa12DgmMaxLayoutDepth));
  // The node at the deepest level still sends its shape.
  EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x003E0000"), static_cast<size_t>(kOa12DgmMaxLayoutDepth));
  // The root is on the stack, so only what hangs below it is released, and this has to happen
  // before the heap balance is checked.
  Oa12DestroyDgmLayoutChildren(&root.children);
}

// Without memory for the linking's indexes the model still goes out
// whole and balanced, its points unlinked (so the presentation points,
// which then stand for no point, are left out).
TEST(DgmLink, WithoutMemoryThePointsStayUnlinked) {
  // The frame is read with memory available, and only the output runs without it. The test thus
  // covers the linking and not the reader.
  HeapBalance heap;
  State state;
  Parts parts = SmallDiagram();
  parts.drawing.clear();
  ReadFrame read(parts, state.get());
  ASSERT_EQ(read.status, 0);
  Oa12Shape& shape = read.shape;
  Oa12Diagram* d = DiagramOf(shape);
  ASSERT_NE(d, nullptr);
  state.host.Clear();
  // Allocation fails from the next request on. The switch is set back right after the output call
  // and before the checks, so that they and the tests that follow have memory again.
  HeapTestFailFrom(1);
  Oa12OutputDiagram(d, state.get(), &state->host);
  HeapTestFailAt(0);
  EXPECT_PAIRS_CLOSED(state.host);
  // The diagram counts as prepared although its points were not linked. The default labels are
  // still found, as finding them needs no index.
  EXPECT_TRUE(d->flags & kOa12DgmPrepared);
  EXPECT_EQ(d->defaultStyleLabel, 0);
  const auto* points = static_cast<const Oa12DgmPoint*>(d->points.items);
  EXPECT_EQ(points[1].parent, -1);
  // Of the seven points the two presentation points are left out, 7 - 2 = 5, against six when the
  // linking succeeds.
  EXPECT_EQ(Count(state.host, "#62 HostBeginObject code=0x002E0014"), 5u);
}

}  // namespace
