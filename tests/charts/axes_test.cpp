// Axis output at the chart's end: the block of each axis in 2-D and 3-D
// charts, deleted axes, the label and mark skips, type codes by chart, and
// the category labels or series names an axis carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/writer_fixture.h"

namespace {

using dmlreader::HeapBalance;
using writertest::Chart;
using writertest::Doc;
using writertest::Payloads;

// The calls from the first axis block to the chart type.
std::string AxisBlocks(const std::string& walk) {
  // The space that ends both search strings keeps a longer code beginning with the same digits
  // from matching. The first axis block (1072) must come before the first chart type (1044), since
  // the length below is the distance from one to the other.
  const size_t from = walk.find("HostPutGraphicsRecord code=1072 ");
  const size_t to = walk.find("HostPutGraphicsAttribute code=1044 ");
  // A walk without axes answers a line of text, so a golden would show the absence instead of an
  // empty trace.
  if (from == std::string::npos) return "no axis\n";
  // The cut runs from the start of the line with the first 1072 through the newline before the
  // 1044 line. With newlines at 40 and 100 it starts at 41 and takes 60 characters, the last being
  // the newline at 100. If the 1072 line opens the walk, rfind answers npos and the unsigned wrap
  // gives start 0 and length 101. Without a 1044 the rest of the walk is returned.
  return walk.substr(walk.rfind('\n', from) + 1, to == std::string::npos ? std::string::npos : walk.rfind('\n', to) - walk.rfind('\n', from));
}

// 19050 EMU are 1.5 points (12700 EMU a point), or 30 twips. The golden's pen takes the colour
// from here but is 15 twips wide, so this width is not what to look for in the trace.
const std::string kRedLine = "<c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";

TEST(ChartAxes, TwoDimensionalAxesGolden) {
  // Declared before the document and therefore destroyed after it, which puts the document's
  // cleanup inside the balance too.
  HeapBalance balance;
  // The ids 10 and 20 tie the bar chart to its axis elements and must agree in both places. The
  // rotation is in 60000ths of a degree: -5400000 / 60000 = -90. The value axis's scale flags add
  // up as 0x1 + 0x2 + 0x4 + 0x8 + 0x40 + 0x80 = 0xCF; the 0x2 comes from the grouping, so editing
  // percentStacked changes the value axis's block as well.
  const std::string plot =
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:ser/><c:ser/>"
      "<c:axId val=\"10\"/><c:axId val=\"20\"/></c:barChart>"
      "<c:catAx><c:axId val=\"10\"/><c:scaling><c:orientation val=\"maxMin\"/></c:scaling><c:delete val=\"0\"/>"
      "<c:axPos val=\"b\"/><c:majorGridlines/><c:title><c:overlay val=\"0\"/></c:title>"
      "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:majorTickMark val=\"in\"/><c:minorTickMark val=\"cross\"/>"
      "<c:tickLblPos val=\"nextTo\"/>" + kRedLine +
      "<c:txPr><a:bodyPr rot=\"-5400000\"/><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p></c:txPr>"
      "<c:crossAx val=\"20\"/><c:crosses val=\"autoZero\"/><c:lblAlgn val=\"ctr\"/><c:tickLblSkip val=\"3\"/>"
      "<c:tickMarkSkip val=\"1\"/></c:catAx>"
      "<c:valAx><c:axId val=\"20\"/><c:scaling><c:logBase val=\"10\"/><c:max val=\"100\"/><c:min val=\"0.5\"/>"
      "</c:scaling><c:axPos val=\"l\"/><c:majorGridlines><c:spPr><a:ln w=\"3175\"/></c:spPr></c:majorGridlines>"
      "<c:minorGridlines/><c:crossAx val=\"10\"/><c:crossesAt val=\"5\"/><c:crossBetween val=\"midCat\"/>"
      "<c:majorUnit val=\"20\"/><c:minorUnit val=\"4\"/></c:valAx>";
  Doc d(Chart(plot));
  // Only the axis part of the walk is compared, so calls before the first axis block or from the
  // chart type on can change without touching this golden.
  EXPECT_GOLDEN(AxisBlocks(d.Walk()), "tests/charts/golden/axes_2d.trace",
                "Two axes of a 2-D percent-stacked column chart, in table order. The category\n"
                "axis (role 0, type 1): position 0x10 (bottom), its red pen (15 twips: without\n"
                "a theme the style's line sets the width), minor tick 3, major tick 1, scale\n"
                "flags 0x510 (orientation maxMin 0x400, label skip 0x100, mark skip 0x10),\n"
                "crosses 1, the rotation -90 of its txPr (1093), major gridlines 1104 {0, 1,\n"
                "pen}, the pen three times (1083, 1089, 1090), label skip 3 / 1, mark skip 1,\n"
                "the number format object \"0.0\" and its id in 1092, the text style defined\n"
                "from its txPr (1091); then its title (kind 2 = role + 2, the default caption\n"
                "\"Axis Title\"). The value axis (role 2, type 0): position 0x2, its default pen\n"
                "(tx1 at tint 45000), 1085 with 1, maximum 100 and minimum 0.5, 1085 with 1\n"
                "and crosses at 5, scale flags 0xCF (log 0x1, percent 0x2 from the\n"
                "percent-stacked group, min 0x4, max 0x8, major 0x40, minor 0x80), major and\n"
                "minor gridlines, units 20 and 4, the chart's default text style.");
}

TEST(ChartAxes, ThreeDimensionalAndDeletedAxesGolden) {
  HeapBalance balance;
  // Order matters in the value axis: delete stands before majorTickMark and tickLblSkip, and the
  // trace still has tick 0 and label skip 0 despite "out" and 4. The first series has a name and
  // the second has none, so the series axis shows both a given name and a default caption built
  // from the series number.
  const std::string plot =
      "<c:line3DChart><c:ser><c:tx><c:v>North</c:v></c:tx></c:ser><c:ser/>"
      "<c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/></c:line3DChart>"
      "<c:dateAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:baseTimeUnit val=\"months\"/>"
      "<c:majorTimeUnit val=\"years\"/><c:minorTimeUnit val=\"days\"/><c:crossAx val=\"2\"/></c:dateAx>"
      "<c:valAx><c:axId val=\"2\"/><c:delete val=\"1\"/><c:axPos val=\"l\"/><c:majorTickMark val=\"out\"/>"
      "<c:tickLblSkip val=\"4\"/><c:crossAx val=\"1\"/></c:valAx>"
      "<c:serAx><c:axId val=\"3\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"none\"/><c:crossAx val=\"2\"/></c:serAx>";
  Doc d(Chart(plot));
  EXPECT_GOLDEN(AxisBlocks(d.Walk()), "tests/charts/golden/axes_3d.trace",
                "Three axes of a 3-D line chart: no position attribute in 3-D. The date axis\n"
                "(role 0, type 8) with base, major and minor time units 2, 3, 1 (1096, 1097,\n"
                "1098). The deleted value axis still sends its block: major tick 0 (the later\n"
                "majorTickMark is ignored once deleted), scale flags 0x4100, label skip 0. The\n"
                "series axis (role 4, type 2), labels off (0x100, skip 0); then its series\n"
                "names: series 1's own name block in 1024/1025 (its string comes from the\n"
                "series data writer), and the default caption \"Series 2\".");
}

// Axis tables of several charts: which blocks go out and with which type
// code; a deleted secondary date axis alone is left out.
TEST(ChartAxes, TypeCodesAndLeftOutAxes) {
  // Both lists hold payloads in the order of the calls, and entry i of each belongs to the same
  // axis, so the two lists of a row are equally long.
  struct Case {
    const char* name;
    std::string plot;
    std::vector<std::string> roles, types;
  };
  // Roles 0 and 2 are the category and value axes of the first group, 1 and 3 those of the second.
  // The type does not simply follow the element: a valAx in the category role of a scatter chart
  // and a catAx in a bubble chart both give 4, while a catAx of a line or bar chart gives 1. The
  // two date axis rows differ only in the delete element, which removes role 1 and leaves role 3
  // in place.
  const Case cases[] = {
      {"scatter: category axis type 4",
       "<c:scatterChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
       "<c:valAx><c:axId val=\"1\"/><c:axPos val=\"b\"/></c:valAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/></c:valAx>",
       {"{0}", "{2}"}, {"{4}", "{0}"}},
      {"bubble: category axis type 4",
       "<c:bubbleChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>"
       "<c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx>",
       {"{0}", "{2}"}, {"{4}", "{0}"}},
      {"deleted secondary date axis left out",
       "<c:lineChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
       "<c:lineChart><c:ser/><c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
       "<c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx>"
       "<c:dateAx><c:axId val=\"3\"/><c:delete val=\"1\"/></c:dateAx><c:valAx><c:axId val=\"4\"/></c:valAx>",
       {"{0}", "{2}", "{3}"}, {"{1}", "{0}", "{0}"}},
      {"secondary date axis not deleted is sent",
       "<c:lineChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
       "<c:lineChart><c:ser/><c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
       "<c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx>"
       "<c:dateAx><c:axId val=\"3\"/></c:dateAx><c:valAx><c:axId val=\"4\"/></c:valAx>",
       {"{0}", "{2}", "{1}", "{3}"}, {"{1}", "{0}", "{8}", "{0}"}},
      {"axis id without an axis element: no block",
       "<c:barChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx>",
       {"{0}"}, {"{1}"}},
      {"no axes", "<c:pieChart><c:ser/></c:pieChart>", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One balance per row, so a leak is reported under the row named by the trace above and not
    // under a later one.
    HeapBalance balance;
    Doc d(Chart(c.plot));
    const std::string walk = d.Walk();
    // Comparing whole vectors checks the number and order of the axes along with the values; for
    // the pie chart both sides are empty.
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsRecord", 1072), c.roles);
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsRecord", 1088), c.types);
    // For 1073 only the count is checked: one call for each 1072, whatever its payload.
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsRecord", 1073).size(), c.roles.size());
  }
}

// The label skip (1081) and the mark skip (1077) of a category axis.
TEST(ChartAxes, SkipTable) {
  // An empty list means the attribute is not sent at all, which differs from "{0}", where it is
  // sent with the value 0.
  struct Case {
    const char* name;
    std::string children;
    std::vector<std::string> label, mark;
  };
  // The label skip goes out divided by the mark skip in whole numbers: 3 / 1 = 3 and 7 / 2 = 3. A
  // mark skip that is missing or 0 gives a label skip of 0, so there is no division by zero.
  // Labels switched off or a deleted axis send 0 even without a tickLblSkip, whereas a mark skip
  // alone sends no label skip.
  const Case cases[] = {
      {"neither", "", {}, {}},
      {"label skip 3 without a mark skip", "<c:tickLblSkip val=\"3\"/>", {"{0}"}, {}},
      {"label skip 3, mark skip 1", "<c:tickLblSkip val=\"3\"/><c:tickMarkSkip val=\"1\"/>", {"{3}"}, {"{1}"}},
      {"label skip 7, mark skip 2", "<c:tickLblSkip val=\"7\"/><c:tickMarkSkip val=\"2\"/>", {"{3}"}, {"{2}"}},
      {"mark skip alone", "<c:tickMarkSkip val=\"5\"/>", {}, {"{5}"}},
      {"labels off", "<c:tickLblPos val=\"none\"/><c:tickMarkSkip val=\"2\"/>", {"{0}"}, {"{2}"}},
      {"deleted", "<c:delete val=\"1\"/>", {"{0}"}, {}},
      {"mark skip 0", "<c:tickLblSkip val=\"9\"/><c:tickMarkSkip val=\"0\"/>", {"{0}"}, {"{0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    // The row's children follow the axis id inside a lone category axis; the chart names no second
    // axis, so the attributes found below can only come from this one.
    Doc d(Chart("<c:barChart><c:ser/><c:axId val=\"1\"/></c:barChart><c:catAx><c:axId val=\"1\"/>" + c.children +
                "</c:catAx>"));
    const std::string walk = d.Walk();
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsAttribute", 1081), c.label);
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsAttribute", 1077), c.mark);
  }
}

}  // namespace

namespace {

// Long texts take the chart's string pools a few large growths, not one
// 512-unit step after another (each growth may move the whole pool, so the
// steps cost the square of the texts' length): the category texts of a
// series' cache and an axis's number format code. Each row is read long and
// with texts of one unit; the long one may take only a few more allocations.
TEST(ChartAxes, LongTextsGrowThePoolsInFewSteps) {
  // The texts are made by a function of their length, so the short and the long run share the same
  // markup and differ only in text length. The lambdas capture nothing, which lets them convert to
  // this plain function pointer.
  struct Case {
    const char* name;
    std::string (*plot)(uint32_t units);
    uint32_t units;
  };
  const Case cases[] = {
      {"1,500 category texts",
       [](uint32_t units) {
         // At 400 units the 1,500 texts come to 600,000 units, about 1,170 steps of 512. The
         // letter changes with the index (0 is a, 25 is z, 26 is a again), so neighbouring texts
         // differ. The loop's count must match both ptCount and the row's name.
         std::string pts;
         for (int k = 0; k < 1500; ++k)
           pts += "<c:pt idx=\"" + std::to_string(k) + "\"><c:v>" + std::string(units, 'a' + k % 26) + "</c:v></c:pt>";
         return "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:cat><c:strRef><c:f>S!A1</c:f>"
                "<c:strCache><c:ptCount val=\"1500\"/>" + pts + "</c:strCache></c:strRef></c:cat>"
                "<c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>"
                "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
       },
       400},
      {"a number format code",
       [](uint32_t units) {
         // A single text of 300,000 units, about 585 steps of 512, tests one long append where the
         // row above tests many short ones.
         return "<c:barChart><c:barDir val=\"col\"/><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:numFmt formatCode=\"" + std::string(units, '0') +
                "\" sourceLinked=\"0\"/><c:crossAx val=\"2\"/></c:catAx>"
                "<c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
       },
       300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t allocations[2] = {};
    std::string walks[2];
    // The loop variable doubles as the array index: 0 is the run with texts of one unit, 1 the run
    // with the row's length.
    for (int longer = 0; longer < 2; ++longer) {
      HeapBalance balance;
      // The count is taken before the document is built and again after its walk, while it is
      // still alive, so reading and output both fall within the difference.
      const uint64_t before = HeapTestCount();
      Doc d(Chart(c.plot(longer ? c.units : 1)));
      walks[longer] = d.Walk();
      allocations[longer] = HeapTestCount() - before;
    }
    // Measuring against the short run cancels the cost both runs share. The margin of 64 leaves
    // room for growth by doubling, which takes 512 past 600,000 in 11 steps, but not for the
    // hundreds of steps of a fixed 512.
    EXPECT_LT(allocations[1], allocations[0] + 64) << allocations[0] << " allocations for short texts";
    // Without this check, a reader that dropped the long texts would pass the allocation limit
    // with nothing sent.
    EXPECT_NE(walks[1], walks[0]) << "the long texts are sent";
  }
}

}  // namespace
