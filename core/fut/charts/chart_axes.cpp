// Axis output: at the chart's end each axis of the axis table goes out as
// one block of host records from what the scan collected, its line and text
// properties read again from their bookmarks, followed by its labels
// (category labels, or series names on a series axis).

#include <string.h>

#include "charts/chart_text.h"
#include "charts/chart_writer.h"
#include "oa12shaperead.h"

namespace {

// Turns each entry of the axis table into a bracketed run of host output: a begin record, the
// type, attributes, gridline records, labels and an end record. Oa12OutputChartAxes walks the
// table and follows an axis with its title when there is one, while Oa12OutputChartAxis does a
// single entry. Line and text properties are read first and reduced to a pen, a style index and a
// rotation, so the temporary shape and text body are gone before the begin record. The style and
// number format found for the axis are passed on to its labels, so they have to be settled before
// the labels go out.
constexpr uint32_t kRecAxisBegin = 1072, kRecAxisEnd = 1073, kRecAxisType = 1088, kRecGridlines = 1104;
constexpr uint32_t kAttrPosition = 1085, kAttrPen = 1083, kAttrMinorTick = 1087, kAttrMajorTick = 1086;
constexpr uint32_t kAttrMaximum = 1076, kAttrMinimum = 1075, kAttrCrossesAt = 1095, kAttrScale = 1074;
constexpr uint32_t kAttrCrosses = 1094, kAttrBaseUnit = 1096, kAttrMajorUnitTime = 1097;
constexpr uint32_t kAttrMinorUnitTime = 1098, kAttrRotation = 1093, kAttrPen2 = 1089, kAttrPen3 = 1090;
constexpr uint32_t kAttrMajorUnit = 1079, kAttrMinorUnit = 1080, kAttrLabelSkip = 1081;
constexpr uint32_t kAttrMarkSkip = 1077, kAttrFormat = 1092, kAttrTextStyle = 1091;

// Sent as raw bytes with sizeof as the length, so the layout must stay 8 + 4 + 4 without padding.
struct Value16 {
  double value;
  uint32_t zero;
  uint32_t kind;
};
static_assert(sizeof(Value16) == 16, "value record is 16 bytes");

struct GridRecord {
  uint32_t role;
  uint32_t which;   // 1 major, 2 minor
  Oa12Pen pen;
};
static_assert(sizeof(GridRecord) == 24, "gridline record is 24 bytes");

// Limits, crossing point and units of an axis go out through here as doubles tagged with their
// kind, while flags and ticks go as plain 32-bit words.
void Value(const Oa12ChartCtx* ctx, uint32_t code, double value) {
  const Value16 v = {value, 0, kOa12ValueDouble};
  Oa12ChartAttribute(ctx, code, sizeof v, &v);
}

}  // namespace

// Returns 0 on each path, so the caller cannot tell a skipped axis from a sent one.
uint16_t Oa12OutputChartAxis(uint32_t index, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart || index >= 4) return 0;
  Oa12Chart* c = ctx->chart;
  Oa12State* state = ctx->state;
  Oa12ChartAxis& a = c->axes[index];
  // Leaving here, before the begin record, keeps begin and end records paired.
  if (a.id == 0xFFFFFFFFu || a.kind == 0) return 0;

  // The axis line.
  Oa12Shape shape;
  // The read is conditional, so the zeroed shape may reach the defaults and Oa12DestroyShape just
  // as it is.
  memset(&shape, 0, sizeof shape);
  if ((a.flags & 0x4) && reader) Oa12ReadChartShapeAt(&a.shape, kOa12ChTagSpPr, &shape, reader, ctx);
  Oa12ApplyThemeLineStyle(1, &shape.line, ctx);
  Oa12ChartLineColour(&shape.line, c->style <= 32 ? kOa12SchemeTx1 : kOa12SchemeDk1, kOa12ColorTint, 45000);
  Oa12Pen pen;
  memset(&pen, 0, sizeof pen);
  Oa12GetLinePen(&pen, &shape.line, state);
  Oa12DestroyShape(&shape);

  // The axis text.
  Oa12TextBody body;
  memset(&body, 0, sizeof body);
  bool hasBody = false;
  if ((a.flags & 0x2) && reader) {
    Oa12ReadChartTextAt(&a.text, &body, reader, ctx);
    hasBody = true;
  }
  // Without text properties the style is defined from a null body and the rotation is 0. Both
  // calls need the body, so they come before it is destroyed.
  const int32_t style = Oa12DefineChartTextStyle(0, hasBody ? &body : nullptr, ctx);
  a.textRotation = hasBody ? Oa12GetChartTextRotation(&body) : 0;
  Oa12DestroyTextBody(&body);

  const bool xy = c->type == kOa12ChartBubble || c->type == kOa12ChartScatter;
  uint32_t type = 0;
  switch (a.kind) {
    case 2:
      // On a scatter or bubble chart kind 2 becomes type 4, which also keeps the label loop below
      // from running. The percent bit must be set here because scaleFlags is sent further down.
      type = xy ? 4 : 1;
      if (xy && (c->grouping & kOa12GroupingPercent)) a.scaleFlags |= 0x2;
      break;
    case 3: type = 8; break;
    case 4: type = 2; break;
    default: type = 0; break;
  }

  Oa12ChartRecord(ctx, kRecAxisBegin, 4, &a.role);
  Oa12ChartRecord(ctx, kRecAxisType, 4, &type);
  if (!(c->grouping & kOa12Grouping3D)) Oa12ChartAttribute32(ctx, kAttrPosition, a.position);
  Oa12ChartAttribute(ctx, kAttrPen, sizeof pen, &pen);
  Oa12ChartAttribute32(ctx, kAttrMinorTick, a.minorTick);
  Oa12ChartAttribute32(ctx, kAttrMajorTick, a.majorTick);
  // 0xC covers both limits: with 0x8 alone, position 1 and the maximum are sent and no minimum.
  if (a.scaleFlags & 0xC) {
    Oa12ChartAttribute32(ctx, kAttrPosition, 1);
    if (a.scaleFlags & 0x8) Value(ctx, kAttrMaximum, a.maximum.value);
    if (a.scaleFlags & 0x4) Value(ctx, kAttrMinimum, a.minimum.value);
  }
  // Zero doubles as "not set", so no crossing value is sent for it.
  if (a.crossesAt != 0) {
    Oa12ChartAttribute32(ctx, kAttrPosition, 1);
    Value(ctx, kAttrCrossesAt, a.crossesAt);
  }
  Oa12ChartAttribute32(ctx, kAttrScale, a.scaleFlags);
  if (a.crosses) Oa12ChartAttribute32(ctx, kAttrCrosses, a.crosses);
  if (a.baseTimeUnit) Oa12ChartAttribute32(ctx, kAttrBaseUnit, a.baseTimeUnit);
  if (a.majorTimeUnit) Oa12ChartAttribute32(ctx, kAttrMajorUnitTime, a.majorTimeUnit);
  if (a.minorTimeUnit) Oa12ChartAttribute32(ctx, kAttrMinorUnitTime, a.minorTimeUnit);
  if (a.textRotation) Oa12ChartAttribute32(ctx, kAttrRotation, static_cast<uint32_t>(a.textRotation));
  if (a.gridFlags & 0x1) {
    const GridRecord g = {a.role, 1, a.majorGridPen};
    Oa12ChartRecord(ctx, kRecGridlines, sizeof g, &g);
  }
  if (a.gridFlags & 0x2) {
    const GridRecord g = {a.role, 2, a.minorGridPen};
    Oa12ChartRecord(ctx, kRecGridlines, sizeof g, &g);
  }
  Oa12ChartAttribute(ctx, kAttrPen, sizeof pen, &pen);
  Oa12ChartAttribute(ctx, kAttrPen2, sizeof pen, &pen);
  Oa12ChartAttribute(ctx, kAttrPen3, sizeof pen, &pen);
  if (a.scaleFlags & 0x40) Value(ctx, kAttrMajorUnit, a.majorUnit);
  if (a.scaleFlags & 0x80) Value(ctx, kAttrMinorUnit, a.minorUnit);
  // Integer division gives label steps per mark step: 6 and 2 give 3, 5 and 2 give 2. A mark skip
  // of 0 sends 0 instead of dividing by it.
  if (a.scaleFlags & 0x100)
    Oa12ChartAttribute32(ctx, kAttrLabelSkip, a.tickMarkSkip == 0 ? 0 : a.tickLabelSkip / a.tickMarkSkip);
  if (a.scaleFlags & 0x10) Oa12ChartAttribute32(ctx, kAttrMarkSkip, a.tickMarkSkip);
  // Stays -1 when no format is sent, and the labels receive that value too.
  int32_t format = -1;
  // Offset and length count char16_t units. The offset is tested first so the subtraction cannot
  // go below zero: with 100 used and offset 90, length 10 passes and 11 does not.
  const Oa12ChartPool& pool = c->pool;
  // The format code lies in the chart's pool; one outside it is not sent.
  if ((a.flags & 0x8) && pool.block.pointer && a.formatOffset <= pool.used &&
      a.formatLength <= pool.used - a.formatOffset) {
    format = Oa12OutputNumberFormat(a.formatLength, static_cast<const char16_t*>(pool.block.pointer) + a.formatOffset,
                                    state, ctx->table);
    Oa12ChartAttribute32(ctx, kAttrFormat, static_cast<uint32_t>(format));
  }
  if (style != -1) Oa12ChartAttribute32(ctx, kAttrTextStyle, static_cast<uint32_t>(style));

  if ((a.kind == 2 || a.kind == 3) && type != 4) {
    for (uint32_t i = 0; i < c->labels.count; ++i) Oa12OutputChartLabel(i, style, format, ctx);
  } else if (a.kind == 4) {
    // Each series with its own name (or the default caption).
    for (uint32_t s = 0; s < c->seriesTotal; ++s) Oa12OutputChartSeriesName(s, style, ctx);
  }
  Oa12ChartRecord(ctx, kRecAxisEnd);
  return 0;
}

uint16_t Oa12OutputChartAxes(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  // The table has four entries, so a larger axisCount is cut off here.
  for (uint32_t i = 0; i < chart->axisCount && i < 4; ++i) {
    const Oa12ChartAxis& a = chart->axes[i];
    // Only a deleted secondary date axis is left out.
    if ((a.flags & 0x10) && (a.role & 0x1) && a.kind == 3) continue;
    uint16_t s = Oa12OutputChartAxis(i, reader, ctx);
    if (s) return s;
    // Titles follow the axis block and use slots role + 2, that is 2 to 7 for roles 0 to 5.
    if ((a.flags & 0x1) && a.role <= 5) {
      s = Oa12OutputChartTitleAt(&a.title, a.role + 2, reader, ctx);
      if (s) return s;
    }
  }
  return 0;
}
