// User shapes of a chart: anchors converted from fractions of the chart
// frame or from a position and size, shapes, connectors and pictures sent
// through the shape output, group transforms pushed and popped around the
// members of each group (also for groups without a transform, nested groups
// and groups deeper than the cap), ratios reduced to 16 bits.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_fixture.h"
#include "charts/chart_series.h"
#include "host_check.h"

namespace {

using dmlreader::HeapBalance;

// Drawing and the last test of these, which builds its root by hand, both bind the cdr prefix to
// this URI, so the fragments made by the helpers fit into either root.
constexpr const char* kNsCdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";

// Wraps a body in the root element that binds the prefixes c, cdr and a. The fragments made by the
// helpers below use these prefixes without declaring them, so they can be read once they stand
// inside such a root.
std::string Drawing(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><c:userShapes xmlns:c=\"") + charttest::kNsC + "\" xmlns:cdr=\"" +
         kNsCdr + "\" xmlns:a=\"" + dmlreader::kNsA + "\">" + body + "</c:userShapes>";
}

// A rectangle with a small frame of its own: 6350 / 635 = 10 twips from the left and top, and
// 63500 / 635 = 100 twips wide and high. The default anchor of Rel starts at 1000, 1000 twips, so
// a trace tells which of the two frames was sent.
std::string Sp(const char* name, const char* text = nullptr) {
  std::string s = std::string("<cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"") + name +
                  "\"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr><a:xfrm><a:off x=\"6350\" y=\"6350\"/><a:ext "
                  "cx=\"63500\" cy=\"63500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                  "</cdr:spPr>";
  // The text goes in unescaped, so it must hold no markup characters; a null text leaves out the
  // text body as a whole.
  if (text) s += std::string("<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>") + text + "</a:t></a:r></a:p></cdr:txBody>";
  return s + "</cdr:sp>";
}

// The picture's own frame lies at 20, 20 twips and is 200 x 100 twips large. Its blip names no
// relationship, so the drawing needs no image member beside it.
std::string Pic() {
  return "<cdr:pic><cdr:nvPicPr><cdr:cNvPr id=\"4\" name=\"P\"/><cdr:cNvPicPr/></cdr:nvPicPr><cdr:blipFill>"
         "<a:blip/><a:stretch><a:fillRect/></a:stretch></cdr:blipFill><cdr:spPr><a:xfrm><a:off x=\"12700\" "
         "y=\"12700\"/><a:ext cx=\"127000\" cy=\"63500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
         "</a:prstGeom></cdr:spPr></cdr:pic>";
}

// The strings from and to are inserted as they are, so a test can pass values that are no usable
// fraction, such as nan. Over the frame set by Send the defaults span x from 1000 to 5000 and y
// from 1000 to 3000 twips.
std::string Rel(const std::string& inner, const char* from = "<cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y>",
                const char* to = "<cdr:x>0.5</cdr:x><cdr:y>0.6</cdr:y>") {
  return std::string("<cdr:relSizeAnchor><cdr:from>") + from + "</cdr:from><cdr:to>" + to + "</cdr:to>" + inner +
         "</cdr:relSizeAnchor>";
}

// An empty xfrm still leaves the group its property element, now without a transform: the case in
// which nothing may be pushed and so nothing popped.
std::string Group(const std::string& inner, const std::string& xfrm) {
  return "<cdr:grpSp><cdr:nvGrpSpPr><cdr:cNvPr id=\"9\" name=\"G\"/><cdr:cNvGrpSpPr/></cdr:nvGrpSpPr><cdr:grpSpPr>" +
         xfrm + "</cdr:grpSpPr>" + inner + "</cdr:grpSp>";
}
// Arguments are in EMU. One offset serves for x and y, and each height is half its width in
// integer division. The text in attrs follows the tag name directly, so it has to begin with a
// space.
std::string Xfrm(int off, int ext, int chOff, int chExt, const char* attrs = "") {
  return std::string("<a:xfrm") + attrs + "><a:off x=\"" + std::to_string(off) + "\" y=\"" + std::to_string(off) +
         "\"/><a:ext cx=\"" + std::to_string(ext) + "\" cy=\"" + std::to_string(ext / 2) + "\"/><a:chOff x=\"" +
         std::to_string(chOff) + "\" y=\"" + std::to_string(chOff) + "\"/><a:chExt cx=\"" + std::to_string(chExt) +
         "\" cy=\"" + std::to_string(chExt / 2) + "\"/></a:xfrm>";
}

// Sends a chart-drawing part over a chart frame of 10000 x 5000 twips.
struct UserShapes : charttest::SeriesContext {
  uint16_t Send(const std::string& part) {
    dmlreader::Reader reader(Drawing(part));
    ctx.chart->frameRect[2] = 10000;
    ctx.chart->frameRect[3] = 5000;
    // Cleared just before parsing, so that the counts and the trace hold the calls of this part
    // alone.
    state.host.Clear();
    return Oa12ParseChartUserShapes(reader.get(), &ctx);
  }
  // Counts the lines that contain the text, not its occurrences. Callers end a code with a space,
  // as in "code=782 ", so that a longer code with the same first digits does not match.
  size_t Count(const std::string& what) const {
    size_t n = 0;
    for (const std::string& l : state.host.lines()) n += l.find(what) != std::string::npos;
    return n;
  }
};

TEST(ChartUserShapes, AnchorsShapesAndGroupsGolden) {
  struct Case {
    const char* name;
    std::string part;
  };
  const Case cases[] = {
      {"relative anchor (0.1, 0.2)-(0.5, 0.6) on 10000 x 5000: x 1000, y 1000, 4000 x 2000, with text",
       Rel(Sp("Note", "Hello"))},
      {"absolute anchor: from (0.25, 0.5), ext 635000 x 317500 EMU gives 1000 x 500 twips",
       "<cdr:absSizeAnchor><cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:ext cx=\"635000\" "
       "cy=\"317500\"/>" + Sp("Abs") + "</cdr:absSizeAnchor>"},
      {"a connector then a shape in the next anchor: both sent",
       Rel("<cdr:cxnSp><cdr:nvCxnSpPr><cdr:cNvPr id=\"3\" name=\"C\"/><cdr:cNvCxnSpPr/></cdr:nvCxnSpPr><cdr:spPr>"
           "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></cdr:spPr></cdr:cxnSp>") + Rel(Sp("Next"))},
      {"a group of 2000 x 1000 twips over a child extent of 4000000 x 2000000 EMU: scale and move, "
       "ratios reduced below 32768",
       Rel(Group(Sp("In"), Xfrm(635000, 1270000, 0, 4000000)))},
      {"three nested groups, the middle one without a transform: one pop per pushed transform",
       Rel(Group(Group(Group(Sp("Deep"), Xfrm(10, 100, 0, 200, " rot=\"5400000\" flipH=\"1\"")), ""),
                 Xfrm(635000, 1270000, 0, 1270000)))},
      {"pictures: one in its anchor's place, one inside a group keeping its own frame",
       Rel(Pic()) + Rel(Group(Pic(), Xfrm(635000, 1270000, 0, 1270000)))},
      {"a zero child extent scales nothing",
       Rel(Group(Sp("Z"), Xfrm(635, 63500, 10, 0)))},
  };
  std::string golden;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of the fixture and so destroyed after it: by then the fixture has given back
    // what it holds.
    HeapBalance balance;
    UserShapes u;
    ASSERT_EQ(u.Send(c.part), 0);
    EXPECT_EQ(u.Count("code=782 "), u.Count("code=783 ")) << "balanced transforms";
    EXPECT_EQ(u.state->currentShape, nullptr);
    EXPECT_PAIRS_CLOSED(u.state.host);
    golden += std::string("== ") + c.name + "\n" + u.state.host.Trace();
  }
  EXPECT_GOLDEN(golden, "tests/charts/golden/user_shapes.trace",
                "User shapes of a chart frame of 10000 x 5000 twips, case by case: each shape\n"
                "through the shape output (its frame transform in twips from the anchor, or\n"
                "its own inside groups), each group transform as record 782 {28, left, top,\n"
                "right, bottom, steps, 0} with 40-byte steps (0x10/0x20 scale, 0x4/0x8 move,\n"
                "0x2 rotation), each popped by record 783 at the group's end.");
}

TEST(ChartUserShapes, DeepNestingIsCappedAndBalanced) {
  HeapBalance balance;
  // Each round wraps what is there, so the group made last is the outermost and the shape lies
  // under 200 of them. The parser meets the outer groups first: they push transforms up to the
  // cap, and the next group is skipped with everything in it. The test therefore needs a cap below
  // 200.
  std::string part = Sp("Top");
  for (int k = 0; k < 200; ++k) part = Group(part, Xfrm(635, 6350, 0, 12700));
  UserShapes u;
  ASSERT_EQ(u.Send(Rel(part)), 0);
  EXPECT_EQ(u.Count("code=782 "), static_cast<size_t>(kOa12ChartMaxGroupDepth));
  EXPECT_EQ(u.Count("code=783 "), static_cast<size_t>(kOa12ChartMaxGroupDepth));
  EXPECT_EQ(u.Count("HostBeginObject"), 0u) << "the shape lies in a group skipped whole";
}

TEST(ChartUserShapes, RatiosAndSaturatingAnchors) {
  struct Case {
    int32_t n, d;
    uint32_t expected;
  };
  // The numerator is in the high 16 bits, the denominator in the low ones. Both are halved
  // together until they fit: 40000/20000 becomes 20000/10000, or 0x4E20 and 0x2710, while
  // 2000/4000 fits and is not reduced further. A zero on either side becomes 1. INT32_MIN ends at
  // -16384 (0xC000), since -32768 is still halved.
  const Case cases[] = {
      {2, 1, 0x00020001u},           {2000, 4000, 0x07D00FA0u},  {3150, 6299, 0x0C4E189Bu},
      {40000, 20000, 0x4E202710u},   {0, 5, 0x00010005u},        {-3, 0, 0xFFFD0001u},
      {INT32_MIN, 1, 0xC0000001u},   {70000, 1, 0x445C0001u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
    EXPECT_EQ(Oa12MakeRatio(c.n, c.d), c.expected);
  }
  // Fractions far outside the frame saturate instead of wrapping.
  HeapBalance balance;
  UserShapes u;
  ASSERT_EQ(u.Send(Rel(Sp("Far"), "<cdr:x>1e300</cdr:x><cdr:y>-1e300</cdr:y>", "<cdr:x>nan</cdr:x><cdr:y>1e9</cdr:y>")), 0);
  EXPECT_EQ(u.Count("HostBeginObject"), u.Count("HostEndObject"));
}

// The whole road: a chart frame whose chart part names a chart-drawing
// part sends its user shapes inside the chart object, after the chart space,
// with the state's current shape and output flag put back.
TEST(ChartUserShapes, SentInsideTheChartObject) {
  HeapBalance balance;
  // The id rU ties the pieces together: the chart part names it, the relationship maps it to
  // drawing1.xml, and the member of that name holds the shapes. The group stands in the first
  // anchor, the plain shape in the second.
  charttest::Frame f(
      charttest::ChartPart("<c:chart><c:plotArea><c:barChart><c:ser><c:idx val=\"0\"/><c:val><c:numLit><c:pt "
                           "idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea>"
                           "</c:chart><c:userShapes r:id=\"rU\"/>"),
      pkgtest::Rels({{"rU", "drawing1.xml"}},
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes"),
      {{"drawing1.xml", std::string("<?xml version=\"1.0\"?><c:userShapes xmlns:c=\"") + charttest::kNsC +
                            "\" xmlns:cdr=\"" + kNsCdr + "\" xmlns:a=\"" + dmlreader::kNsA + "\">" +
                            Rel(Group(Sp("Inner", "Grouped"), Xfrm(635000, 1270000, 0, 1270000))) +
                            Rel(Sp("Note", "Hello chart")) + "</c:userShapes>"}});
  ASSERT_EQ(f.Read(charttest::Graphic(charttest::ChartRef())), 0);
  ASSERT_GE(f.chart()->userShapes, 0);
  // A result of 1 means the output ran through in one go, with no stop at a host break.
  EXPECT_EQ(f.OutputAll(), 1);
  EXPECT_PAIRS_CLOSED(f.state.host);
  const std::string t = f.state.host.Trace();
  // A missing record needs no check of its own here: find then gives npos, the largest size_t, and
  // the comparison with the position of the grouped text fails.
  const size_t space = t.find("code=1041 ");
  const size_t hello = t.find("\"Hello chart\"");
  const size_t grouped = t.find("\"Grouped\"");
  const size_t end = t.find("HostEndObject code=0xA0150000");
  ASSERT_NE(hello, std::string::npos) << t;
  ASSERT_NE(grouped, std::string::npos);
  EXPECT_LT(space, grouped);
  EXPECT_LT(hello, end);
  EXPECT_NE(t.find("code=782 "), std::string::npos);
  EXPECT_NE(t.find("code=783 "), std::string::npos);
  EXPECT_EQ(f.state->currentShape, nullptr);
}

}  // namespace
