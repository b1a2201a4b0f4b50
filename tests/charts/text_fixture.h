// text_fixture.h: a chart frame read (and its chart part scanned) over a
// state with a small theme and colour map, and a chart context over it, for
// driving the chart text routines directly: the chart part's reader is set
// on the start tag of an element (the title or legend) and the routine
// entered there, as the output walk enters it.
#ifndef ZAV_TESTS_CHARTS_TEXT_FIXTURE_H
#define ZAV_TESTS_CHARTS_TEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "charts/chart_fixture.h"
#include "charts/chart_internal.h"
#include "charts/chart_output.h"
#include "drawingml/state/related_parts.h"
#include "oa12paint.h"

namespace charttest {

// Colours of the test's colour map: tx1 and bg1 told apart from black.
constexpr uint32_t kTx1 = 0x112233, kBg1 = 0xF0E0D0;

// Minor fonts Calibri, MS Gothic, Arial; major font Cambria.
inline std::string TextTheme() {
  return std::string("<?xml version=\"1.0\"?><a:theme xmlns:a=\"") + dmlreader::kNsA +
         "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
         "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Cambria\"/></a:majorFont>"
         "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"MS Gothic\"/><a:cs typeface=\"Arial\"/>"
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"/></a:themeElements></a:theme>";
}

class TextChart {
 public:
  // body: the children of chartSpace. theme: load the theme first.
  explicit TextChart(const std::string& body, bool theme = true) : frame(ChartPart(body)) {
    Oa12State* state = frame.state.get();
    if (theme) {
      dmlreader::Reader reader(TextTheme());
      EXPECT_TRUE(reader.ok());
      O12TagStackReset(&state->tagStack);
      EXPECT_EQ(Oa12ParseTheme(reader.get(), u"T", state), 0);
    }
    map_ = Oa12ColorMap{};
    map_.colors[kOa12SchemeTx1].value = kTx1;
    map_.colors[kOa12SchemeBg1].value = kBg1;
    Oa12SetColorMap(&map_, state);
    status = frame.Read(Graphic(ChartRef()));
    Oa12InitChartCtx(&ctx, state, &frame.shape, frame.chart());
    reader = frame.chart() ? Oa12ChartReader(&ctx) : nullptr;
    // A frame of 5 x 3 inches, as the chart object's begin sets it.
    if (frame.chart()) {
      frame.chart()->frameRect[2] = 7200;
      frame.chart()->frameRect[3] = 4320;
    }
  }
  ~TextChart() { Oa12FreeChartCtx(&ctx); }
  TextChart(const TextChart&) = delete;
  TextChart& operator=(const TextChart&) = delete;

  Oa12Chart* chart() { return frame.chart(); }
  zavhost::RecordingHost& host() { return frame.state.host; }

  // Sends the text defaults, as the output walk does first, and forgets the
  // calls they made.
  void Defaults() {
    EXPECT_EQ(Oa12OutputChartTextDefaults(reader, &ctx), 0);
    host().Clear();
  }

  // Stands the reader on the nth start tag of chart element id from the
  // part's start (a zero record when there is none).
  O12TagRecord Find(uint32_t id, int nth = 0) {
    UTXMLRestoreStateInfo(reader, &Oa12PartAt(frame.state.get(), chart()->part)->start);
    for (;;) {
      O12TagRecord t;
      if (Oa12NextChartTag(reader, &t) != 0) return O12TagRecord{};
      if (t.group == kOa12GroupChart && t.id == id && !(t.flags & kO12TagEnd) && nth-- == 0) return t;
    }
  }

  // Stands the reader on the first start tag of element id and runs
  // send(tag) there; the state's tag stack must be left as it was.
  template <typename F>
  uint16_t SendAt(uint32_t id, F send) {
    const O12TagRecord tag = Find(id);
    EXPECT_NE(tag.id, 0u);
    const int32_t top = frame.state->tagStack.top;
    const uint16_t s = send(&tag);
    EXPECT_EQ(frame.state->tagStack.top, top) << "the stack is put back";
    return s;
  }

  uint16_t SendLegend() {
    return SendAt(kOa12ChTagLegend,
                  [&](const O12TagRecord* tag) { return Oa12OutputChartLegend(tag, reader, &ctx); });
  }

  // The host's trace under a "== name" line, for goldens of many cases.
  std::string Traced(const std::string& name) { return "== " + name + "\n" + host().Trace(); }

  // The next tag's id after a routine returned (end tags flagged).
  uint32_t Next() {
    O12TagRecord t;
    if (Oa12NextChartTag(reader, &t) != 0) return 0;
    return t.id | ((t.flags & kO12TagEnd) ? 0x80000000u : 0);
  }

  Frame frame;
  uint16_t status = 0;
  Oa12ChartCtx ctx;
  UTXMLREADER* reader = nullptr;

 private:
  Oa12ColorMap map_;
};

}  // namespace charttest

#endif
