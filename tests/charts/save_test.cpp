// Chart frames at save points: the chart's blocks leave for the dynamic
// store and come back for exactly the key they were saved under, as often
// as the filter returns there; restoring onto a shape of another kind is
// refused.
#include <gtest/gtest.h>

#include <cstring>

#include "charts/chart_fixture.h"
#include "common/dml_fixture.h"
#include "heap.h"
#include "host_check.h"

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
  EXPECT_EQ(groups[1].flags & kOa12GroupLabelText, 0)
      << "label text is read again from the chart part, which this record has not";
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
  EXPECT_EQ(chart->names.block.pointer, nullptr);
  EXPECT_EQ(chart->labels.block.pointer, nullptr);
  // The live record keeps no counts either: nothing can walk a freed block.
  EXPECT_EQ(chart->groups.count, 0);
  EXPECT_EQ(chart->pool.capacity + chart->pool.used, 0u);
  EXPECT_EQ(chart->names.capacity + chart->names.count, 0u);
  EXPECT_EQ(chart->labels.count, 0);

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

// Blocks that are absent have no counts (what a walk over them would read).
void ExpectConsistent(const Oa12Chart* c) {
  if (!c->groups.block.pointer) { EXPECT_EQ(c->groups.count, 0); }
  if (!c->pool.block.pointer) { EXPECT_EQ(c->pool.capacity + c->pool.used, 0u); }
  if (!c->names.block.pointer) { EXPECT_EQ(c->names.capacity + c->names.count, 0u); }
  if (!c->labels.block.pointer) { EXPECT_EQ(c->labels.count, 0); }
}

TEST(ChartSave, OwnershipAcrossSaveAndRestore) {
  struct Case {
    const char* name;
    void (*run)(Oa12Shape* shape, Oa12State* state);
  };
  const Case cases[] = {
      {"destroyed after the save", [](Oa12Shape* shape, Oa12State* state) {
         ASSERT_EQ(Oa12SaveShape(shape, 3, state), 0);
         Oa12DestroyShape(shape);
       }},
      {"restored after the original was destroyed", [](Oa12Shape* shape, Oa12State* state) {
         ASSERT_EQ(Oa12SaveShape(shape, 3, state), 0);
         Oa12DestroyShape(shape);
         ASSERT_EQ(Oa12RestoreShape(shape, 3, state), 0);
         ExpectRestored(shape);
       }},
      {"restored twice: the second restore frees the first copy", [](Oa12Shape* shape, Oa12State* state) {
         ASSERT_EQ(Oa12SaveShape(shape, 3, state), 0);
         ASSERT_EQ(Oa12RestoreShape(shape, 3, state), 0);
         ASSERT_EQ(Oa12RestoreShape(shape, 3, state), 0);
         ExpectRestored(shape);
       }},
      {"key 0: refused both ways, nothing freed", [](Oa12Shape* shape, Oa12State* state) {
         EXPECT_EQ(Oa12SaveChart(shape, 0, state), kFutBadArgument);
         EXPECT_EQ(Oa12RestoreChart(shape, 0, state), kFutBadArgument);
         auto* c = static_cast<Oa12Chart*>(shape->graphicData);
         ASSERT_NE(c, nullptr);
         EXPECT_NE(c->groups.block.pointer, nullptr);
         EXPECT_EQ(c->labels.count, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    dmlreader::State state;
    Oa12Shape shape{};
    FillChart(&shape);
    c.run(&shape, state.get());
    if (shape.graphicData) ExpectConsistent(static_cast<Oa12Chart*>(shape.graphicData));
    Oa12DestroyShape(&shape);
  }
}

TEST(ChartSave, OneChartPerKey) {
  HeapBalance balance;
  dmlreader::State state;
  Oa12Shape first{}, second{};
  FillChart(&first);
  FillChart(&second);
  static_cast<Oa12Chart*>(second.graphicData)->style = 7;
  ASSERT_EQ(Oa12SaveChart(&first, 4, state.get()), 0);
  // A second chart at the same save point (or an earlier one) is refused and
  // keeps its data; it never takes the first chart's.
  for (uint16_t key : {4, 2}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Oa12SaveChart(&second, key, state.get()), kFutBadArgument);
    auto* c = static_cast<Oa12Chart*>(second.graphicData);
    EXPECT_EQ(c->style, 7u);
    EXPECT_NE(c->groups.block.pointer, nullptr);
    EXPECT_EQ(c->pool.used, 11u);
  }
  // Kept apart under a key of its own.
  ASSERT_EQ(Oa12SaveChart(&second, 5, state.get()), 0);
  ASSERT_EQ(Oa12RestoreChart(&first, 4, state.get()), 0);
  ASSERT_EQ(Oa12RestoreChart(&second, 5, state.get()), 0);
  EXPECT_EQ(static_cast<Oa12Chart*>(first.graphicData)->style, 26u);
  EXPECT_EQ(static_cast<Oa12Chart*>(second.graphicData)->style, 7u);
  Oa12DestroyShape(&first);
  Oa12DestroyShape(&second);
}

// Every allocation of a save and of a restore failing in turn: statuses
// come back, nothing leaks, and a block that is absent has no counts.
TEST(ChartSave, AllocationFailuresInTheStore) {
  for (int phase = 0; phase < 2; ++phase) {
    for (uint64_t n = 1; n < 64; ++n) {
      SCOPED_TRACE(testing::Message() << (phase ? "restore" : "save") << " allocation " << n);
      HeapBalance balance;
      dmlreader::State state;
      Oa12Shape shape{};
      FillChart(&shape);
      if (phase == 1) { ASSERT_EQ(Oa12SaveChart(&shape, 3, state.get()), 0); }
      const uint64_t before = HeapTestCount();
      HeapTestFailAt(n);
      const uint16_t s = phase ? Oa12RestoreChart(&shape, 3, state.get()) : Oa12SaveChart(&shape, 3, state.get());
      HeapTestFailAt(0);
      const bool reached = HeapTestCount() - before >= n;
      if (shape.graphicData) {
        auto* c = static_cast<Oa12Chart*>(shape.graphicData);
        ExpectConsistent(c);
        if (phase == 0 && s) {
          EXPECT_NE(c->groups.block.pointer, nullptr) << "a failed save keeps the chart";
        }
      }
      Oa12DestroyShape(&shape);
      if (!reached) break;
    }
  }
}

// A chart frame read from its part, saved and restored at a save point,
// sends the same trace again; its group's label text is read again from
// the part; and a frame output between save and restore sends no series.
TEST(ChartSave, ARoundTripGivesTheSameTrace) {
  HeapBalance balance;
  charttest::Frame f(charttest::ChartPart(
      "<c:chart><c:plotArea><c:barChart><c:ser><c:idx val=\"0\"/><c:tx><c:v>S</c:v></c:tx><c:val><c:numLit>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser><c:dLbls><c:txPr><a:bodyPr/><a:p>"
      "<a:pPr><a:defRPr sz=\"900\"/></a:pPr></a:p></c:txPr></c:dLbls></c:barChart></c:plotArea></c:chart>"));
  ASSERT_EQ(f.Read(charttest::Graphic(charttest::ChartRef())), 0);
  Oa12SavedState saved{};
  Oa12SaveState(&saved, f.state.get());
  f.OutputAll();
  const std::string whole = f.state.host.Trace();
  Oa12RestoreState(&saved, f.state.get());
  ASSERT_EQ(Oa12SaveShape(&f.shape, 9, f.state.get()), 0);
  Oa12SaveState(&saved, f.state.get());
  f.state.host.Clear();
  f.OutputAll();  // the saved record: an empty chart, nothing walks a freed block
  EXPECT_PAIRS_CLOSED(f.state.host);
  Oa12RestoreState(&saved, f.state.get());
  ASSERT_EQ(Oa12RestoreShape(&f.shape, 9, f.state.get()), 0);
  const auto* g = static_cast<const Oa12ChartGroup*>(f.chart()->groups.block.pointer);
  ASSERT_EQ(f.chart()->groups.count, 1);
  EXPECT_NE(g->flags & kOa12GroupLabelText, 0);
  EXPECT_EQ(g->labelText.paras.count, 1);
  EXPECT_EQ(f.chart()->names.count, 1u);
  Oa12RestoreState(&saved, f.state.get());
  f.state.host.Clear();
  f.OutputAll();
  EXPECT_EQ(f.state.host.Trace(), whole);
}

}  // namespace
