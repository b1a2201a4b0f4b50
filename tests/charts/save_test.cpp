// Chart frames at save points: the chart's blocks leave for the dynamic
// store and come back for exactly the key they were saved under, as often
// as the filter returns there; restoring onto a shape of another kind is
// refused.
#include <gtest/gtest.h>

#include <cstring>

#include "charts/chart_fixture.h"
#include "common/dml_fixture.h"

namespace {

using dmlreader::HeapBalance;

// A chart record with every block filled.
void FillChart(Oa12Shape* shape) {
  ASSERT_EQ(Oa12NewChart(shape), 0);
  shape->kind = kOa12KindChart;
  auto* chart = static_cast<Oa12Chart*>(shape->graphicData);
  chart->style = 26;
  chart->seriesTotal = 3;
  ASSERT_EQ(FUTAllocImp(&chart->groups.block.handle, &chart->groups.block.pointer,
                        2 * sizeof(Oa12ChartGroup)), 0u);
  auto* groups = static_cast<Oa12ChartGroup*>(chart->groups.block.pointer);
  groups[0].type = kOa12ChartBar;
  groups[1].type = kOa12ChartLine;
  groups[1].flags = kOa12GroupLabelText;
  dmltest::MakeTextBody(&groups[1].labelText);
  chart->groups.count = 2;
  chart->groups.current = 1;
  ASSERT_EQ(FUTAllocImp(&chart->pool.block.handle, &chart->pool.block.pointer, 1024), 0u);
  std::memcpy(chart->pool.block.pointer, u"Sales\0Cost", 22);
  chart->pool.capacity = 512;
  chart->pool.used = 11;
  ASSERT_EQ(FUTAllocImp(&chart->names.block.handle, &chart->names.block.pointer,
                        2 * sizeof(Oa12ChartString)), 0u);
  static_cast<Oa12ChartString*>(chart->names.block.pointer)[1].text = 6;
  chart->names.capacity = chart->names.count = 2;
  ASSERT_EQ(FUTAllocImp(&chart->labels.block.handle, &chart->labels.block.pointer,
                        3 * sizeof(Oa12ChartLabel)), 0u);
  static_cast<Oa12ChartLabel*>(chart->labels.block.pointer)[2].kind = kOa12LabelString;
  chart->labels.count = 3;
}

void ExpectRestored(Oa12Shape* shape) {
  auto* chart = static_cast<Oa12Chart*>(shape->graphicData);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(shape->kind, kOa12KindChart);
  EXPECT_EQ(chart->style, 26u);
  ASSERT_EQ(chart->groups.count, 2);
  EXPECT_EQ(chart->groups.current, 1);
  const auto* groups = static_cast<const Oa12ChartGroup*>(chart->groups.block.pointer);
  EXPECT_EQ(groups[1].type, static_cast<uint32_t>(kOa12ChartLine));
  EXPECT_EQ(groups[1].flags & kOa12GroupLabelText, 0) << "label text does not travel";
  EXPECT_EQ(chart->pool.used, 11u);
  EXPECT_EQ(std::memcmp(chart->pool.block.pointer, u"Sales\0Cost", 22), 0);
  ASSERT_EQ(chart->names.count, 2u);
  EXPECT_EQ(static_cast<const Oa12ChartString*>(chart->names.block.pointer)[1].text, 6u);
  ASSERT_EQ(chart->labels.count, 3);
  EXPECT_EQ(static_cast<const Oa12ChartLabel*>(chart->labels.block.pointer)[2].kind, kOa12LabelString);
}

TEST(ChartSave, AChartFrameComesBackForItsKeyAsOftenAsAsked) {
  HeapBalance balance;
  dmlreader::State state;
  Oa12Shape shape{};
  FillChart(&shape);
  shape.xfrm.cx = 5000;
  ASSERT_EQ(Oa12SaveShape(&shape, 3, state.get()), 0);
  Oa12SavedState saved{};
  Oa12SaveState(&saved, state.get());
  auto* chart = static_cast<Oa12Chart*>(shape.graphicData);
  EXPECT_EQ(chart->groups.block.pointer, nullptr);
  EXPECT_EQ(chart->pool.block.pointer, nullptr);
  EXPECT_EQ(chart->pool.capacity, 11u);
  EXPECT_EQ(chart->names.block.pointer, nullptr);
  EXPECT_EQ(chart->labels.block.pointer, nullptr);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    state->saved.frame.kind = 0;  // the document moved on
    shape.xfrm.cx = 1;
    Oa12RestoreState(&saved, state.get());
    ASSERT_EQ(Oa12RestoreShape(&shape, 3, state.get()), 0);
    EXPECT_EQ(shape.xfrm.cx, 5000);
    ExpectRestored(&shape);
  }
  // Nothing under another key: the shape keeps no chart record.
  Oa12RestoreState(&saved, state.get());
  EXPECT_EQ(Oa12RestoreShape(&shape, 4, state.get()), kFutNotFound);
  EXPECT_EQ(shape.graphicData, nullptr);
  Oa12DestroyShape(&shape);
}

TEST(ChartSave, RestoringAnotherKindOverARecordIsRefused) {
  HeapBalance balance;
  dmlreader::State state;
  Oa12Shape chart{};
  FillChart(&chart);
  ASSERT_EQ(Oa12SaveShape(&chart, 2, state.get()), 0);
  // A table frame restored from the chart's save point.
  Oa12Shape table{};
  table.kind = kOa12KindTable;
  table.graphicData = dmltest::HeapBytes(sizeof(Oa12Table));
  static_cast<Oa12Table*>(table.graphicData)->styleIndex = -1;
  table.xfrm.cx = 77;
  EXPECT_EQ(Oa12RestoreShape(&table, 2, state.get()), kFutBadArgument);
  EXPECT_EQ(table.kind, kOa12KindTable);
  EXPECT_EQ(table.xfrm.cx, 77);
  // A preset frame restored over the chart: refused too.
  Oa12Shape preset{};
  preset.kind = 143;
  ASSERT_EQ(Oa12SaveShape(&preset, 5, state.get()), kFutNotAChart);
  EXPECT_EQ(Oa12RestoreShape(&chart, 5, state.get()), kFutBadArgument);
  EXPECT_EQ(chart.kind, kOa12KindChart);
  // A shape without a record takes whatever frame was saved.
  Oa12Shape empty{};
  EXPECT_EQ(Oa12RestoreShape(&empty, 5, state.get()), kFutNotFound);
  EXPECT_EQ(empty.kind, 143u);
  Oa12DestroyShape(&table);
  Oa12DestroyShape(&chart);
}

}  // namespace
