// Numeric series data over XML fragments: numbering and the stable sort,
// gaps, the empty cache, the cell ranges the filter gives for a formula,
// and the hostile counts and indexes (ptCount 4000000000, idx 0xFFFFFFFF,
// 21 ranges, a whole-column range) with bounded memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_fixture.h"
#include "oa12charttags.h"

namespace {

using dmlreader::HeapBalance;

struct Series : charttest::SeriesContext {
  // Reads a numRef or numLit fragment, numbers and sorts its points.
  uint16_t Read(const std::string& body, const char* element = "numRef") {
    // The fragment gets a root that declares the c prefix, since the test bodies use it without
    // declaring it.
    dmlreader::Reader reader(std::string("<c:") + element + " xmlns:c=\"" + charttest::kNsC + "\">" +
                             body + "</c:" + element + ">");
    const O12TagRecord tag = reader.Enter(element, state.get());
    // The three steps depend on each other: parsing collects the points in file order, numbering
    // gives the unindexed ones their index, and sorting then orders by that index. The first
    // status other than 0 stops the chain and is returned.
    uint16_t s = Oa12ParseChartNumData(&ctx.numData, &ctx.pool, &tag, reader.get(), &ctx);
    if (!s) s = Oa12NumberChartPoints(&ctx.numData);
    if (!s) s = Oa12SortChartPoints(&ctx.numData);
    return s;
  }
  // Lists the points as index=value in stored order, so one string shows order, duplicates and
  // filled gaps together. A filled gap and a real point of value 0 look the same.
  std::string Points() const {
    std::string out;
    const auto* p = static_cast<const Oa12ChartPoint*>(ctx.numData.points.pointer);
    for (uint32_t k = 0; k < ctx.numData.count; ++k) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%u=%g", k ? " " : "", p[k].index, p[k].value);
      out += buf;
    }
    return out;
  }
};

// An empty idx leaves the attribute out altogether, which is how a case asks for an unindexed
// point.
std::string Pt(const std::string& idx, const std::string& v) {
  return "<c:pt" + (idx.empty() ? std::string() : " idx=\"" + idx + "\"") + "><c:v>" + v + "</c:v></c:pt>";
}

TEST(SeriesData, PointsAreNumberedSortedAndGapsFilled) {
  struct Case {
    const char* name;
    std::string body;
    std::string points;
  };
  // Odd input is dropped or zeroed and never fails the read; each case expects status 0. In the
  // unindexed case the indexed point holds 1, so the 7 takes 0 and the 9 takes 2. With ptCount 2
  // the point at idx 5 goes, while idx 1 stays and gap 0 is filled. Equal indexes are both kept.
  const Case cases[] = {
      {"in order", "<c:numCache><c:ptCount val=\"2\"/>" + Pt("0", "1.5") + Pt("1", "-2") + "</c:numCache>",
       "0=1.5 1=-2"},
      {"gaps become zero points", Pt("3", "4") + Pt("0", "1"), "0=1 1=0 2=0 3=4"},
      {"equal indexes keep file order", Pt("1", "10") + Pt("0", "20") + Pt("1", "30"),
       "0=20 1=10 1=30"},
      {"unindexed points take the lowest free indexes", Pt("", "7") + Pt("1", "8") + Pt("", "9"),
       "0=7 1=8 2=9"},
      {"a value outside a point is ignored", "<c:v>5</c:v>" + Pt("0", "1"), "0=1"},
      {"an empty cache has no points", "<c:numCache><c:ptCount val=\"0\"/></c:numCache>", ""},
      {"a cache without points has none either", "<c:numCache/>", ""},
      {"idx at or above ptCount is dropped", "<c:ptCount val=\"2\"/>" + Pt("5", "1") + Pt("1", "2"),
       "0=0 1=2"},
      {"idx 0xFFFFFFFF is dropped", Pt("4294967295", "1") + Pt("0", "3"), "0=3"},
      {"idx at the point cap is dropped", Pt("1048576", "1") + Pt("0", "3"), "0=3"},
      {"unparsable value stays 0", Pt("0", "x"), "0=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Series s;
    ASSERT_EQ(s.Read(c.body), 0);
    EXPECT_EQ(s.Points(), c.points);
  }
}

TEST(SeriesData, FormatCodeAndAHugePtCountHint) {
  HeapBalance balance;
  Series s;
  // The cache announces four billion points and holds one, at idx 2. Reserving what ptCount asks
  // for would exhaust memory, so the checks below want a small capacity and just the three points
  // that idx 2 calls for.
  ASSERT_EQ(s.Read("<c:numCache><c:formatCode>#,##0.00</c:formatCode><c:ptCount val=\"4000000000\"/>" +
                   Pt("2", "1") + "</c:numCache>"),
            0);
  EXPECT_LE(s.ctx.numData.capacity, kOa12ChartReserveHint + 16) << "ptCount is a hint";
  // 0xFFFFFFFF is no usable offset, and the pointer arithmetic below would leave the pool with it,
  // hence an ASSERT.
  ASSERT_NE(s.ctx.numData.formatOffset, 0xFFFFFFFFu);
  EXPECT_EQ(s.ctx.numData.formatLength, 8u);
  const char16_t* code = static_cast<const char16_t*>(s.ctx.pool.block.pointer) + s.ctx.numData.formatOffset;
  EXPECT_EQ(std::u16string(code), u"#,##0.00");
  EXPECT_EQ(s.Points(), "0=0 1=0 2=1");
}

// The filter's answer to a formula: context {range count, answer}; each
// call appends a word to it.
uint16_t Resolve(uint32_t code, void* arg, const void* info) {
  auto* ranges = static_cast<Oa12ChartCellRanges*>(arg);
  const auto* i = static_cast<const Oa12ChartFormulaInfo*>(info);
  auto* answer = static_cast<std::vector<uint32_t>*>(i->context);
  // Any other code or formula is refused before the word is appended, so only a matching call
  // counts as asked.
  if (code != 2 || std::u16string(i->formula) != u"Sheet1!$B$2:$B$5") return 1;
  (*answer).push_back(1);
  // The count is passed on as the case gives it, even 21, while the loop below writes no more than
  // the array holds. The reader has to do the clamping.
  ranges->count = (*answer)[0];
  for (uint32_t k = 0; k < kOa12ChartMaxRanges; ++k) ranges->ranges[k] = {1, 2, 2, 1, 5, 2};
  // The ranges are already filled in when the status says no, so the refusal case shows that the
  // reader discards them and does not rely on the callback leaving them alone.
  return static_cast<uint16_t>((*answer)[1]);
}

TEST(SeriesData, TheFilterResolvesFormulasIntoCellRanges) {
  struct Case {
    const char* name;
    uint32_t count, answer, expected;
  };
  const Case cases[] = {
      {"one range", 1, 0, 1}, {"21 ranges are 20", 21, 0, 20}, {"a refusal gives none", 3, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Series s;
    std::vector<uint32_t> answer = {c.count, c.answer};
    Oa12SetCallback(Resolve, &answer, s.state.get());
    ASSERT_EQ(s.Read("<c:f>Sheet1!$B$2:$B$5</c:f>" + Pt("0", "1")), 0);
    // The vector starts with two words, the count and the answer, and each matching call adds one,
    // so 3 means exactly one call.
    EXPECT_EQ(answer.size(), 3u) << "the callback was asked once";
    EXPECT_EQ(s.ctx.numData.ranges.count, c.expected);
    EXPECT_EQ(s.ctx.pool.used, 0u) << "the formula is dropped from the pool";
  }
}

TEST(SeriesData, RangeCellsAreCountedIn64BitsAndCapped) {
  Oa12ChartCellRanges r{};
  r.count = 2;
  r.ranges[0] = {0, 1, 1, 0, 4, 2};   // 4 rows x 2 columns
  r.ranges[1] = {0, 1, 1, 1, 4, 2};   // two sheets: not a range
  // Only the first range counts: rows 1 to 4 times columns 1 to 2 gives 8. A range that is not
  // usable adds nothing and leaves the others' cells in the sum.
  EXPECT_EQ(Oa12CountChartRangeCells(&r), 8u);
  r.ranges[1] = {0, 5, 1, 0, 4, 1};   // rows reversed
  EXPECT_EQ(Oa12CountChartRangeCells(&r), 8u);
  r.ranges[1] = {0, 0, 0, 0, 1048575, 0};  // a whole column: beyond the cap
  // The column has 1048576 cells, which with the first range's 8 makes 1048584. Going beyond the
  // cap voids the whole sum, so the answer is 0 and not the 8 cells of the valid range.
  EXPECT_EQ(Oa12CountChartRangeCells(&r), 0u);
  // Each side is 2^32 cells long, so the product is 2^64, which wraps to 0 even in 64 bits. A
  // wrapped product would add nothing and give 8; the expected 0 shows the range is recognised as
  // too large.
  r.ranges[1] = {0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Oa12CountChartRangeCells(&r), 0u);
  r.count = 0xFFFFFFFF;  // the count is clamped to the block's 20 ranges
  r.ranges[1] = {0, 1, 1, 0, 1, 1};
  for (uint32_t k = 2; k < kOa12ChartMaxRanges; ++k) r.ranges[k] = {0, 1, 1, 0, 1, 1};
  // Range 0 gives 8 cells and ranges 1 to 19 give one each, 27 in all.
  EXPECT_EQ(Oa12CountChartRangeCells(&r), 8u + 19u);
}

TEST(SeriesData, AMillionPointCacheReadsInBoundedMemory) {
  std::string body = "<c:numCache><c:ptCount val=\"1000000\"/>";
  // The points are written from the highest index down, so the sort has to reverse the whole list
  // and not merely confirm its order.
  for (int k = 999999; k >= 0; --k) body += "<c:pt idx=\"" + std::to_string(k) + "\"><c:v>1</c:v></c:pt>";
  body += "</c:numCache>";
  HeapBalance balance;
  Series s;
  ASSERT_EQ(s.Read(body), 0);
  EXPECT_EQ(s.ctx.numData.count, 1000000u);
  EXPECT_LE(s.ctx.numData.capacity, kOa12ChartMaxPoints + 1);
  const auto* p = static_cast<const Oa12ChartPoint*>(s.ctx.numData.points.pointer);
  // Samples eleven points, from 0 to 999910, in place of a million expectations.
  for (uint32_t k = 0; k < 1000000; k += 99991) EXPECT_EQ(p[k].index, k);
}

}  // namespace

namespace {

// Answers every formula with the same 3 by 2 block without looking at the formula text, so the
// expected cells in the string cases come from here and not from the reference in the XML.
uint16_t TwoColumns(uint32_t code, void* arg, const void*) {
  auto* r = static_cast<Oa12ChartCellRanges*>(arg);
  r->count = 1;
  r->ranges[0] = {1, 2, 3, 1, 4, 4};  // rows 2..4 of columns 3 and 4
  return code == 2 ? 0 : 1;
}

// Reads string data into a list of its own, using the pool, state and context of a Series. The
// callback is installed in the constructor because it must be in place before Read meets a
// formula.
struct StrRead {
  explicit StrRead(bool callback) {
    if (callback) Oa12SetCallback(TwoColumns, nullptr, s.state.get());
  }
  // The list belongs to this struct and not to the Series, so its block is freed here; otherwise
  // the heap balance of each case would fail.
  ~StrRead() { FUTFreeImp(&list.block.handle, &list.block.pointer); }
  uint16_t Read(const char* element, const std::string& body) {
    dmlreader::Reader reader(std::string("<c:") + element + " xmlns:c=\"" + charttest::kNsC + "\">" +
                             body + "</c:" + element + ">");
    const O12TagRecord tag = reader.Enter(element, s.state.get());
    return Oa12ParseChartStrData(&list, &s.ctx.pool, &tag, reader.get(), &s.ctx);
  }
  // Writes each entry as its point number, then @row,column if it has a cell, =text if it has
  // text, and ! if it is marked as first. So 1@3,3=b is point 1 in row 3, column 3 with the text
  // b.
  std::string Entries() {
    std::string out;
    const auto* e = static_cast<const Oa12ChartString*>(list.block.pointer);
    for (uint32_t k = 0; k < list.count; ++k) {
      out += (k ? " " : "") + std::to_string(e[k].point);
      if (e[k].flags & kOa12StringCell) out += "@" + std::to_string(e[k].row) + "," + std::to_string(e[k].column);
      // The equals sign is written along with the first character, so an entry with empty text
      // prints like one without text.
      if (e[k].flags & kOa12StringText)
        for (const char16_t* t = static_cast<const char16_t*>(s.ctx.pool.block.pointer) + e[k].text; *t; ++t)
          out += (t == static_cast<const char16_t*>(s.ctx.pool.block.pointer) + e[k].text ? "=" : "") +
                 std::string(1, static_cast<char>(*t));
      if (e[k].flags & kOa12StringFirst) out += "!";
    }
    return out;
  }
  Series s;
  Oa12ChartStrings list{};
};

std::string SPt(const std::string& idx, const std::string& v) {
  return "<c:pt idx=\"" + idx + "\"><c:v>" + v + "</c:v></c:pt>";
}

TEST(SeriesData, StringDataAttachesCacheTextToCellEntries) {
  struct Case {
    const char* name;
    const char* element;
    bool callback;
    std::string body;
    std::string entries;
  };
  // Plain references number the cells down each column: points 0 to 2 are rows 2 to 4 of column 3,
  // points 3 to 5 those of column 4. Cached idx 1 joins the cell in row 3, and idx 7, which has no
  // cell, is added at the end. With multiple levels the column number is the point, so x and y
  // land on the last row's cells. Without cells the file order stays: 1 before 0.
  const Case cases[] = {
      {"cells then cache", "strRef", true,
       "<c:f>S!$C$2:$D$4</c:f><c:strCache>" + SPt("1", "b") + SPt("7", "z") + "</c:strCache>",
       "0@2,3! 1@3,3=b 2@4,3 3@2,4 4@3,4 5@4,4 7=z"},
      {"no callback: no cells", "strRef", false,
       "<c:f>S!$C$2:$D$4</c:f><c:strCache>" + SPt("1", "b") + SPt("0", "a") + "</c:strCache>", "1=b! 0=a"},
      {"multi-level: rows last to first, columns numbered", "multiLvlStrRef", true,
       "<c:f>S!$C$2:$D$4</c:f><c:multiLvlStrCache><c:lvl>" + SPt("0", "x") + SPt("1", "y") +
           "</c:lvl></c:multiLvlStrCache>",
       "0@4,3=x! 0@3,3 0@2,3 1@4,4=y 1@3,4 1@2,4"},
      {"a repeated idx takes the next waiting entry", "strLit", false,
       "<c:pt idx=\"0\"/>" + SPt("0", "a") + SPt("0", "b"), "0=a! 0=b"},
      {"idx at or above ptCount is dropped", "strLit", false,
       "<c:ptCount val=\"1\"/>" + SPt("0", "a") + SPt("1", "b") + SPt("4294967295", "c"), "0=a!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    StrRead r(c.callback);
    ASSERT_EQ(r.Read(c.element, c.body), 0);
    EXPECT_EQ(r.Entries(), c.entries);
  }
}

}  // namespace

namespace {

TEST(SeriesData, CategoriesAreReadAgainFromTheirBookmark) {
  struct Case {
    const char* name;
    uint32_t groupType;
    std::string cat;
    uint32_t kinds;
    uint32_t points, strings;
  };
  // The numbers case holds a single point at idx 1 and expects two, so categories get their gaps
  // filled as values do. The scatter case also carries a cat element with strings; it must be
  // passed over for xVal.
  const Case cases[] = {
      {"numbers", kOa12ChartBar, "<c:cat><c:numRef><c:f>x</c:f><c:numCache>" + Pt("1", "5") + "</c:numCache></c:numRef></c:cat>", 0x4, 2, 0},
      {"literal numbers", kOa12ChartLine, "<c:cat><c:numLit>" + Pt("0", "5") + "</c:numLit></c:cat>", 0x8, 1, 0},
      {"strings", kOa12ChartBar, "<c:cat><c:strRef><c:strCache>" + SPt("0", "a") + SPt("1", "b") + "</c:strCache></c:strRef></c:cat>", 0x1, 0, 2},
      {"an empty strRef", kOa12ChartBar, "<c:cat><c:strRef/></c:cat>", 0x0, 0, 0},
      {"scatter reads xVal", kOa12ChartScatter, "<c:cat><c:strLit>" + SPt("0", "a") + "</c:strLit></c:cat><c:xVal><c:numLit>" + Pt("0", "1") + "</c:numLit></c:xVal>", 0x8, 1, 0},
      {"multi-level", kOa12ChartBar, "<c:cat><c:multiLvlStrRef><c:multiLvlStrCache><c:lvl>" + SPt("0", "a") + "</c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>", 0x10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Series s;
    dmlreader::Reader reader(std::string("<c:ser xmlns:c=\"") + charttest::kNsC + "\">" + c.cat +
                             "<c:val/></c:ser>");
    const char* element = c.groupType == kOa12ChartScatter ? "xVal" : "cat";
    reader.Enter(element, s.state.get());
    // Bookmarks the reader on the category element. This has to come before the move to val, since
    // the function under test goes back to this position by itself.
    ASSERT_EQ(UTXMLGetStateInfo(reader.get(), &s.ctx.categories), 0u);
    reader.Enter("val", s.state.get());  // the walk has moved on
    Oa12ChartGroup group{};
    group.type = c.groupType;
    s.ctx.pointCount = 3;
    s.ctx.seriesFlags = kOa12SeriesCategories;
    // A value that is no valid answer, so the empty strRef case proves that 0 is really written.
    uint32_t kinds = 0xEEEE;
    ASSERT_EQ(Oa12ReadChartSeriesCategories(&kinds, &group, reader.get(), &s.ctx), 0);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(s.ctx.numData.count, c.points);
    EXPECT_EQ(s.ctx.strings.count, c.strings);
    O12TagRecord tag{};
    // The reader stood on the empty val element before the call, so the next tag must be its end.
    // Any other tag would mean the walk resumes at the wrong place.
    ASSERT_EQ(UTXMLReadNextTag(reader.get(), &tag, nullptr), 0u);
    EXPECT_TRUE(tag.flags & kO12TagEnd) << "the reader is put back on val";
    FUTFreeImp(&s.ctx.strings.block.handle, &s.ctx.strings.block.pointer);
    // Without points or without a category element nothing is read.
    s.ctx.pointCount = 0;
    ASSERT_EQ(Oa12ReadChartSeriesCategories(&kinds, &group, reader.get(), &s.ctx), 0);
    // The variable still holds the kinds of the first read, so 0 shows that the early return
    // clears it too.
    EXPECT_EQ(kinds, 0u);
  }
}

// The sort keeps file order for equal indexes, whether the indexes are
// dense (a counting sort) or sparse (a merge sort); without scratch memory
// the points stay as they were.
TEST(SeriesData, SortIsStableForDenseAndSparseIndexes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> indexes;
    uint64_t failAt;
    uint16_t status;
    std::string points;
  };
  // Each point's value is its original position, so 2=0 2=4 shows that the points from positions 0
  // and 4 kept their order. The dense sort makes two allocations and each is failed in turn; both
  // times the points must come back untouched.
  const Case cases[] = {
      {"dense", {2, 0, 1, 0, 2}, 0, 0, "0=1 0=3 1=2 2=0 2=4"},
      {"sparse", {900000, 7, 900000, 3}, 0, 0, "3=3 7=1 900000=0 900000=2"},
      {"dense, no scratch", {1, 0}, 1, 0xFF9A, "1=0 0=1"},
      {"dense, no counters", {1, 0}, 2, 0xFF9A, "1=0 0=1"},
      {"sparse, no scratch", {5000, 0}, 1, 0xFF9A, "5000=0 0=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Series s;
    const uint32_t n = static_cast<uint32_t>(c.indexes.size());
    ASSERT_EQ(Oa12GrowChartPoints(&s.ctx.numData, n), 0);
    auto* p = static_cast<Oa12ChartPoint*>(s.ctx.numData.points.pointer);
    // The points are written straight into the block, without parsing or numbering, so the sparse
    // indexes stay sparse and no gaps are filled before the sort.
    for (uint32_t k = 0; k < n; ++k) p[k] = Oa12ChartPoint{c.indexes[k], kOa12PointIndexed, 0, double(k), 0, kOa12ValueDouble};
    s.ctx.numData.count = n;
    // Armed only after the growth above, so the count covers the sort's own allocations; 0 means
    // none fails.
    HeapTestFailAt(c.failAt);
    EXPECT_EQ(Oa12SortChartPoints(&s.ctx.numData), c.status);
    HeapTestFailAt(0);
    EXPECT_EQ(s.Points(), c.points);
  }
}

// The range list grows to at least the count asked for, keeps what it
// holds and never shrinks; counts beyond the cap and a failed allocation
// answer 0xFF9A with the list as it was.
TEST(SeriesData, RangeListGrowth) {
  HeapBalance balance;
  Oa12ChartRangeList list{};
  struct Step {
    uint32_t count;
    uint64_t failAt;
    uint16_t status;
    uint32_t minCapacity, maxCapacity;
  };
  // The steps share one list, so each starts from the capacity the previous one left. The bounds
  // are loose because growth may round up, except in the last step, where rounding must stop
  // exactly at the cap. Asking for 40 twice shows that a failed attempt does not spoil the next.
  const Step steps[] = {
      {0, 0, 0, 0, 0},                              // nothing asked, nothing taken
      {3, 0, 0, 3, 16},
      {2, 0, 0, 3, 16},                             // never shrinks
      {40, 1, 0xFF9A, 3, 16},                       // the allocation fails: unchanged
      {40, 0, 0, 40, 64},
      {kOa12ChartMaxPoints + 1, 0, 0xFF9A, 40, 64}, // beyond the cap
      {0xFFFFFFFFu, 0, 0xFF9A, 40, 64},
      {kOa12ChartMaxPoints, 0, 0, kOa12ChartMaxPoints, kOa12ChartMaxPoints},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE("count " + std::to_string(st.count));
    const uint32_t before = list.capacity;
    // Refills what the list held before the step, up to 64 entries, with values derived from the
    // position. At capacity 0 the loop does not run, so the null block is not touched.
    for (uint32_t k = 0; k < before && k < 64; ++k)
      static_cast<Oa12ChartCellRange*>(list.block.pointer)[k] = {k, k + 1, k + 2, k, k + 3, k + 4};
    HeapTestFailAt(st.failAt);
    EXPECT_EQ(Oa12GrowChartRanges(&list, st.count), st.status);
    HeapTestFailAt(0);
    EXPECT_GE(list.capacity, st.minCapacity);
    EXPECT_LE(list.capacity, st.maxCapacity);
    // Checked after refused and failed steps as well, so a block lost or moved without its
    // contents would show up there too.
    for (uint32_t k = 0; k < before && k < 64; ++k) {
      const Oa12ChartCellRange& r = static_cast<const Oa12ChartCellRange*>(list.block.pointer)[k];
      EXPECT_TRUE(r.sheet == k && r.firstRow == k + 1 && r.lastColumn == k + 4) << "range " << k << " kept";
    }
  }
  EXPECT_EQ(Oa12GrowChartRanges(nullptr, 1), kFutBadArgument);
  FUTFreeImp(&list.block.handle, &list.block.pointer);
}

}  // namespace
