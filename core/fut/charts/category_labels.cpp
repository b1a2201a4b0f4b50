// The chart's table of category labels: cells, numbers, values, strings and
// point indexes, each registered once and found again through a hash.

#include <string.h>

#include "charts/chart_internal.h"
#include "charts/series_data.h"
#include "heap.h"

namespace {

constexpr uint32_t kNoLabel = 0xFFFFFFFFu;
constexpr uint32_t kMaxLabels = 0xFFFF;

Oa12ChartLabel* Labels(Oa12Chart* c) { return static_cast<Oa12ChartLabel*>(c->labels.block.pointer); }
const char16_t* PoolText(const Oa12ChartPool& pool, uint32_t offset) {
  if (!pool.block.pointer || offset >= pool.used) return u"";
  return static_cast<const char16_t*>(pool.block.pointer) + offset;
}

uint32_t Mix(uint32_t h, uint32_t v) { return (h ^ v) * 16777619u; }

// What makes two labels equal: the kind and its key words (a string's text).
uint32_t HashOf(const Oa12ChartLabel& l, const Oa12ChartPool& pool) {
  uint32_t h = Mix(2166136261u, l.kind);
  if (l.kind == kOa12LabelString) {
    for (const char16_t* t = PoolText(pool, l.text); *t; ++t) h = Mix(h, *t);
    return h;
  }
  if (l.kind == kOa12LabelCell) return Mix(Mix(Mix(h, l.sheet), l.row), l.column);
  uint32_t words[4];
  memcpy(words, l.value, 8);
  words[2] = l.reserved2;
  words[3] = l.valueKind;
  for (uint32_t w : words) h = Mix(h, w);
  return h;
}

bool Equal(const Oa12ChartLabel& a, const Oa12ChartLabel& b, const Oa12ChartPool& pool) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case kOa12LabelCell:
      return a.sheet == b.sheet && a.row == b.row && a.column == b.column;
    case kOa12LabelString: {
      const char16_t* x = PoolText(pool, a.text);
      const char16_t* y = PoolText(pool, b.text);
      while (*x && *x == *y) ++x, ++y;
      return *x == *y;
    }
    default:
      return memcmp(a.value, b.value, 8) == 0 && a.reserved2 == b.reserved2 && a.valueKind == b.valueKind;
  }
}

uint32_t* Slots(Oa12ChartCtx* ctx) { return static_cast<uint32_t*>(ctx->labelIndex.pointer); }

void Insert(Oa12ChartCtx* ctx, uint32_t label) {
  const Oa12ChartLabel& l = Labels(ctx->chart)[label];
  uint32_t k = HashOf(l, ctx->chart->pool) & (ctx->labelSlots - 1);
  while (Slots(ctx)[k]) k = (k + 1) & (ctx->labelSlots - 1);
  Slots(ctx)[k] = label + 1;
}

// The hash covers every label of the table with room to spare.
bool Indexed(Oa12ChartCtx* ctx) {
  const uint32_t n = ctx->chart->labels.count;
  if (ctx->labelIndex.pointer && ctx->labelIndexed == n && n * 2 < ctx->labelSlots) return true;
  uint32_t slots = 64;
  while (slots < (n + 1) * 2) slots *= 2;
  if (FUTAllocImp(&ctx->labelIndex.handle, &ctx->labelIndex.pointer, slots * 4) != 0) return false;
  memset(ctx->labelIndex.pointer, 0, slots * 4);
  ctx->labelSlots = slots;
  for (uint32_t k = 0; k < n; ++k) Insert(ctx, k);
  ctx->labelIndexed = n;
  return true;
}

// A label just appended joins the hash when the hash was complete (else the
// next lookup rebuilds it).
void Appended(Oa12ChartCtx* ctx, uint32_t index) {
  const uint32_t n = ctx->chart->labels.count;
  if (ctx->labelIndex.pointer && ctx->labelIndexed + 1 == n && index + 1 == n && n * 2 < ctx->labelSlots) {
    Insert(ctx, index);
    ctx->labelIndexed = n;
  }
}

uint32_t Find(Oa12ChartCtx* ctx, const Oa12ChartLabel& want) {
  uint32_t k = HashOf(want, ctx->chart->pool) & (ctx->labelSlots - 1);
  for (uint32_t v; (v = Slots(ctx)[k]) != 0; k = (k + 1) & (ctx->labelSlots - 1))
    if (Equal(Labels(ctx->chart)[v - 1], want, ctx->chart->pool)) return v - 1;
  return kNoLabel;
}

// Finds the label or appends it; for a string the text is copied into the
// chart pool only when it is new.
uint32_t Register(Oa12ChartLabel want, const char16_t* text, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart || !Indexed(ctx)) return kNoLabel;
  Oa12Chart* c = ctx->chart;
  uint32_t textLength = 0;
  if (want.kind == kOa12LabelString) {
    // Compared through a temporary tail of the pool; a text that lies in the
    // pool itself is found again by its offset after the pool grows.
    while (text[textLength]) ++textLength;
    const char16_t* base = static_cast<const char16_t*>(c->pool.block.pointer);
    const bool inside = base && text >= base && text < base + c->pool.capacity;
    const uint32_t at = inside ? static_cast<uint32_t>(text - base) : 0;
    // Room for the whole text at once: the 512-unit step grows the pool
    // only while fewer than 512 units are free, so a longer text could
    // never fit by steps.
    if (Oa12ChartPoolRoom(&c->pool, static_cast<uint64_t>(textLength) + 1) != 0) return kNoLabel;
    if (inside) text = static_cast<const char16_t*>(c->pool.block.pointer) + at;
    memmove(static_cast<char16_t*>(c->pool.block.pointer) + c->pool.used, text, textLength * 2);
    static_cast<char16_t*>(c->pool.block.pointer)[c->pool.used + textLength] = 0;
    want.text = c->pool.used;
    c->pool.used += textLength + 1;  // kept only when the label is new
  }
  const uint32_t found = Find(ctx, want);
  if (found != kNoLabel || c->labels.count >= kMaxLabels) {
    if (want.kind == kOa12LabelString) c->pool.used = want.text;
    return found;
  }
  uint16_t index = 0;
  if (Oa12AddChartLabel(&index, ctx) != 0) {
    if (want.kind == kOa12LabelString) c->pool.used = want.text;
    return kNoLabel;
  }
  Labels(c)[index] = want;
  Appended(ctx, index);
  return index;
}

Oa12ChartLabel Blank(uint16_t kind, int32_t format) {
  Oa12ChartLabel l;
  memset(&l, 0, sizeof l);
  l.kind = kind;
  l.format = format;
  return l;
}

Oa12ChartLabel Number(uint16_t kind, int32_t format, int32_t number, uint32_t valueKind) {
  Oa12ChartLabel l = Blank(kind, format);
  memcpy(l.value, &number, 4);
  l.valueKind = valueKind;
  return l;
}

// The first series string of point index n, or null.
const Oa12ChartString* StringOf(uint32_t n, Oa12ChartCtx* ctx, uint32_t* position) {
  const Oa12ChartStrings& s = ctx->strings;
  const auto* e = static_cast<const Oa12ChartString*>(s.block.pointer);
  if (!e) return nullptr;
  if (!ctx->stringIndex.pointer || ctx->stringIndexed != s.count) {
    uint32_t points = 0;
    for (uint32_t k = 0; k < s.count; ++k)
      if (e[k].point < kOa12ChartMaxPoints && e[k].point + 1 > points) points = e[k].point + 1;
    if (FUTAllocImp(&ctx->stringIndex.handle, &ctx->stringIndex.pointer, (points + 1) * 4) != 0) return nullptr;
    auto* index = static_cast<uint32_t*>(ctx->stringIndex.pointer);
    memset(index, 0, (points + 1) * 4);
    for (uint32_t k = s.count; k-- > 0;)
      if (e[k].point < points) index[e[k].point] = k + 1;
    ctx->stringPoints = points;
    ctx->stringIndexed = s.count;
  }
  if (n >= ctx->stringPoints) return nullptr;
  const uint32_t v = static_cast<const uint32_t*>(ctx->stringIndex.pointer)[n];
  if (!v) return nullptr;
  *position = v - 1;
  return e + v - 1;
}

}  // namespace

uint16_t Oa12AddChartLabel(uint16_t* index, Oa12ChartCtx* ctx) {
  if (!index || !ctx || !ctx->chart) return kFutBadArgument;
  Oa12Chart* c = ctx->chart;
  if (c->labels.count >= kMaxLabels) return kFutNoMemoryStack;
  const uint32_t n = c->labels.count;
  // The count grows by one; the block at least doubles when it is full, so
  // that a table of many labels costs linear time however the heap
  // reallocates.
  const size_t room = c->labels.block.handle ? HeapSize(GetProcessHeap(), 0, c->labels.block.handle) : 0;
  const size_t need = (static_cast<size_t>(n) + 1) * sizeof(Oa12ChartLabel);
  if (room == static_cast<size_t>(-1) || room < need) {
    size_t entries = static_cast<size_t>(n) + 1;
    if (entries < 2 * static_cast<size_t>(n)) entries = 2 * static_cast<size_t>(n);
    if (entries > kMaxLabels) entries = kMaxLabels;
    if (FUTAllocImp(&c->labels.block.handle, &c->labels.block.pointer,
                    static_cast<uint32_t>(entries * sizeof(Oa12ChartLabel))) != 0)
      return kFutNoMemoryStack;
  }
  memset(Labels(c) + n, 0, sizeof(Oa12ChartLabel));
  c->labels.count = static_cast<uint16_t>(n + 1);
  *index = static_cast<uint16_t>(n);
  return 0;
}

uint32_t Oa12AddChartCellLabel(const Oa12ChartString* cell, int32_t format, Oa12ChartCtx* ctx) {
  if (!cell) return kNoLabel;
  Oa12ChartLabel l = Blank(kOa12LabelCell, format);
  l.sheet = cell->sheet;
  l.row = cell->row;
  l.column = cell->column;
  return Register(l, nullptr, ctx);
}

uint32_t Oa12AddChartIndexLabel(int32_t number, Oa12ChartCtx* ctx) {
  return Register(Number(kOa12LabelIndex, -1, number, 0), nullptr, ctx);
}

uint32_t Oa12AddChartNumberLabel(int32_t number, Oa12ChartCtx* ctx) {
  if (!ctx) return kNoLabel;
  return Register(Number(kOa12LabelNumber, ctx->numData.format, number, kOa12ValueInteger), nullptr, ctx);
}

uint32_t Oa12AddChartValueLabel(const Oa12ChartNumData* data, uint32_t point, Oa12ChartCtx* ctx) {
  if (!data || !ctx || point >= data->count || !data->points.pointer) return kNoLabel;
  const Oa12ChartPoint& p = static_cast<const Oa12ChartPoint*>(data->points.pointer)[point];
  Oa12ChartLabel l = Blank(kOa12LabelNumber, data->format);
  memcpy(l.value, &p.value, 8);
  l.reserved2 = p.reserved2;
  l.valueKind = p.valueKind;
  return Register(l, nullptr, ctx);
}

uint32_t Oa12AddChartStringLabel(const char16_t* text, Oa12ChartCtx* ctx) {
  if (!text) return kNoLabel;
  return Register(Blank(kOa12LabelString, -1), text, ctx);
}

uint32_t Oa12AddChartCategoryLabel(uint32_t point, uint32_t kinds, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return kNoLabel;
  const bool cells = (ctx->state->saved.options & kOa12OptionCellRefs) != 0;
  if (!(kinds & (0x4 | 0x8))) {
    if (!(kinds & (0x1 | 0x2 | 0x10))) return kNoLabel;
    uint32_t position = 0;
    const Oa12ChartString* s = StringOf(point, ctx, &position);
    if (!s) return kNoLabel;
    if ((s->flags & kOa12StringCell) && cells) return Oa12AddChartCellLabel(s, -1, ctx);
    if (s->flags & kOa12StringText) return Oa12AddChartStringLabel(PoolText(ctx->pool, s->text), ctx);
    if (position >= ctx->chart->labels.count) {
      uint16_t index = 0;
      if (Oa12AddChartLabel(&index, ctx) != 0) return kNoLabel;
      Appended(ctx, index);
      return index;
    }
    return kNoLabel;
  }
  const Oa12ChartNumData& d = ctx->numData;
  if (cells && d.ranges.count > 0) {
    // The point-th cell of the ranges, column by column.
    Oa12ChartString cell;
    if (Oa12ChartRangeCell(&d.ranges, point, &cell)) return Oa12AddChartCellLabel(&cell, d.format, ctx);
    return kNoLabel;
  }
  if (const Oa12ChartPoint* p = Oa12FindChartPoint(&d, point))
    return Oa12AddChartValueLabel(&d, static_cast<uint32_t>(p - static_cast<const Oa12ChartPoint*>(d.points.pointer)), ctx);
  const int32_t number = static_cast<int32_t>(point + 1);
  return (kinds & 0x8) ? Oa12AddChartNumberLabel(number, ctx) : Oa12AddChartIndexLabel(number, ctx);
}
