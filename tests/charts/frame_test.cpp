// Chart frames: the chart record hung by the graphic-data reader, the chart
// part opened once per frame, the drawing object begun from the frame
// transform, the tag-by-tag walk stopped at every host break and resumed,
// and the placement; frames whose part is missing or never opened send no
// half-open objects.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_fixture.h"
#include "common/dml_fixture.h"
#include "drawingml/state/related_parts.h"
#include "host_check.h"

namespace {

using charttest::ChartPart;
using charttest::ChartRef;
using charttest::Frame;
using charttest::Graphic;
using dmlreader::HeapBalance;

const std::string kSmallChart = ChartPart(
    "<c:chart><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/></c:barChart>"
    "</c:plotArea></c:chart>");

size_t Count(const zavhost::RecordingHost& host, const std::string& what) {
  size_t n = 0;
  for (const std::string& line : host.lines()) n += line.find(what) != std::string::npos;
  return n;
}

TEST(ChartFrame, ReadAndSentWholeGolden) {
  HeapBalance balance;
  Frame f(kSmallChart);
  ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
  EXPECT_EQ(f.shape.kind, kOa12KindChart);
  ASSERT_NE(f.chart(), nullptr);
  EXPECT_EQ(f.chart()->part, 0);
  EXPECT_EQ(f.chart()->userShapes, -1);
  EXPECT_EQ(f.chart()->textStyle, -1);
  dmltest::SetString(&f.shape.name, u"Chart 1");
  EXPECT_EQ(f.OutputAll(), 1);
  EXPECT_EQ(f.chart()->frame.x, 1440);
  EXPECT_EQ(f.chart()->frame.cy, 720);
  const int32_t plot[4] = {595, 324, 1440 - 1537, 720 - 1000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.chart()->plotRect[i], plot[i]) << i;
  EXPECT_PAIRS_CLOSED(f.state.host);
  EXPECT_GOLDEN(f.state.host.Trace(), "tests/charts/golden/frame.trace",
                "A chart frame of 1 x 0.5 inches at (1, 1) inch over a small chart part, sent\n"
                "whole: pen, line ends and brush of the frame; the chart's drawing object\n"
                "0x10000 begun with drawing kind 8, the 48-byte header {48, 0, 0, 1440, 720,\n"
                "1440, 1440, 0x10000002, 0xFFFFFF, 0, 0x2FFFFFF, 0}, the charset and the date\n"
                "base; the chart's text defaults (text style 0x10001: 10 points, no theme so\n"
                "no fonts and black); one break (code 10) after each of the part's tags; then\n"
                "break 23, the object closed, the name registered, the reference (record\n"
                "preset to -1) to the drawing (16384, 0x10000, 8), the chart image 0x10002\n"
                "with its 196-byte\n"
                "graphic object, and its placement at (1440, 1440) with the frame's extent.");
}

TEST(ChartFrame, AWalkStoppedAtAnyBreakResumesWithTheSameTrace) {
  std::string whole;
  size_t breaks = 0;
  {
    Frame f(kSmallChart);
    ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
    ASSERT_EQ(f.OutputAll(), 1);
    whole = f.state.host.Trace();
    breaks = Count(f.state.host, "HostPutBreak code=10");
  }
  ASSERT_GT(breaks, 8u);
  // The host's answers differ from run to run; the calls must not.
  auto normalise = [](std::string t) {
    for (const char* answer : {"code=10 b=0 -> 1", "code=10 b=0 -> 2"})
      for (size_t at = 0; (at = t.find(answer, at)) != std::string::npos;)
        t.replace(at, 16, "code=10 b=0 -> 0");
    return t;
  };
  struct Case {
    std::string name;
    std::vector<uint32_t> answers;
    int calls;
  };
  std::vector<Case> cases;
  for (size_t k = 0; k < breaks; ++k) {
    std::vector<uint32_t> a(breaks, 0);
    a[k] = 1;
    cases.push_back({"stop at break " + std::to_string(k), a, 2});
  }
  cases.push_back({"stop at every break", std::vector<uint32_t>(breaks, 1), int(breaks) + 1});
  cases.push_back({"answers of 2 never stop", std::vector<uint32_t>(breaks, 2), 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Frame f(kSmallChart);
    ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
    f.state.host.script.breakAnswers = c.answers;
    EXPECT_EQ(f.OutputAll(), c.calls);
    EXPECT_EQ(f.state->saved.outputFlag, kOa12OutputIdle);
    EXPECT_EQ(normalise(f.state.host.Trace()), whole);
    EXPECT_PAIRS_CLOSED(f.state.host);
  }
}

TEST(ChartFrame, NoDoneFlagMeansNoBreakCalls) {
  HeapBalance balance;
  Frame f(kSmallChart);
  ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
  f.state.host.script.breakAnswers.assign(50, 1);
  Oa12OutputShape(nullptr, &f.shape, f.state.get());
  EXPECT_EQ(Count(f.state.host, "HostPutBreak code=10"), 0u);
  EXPECT_EQ(Count(f.state.host, "HostPlaceObject"), 1u);
  EXPECT_EQ(f.state->saved.options & kOa12OptionNoChartBreaks, 0u);
  EXPECT_PAIRS_CLOSED(f.state.host);
}

// Frames that do not reach a chart part: nothing of the chart object is sent
// and no bracket is left open; the frame itself still goes out.
TEST(ChartFrame, FramesWithoutAnOpenedPartSendNoChartObject) {
  struct Case {
    const char* name;
    std::string graphic;
    bool readFails;
    int32_t parts;
  };
  const Case cases[] = {
      {"relationship absent", Graphic(ChartRef("rGone")), true, 1},
      {"chart element without id", Graphic("<c:chart/>"), false, 0},
      {"no chart element", Graphic("<c:legend/>"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Frame f(kSmallChart);
    const uint16_t s = f.Read(c.graphic);
    EXPECT_EQ(s != 0, c.readFails) << s;
    EXPECT_EQ(f.shape.kind, kOa12KindChart);
    EXPECT_EQ(f.state->partCount, c.parts);
    if (c.readFails) { EXPECT_EQ(f.shape.graphicData, nullptr) << "no half-built chart is kept"; }
    if (f.chart()) {
      EXPECT_EQ(f.chart()->part, -1);
      EXPECT_EQ(Oa12BeginChartObject(&f.shape, f.state.get(), &f.state->host), kFutBadArgument);
    }
    EXPECT_EQ(f.OutputAll(), 1);
    EXPECT_EQ(Count(f.state.host, "0xA0150000"), 0u);
    EXPECT_EQ(Count(f.state.host, "HostPlaceObject"), 0u);
    EXPECT_EQ(Count(f.state.host, "HostPutGraphicsAttribute code=275"), 1u);
    EXPECT_PAIRS_CLOSED(f.state.host);
  }
}

TEST(ChartFrame, ASecondChartElementIsPassedOver) {
  HeapBalance balance;
  Frame f(kSmallChart);
  ASSERT_EQ(f.Read(Graphic(ChartRef() + ChartRef("rGone") + ChartRef())), 0);
  EXPECT_EQ(f.state->partCount, 1);
  EXPECT_EQ(f.chart()->part, 0);
}

// A chart part that breaks off or nests wrongly: the scan of the frame read
// meets it first and the frame keeps no chart (nothing of a chart object is
// sent); where the scan gets through, the walk ends with the reader's status
// and the object is still closed and placed.
TEST(ChartFrame, ABrokenPartLeavesNoOpenObject) {
  struct Case {
    std::string part;
    bool readFails;
  };
  const Case cases[] = {
      {kSmallChart.substr(0, kSmallChart.size() / 2), true},
      {ChartPart("<c:chart><c:plotArea></c:chart>"), false},
      {"<c:chartSpace xmlns:c=\"" + std::string(charttest::kNsC) + "\"><c:chart/>", false},
      {"", false},
      {ChartPart("<c:chart><c:plotArea><c:lineChart/><c:ser/></c:plotArea></c:chart>"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    HeapBalance balance;
    Frame f(c.part);
    const uint16_t s = f.Read(Graphic(ChartRef()));
    EXPECT_EQ(s != 0, c.readFails) << s;
    EXPECT_EQ(f.OutputAll(), 1);
    EXPECT_EQ(Count(f.state.host, "HostPlaceObject"), c.readFails ? 0u : 1u);
    EXPECT_PAIRS_CLOSED(f.state.host);
  }
}

TEST(ChartFrame, ManyFramesOverOnePartShareItsReader) {
  HeapBalance balance;
  Frame f(kSmallChart);
  ASSERT_EQ(f.Read(Graphic(ChartRef())), 0);
  Oa12Shape second{};
  second.xfrm = f.shape.xfrm;
  {
    dmlreader::Reader reader(Graphic(ChartRef()));
    ASSERT_NE(reader.Enter("graphic", f.state.get()).identity, 0u);
    ASSERT_EQ(Oa12ParseGRAPHIC(reader.get(), &second, f.state.get()), 0);
  }
  ASSERT_EQ(f.state->partCount, 2);
  EXPECT_EQ(Oa12PartReader(Oa12PartAt(f.state.get(), 0)),
            Oa12PartReader(Oa12PartAt(f.state.get(), 1)));
  // Both stopped half-way in turn, then both finished: each walk keeps its
  // own position on the shared reader.
  f.state.host.script.breakAnswers = {0, 0, 1, 0, 1};
  uint32_t done1 = 0, done2 = 0;
  Oa12OutputShape(&done1, &f.shape, f.state.get());
  EXPECT_EQ(done1, 0u);
  f.state->saved.outputFlag = kOa12OutputIdle;  // the filter saved the first frame aside
  Oa12OutputShape(&done2, &second, f.state.get());
  EXPECT_EQ(done2, 0u);
  Oa12OutputShape(&done2, &second, f.state.get());
  EXPECT_EQ(done2, 1u);
  f.state->saved.outputFlag = kOa12OutputStopped;
  Oa12OutputShape(&done1, &f.shape, f.state.get());
  EXPECT_EQ(done1, 1u);
  const size_t tags = Count(f.state.host, "HostPutBreak code=10");
  EXPECT_EQ(tags % 2, 0u);
  EXPECT_EQ(Count(f.state.host, "HostPlaceObject"), 2u);
  Oa12DestroyShape(&second);
}

}  // namespace
