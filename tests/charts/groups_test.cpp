// Chart groups in the output walk: the chart type as three attributes, one
// fixture per row of the chart-type table; the record that closes each group
// (bar gaps, pie geometry, the of-pie split, stock lines) and the stock
// roles of the series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_output.h"
#include "charts/writer_fixture.h"

namespace {

using dmlreader::HeapBalance;
using writertest::Chart;
using writertest::Doc;
using writertest::Payloads;

// Builds n bare series, each with nothing but its index counting from 0, so Series(2) gives
// indexes 0 and 1 and Series(0) an empty string. A row can then vary the series count without
// bringing in points or formatting.
std::string Series(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/></c:ser>";
  return s;
}

// The chart records of the walk that type the chart and close its groups.
std::string GroupRecords(const std::string& walk) {
  std::string out;
  std::stringstream ss(walk);
  // Lines are kept in walk order, so the golden text fixes the order of the records as well as
  // their content.
  for (std::string l; std::getline(ss, l);) {
    for (int code : {1044, 1050, 1051, 1168, 1169, 1171, 1173, 1174, 1175}) {
      // The spaces on both sides make the code match as a whole field: 1044 is not found inside a
      // longer number such as 10440.
      if (l.find(" code=" + std::to_string(code) + " ") != std::string::npos) {
        // The text before the call name is cut off, so the golden file holds only the call and its
        // arguments. A matched line has to contain "Host": without it find gives npos and substr
        // throws.
        out += "  " + l.substr(l.find("Host")) + "\n";
        // One match is enough; the break keeps a line from being tested against the remaining
        // codes.
        break;
      }
    }
  }
  return out;
}

// A row of the golden tables: the name heads its section, plot is the content handed to Chart and
// before is Chart's second argument, which the rows of both tables leave empty.
struct Case {
  const char* name;
  std::string plot;
  std::string before = "";
};

// Runs each case as a document of its own and joins the results under "== name" headings in table
// order. A chart that sends none of the selected records still leaves its heading, so a missing
// record shows as an empty section.
std::string Walks(const std::vector<Case>& cases) {
  std::string golden;
  for (const Case& c : cases) {
    // Declared before the document and so destroyed after it: what the document holds has been
    // released by the time the balance goes out of scope.
    HeapBalance balance;
    Doc d(Chart(c.plot, c.before));
    // The first operand has to be a std::string, since two character pointers cannot be added.
    golden += std::string("== ") + c.name + "\n" + GroupRecords(d.Walk());
  }
  return golden;
}

// All rows are compared as one text, so adding, renaming or moving a row changes the golden file
// too. Settings left out of a row are part of the test: "of-pie of neither kind" has no ofPieType
// at all, which gives a different type from either kind.
TEST(ChartGroups, ChartTypeTableGolden) {
  const std::vector<Case> cases = {
      {"bar, vertical, clustered", "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + Series(1) + "</c:barChart>"},
      {"bar, horizontal, stacked", "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" + Series(1) + "</c:barChart>"},
      {"bar, percent stacked", "<c:barChart><c:grouping val=\"percentStacked\"/>" + Series(1) + "</c:barChart>"},
      {"bar 3-D, standard", "<c:bar3DChart><c:grouping val=\"standard\"/>" + Series(1) + "</c:bar3DChart>"},
      {"bar 3-D, clustered cones", "<c:bar3DChart><c:grouping val=\"clustered\"/>" + Series(1) + "<c:shape val=\"cone\"/></c:bar3DChart>"},
      {"bar 3-D, stacked pyramids", "<c:bar3DChart><c:grouping val=\"stacked\"/>" + Series(1) + "<c:shape val=\"pyramid\"/></c:bar3DChart>"},
      {"line, markers", "<c:lineChart><c:grouping val=\"standard\"/>" + Series(2) + "<c:marker val=\"1\"/></c:lineChart>"},
      {"line, no markers, stacked", "<c:lineChart><c:grouping val=\"stacked\"/>" + Series(2) + "<c:marker val=\"0\"/></c:lineChart>"},
      {"line 3-D", "<c:line3DChart>" + Series(1) + "</c:line3DChart>"},
      {"area, percent stacked", "<c:areaChart><c:grouping val=\"percentStacked\"/>" + Series(1) + "</c:areaChart>"},
      {"area 3-D stacked", "<c:area3DChart><c:grouping val=\"stacked\"/>" + Series(1) + "</c:area3DChart>"},
      {"pie", "<c:pieChart><c:varyColors val=\"1\"/>" + Series(1) + "<c:firstSliceAng val=\"90\"/></c:pieChart>"},
      {"pie, exploded", "<c:pieChart><c:ser><c:idx val=\"0\"/><c:explosion val=\"10\"/></c:ser></c:pieChart>"},
      {"pie 3-D", "<c:pie3DChart>" + Series(1) + "</c:pie3DChart>"},
      {"pie 3-D, exploded", "<c:pie3DChart><c:ser><c:explosion val=\"5\"/></c:ser></c:pie3DChart>"},
      {"of-pie, bar of pie", "<c:ofPieChart><c:ofPieType val=\"bar\"/>" + Series(1) + "</c:ofPieChart>"},
      {"of-pie, pie of pie", "<c:ofPieChart><c:ofPieType val=\"pie\"/>" + Series(1) + "</c:ofPieChart>"},
      {"of-pie of neither kind", "<c:ofPieChart>" + Series(1) + "</c:ofPieChart>"},
      {"doughnut", "<c:doughnutChart>" + Series(1) + "<c:holeSize val=\"50\"/></c:doughnutChart>"},
      {"doughnut, exploded", "<c:doughnutChart><c:ser><c:explosion val=\"5\"/></c:ser></c:doughnutChart>"},
      {"mixed: bar and line", "<c:barChart>" + Series(1) + "</c:barChart><c:lineChart>" + Series(1) + "</c:lineChart>"},
      {"radar, filled", "<c:radarChart><c:radarStyle val=\"filled\"/>" + Series(1) + "</c:radarChart>"},
      {"radar, markers", "<c:radarChart><c:radarStyle val=\"marker\"/>" + Series(1) + "</c:radarChart>"},
      {"radar, lines only", "<c:radarChart><c:radarStyle val=\"standard\"/>" + Series(1) + "</c:radarChart>"},
      {"surface", "<c:surfaceChart>" + Series(1) + "</c:surfaceChart>"},
      {"surface 3-D, wireframe", "<c:surface3DChart><c:wireframe val=\"1\"/>" + Series(1) + "</c:surface3DChart>"},
      {"bubble", "<c:bubbleChart><c:varyColors val=\"0\"/>" + Series(1) + "</c:bubbleChart>"},
      {"bubble, 3-D bubbles", "<c:bubbleChart>" + Series(1) + "<c:bubble3D val=\"1\"/></c:bubbleChart>"},
      {"scatter, line", "<c:scatterChart><c:scatterStyle val=\"line\"/>" + Series(1) + "</c:scatterChart>"},
      {"scatter, line and markers", "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + Series(1) + "</c:scatterChart>"},
      {"scatter, markers", "<c:scatterChart><c:scatterStyle val=\"marker\"/>" + Series(1) + "</c:scatterChart>"},
      {"scatter, smooth", "<c:scatterChart><c:scatterStyle val=\"smooth\"/>" + Series(1) + "</c:scatterChart>"},
      {"scatter, smooth and markers", "<c:scatterChart><c:scatterStyle val=\"smoothMarker\"/>" + Series(1) + "</c:scatterChart>"},
      {"scatter, none", "<c:scatterChart><c:scatterStyle val=\"none\"/>" + Series(1) + "</c:scatterChart>"},
      {"stock, 3 series", "<c:stockChart>" + Series(3) + "</c:stockChart>"},
      {"stock, 4 series", "<c:stockChart>" + Series(4) + "</c:stockChart>"},
      {"stock, 2 series", "<c:stockChart>" + Series(2) + "</c:stockChart>"},
      {"no chart group: no type", "<c:layout/>"},
  };
  EXPECT_GOLDEN(Walks(cases), "tests/charts/golden/chart_types.trace",
                "The chart-type attributes 1044, 1050, 1051 (sent at the chart's end) and the\n"
                "group records, one chart per row of the chart-type table: bar 2 (1 for\n"
                "horizontal bars) with 33/34/65/66/129/130 by grouping, 0x10002 for 3-D\n"
                "standard and the shape for 3-D; line and area 4 (markers 0x3000A, none\n"
                "0x20009, area 0x4000B); pie and doughnut 7 (17/18, exploded 2049/2050,\n"
                "of-pie 4097 with 0x2500019 bar or 0x2400018 pie, 0 of neither kind);\n"
                "mixed 11, 0, 0; radar 12, 17, 39 filled; surface 14 (always 3-D: 18), 40\n"
                "wireframe; bubble 17; scatter 22 by scatter style; stock 23, 17 and\n"
                "0x70000023 / 0x78000024 for 3 / 4 series, 0 otherwise. A chart without\n"
                "groups sends no chart type.");
}

// A wireframe surface sends its series without fill: a series' gradient is
// dropped whole, its stops with it (every block is freed, as the balance
// checks).
TEST(ChartGroups, WireframeDropsASeriesGradientWhole) {
  // Two stops, red to blue, make the gradient own a list besides itself; dropping only the outer
  // part would leave the stops allocated.
  const std::string gradient =
      "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill></c:spPr>";
  // Both values run the same series: "1" takes the path that drops the gradient, "0" the one that
  // keeps the fill, and each has to free every block.
  for (const char* wireframe : {"1", "0"}) {
    SCOPED_TRACE(wireframe);
    HeapBalance balance;
    Doc d(Chart(std::string("<c:surface3DChart><c:wireframe val=\"") + wireframe + "\"/><c:ser><c:idx val=\"0\"/>" +
                gradient + "</c:ser></c:surface3DChart>"));
    // The chart type goes out at the chart's end, so finding it shows that the walk got past the
    // series. It says nothing about the gradient, whose release is left to the balance.
    EXPECT_NE(d.Walk().find("code=1044 "), std::string::npos) << "the chart type was sent";
  }
}

TEST(ChartGroups, GroupRecordsGolden) {
  // The bar ratios follow from the formula in the golden description. Three series, overlap 0 and
  // the default gap 150 give 15000 / (300 + 0 + 150) = 33. Two series with overlap 250 cut to 100
  // and gap 600 replaced by 150 give 15000 / (0 + 100 + 150) = 60. No series, overlap -100 and gap
  // 50 make the divisor -50, so the ratio is 0. For pies, a first slice of 90 is sent as 900, 360
  // as 0, and 400 stays 4000.
  const std::vector<Case> cases = {
      {"bar: 3 series, overlap 0, gap 150: ratio 33", "<c:barChart>" + Series(3) + "</c:barChart>"},
      {"bar: overlap -100, one series, gap 0: ratio 0",
       "<c:barChart>" + Series(1) + "<c:gapWidth val=\"0\"/><c:overlap val=\"-100\"/></c:barChart>"},
      {"bar: overlap 250 clamps at 100, gap 600 gives 150",
       "<c:barChart>" + Series(2) + "<c:gapWidth val=\"600\"/><c:overlap val=\"250\"/></c:barChart>"},
      {"bar: series lines",
       "<c:barChart><c:grouping val=\"stacked\"/>" + Series(2) +
           "<c:serLines><c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF00FF\"/></a:solidFill></a:ln>"
           "</c:spPr></c:serLines></c:barChart>"},
      {"bar: no series, negative overlap: ratio 0",
       "<c:barChart><c:gapWidth val=\"50\"/><c:overlap val=\"-100\"/></c:barChart>"},
      {"two bar groups share the gap width and overlap",
       "<c:barChart>" + Series(1) + "<c:gapWidth val=\"100\"/></c:barChart><c:barChart>" + Series(1) +
           "</c:barChart>"},
      {"pie: first slice 90 in tenths",
       "<c:pieChart>" + Series(1) + "<c:firstSliceAng val=\"90\"/></c:pieChart>"},
      {"pie: first slice 360 gives 0", "<c:pieChart>" + Series(1) + "<c:firstSliceAng val=\"360\"/></c:pieChart>"},
      {"pie: first slice 400 is not reduced",
       "<c:pieChart>" + Series(1) + "<c:firstSliceAng val=\"400\"/></c:pieChart>"},
      {"doughnut: hole 75", "<c:doughnutChart>" + Series(2) + "<c:holeSize val=\"75\"/></c:doughnutChart>"},
      {"of-pie: split by value at 2.5, second pie 60, gap 600 gives 75",
       "<c:ofPieChart><c:ofPieType val=\"pie\"/>" + Series(1) +
           "<c:gapWidth val=\"600\"/><c:splitType val=\"val\"/><c:splitPos val=\"2.5\"/>"
           "<c:secondPieSize val=\"60\"/></c:ofPieChart>"},
      {"of-pie: custom split points",
       "<c:ofPieChart><c:ofPieType val=\"bar\"/>" + Series(1) +
           "<c:splitType val=\"cust\"/><c:custSplit><c:secondPiePt val=\"3\"/><c:secondPiePt val=\"5\"/>"
           "</c:custSplit></c:ofPieChart>"},
      {"of-pie: no split position: a third of the last series' points",
       "<c:ofPieChart>" + Series(1) + "<c:splitType val=\"percent\"/></c:ofPieChart>"},
      {"of-pie: 10 points, no split position: split 4",
       "<c:ofPieChart><c:ser><c:val><c:numLit><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>1</c:v></c:pt><c:pt idx=\"3\"><c:v>1</c:v></c:pt><c:pt idx=\"4\"><c:v>1</c:v></c:pt><c:pt idx=\"5\"><c:v>1</c:v></c:pt><c:pt idx=\"6\"><c:v>1</c:v></c:pt><c:pt idx=\"7\"><c:v>1</c:v></c:pt><c:pt idx=\"8\"><c:v>1</c:v></c:pt><c:pt idx=\"9\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:ofPieChart>"},
      {"stock: high-low lines of the group, once",
       "<c:stockChart>" + Series(4) +
           "<c:hiLowLines><c:spPr><a:ln w=\"3175\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"
           "</c:spPr></c:hiLowLines></c:stockChart>"},
      {"stock: default high-low lines at the group's end", "<c:stockChart>" + Series(3) + "</c:stockChart>"},
      {"settings after the last group are ignored",
       "<c:barChart>" + Series(1) + "</c:barChart><c:gapWidth val=\"10\"/><c:overlap val=\"50\"/>"
           "<c:hiLowLines/>"},
  };
  EXPECT_GOLDEN(Walks(cases), "tests/charts/golden/chart_groups.trace",
                "The record that closes each chart group: bar 1171 {ratio, overlap, 1 with\n"
                "series lines, pen, series, 0} with ratio = gap x 100 / (n x (100 - overlap) +\n"
                "overlap + gap) in 64 bits, overlap within -100..100, 0 when the divisor is\n"
                "not positive; pie 1168 {centre x, centre y, radius, first slice in tenths, 32,\n"
                "hole, fills series, values series, n, brush} over the plot rectangle {595,\n"
                "324, 7103, 4040}; of-pie 1173 {split type, position (f64 or i32), 0, kind,\n"
                "second size, gap}, custom points 1175, end 1174; stock 1169 {pen, 16, high,\n"
                "low, open, close, 0}. The of-pie split without a position is a third of the\n"
                "last series' point count, as an integer: 10 points give 4.");
}

// The role depends on a series' position within its group and on the group's size, not on its
// index in the chart.
TEST(ChartGroups, StockRolesByPositionAndGroupSize) {
  struct Case {
    uint32_t first, end;
    std::vector<uint32_t> roles;
  };
  // In the last row the group starts at series 2, so series 2 has position 0 and gets 263. Its
  // fifth series, at position 4, gets 262 like the fourth. The role of position 0 changes with the
  // size: 262, 263, 260 and 263 for one to four series.
  const Case cases[] = {
      {0, 1, {262}},
      {0, 2, {263, 262}},
      {0, 3, {260, 261, 262}},
      {0, 4, {263, 260, 261, 262}},
      {2, 7, {263, 260, 261, 262, 262}},
  };
  for (const Case& c : cases) {
    // Failures are labelled with the group's size, which differs in every row.
    SCOPED_TRACE(c.end - c.first);
    HeapBalance balance;
    charttest::SeriesContext s;
    Oa12ChartGroup group{};
    group.firstSeries = c.first;
    group.endSeries = c.end;
    Oa12Chart* chart = s.ctx.chart;
    // The group goes into a block from the library's own allocator, because the chart holds it by
    // handle and pointer. Nothing in the test frees it, so that is left to the teardown of the
    // context.
    ASSERT_EQ(FUTAllocImp(&chart->groups.block.handle, &chart->groups.block.pointer, sizeof group), 0);
    // The range has to be set before this copy; later changes to the local group would not reach
    // the chart.
    std::memcpy(chart->groups.block.pointer, &group, sizeof group);
    // One group, and that one current, so the lookup finds the range set above.
    chart->groups.count = 1;
    chart->groups.current = 0;
    // The function takes the index in the chart, hence first + p: the last row asks for series 2
    // to 6.
    for (uint32_t p = 0; p < c.roles.size(); ++p)
      EXPECT_EQ(Oa12GetChartStockRole(c.first + p, &s.ctx), c.roles[p]) << p;
  }
}

// The of-pie split without a position comes from the point count of the
// last series sent, which the chart record keeps: a fresh context (as after
// a host pause between the last series and the group's end) gives the same
// split.
TEST(ChartGroups, OfPieSplitFromTheLastSeriesPointCount) {
  struct Case {
    uint32_t points;
    int32_t split;
  };
  // The third is rounded up: 10 points give 4, 4 give 2, 3 give 1 and none give 0. The largest
  // count is exactly three times 0x55555555; adding 2 before the division in 32 bits would wrap it
  // to 1 and give 0.
  const Case cases[] = {{10, 4}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {0xFFFFFFFFu, 0x55555555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    HeapBalance balance;
    charttest::SeriesContext s;
    Oa12Chart* chart = s.ctx.chart;
    Oa12ChartGroup group{};
    // Both flags are set, of-pie and its pie kind, and no split position is given, so the split
    // has to be worked out from the point count.
    group.flags = kOa12GroupOfPie | kOa12GroupOfPiePie;
    ASSERT_EQ(FUTAllocImp(&chart->groups.block.handle, &chart->groups.block.pointer, sizeof group), 0);
    std::memcpy(chart->groups.block.pointer, &group, sizeof group);
    chart->groups.count = 1;
    // The count is put only in the chart record, while the context's own count is cleared below. A
    // split taken from the context would be 0 in every case.
    chart->lastPointCount = c.points;
    s.ctx.pointCount = 0;  // the context starts empty after a pause
    // The end tag is passed straight to the output function, so only the closing of the group
    // runs, without a document or any series before it.
    const O12TagRecord end = {kOa12NsChart, kOa12ChTagOfPieChart, kO12TagEnd, kOa12GroupChart};
    EXPECT_EQ(Oa12OutputChartGroup(&end, nullptr, &s.ctx), 0);
    // Closing the only group moves the current index to 1, equal to the number of groups.
    EXPECT_EQ(chart->groups.current, 1);
    std::string found;
    // If no 1173 record was sent, found stays empty and the prefix check below fails. The 6 skips
    // " data=", so the text starts at the payload.
    for (const std::string& l : s.state.host.lines())
      if (l.find("code=1173 ") != std::string::npos) found = writertest::Words(l.substr(l.find(" data=") + 6));
    char want[64];
    // The expected text follows the way the words are printed, small values in decimal and large
    // ones in hexadecimal: 4 gives "{0 4 0 0 1 " and the largest split "{0 0x55555555 0 0 1 ".
    std::snprintf(want, sizeof want, c.split < 65536 ? "{0 %d 0 0 1 " : "{0 0x%X 0 0 1 ", c.split);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the fields after the fifth word are not compared.
    EXPECT_EQ(found.rfind(want, 0), 0u) << found;
  }
}

// A pie on a plot rectangle that a layout made degenerate: radius 0.
TEST(ChartGroups, PieRadiusOnADegenerateFrameIsZero) {
  // The head is the start of the pie record: centre x, centre y and radius. The frame size goes to
  // Read, the layout into the plot before the pie.
  struct Case {
    const char* name;
    int32_t cx, cy;
    std::string layout;
    std::string head;
  };
  // The normal frame gives the plot rectangle {595, 324, 7103, 4040}: the centre is (595 + 7103) /
  // 2 = 3849 and (324 + 4040) / 2 = 2182, and the radius is half the shorter side, (4040 - 324) /
  // 2 = 1858. In the other two rows a side is not positive and the radius has to be 0, not
  // negative. The negative width leaves centre y at 2182, as only the horizontal layout changed.
  const Case cases[] = {
      {"zero frame", 0, 0, "", "{-471 -338 0 "},
      {"normal frame", 5486400, 3200400, "", "{3849 2182 1858 "},
      {"layout with negative size", 5486400, 3200400,
       "<c:layout><c:manualLayout><c:wMode val=\"edge\"/><c:x val=\"0.5\"/><c:w val=\"-0.5\"/></c:manualLayout></c:layout>",
       "{0 2182 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Doc d(Chart(c.layout + "<c:pieChart>" + Series(1) + "</c:pieChart>"));
    // The frame size has to be known before anything is sent, since the plot rectangle comes from
    // it; a failed read ends the test here.
    ASSERT_EQ(d.Read(c.cx, c.cy), 0);
    d.OutputAll();
    const auto pie = Payloads(writertest::WalkTrace(d.state.host), "HostPutGraphicsRecord", 1168);
    // Exactly one pie record is required before pie[0] is used.
    ASSERT_EQ(pie.size(), 1u);
    EXPECT_EQ(pie[0].rfind(c.head, 0), 0u) << pie[0];
  }
}

}  // namespace
