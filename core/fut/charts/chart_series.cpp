// One series of the output walk: its number, axes, group type, name,
// formatting (pen, brushes, marker), data-label settings with one entry per
// point, its values, bubble sizes and categories; and, once per chart, the
// two extra series of pie and doughnut groups (a fill and an explosion per
// point).

#include <string.h>

#include "charts/chart_internal.h"
#include "charts/chart_series.h"
#include "charts/chart_text.h"
#include "charts/chart_writer.h"
#include "charts/series_data.h"
#include "heap.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12textout.h"
#include "oa12textread.h"

// Used in this file only.
// The data-label settings of a series' dLbls (the caller pushed nothing;
// the reader stands on the dLbls start tag).
static uint16_t Oa12ParseChartDLBLS(Oa12ChartDataLabels* labels, Oa12Shape* labelShape,
                                    const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
static uint16_t Oa12ParseChartDLBL(Oa12ChartDataLabels* labels, const O12TagRecord* tag, UTXMLREADER* reader,
                                   Oa12ChartCtx* ctx);
static void Oa12OutputChartSeriesFormat(Oa12Shape* seriesShape, Oa12ChartMarker* marker, Oa12ChartCtx* ctx);
static void Oa12OutputChartRichText(Oa12ChartDataLabel* label, int32_t style, const Oa12TextBody* parent,
                                    Oa12ChartCtx* ctx);
static void Oa12OutputChartPointFills(const Oa12ChartDataPoints* points, const Oa12Shape* seriesShape,
                                      Oa12ChartCtx* ctx);
static void Oa12OutputChartPointValues(const Oa12ChartDataPoints* points, uint32_t firstExplosion,
                                       Oa12ChartCtx* ctx);
static void Oa12DestroyChartDataPoints(Oa12ChartDataPoints* points);
static void Oa12DestroyChartDataLabels(Oa12ChartDataLabels* labels);

namespace {

// Codes named Begin and End bracket the ones sent between them, so a path that sends a Begin has
// to reach its End, on failure too.
enum : uint32_t {
  kRecTextBegin = 1024,
  kRecTextEnd = 1025,
  kAttrLabelFlags = 1130,
  kAttrLabelRotation = 1131,
  kRecNameBegin = 1134,
  kRecNameEnd = 1135,
  kRecSeriesBegin = 1136,
  kRecSeriesEnd = 1137,
  kAttrGroupType = 1138,
  kAttrGrouping = 1139,
  kAttrMarker = 1141,
  kAttrValueAxis = 1142,
  kAttrShowFlags = 1143,
  kAttrLabelFormat = 1144,
  kAttrLabelFormatEnd = 1145,
  kAttrPen = 1146,
  kAttrBrush = 1147,
  kRecValuesBegin = 1148,
  kRecValuesEnd = 1149,
  kAttrLabelsBegin = 1150,
  kAttrLabelsEnd = 1151,
  kAttrCategoryAxis = 1152,
  kAttrDarkBrush = 1159,
  kAttrDarkerBrush = 1160,
  kAttrLabelStyle = 1162,
  kAttrNumberFormat = 1164,
  kAttrLabelTextRotation = 1167,
  kRecBubbles = 1172,
  kAttrPointPen = 257,
  kAttrPointBrush = 258,
};

// Group types for the two extra pie series, sent as the value of kAttrGroupType. They share their
// numbers with kAttrPointBrush and kAttrPointPen, which are attribute codes and unrelated.
constexpr uint32_t kPointFillsType = 258, kPointValuesType = 257;
// Leader lines (0x10000000) and the position bits are left out, so neither of them makes labels
// appear when no content is chosen.
constexpr uint32_t kShowAny = 0x30007;     // value, percent, category, series name, bubble size
constexpr uint32_t kLabelDeleted = 0x80000000u;
constexpr uint32_t kLabelRotated = 0x10000000u;
constexpr uint32_t kLabelHasText = 0x800000;
constexpr uint32_t kBubbleVaryColors = 0x4, kBubble3D = 0x8;

// Has 11 rows, a count that ReadMarker passes by hand. The position tables below have 9 each. A
// new row needs the matching number at its call.
const UTXMLMAPENTRY kSymbols[] = {{0x4005, "circle"}, {12, "dash"},   {0x4003, "diamond"}, {16, "dot"},
                                  {1, "none"},        {0x8000, "picture"}, {4, "plus"},   {0x4002, "square"},
                                  {9, "star"},        {0x4007, "triangle"}, {6, "x"}};
// Series-level label positions (the group's numbering).
const UTXMLMAPENTRY kSeriesPositions[] = {{0x1000, "b"},  {0x100, "bestFit"}, {0x80, "ctr"},
                                          {0x20, "inBase"}, {0x10, "inEnd"},  {0x200, "l"},
                                          {0x40, "outEnd"}, {0x400, "r"},     {0x800, "t"}};
// Point-level label positions.
const UTXMLMAPENTRY kPointPositions[] = {{0x100, "b"}, {0x1, "bestFit"}, {0x10, "ctr"}, {0x8, "inBase"},
                                         {0x2, "inEnd"}, {0x20, "l"},    {0x4, "outEnd"}, {0x40, "r"},
                                         {0x80, "t"}};

void Record(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size = 0, const void* data = nullptr) {
  Oa12ChartRecord(ctx, code, size, data);
}
void Attribute(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size = 0, const void* data = nullptr) {
  Oa12ChartAttribute(ctx, code, size, data);
}
void Attribute4(const Oa12ChartCtx* ctx, uint32_t code, uint32_t value) { Oa12ChartAttribute32(ctx, code, value); }

const auto Val = Oa12ChartVal;
const auto BoolVal = Oa12ChartBoolVal;
const auto UVal = Oa12ChartUVal;
// False covers both a missing val and a value without a row, and out is untouched then. Callers
// that must tell the two apart ask Val first.
bool MapVal(UTXMLREADER* reader, const UTXMLMAPENTRY* map, uint32_t rows, uint32_t* out) {
  const char16_t* v = Val(reader);
  uint64_t id = 0;
  if (!v || UTXMLFindStringInMap(v, map, rows, &id) != 0) return false;
  *out = static_cast<uint32_t>(id);
  return true;
}

// The children of own to its end tag: start tags of the chart group go to
// step (unhandled ones are skipped); with ends, the chart group's end tags
// too.
template <typename F>
uint16_t Children(const O12TagRecord& own, UTXMLREADER* reader, F step, bool ends = false) {
  // The usual read sees start tags alone. With ends set, step is also called for end tags and has
  // to test for them itself, as the dLbl reader does to learn when tx closes.
  if (!ends) return Oa12ChartChildren(own, reader, step);
  return Oa12ReadChartChildren(own, reader, [&](const O12TagRecord& t, bool* taken) -> uint16_t {
    if (t.group != kOa12GroupChart) return 0;  // other vocabularies: skipped, or an end passed over
    return step(t, taken);
  });
}

template <typename T>
T* Entries(const FUTBlock& b) { return static_cast<T*>(b.pointer); }

// One more zeroed entry of size bytes in a list of at most cap entries;
// false at the cap, 0xFF9A when it cannot grow.
uint16_t AppendEntry(FUTBlock* block, uint32_t* capacity, uint32_t* count, uint32_t size, uint32_t cap,
                     bool* full) {
  *full = *count >= cap;
  if (*full) return 0;
  if (*count == *capacity) {
    // Room goes 4, 8, 16 and on, cut off at cap. The count is below cap at this point, so the new
    // capacity is larger than the count.
    const uint64_t next = *capacity ? static_cast<uint64_t>(*capacity) * 2 : 4;
    const uint64_t entries = next < cap ? next : cap;
    if (FUTAllocImp(&block->handle, &block->pointer, static_cast<uint32_t>(entries * size)) != 0)
      return kFutNoMemoryStack;
    *capacity = static_cast<uint32_t>(entries);
  }
  // The destroy functions walk the counted entries and free what they hold, so an entry must be
  // zero before it is counted, even if its element then fails to parse.
  memset(static_cast<uint8_t*>(block->pointer) + static_cast<size_t>(*count) * size, 0, size);
  ++*count;
  return 0;
}

// True for a vertical text setting even when the angle is 0; either one makes the callers compute
// a chart text rotation.
bool HasRotation(const Oa12TextBody& body) {
  return (body.flags & kOa12BodyVert) || body.xfrm.rot != 0;
}

Oa12Para* FirstPara(const Oa12TextBody& body) {
  return body.paras.count > 0 ? static_cast<Oa12Para*>(body.paras.items) : nullptr;
}

Oa12ChartGroup* CurrentGroup(Oa12ChartCtx* ctx) { return Oa12CurrentChartGroup(ctx->chart); }

void BrushWords(uint32_t* out, const Oa12Brush& b) {
  out[0] = b.style;
  out[1] = b.color;
  out[2] = b.hostId;
}


// Filters for Oa12FirstByIndex. Several dPt entries may name the same point, and an entry with an
// explosion but no shape must not hide the shape of another. Labels have no such condition.
bool AnyPoint(const Oa12ChartDataPoint& p) { return (p.flags & kOa12DataPointShape) != 0; }
bool Exploded(const Oa12ChartDataPoint& p) { return (p.flags & kOa12DataPointExplosion) != 0; }
bool AnyLabel(const Oa12ChartDataLabel&) { return true; }

// The series being read.
struct Series {
  Oa12Shape shape{};
  Oa12Shape labelShape{};
  Oa12ChartMarker marker{};
  Oa12ChartDataPoints points{};
  Oa12ChartDataLabels labels{};
  uint32_t bubbleFlags = 0, bubbleScale = 0;
  bool hadLabels = false;

  ~Series() {
    Oa12DestroyShape(&shape);
    Oa12DestroyShape(&labelShape);
    Oa12DestroyShape(&marker.shape);
    Oa12DestroyChartDataPoints(&points);
    Oa12DestroyChartDataLabels(&labels);
  }
};

uint16_t ReadMarker(Series* se, const O12TagRecord& own, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  return Children(own, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    uint32_t v = 0;
    switch (t.id) {
      case kOa12ChTagSize:
        // A size of 7 is stored as 140. The limit is tested before multiplying, so a huge value
        // becomes the largest number instead of wrapping to a small one.
        if (UVal(reader, &v)) se->marker.size = v <= 0xFFFFFFFFu / 20 ? v * 20 : 0xFFFFFFFFu;
        return 0;
      case kOa12ChTagSymbol:
        // No val: none; a value the map lacks: automatic.
        se->marker.symbol = !Val(reader)                        ? uint32_t{kOa12MarkerNone}
                             : MapVal(reader, kSymbols, 11, &v) ? v
                                                                : uint32_t{kOa12MarkerAuto};
        return 0;
      case kOa12ChTagSpPr:
        *handled = true;
        return Oa12ReadChartShape(&t, &se->marker.shape, reader, ctx);
      default:
        return 0;
    }
  });
}

uint16_t ReadDataPoint(Series* se, const O12TagRecord& own, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  bool full = false;
  const uint16_t s = AppendEntry(&se->points.block, &se->points.capacity, &se->points.count,
                                 sizeof(Oa12ChartDataPoint), kOa12ChartMaxDataPoints, &full);
  if (s) return s;
  // At the limit the element is skipped whole and the read goes on, so further points lose their
  // formatting but the series is still written.
  if (full) return Oa12SkipChartElement(&own, reader);
  const uint32_t at = se->points.count - 1;
  // Marks an entry whose idx has not been read. A zeroed index would make a dPt without idx the
  // formatting of point 0.
  Entries<Oa12ChartDataPoint>(se->points.block)[at].index = 0xFFFFFFFFu;
  return Children(own, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    Oa12ChartDataPoint& p = Entries<Oa12ChartDataPoint>(se->points.block)[at];
    switch (t.id) {
      case kOa12ChTagIdx:
        UVal(reader, &p.index);
        return 0;
      case kOa12ChTagExplosion:
        if (UVal(reader, &p.explosion)) p.flags |= kOa12DataPointExplosion;
        return 0;
      case kOa12ChTagSpPr:
        *handled = true;
        p.flags |= kOa12DataPointShape;
        return Oa12ReadChartShape(&t, &p.shape, reader, ctx);
      default:
        return 0;
    }
  });
}

void SendName(Oa12ChartCtx* ctx) {
  Oa12Chart* c = ctx->chart;
  // A chart without names gets no name block at all. Once one series has a name, each series gets
  // a block, and an unnamed one is sent as special character 13 inside it.
  if (c->names.count == 0) return;
  uint32_t first = 0, end = 0;
  Record(ctx, kRecNameBegin);
  // A name may consist of several strings; first and end are a half-open range in the chart's
  // names, whose owner field the scan filled in.
  if (Oa12FindChartSeriesName(c, c->seriesNumber, &first, &end)) {
    for (uint32_t k = first; k < end; ++k) Oa12OutputChartString(&c->pool, &c->names, k, -1, ctx);
  } else {
    FUT_HOST_CALL(ctx->table, HostPutSpecialChar, 13);
  }
  Record(ctx, kRecNameEnd);
}

void DefaultFormatting(const Oa12ChartGroup& g, Series* se, Oa12ChartCtx* ctx) {
  // Default colours follow the idx from the file and not the running number, so a series keeps its
  // colour when others before it are missing.
  const uint32_t i = ctx->chart->seriesIndex, n = ctx->chart->seriesTotal;
  // 3D groups are settled first, whatever their type: a fill and no marker. A line default is
  // added just for wireframe surfaces.
  if (g.grouping & kOa12Grouping3D) {
    Oa12DefaultChartSeriesFill3D(i, n, &se->shape, ctx);
    if (g.type == kOa12ChartSurface && (g.flags & kOa12GroupWireframe)) Oa12DefaultChartSeriesLine(&se->shape, ctx);
    return;
  }
  switch (g.type) {
    case kOa12ChartBar: case kOa12ChartArea: case kOa12ChartPie: case kOa12ChartDoughnut:
      Oa12DefaultChartSeriesFill(i, n, &se->shape, ctx);
      break;
    case kOa12ChartLine: case kOa12ChartScatter:
      Oa12DefaultChartSeriesLine(&se->shape, ctx);
      Oa12DefaultChartMarker(&se->marker, ctx);
      break;
    case kOa12ChartRadar:
      Oa12DefaultChartSeriesFill(i, n, &se->shape, ctx);
      Oa12DefaultChartSeriesLine(&se->shape, ctx);
      Oa12DefaultChartMarker(&se->marker, ctx);
      break;
    case kOa12ChartBubble:
      Oa12DefaultChartSeriesFill(i, n, &se->shape, ctx);
      Oa12DefaultChartSeriesLine(&se->shape, ctx);
      break;
    case kOa12ChartStock:
      Oa12DefaultChartSeriesFill(i, n, &se->shape, ctx);
      Oa12DefaultChartMarker(&se->marker, ctx);
      break;
    default:
      break;
  }
}

// Record 1024, the label flags and rotation when it has them.
void LabelBegin(const Oa12ChartDataLabel& l, Oa12ChartCtx* ctx) {
  // Opens a record that the caller must close with kRecTextEnd. The rotation goes out when its
  // flag is set, even if the angle is 0.
  Record(ctx, kRecTextBegin);
  if (l.labelFlags) Attribute4(ctx, kAttrLabelFlags, l.labelFlags);
  if (l.labelFlags & kLabelRotated) Attribute4(ctx, kAttrLabelRotation, static_cast<uint32_t>(l.rotation));
}

// Settles what the labels show from the series and its group, then sends the settings, one text
// record per point and the label area. Runs after the children and the series formatting, and
// before the closing record.
void SendLabels(const Oa12ChartGroup& g, Series* se, Oa12ChartCtx* ctx) {
  Oa12ChartDataLabels& L = se->labels;
  uint32_t show = ctx->labelShow;
  // The group's choice counts just when the series shows no content itself. A series with showVal
  // gives 0x1 and ignores a showPercent (0x2) of the group.
  if (!(show & kShowAny)) show |= g.labelShow;
  // A deleted dLbls also drops what came from the group, hence the order. It does not win over
  // single labels that set something of their own.
  if ((L.flags & kOa12LabelsDeleted) && !(L.flags & kOa12LabelsShown)) show &= ~kShowAny;
  const auto* labels = Entries<Oa12ChartDataLabel>(L.block);
  // The mask 0x1000F equal to 0x10000 means the series name and none of the low four bits. An area
  // series with this setting and a single deleted label for point 0 shows no label. The count is
  // tested before labels[0] is read.
  if (g.type == kOa12ChartArea && (show & 0x1000F) == 0x10000 && L.count == 1 && labels[0].index == 0 &&
      (labels[0].labelFlags & kLabelDeleted))
    show &= ~0x10000u;
  // The flag, not the position value, tells whether the series had a dLblPos, so the group's
  // position is not mixed with one of the series in the same word.
  if (!(ctx->seriesFlags & kOa12SeriesLabelPosition) && g.labelPosition) {
    show |= g.labelPosition;
    ctx->seriesFlags |= kOa12SeriesLabelPosition;
  }
  // Equal styles mean that the series' labels did not define a style of their own, so the group's
  // label text may supply one.
  if ((g.flags & kOa12GroupLabelText) && ctx->seriesTextStyle == ctx->chart->textStyle)
    ctx->seriesTextStyle = Oa12DefineChartTextStyle(0, const_cast<Oa12TextBody*>(&g.labelText), ctx);
  // A series with its own dLbls keeps the shape read there, even if that is empty. Otherwise the
  // group's shape is read again from the mark left by the scan.
  if (!se->hadLabels && (g.flags & kOa12GroupLabelShape)) {
    if (UTXMLREADER* reader = Oa12ChartReader(ctx))
      Oa12ReadChartShapeAt(&g.labelShape, kOa12ChTagSpPr, &se->labelShape, reader, ctx);
  }
  // True when a single label has text or a set flag. Such labels are sent even if the series as a
  // whole shows nothing, and then bit 0x8 goes into the show flags.
  const bool entries = (L.flags & (kOa12LabelsText | kOa12LabelsShown)) != 0;
  if (!(show & kShowAny) && !entries) return;
  const int32_t style = ctx->seriesTextStyle;
  Attribute4(ctx, kAttrLabelStyle, static_cast<uint32_t>(style));
  if (HasRotation(L.textProps))
    Attribute4(ctx, kAttrLabelTextRotation, static_cast<uint32_t>(Oa12GetChartTextRotation(&L.textProps)));
  // A number format found with the values goes before the one of dLbls; -1 stands for no format in
  // both.
  const int32_t format = ctx->valuesFormat != -1 ? ctx->valuesFormat : L.format;
  if (format != -1) Attribute4(ctx, kAttrNumberFormat, static_cast<uint32_t>(format));
  Attribute4(ctx, kAttrShowFlags, show | (entries ? 0x8u : 0u));
  if (L.flags & (kOa12LabelsText | kOa12LabelsTextProps | kOa12LabelsShown)) {
    Attribute(ctx, kAttrLabelsBegin);
    const Oa12FirstByIndex<Oa12ChartDataLabel> first(labels, L.count, ctx->pointCount, AnyLabel);
    // Records carry no point number and are matched by order, so a point without a label still
    // gets one, empty or marked deleted. With five points and a label for point 2, five records go
    // out.
    for (uint32_t p = 0; p < ctx->pointCount; ++p) {
      const Oa12ChartDataLabel* l = first.Find(p);
      if (!l) {
        Record(ctx, kRecTextBegin);
        if (L.flags & kOa12LabelsDeleted) Attribute4(ctx, kAttrLabelFlags, kLabelDeleted);
        Record(ctx, kRecTextEnd);
      } else if (l->flags & kOa12DataLabelRich) {
        Oa12OutputChartRichText(const_cast<Oa12ChartDataLabel*>(l), style, &L.textProps, ctx);
      } else if (l->flags & kOa12DataLabelText) {
        LabelBegin(*l, ctx);
        Oa12OutputChartString(&ctx->pool, &ctx->strings, l->string, style, ctx);
        Record(ctx, kRecTextEnd);
      } else if ((l->flags & kOa12DataLabelTextProps) && FirstPara(l->textProps)) {
        LabelBegin(*l, ctx);
        const Oa12Para* para = FirstPara(l->textProps);
        Oa12OutputParaProps(&para->props.format, ctx->state, ctx->table);
        Oa12OutputCharProps(&para->endProps, ctx->state, ctx->table);
        Record(ctx, kRecTextEnd);
      } else {
        LabelBegin(*l, ctx);
        FUT_HOST_CALL(ctx->table, HostSetTextStyle, static_cast<uint32_t>(style));
        Record(ctx, kRecTextEnd);
      }
    }
    Attribute(ctx, kAttrLabelsEnd);
  }
  // The area format closes the settings, with an empty rectangle; the early return above leaves it
  // out along with everything else.
  Oa12ChartAreaFormat area;
  const int32_t rect[4] = {0, 0, 0, 0};
  Oa12MakeChartAreaFormat(&area, rect, &se->labelShape, 0, ctx);
  Attribute(ctx, kAttrLabelFormat, sizeof area, &area);
  Attribute4(ctx, kAttrLabelFormatEnd, 0);
}

}  // namespace

void Oa12DestroyChartDataPoints(Oa12ChartDataPoints* points) {
  if (!points) return;
  auto* p = Entries<Oa12ChartDataPoint>(points->block);
  // Shapes own memory outside the block, so they go before the block is freed. The counts are set
  // to 0 afterwards, which leaves an empty list for a second call.
  for (uint32_t k = 0; p && k < points->count; ++k) Oa12DestroyShape(&p[k].shape);
  FUTFreeImp(&points->block.handle, &points->block.pointer);
  points->capacity = points->count = 0;
}

void Oa12DestroyChartDataLabels(Oa12ChartDataLabels* labels) {
  if (!labels) return;
  auto* l = Entries<Oa12ChartDataLabel>(labels->block);
  // As with the points, the text bodies in the entries go before their block. The series-level
  // textProps lies outside the block and is destroyed separately.
  for (uint32_t k = 0; l && k < labels->count; ++k) {
    Oa12DestroyTextBody(&l[k].rich);
    Oa12DestroyTextBody(&l[k].textProps);
  }
  FUTFreeImp(&labels->block.handle, &labels->block.pointer);
  labels->capacity = labels->count = 0;
  Oa12DestroyTextBody(&labels->textProps);
}

uint16_t Oa12ParseChartDLBL(Oa12ChartDataLabels* labels, const O12TagRecord* tag, UTXMLREADER* reader,
                            Oa12ChartCtx* ctx) {
  if (!labels || !tag || !reader || !ctx) return kFutBadArgument;
  bool full = false;
  const uint16_t s = AppendEntry(&labels->block, &labels->capacity, &labels->count, sizeof(Oa12ChartDataLabel),
                                 kOa12ChartMaxDataLabels, &full);
  if (s) return s;
  if (full) return Oa12SkipChartElement(tag, reader);
  const uint32_t at = labels->count - 1;
  // The entry is found again through the block on each use, so no reference has to outlive a
  // nested read.
  auto label = [&]() -> Oa12ChartDataLabel& { return Entries<Oa12ChartDataLabel>(labels->block)[at]; };
  // 0xFFFFFFFF marks the point index and the string index as not read. In both fields 0 would be a
  // valid value, the first point or the first string.
  label().index = 0xFFFFFFFFu;
  label().string = 0xFFFFFFFFu;
  // Runs after either text body of the label. When neither body is rotated the flag stays unset
  // and no rotation is sent.
  auto bodyRead = [&](Oa12TextBody* body) {
    if (HasRotation(*body)) {
      label().rotation = Oa12GetChartTextRotation(body);
      label().labelFlags |= kLabelRotated;
    }
  };
  static const struct {
    uint32_t tag, flag;
  } kShows[] = {{kOa12ChTagDelete, kLabelDeleted},        {kOa12ChTagShowBubbleSize, 0x100000},
                {kOa12ChTagShowCatName, 0x40000},         {kOa12ChTagShowPercent, 0x20000},
                {kOa12ChTagShowSerName, 0x80000},         {kOa12ChTagShowVal, 0x10000}};
  // rich and txPr arrive with one id, so the place decides: inside tx it is the label's text,
  // outside its text properties. tx is read on into, and its end tag resets this; hence the
  // request for end tags.
  bool inText = false;
  return Children(*tag, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    Oa12ChartDataLabel& l = label();
    if (t.flags & kO12TagEnd) {
      if (t.id == kOa12ChTagTx) inText = false;
      return 0;
    }
    for (const auto& k : kShows) {
      if (t.id != k.tag) continue;
      if (BoolVal(reader)) {
        l.labelFlags |= k.flag;
        // A true delete counts as well. One deleted label is thus enough to have the per-point
        // records sent, and its own record carries the deletion.
        labels->flags |= kOa12LabelsShown;
      }
      return 0;
    }
    uint32_t v = 0;
    switch (t.id) {
      case kOa12ChTagIdx:
        UVal(reader, &l.index);
        return 0;
      case kOa12ChTagLayout: {
        *handled = true;
        int32_t rect[4] = {0, 0, 0, 0};
        uint32_t found = 0;
        const uint16_t st = Oa12ParseChartLAYOUT(rect, &found, &t, reader, ctx);
        // Just the fact that a layout was found is kept; the rectangle itself is not used here.
        if (found) label().labelFlags |= 0x200;
        return st;
      }
      case kOa12ChTagDLblPos:
        if (MapVal(reader, kPointPositions, 9, &v)) l.labelFlags |= v;
        // Set even if the position is not in the table, so a dLblPos alone makes this label count
        // as one with settings of its own.
        labels->flags |= kOa12LabelsShown;
        return 0;
      case kOa12ChTagTx:
        *handled = true;  // read on into rich or strRef
        inText = true;
        l.flags |= kOa12DataLabelText;
        l.labelFlags |= kLabelHasText;
        labels->flags |= kOa12LabelsText;
        return 0;
      case kOa12ChTagRich: {  // txPr outside tx: the two share an id
        *handled = true;
        Oa12TextBody* body = inText ? &l.rich : &l.textProps;
        if (body->paras.count || body->flags) return Oa12SkipChartElement(&t, reader);  // the first is kept
        if (inText) {
          l.flags |= kOa12DataLabelRich;
          l.labelFlags |= kLabelHasText;
        } else {
          l.flags |= kOa12DataLabelTextProps;
          labels->flags |= kOa12LabelsTextProps;
        }
        const uint16_t st = Oa12ReadChartTextBody(t, reader, body, ctx);
        // Called also after a failed read, with whatever the body then holds; the status is
        // returned afterwards.
        bodyRead(body);
        return st;
      }
      case kOa12ChTagStrRef: {
        *handled = true;
        // New strings are appended to the shared scratch list, and the label remembers the first
        // of them by index, since the list can move. If nothing was added or a string is already
        // set, the index stays.
        const uint32_t before = ctx->strings.count;
        const uint16_t st = Oa12ParseChartStrData(&ctx->strings, &ctx->pool, &t, reader, ctx);
        ctx->stringIndexed = 0xFFFFFFFFu;
        if (ctx->strings.count > before && label().string == 0xFFFFFFFFu) label().string = before;
        return st;
      }
      default:
        return 0;
    }
  }, true);
}

uint16_t Oa12ParseChartDLBLS(Oa12ChartDataLabels* labels, Oa12Shape* labelShape, const O12TagRecord* tag,
                             UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!labels || !labelShape || !tag || !reader || !ctx) return kFutBadArgument;
  // The scratch strings are emptied once per dLbls and not per dLbl, because the labels keep
  // indexes into this list until SendLabels writes them.
  ctx->strings.count = 0;
  ctx->pool.used = 0;
  ctx->stringIndexed = 0xFFFFFFFFu;
  static const struct {
    uint32_t tag, flag;
  } kShows[] = {{kOa12ChTagShowBubbleSize, 0x20000}, {kOa12ChTagShowCatName, 0x4},
                {kOa12ChTagShowLeaderLines, 0x10000000}, {kOa12ChTagShowPercent, 0x2},
                {kOa12ChTagShowSerName, 0x10000},   {kOa12ChTagShowVal, 0x1}};
  const uint16_t s = Children(*tag, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    for (const auto& k : kShows) {
      if (t.id != k.tag) continue;
      if (BoolVal(reader)) ctx->labelShow |= k.flag;
      return 0;
    }
    uint32_t v = 0;
    switch (t.id) {
      case kOa12ChTagDLbl:
        *handled = true;
        return Oa12ParseChartDLBL(labels, &t, reader, ctx);
      case kOa12ChTagDLblPos:
        // Set before the value is looked up: a dLblPos with an unknown value still keeps the
        // group's position from being used.
        ctx->seriesFlags |= kOa12SeriesLabelPosition;
        if (MapVal(reader, kSeriesPositions, 9, &v)) ctx->labelShow |= v;
        return 0;
      case kOa12ChTagDelete:
        if (BoolVal(reader)) labels->flags |= kOa12LabelsDeleted;
        return 0;
      case kOa12ChTagNumFmt: {
        const char16_t* code = nullptr;
        if (UTXMLGetAttribute(reader, kOa12GroupChart, "formatCode", &code, nullptr) == 0 && code) {
          // Measured by hand, with 0xFFFF characters as the limit. The format is defined with the
          // host right away and just its number is kept, so the attribute text need not outlive
          // this tag.
          uint32_t n = 0;
          while (n < 0xFFFF && code[n]) ++n;
          labels->format = Oa12OutputNumberFormat(n, code, ctx->state, ctx->table);
        }
        return 0;
      }
      case kOa12ChTagSpPr:
        *handled = true;
        return Oa12ReadChartShape(&t, labelShape, reader, ctx);
      case kOa12ChTagTxPr:
        *handled = true;
        if (labels->textProps.paras.count || labels->textProps.flags) return Oa12SkipChartElement(&t, reader);
        return Oa12ReadChartTextBody(t, reader, &labels->textProps, ctx);
      default:
        return 0;
    }
  });
  // Runs after the children, since the txPr may be anywhere among them. Properties missing in the
  // series' paragraph come from the group's label text, and this must happen before the style is
  // defined from them.
  Oa12ChartGroup* g = CurrentGroup(ctx);
  Oa12Para* para = FirstPara(labels->textProps);
  const Oa12Para* parent = g && (g->flags & kOa12GroupLabelText) ? FirstPara(g->labelText) : nullptr;
  if (para && parent) {
    Oa12InheritParaProps(&para->props.format, &parent->props.format);
    Oa12InheritCharProps(&para->endProps, &parent->endProps);
  }
  ctx->seriesTextStyle = Oa12DefineChartTextStyle(0, &labels->textProps, ctx);
  return s;
}

// Sends pen, brush, two darker shades and the marker. Pie groups do not come here, since their
// colours go out point by point. The defaults have to be in the shapes already.
void Oa12OutputChartSeriesFormat(Oa12Shape* seriesShape, Oa12ChartMarker* marker, Oa12ChartCtx* ctx) {
  if (!seriesShape || !marker || !ctx) return;
  const Oa12ChartGroup* g = CurrentGroup(ctx);
  const uint16_t flags = g ? g->flags : 0;
  const bool threeD = g && (g->grouping & kOa12Grouping3D);
  if (flags & kOa12GroupWireframe) {
    // No fill: the fill's block (a gradient's stops) goes with its kind; its
    // flags and colour stay.
    const uint32_t fillFlags = seriesShape->fill.flags;
    Oa12DestroyFill(&seriesShape->fill);
    seriesShape->fill.flags = fillFlags;
  }
  Oa12Pen pen;
  Oa12GetLinePen(&pen, &seriesShape->line, ctx->state);
  // The pen is still sent for a 3D group, but with no line style, so the edge line of the series
  // is left out.
  if (threeD) pen.style = kOa12PenNone;
  Attribute(ctx, kAttrPen, sizeof pen, &pen);
  Oa12Brush brush;
  Oa12SetupFillBrush(&brush, &seriesShape->fill, ctx->state, ctx->table);
  Attribute(ctx, kAttrBrush, sizeof brush, &brush);
  // The two shades keep the style and host id of the main brush and change the colour alone, by
  // 70000 and then 80000.
  uint32_t dark[3] = {brush.style, Oa12ChartShade(brush.color, 70000), brush.hostId};
  Attribute(ctx, kAttrDarkBrush, sizeof dark, dark);
  dark[1] = Oa12ChartShade(brush.color, 80000);
  Attribute(ctx, kAttrDarkerBrush, sizeof dark, dark);
  struct {
    uint32_t symbol, size;
    Oa12Pen pen;
    uint32_t brush[3];
  } m;
  static_assert(sizeof m == 36, "marker attribute is 36 bytes");
  // A group without markers overrides the symbol of the series, while size, pen and brush are sent
  // all the same because the attribute has a fixed layout of 36 bytes.
  m.symbol = (flags & kOa12GroupNoMarkers) ? uint32_t{kOa12MarkerNone} : marker->symbol;
  m.size = marker->size;
  Oa12GetLinePen(&m.pen, &marker->shape.line, ctx->state);
  Oa12Brush mb;
  Oa12SetupFillBrush(&mb, &marker->shape.fill, ctx->state, ctx->table);
  BrushWords(m.brush, mb);
  Attribute(ctx, kAttrMarker, sizeof m, &m);
}

void Oa12OutputChartRichText(Oa12ChartDataLabel* label, int32_t style, const Oa12TextBody* parent,
                             Oa12ChartCtx* ctx) {
  if (!label || !ctx) return;
  Oa12TextBody& rich = label->rich;
  // A body without a paragraph or text still gives an empty record pair, which keeps the records
  // in step with the points.
  if (!FirstPara(rich) || !(rich.flags & kOa12BodyHasText)) {
    Record(ctx, kRecTextBegin);
    Record(ctx, kRecTextEnd);
    return;
  }
  LabelBegin(*label, ctx);
  const Oa12Para* top = parent ? FirstPara(*parent) : nullptr;
  auto* paras = static_cast<Oa12Para*>(rich.paras.items);
  for (int32_t k = 0; k < rich.paras.count; ++k) {
    Oa12Para& para = paras[k];
    FUT_HOST_CALL(ctx->table, HostSetTextStyle, static_cast<uint32_t>(style));
    // Properties come down in steps: from the series' label text to the paragraph, then from the
    // paragraph to its runs. The paragraph has to be completed first, or the runs would miss what
    // it inherits.
    if (top) {
      Oa12InheritParaProps(&para.props.format, &top->props.format);
      Oa12InheritCharProps(&para.endProps, &top->endProps);
    }
    auto* runs = static_cast<Oa12Run*>(para.runs.items);
    for (int32_t r = 0; runs && r < para.runs.count; ++r) {
      Oa12CharProps& c = runs[r].props;
      Oa12InheritCharProps(&c, &para.endProps);
      // Size and colour are the two properties a run must not lack. When the steps above gave
      // none, the chart's text size and colour are used. A fill of kind 0 counts as missing even
      // if it is marked present.
      if (!(c.present & kOa12CharSize)) {
        c.size = ctx->chart->textSize;
        c.present |= kOa12CharSize;
      }
      if (!(c.present & kOa12CharFill) || c.fill.kind == 0) {
        Oa12SetChartFillKind(&c.fill, kOa12FillSolid);
        c.fill.color.value = ctx->chart->textColor;
        c.fill.flags |= kOa12FillHasColor;
        c.present |= kOa12CharFill;
      }
    }
    Oa12OutputPara(&para, ctx->state, ctx->table);
    // Follows the last paragraph too, so each one ends with a break.
    FUT_HOST_CALL(ctx->table, HostPutBreak, kOa12BreakParagraph, 0);
  }
  Record(ctx, kRecTextEnd);
}

void Oa12OutputChartPointFills(const Oa12ChartDataPoints* points, const Oa12Shape* seriesShape, Oa12ChartCtx* ctx) {
  if (!ctx || !seriesShape) return;
  Oa12Chart* c = ctx->chart;
  // The extra series exists once per chart. The flag makes the first pie or doughnut series supply
  // the point fills, and later calls do nothing.
  if (c->flags & kOa12ChartPointFills) return;
  c->flags |= kOa12ChartPointFills;
  const Oa12ChartGroup* g = CurrentGroup(ctx);
  // The extra series are numbered after the real ones. With three series, 0 to 2, the fills get 3
  // and the explosions 4.
  c->pointFillsSeries = c->seriesTotal;
  Record(ctx, kRecSeriesBegin, 4, &c->pointFillsSeries);
  Attribute4(ctx, kAttrGroupType, kPointFillsType);
  Attribute4(ctx, kAttrGrouping, g ? g->grouping : 0);
  Record(ctx, kRecValuesBegin);
  const uint32_t count = ctx->pointCount;
  // An of-pie group has one more slice, which stands for the second plot. With five points n is 6;
  // points 0 to 4 are sent, and the brush of number 5 is stored in the chart instead.
  const uint64_t n = static_cast<uint64_t>(count) + (g && (g->flags & kOa12GroupOfPie) ? 1 : 0);
  const Oa12FirstByIndex<Oa12ChartDataPoint> shaped(
      points ? Entries<Oa12ChartDataPoint>(points->block) : nullptr, points ? points->count : 0,
      static_cast<uint32_t>(n < 0xFFFFFFFFu ? n : 0xFFFFFFFFu), AnyPoint);
  const bool threeD = g && (g->grouping & kOa12Grouping3D);
  for (uint64_t i = 0; i < n; ++i) {
    const Oa12ChartDataPoint* dp = shaped.Find(static_cast<uint32_t>(i));
    // The defaults are filled into a copy, so the series' shape and the stored points stay as they
    // were read and the next point does not inherit this one's colour.
    Oa12Shape copy;
    memset(&copy, 0, sizeof copy);
    Oa12InheritShapeProps(&copy, dp ? &dp->shape : seriesShape);
    // Index and total are those of the points here and not of the series, which gives each slice a
    // colour of its own.
    if (threeD) Oa12DefaultChartSeriesFill3D(static_cast<uint32_t>(i), static_cast<uint32_t>(n), &copy, ctx);
    else Oa12DefaultChartSeriesFill(static_cast<uint32_t>(i), static_cast<uint32_t>(n), &copy, ctx);
    Oa12Brush brush;
    Oa12SetupFillBrush(&brush, &copy.fill, ctx->state, ctx->table);
    if (i < count) {
      uint32_t words[3];
      BrushWords(words, brush);
      Oa12Pen pen;
      Oa12GetLinePen(&pen, &copy.line, ctx->state);
      Record(ctx, kRecTextBegin);
      Attribute(ctx, kAttrPointBrush, sizeof words, words);
      Attribute(ctx, kAttrPointPen, sizeof pen, &pen);
      Record(ctx, kRecTextEnd);
    } else {
      BrushWords(c->extraPointBrush, brush);
    }
    Oa12DestroyShape(&copy);
  }
  Record(ctx, kRecValuesEnd);
  Record(ctx, kRecSeriesEnd);
}

void Oa12OutputChartPointValues(const Oa12ChartDataPoints* points, uint32_t firstExplosion, Oa12ChartCtx* ctx) {
  if (!ctx) return;
  Oa12Chart* c = ctx->chart;
  // Guarded like the fills, by a flag of its own. The explosions use the number after theirs,
  // seriesTotal + 1.
  if (c->flags & kOa12ChartPointValues) return;
  c->flags |= kOa12ChartPointValues;
  const Oa12ChartGroup* g = CurrentGroup(ctx);
  c->pointValuesSeries = c->seriesTotal + 1;
  Record(ctx, kRecSeriesBegin, 4, &c->pointValuesSeries);
  Attribute4(ctx, kAttrGroupType, kPointValuesType);
  Attribute4(ctx, kAttrGrouping, g ? g->grouping : 0);
  Record(ctx, kRecValuesBegin);
  const Oa12FirstByIndex<Oa12ChartDataPoint> exploded(
      points ? Entries<Oa12ChartDataPoint>(points->block) : nullptr, points ? points->count : 0, ctx->pointCount,
      Exploded);
  for (uint32_t i = 0; i < ctx->pointCount; ++i) {
    const Oa12ChartDataPoint* dp = exploded.Find(i);
    // A point without its own explosion takes the one of the series. With a series value of 10 and
    // a dPt giving 25 to point 1, the values are 10, 25, 10 and on.
    const int32_t explosion = static_cast<int32_t>(dp ? dp->explosion : firstExplosion);
    Record(ctx, kRecTextBegin);
    FUT_HOST_CALL(ctx->table, HostPutValue, kOa12ValueInteger, 0, &explosion);
    Record(ctx, kRecTextEnd);
  }
  Record(ctx, kRecValuesEnd);
  Record(ctx, kRecSeriesEnd);
}

uint16_t Oa12OutputChartSeries(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx || !ctx->chart) return kFutBadArgument;
  // The work is done on the start tag, which reads through to the matching end tag, so an end tag
  // arriving here needs nothing.
  if (tag->flags & kO12TagEnd) return 0;
  Oa12Chart* c = ctx->chart;
  // Stands in when no group is current, so the code below can read g without tests. It must live
  // as long as g, which refers to it.
  Oa12ChartGroup none{};
  const Oa12ChartGroup* current = CurrentGroup(ctx);
  const Oa12ChartGroup& g = current ? *current : none;

  // The series scratch starts afresh.
  ctx->seriesFlags = 0;
  ctx->labelShow = 0;
  // Begins as the chart's style. SendLabels compares the two to find out whether the series'
  // labels defined another one.
  ctx->seriesTextStyle = c->textStyle;
  ctx->valuesFormat = ctx->bubbleFormat = -1;
  ctx->pointCount = 0;
  ctx->strings.count = 0;
  ctx->pool.used = 0;
  ctx->stringIndexed = 0xFFFFFFFFu;
  Series se;
  se.marker.size = kOa12MarkerDefaultSize;
  se.labels.format = -1;
  // The group's bubble settings are the starting point, and a bubble3D inside the series changes
  // its own copy alone.
  se.bubbleFlags = g.bubbleFlags;
  se.bubbleScale = g.bubbleScale;

  uint16_t s = Children(*tag, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    uint32_t v = 0;
    switch (t.id) {
      case kOa12ChTagIdx:
        if (UVal(reader, &v)) c->seriesIndex = v;
        // Opens the series record, which has to come before the values, as these are sent while
        // they are read. The record carries the running number; idx is kept for the default
        // colours.
        Record(ctx, kRecSeriesBegin, 4, &c->seriesNumber);
        return 0;
      case kOa12ChTagMarker:
        *handled = true;
        return ReadMarker(&se, t, reader, ctx);
      case kOa12ChTagVal: case kOa12ChTagYVal:
        *handled = true;
        // Values go to the host during the read, while name, formatting and labels wait until the
        // children are done.
        return Oa12OutputChartSeriesValues(&t, reader, &se.points, ctx);
      case kOa12ChTagBubbleSize:
        *handled = true;
        return Oa12OutputChartBubbleSizes(&t, reader, ctx);
      case kOa12ChTagBubble3D:
        if (BoolVal(reader)) se.bubbleFlags |= kBubble3D;
        else se.bubbleFlags &= ~kBubble3D;
        return 0;
      case kOa12ChTagCat: case kOa12ChTagXVal:
        // Categories are marked and skipped, not read. The flag tells that the mark is valid.
        UTXMLGetStateInfo(reader, &ctx->categories);
        ctx->seriesFlags |= kOa12SeriesCategories;
        return 0;  // skipped
      case kOa12ChTagDLbls:
        *handled = true;
        se.hadLabels = true;
        return Oa12ParseChartDLBLS(&se.labels, &se.labelShape, &t, reader, ctx);
      case kOa12ChTagDPt:
        *handled = true;
        return ReadDataPoint(&se, t, reader, ctx);
      case kOa12ChTagExplosion:
        // Just the first series of the group supplies the explosion that points without their own
        // fall back on.
        if (c->seriesNumber == g.firstSeries && UVal(reader, &v)) c->firstExplosion = v;
        return 0;
      case kOa12ChTagSpPr:
        *handled = true;
        return Oa12ReadChartShape(&t, &se.shape, reader, ctx);
      default:
        return 0;
    }
  });

  // Sent also after a failed read, so that the series block is closed.
  const bool pie = g.type == kOa12ChartPieGroup;
  if (!pie) {
    const uint32_t axes = g.axisCount < 3 ? g.axisCount : 3;
    for (uint32_t k = 0; k < axes; ++k) {
      // Slots past the table are passed over. Category and date axes send the same attribute,
      // value axes another; a series axis (kind 4) sends none.
      if (g.axes[k] >= 4 || g.axes[k] >= c->axisCount) continue;
      const Oa12ChartAxis& a = c->axes[g.axes[k]];
      if (a.kind == 2 || a.kind == 3) Attribute4(ctx, kAttrCategoryAxis, a.role);
      else if (a.kind == 1) Attribute4(ctx, kAttrValueAxis, a.role);
    }
  }
  Attribute4(ctx, kAttrGroupType, g.type == kOa12ChartStock ? Oa12GetChartStockRole(c->seriesNumber, ctx) : g.type);
  Attribute4(ctx, kAttrGrouping, g.grouping);
  if (g.type == kOa12ChartBubble) {
    if (g.flags & kOa12GroupVaryColors) se.bubbleFlags |= kBubbleVaryColors;
    const uint32_t bubbles[2] = {se.bubbleFlags, se.bubbleScale};
    Record(ctx, kRecBubbles, sizeof bubbles, bubbles);
  }
  SendName(ctx);
  // The label settings come after the name and the formatting, and the closing record follows
  // them. Pie groups send no formatting here, since their fills go into the extra series below.
  if (!pie) {
    DefaultFormatting(g, &se, ctx);
    Oa12OutputChartSeriesFormat(&se.shape, &se.marker, ctx);
  }
  SendLabels(g, &se, ctx);
  Record(ctx, kRecSeriesEnd);
  // Sent while seriesNumber still means this series, hence before the count goes up. It gets
  // current and not g, so it can see that there is no group.
  const uint16_t sheet = Oa12OutputChartDataSheet(&se.labels, current, reader, ctx);
  // Goes up after a failed read too, so the numbers stay in step with the series records already
  // sent.
  ++c->seriesNumber;
  if (pie) {
    // Comes after this series was closed, because the extra series are series records of their own
    // and do not nest inside it.
    Oa12OutputChartPointFills(&se.points, &se.shape, ctx);
    Oa12OutputChartPointValues(&se.points, c->firstExplosion, ctx);
  }
  // A failure while reading the series goes before one of the data sheet, since it happened first.
  return s ? s : sheet;
}
