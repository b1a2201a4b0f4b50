// The chart model scan: the chart part read once, right after it opened,
// into the chart groups (one per chart-type element), the axis table, the
// series count and names, the style, and bookmarks of what the writer reads
// again later. The reader stands at the part's start before and after.

#include <string.h>

#include "charts/chart_internal.h"
#include "charts/chart_values.h"
#include "charts/series_data.h"
#include "drawingml/state/related_parts.h"
#include "heap.h"
#include "oa12shaperead.h"
#include "oa12textread.h"

namespace {

constexpr uint16_t kGroupOrder = kFutChartGroupOrder;  // group-level element outside a group

// One row per chart-type element. GroupStart copies type, grouping and flags into the new group as
// its starting values; the group's own children then add to them.
struct ChartType {
  uint32_t tag, type, grouping;
  uint16_t flags;
};
// Flat and 3D elements share a type and differ by kOa12Grouping3D in grouping: bar3DChart gives
// kOa12ChartBar with that bit, barChart without it. Both surface elements carry the bit. A tag
// missing here is not treated as a group.
const ChartType kTypes[] = {
    {kOa12ChTagBarChart, kOa12ChartBar, 0, 0},
    {kOa12ChTagBar3DChart, kOa12ChartBar, kOa12Grouping3D, 0},
    {kOa12ChTagLineChart, kOa12ChartLine, 0, 0},
    {kOa12ChTagLine3DChart, kOa12ChartLine, kOa12Grouping3D, 0},
    {kOa12ChTagAreaChart, kOa12ChartArea, 0, 0},
    {kOa12ChTagArea3DChart, kOa12ChartArea, kOa12Grouping3D, 0},
    {kOa12ChTagPieChart, kOa12ChartPie, 0, 0},
    {kOa12ChTagPie3DChart, kOa12ChartPie, kOa12Grouping3D, 0},
    {kOa12ChTagOfPieChart, kOa12ChartPie, 0, kOa12GroupOfPie},
    {kOa12ChTagDoughnutChart, kOa12ChartDoughnut, 0, 0},
    {kOa12ChTagRadarChart, kOa12ChartRadar, 0, 0},
    {kOa12ChTagScatterChart, kOa12ChartScatter, 0, 0},
    {kOa12ChTagBubbleChart, kOa12ChartBubble, 0, 0},
    {kOa12ChTagStockChart, kOa12ChartStock, 0, 0},
    {kOa12ChTagSurfaceChart, kOa12ChartSurface, kOa12Grouping3D, 0},
    {kOa12ChTagSurface3DChart, kOa12ChartSurface, kOa12Grouping3D, 0},
};

// Null means that the tag is not a chart-type element. Dispatch uses that as its test, so it is an
// ordinary outcome and not a failure.
const ChartType* TypeOf(uint32_t id) {
  for (const ChartType& t : kTypes)
    if (t.tag == id) return &t;
  return nullptr;
}

// The values are single bits apart from the label show flags (0x1, 0x2, 0x4, 0x10000, 0x20000),
// because the writer later ORs the group's position into the same word. GroupLabels passes the row
// count 9 by hand; change both together.
const UTXMLMAPENTRY kLabelPositions[] = {{0x1000, "b"},  {0x100, "bestFit"}, {0x80, "ctr"},
                                         {0x20, "inBase"}, {0x10, "inEnd"},  {0x200, "l"},
                                         {0x40, "outEnd"}, {0x400, "r"},     {0x800, "t"}};

// The val attribute as the chart files read it (chart_values.h).
const auto Val = Oa12ChartVal;
const auto ValIs = Oa12ChartValIs;
const auto BoolVal = Oa12ChartBoolVal;
const auto UVal = Oa12ChartUVal;
const auto DVal = Oa12ChartDVal;

// Holds borrowed pointers and frees none of them. What the scan finds goes straight into the
// chart, so after a failure the chart keeps what was stored up to that point.
class Scan {
 public:
  Scan(Oa12ChartCtx* ctx, UTXMLREADER* reader) : ctx_(ctx), c_(ctx->chart), r_(reader) {}

  // The loop ends by a nonzero status alone; at the closing chartSpace tag SpaceEnd supplies
  // kFutXmlEnd for this. Tags of other vocabularies are passed over one at a time, without
  // skipping their content.
  uint16_t Run() {
    for (;;) {
      O12TagRecord t;
      const uint16_t s = Oa12NextChartTag(r_, &t);
      if (s) return s;
      if (t.group != kOa12GroupChart) continue;
      const uint16_t st = Dispatch(t);
      if (st) return st;
    }
  }

 private:
  Oa12ChartGroup* Groups() { return static_cast<Oa12ChartGroup*>(c_->groups.block.pointer); }
  // The group being scanned; a current index at or past the count is none.
  Oa12ChartGroup* Current() {
    // GroupEnd sets current to count, which makes this answer null between two groups. Dispatch
    // relies on it to notice group-level elements that stand outside a group.
    if (!Groups() || c_->groups.current >= c_->groups.count) return nullptr;
    return Groups() + c_->groups.current;
  }
  uint16_t Skip(const O12TagRecord& t) { return Oa12SkipChartElement(&t, r_); }
  bool Bookmark(UTXMLBOOKMARK* mark) { return UTXMLGetStateInfo(r_, mark) == 0; }

  // Runs a DrawingML element reader with its start tag pushed on the state's
  // tag stack, as those readers expect; the stack is put back afterwards.
  template <typename F>
  uint16_t WithPushed(const O12TagRecord& t, F read) {
    return Oa12WithChartTagPushed(t, ctx_->state, read);
  }

  int32_t FindAxis(uint32_t id) const {
    // Looks at the filled slots alone, so the 0xFFFFFFFF that SpaceStart writes into unused slots
    // is not matched by a file that uses this number as an axis id.
    for (uint32_t k = 0; k < c_->axisCount && k < 4; ++k)
      if (c_->axes[k].id == id) return static_cast<int32_t>(k);
    return -1;
  }

  uint16_t Dispatch(const O12TagRecord& t) {
    const bool end = (t.flags & kO12TagEnd) != 0;
    // chartSpace and the chart-type elements come before the test for end tags, because their end
    // tags do work too: they close the scan and the current group. Other end tags need nothing
    // here.
    if (t.id == kOa12ChTagChartSpace) return end ? SpaceEnd() : SpaceStart();
    if (const ChartType* type = TypeOf(t.id)) return end ? GroupEnd() : GroupStart(*type);
    if (end || t.id == 0) return 0;
    switch (t.id) {
      // Returning without Skip makes the main loop read on into the children. Skipping either
      // element would lose the groups and axes inside it.
      case kOa12ChTagChart: case kOa12ChTagPlotArea:
        return 0;
      case kOa12ChTagCatAx: case kOa12ChTagValAx: case kOa12ChTagSerAx: case kOa12ChTagDateAx:
        return Axis(t);
      case kOa12ChTagPlotVisOnly:
        if (BoolVal(r_)) c_->textFlags |= kOa12ChartPlotVisOnly;
        else c_->textFlags &= ~kOa12ChartPlotVisOnly;
        return 0;
      case kOa12ChTagStyle: {
        uint32_t v = 0;
        // Style numbers run to 48; a larger one becomes 0, so 48 is kept and 49 is stored as 0.
        // Gridlines later compares this value with 33.
        if (UVal(r_, &v)) c_->style = v > 48 ? 0 : v;
        return 0;
      }
      case kOa12ChTagUserShapes: {
        const char16_t* id = nullptr;
        // The relationship id is looked up from the chart's own part, so without its slot there is
        // nothing to resolve and the user shapes stay unopened.
        Oa12Part* slot = Oa12PartAt(ctx_->state, c_->part);
        if (slot && UTXMLGetAttribute(r_, kOa12GroupRelationships, "id", &id, nullptr) == 0 && id)
          Oa12OpenPart(&c_->userShapes, id, slot->part, ctx_->state);  // its status does not end the scan
        return 0;
      }
      case kOa12ChTagTxPr:
        // This is the text of the whole chart space. The txPr elements of axes and labels do not
        // arrive here, since Axis and GroupLabels consume those elements to their end tags.
        c_->textFlags |= kOa12ChartSpaceText;
        Bookmark(&c_->spaceText);
        return Skip(t);
      default:
        break;
    }
    // From here on the elements belong to a group. Known ones without a current group end the scan
    // with kGroupOrder, while unknown ones are skipped whether or not a group is open. After this
    // switch g is not null.
    Oa12ChartGroup* g = Current();
    switch (t.id) {
      case kOa12ChTagAxId: case kOa12ChTagGrouping: case kOa12ChTagMarker: case kOa12ChTagSer:
      case kOa12ChTagBubble3D: case kOa12ChTagBubbleScale: case kOa12ChTagDLbls:
      case kOa12ChTagOfPieType: case kOa12ChTagRadarStyle: case kOa12ChTagScatterStyle:
      case kOa12ChTagShape: case kOa12ChTagShowNegBubbles: case kOa12ChTagSizeRepresents:
        if (!g) return kGroupOrder;
        break;
      default:
        return Skip(t);
    }
    switch (t.id) {
      case kOa12ChTagAxId: {
        uint32_t id = 0;
        if (!UVal(r_, &id)) return 0;
        // Groups hold slots of the axis table, not ids. With ids 111 and 222 in the first group
        // and 222 and 333 in the second, the groups get slots 0, 1 and 1, 2. A fifth distinct id
        // finds the table full and is dropped from its group as well.
        int32_t k = FindAxis(id);
        if (k < 0) {
          if (c_->axisCount >= 4) return 0;
          k = static_cast<int32_t>(c_->axisCount++);
          c_->axes[k].id = id;
        }
        if (g->axisCount < 3) g->axes[g->axisCount++] = static_cast<uint32_t>(k);
        return 0;
      }
      case kOa12ChTagGrouping:
        // percentStacked sets the stacked bit too, so code that asks for stacking need not test
        // for percent. clustered and standard are kept in style, because they are not bits of
        // grouping.
        if (ValIs(r_, "stacked")) g->grouping |= kOa12GroupingStacked;
        else if (ValIs(r_, "percentStacked")) g->grouping |= kOa12GroupingStacked | kOa12GroupingPercent;
        else if (ValIs(r_, "clustered")) g->style = 2;
        else if (ValIs(r_, "standard")) g->style = 1;
        return 0;
      case kOa12ChTagMarker:
        // Without a val attribute nothing changes; just an explicit false value turns the markers
        // off for the group.
        if (Val(r_) && !BoolVal(r_)) g->flags |= kOa12GroupNoMarkers;
        return 0;  // a marker element is read on into its children (ignored here)
      case kOa12ChTagSer:
        return Series(t);
      case kOa12ChTagBubble3D:
        if (BoolVal(r_)) g->bubbleFlags |= 0x8;
        return 0;
      case kOa12ChTagBubbleScale: {
        uint32_t v = 0;
        if (UVal(r_, &v)) g->bubbleScale = v;
        return 0;
      }
      case kOa12ChTagShowNegBubbles:
        if (BoolVal(r_)) g->bubbleFlags |= 0x2;
        return 0;
      case kOa12ChTagSizeRepresents:
        // GroupStart has set 0x1 already, so area confirms the default and w is the value that
        // changes something by clearing the bit.
        if (ValIs(r_, "area")) g->bubbleFlags |= 0x1;
        else if (ValIs(r_, "w")) g->bubbleFlags &= ~0x1u;
        return 0;
      case kOa12ChTagDLbls:
        return GroupLabels(t, g);
      case kOa12ChTagOfPieType:
        if (ValIs(r_, "bar")) g->flags |= kOa12GroupOfPieBar;
        else if (ValIs(r_, "pie")) g->flags |= kOa12GroupOfPiePie;
        return 0;
      case kOa12ChTagRadarStyle:
        // filled gets its own style and marker leaves the group as it is. Another value, such as
        // standard, means lines without markers.
        if (ValIs(r_, "filled")) g->style = 9;
        else if (!ValIs(r_, "marker")) g->flags |= kOa12GroupNoMarkers;
        return 0;
      case kOa12ChTagScatterStyle: {
        static const struct { const char* name; uint16_t style; } kStyles[] = {
            {"line", 3}, {"lineMarker", 4}, {"marker", 5}, {"none", 0}, {"smooth", 6}, {"smoothMarker", 7}};
        // A value that is not in the table leaves style as it was, which is 0 in a new group
        // unless an earlier element set it.
        for (const auto& s : kStyles)
          if (ValIs(r_, s.name)) g->style = s.style;
        return 0;
      }
      case kOa12ChTagShape:
        if (ValIs(r_, "box")) g->shape = 1;
        else if (ValIs(r_, "cone") || ValIs(r_, "coneToMax")) g->shape = 3;
        else if (ValIs(r_, "cylinder")) g->shape = 2;
        else if (ValIs(r_, "pyramid") || ValIs(r_, "pyramidToMax")) g->shape = 4;
        return 0;
      default:
        return 0;
    }
  }

  // Axis slots, numbering and chart type start over here, before the first group. The groups
  // depend on it: they take firstSeries from seriesNumber and their slots from axisCount.
  uint16_t SpaceStart() {
    c_->type = 0;
    c_->grouping = 0;
    c_->currentAxis = -1;
    for (Oa12ChartAxis& a : c_->axes) a.id = 0xFFFFFFFFu;
    c_->axisCount = 0;
    c_->seriesNumber = 0;
    return 0;
  }

  uint16_t SpaceEnd() {
    // Without groups there are no roles to settle, and the return keeps Groups()[0] below from
    // being read on an empty list. The scan still counts as successful.
    if (c_->groups.count == 0) return kFutXmlEnd;
    c_->seriesTotal = c_->seriesNumber;
    for (uint16_t gi = 0; gi < c_->groups.count; ++gi) {
      const Oa12ChartGroup& g = Groups()[gi];
      int32_t first = -1;
      // Scatter and bubble groups have two value axes (kind 1). The horizontal one is turned into
      // kind 2 so that it serves as the category axis. This has to wait for the end of the chart
      // space, when the axes behind the groups' ids have been read.
      for (uint32_t k = 0; k < g.axisCount && k < 3; ++k) {
        if (g.axes[k] >= c_->axisCount) continue;
        Oa12ChartAxis& a = c_->axes[g.axes[k]];
        if (a.kind != 1) continue;
        if (first < 0) {
          first = static_cast<int32_t>(g.axes[k]);
          continue;
        }
        Oa12ChartAxis& f = c_->axes[first];
        // 0x18 covers bottom (0x10) and top (0x8). With axes at b and l, the b axis becomes kind 2
        // and the l axis stays 1. A second group on the same pair then finds one axis of kind 1
        // and changes nothing.
        if (f.position & 0x18) f.kind = 2;
        else if (a.position & 0x18) a.kind = 2;
        break;
      }
    }
    // Slots are given out in the order groups name them, so the first group's axes hold the lowest
    // slots. With two axes there, slots 2 and 3 are the secondary ones.
    const uint32_t firstCount = Groups()[0].axisCount;
    for (uint32_t k = 0; k < c_->axisCount && k < 4; ++k) {
      Oa12ChartAxis& a = c_->axes[k];
      // Runs after the kinds were adjusted above, since the role derives from the kind. A primary
      // value axis gets 2, a secondary one 3; a primary category or date axis gets 0, a secondary
      // one 1.
      a.role = a.kind == 1 ? 2 : (a.kind == 4 ? 4 : 0);
      if (k >= firstCount) a.role |= 1;
    }
    return kFutXmlEnd;
  }

  uint16_t GroupStart(const ChartType& type) {
    const uint32_t n = c_->groups.count;
    // The count is 16 bits wide, so 0xFFFF groups are the most it can state; one more is reported
    // as lack of memory.
    if (n >= 0xFFFF) return kFutNoMemoryStack;
    // The block at least doubles when it is full (linear time however the
    // heap reallocates); the count grows by one.
    const size_t room =
        c_->groups.block.handle ? HeapSize(GetProcessHeap(), 0, c_->groups.block.handle) : 0;
    // HeapSize answers -1 on failure, which as an unsigned number would look like plenty of room,
    // so it is tested first. With four groups in a block for four, the fifth asks for 8 entries.
    if (room == static_cast<size_t>(-1) || room < (static_cast<size_t>(n) + 1) * sizeof(Oa12ChartGroup)) {
      uint64_t entries = n < 4 ? 4 : 2ull * n;
      if (entries > 0xFFFF) entries = 0xFFFF;
      if (FUTAllocImp(&c_->groups.block.handle, &c_->groups.block.pointer,
                      static_cast<uint32_t>(entries * sizeof(Oa12ChartGroup))) != 0)
        return kFutNoMemoryStack;
    }
    // Taken after the allocation, because growing can move the block. The entry is cleared since
    // fresh heap memory holds no defined content, and its flags and marks must begin empty.
    Oa12ChartGroup* g = Groups() + n;
    memset(g, 0, sizeof *g);
    c_->groups.count = static_cast<uint16_t>(n + 1);
    c_->groups.current = static_cast<uint16_t>(n);
    // Paired with endSeries in GroupEnd as a half-open range. A first group with three series gets
    // 0 and 3, and the next group starts at 3.
    g->firstSeries = c_->seriesNumber;
    // These defaults hold when the file has no bubbleScale or sizeRepresents element: scale 100,
    // and size shown as area (0x1).
    g->bubbleScale = 100;
    g->bubbleFlags = 0x1;
    g->type = type.type;
    g->grouping = type.grouping;
    g->flags = type.flags;
    c_->grouping = g->grouping;
    // 0 means that no group has set the type yet. Groups of one type keep that type for the chart;
    // a bar group followed by a line group gives kOa12ChartMixed, and later groups do not change
    // it back.
    if (c_->type == 0) c_->type = g->type;
    else if (c_->type != g->type) c_->type = kOa12ChartMixed;
    // Done after the chart's type was settled, so the chart still tells pie from doughnut while
    // the group carries the common type that the series writer tests for.
    if (g->type == kOa12ChartPie || g->type == kOa12ChartDoughnut) g->type = kOa12ChartPieGroup;
    return 0;
  }

  uint16_t GroupEnd() {
    if (Oa12ChartGroup* g = Current()) {
      g->endSeries = c_->seriesNumber;
      c_->grouping = g->grouping;
    }
    // An index equal to the count stands for no current group until the next GroupStart.
    c_->groups.current = c_->groups.count;
    return 0;
  }

  // Reads the element's children until its end tag: each start tag of the
  // chart group goes to step (which consumes it or answers false to have it
  // skipped).
  template <typename F>
  uint16_t Children(const O12TagRecord& own, F step) {
    // Counts elements of the same name nested inside own, so that an inner end tag does not end
    // the read early. A step that marks a start tag as handled without consuming it has its
    // children delivered here too, and its end tag falls through.
    uint64_t depth = 0;
    for (;;) {
      O12TagRecord t;
      const uint16_t s = Oa12NextChartTag(r_, &t);
      if (s) return s;
      if (t.flags & kO12TagEnd) {
        if (t.identity == own.identity && t.id == own.id) {
          if (depth == 0) return 0;
          --depth;
        }
        continue;
      }
      if (t.identity == own.identity && t.id == own.id) {
        ++depth;
        continue;
      }
      bool handled = false;
      uint16_t st = 0;
      // Tags of other vocabularies do not reach step. They stay unhandled and are skipped whole,
      // so step can switch on the id alone.
      if (t.group == kOa12GroupChart) st = step(t, &handled);
      if (!st && !handled) st = Skip(t);
      if (st) return st;
    }
  }

  uint16_t Axis(const O12TagRecord& own) {
    static const uint32_t kKinds[][2] = {{kOa12ChTagCatAx, 2}, {kOa12ChTagValAx, 1}, {kOa12ChTagSerAx, 4},
                                         {kOa12ChTagDateAx, 3}};
    for (const auto& k : kKinds)
      if (k[0] == own.id) c_->currentAxisKind = k[1];
    c_->currentAxis = -1;
    // The axis is identified by its axId child, and the children before it are skipped. An id that
    // no earlier group named has no slot, so the whole axis is then passed over without storing
    // anything.
    const uint16_t s = Children(own, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
      *handled = true;
      if (t.id == kOa12ChTagAxId) {
        uint32_t id = 0;
        const int32_t k = UVal(r_, &id) ? FindAxis(id) : -1;
        if (k >= 0) {
          c_->currentAxis = k;
          Oa12ChartAxis& a = c_->axes[k];
          // Defaults are set when the slot is found, before the children that may replace them:
          // major ticks out (2), minor ticks none (0), no gridlines.
          a.kind = static_cast<uint16_t>(c_->currentAxisKind);
          a.majorTick = 2;
          a.minorTick = 0;
          a.gridFlags = 0;
        }
        return 0;
      }
      if (t.id == kOa12ChTagScaling) return 0;  // read on into its children
      if (c_->currentAxis < 0) {
        *handled = false;
        return 0;
      }
      return AxisChild(t, c_->axes[c_->currentAxis], handled);
    });
    // Cleared on failure too, so that no axis counts as current outside its element.
    c_->currentAxis = -1;
    c_->currentAxisKind = 0;
    return s;
  }

  // The caller has set handled to true already. A case clears it just when the element has content
  // that must be skipped instead of read on into.
  uint16_t AxisChild(const O12TagRecord& t, Oa12ChartAxis& a, bool* handled) {
    uint32_t u = 0;
    double d = 0;
    switch (t.id) {
      case kOa12ChTagAxPos: {
        const char16_t* v = Val(r_);
        // The first letter decides between b, t, l and r. A missing or different value keeps the
        // position as it was.
        const char16_t f = v ? v[0] : 0;
        a.position = f == 'b' ? 0x10 : f == 't' ? 0x8 : f == 'l' ? 0x2 : f == 'r' ? 0x4 : a.position;
        return 0;
      }
      case kOa12ChTagCrossAx:
        if (UVal(r_, &u)) a.crossAxis = u;
        return 0;
      case kOa12ChTagCrossBetween:
        if (ValIs(r_, "between")) a.flags |= 0x10;
        return 0;
      case kOa12ChTagCrosses:
        if (ValIs(r_, "autoZero")) a.crosses = 1;
        return 0;
      case kOa12ChTagMax: case kOa12ChTagMin:
        if (DVal(r_, &d)) {
          auto& m = t.id == kOa12ChTagMax ? a.maximum : a.minimum;
          m.value = d;
          m.zero = 0;
          m.kind = kOa12ValueDouble;
          a.scaleFlags |= t.id == kOa12ChTagMax ? 0x8 : 0x4;
        }
        return 0;
      case kOa12ChTagOrientation:
        if (ValIs(r_, "maxMin")) a.scaleFlags |= 0x400;
        return 0;
      case kOa12ChTagCrossesAt:
        if (DVal(r_, &d)) a.crossesAt = d;
        return 0;
      case kOa12ChTagDelete:
        // Leaves the tick fields at 0, and the 0x10 bit makes the tick mark elements that follow
        // return early, so they cannot switch the marks on again.
        if (BoolVal(r_)) {
          a.flags |= 0x10;
          a.scaleFlags |= 0x4100;
          a.tickLabelSkip = 0;
          a.majorTick = 0;
        }
        return 0;
      case kOa12ChTagLogBase:
        // The range test comes before the conversion, because converting a double outside the
        // range of int is undefined. The fraction is cut: 10.5 counts as base 10, while 2 leaves
        // the flag unset.
        if (DVal(r_, &d) && d >= 2 && d <= 1000 && static_cast<int>(d) == 10) a.scaleFlags |= 0x1;
        return 0;
      case kOa12ChTagNumFmt: {
        const char16_t* code = nullptr;
        uint32_t length = 0;
        if (UTXMLGetAttribute(r_, kOa12GroupChart, "formatCode", &code, &length) != 0 || !code) return 0;
        // The length is taken to include the terminating zero: 8 for General gives n = 7, and 8
        // characters are reserved. The axis stores an offset into the pool and not a pointer,
        // since the pool's block can move when it grows.
        const uint32_t n = length ? length - 1 : 0;
        Oa12ChartPool& pool = c_->pool;
        if (Oa12ChartPoolRoom(&pool, static_cast<uint64_t>(n) + 1) != 0) return kFutNoMemoryStack;
        char16_t* at = static_cast<char16_t*>(pool.block.pointer) + pool.used;
        memcpy(at, code, n * sizeof(char16_t));
        at[n] = 0;
        a.formatOffset = pool.used;
        a.formatLength = n;
        pool.used += n + 1;
        a.flags |= 0x8;
        return 0;
      }
      case kOa12ChTagTitle: case kOa12ChTagTxPr: case kOa12ChTagSpPr: {
        const uint16_t flag = t.id == kOa12ChTagTitle ? 0x1 : (t.id == kOa12ChTagTxPr ? 0x2 : 0x4);
        a.flags |= flag;
        Bookmark(t.id == kOa12ChTagTitle ? &a.title : (t.id == kOa12ChTagTxPr ? &a.text : &a.shape));
        *handled = false;  // skipped by the caller
        return 0;
      }
      case kOa12ChTagMajorTickMark: case kOa12ChTagMinorTickMark: {
        if (a.flags & 0x10) return 0;
        uint32_t mark = 0xFFFFFFFFu;
        if (ValIs(r_, "cross")) mark = 3;
        else if (ValIs(r_, "in")) mark = 1;
        else if (ValIs(r_, "none")) mark = 0;
        else if (ValIs(r_, "out")) mark = 2;
        // An unknown value leaves the defaults from Axis in place, hence the marker 0xFFFFFFFF
        // instead of 0, which is a real value (none).
        if (mark != 0xFFFFFFFFu) (t.id == kOa12ChTagMajorTickMark ? a.majorTick : a.minorTick) = mark;
        return 0;
      }
      case kOa12ChTagTickLblPos:
        if (ValIs(r_, "none")) {
          // 0x100 goes with an explicitly set tickLabelSkip. Here that is 0; tickLblSkip below
          // sets the same bit with the file's number.
          a.scaleFlags |= 0x100;
          a.tickLabelSkip = 0;
        }
        return 0;
      case kOa12ChTagBaseTimeUnit: case kOa12ChTagMajorTimeUnit: case kOa12ChTagMinorTimeUnit: {
        // Values other than months and years, days among them, give 1.
        const uint32_t unit = ValIs(r_, "months") ? 2 : (ValIs(r_, "years") ? 3 : 1);
        (t.id == kOa12ChTagBaseTimeUnit ? a.baseTimeUnit
                                         : t.id == kOa12ChTagMajorTimeUnit ? a.majorTimeUnit : a.minorTimeUnit) = unit;
        return 0;
      }
      case kOa12ChTagMajorUnit: case kOa12ChTagMinorUnit:
        if (DVal(r_, &d)) {
          (t.id == kOa12ChTagMajorUnit ? a.majorUnit : a.minorUnit) = d;
          a.scaleFlags |= t.id == kOa12ChTagMajorUnit ? 0x40 : 0x80;
        }
        return 0;
      case kOa12ChTagTickLblSkip:
        if (UVal(r_, &u)) {
          a.tickLabelSkip = u;
          a.scaleFlags |= 0x100;
        }
        return 0;
      case kOa12ChTagTickMarkSkip:
        if (UVal(r_, &u)) {
          a.tickMarkSkip = u;
          a.scaleFlags |= 0x10;
        }
        return 0;
      case kOa12ChTagMajorGridlines: case kOa12ChTagMinorGridlines:
        return Gridlines(t, a);
      default:
        *handled = false;
        return 0;
    }
  }

  // The gridlines' spPr into a local shape, completed by the style, as the
  // axis's pen; the shape is destroyed.
  uint16_t Gridlines(const O12TagRecord& own, Oa12ChartAxis& a) {
    Oa12Shape shape;
    memset(&shape, 0, sizeof shape);
    uint16_t s = Children(own, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
      if (t.id != kOa12ChTagSpPr) return 0;
      *handled = true;
      return WithPushed(t, [&] { return Oa12ParseSPPR(r_, &shape, ctx_->state); });
    });
    if (!s) {
      const bool major = own.id == kOa12ChTagMajorGridlines;
      // The style fills in the line before the colour is tested, so a colour from the file or the
      // style is kept and the scheme colour below is the last resort. From style 33 on, major
      // lines use dk1 instead of tx1 and minor lines a tint of 65000 instead of 25000.
      Oa12ApplyThemeLineStyle(1, &shape.line, ctx_);
      if (!(shape.line.fill.flags & kOa12FillHasColor)) {
        const bool dark = c_->style >= 33;
        Oa12Color colour;
        memset(&colour, 0, sizeof colour);
        colour.value = kOa12SchemeBit | ((major && dark) ? kOa12SchemeDk1 : kOa12SchemeTx1);
        colour.flags = kOa12ColorTint;
        colour.tint = major ? 45000 : (dark ? 65000 : 25000);
        if (shape.line.fill.kind == 0) shape.line.fill.kind = kOa12FillSolid;
        shape.line.fill.color = colour;
        shape.line.fill.flags |= kOa12FillHasColor;
      }
      Oa12GetLinePen(major ? &a.majorGridPen : &a.minorGridPen, &shape.line, ctx_->state);
      // Set for an empty gridlines element too, since its presence alone asks for the lines. After
      // a failed read neither pen nor flag is stored, but the shape is still destroyed.
      a.gridFlags |= major ? 0x1 : 0x2;
    }
    Oa12DestroyShape(&shape);
    return s;
  }

  uint16_t GroupLabels(const O12TagRecord& own, Oa12ChartGroup* g) {
    return Children(own, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
      static const struct { uint32_t tag, flag; } kShow[] = {
          {kOa12ChTagShowVal, 0x1}, {kOa12ChTagShowPercent, 0x2}, {kOa12ChTagShowCatName, 0x4},
          {kOa12ChTagShowSerName, 0x10000}, {kOa12ChTagShowBubbleSize, 0x20000},
          {kOa12ChTagShowLeaderLines, 0x10000000}};
      for (const auto& k : kShow) {
        if (k.tag == t.id) {
          *handled = true;
          // Flags are added and not cleared, so a false value is the same as a missing element.
          // SendLabels falls back on this word when a series shows nothing itself.
          if (BoolVal(r_)) g->labelShow |= k.flag;
          return 0;
        }
      }
      if (t.id == kOa12ChTagDLblPos) {
        *handled = true;
        const char16_t* v = Val(r_);
        uint64_t pos = 0;
        if (v && UTXMLFindStringInMap(v, kLabelPositions, 9, &pos) == 0) g->labelPosition = static_cast<uint32_t>(pos);
        return 0;
      }
      if (t.id == kOa12ChTagSpPr) {
        g->flags |= kOa12GroupLabelShape;
        Bookmark(&g->labelShape);
        return 0;  // skipped
      }
      // The first txPr is read into the group and the flag guards it. A second one stays unhandled
      // and is skipped, so labelText is not parsed over while it holds paragraphs.
      if (t.id == kOa12ChTagTxPr && !(g->flags & kOa12GroupLabelText)) {
        *handled = true;
        g->flags |= kOa12GroupLabelText;
        Bookmark(&g->labelTextMark);
        return WithPushed(t, [&] { return Oa12ParseTXBODY(r_, &g->labelText, 0, ctx_->state); });
      }
      return 0;
    });
  }

  // The owner recorded with a name entry: the series being scanned.
  uint16_t SeriesOfName() const {
    constexpr uint32_t kNone = kOa12NameNoSeries;
    // The owner field is 16 bits wide. Series numbers from kOa12NameNoSeries on share that value
    // instead of wrapping round to the number of an earlier series.
    return static_cast<uint16_t>(c_->seriesNumber < kNone ? c_->seriesNumber : kNone);
  }

  uint16_t Series(const O12TagRecord& own) {
    const uint16_t s = Children(own, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
      switch (t.id) {
        case kOa12ChTagTx:
          *handled = true;  // read on into its children
          return 0;
        case kOa12ChTagV: {
          *handled = true;
          Oa12ChartStrings& names = c_->names;
          const uint64_t want = static_cast<uint64_t>(names.count) + 1;
          // Capacity goes 8, 16, 32 and on. The sums are done in 64 bits and checked before the
          // cast, because the allocator takes a 32-bit size.
          if (want > names.capacity) {
            const uint64_t cap = names.capacity ? names.capacity * 2ull : 8;
            if (cap * sizeof(Oa12ChartString) > 0xFFFFFFF0u ||
                FUTAllocImp(&names.block.handle, &names.block.pointer,
                            static_cast<uint32_t>(cap * sizeof(Oa12ChartString))) != 0)
              return kFutNoMemoryStack;
            names.capacity = static_cast<uint32_t>(cap);
          }
          // The pointer stays usable over the read below, which appends to the text pool and not
          // to the names block. The entry is counted before its text is read and remains in the
          // list when the read fails.
          Oa12ChartString* e = static_cast<Oa12ChartString*>(names.block.pointer) + names.count++;
          memset(e, 0, sizeof *e);
          uint32_t offset = 0, length = 0;
          const uint16_t st = Oa12ReadChartTextInto(&c_->pool, r_, 0xFFFFFFFFu, &offset, &length);
          e->text = offset;
          e->flags = kOa12StringText | kOa12StringFirst;
          e->series = SeriesOfName();
          // Its end tag follows: nothing else to read.
          return st ? st : Skip(t);
        }
        case kOa12ChTagStrRef: {
          *handled = true;
          // The parser may add several names and move the block, so the first new index is
          // remembered and the base pointer taken again afterwards. Just the entries from before
          // on get this series as owner.
          const uint32_t before = c_->names.count;
          const uint16_t st = Oa12ParseChartStrData(&c_->names, &c_->pool, &t, r_, ctx_);
          auto* e = static_cast<Oa12ChartString*>(c_->names.block.pointer);
          for (uint32_t k = before; e && k < c_->names.count; ++k) e[k].series = SeriesOfName();
          return st;
        }
        case kOa12ChTagExplosion:
          // One exploded series gives the whole group style 8.
          if (Oa12ChartGroup* g = Current()) g->style = 8;
          return 0;
        default:
          return 0;
      }
    });
    // Counted after the children, so while a series is read seriesNumber is its own number, which
    // SeriesOfName relies on. A failed series is not counted.
    if (!s) ++c_->seriesNumber;
    return s;
  }

  Oa12ChartCtx* ctx_;
  Oa12Chart* c_;
  UTXMLREADER* r_;
};

}  // namespace

uint16_t Oa12ScanChart(Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return kFutBadArgument;
  UTXMLREADER* reader = Oa12ChartReader(ctx);
  if (!reader) return kFutBadArgument;
  // The caller gets the reader back where it stood: the position is saved in the chart and
  // restored after a failed scan as well. The group index returns to 0 for the output walk.
  Oa12Chart* chart = ctx->chart;
  uint16_t s = FutStatusWord(UTXMLGetStateInfo(reader, &chart->position));
  if (s) return s;
  chart->groups.current = 0;
  Scan scan(ctx, reader);
  s = scan.Run();
  UTXMLRestoreStateInfo(reader, &chart->position);
  chart->groups.current = 0;
  // kFutXmlEnd is how SpaceEnd stops the loop, so it counts as success; other statuses are passed
  // on.
  return s == kFutXmlEnd ? 0 : s;
}
