// Series data output: values, bubble sizes and categories of one series as
// host value and text blocks, the cell references that option bit 1 sends
// in their place, and the text rules (2048-unit chunks, TAB, CR LF, a lone
// CR, the closing special char 13).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_fixture.h"
#include "charts/chart_series.h"
#include "charts/series_data.h"
#include "host_check.h"
#include "oa12charttags.h"

namespace {

using dmlreader::HeapBalance;

// The filter's answer to a formula: one range of rows 2..(1 + rows) of
// column 3 on sheet 1.
uint16_t Resolve(uint32_t code, void* block, const void* info) {
  // The context is the pointer registered with Oa12SetCallback, here the address of the golden
  // test's rows. That variable lives in the loop body outside the Series' own block, so it is
  // still valid for any call made while the Series exists.
  auto* rows = static_cast<uint32_t*>(static_cast<const Oa12ChartFormulaInfo*>(info)->context);
  if (code != 2) return 1;
  auto* r = static_cast<Oa12ChartCellRanges*>(block);
  // The six numbers are sheet, row and column of the first cell, then of the last. With rows = 2
  // this is {1, 2, 3, 1, 3, 3}, the two cells in rows 2 and 3 of column 3.
  r->ranges[0] = {1, 2, 3, 1, 1 + *rows, 3};
  r->count = 1;
  return 0;
}

struct Series : charttest::SeriesContext {
  // Walks a ser fragment as the series output does for its data: the
  // category element bookmarked, values and bubble sizes sent as met, then
  // the data sheet for a group of the given type.
  uint16_t Send(const std::string& ser, uint32_t type = kOa12ChartBar) {
    dmlreader::Reader reader(std::string("<c:ser xmlns:c=\"") + charttest::kNsC + "\">" + ser + "</c:ser>");
    ctx.seriesTextStyle = -1;
    const O12TagRecord own = reader.Enter("ser", state.get());
    state.host.Clear();
    uint16_t s = 0;
    for (;;) {
      O12TagRecord t;
      s = Oa12NextChartTag(reader.get(), &t);
      // Two ways out share this break: a reader error leaves s non-zero, the end of ser leaves it
      // 0. The check after the loop relies on that difference and sends no data sheet after an
      // error.
      if (s || ((t.flags & kO12TagEnd) && t.id == own.id)) break;
      if (t.flags & kO12TagEnd) continue;
      if (t.id == kOa12ChTagCat || t.id == kOa12ChTagXVal) {
        // The bookmark has to be taken before the skip moves the reader past the element. The data
        // sheet runs after the whole ser has been read, so it can reach the categories only by
        // going back; the flag tells it that there is something to go back to.
        UTXMLGetStateInfo(reader.get(), &ctx.categories);
        ctx.seriesFlags |= kOa12SeriesCategories;
        s = Oa12SkipChartElement(&t, reader.get());
      } else if (t.id == kOa12ChTagVal || t.id == kOa12ChTagYVal) {
        s = Oa12OutputChartSeriesValues(&t, reader.get(), nullptr, &ctx);
      } else if (t.id == kOa12ChTagBubbleSize) {
        s = Oa12OutputChartBubbleSizes(&t, reader.get(), &ctx);
      }
      if (s) break;
    }
    if (s) return s;
    Oa12ChartGroup group{};
    group.type = type;
    return Oa12OutputChartDataSheet(nullptr, &group, reader.get(), &ctx);
  }
};

std::string Num(const std::string& element, const std::string& pts, const std::string& extra = "") {
  // extra goes in front of the points, where the cases put formatCode and ptCount. The formula is
  // fixed because Resolve does not look at its text.
  return "<c:" + element + "><c:numRef><c:f>S!$C$2</c:f><c:numCache>" + extra + pts +
         "</c:numCache></c:numRef></c:" + element + ">";
}
std::string Pt(int idx, const std::string& v) {
  // The index is given by the caller rather than counted, so a case can leave gaps: Pt(0, ...)
  // followed by Pt(2, ...) has no entry for idx 1.
  return "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + v + "</c:v></c:pt>";
}

TEST(SeriesOutput, DataBlocksGolden) {
  struct Case {
    const char* name;
    std::string ser;
    uint32_t type;
    bool cells;
  };
  const std::string strCat =
      "<c:cat><c:strRef><c:f>S!$A$2:$A$3</c:f><c:strCache><c:ptCount val=\"3\"/>" + Pt(0, "North") +
      Pt(2, "South") + "</c:strCache></c:strRef></c:cat>";
  const Case cases[] = {
      {"values with a format code, a gap and string categories (idx 1 has no text)",
       strCat + Num("val", Pt(0, "1.5") + Pt(2, "-3"), "<c:formatCode>0.0</c:formatCode><c:ptCount val=\"3\"/>"),
       kOa12ChartBar, false},
      {"numeric categories: a gap is a zero point, a point beyond the cache an empty block",
       "<c:cat><c:numRef><c:numCache>" + Pt(0, "2001") + Pt(2, "2003") + "</c:numCache></c:numRef></c:cat>" +
           Num("val", Pt(0, "1") + Pt(1, "2") + Pt(2, "3") + Pt(3, "4")),
       kOa12ChartLine, false},
      {"a numLit category without a cached point gives the number p + 1",
       "<c:cat><c:numLit><c:ptCount val=\"2\"/>" + Pt(0, "7") + "</c:numLit></c:cat>" +
           Num("val", Pt(0, "1") + Pt(1, "2")),
       kOa12ChartLine, false},
      {"multi-level categories: each level of a point on its own line",
       "<c:cat><c:multiLvlStrRef><c:multiLvlStrCache><c:ptCount val=\"2\"/><c:lvl>" + Pt(0, "Jan") +
           Pt(1, "Feb") + "</c:lvl><c:lvl>" + Pt(0, "2020") + "</c:lvl></c:multiLvlStrCache>"
           "</c:multiLvlStrRef></c:cat>" + Num("val", Pt(0, "1") + Pt(1, "2")),
       kOa12ChartBar, false},
      {"no category element: default captions p + 1 and number labels",
       Num("val", Pt(0, "4") + Pt(1, "5")), kOa12ChartBar, false},
      {"bubble sizes with a blank cell keep their places (numbered like the values)",
       "<c:xVal><c:numLit>" + Pt(0, "1") + Pt(1, "2") + Pt(2, "3") + "</c:numLit></c:xVal>" +
           Num("yVal", Pt(0, "10") + Pt(1, "20") + Pt(2, "30")) +
           "<c:bubbleSize><c:numLit>" + Pt(0, "5") + Pt(2, "7") + "</c:numLit></c:bubbleSize>",
       kOa12ChartBubble, false},
      {"option bit 1 with resolved ranges: cell references replace the cached values",
       strCat + Num("val", Pt(0, "1") + Pt(1, "2")), kOa12ChartBar, true},
  };
  std::string golden;
  // Each case's trace is appended under its name and the whole string is compared once after the
  // loop. Renaming, reordering or adding a case therefore changes the golden text, and a failed
  // Send leaves the test before any comparison.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    uint32_t rows = 2;
    {
      Series s;
      if (c.cells) {
        Oa12SetOptions(kOa12OptionCellRefs, 1, s.state.get());
        Oa12SetCallback(Resolve, &rows, s.state.get());
      }
      ASSERT_EQ(s.Send(c.ser, c.type), 0);
      EXPECT_PAIRS_CLOSED(s.state.host);
      golden += std::string("== ") + c.name + "\n" + s.state.host.Trace();
    }
  }
  EXPECT_GOLDEN(golden, "tests/charts/golden/series_data.trace",
                "Series data blocks, case by case: 1148/1149 around the values (a format code\n"
                "translated once, then ext attribute 92 before each value), 1165/1166 around\n"
                "bubble sizes, and the data sheet 1153: 1155 rows (numbers 1..n for string\n"
                "categories), 1157 labels (strings as text blocks ending in special 13,\n"
                "multi-level levels joined by special 5, values, default captions), 1154.\n"
                "With option bit 1 and ranges: cell references (kind 8, or 9 with a style).");
}

// Puts text into the pool as its only content.
void FillPool(Oa12ChartPool* pool, const std::u16string& text) {
  // The terminator needs a unit too, so 5000 characters ask for a capacity of 5001. The pool is
  // marked full before each growth, and the loop repeats until enough has been gained. A failed
  // ASSERT here returns only from this helper; the calling test goes on.
  while (pool->capacity < text.size() + 1) {
    pool->used = pool->capacity;
    ASSERT_EQ(Oa12GrowChartStringPool(pool), 0);
  }
  std::copy(text.begin(), text.end(), static_cast<char16_t*>(pool->block.pointer));
  static_cast<char16_t*>(pool->block.pointer)[text.size()] = 0;
  // used counts the terminating zero as well: the three units of a, TAB, b give 4, and an empty
  // text gives 1.
  pool->used = static_cast<uint32_t>(text.size() + 1);
}

TEST(SeriesOutput, TextRules) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::string> calls;  // substrings expected in order
  };
  const std::u16string long5000(5000, u'x');
  const Case cases[] = {
      {"CR LF is special 5, both consumed", u"a\r\nb", {"PutChars", "\"a\"", "code=5", "\"b\"", "code=13"}},
      {"a lone CR is dropped", u"a\rb", {"\"ab\"", "code=13"}},
      {"a TAB flushes and is special 1", u"a\tb", {"\"a\"", "code=1", "\"b\"", "code=13"}},
      {"an empty text is the end mark alone", u"", {"SetCharset", "code=13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    charttest::SeriesContext s;
    Oa12ChartPool& pool = s.ctx.pool;
    FillPool(&pool, c.text);
    Oa12ChartString e{};
    e.flags = kOa12StringText;
    Oa12ChartStrings list{};
    // The list only borrows the address of e on the stack, so both must stay alive through the
    // output call and the list must not be destroyed as an owner of its block.
    list.block.pointer = &e;
    list.count = 1;
    s.state.host.Clear();
    Oa12OutputChartString(&pool, &list, 0, -1, &s.ctx);
    const std::string trace = s.state.host.Trace();
    size_t at = 0;
    for (const std::string& want : c.calls) {
      // Each search begins at the previous hit, which checks the order and lets other calls stand
      // between. In the TAB case code=1 would also match the text code=13, but the "b" expected
      // next ties it to the special char before the b.
      at = trace.find(want, at);
      ASSERT_NE(at, std::string::npos) << want << "\n" << trace;
    }
    EXPECT_EQ(trace.find("SetTextStyle"), std::string::npos) << "style -1 sets none";
  }
  // 5000 units go out in three pieces of 2048, 2048 and 904; a style is set
  // after the charset; a position outside the list is special 13 alone.
  charttest::SeriesContext s;
  Oa12ChartPool& pool = s.ctx.pool;
  FillPool(&pool, long5000);
  Oa12ChartString e{};
  e.flags = kOa12StringText;
  Oa12ChartStrings list{};
  list.block.pointer = &e;
  list.count = 1;
  s.state.host.Clear();
  Oa12OutputChartString(&pool, &list, 0, 7, &s.ctx);
  std::vector<std::string> chars;
  for (const std::string& l : s.state.host.lines())
    if (l.find("HostPutChars") != std::string::npos) chars.push_back(l.substr(l.find("count=")));
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].substr(0, 10), "count=2048");
  EXPECT_EQ(chars[1].substr(0, 10), "count=2048");
  EXPECT_EQ(chars[2].substr(0, 9), "count=904");
  EXPECT_NE(s.state.host.lines()[1].find("HostSetTextStyle style=7"), std::string::npos);
  s.state.host.Clear();
  Oa12OutputChartString(&pool, &list, 1, 7, &s.ctx);
  ASSERT_EQ(s.state.host.lines().size(), 1u);
  EXPECT_NE(s.state.host.lines()[0].find("code=13"), std::string::npos);
}

TEST(SeriesOutput, CellOfARangeAndBeyond) {
  charttest::SeriesContext s;
  Oa12ChartCellRanges r{};
  r.ranges[0] = {1, 1, 1, 1, 2, 2};  // two columns of two rows
  r.ranges[1] = {1, 5, 5, 2, 6, 6};  // on two sheets: no cells
  r.ranges[2] = {3, 9, 4, 3, 9, 4};
  r.count = 3;
  const char* expected[] = {"{1 1 1}", "{1 2 1}", "{1 1 2}", "{1 2 2}", "{3 9 4}", "code=13"};
  // Positions run through the ranges one after another, down each column first. 0 to 3 are the
  // four cells of the first range, so 2 is row 1 of column 2; the second range uses up no
  // position, 4 is the single cell of the third, and 5 lies beyond the end.
  for (uint32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    s.state.host.Clear();
    Oa12OutputChartCellRef(n, &r, -1, -1, &s.ctx);
    const std::string t = s.state.host.Trace();
    EXPECT_NE(t.find(expected[n]), std::string::npos) << t;
  }
}

}  // namespace
