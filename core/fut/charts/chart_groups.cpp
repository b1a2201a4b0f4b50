// Chart groups in the output walk: the settings inside a chart-type element,
// the record that closes each group (bar gaps, pie geometry, of-pie split,
// stock lines), the three attributes that type the chart as a whole, the
// high-low lines and the stock role of a series.

#include <string.h>

#include "charts/chart_writer.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

// Collects the settings of the current chart group while its element is walked and sends them as
// one record when the element ends. Oa12ChartGroupSetting stores values in the group or the chart,
// Oa12OutputChartGroup reads them at the end tag, and then moves on to the next group, so both
// depend on the group counter staying in step with the elements. Oa12OutputChartType describes the
// whole chart from its type, grouping bits and first group. High-low lines can be asked for by
// their own element or by the end of a stock chart, and a chart flag lets only the first request
// through.
constexpr uint32_t kRecPie = 1168, kRecHighLow = 1169, kRecBar = 1171, kRecOfPie = 1173;
constexpr uint32_t kRecSplitEnd = 1174, kRecSplitPoint = 1175;
constexpr uint32_t kAttrType = 1044, kAttrSubtype = 1050, kAttrStyle = 1051;
constexpr uint32_t kRoleHigh = 260, kRoleLow = 261, kRoleClose = 262, kRoleOpen = 263;

// Five 4-byte fields and a 16-byte pen make 36 bytes. The pen stays zero unless flags has 0x1.
struct BarRecord {
  uint32_t ratio;
  int32_t overlap;
  uint32_t flags;     // 0x1 series lines
  Oa12Pen seriesLines;
  uint32_t series;
  uint32_t zero;
};
static_assert(sizeof(BarRecord) == 36, "bar record is 36 bytes");

struct PieRecord {
  int32_t centreX, centreY;
  uint32_t radius;
  int32_t firstSlice;  // tenths of a degree
  uint32_t thirtyTwo;
  uint32_t holeSize;
  uint32_t pointFills, pointValues;
  uint32_t series;
  uint32_t extraBrush[3];
};
static_assert(sizeof(PieRecord) == 48, "pie record is 48 bytes");

// high, low, open and close hold series indices. A role no series fills stays 0, the same value as
// the first series index.
struct HighLowRecord {
  Oa12Pen pen;
  uint32_t sixteen;
  uint32_t high, low, open, close;
  uint32_t zero;
};
static_assert(sizeof(HighLowRecord) == 40, "high-low record is 40 bytes");

// endSeries is one past the last series: 3 to 7 is four series. An empty or reversed range counts
// as 0 instead of wrapping.
uint32_t SeriesIn(const Oa12ChartGroup& g) {
  return g.endSeries > g.firstSeries ? g.endSeries - g.firstSeries : 0;
}

// The spPr of a line element (serLines, hiLowLines) into shape; the other
// children are passed over.
uint16_t LineShape(const O12TagRecord& own, Oa12Shape* shape, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  // Shared by serLines and hiLowLines, which differ only in what the caller does with the filled
  // shape. The shape stays the caller's to destroy.
  return Oa12ChartChildren(own, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    if (t.id != kOa12ChTagSpPr) return 0;
    *handled = true;
    return Oa12ReadChartShape(&t, shape, reader, ctx);
  });
}

// The bar gap ratio in 64 bits, overlap within -100..100; a divisor that is
// not positive (a group without series) gives 0.
uint32_t GapRatio(uint32_t gapWidth, int32_t overlap, uint32_t series) {
  const int64_t o = overlap < -100 ? -100 : overlap > 100 ? 100 : overlap;
  // The result is the gap's percentage of a category's width, where overlap makes each further bar
  // add less. Three series, overlap 0 and gap 150 give 15000 / 450 = 33, and overlap 100 gives
  // 15000 / 250 = 60. With no series, overlap -100 and gap 50 the divisor is -50, hence the test
  // below.
  const int64_t divisor = static_cast<int64_t>(series) * (100 - o) + o + gapWidth;
  if (divisor <= 0) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(gapWidth) * 100 / divisor);
}

void PieGroup(const Oa12ChartGroup& g, Oa12ChartCtx* ctx) {
  Oa12Chart* c = ctx->chart;
  PieRecord r;
  memset(&r, 0, sizeof r);
  const int32_t* p = c->plotRect;
  // The edges are added in 64 bits so that two large ones cannot overflow.
  const int64_t cx = (static_cast<int64_t>(p[0]) + p[2]) / 2;
  const int64_t cy = (static_cast<int64_t>(p[1]) + p[3]) / 2;
  r.centreX = static_cast<int32_t>(cx);
  r.centreY = static_cast<int32_t>(cy);
  // A degenerate plot rectangle (right of the centre not to its right) gives
  // radius 0.
  int64_t dx = p[2] - cx, dy = p[3] - cy;
  if (dx < 0) dx = 0;
  if (dy < 0) dy = 0;
  // The smaller half extent keeps the circle inside the plot rectangle. For 595, 324, 7463, 5000
  // the centre is 4029, 2662, the half extents are 3434 and 2338, and the radius is 2338.
  r.radius = static_cast<uint32_t>(dx < dy ? dx : dy);
  r.firstSlice = c->firstSliceAngle;
  r.thirtyTwo = 32;
  r.holeSize = c->holeSize;
  r.pointFills = c->pointFillsSeries;
  r.pointValues = c->pointValuesSeries;
  r.series = SeriesIn(g);
  memcpy(r.extraBrush, c->extraPointBrush, sizeof r.extraBrush);
  Oa12ChartRecord(ctx, kRecPie, sizeof r, &r);
}

// The of-pie split: its record, the points of a custom split read again
// from the bookmark, and the split's end.
uint16_t OfPieSplit(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* c = ctx->chart;
  Oa12ChartOfPie o = Oa12GetChartOfPie(c);
  if (!(c->flags & kOa12ChartSplitPos)) {
    // Without an explicit split position a third of the points, rounded up, is used: 6 points give
    // 2 and 7 give 3. The sum is made in 64 bits so that adding 2 cannot wrap.
    const int32_t position = static_cast<int32_t>((static_cast<uint64_t>(c->lastPointCount) + 2) / 3);
    // The same bytes can hold a double, so they are cleared before the shorter integer goes in.
    // positionKind says which of the two is there.
    memset(o.position, 0, sizeof o.position);
    memcpy(o.position, &position, sizeof position);
    o.positionKind = kOa12ValueInteger;
    Oa12SetChartOfPie(c, o);
  }
  Oa12ChartRecord(ctx, kRecOfPie, sizeof o, &o);
  uint16_t status = 0;
  if (c->flags & kOa12ChartCustSplit) {
    UTXMLBOOKMARK here;
    // The outer walk shares this reader, so its place is saved before jumping back to the custom
    // split.
    status = FutStatusWord(UTXMLGetStateInfo(reader, &here));
    if (!status) status = FutStatusWord(UTXMLRestoreStateInfo(reader, &c->custSplit));
    if (!status) {
      // To the custSplit end tag (one nesting level per custSplit start).
      uint64_t depth = 1;
      for (;;) {
        O12TagRecord t;
        const uint16_t s = Oa12NextChartTag(reader, &t);
        if (s) {
          status = s;
          break;
        }
        // Elements of other groups can carry the same id, so the group is tested first.
        if (t.group != kOa12GroupChart) continue;
        if (t.id == kOa12ChTagCustSplit) {
          if (!(t.flags & kO12TagEnd)) ++depth;
          else if (--depth == 0) break;
          continue;
        }
        // A point whose value cannot be read sends no record, and the loop goes on.
        uint32_t point = 0;
        if (t.id == kOa12ChTagSecondPiePt && !(t.flags & kO12TagEnd) && Oa12ChartUVal(reader, &point))
          Oa12ChartRecord(ctx, kRecSplitPoint, 4, &point);
      }
      // Also done when the inner loop failed, so the reader is not left inside the split.
      UTXMLRestoreStateInfo(reader, &here);
    }
  }
  // Sent whatever the status, so the record opened by kRecOfPie is closed.
  Oa12ChartRecord(ctx, kRecSplitEnd);
  return status;
}

// Expects the grouping bits without the horizontal one. Only 1 and unlisted values depend on
// otherwise, which is 33 for bars and 17 for lines and areas: 1 gives 34 or 18, while 2 gives 65
// for both.
uint32_t SubtypeByGrouping(uint32_t g, uint32_t otherwise) {
  switch (g) {
    case 1: return otherwise == 33 ? 34 : 18;
    case 2: return 65;
    case 3: return 66;
    case 6: return 129;
    case 7: return 130;
    default: return otherwise;
  }
}

}  // namespace

// handled stays true for a known setting even if no group is current or its value cannot be read.
// Such an element is then passed over without a change.
uint16_t Oa12ChartGroupSetting(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx,
                               bool* handled) {
  Oa12Chart* c = ctx->chart;
  Oa12ChartGroup* g = Oa12CurrentChartGroup(c);
  *handled = true;
  uint32_t u = 0;
  double d = 0;
  switch (tag->id) {
    case kOa12ChTagAxId:
      // A percent group marks its value axis, found by id among entries of kind 1. This needs the
      // group's grouping to be known already, and the mark goes out later with the axis's scale
      // flags.
      if (g && (g->grouping & kOa12GroupingPercent) && Oa12ChartUVal(reader, &u)) {
        for (uint32_t i = 0; i < c->axisCount && i < 4; ++i)
          if (c->axes[i].id == u && c->axes[i].kind == 1) c->axes[i].scaleFlags |= 0x2;
      }
      return 0;
    case kOa12ChTagBarDir:
      if (g && Oa12ChartValIs(reader, "bar")) {
        // Set on the chart as well as the group, because Oa12OutputChartType looks at the chart's
        // bits.
        c->grouping |= kOa12GroupingHorizontal;
        g->grouping |= kOa12GroupingHorizontal;
      }
      return 0;
    case kOa12ChTagGrouping:
      if (!g) return 0;
      // percentStacked sets the stacked bit too. clustered and standard leave the bits alone and
      // only record a style, and style 1 gives a 3-D bar chart a subtype of its own.
      if (Oa12ChartValIs(reader, "stacked")) {
        c->grouping |= kOa12GroupingStacked;
        g->grouping |= kOa12GroupingStacked;
      } else if (Oa12ChartValIs(reader, "percentStacked")) {
        c->grouping |= kOa12GroupingStacked | kOa12GroupingPercent;
        g->grouping |= kOa12GroupingStacked | kOa12GroupingPercent;
      } else if (Oa12ChartValIs(reader, "clustered")) {
        g->style = 2;
      } else if (Oa12ChartValIs(reader, "standard")) {
        g->style = 1;
      }
      return 0;
    case kOa12ChTagVaryColors:
      // A false value leaves the flag as it was.
      if (g && Oa12ChartBoolVal(reader)) g->flags |= kOa12GroupVaryColors;
      return 0;
    case kOa12ChTagWireframe:
      if (g && Oa12ChartBoolVal(reader)) g->flags |= kOa12GroupWireframe;
      return 0;
    case kOa12ChTagFirstSliceAng:
      if (g && Oa12ChartUVal(reader, &u)) {
        // Kept: an angle above 360 is not reduced.
        if (u <= 360) u %= 360;
        // Stored in tenths of a degree: 90 becomes 900 and 360 becomes 0, while 400 becomes 4000.
        // Large input saturates instead of overflowing.
        c->firstSliceAngle = Oa12SaturateI32(static_cast<int64_t>(u) * 10);
      }
      return 0;
    case kOa12ChTagGapDepth:
      if (g && Oa12ChartUVal(reader, &u)) {
        Oa12ChartView3D v = Oa12GetChartView3D(c);
        // The depth gap becomes a share of gap plus bar: 150 gives 15000 / 250 = 60 and 500 gives
        // 83. Above 500 the result is that of 150, and the test also keeps u * 100 from
        // overflowing.
        v.gapDepth = u > 500 ? 60 : u * 100 / (u + 100);
        Oa12SetChartView3D(c, v);
      }
      return 0;
    case kOa12ChTagGapWidth:
      if (g && Oa12ChartUVal(reader, &u)) {
        // An of-pie group keeps its gap width in its own record. In both cases a value above 500
        // is replaced by a default, 75 or 150, and not clamped to 500.
        if (g->flags & kOa12GroupOfPie) {
          Oa12ChartOfPie o = Oa12GetChartOfPie(c);
          o.gapWidth = u > 500 ? 75 : u;
          Oa12SetChartOfPie(c, o);
        } else {
          c->gapWidth = u > 500 ? 150 : u;  // kept: one gap width shared by the bar groups
        }
      }
      return 0;
    case kOa12ChTagHoleSize:
      if (g && Oa12ChartUVal(reader, &u)) c->holeSize = u;
      return 0;
    case kOa12ChTagOverlap:
      if (g && Oa12ChartDVal(reader, &d)) {
        // Saturated to 32 bits first, then held within -100 to 100, so a huge value ends at a
        // limit.
        const int32_t o = Oa12SaturateI32(d);
        c->overlap = o < -100 ? -100 : o > 100 ? 100 : o;
      }
      return 0;
    case kOa12ChTagSecondPieSize:
      if (g && Oa12ChartUVal(reader, &u)) {
        Oa12ChartOfPie o = Oa12GetChartOfPie(c);
        o.secondSize = u;
        Oa12SetChartOfPie(c, o);
      }
      return 0;
    case kOa12ChTagSplitPos:
      if (g && Oa12ChartDVal(reader, &d)) {
        Oa12ChartOfPie o = Oa12GetChartOfPie(c);
        memcpy(o.position, &d, sizeof d);
        o.positionKind = kOa12ValueDouble;
        Oa12SetChartOfPie(c, o);
        // Tells OfPieSplit at the group's end not to replace this position with its third of the
        // points.
        c->flags |= kOa12ChartSplitPos;
      }
      return 0;
    case kOa12ChTagSplitType: {
      // auto and pos share type 1. A name not listed leaves splitType as it was.
      static const struct { const char* name; uint32_t type; } kTypes[] = {
          {"auto", 1}, {"cust", 0}, {"percent", 3}, {"pos", 1}, {"val", 2}};
      if (!g) return 0;
      Oa12ChartOfPie o = Oa12GetChartOfPie(c);
      for (const auto& t : kTypes)
        if (Oa12ChartValIs(reader, t.name)) o.splitType = t.type;
      Oa12SetChartOfPie(c, o);
      return 0;
    }
    case kOa12ChTagSerLines: case kOa12ChTagHiLowLines: {
      // Zeroed up front so it can be destroyed on each path, also when the element has no spPr.
      Oa12Shape shape;
      memset(&shape, 0, sizeof shape);
      const uint16_t s = LineShape(*tag, &shape, reader, ctx);
      // The children are read even when no group is current, which takes the reader past them.
      // Only the result is dropped.
      if (!s && g) {
        if (tag->id == kOa12ChTagSerLines) {
          Oa12DefaultChartLine(&shape.line, ctx);
          Oa12GetLinePen(&g->seriesLinePen, &shape.line, ctx->state);
          g->flags |= kOa12GroupSeriesLines;
        } else {
          Oa12OutputChartHiLowLines(&shape.line, ctx);
        }
      }
      Oa12DestroyShape(&shape);
      return s;
    }
    default:
      *handled = false;
      return 0;
  }
}

// Acts on end tags only, when the settings inside the element have been seen. Each end tag that
// finds a group advances the counter, so only chart-type elements may be passed in.
uint16_t Oa12OutputChartGroup(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !ctx || !ctx->chart) return kFutBadArgument;
  if (!(tag->flags & kO12TagEnd)) return 0;
  Oa12Chart* c = ctx->chart;
  Oa12ChartGroup* g = Oa12CurrentChartGroup(c);
  if (!g) return 0;  // no group of the scan answers to this element
  uint16_t status = 0;
  switch (tag->id) {
    case kOa12ChTagBarChart: case kOa12ChTagBar3DChart: {
      BarRecord r;
      memset(&r, 0, sizeof r);
      r.series = SeriesIn(*g);
      r.overlap = c->overlap < -100 ? -100 : c->overlap > 100 ? 100 : c->overlap;
      // Uses the clamped overlap, so the ratio and the overlap in the record agree.
      r.ratio = GapRatio(c->gapWidth, r.overlap, r.series);
      if (g->flags & kOa12GroupSeriesLines) {
        r.flags = 0x1;
        r.seriesLines = g->seriesLinePen;
      }
      Oa12ChartRecord(ctx, kRecBar, sizeof r, &r);
      break;
    }
    case kOa12ChTagStockChart:
      // The null line asks for default lines. Nothing is sent if a hiLowLines element has already
      // produced the record.
      Oa12OutputChartHiLowLines(nullptr, ctx);
      break;
    case kOa12ChTagSurfaceChart: {
      // Forces the view to an x rotation of 90 and a perspective of at least 1, whatever was read
      // before.
      Oa12ChartView3D v = Oa12GetChartView3D(c);
      v.rotX = 90;
      if (v.perspective == 0) v.perspective = 1;
      Oa12SetChartView3D(c, v);
      break;
    }
    case kOa12ChTagOfPieChart:
      // The split's records go out before the pie record, which is sent even if reading the split
      // failed. The failure is still returned.
      status = OfPieSplit(reader, ctx);
      PieGroup(*g, ctx);
      break;
    case kOa12ChTagPieChart: case kOa12ChTagPie3DChart: case kOa12ChTagDoughnutChart:
      PieGroup(*g, ctx);
      break;
    default:
      break;
  }
  // Has to come last, since the calls above find their group through this counter.
  ++c->groups.current;
  return status;
}

void Oa12OutputChartType(const Oa12ChartGroup* first, Oa12ChartCtx* ctx) {
  if (!first || !ctx || !ctx->chart) return;
  const Oa12Chart* c = ctx->chart;
  // The horizontal bit is taken out because SubtypeByGrouping compares whole values, and direction
  // is already told by type 1 or 2.
  const uint32_t g = c->grouping & ~static_cast<uint32_t>(kOa12GroupingHorizontal);
  const bool threeD = (g & kOa12Grouping3D) != 0;
  const uint32_t s = first->style, f = first->flags;
  uint32_t type = 0, subtype = 0, style = 0;
  switch (c->type) {
    case kOa12ChartBar:
      type = (c->grouping & kOa12GroupingHorizontal) ? 1 : 2;
      // The 3-D test for style 1 comes first, so in that case the grouping bits do not matter.
      subtype = threeD && s == 1 ? 0x10002 : SubtypeByGrouping(g, 33);
      style = threeD && first->shape ? first->shape : 1;
      break;
    case kOa12ChartLine: case kOa12ChartArea:
      type = 4;
      subtype = SubtypeByGrouping(g, 17);
      // An area chart has one style whatever its markers. The marker flag only chooses between the
      // two line styles.
      style = c->type == kOa12ChartArea ? 0x4000B : (f & kOa12GroupNoMarkers) ? 0x20009 : 0x3000A;
      break;
    case kOa12ChartPie: case kOa12ChartDoughnut: {
      const bool doughnut = c->type == kOa12ChartDoughnut;
      type = 7;
      // The of-pie flag wins over 3-D, and style 8 matters only without it.
      if (f & kOa12GroupOfPie) subtype = 4097;
      else if (threeD) subtype = s == 8 ? 2050 : 18;
      else subtype = s == 8 ? 2049 : 17;
      if (f & kOa12GroupOfPie) {
        // With neither the bar nor the pie flag set, style stays 0.
        if (f & kOa12GroupOfPieBar) style = doughnut ? 0x2900020 : 0x2500019;
        else if (f & kOa12GroupOfPiePie) style = 0x2400018;
      } else {
        style = doughnut ? 0x800016 : 0x400014;
      }
      break;
    }
    case kOa12ChartMixed:
      type = 11;
      break;
    case kOa12ChartRadar:
      type = 12;
      subtype = 17;
      style = s == 9 ? 39 : (f & kOa12GroupNoMarkers) ? 0x20009 : 0x3000A;
      break;
    case kOa12ChartSurface:
      type = 14;
      subtype = threeD ? 18 : 17;
      style = (f & kOa12GroupWireframe) ? 40 : 39;
      break;
    case kOa12ChartBubble:
      type = 17;
      subtype = threeD ? 18 : 17;
      break;
    case kOa12ChartScatter:
      type = 22;
      // Subtype and style pair the same numbers differently: 4 gives 0x1004001 with 0x3000A, 5
      // gives 0x4001 with 0x3000A, and 6 gives 0x2004001 with 0x20009.
      subtype = (s == 3 || s == 4) ? 0x1004001 : (s == 6 || s == 7) ? 0x2004001 : 0x4001;
      style = (s == 3 || s == 6) ? 0x20009 : (s == 4 || s == 5 || s == 7) ? 0x3000A : 0x10008;
      break;
    case kOa12ChartStock: {
      type = 23;
      subtype = 17;
      const uint32_t n = SeriesIn(*first);
      // Only three or four series have a style of their own. Other counts send 0.
      style = n == 3 ? 0x70000023 : n == 4 ? 0x78000024 : 0;
      break;
    }
    default:
      break;
  }
  // The three attributes go out together, zeros included.
  Oa12ChartAttribute32(ctx, kAttrType, type);
  Oa12ChartAttribute32(ctx, kAttrSubtype, subtype);
  Oa12ChartAttribute32(ctx, kAttrStyle, style);
}

// The role follows from the series' place in its group and the group's size. In a group of four
// starting at series 5, series 6 has place 1 and is the high one, while in a group of three place
// 1 is the low one.
uint32_t Oa12GetChartStockRole(uint32_t series, Oa12ChartCtx* ctx) {
  const Oa12ChartGroup* g = ctx ? Oa12CurrentChartGroup(ctx->chart) : nullptr;
  const uint32_t n = g ? SeriesIn(*g) : 0;
  // Without a current group the series number itself is the place, and n of 0 takes the
  // four-series order. A series before the group wraps to a large place and comes out as close.
  const uint32_t p = g ? series - g->firstSeries : series;
  switch (n) {
    case 1: return kRoleClose;
    case 2: return p == 0 ? kRoleOpen : kRoleClose;
    case 3: return p == 0 ? kRoleHigh : p == 1 ? kRoleLow : kRoleClose;
    default: return p == 0 ? kRoleOpen : p == 1 ? kRoleHigh : p == 2 ? kRoleLow : kRoleClose;
  }
}

void Oa12OutputChartHiLowLines(const Oa12Line* line, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return;
  Oa12Chart* c = ctx->chart;
  // One record per walk: Oa12BeginChartObject clears the flag that is set at the end here.
  if (c->flags & kOa12ChartHighLow) return;
  // The defaults complete a copy (freed here), never the caller's line.
  Oa12Line own;
  memset(&own, 0, sizeof own);
  // With no line given the copy stays zeroed and is made up of defaults alone.
  if (line) Oa12CopyLine(&own, line);
  Oa12DefaultChartLine(&own, ctx);
  HighLowRecord r;
  memset(&r, 0, sizeof r);
  Oa12GetLinePen(&r.pen, &own, ctx->state);
  r.sixteen = 16;
  if (const Oa12ChartGroup* g = Oa12CurrentChartGroup(c)) {
    // Stops after four series. A fifth would also have the close role and would overwrite the
    // fourth.
    for (uint32_t s = g->firstSeries; s < g->endSeries && s - g->firstSeries < 4; ++s) {
      switch (Oa12GetChartStockRole(s, ctx)) {
        case kRoleHigh: r.high = s; break;
        case kRoleLow: r.low = s; break;
        case kRoleOpen: r.open = s; break;
        default: r.close = s; break;
      }
    }
  }
  Oa12ChartRecord(ctx, kRecHighLow, sizeof r, &r);
  Oa12DestroyLine(&own);
  c->flags |= kOa12ChartHighLow;
}
