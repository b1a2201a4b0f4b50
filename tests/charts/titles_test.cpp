// Chart and axis titles and the legend, each driven on its start tag in a
// small chart part whose model the scan built: rich text, references,
// series names and default captions; legend positions, entries, styles and
// overlay; the chart whose third series alone has a name.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_text.h"
#include "charts/text_fixture.h"
#include "heap.h"
#include "host_check.h"

namespace {

using charttest::TextChart;
using dmlreader::HeapBalance;

// A series, named when name is not empty.
std::string Ser(int idx, const std::string& name = "") {
  // An unnamed series has no c:tx at all, rather than an empty one. The name goes into the XML
  // unescaped, so it must not contain markup characters.
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/>" +
         (name.empty() ? "" : "<c:tx><c:v>" + name + "</c:v></c:tx>") + "</c:ser>";
}

// A chart: before the plot area (a title), a group of type element with
// series, a category and a value axis (with axis titles), after it (a
// legend).
std::string Chart(const std::string& before, const std::string& type, const std::string& series,
                  const std::string& catTitle = "", const std::string& valTitle = "",
                  const std::string& after = "") {
  // The elements placed after each slot matter to the tests: autoTitleDeleted follows the chart
  // title, delete follows an axis title and plotVisOnly follows the legend, and these are the tags
  // expected once a routine has read its element to the end. Both axes are written for every type,
  // a pie included.
  return "<c:chart>" + before + "<c:autoTitleDeleted val=\"0\"/><c:plotArea><c:" + type + ">" + series +
         "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:" + type + "><c:catAx><c:axId val=\"1\"/>" + catTitle +
         "<c:delete val=\"0\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/>" + valTitle +
         "<c:delete val=\"0\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>" + after +
         "<c:plotVisOnly val=\"1\"/></c:chart>";
}

// The first paragraph states neither size, weight nor alignment, so it shows the defaults; the
// second overrides them all and adds a colour. Sizes are in hundredths of a point, so 1200 is 12
// points, and the rotation is in 60000ths of a degree, so -5400000 is -90 degrees.
const std::string kRichChartTitle =
    "<c:title><c:tx><c:rich><a:bodyPr rot=\"-5400000\"/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Sales</a:t>"
    "</a:r></a:p><a:p><a:pPr algn=\"l\"><a:defRPr b=\"0\"/></a:pPr><a:r><a:rPr sz=\"1200\"><a:solidFill>"
    "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr><a:t>2024</a:t></a:r></a:p></c:rich></c:tx>"
    "<c:overlay val=\"0\"/></c:title>";
// The run has no size, so that the trace shows which default an axis title falls back to.
const std::string kRichAxisTitle =
    "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\" i=\"1\"/><a:t>Euro</a:t></a:r></a:p>"
    "</c:rich></c:tx></c:title>";
// The text to be sent is the cached string in the part; the formula only names the cell.
const std::string kReferenceTitle =
    "<c:title><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\">"
    "<c:v>From a cell</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>";
// There is formatting but no c:tx, so the caption has to come from the fallback while the style
// comes from txPr. On the 7200 x 4320 frame the layout puts the title at x = 0.25 * 7200 = 1800
// and y = 0.1 * 4320 = 432. The line width of 12700 EMU is one point.
const std::string kFormattedTitle =
    "<c:title><c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.25\"/>"
    "<c:y val=\"0.1\"/></c:manualLayout></c:layout><c:overlay val=\"0\"/><c:spPr><a:solidFill>"
    "<a:srgbClr val=\"00FF00\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
    "</a:solidFill></a:ln></c:spPr><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"2000\" b=\"0\"/>"
    "</a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr></c:title>";

// Each case builds its own chart, sends one title and appends the calls to a common trace, which
// is compared once at the end. The order of the cases is therefore part of the golden file.
TEST(ChartTitle, TitlesGolden) {
  struct Case {
    const char* name;
    std::string body;
    // The category axis has role 0 and so kind 2, the value axis role 2 and so kind 4.
    uint32_t kind;     // 0 chart title, else axis role + 2
    uint32_t next;     // the tag that follows the title
  };
  const uint32_t kAfterChartTitle = kOa12ChTagAutoTitleDeleted, kAfterAxisTitle = kOa12ChTagDelete;
  // The cases without text pin down the choice of caption. A single name in the chart is used even
  // when it belongs to the third of three series; with two names a bar chart takes the default
  // caption, but a pie takes the first name.
  const Case cases[] = {
      {"rich chart title: centred first paragraph, bold, the chart's colour; the second left, "
       "not bold, red, 12 points",
       Chart(kRichChartTitle, "barChart", Ser(0, "A") + Ser(1, "B")), 0, kAfterChartTitle},
      {"rich value-axis title (kind 4): italic, the chart's size and colour",
       Chart("", "barChart", Ser(0), "", kRichAxisTitle), 4, kAfterAxisTitle},
      {"chart title from a cell reference: its first string", Chart(kReferenceTitle, "barChart", Ser(0)),
       0, kAfterChartTitle},
      {"no text in a chart of one named series: that name", Chart("<c:title/>", "lineChart", Ser(0, "Only")),
       0, kAfterChartTitle},
      {"no text in a bar chart of two named series: \"Chart Title\"",
       Chart("<c:title/>", "barChart", Ser(0, "A") + Ser(1, "B")), 0, kAfterChartTitle},
      {"no text in a pie of two named series: the first name",
       Chart("<c:title><c:overlay val=\"1\"/></c:title>", "pieChart", Ser(0, "P") + Ser(1, "Q")), 0,
       kAfterChartTitle},
      {"no text, category-axis title (kind 2): \"Axis Title\"",
       Chart("", "barChart", Ser(0, "A"), "<c:title/>"), 2, kAfterAxisTitle},
      {"20 points not bold from txPr, green fill, blue 1-point border, manual layout at (0.25, 0.1) of "
       "7200 x 4320",
       Chart(kFormattedTitle, "barChart", Ser(0) + Ser(1)), 0, kAfterChartTitle},
      {"three series, only the third named: the one name is the third's",
       Chart("<c:title/>", "barChart", Ser(0) + Ser(1) + Ser(2, "Third")), 0, kAfterChartTitle},
  };
  std::string trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the chart so that it is destroyed after it, when the chart's destructor has
    // already freed the context.
    HeapBalance balance;
    TextChart t(c.body);
    ASSERT_EQ(t.status, 0);
    // The defaults have to be sent before the title, and the calls they make are cleared, so the
    // trace starts with the title's own.
    t.Defaults();
    // SendAt stops at the first title in the part. That is the right one for the axis cases as
    // well, because their charts have no chart title in front of it.
    EXPECT_EQ(t.SendAt(kOa12ChTagTitle, [&](const O12TagRecord* title) {
      return Oa12OutputChartTitle(c.kind, title, t.reader, &t.ctx);
    }), 0);
    EXPECT_EQ(t.Next(), c.next) << "the title is read to its end tag";
    trace += t.Traced(c.name);
  }
  EXPECT_GOLDEN(trace, "tests/charts/golden/titles.trace",
                "Chart and axis titles, each after the chart's text defaults (style 0x10004,\n"
                "10 points, tx1 0x112233): the title's text style (bold; a chart title at 12\n"
                "points = 240 twips), record 1120 (kind, layout rectangle, four borders,\n"
                "brush, fill colour or 0, 0, layout flags), the text and record 1121. Rich\n"
                "text goes paragraph by paragraph in one text block, each paragraph after\n"
                "its style and followed by a paragraph break (1); a chart title's run without\n"
                "a size keeps the text body's default (18 points, 360 twips), an axis title's\n"
                "takes the chart's. Without text: the reference's first string, a series name\n"
                "(a text block of the name's strings) or the default caption.");
}

// The data of a graphics attribute's first line with this code, or "".
std::string AttributeData(const zavhost::RecordingHost& host, uint32_t code) {
  // The space after the number keeps a code from matching a longer one that starts with the same
  // digits, as 106 would match 1060.
  const std::string key = "HostPutGraphicsAttribute code=" + std::to_string(code) + " ";
  for (const std::string& l : host.lines()) {
    if (l.find(key) == std::string::npos) continue;
    const size_t at = l.find("data=");
    return at == std::string::npos ? "" : l.substr(at + 5);
  }
  // An attribute that was not sent gives an empty string, which equals none of the expected
  // values, so a missing attribute fails the comparison.
  return "";
}

// Left and right share one orientation, top and bottom the other. A legend without a position and
// one at tr both come out exactly like r.
TEST(ChartLegend, PositionsAndOrientation) {
  struct Case {
    const char* pos;
    const char* position;     // attribute 1062
    const char* orientation;  // attribute 1060
  };
  const Case cases[] = {
      {"<c:legendPos val=\"l\"/>", "02000000", "01000000"}, {"<c:legendPos val=\"r\"/>", "04000000", "01000000"},
      {"<c:legendPos val=\"t\"/>", "08000000", "02000000"}, {"<c:legendPos val=\"b\"/>", "10000000", "02000000"},
      {"", "04000000", "01000000"},                          {"<c:legendPos val=\"tr\"/>", "04000000", "01000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    HeapBalance balance;
    TextChart t(Chart("", "barChart", Ser(0), "", "", std::string("<c:legend>") + c.pos + "</c:legend>"));
    ASSERT_EQ(t.status, 0);
    t.Defaults();
    EXPECT_EQ(t.SendLegend(), 0);
    EXPECT_EQ(t.Next(), static_cast<uint32_t>(kOa12ChTagPlotVisOnly));
    EXPECT_EQ(AttributeData(t.host(), kOa12ChartAttrLegendPos), c.position);
    EXPECT_EQ(AttributeData(t.host(), kOa12ChartAttrLegendOrient), c.orientation);
  }
}

const std::string kEntryText16 =
    "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1600\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
// This size is used for the entry that is to be dropped, so a 9-point style in the trace would
// mean that it was not.
const std::string kEntryText9 =
    "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
const std::string kLegendText =
    "<c:txPr><a:bodyPr/><a:p><a:pPr algn=\"r\"><a:defRPr sz=\"1000\" i=\"1\"/></a:pPr></a:p></c:txPr>";

TEST(ChartLegend, EntriesGolden) {
  struct Case {
    const char* name;
    std::string body;
    // Unused places are null and are skipped when the labels are registered.
    const char16_t* labels[3];  // category labels registered as the series output would
    bool vary;                  // the walk's varyColors (the scan does not read it)
  };
  // The entries stand before the legend's own txPr, so their styles are met first and the legend's
  // must not replace the one of entry 1. Index 5 lies outside the three series. On the 7200 x 4320
  // frame the layout is x = 5040, y = 864, width 1800 and height 2160.
  const std::string fullLegend =
      "<c:legend><c:legendPos val=\"t\"/><c:legendEntry><c:idx val=\"1\"/>" + kEntryText16 +
      "</c:legendEntry><c:legendEntry><c:idx val=\"5\"/>" + kEntryText9 +
      "</c:legendEntry><c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
      "<c:x val=\"0.7\"/><c:y val=\"0.2\"/><c:w val=\"0.25\"/><c:h val=\"0.5\"/></c:manualLayout></c:layout>"
      "<c:overlay val=\"1\"/><c:spPr><a:noFill/></c:spPr>" + kLegendText + "</c:legend>";
  const Case cases[] = {
      {"three series, only the third named; entry 1 at 16 points, entry 5 of 3 dropped, the legend's "
       "style (right, italic, 10 points) for entries 0 and 2; top, so horizontal; manual layout",
       Chart("", "barChart", Ser(0) + Ser(1) + Ser(2, "Third"), "", "", fullLegend), {}, false},
      {"a pie: one entry per category label, each in the chart's style",
       Chart("", "pieChart", Ser(0, "P"), "", "", "<c:legend/>"), {u"North", u"South", u"East"}, false},
      {"a scatter chart that varies colours by point: by category too",
       Chart("", "scatterChart", Ser(0, "S"), "", "", "<c:legend><c:legendPos val=\"b\"/></c:legend>"),
       {u"x1", u"x2", nullptr}, true},
      {"a surface chart: the frame of the legend, no entries",
       Chart("", "surfaceChart", Ser(0, "Z") + Ser(1), "", "", "<c:legend/>"), {}, false},
  };
  std::string trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    TextChart t(c.body);
    ASSERT_EQ(t.status, 0);
    t.Defaults();
    // The flag is set on the first group of the model, which exists only once the constructor has
    // read the chart, and it must be set before the legend is sent, since it decides between
    // entries by series and by category.
    if (c.vary) static_cast<Oa12ChartGroup*>(t.chart()->groups.block.pointer)->flags |= kOa12GroupVaryColors;
    // The labels go into the chart context, where the legend finds its category entries, so they
    // too must be there before it is sent.
    for (const char16_t* label : c.labels)
      if (label) Oa12AddChartStringLabel(label, &t.ctx);
    EXPECT_EQ(t.SendLegend(), 0);
    EXPECT_EQ(t.Next(), static_cast<uint32_t>(kOa12ChTagPlotVisOnly));
    trace += t.Traced(c.name);
  }
  EXPECT_GOLDEN(trace, "tests/charts/golden/legend.trace",
                "Legends, each after the chart's text defaults (style 0x10004): the text\n"
                "styles of the entries and the legend as their txPr are met, record 1056,\n"
                "position (1062), orientation (1060), the 116-byte frame (1058: layout\n"
                "rectangle in twips of 7200 x 4320, borders, brush, fill colour, kind 1), the\n"
                "layout flags (1059), then the entries: by series the series total (1061)\n"
                "and one text block per series, its own name or \"Series\" and its number;\n"
                "by category one label per category; record 1057.");
}

// Three charts that differ only in the overlay element (absent, 1 and 0) must give the same calls;
// the one without it is the reference.
TEST(ChartLegend, OverlayChangesNothing) {
  std::string traces[3];
  const char* overlays[3] = {"", "<c:overlay val=\"1\"/>", "<c:overlay val=\"0\"/>"};
  for (int i = 0; i < 3; ++i) {
    HeapBalance balance;
    TextChart t(Chart("", "barChart", Ser(0, "A") + Ser(1), "", "",
                      std::string("<c:legend><c:legendPos val=\"l\"/>") + overlays[i] + "</c:legend>"));
    t.Defaults();
    EXPECT_EQ(t.SendLegend(), 0);
    traces[i] = t.host().Trace();
  }
  EXPECT_EQ(traces[1], traces[0]);
  EXPECT_EQ(traces[2], traces[0]);
}

// A chart sends one legend: the later legend elements are passed over
// whole, else 40 legends of a 40-series chart would send 1600 series names.
TEST(ChartLegend, OnlyTheFirstLegendIsSent) {
  HeapBalance balance;
  const int kCount = 40;
  std::string series, legends;
  for (int i = 0; i < kCount; ++i) series += Ser(i, "S" + std::to_string(i));
  for (int i = 0; i < kCount; ++i) legends += "<c:legend><c:legendPos val=\"l\"/></c:legend>";
  TextChart t(Chart("", "barChart", series, "", "", legends));
  ASSERT_EQ(t.status, 0);
  t.Defaults();
  EXPECT_EQ(t.SendLegend(), 0);
  // Code 1024 is counted as one record per series name, so a single legend gives 40.
  int names = 0;
  for (const std::string& l : t.host().lines())
    if (l.find("HostPutGraphicsRecord code=1024 ") != std::string::npos) ++names;
  EXPECT_EQ(names, kCount) << "the first legend names every series";
  // Cleared so that the final check sees only what the 39 later legends send.
  t.host().Clear();
  // Find counts from 0, so k = 1 is the second legend. It restarts from the beginning of the part
  // each time, while the chart and context stay the same throughout.
  for (int k = 1; k < kCount; ++k) {
    const O12TagRecord legend = t.Find(kOa12ChTagLegend, k);
    ASSERT_NE(legend.id, 0u);
    EXPECT_EQ(Oa12OutputChartLegend(&legend, t.reader, &t.ctx), 0);
    // A legend that is passed over still has to be read to its end tag, or the caller would go on
    // inside it. After legends 1 to 38 the next tag is another legend, after the 39th it is
    // plotVisOnly.
    EXPECT_EQ(t.Next(), static_cast<uint32_t>(k + 1 < kCount ? kOa12ChTagLegend : kOa12ChTagPlotVisOnly))
        << "legend " << k << " is read to its end";
  }
  EXPECT_TRUE(t.host().lines().empty());
}

// Out of memory for the entries' styles: the legend is passed over whole and
// nothing of it is sent.
TEST(ChartLegend, NoRoomForTheEntryStyles) {
  HeapBalance balance;
  TextChart t(Chart("", "barChart", Ser(0) + Ser(1), "", "", "<c:legend>" + kLegendText + "</c:legend>"));
  t.Defaults();
  // The legend is found before the failure is armed, so that the failing allocation falls in the
  // legend routine and not in the search for its tag.
  const O12TagRecord legend = t.Find(kOa12ChTagLegend);
  HeapTestFailAt(1);
  EXPECT_EQ(Oa12OutputChartLegend(&legend, t.reader, &t.ctx), kFutNoMemoryStack);
  // Switched off before reading on, so that the next tag is read under normal conditions.
  HeapTestFailAt(0);
  // The failure must still leave the reader behind the whole legend, including its nested txPr, so
  // that the walk can continue with the element after it.
  EXPECT_EQ(t.Next(), static_cast<uint32_t>(kOa12ChTagPlotVisOnly));
  EXPECT_TRUE(t.host().lines().empty());
}

}  // namespace
