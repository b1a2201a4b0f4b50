// Series blocks: every ser of a chart part walked as the output pass walks
// it (the chart model scanned first), for each chart group kind, with the
// data labels of every road, series names by series, the two extra series of
// pie groups, and an allocation failure inside a series that still closes
// the series block.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_fixture.h"
#include "charts/chart_internal.h"
#include "charts/chart_series.h"
#include "heap.h"
#include "host_check.h"

namespace {

using charttest::ChartPart;
using charttest::ChartRef;
using charttest::Frame;
using charttest::Graphic;
using dmlreader::HeapBalance;

bool IsChartType(uint32_t id) {
  // An id that is not in this table does not advance the current group in WalkSeries, so a new
  // chart kind has to be added here or the series of later groups would be matched with the wrong
  // group.
  static const uint32_t kTypes[] = {kOa12ChTagBarChart,   kOa12ChTagBar3DChart,   kOa12ChTagLineChart,
                                    kOa12ChTagLine3DChart, kOa12ChTagAreaChart,   kOa12ChTagArea3DChart,
                                    kOa12ChTagPieChart,   kOa12ChTagPie3DChart,   kOa12ChTagOfPieChart,
                                    kOa12ChTagDoughnutChart, kOa12ChTagRadarChart, kOa12ChTagScatterChart,
                                    kOa12ChTagBubbleChart, kOa12ChTagStockChart, kOa12ChTagSurfaceChart,
                                    kOa12ChTagSurface3DChart};
  for (uint32_t t : kTypes)
    if (t == id) return true;
  return false;
}

// Walks the chart part: each ser through the series output, each chart
// group's end advancing the current group. The status of the first series
// that failed.
uint16_t WalkSeries(Frame& f) {
  Oa12Chart* chart = f.chart();
  Oa12ChartCtx ctx;
  Oa12InitChartCtx(&ctx, f.state.get(), &f.shape, chart);
  UTXMLREADER* reader = Oa12ChartReader(&ctx);
  if (!reader) return 0xEEEE;
  // Reading the part may have left other values here, so the walk goes back to the saved position
  // and starts the group index, the series number and the flags from 0. The first ser is then
  // taken as the first series of group 0.
  UTXMLRestoreStateInfo(reader, &chart->position);
  chart->groups.current = 0;
  chart->seriesNumber = 0;
  chart->flags = 0;
  uint16_t s = 0;
  for (;;) {
    O12TagRecord t;
    // A non-zero reader status is the normal end of the walk and is not passed on; the result
    // stays 0 unless a series reported something else.
    if (Oa12NextChartTag(reader, &t)) break;
    if (t.group != kOa12GroupChart) continue;
    if (t.id == kOa12ChTagSer && !(t.flags & kO12TagEnd)) {
      s = Oa12OutputChartSeries(&t, reader, &ctx);
      if (s) break;
    } else if (IsChartType(t.id) && (t.flags & kO12TagEnd)) {
      // The index moves on at the end tag, so a series is sent while current still names the group
      // around it: in a part with two groups the series of the first see 0 and those of the second
      // see 1.
      ++chart->groups.current;
    }
  }
  // A failing series only leaves the loop, so the reader is put back and the context freed on that
  // path too.
  UTXMLRestoreStateInfo(reader, &chart->position);
  Oa12FreeChartCtx(&ctx);
  return s;
}

std::string Pts(const char* element, std::initializer_list<const char*> values, bool num = true) {
  // Indexes count up from 0 without gaps. With num false the same points go into a strRef and
  // strCache instead, as kCat uses it: A, B and C at idx 0, 1 and 2.
  std::string out = std::string("<c:") + element + ">" + (num ? "<c:numRef><c:numCache>" : "<c:strRef><c:strCache>");
  int i = 0;
  for (const char* v : values) out += "<c:pt idx=\"" + std::to_string(i++) + "\"><c:v>" + v + "</c:v></c:pt>";
  return out + (num ? "</c:numCache></c:numRef>" : "</c:strCache></c:strRef>") + "</c:" + element + ">";
}
const std::string kCat = Pts("cat", {"A", "B", "C"}, false);
std::string Name(const char* text) {
  return std::string("<c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>") + text + "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
}
const std::string kSolid = "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>";
std::string Chart(const std::string& plot) {
  return ChartPart("<c:chart><c:plotArea>" + plot + "</c:plotArea></c:chart>");
}

struct Case {
  const char* name;
  std::string part;
};

// The order matters: AllocationFailureStillClosesTheSeries takes entry 9, the per point labels
// case, by its index, and the golden text follows the table from top to bottom. The strings used
// here have to be defined above the table, since these objects are built at start-up in the order
// of their definitions.
const Case kCases[] = {
    {"bar: axes, type 1, name, fill defaults and series format, values, categories",
     Chart("<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + Name("Sales") +
           kSolid + kCat + Pts("val", {"1", "2", "3"}) + "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx>")},
    {"line with markers: marker size 5 is 100 twips, symbol auto takes the default cycle",
     Chart("<c:lineChart><c:ser><c:idx val=\"0\"/><c:marker><c:symbol val=\"auto\"/><c:size val=\"5\"/></c:marker>" +
           kCat + Pts("val", {"1", "2", "3"}) + "</c:ser><c:ser><c:idx val=\"1\"/><c:marker><c:symbol "
           "val=\"square\"/></c:marker>" + Pts("val", {"4", "5"}) + "</c:ser></c:lineChart>")},
    {"pie with exploded points: one series block, then the point-fills and point-values series",
     Chart("<c:pieChart><c:varyColors val=\"1\"/><c:ser><c:idx val=\"0\"/><c:explosion val=\"5\"/>"
           "<c:dPt><c:idx val=\"1\"/><c:explosion val=\"20\"/>" + kSolid + "</c:dPt>" + kCat +
           Pts("val", {"1", "2", "3", "4"}) + "</c:ser></c:pieChart>")},
    {"of-pie: five fills for four points, the fifth into the extra point brush",
     Chart("<c:ofPieChart><c:ofPieType val=\"bar\"/><c:ser><c:idx val=\"0\"/>" + kCat +
           Pts("val", {"1", "2", "3", "4"}) + "</c:ser></c:ofPieChart>")},
    {"bubble: record 1172 with vary colours and bubble3D, sizes after the y values",
     Chart("<c:bubbleChart><c:varyColors val=\"1\"/><c:ser><c:idx val=\"0\"/>" + Pts("xVal", {"1", "2"}) +
           Pts("yVal", {"3", "4"}) + Pts("bubbleSize", {"5", "6"}) + "<c:bubble3D val=\"1\"/></c:ser>"
           "<c:bubbleScale val=\"50\"/></c:bubbleChart>")},
    {"scatter: x values as categories, y values, line and marker defaults",
     Chart("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/>" +
           Pts("xVal", {"0.5", "1.5"}) + Pts("yVal", {"7", "8"}) + "</c:ser></c:scatterChart>")},
    {"three series, only the third named: the first and second send special 13, the third its name",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/>" + Pts("val", {"1"}) + "</c:ser><c:ser><c:idx val=\"1\"/>" +
           Pts("val", {"2"}) + "</c:ser><c:ser><c:idx val=\"2\"/>" + Name("Third") + Pts("val", {"3"}) +
           "</c:ser></c:barChart>")},
    {"labels from the chart group: show value taken over, the group's position added",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/>" + Pts("val", {"1", "2"}) + "</c:ser><c:dLbls>"
           "<c:dLblPos val=\"outEnd\"/><c:showVal val=\"1\"/></c:dLbls></c:barChart>")},
    {"series labels: show category name and a number format",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/><c:dLbls><c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>"
           "<c:showCatName val=\"1\"/></c:dLbls>" + Pts("val", {"1", "2"}) + "</c:ser></c:barChart>")},
    {"per point labels: rich text for point 0, text properties for point 1, a plain shown label for point 2",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/><c:dLbls><c:dLbl><c:idx val=\"0\"/><c:tx><c:rich><a:bodyPr/>"
           "<a:p><a:r><a:t>Top</a:t></a:r></a:p></c:rich></c:tx><c:showVal val=\"1\"/></c:dLbl><c:dLbl>"
           "<c:idx val=\"1\"/><c:txPr><a:bodyPr rot=\"-5400000\"/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr>"
           "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr><c:showVal val=\"1\"/></c:dLbl><c:dLbl><c:idx val=\"2\"/>"
           "<c:dLblPos val=\"ctr\"/><c:showVal val=\"1\"/></c:dLbl><c:showVal val=\"1\"/></c:dLbls>" +
           Pts("val", {"1", "2", "3", "4"}) + "</c:ser></c:barChart>")},
    {"label text from references: each label sends its own first string (the second label's, not the "
     "second entry)",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/><c:dLbls><c:dLbl><c:idx val=\"0\"/><c:tx><c:strRef><c:f>S!A1"
           "</c:f><c:strCache><c:pt idx=\"0\"><c:v>one</c:v></c:pt><c:pt idx=\"1\"><c:v>extra</c:v></c:pt>"
           "</c:strCache></c:strRef></c:tx></c:dLbl><c:dLbl><c:idx val=\"1\"/><c:tx><c:strRef><c:strCache>"
           "<c:pt idx=\"0\"><c:v>two</c:v></c:pt></c:strCache></c:strRef></c:tx></c:dLbl></c:dLbls>" +
           Pts("val", {"1", "2"}) + "</c:ser></c:barChart>")},
    {"deleted labels: the group's show flags are dropped, no label attributes",
     Chart("<c:barChart><c:ser><c:idx val=\"0\"/><c:dLbls><c:delete val=\"1\"/></c:dLbls>" +
           Pts("val", {"1"}) + "</c:ser><c:dLbls><c:showVal val=\"1\"/></c:dLbls></c:barChart>")},
};

TEST(ChartSeries, SeriesBlocksGolden) {
  std::string golden;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    std::string trace;
    {
      // The frame lives in a block of its own so that it is torn down before balance ends, and the
      // trace is copied out while the host still exists.
      Frame f(c.part);
      ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
      // Read has to come first because it fills the chart model that WalkSeries uses. What it sent
      // to the host is cleared, which leaves only the calls of the walk in the golden text.
      f.state.host.Clear();
      EXPECT_EQ(WalkSeries(f), 0);
      EXPECT_PAIRS_CLOSED(f.state.host);
      trace = f.state.host.Trace();
    }
    golden += std::string("== ") + c.name + "\n" + trace;
  }
  EXPECT_GOLDEN(golden, "tests/charts/golden/series_blocks.trace",
                "Series blocks of the output walk, case by case (the walk starts without the\n"
                "chart's text defaults, so the chart's default text style is -1; label text\n"
                "styles, area formats and the categories' default texts are the real ones).\n"
                "1136 opens a series (its number), 1148/1149 the values as they are met, then\n"
                "axes 1152/1142, group type 1138 and grouping 1139, bubbles 1172, the name\n"
                "1134/1135, pen 1146, brush 1147, darker brushes 1159/1160 and marker 1141,\n"
                "the label settings (1162 style, 1167 rotation, 1164 format, 1143 show flags,\n"
                "1150..1151 one block per point, 1144/1145 their area), 1137, and the data\n"
                "sheet 1153..1154. Pie groups add the point-fills series (type 258) and the\n"
                "point-values series (type 257) once per chart.");
}

// A failed allocation anywhere inside a series never leaves a block open:
// the series still ends with 1137 and its data sheet, and nothing leaks.
TEST(ChartSeries, AllocationFailureStillClosesTheSeries) {
  // This is the per point labels case, whose rich text, text properties and plain label take the
  // walk through several kinds of label data.
  const std::string part = kCases[9].part;
  uint64_t allocations = 0;
  {
    Frame f(part);
    ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
    // The counter is taken after Read and again after the walk, so only the walk's own allocations
    // are in the difference. The same number then bounds the failure loop below.
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(WalkSeries(f), 0);
    allocations = HeapTestCount() - before;
  }
  // With a count of 0 the loop would run no round and the test would pass without having tried a
  // failure.
  ASSERT_GT(allocations, 5u);
  for (uint64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    HeapBalance balance;
    Frame f(part);
    ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
    f.state.host.Clear();
    // The failure is armed after Read, so it is aimed at the walk: n = 1 is meant for its first
    // allocation and n = allocations for its last. A fresh frame each round keeps one failure from
    // affecting the next.
    HeapTestFailAt(n);
    // The status is not checked, since this test does not depend on whether a failed allocation is
    // reported; what has to hold either way is the closing of the blocks.
    WalkSeries(f);
    // Zero disarms the failure before the frame is torn down and before the next round calls Read,
    // which has to succeed.
    HeapTestFailAt(0);
    EXPECT_PAIRS_CLOSED(f.state.host);
    const std::string t = f.state.host.Trace();
    EXPECT_NE(t.find("code=1137"), std::string::npos);
    EXPECT_NE(t.find("code=1154"), std::string::npos);
  }
}

// A part of many small dPt and dLbl elements keeps only the capped number
// of entries (each holds kilobytes), and still sends one label per point.
TEST(ChartSeries, ManyPointAndLabelElementsAreCapped) {
  HeapBalance balance;
  std::string dpts, dlbls, vals;
  for (int i = 0; i < 5000; ++i) {
    // Point, label and value share the index i, so each of the 5000 values has a dPt and a dLbl
    // that name it.
    const std::string idx = "<c:idx val=\"" + std::to_string(i) + "\"/>";
    dpts += "<c:dPt>" + idx + "</c:dPt>";
    dlbls += "<c:dLbl>" + idx + "<c:showVal val=\"1\"/></c:dLbl>";
    vals += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>1</c:v></c:pt>";
  }
  Frame f(Chart("<c:barChart><c:ser><c:idx val=\"0\"/>" + dpts + "<c:dLbls>" + dlbls + "</c:dLbls><c:val><c:numLit>" +
                vals + "</c:numLit></c:val></c:ser></c:barChart>"));
  ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
  f.state.host.Clear();
  ASSERT_EQ(WalkSeries(f), 0);
  size_t shown = 0;
  // The comparison adds 1 for a line that holds this exact attribute record and 0 otherwise. The
  // total has to be the cap and not the 5000 labels that the part holds.
  for (const std::string& l : f.state.host.lines()) shown += l.find("code=1130 size=4 data=00000100") != std::string::npos;
  EXPECT_EQ(shown, kOa12ChartMaxDataLabels);
  EXPECT_PAIRS_CLOSED(f.state.host);
}

}  // namespace
