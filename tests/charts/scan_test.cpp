// The chart model scan over small chart parts of every chart type, 2-D and
// 3-D, and a combination chart: a dump of groups, axes, series and names
// against a golden file; elements after the last group, a truncated part,
// the axis-table limits, and the local shapes and text bodies it reads
// (freed: the heap balances).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "charts/chart_fixture.h"
#include "host_check.h"

namespace {

using charttest::ChartPart;
using charttest::ChartRef;
using charttest::Frame;
using charttest::Graphic;
using dmlreader::HeapBalance;

// Renders the scanned model as text for the golden file: one line for the chart, then one for each
// group, axis and name. It reads the record's blocks directly, so a chart with no groups or names
// needs no special case: its count is 0 and the null block is never touched. The text holds no
// pointers or capacities, so equal models give equal dumps whatever the allocator did. A new field
// added here changes the dump of every chart with such a line, and with it the golden file.
std::string Dump(const Oa12Chart& c) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "type=%u grouping=0x%X style=%u series=%u text=0x%X axes=%u\n", c.type,
                c.grouping, c.style, c.seriesTotal, c.textFlags, c.axisCount);
  std::string out = buf;
  const auto* g = static_cast<const Oa12ChartGroup*>(c.groups.block.pointer);
  for (uint16_t k = 0; k < c.groups.count; ++k) {
    std::snprintf(buf, sizeof buf,
                  "  group %u: type=%u grouping=0x%X style=%u shape=%u flags=0x%X axes=[", k, g[k].type,
                  g[k].grouping, g[k].style, g[k].shape, g[k].flags);
    out += buf;
    // These are indexes into the chart's axis table, not the ids from the XML; the ids appear on
    // the axis lines below. The space goes in front of every index but the first, so two axes
    // print as [0 1] and none as [].
    for (uint32_t a = 0; a < g[k].axisCount; ++a) out += (a ? " " : "") + std::to_string(g[k].axes[a]);
    std::snprintf(buf, sizeof buf, "] series=%u..%u labels=0x%X pos=0x%X bubble=0x%X/%u\n", g[k].firstSeries,
                  g[k].endSeries, g[k].labelShow, g[k].labelPosition, g[k].bubbleFlags, g[k].bubbleScale);
    out += buf;
  }
  // The second bound keeps the loop within four table entries even if axisCount were larger, so a
  // wrong count shows in the chart line and not as a read past the table.
  for (uint32_t a = 0; a < c.axisCount && a < 4; ++a) {
    const Oa12ChartAxis& x = c.axes[a];
    std::snprintf(buf, sizeof buf,
                  "  axis %u: id=%u kind=%u role=%u pos=0x%X flags=0x%X scale=0x%X ticks=%u/%u grid=0x%X "
                  "min=%g max=%g cross=%u\n",
                  a, x.id, x.kind, x.role, x.position, x.flags, x.scaleFlags, x.majorTick, x.minorTick,
                  x.gridFlags, x.minimum.value, x.maximum.value, x.crossAxis);
    out += buf;
  }
  const auto* names = static_cast<const Oa12ChartString*>(c.names.block.pointer);
  for (uint32_t k = 0; k < c.names.count; ++k) {
    out += "  name " + std::to_string(k) + ":";
    // A name without the text flag prints as a bare number and colon, which keeps it apart from an
    // empty text, printed as a pair of quotes.
    if (names[k].flags & kOa12StringText) {
      out += " \"";
      // The text field is an offset in char16_t units from the start of the string pool, and the
      // text runs to its terminating zero. The cast to char keeps just the low byte, so names in
      // these tests should stay ASCII.
      for (const char16_t* t = static_cast<const char16_t*>(c.pool.block.pointer) + names[k].text; *t; ++t)
        out += static_cast<char>(*t);
      out += "\"";
    }
    out += "\n";
  }
  return out;
}

// Builds one series with a literal name and a cache that announces two points but holds one. The
// extra elements go between the name and the values. Every series has idx and order 0, so groups
// with several series, such as the stock chart's four, can be told apart only by name and
// position.
std::string Ser(const std::string& name, const std::string& extra = "") {
  return "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>" + name + "</c:v></c:tx>" + extra +
         "<c:val><c:numRef><c:f>S!$B$2:$B$3</c:f><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v>"
         "</c:pt></c:numCache></c:numRef></c:val></c:ser>";
}

// A category axis with id 10 and a value axis with id 20, each naming the other in crossAx; the
// ids match the ones Group appends. The value axis carries a shape inside its minor gridlines and
// a rich text title, so reading it also goes through local shape and text body data that must be
// freed again.
const char kAxes[] =
    "<c:catAx><c:axId val=\"10\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
    "<c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
    "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"20\"/>"
    "<c:crosses val=\"autoZero\"/></c:catAx>"
    "<c:valAx><c:axId val=\"20\"/><c:scaling><c:logBase val=\"10\"/><c:max val=\"100\"/><c:min val=\"0\"/>"
    "</c:scaling><c:axPos val=\"l\"/><c:majorGridlines/><c:minorGridlines><c:spPr><a:ln w=\"9525\">"
    "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:minorGridlines>"
    "<c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title><c:crossAx val=\"10\"/>"
    "<c:crossBetween val=\"between\"/><c:majorUnit val=\"20\"/></c:valAx>";

// Wraps groups and axes in a whole chart part. The groups come before the axes, so a group names
// axis ids whose definitions follow later in the part. The style, plotVisOnly and the chart-space
// txPr are the same for every chart built here; cases that need other values call ChartPart
// themselves.
std::string Plot(const std::string& groups, const std::string& axes = kAxes) {
  return ChartPart("<c:style val=\"26\"/><c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:layout/>" +
                   groups + axes + "</c:plotArea><c:plotVisOnly val=\"1\"/></c:chart>"
                   "<c:txPr><a:bodyPr/><a:p/></c:txPr>");
}

// Closes the group with axis ids 10 and 20 unless told not to. Pie-like groups pass false because
// they have no axes, and the 3-D line chart passes false because it lists three ids of its own.
std::string Group(const std::string& element, const std::string& inner, bool axes = true) {
  return "<c:" + element + ">" + inner + (axes ? "<c:axId val=\"10\"/><c:axId val=\"20\"/>" : "") + "</c:" +
         element + ">";
}

TEST(ChartScan, ModelsOfEveryChartTypeGolden) {
  // Mixes switches that are on and off, showVal 1 against showPercent 0, so the dump shows whether
  // the value is read or just the element's presence.
  const std::string labels =
      "<c:dLbls><c:spPr/><c:txPr><a:bodyPr/><a:p/></c:txPr><c:dLblPos val=\"outEnd\"/><c:showVal val=\"1\"/>"
      "<c:showPercent val=\"0\"/><c:showLeaderLines/></c:dLbls>";
  // Names and order are part of the golden text, so renaming, moving or inserting a case changes
  // the file. The last case names ids 1, 2, 3 and again 1 in its first group, then 4 and 5 in the
  // second: five distinct ids, one more than the four axis lines Dump can print.
  const struct {
    const char* name;
    std::string part;
  } cases[] = {
      {"bar", Plot(Group("barChart", "<c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>" +
                                         Ser("North") + Ser("South") + labels + "<c:gapWidth val=\"150\"/>"))},
      {"column stacked", Plot(Group("barChart", "<c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>" + Ser("A") +
                                                    "<c:overlap val=\"100\"/>"))},
      {"bar 3-D percent", Plot(Group("bar3DChart", "<c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/>" +
                                                       Ser("A") + "<c:shape val=\"cylinder\"/>"))},
      {"line with markers off", Plot(Group("lineChart", "<c:grouping val=\"standard\"/>" + Ser("L") +
                                                            "<c:marker val=\"0\"/>"))},
      {"line 3-D", Plot(Group("line3DChart", "<c:grouping val=\"standard\"/>" + Ser("L") +
                                                 "<c:axId val=\"10\"/><c:axId val=\"20\"/><c:axId val=\"30\"/>", false),
                        std::string(kAxes) + "<c:serAx><c:axId val=\"30\"/><c:axPos val=\"b\"/></c:serAx>")},
      {"area", Plot(Group("areaChart", "<c:grouping val=\"standard\"/>" + Ser("Ar")))},
      {"area 3-D", Plot(Group("area3DChart", "<c:grouping val=\"standard\"/>" + Ser("Ar")))},
      {"pie", Plot(Group("pieChart", "<c:varyColors val=\"1\"/>" + Ser("P", "<c:explosion val=\"10\"/>") +
                                         "<c:firstSliceAng val=\"90\"/>", false), "")},
      {"pie 3-D", Plot(Group("pie3DChart", "<c:varyColors val=\"1\"/>" + Ser("P"), false), "")},
      {"doughnut", Plot(Group("doughnutChart", Ser("D") + "<c:holeSize val=\"50\"/>", false), "")},
      {"of-pie", Plot(Group("ofPieChart", "<c:ofPieType val=\"bar\"/>" + Ser("O") +
                                              "<c:splitType val=\"pos\"/><c:serLines/>", false), "")},
      {"scatter", Plot(Group("scatterChart", "<c:scatterStyle val=\"lineMarker\"/>" + Ser("X")),
                       "<c:valAx><c:axId val=\"10\"/><c:axPos val=\"l\"/></c:valAx>"
                       "<c:valAx><c:axId val=\"20\"/><c:axPos val=\"b\"/></c:valAx>")},
      {"bubble", Plot(Group("bubbleChart", Ser("B", "<c:bubble3D val=\"1\"/>") + "<c:bubbleScale val=\"80\"/>"
                                           "<c:showNegBubbles val=\"1\"/><c:sizeRepresents val=\"w\"/>"))},
      {"radar", Plot(Group("radarChart", "<c:radarStyle val=\"filled\"/>" + Ser("R")))},
      {"stock", Plot(Group("stockChart", Ser("Open") + Ser("High") + Ser("Low") + Ser("Close") +
                                             "<c:hiLowLines/><c:upDownBars/>"))},
      {"surface", Plot(Group("surfaceChart", "<c:wireframe val=\"1\"/>" + Ser("S")))},
      {"surface 3-D", Plot(Group("surface3DChart", Ser("S")))},
      {"combination", Plot(Group("barChart", "<c:barDir val=\"col\"/>" + Ser("Bars")) +
                           Group("lineChart", Ser("Line1") + Ser("Line2")))},
      {"no chart types", ChartPart("<c:chart><c:plotArea/></c:chart>")},
      {"style 49 and logBase 2",
       ChartPart("<c:style val=\"49\"/><c:chart><c:plotArea>" +
                 Group("barChart", Ser("A")) +
                 "<c:valAx><c:axId val=\"10\"/><c:scaling><c:logBase val=\"2\"/></c:scaling></c:valAx>"
                 "</c:plotArea></c:chart>")},
      {"a group's fourth axis id, the table's fourth kept, a fifth ignored",
       ChartPart("<c:chart><c:plotArea><c:barChart>" + Ser("A") +
                 "<c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/><c:axId val=\"1\"/></c:barChart>"
                 "<c:lineChart><c:axId val=\"4\"/><c:axId val=\"5\"/></c:lineChart></c:plotArea></c:chart>")},
  };
  std::string all;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the Frame and so destroyed after it: the balance is taken once the frame has
    // released its chart.
    HeapBalance balance;
    Frame f(c.part);
    ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
    ASSERT_NE(f.chart(), nullptr);
    // Dumped before the output walk below, so the text shows the model as the scan left it.
    all += std::string("== ") + c.name + "\n" + Dump(*f.chart());
    // The scan leaves the reader at the part's start: the walk sees it all.
    EXPECT_EQ(f.OutputAll(), 1);
    EXPECT_PAIRS_CLOSED(f.state.host);
  }
  // Compared once after the loop, as one file holds all the charts. A failed ASSERT inside the
  // loop returns from the test before this point, so a partial dump is never compared.
  EXPECT_GOLDEN(all, "tests/charts/golden/scan_models.trace",
                "The chart model the scan builds from small chart parts: per chart the type of\n"
                "the first group (11 when the groups differ), the grouping flags of the last\n"
                "group, the style, the series total, the text flags (0x1 chart-space txPr, 0x2\n"
                "plotVisOnly) and the axis count; per group its type (pie and doughnut 256),\n"
                "grouping, style, shape, flags, axis indexes, series range, label show flags and\n"
                "position, bubble flags and scale; per axis id, kind (1 value, 2 category, 3 date,\n"
                "4 series), role (+1 secondary), position, flags, scale flags, tick marks,\n"
                "gridline flags, minimum, maximum and crossing axis; the series names.");
}

// Keeps the part up to the first occurrence of the marker plus some characters of it: for
// "<c:ser>" and 4 the text ends in "<c:s", for 0 just before the tag. The marker must occur in the
// part; otherwise find gives npos, npos + 4 wraps to 3, and three characters remain.
std::string Cut(const std::string& part, const char* at, size_t more) {
  return part.substr(0, part.find(at) + more);
}

TEST(ChartScan, ElementsOutsideAGroupAndBrokenParts) {
  struct Case {
    const char* name;
    std::string part;
    uint16_t status;
  };
  // The first two parts are well-formed XML with an element in a place the scan refuses. The two
  // cut parts lose all their closing tags, yet only the cut inside a tag is an error: input that
  // ends between tags still yields a chart.
  const Case cases[] = {
      {"a series after the last group",
       ChartPart("<c:chart><c:plotArea>" + Group("barChart", Ser("A")) + Ser("B") + "</c:plotArea></c:chart>"),
       kFutChartGroupOrder},
      {"an axis id before any group", ChartPart("<c:chart><c:plotArea><c:axId val=\"1\"/></c:plotArea></c:chart>"),
       kFutChartGroupOrder},
      {"a part cut in a tag", Cut(Plot(Group("barChart", Ser("A"))), "<c:ser>", 4), 0xFF99},
      {"a part cut between tags", Cut(Plot(Group("barChart", Ser("A"))), "<c:ser>", 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Frame f(c.part);
    EXPECT_EQ(f.Read(Graphic(ChartRef())), c.status);
    // One comparison covers both directions: a failed read must leave no record on the shape, and
    // a successful one must leave one.
    EXPECT_EQ(f.shape.graphicData == nullptr, c.status != 0) << "no half-built chart";
  }
}

}  // namespace
