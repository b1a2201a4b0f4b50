// The chart writer's element handler over whole chart parts: chart space,
// plot area and manual layout, the 3-D view and the walls, linked external
// data, and the walk stopped at every host break and resumed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "charts/writer_fixture.h"

namespace {

using charttest::ChartPart;
using dmlreader::HeapBalance;
using writertest::Chart;
using writertest::Doc;
using writertest::Payloads;

// A group with one empty series and two axis ids for which it brings no axis elements. It sets no
// gap width, so the ratio comes from 150. As a plain pointer it has to be joined to a std::string,
// not to a literal.
const char* kBar = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
                   "<c:ser><c:idx val=\"0\"/></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";

// The output carries this colour as 0x0000FF, with red in the low byte, so the value in a trace
// reads the other way round from the one in the part.
const std::string kSolidRed = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";

TEST(ChartWriter, ChartSpaceAndPlotAreaGolden) {
  HeapBalance balance;
  // The layout gives left 0.1 x 8640 = 864 and top 0.25 x 5040 = 1260. Without a width mode, 0.5 x
  // 8640 = 4320 is added to the left, which makes the right 5184. The bottom is 1260 + 2520 + 450
  // = 4230. The two lines differ in width and colour, so a mix-up of plot area and chart space
  // shows in the trace.
  const std::string part = ChartPart(
      "<c:style val=\"2\"/><c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea>"
      "<c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
      "<c:x val=\"0.1\"/><c:y val=\"0.25\"/><c:w val=\"0.5\"/><c:h val=\"0.5\"/></c:manualLayout></c:layout>" +
      std::string(kBar) +
      "<c:spPr><a:noFill/><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
      "<a:prstDash val=\"dash\"/></a:ln></c:spPr></c:plotArea><c:plotVisOnly val=\"1\"/></c:chart>"
      "<c:spPr>" + kSolidRed + "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>"
      "</c:spPr><c:printSettings><c:pageMargins b=\"1\" l=\"1\" r=\"1\" t=\"1\" header=\"0\" footer=\"0\"/>"
      "</c:printSettings>");
  Doc d(part);
  EXPECT_GOLDEN(d.Walk(), "tests/charts/golden/writer_space.trace",
                "The walk over a chart part of an 8640 x 5040-twip frame (breaks left out,\n"
                "payloads as words): record 1040 opens the chart space; the bar group closes\n"
                "with its record 1171 (one series, gap 150, overlap 0: ratio 150 x 100 / 250 =\n"
                "60); at the plot area's end its format 1042 with the manual layout's\n"
                "rectangle {864, 1260, 5184, 4230} (x 0.1, y 0.25 of the frame; w 0.5 from the\n"
                "left; h 0.5 in factor mode from the top + 450), the green dashed 2-pt line\n"
                "(40 twips, dash flags 128), no fill (brush style 1, no fill colour), then 1043\n"
                "with layout flags 3; at the chart's end the chart type (column 2, clustered\n"
                "33, 1); at the chart space's end its format 1049 over the frame {0 0 8640\n"
                "5040}: the blue border (15 twips: without a theme the style's line sets the\n"
                "width), red solid brush, fill colour 0x0000FF; then 1041.\n"
                "The chart text defaults object 0xA008001C goes first, and the series block\n"
                "of the group's series (the series writer's, 1136 ... 1154) comes before the\n"
                "group's record.");
}

// With no shape properties both formats are still sent, once each. The payloads are compared by
// their start and their end, so the words between them may change without breaking this test.
TEST(ChartWriter, AChartWithoutShapePropertiesGetsDefaultFormats) {
  HeapBalance balance;
  Doc d(Chart(kBar));
  const std::string walk = d.Walk();
  const auto plot = Payloads(walk, "HostPutGraphicsAttribute", 1042);
  const auto space = Payloads(walk, "HostPutGraphicsAttribute", 1049);
  ASSERT_EQ(plot.size(), 1u);
  ASSERT_EQ(space.size(), 1u);
  // Default rectangles, and no fill colour.
  EXPECT_EQ(plot[0].rfind("{595 324 7103 4040 ", 0), 0u) << plot[0];
  // Searching backwards from position 0 can match only at the start, so this reads as "begins
  // with".
  EXPECT_EQ(space[0].rfind("{0 0 8640 5040 ", 0), 0u) << space[0];
  EXPECT_NE(plot[0].find(" 0x2FFFFFF 2}"), std::string::npos) << plot[0];
  EXPECT_NE(space[0].find(" 0x2FFFFFF 2}"), std::string::npos) << space[0];
  // The flags word is 0 because no layout gave a position or a size. Comparing whole vectors also
  // demands that the record is sent exactly once.
  EXPECT_EQ(Payloads(walk, "HostPutGraphicsAttribute", 1043), std::vector<std::string>{"{0}"});
  // 1049 comes before the chart space's closing record.
  EXPECT_LT(walk.find("code=1049"), walk.find("code=1041"));
}

// Manual layouts of the plot area on frames of several sizes: the
// rectangle changes only by what the layout gives, fractions saturate at the
// 32-bit limits and NaN gives 0.
TEST(ChartWriter, ManualLayoutTable) {
  struct Case {
    const char* name;
    std::string layout;
    // The height decides the default bottom edge, which lies 1000 twips above the frame's: 4040 in
    // a frame of 3200400 / 635 = 5040 twips, and 2000 in one of 3000.
    int32_t cy;  // EMU
    std::string rect;  // left top right bottom
    // Bit 1 is set when x or y was taken, bit 2 when w or h was. A mode alone, or a value that
    // cannot be parsed, sets neither.
    uint32_t found;
  };
  const int32_t tall = 3000 * 635;
  // In factor mode a size is measured from the edge: with top 0.0333334 x 3000 = 100, a height of
  // 0.5 gives 100 + 1500 + 450 = 2050. In edge mode the same member is the far edge itself, so
  // 0.75 gives 6480 and 2250 with nothing added. A width alone counts from the default left: 595 +
  // 4320 = 4915. The saturated values appear in hex because Words prints numbers of that size so.
  const Case cases[] = {
      {"none", "", 3200400, "595 324 7103 4040", 0},
      {"empty", "<c:layout/>", 3200400, "595 324 7103 4040", 0},
      {"h in factor mode below a top of 100", "<c:y val=\"0.0333334\"/><c:h val=\"0.5\"/>", tall,
       "595 100 7103 2050", 3},
      {"h and w as edges", "<c:wMode val=\"edge\"/><c:hMode val=\"edge\"/><c:x val=\"0.5\"/><c:w val=\"0.75\"/>"
       "<c:h val=\"0.75\"/>", tall, "4320 324 6480 2250", 3},
      {"w from the current left", "<c:x val=\"0.25\"/><c:w val=\"0.25\"/>", tall, "2160 324 4320 2000", 1 | 2},
      {"size only", "<c:w val=\"0.5\"/>", tall, "595 324 4915 2000", 2},
      {"huge fraction saturates", "<c:x val=\"1e300\"/><c:y val=\"-1e300\"/>", tall,
       "0x7FFFFFFF 0x80000000 7103 2000", 1},
      {"NaN gives the frame's edge", "<c:x val=\"NaN\"/>", tall, "0 324 7103 2000", 1},
      {"unparsable values change nothing", "<c:x val=\"\"/><c:y val=\"abc\"/>", tall, "595 324 7103 2000", 0},
      {"other children passed over", "<c:extLst><c:x val=\"0.5\"/></c:extLst><c:yMode val=\"factor\"/>", tall,
       "595 324 7103 2000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    std::string layout = c.layout;
    // Rows that list only members of a manual layout get the two enclosing elements here. A row
    // that brings its own layout element stays as written, and an empty row leaves the plot area
    // without one.
    if (!layout.empty() && layout.rfind("<c:layout", 0) != 0)
      layout = "<c:layout><c:manualLayout>" + layout + "</c:manualLayout></c:layout>";
    Doc d(Chart(layout + kBar));
    // Read and OutputAll are called one by one, since Walk would read with its default height and
    // not the row's.
    ASSERT_EQ(d.Read(5486400, c.cy), 0);
    d.OutputAll();
    const std::string walk = writertest::WalkTrace(d.state.host);
    const auto plot = Payloads(walk, "HostPutGraphicsAttribute", 1042);
    ASSERT_EQ(plot.size(), 1u);
    // The space after the rectangle ends its last number, so an expected 2000 cannot match a
    // longer number that begins with the same digits.
    EXPECT_EQ(plot[0].rfind("{" + c.rect + " ", 0), 0u) << plot[0];
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsAttribute", 1043),
              std::vector<std::string>{"{" + std::to_string(c.found) + "}"});
  }
}

TEST(ChartWriter, View3DAndWallsGolden) {
  HeapBalance balance;
  // The line has a width, 9525 / 635 = 15 twips, but no fill, so its colour has to come from
  // elsewhere.
  const std::string wall = "<c:spPr>" + kSolidRed + "<a:ln w=\"9525\"/></c:spPr>";
  // The view and the walls go in ahead of the plot area, in the order floor, side wall, back wall.
  // They are sent at the chart space's end in another order, back wall first, so the walk has to
  // keep where each wall stands in the part and return to it.
  const std::string part = Chart(
      "<c:bar3DChart><c:barDir val=\"bar\"/><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/></c:ser>"
      "<c:gapWidth val=\"600\"/><c:gapDepth val=\"150\"/><c:shape val=\"cylinder\"/><c:axId val=\"1\"/>"
      "<c:axId val=\"2\"/><c:axId val=\"3\"/></c:bar3DChart>",
      "<c:view3D><c:rotX val=\"-30\"/><c:rotY val=\"40\"/><c:depthPercent val=\"100\"/>"
      "<c:perspective val=\"70\"/></c:view3D>"
      "<c:floor><c:thickness val=\"0\"/>" + wall + "</c:floor>"
      "<c:sideWall><c:thickness val=\"0\"/><c:spPr><a:noFill/></c:spPr></c:sideWall>"
      "<c:backWall><c:pictureOptions/>" + wall + "<c:extLst/></c:backWall>");
  Doc d(part);
  EXPECT_GOLDEN(d.Walk(), "tests/charts/golden/writer_view3d.trace",
                "A 3-D bar chart (horizontal, standard) with a view3D (rotX -30, rotY 40,\n"
                "perspective 70 sent as 35, no hPercent: flag 0x200) and walls: gapDepth 150\n"
                "gives ratio 60, gapWidth 600 gives 150 (record 1171: 150 x 100 / 250 = 60).\n"
                "The 3-D record 1170 at the chart space's end: {0, 35, -30, 40, 0, 60, 0x200},\n"
                "then the pens of back wall (its line has no fill: style 5, 15 twips), floor\n"
                "(completed by the style's line and tx1 at tint 45000: 0xC3C3C3) and side\n"
                "wall, then the brushes: back wall red, floor red at shade 65000, side wall\n"
                "none (style 1). The chart type: bar 1 (horizontal), 3-D standard 0x10002,\n"
                "shape 2 (cylinder).\n"
                "The chart text defaults object 0xA008001C goes first, and the series block\n"
                "of the group's series (the series writer's, 1136 ... 1154) comes before the\n"
                "group's record.");
}

// The 3-D record's words {0, perspective, rotX, rotY, 0, gap depth, flags}
// for views and groups that set them.
TEST(ChartWriter, View3DTable) {
  struct Case {
    const char* name;
    std::string before, group;
    // The first seven words of the record; the check looks only at how the payload begins, so
    // words after these are left open.
    std::string words;
  };
  const std::string bar3d = "<c:bar3DChart><c:ser/><c:gapDepth val=\"%\"/></c:bar3DChart>";
  // Works on a copy, so the percent sign in the pattern is still there for the next call.
  auto gap = [&](const char* v) {
    std::string g = bar3d;
    g.replace(g.find('%'), 1, v);
    return g;
  };
  // The flags are 512 for a view3D without hPercent and 1024 for right-angle axes, 1536 being
  // both. Perspective is sent halved: 80 becomes 40. Children take effect in the order they stand,
  // so rAngAx blocks just a perspective that follows it, and without a val it counts as true. The
  // depth is gap x 100 / (100 + gap): 100 gives 50, 150 gives 60, and 600 is replaced by 150. The
  // 2-D surface gets rotation 90 and a perspective of at least 1; the 3-D surface keeps 0.
  const Case cases[] = {
      {"3-D chart without view3D", "", "<c:line3DChart><c:ser/></c:line3DChart>", "0 30 15 20 0 60 0"},
      {"empty view3D", "<c:view3D/>", "<c:line3DChart/>", "0 15 15 20 0 60 512"},
      {"hPercent read and not kept", "<c:view3D><c:hPercent val=\"50\"/></c:view3D>", "<c:line3DChart/>",
       "0 15 15 20 0 60 0"},
      {"right-angle axes ignore a later perspective",
       "<c:view3D><c:rAngAx/><c:perspective val=\"80\"/></c:view3D>", "<c:line3DChart/>",
       "0 15 15 20 0 60 1536"},
      {"perspective before rAngAx is kept",
       "<c:view3D><c:perspective val=\"80\"/><c:rAngAx val=\"1\"/></c:view3D>", "<c:line3DChart/>",
       "0 40 15 20 0 60 1536"},
      {"rAngAx false", "<c:view3D><c:rAngAx val=\"0\"/><c:perspective val=\"80\"/></c:view3D>",
       "<c:line3DChart/>", "0 40 15 20 0 60 512"},
      {"gapDepth 150", "", gap("150"), "0 30 15 20 0 60 0"},
      {"gapDepth 0", "", gap("0"), "0 30 15 20 0 0 0"},
      {"gapDepth 100", "", gap("100"), "0 30 15 20 0 50 0"},
      {"gapDepth 600", "", gap("600"), "0 30 15 20 0 60 0"},
      {"surface: x rotation 90", "", "<c:surfaceChart><c:ser/></c:surfaceChart>", "0 30 90 20 0 60 0"},
      {"surface: perspective 0 becomes 1", "<c:view3D><c:perspective val=\"0\"/></c:view3D>",
       "<c:surfaceChart><c:ser/></c:surfaceChart>", "0 1 90 20 0 60 512"},
      {"3-D surface keeps its view", "<c:view3D><c:perspective val=\"0\"/></c:view3D>",
       "<c:surface3DChart><c:ser/></c:surface3DChart>", "0 0 15 20 0 60 512"},
      {"rotations saturate", "<c:view3D><c:rotX val=\"-1e40\"/><c:rotY val=\"NaN\"/></c:view3D>",
       "<c:area3DChart/>", "0 15 0x80000000 0 0 60 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    // Chart takes the plot first, although a row lists what stands before the plot area first.
    Doc d(Chart(c.group, c.before));
    const auto rec = Payloads(d.Walk(), "HostPutGraphicsRecord", 1170);
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].rfind("{" + c.words + " ", 0), 0u) << rec[0];
  }
  // A 2-D chart sends no 3-D record, whatever view3D says.
  HeapBalance balance;
  Doc d(Chart(kBar, "<c:view3D><c:rotX val=\"10\"/></c:view3D>"));
  EXPECT_TRUE(Payloads(d.Walk(), "HostPutGraphicsRecord", 1170).empty());
}

TEST(ChartWriter, ExternalDataPlainAndEncryptedGolden) {
  // The relationship's id must be the one the externalData element names. Its target is relative
  // to the chart part and has to match a member of the package below.
  const std::string rels =
      pkgtest::Rels({{"rE", "embeddings/book.xlsx"}},
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package") ;
  // The id can still be looked up, but the target names no member of the package. This tells a
  // missing part from a missing relationship, which the row with empty relationships covers.
  const std::string relsGone = pkgtest::Rels({{"rE", "embeddings/none.xlsx"}});
  const std::string part = ChartPart(
      "<c:chart><c:plotArea>" + std::string(kBar) +
      "</c:plotArea></c:chart><c:externalData r:id=\"rE\"><c:autoUpdate val=\"0\"/></c:externalData>");
  // The trace records where the part lies and not what it contains, so filler bytes will do for a
  // workbook.
  const writertest::Members book = {{"embeddings/book.xlsx", std::string(300, 'x')}};
  struct Case {
    const char* name;
    std::string rels;
    bool encrypted;
  };
  const Case cases[] = {
      {"plain package", rels, false},
      {"encrypted package: the range as property 256", rels, true},
      {"relationship without part: nothing", relsGone, false},
      {"no relationship: nothing", "", false},
  };
  std::string golden;
  for (const Case& c : cases) {
    HeapBalance balance;
    Doc d(part, c.rels, book);
    // Set on the new state before Walk reads and sends, because the choice between property 8 and
    // property 256 falls during that walk. Each row has its own Doc, so the setting does not reach
    // the next one.
    Oa12SetEncrypted(c.encrypted ? 1 : 0, d.state.get());
    const std::string walk = d.Walk();
    golden += std::string("== ") + c.name + "\n";
    std::stringstream ss(walk);
    // Keeps just the lines about references, registered strings and graphic objects, so other
    // changes to the walk leave this golden alone. A row that sends none of them shows up as its
    // heading only.
    for (std::string l; std::getline(ss, l);)
      if (l.find("Reference") != std::string::npos || l.find("RegisterString") != std::string::npos ||
          l.find("GraphicObject") != std::string::npos)
        golden += l + "\n";
  }
  EXPECT_GOLDEN(golden, "tests/charts/golden/writer_external.trace",
                "Linked external data, four packages: the relationship's target registered as a\n"
                "string, a reference (record preset to -1) with the part's byte range (property\n"
                "8, or 256 in an encrypted package) and, for a compressed member, property\n"
                "8192; then the 196-byte graphic object {196, 8192, 2, ..., 164: reference\n"
                "id, 168: -1, 192: string id}. Without the part or the relationship nothing\n"
                "is sent.");
}

// The walk stopped at every host break and resumed sends what the walk sent
// whole: the chart record keeps all that a later tag needs (bookmarks of the
// walls and the custom split, the group being output, the pie and bar
// settings, the 3-D and of-pie records, the last series' point count for
// the of-pie split).
TEST(ChartWriter, AWholeChartStoppedAtEveryBreakResumesWithTheSameTrace) {
  const std::string wall = "<c:spPr>" + kSolidRed + "</c:spPr>";
  // The part packs in the features whose data is read at one tag and used at a later one: walls, a
  // custom split, two chart groups with different settings, three axes and a linked workbook. A
  // field that is lost over a stop then changes the trace of at least one run.
  const std::string part = ChartPart(
      "<c:style val=\"34\"/><c:chart><c:title><c:overlay val=\"0\"/></c:title>"
      "<c:view3D><c:rotX val=\"20\"/><c:rAngAx val=\"1\"/></c:view3D><c:floor>" + wall + "</c:floor>"
      "<c:backWall>" + wall + "</c:backWall><c:plotArea><c:layout><c:manualLayout><c:x val=\"0.1\"/>"
      "<c:w val=\"0.5\"/></c:manualLayout></c:layout>"
      "<c:ofPieChart><c:ofPieType val=\"bar\"/><c:ser><c:idx val=\"2\"/><c:val><c:numLit><c:ptCount val=\"10\"/>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt><c:pt idx=\"3\"><c:v>4</c:v></c:pt><c:pt idx=\"4\"><c:v>5</c:v></c:pt><c:pt idx=\"5\"><c:v>6</c:v></c:pt><c:pt idx=\"6\"><c:v>7</c:v></c:pt><c:pt idx=\"7\"><c:v>8</c:v></c:pt><c:pt idx=\"8\"><c:v>9</c:v></c:pt><c:pt idx=\"9\"><c:v>10</c:v></c:pt></c:numLit></c:val></c:ser><c:gapWidth val=\"120\"/>"
      "<c:splitType val=\"cust\"/><c:custSplit><c:secondPiePt val=\"2\"/><c:secondPiePt val=\"4\"/></c:custSplit>"
      "<c:secondPieSize val=\"60\"/></c:ofPieChart>"
      "<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:varyColors val=\"1\"/>"
      "<c:ser><c:idx val=\"0\"/><c:tx><c:v>A</c:v></c:tx></c:ser><c:ser><c:idx val=\"1\"/></c:ser>"
      "<c:gapWidth val=\"80\"/><c:overlap val=\"100\"/><c:serLines><c:spPr><a:ln w=\"3175\"/></c:spPr></c:serLines>"
      "<c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/></c:bar3DChart>"
      "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:title/><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"
      "<c:majorGridlines/><c:tickLblSkip val=\"2\"/><c:crossAx val=\"2\"/></c:catAx>"
      "<c:valAx><c:axId val=\"2\"/><c:scaling><c:max val=\"1\"/></c:scaling><c:axPos val=\"l\"/>"
      "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></a:ln></c:spPr>"
      "<c:crossAx val=\"1\"/></c:valAx><c:serAx><c:axId val=\"3\"/><c:delete val=\"1\"/></c:serAx>"
      "<c:spPr><a:noFill/></c:spPr></c:plotArea><c:legend><c:legendPos val=\"t\"/></c:legend></c:chart>"
      "<c:spPr>" + kSolidRed + "</c:spPr><c:externalData r:id=\"rE\"/>");
  const std::string rels = pkgtest::Rels({{"rE", "book.xlsx"}});
  const writertest::Members book = {{"book.xlsx", "data"}};
  std::string whole;
  size_t breaks = 0;
  {
    Doc d(part, rels, book);
    ASSERT_EQ(d.Read(), 0);
    ASSERT_EQ(d.OutputAll(), 1);
    // The reference is the full trace, breaks included, and not the output of WalkTrace: a resumed
    // run must offer the host the same breaks in the same places.
    whole = d.state.host.Trace();
    for (const std::string& l : d.state.host.lines()) breaks += l.find("HostPutBreak code=10") != std::string::npos;
  }
  // The loop below takes its stops from this count, so too few breaks would let it pass while
  // trying next to nothing.
  ASSERT_GT(breaks, 30u);
  ASSERT_NE(whole.find("code=1175"), std::string::npos);
  ASSERT_NE(whole.find("code=1170"), std::string::npos);
  // The of-pie split of the 10-point series: (10 + 2) / 3 as an integer.
  ASSERT_NE(whole.find("code=1173 size=28 data=0000000004000000000000000000000001000000"), std::string::npos);
  // A stopped run differs from the whole one in the answer noted at a break: 1 for stop, 0 for go
  // on. The search may resume at the same place after a replacement, as the new text no longer
  // matches.
  auto normalise = [](std::string t) {
    for (size_t at = 0; (at = t.find("code=10 b=0 -> 1", at)) != std::string::npos;) t.replace(at, 16, "code=10 b=0 -> 0");
    return t;
  };
  // Rounds 0 to breaks - 1 stop at a single break each. The extra round with k equal to breaks
  // stops at all of them, which also tests a resume directly followed by the next stop.
  for (size_t k = 0; k <= breaks; ++k) {
    SCOPED_TRACE(k == breaks ? std::string("stop at every break") : "stop at break " + std::to_string(k));
    HeapBalance balance;
    Doc d(part, rels, book);
    ASSERT_EQ(d.Read(), 0);
    // Starts with "go on" for each break; the script is handed over after Read, so it serves the
    // output calls.
    std::vector<uint32_t> answers(breaks, 0);
    if (k == breaks) answers.assign(breaks, 1);
    else answers[k] = 1;
    d.state.host.script.breakAnswers = answers;
    // OutputAll returns the number of rounds it took: one stop makes 2, and a stop at each break
    // makes breaks + 1.
    EXPECT_EQ(d.OutputAll(), k == breaks ? static_cast<int>(breaks) + 1 : 2);
    EXPECT_EQ(normalise(d.state.host.Trace()), whole);
    EXPECT_PAIRS_CLOSED(d.state.host);
  }
}

// A chart space sends its axes and chart type once, at the end of its first
// chart element: more chart elements, after it or around it, send nothing
// more, else each of them would send every axis again (a few bytes of
// chart elements would cost kilobytes of output each, and nested ones a
// bookmark restore as deep as the nesting each).
TEST(ChartWriter, OnlyTheFirstChartElementSendsTheAxes) {
  // Two axes that cross each other, each with an element of its own. Record 1072 is sent once per
  // axis, so its count shows a repeated send at once.
  const std::string plot =
      "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/></c:ser><c:axId val=\"1\"/>"
      "<c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>"
      "</c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
  const std::string chart = "<c:chart><c:plotArea>" + plot + "</c:plotArea></c:chart>";
  std::string many, open, close;
  for (int k = 0; k < 40; ++k) {
    many += "<c:chart/>";
    open += "<c:chart>";
    close += "</c:chart>";
  }
  std::string base;
  {
    HeapBalance balance;
    Doc d(ChartPart(chart));
    base = d.Walk();
  }
  ASSERT_EQ(Payloads(base, "HostPutGraphicsRecord", 1072).size(), 2u) << "each axis once";
  const struct {
    const char* name;
    std::string body;
    // False where the order of the calls changes. The number of axis records is checked for those
    // rows too: with empty chart elements in front, the axes go out before the plot area is
    // walked, yet there are still two.
    bool same;  // the trace is the single chart's
  } cases[] = {
      {"40 empty chart elements after it", chart + many, true},
      {"nested in 40 chart elements", open + chart + close, true},
      // The first chart element's end sends them, before the plot area.
      {"40 empty chart elements before it", many + chart, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Doc d(ChartPart(c.body));
    const std::string walk = d.Walk();
    EXPECT_EQ(Payloads(walk, "HostPutGraphicsRecord", 1072).size(), 2u);
    // The braces are needed for clarity, as the macro expands to an if/else of its own.
    if (c.same) { EXPECT_EQ(walk, base); }
  }
}

// A part has one chart space: chart space elements after the first one's
// end (more roots, which the reader passes on) are passed over whole, else
// each would send the chart's axes, legend and user shapes again.
TEST(ChartWriter, OnlyTheFirstChartSpaceIsSent) {
  // Holds a legend besides the axes, so that a second pass over a chart space would show in more
  // than the axis records.
  const std::string part = ChartPart(
      "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/></c:ser>"
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/>"
      "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/>"
      "</c:valAx></c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart>");
  // Cut from the root element on: an XML declaration may stand only at the very start of a
  // document, so the copies must come without it.
  const std::string root = part.substr(part.find("<c:chartSpace"));
  std::string base;
  {
    HeapBalance balance;
    Doc d(part);
    base = d.Walk();
  }
  ASSERT_EQ(Payloads(base, "HostPutGraphicsRecord", 1072).size(), 2u) << "each axis once";
  std::string roots;
  // Even rounds add an empty chart space, odd ones a full copy, 20 of each. The empty one declares
  // its own prefix because it stands outside the first root, whose declarations do not reach it.
  for (int k = 0; k < 40; ++k) roots += k % 2 ? root : "<c:chartSpace xmlns:c=\"" + std::string(charttest::kNsC) + "\"/>";
  HeapBalance balance;
  Doc d(part + roots);
  // Compares the whole walk, so that anything sent for one of the 40 extra roots fails the test,
  // not just a repeated axis.
  EXPECT_EQ(d.Walk(), base);
}

}  // namespace
