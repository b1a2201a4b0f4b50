// The category-label table: equal labels registered once (strings like
// numbers, across series and groups), the category of a point from strings,
// ranges or points, and the 65535-entry cap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/chart_fixture.h"

namespace {

using dmlreader::HeapBalance;

// A chart and an output context put together by hand, so the label functions can be called without
// reading a document. The label table under test belongs to the chart, while the cached points,
// strings and ranges that feed it belong to the context.
struct Labels {
  Labels() {
    // The chart has to exist first, because the context takes its pointer from shape.graphicData.
    Oa12NewChart(&shape);
    shape.kind = kOa12KindChart;
    Oa12InitChartCtxForTest();
  }
  void Oa12InitChartCtxForTest() {
    // The context has no initializer of its own. Clearing it must come first, as it would wipe the
    // pointers set below.
    std::memset(&ctx, 0, sizeof ctx);
    ctx.table = &state->host;
    ctx.state = state.get();
    ctx.shape = &shape;
    ctx.chart = static_cast<Oa12Chart*>(shape.graphicData);
    ctx.numData.format = -1;
  }
  // Frees the blocks the context holds, then the shape. The chart's labels and text pool are not
  // freed one by one, so they depend on Oa12DestroyShape. Blocks that a test puts into the context
  // must come from FUTAllocImp to match these calls.
  ~Labels() {
    FUTFreeImp(&ctx.labelIndex.handle, &ctx.labelIndex.pointer);
    FUTFreeImp(&ctx.stringIndex.handle, &ctx.stringIndex.pointer);
    FUTFreeImp(&ctx.numData.points.handle, &ctx.numData.points.pointer);
    FUTFreeImp(&ctx.strings.block.handle, &ctx.strings.block.pointer);
    FUTFreeImp(&ctx.pool.block.handle, &ctx.pool.block.pointer);
    Oa12DestroyShape(&shape);
  }
  uint16_t count() const { return ctx.chart->labels.count; }
  dmlreader::State state;
  Oa12Shape shape{};
  Oa12ChartCtx ctx;
};

// Each call returns the label's position in the table, so a repeated number means the entry was
// reused. The final count of 6 is two cells, one index, one number and two strings.
TEST(ChartLabels, EqualLabelsAreRegisteredOnce) {
  HeapBalance balance;
  Labels l;
  Oa12ChartString a{}, b{};
  a.sheet = b.sheet = 1;
  a.row = 2;
  b.row = 3;
  EXPECT_EQ(Oa12AddChartCellLabel(&a, -1, &l.ctx), 0u);
  EXPECT_EQ(Oa12AddChartCellLabel(&b, -1, &l.ctx), 1u);
  // The second argument changes from -1 to 7 and the label is still found, so it is not part of
  // the comparison.
  EXPECT_EQ(Oa12AddChartCellLabel(&a, 7, &l.ctx), 0u) << "cells compare by sheet, row and column";
  EXPECT_EQ(Oa12AddChartIndexLabel(1, &l.ctx), 2u);
  EXPECT_EQ(Oa12AddChartNumberLabel(1, &l.ctx), 3u) << "an index label is not a number label";
  EXPECT_EQ(Oa12AddChartIndexLabel(1, &l.ctx), 2u);
  EXPECT_EQ(Oa12AddChartStringLabel(u"Q1", &l.ctx), 4u);
  EXPECT_EQ(Oa12AddChartStringLabel(u"Q2", &l.ctx), 5u);
  // A later series, or the first series of a later group: the same labels.
  EXPECT_EQ(Oa12AddChartStringLabel(u"Q1", &l.ctx), 4u);
  EXPECT_EQ(Oa12AddChartStringLabel(u"Q2", &l.ctx), 5u);
  EXPECT_EQ(l.count(), 6);
  const auto* labels = static_cast<const Oa12ChartLabel*>(l.ctx.chart->labels.block.pointer);
  // A label keeps its text as an offset in 16-bit units into the chart's pool.
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(l.ctx.chart->pool.block.pointer) + labels[5].text), u"Q2");
  // "Q1" and "Q2" take three units each with their terminators.
  EXPECT_EQ(l.ctx.chart->pool.used, 6u) << "texts of reused labels are not kept";
}

TEST(ChartLabels, TheCategoryOfAPoint) {
  HeapBalance balance;
  Labels l;
  // Numeric categories: points 0 and 2 cached.
  ASSERT_EQ(Oa12GrowChartPoints(&l.ctx.numData, 2), 0);
  auto* p = static_cast<Oa12ChartPoint*>(l.ctx.numData.points.pointer);
  // The first field is the point's index, so the second entry is point 2 and point 1 is missing,
  // although the array has two entries.
  p[0] = {0, kOa12PointIndexed, 0, 2024.0, 0, kOa12ValueDouble};
  p[1] = {2, kOa12PointIndexed, 0, 2026.0, 0, kOa12ValueDouble};
  l.ctx.numData.count = 2;
  EXPECT_EQ(Oa12AddChartCategoryLabel(0, 0x4, &l.ctx), 0u);
  EXPECT_EQ(Oa12AddChartCategoryLabel(1, 0x4, &l.ctx), 1u) << "no point: index label 2";
  EXPECT_EQ(Oa12AddChartCategoryLabel(1, 0x8, &l.ctx), 2u) << "a literal: number label 2";
  EXPECT_EQ(Oa12AddChartCategoryLabel(2, 0x4, &l.ctx), 3u);
  EXPECT_EQ(Oa12AddChartCategoryLabel(0, 0x4, &l.ctx), 0u);
  // With cell references wanted, the point-th cell of the ranges.
  Oa12SetOptions(kOa12OptionCellRefs, 1, l.state.get());
  l.ctx.numData.ranges.count = 1;
  // The range covers rows 10 to 11 and columns 2 to 3 and is counted down each column first:
  // points 0 and 1 are rows 10 and 11 of column 2, point 2 is row 10 of column 3. Point 4 is past
  // its four cells.
  l.ctx.numData.ranges.ranges[0] = {1, 10, 2, 1, 11, 3};
  EXPECT_EQ(Oa12AddChartCategoryLabel(2, 0x4, &l.ctx), 4u);
  const auto* labels = static_cast<const Oa12ChartLabel*>(l.ctx.chart->labels.block.pointer);
  EXPECT_EQ(labels[4].kind, kOa12LabelCell);
  EXPECT_EQ(labels[4].row, 10u);
  EXPECT_EQ(labels[4].column, 3u);
  EXPECT_EQ(Oa12AddChartCategoryLabel(4, 0x4, &l.ctx), 0xFFFFFFFFu) << "beyond the last cell";
  // String categories from the series strings.
  Oa12SetOptions(kOa12OptionCellRefs, 0, l.state.get());
  ASSERT_EQ(FUTAllocImp(&l.ctx.pool.block.handle, &l.ctx.pool.block.pointer, 64), 0u);
  // Both words with their terminators are 10 units, 20 bytes; "West" starts at unit 5, the offset
  // given to the second string below.
  std::memcpy(l.ctx.pool.block.pointer, u"East\0West", 20);
  l.ctx.pool.capacity = 32;
  l.ctx.pool.used = 10;
  ASSERT_EQ(FUTAllocImp(&l.ctx.strings.block.handle, &l.ctx.strings.block.pointer, 2 * sizeof(Oa12ChartString)), 0u);
  auto* s = static_cast<Oa12ChartString*>(l.ctx.strings.block.pointer);
  s[0] = {0, kOa12StringText, 0, 0, 0, 0, 0};
  s[1] = {1, kOa12StringText, 0, 0, 0, 0, 5};
  l.ctx.strings.count = l.ctx.strings.capacity = 2;
  EXPECT_EQ(Oa12AddChartCategoryLabel(1, 0x1, &l.ctx), 5u);
  EXPECT_EQ(Oa12AddChartCategoryLabel(0, 0x2, &l.ctx), 6u);
  // The source differs from the first string call but the text is again "West", so label 5 is
  // reused.
  EXPECT_EQ(Oa12AddChartCategoryLabel(1, 0x10, &l.ctx), 5u);
  EXPECT_EQ(Oa12AddChartCategoryLabel(9, 0x1, &l.ctx), 0xFFFFFFFFu);
  EXPECT_EQ(Oa12AddChartCategoryLabel(0, 0, &l.ctx), 0xFFFFFFFFu);
}

// Texts longer than the pool's 512-unit growth step, first and after
// others: each is kept whole and found again (a pool that grew only by
// steps while fewer than 512 units were free never fitted them).
TEST(ChartLabels, LongStringLabelsAreKeptWhole) {
  HeapBalance balance;
  Labels l;
  // The lengths sit around the step: with its terminator, 511 fills 512 units exactly and 512
  // needs one more.
  const uint32_t lengths[] = {3000, 511, 512, 513, 1, 1500, 5000};
  std::vector<std::u16string> texts;
  // Each text repeats a different letter, so none equals another and text k has to become label k.
  for (uint32_t n : lengths) texts.emplace_back(n, static_cast<char16_t>(u'a' + texts.size()));
  for (size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(Oa12AddChartStringLabel(texts[k].c_str(), &l.ctx), k) << lengths[k] << " units";
  for (size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(Oa12AddChartStringLabel(texts[k].c_str(), &l.ctx), k) << "found again: " << lengths[k] << " units";
  // Taken only after all labels are added, as the growing blocks may move.
  const auto* labels = static_cast<const Oa12ChartLabel*>(l.ctx.chart->labels.block.pointer);
  const auto* pool = static_cast<const char16_t*>(l.ctx.chart->pool.block.pointer);
  for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(std::u16string(pool + labels[k].text), texts[k]);
}

TEST(ChartLabels, TheTableStopsAt65535) {
  HeapBalance balance;
  Labels l;
  // Indexes 0 to 65534 fill the table; the rest are refused, and the results are checked below.
  for (int32_t k = 0; k < 70000; ++k) Oa12AddChartIndexLabel(k, &l.ctx);
  // This is also the largest value the 16-bit count can hold; one more would wrap it to 0.
  EXPECT_EQ(l.count(), 0xFFFF);
  EXPECT_EQ(Oa12AddChartIndexLabel(100, &l.ctx), 100u) << "found though the table is full";
  EXPECT_EQ(Oa12AddChartIndexLabel(69999, &l.ctx), 0xFFFFFFFFu);
}

}  // namespace
