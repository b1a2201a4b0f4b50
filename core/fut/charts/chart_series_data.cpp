// Series data output: the values, bubble sizes and categories of a series,
// each value or category one host text block (records 1024 and 1025)
// holding a typed value, a text or a spreadsheet cell reference.

#include <string.h>

#include "charts/chart_series.h"
#include "charts/series_data.h"
#include "drawingml/shared/host_output.h"
#include "heap.h"
#include "oa12shaperead.h"

// Used in this file only.
// The context's numeric data as value blocks (format -1: none); a point
// with a dPt of its index that has shape properties carries its brush and
// pen. 0, or the numbering's status.
static uint16_t Oa12OutputChartValues(int32_t format, const Oa12ChartDataPoints* points, Oa12ChartCtx* ctx);
// The category of point p from the kinds the category read gave (the data
// sheet sends its rows through CategoryRow with chains it builds once).
[[maybe_unused]] static void Oa12OutputChartCategoryRow(uint32_t point, uint32_t kinds, int32_t style,
                                                        int32_t format, Oa12ChartCtx* ctx);

namespace {

// Host chart records of a series' data.
enum : uint32_t {
  // Records come in begin and end pairs, and each begin written below gets its end on the same
  // path, even after a failed read.
  kRecTextBegin = 1024,
  kRecTextEnd = 1025,
  kRecValuesBegin = 1148,
  kRecValuesEnd = 1149,
  kRecSheetBegin = 1153,
  kRecSheetEnd = 1154,
  kRecSheetRows = 1155,
  kRecSheetRowsEnd = 1156,
  kRecSheetLabels = 1157,
  kRecSheetLabelsEnd = 1158,
  kRecBubblesBegin = 1165,
  kRecBubblesEnd = 1166,
  // The brush and pen go inside a point's text block, ahead of its value; the label style goes
  // between the sheet's begin record and its rows.
  kAttrPointBrush = 258,
  kAttrPointPen = 257,
  kAttrLabelStyle = 1163,
};

constexpr uint32_t kExtNumberFormat = 92;  // HostSetExtAttribute: format of the next value
constexpr uint32_t kSpecialTab = 1, kSpecialLine = 5, kSpecialEnd = 13;
// The kind tells the host which of the style and format arguments of a cell reference count.
constexpr uint32_t kCellFormat = 2, kCellBoth = 3, kCellNeither = 8, kCellStyle = 9;

void Record(Oa12ChartCtx* ctx, uint32_t code) { FUT_HOST_CALL(ctx->table, HostPutGraphicsRecord, code, 0, nullptr); }
void Attribute(Oa12ChartCtx* ctx, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(ctx->table, HostPutGraphicsAttribute, code, size, data);
}
void Special(Oa12ChartCtx* ctx, uint32_t code) { FUT_HOST_CALL(ctx->table, HostPutSpecialChar, code); }
// Holds not even special char 13, unlike the block of an empty text, which is ended by it.
void EmptyBlock(Oa12ChartCtx* ctx) {
  Record(ctx, kRecTextBegin);
  Record(ctx, kRecTextEnd);
}

// The option alone does not decide: callers also need ranges or a string flagged as a cell, and
// otherwise put the values or texts that were read.
bool CellRefsWanted(const Oa12ChartCtx* ctx) { return (ctx->state->saved.options & kOa12OptionCellRefs) != 0; }

// A number inside a value block's records.
void Value(Oa12ChartCtx* ctx, uint32_t kind, const void* value, int32_t format) {
  // The format applies to the next value, so it has to go out before the value itself.
  if (format != -1) FUT_HOST_CALL(ctx->table, HostSetExtAttribute, kExtNumberFormat, 0, static_cast<uint32_t>(format), 0);
  FUT_HOST_CALL(ctx->table, HostPutValue, kind, 0, value);
}

// value8 must point to 8 readable bytes unless the kind is integer, which takes the first 4. Any
// other kind is read as a double. The copies avoid a misaligned read.
void ValueBlock(Oa12ChartCtx* ctx, uint32_t kind, const uint8_t* value8, int32_t format) {
  Record(ctx, kRecTextBegin);
  if (kind == kOa12ValueInteger) {
    int32_t n = 0;
    memcpy(&n, value8, 4);
    Value(ctx, kOa12ValueInteger, &n, format);
  } else {
    double d = 0;
    memcpy(&d, value8, 8);
    Value(ctx, kOa12ValueDouble, &d, format);
  }
  Record(ctx, kRecTextEnd);
}

void IntegerBlock(Oa12ChartCtx* ctx, int32_t n, int32_t format) {
  uint8_t bytes[8] = {};
  memcpy(bytes, &n, 4);
  ValueBlock(ctx, kOa12ValueInteger, bytes, format);
}

void CellReference(Oa12ChartCtx* ctx, uint32_t sheet, uint32_t row, uint32_t column, int32_t style,
                   int32_t format) {
  const uint32_t cell[3] = {sheet, row, column};
  const bool s = style != -1, f = format != -1;
  // A value of -1 means not given, yet it is still passed, cast to 0xFFFFFFFF; only the kind marks
  // it as unused. Style 7 with format -1 gives kind 9, style 7 and format 0xFFFFFFFF.
  const uint32_t kind = s ? (f ? kCellBoth : kCellStyle) : (f ? kCellFormat : kCellNeither);
  FUT_HOST_CALL(ctx->table, HostPutCellReference, cell, static_cast<uint32_t>(style),
                static_cast<uint32_t>(format), kind);
}

// A NUL-terminated text of a pool: its start and length, bounded by the
// pool's used units (a bad offset gives no text).
bool PoolText(const Oa12ChartPool* pool, uint32_t offset, const char16_t** text, uint32_t* length) {
  // On false the two outputs are left untouched, so callers set them beforehand. The offset test
  // also keeps the subtraction below from wrapping.
  if (!pool || !pool->block.pointer || offset >= pool->used) return false;
  const char16_t* t = static_cast<const char16_t*>(pool->block.pointer) + offset;
  uint32_t n = 0;
  // With 10 units used and offset 7, at most 3 units are looked at; a text without a NUL ends
  // there.
  const uint32_t room = pool->used - offset;
  while (n < room && t[n]) ++n;
  *text = t;
  *length = n;
  return true;
}

// The characters of a text block: charset, style, the text in chunks; a
// TAB is special char 1, CR LF special char 5, a lone CR dropped; special
// char 13 ends the text.
void Text(Oa12ChartCtx* ctx, const char16_t* text, uint32_t length, int32_t style) {
  FUT_HOST_CALL(ctx->table, HostSetCharset, kOa12Charset);
  if (style != -1) FUT_HOST_CALL(ctx->table, HostSetTextStyle, static_cast<uint32_t>(style));
  Oa12TextWriter w;
  Oa12TextBegin(&w, ctx->table);
  uint32_t run = 0;  // start of the characters not yet put
  // For A, CR, LF, B the loop puts A at k = 1, sends special char 5 and moves k to 2 and run to 3,
  // so that the put after the loop sends B alone.
  for (uint32_t k = 0; k < length; ++k) {
    const char16_t c = text[k];
    // An LF that does not follow a CR is not treated here and goes out as an ordinary character.
    if (c != u'\t' && c != u'\r') continue;
    // The characters before the control character go first, or the special char would overtake
    // them.
    Oa12TextPut(&w, text + run, k - run);
    run = k + 1;
    if (c == u'\t') {
      Oa12TextPutSpecial(&w, kSpecialTab);
    } else if (k + 1 < length && text[k + 1] == u'\n') {
      Oa12TextPutSpecial(&w, kSpecialLine);
      run = ++k + 1;
    }
  }
  // run is at most length, so a text ending in a TAB or CR LF leaves a put of zero characters
  // here.
  Oa12TextPut(&w, text + run, length - run);
  Oa12TextPutSpecial(&w, kSpecialEnd);
}

// Takes a position counted from 0, whereas StringChains hands out position + 1; callers subtract
// 1.
const Oa12ChartString* StringAt(const Oa12ChartStrings* strings, uint32_t position) {
  if (!strings || !strings->block.pointer || position >= strings->count) return nullptr;
  return static_cast<const Oa12ChartString*>(strings->block.pointer) + position;
}

// The points block is not touched: its pointer may be set while count is 0, so count is what tells
// whether there are points.
void ResetNumData(Oa12ChartNumData* d) {
  d->formatOffset = 0xFFFFFFFFu;
  d->formatLength = 0;
  d->format = -1;
  memset(&d->ranges, 0, sizeof d->ranges);
  d->count = 0;
  d->maxIndex = 0;
  d->flags = 0;
}

// Reads the element the reader was entered on into the context's numeric
// data (numRef, numLit), to its end tag.
uint16_t ReadNumbers(const O12TagRecord* own, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  // The record is shared by values, bubble sizes and categories; without the reset an element with
  // no numRef or numLit would show the numbers of the read before it.
  ResetNumData(&ctx->numData);
  for (uint64_t depth = 0;;) {
    O12TagRecord t;
    const uint16_t s = Oa12NextChartTag(reader, &t);
    if (s) return s;
    if (t.identity == own->identity && t.id == own->id) {
      // A nested element of the same identity and id raises depth, so its end tag is not taken for
      // the end of the outer one. The end tag met at depth 0 finishes the read.
      if (!(t.flags & kO12TagEnd)) ++depth;
      else if (depth-- == 0) return 0;
      continue;
    }
    // Other elements are not skipped whole: the loop passes over their tags and still sees what is
    // inside them.
    if (t.group != kOa12GroupChart || (t.flags & kO12TagEnd)) continue;
    if (t.id == kOa12ChTagNumRef || t.id == kOa12ChTagNumLit) {
      const uint16_t r = Oa12ParseChartNumData(&ctx->numData, &ctx->pool, &t, reader, ctx);
      if (r) return r;
    }
  }
}

// The format code of the numeric data, translated (-1 without one).
int32_t TranslatedFormat(Oa12ChartCtx* ctx) {
  const Oa12ChartNumData& d = ctx->numData;
  const char16_t* text = nullptr;
  uint32_t length = 0;
  if (d.formatOffset == 0xFFFFFFFFu || !PoolText(&ctx->pool, d.formatOffset, &text, &length)) return -1;
  // Both limits hold: the text stops at its NUL or at the recorded length, whichever comes first.
  if (length > d.formatLength) length = d.formatLength;
  return Oa12OutputNumberFormat(length, text, ctx->state, ctx->table);
}

// One block per cell of the numeric data's ranges.
void CellBlocks(Oa12ChartCtx* ctx, int32_t format) {
  // The count comes from the same function that Oa12ChartRangeCell checks against, so the numbers
  // 0 to cells - 1 cover the cells in its order.
  const uint32_t cells = Oa12CountChartRangeCells(&ctx->numData.ranges);
  for (uint32_t n = 0; n < cells; ++n) Oa12OutputChartCellRef(n, &ctx->numData.ranges, -1, format, ctx);
}

// As the filter for Oa12FirstByIndex this passes over a dPt with an explosion alone, so a later
// dPt of the same index that has a shape is still found.
bool HasShape(const Oa12ChartDataPoint& p) { return (p.flags & kOa12DataPointShape) != 0; }
// Here the first dLbl of a point wins even without text properties; the point then gets the
// series' text style.
bool AnyLabel(const Oa12ChartDataLabel&) { return true; }

// Chains of the series strings by point index: every entry of index p in
// list order (multi-level categories), built in one pass.
class StringChains {
 public:
  // The list must outlive this object and stay unchanged while it is used: the links are positions
  // in it, and without tables each lookup reads it again.
  explicit StringChains(const Oa12ChartStrings* strings) : strings_(strings) {
    const auto* e = static_cast<const Oa12ChartString*>(strings->block.pointer);
    const uint32_t count = e ? strings->count : 0;
    // The head table reaches just to the largest index below the limit, so a wild index in the
    // input cannot ask for a huge table.
    for (uint32_t k = 0; k < count; ++k)
      if (e[k].point < kOa12ChartMaxPoints && e[k].point + 1 > points_) points_ = e[k].point + 1;
    if (!count) return;
    head_ = static_cast<uint32_t*>(Oa12AllocWords(points_));
    next_ = static_cast<uint32_t*>(Oa12AllocWords(count));
    // The tables exist together or not at all. First tests head_ and Next tests next_, so one
    // without the other would mix table links with scanning.
    if (!head_ || !next_) {
      Oa12FreeWords(head_);
      Oa12FreeWords(next_);
      head_ = next_ = nullptr;
      return;
    }
    // Going backwards leaves the lowest position at the head. With points 5, 3, 5 at positions 0
    // to 2, head_[5] is first 3, then 1 with next_[0] = 3; First(5) gives 1, Next(5, 1) gives 3
    // and Next(5, 3) gives 0.
    for (uint32_t k = count; k-- > 0;) {
      if (e[k].point >= points_) continue;
      next_[k] = head_[e[k].point];
      head_[e[k].point] = k + 1;
    }
  }
  ~StringChains() {
    Oa12FreeWords(head_);
    Oa12FreeWords(next_);
  }
  StringChains(const StringChains&) = delete;
  StringChains& operator=(const StringChains&) = delete;

  // Position + 1 of the first entry of point p, or 0.
  uint32_t First(uint32_t p) const {
    // Once the tables exist, a point past the largest index has no entry and needs no scan.
    if (head_) return p < points_ ? head_[p] : 0;
    return Scan(p, 0);
  }
  // Position + 1 of the entry of p after the one at position + 1 k, or 0.
  uint32_t Next(uint32_t p, uint32_t k) const { return next_ ? next_[k - 1] : Scan(p, k); }

 private:
  // Since from is position + 1 of the entry before, it is already the position where the search
  // goes on; 0 starts at the front.
  uint32_t Scan(uint32_t p, uint32_t from) const {
    const auto* e = static_cast<const Oa12ChartString*>(strings_->block.pointer);
    for (uint32_t k = from; e && k < strings_->count; ++k)
      if (e[k].point == p) return k + 1;
    return 0;
  }
  const Oa12ChartStrings* strings_;
  uint32_t points_ = 0;
  uint32_t* head_ = nullptr;
  uint32_t* next_ = nullptr;
};

// Writes one row for point p. Bits 0x4 and 0x8 lead to the numeric data, 0x10 without 0x1 and 0x2
// to all strings of the point, and 0x1 or 0x2 to its first string; with none of these nothing is
// written.
void CategoryRow(uint32_t p, uint32_t kinds, int32_t style, int32_t format, Oa12ChartCtx* ctx,
                 const StringChains& chains) {
  if (!(kinds & (0x4 | 0x8))) {
    // The mask also demands that 0x1 and 0x2 are clear: kinds 0x11 goes to the branch below and
    // shows one string.
    if ((kinds & 0x13) == 0x10) {
      // Multi-level: every level's text of the point, one line each.
      Record(ctx, kRecTextBegin);
      uint32_t k = chains.First(p);
      if (!k) Special(ctx, kSpecialEnd);
      // k is position + 1 and 0 ends the chain. The line break goes before each string but the
      // first, so none trails the last.
      for (bool first = true; k; k = chains.Next(p, k), first = false) {
        if (!first) Special(ctx, kSpecialLine);
        Oa12OutputChartString(&ctx->pool, &ctx->strings, k - 1, style, ctx);
      }
      Record(ctx, kRecTextEnd);
    } else if (kinds & 0x3) {
      const uint32_t k = chains.First(p);
      if (k) {
        Oa12OutputChartStringText(&ctx->pool, &ctx->strings, k - 1, style, ctx);
      } else {
        Record(ctx, kRecTextBegin);
        Special(ctx, kSpecialEnd);
        Record(ctx, kRecTextEnd);
      }
    }
    return;
  }
  Oa12ChartNumData& d = ctx->numData;
  // The translation is stored in the numeric data, so the rows after this one reuse it instead of
  // translating the same code again.
  if (format == -1 && d.format == -1 && d.formatOffset != 0xFFFFFFFFu) d.format = TranslatedFormat(ctx);
  if (CellRefsWanted(ctx) && d.ranges.count > 0) {
    Oa12OutputChartCellRef(p, &d.ranges, style, format, ctx);
    return;
  }
  // The search halves the list, so the points must be in index order by now.
  const Oa12ChartPoint* point = Oa12FindChartPoint(&d, p);
  if (!point) {
    // Under 0x8 a point without a value shows its number counted from 1, so p = 0 gives 1; under
    // 0x4 alone it gives an empty block, which keeps the row's place.
    if (kinds & 0x8) IntegerBlock(ctx, static_cast<int32_t>(p + 1), -1);
    else EmptyBlock(ctx);
    return;
  }
  uint8_t value[8];
  memcpy(value, &point->value, 8);
  ValueBlock(ctx, point->valueKind == kOa12ValueInteger ? kOa12ValueInteger : kOa12ValueDouble, value,
             format != -1 ? format : d.format);
}

}  // namespace

void* Oa12AllocWords(uint32_t n) {
  // The extra word makes n = 0 a valid request. The zeroing matters to the index tables, where 0
  // means no entry.
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (static_cast<size_t>(n) + 1) * sizeof(uint32_t));
}

void Oa12FreeWords(void* words) {
  // Null is accepted because destructors and a half-failed table setup pass whatever they hold.
  if (words) HeapFree(GetProcessHeap(), 0, words);
}

// Writes the content alone, with no records around it, so that a multi-level category can put
// several strings into one block. The caller opens and closes the block.
void Oa12OutputChartString(const Oa12ChartPool* pool, const Oa12ChartStrings* strings, uint32_t position,
                           int32_t style, Oa12ChartCtx* ctx) {
  if (!ctx) return;
  const Oa12ChartString* e = StringAt(strings, position);
  if (!e) {
    Special(ctx, kSpecialEnd);
    return;
  }
  if ((e->flags & kOa12StringCell) && CellRefsWanted(ctx)) {
    const uint32_t cell[3] = {e->sheet, e->row, e->column};
    // No format is known for a string's cell: 0 is passed, and kinds 8 and 9 mark it as not given.
    FUT_HOST_CALL(ctx->table, HostPutCellReference, cell, style != -1 ? static_cast<uint32_t>(style) : 0u, 0u,
                  style != -1 ? kCellStyle : kCellNeither);
    return;
  }
  const char16_t* text = nullptr;
  uint32_t length = 0;
  if (!(e->flags & kOa12StringText) || !PoolText(pool, e->text, &text, &length)) {
    Special(ctx, kSpecialEnd);
    return;
  }
  Text(ctx, text, length, style);
}

void Oa12OutputChartStringText(const Oa12ChartPool* pool, const Oa12ChartStrings* strings, uint32_t position,
                               int32_t style, Oa12ChartCtx* ctx) {
  if (!ctx) return;
  Record(ctx, kRecTextBegin);
  Oa12OutputChartString(pool, strings, position, style, ctx);
  Record(ctx, kRecTextEnd);
}

void Oa12OutputChartCellRef(uint32_t n, const Oa12ChartCellRanges* ranges, int32_t style, int32_t format,
                            Oa12ChartCtx* ctx) {
  if (!ctx || !ranges) return;
  // The block is opened before the cell is looked up, so every n gives one block and later rows do
  // not shift when the ranges run out.
  Record(ctx, kRecTextBegin);
  Oa12ChartString cell;
  if (Oa12ChartRangeCell(ranges, n, &cell)) CellReference(ctx, cell.sheet, cell.row, cell.column, style, format);
  else Special(ctx, kSpecialEnd);
  Record(ctx, kRecTextEnd);
}

bool Oa12ChartRangeCell(const Oa12ChartCellRanges* ranges, uint32_t n, Oa12ChartString* cell) {
  if (!ranges || Oa12CountChartRangeCells(ranges) <= n) return false;
  uint64_t left = n;
  constexpr uint32_t kMost = kOa12ChartMaxRanges;
  // The stored count is held to the array's capacity, so a larger one cannot lead past the ranges.
  const uint32_t count = ranges->count < kMost ? ranges->count : kMost;
  for (uint32_t k = 0; k < count; ++k) {
    const Oa12ChartCellRange& r = ranges->ranges[k];
    // Ranges across several sheets or with reversed bounds hold no cells here. The subtractions
    // below rely on this, as they would wrap for reversed bounds.
    if (r.sheet != r.lastSheet || r.firstRow > r.lastRow || r.firstColumn > r.lastColumn) continue;
    // Worked out in 64 bits, since the rows 0 to 0xFFFFFFFF are one more than 32 bits can count.
    const uint64_t rows = static_cast<uint64_t>(r.lastRow) - r.firstRow + 1;
    const uint64_t all = rows * (static_cast<uint64_t>(r.lastColumn) - r.firstColumn + 1);
    // A range that ends before the wanted cell is taken off the number: after a range of 6 cells,
    // n = 7 looks for cell 1 of the next.
    if (left >= all) {
      left -= all;
      continue;
    }
    memset(cell, 0, sizeof *cell);
    cell->sheet = r.sheet;
    // Rows run fastest. For rows 2 to 4 and columns 1 to 2, rows is 3, so cell 4 lies in column 1
    // + 4 / 3 = 2 and row 2 + 4 % 3 = 3.
    cell->column = static_cast<uint32_t>(r.firstColumn + left / rows);
    cell->row = static_cast<uint32_t>(r.firstRow + left % rows);
    return true;
  }
  return false;
}

void Oa12OutputChartLabel(uint32_t label, int32_t style, int32_t format, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return;
  Oa12Chart* c = ctx->chart;
  // A label number outside the table writes nothing, not even an empty block.
  if (!c->labels.block.pointer || label >= c->labels.count) return;
  const Oa12ChartLabel& l = static_cast<const Oa12ChartLabel*>(c->labels.block.pointer)[label];
  switch (l.kind) {
    case kOa12LabelCell:
      Record(ctx, kRecTextBegin);
      // Both -1 and -2 from the caller mean that the label's own format is used; any other value
      // replaces it.
      CellReference(ctx, l.sheet, l.row, l.column, style, format == -1 || format == -2 ? l.format : format);
      Record(ctx, kRecTextEnd);
      return;
    case kOa12LabelNumber:
      // A number label keeps its own format, whatever the caller passed.
      ValueBlock(ctx, l.valueKind == kOa12ValueInteger ? kOa12ValueInteger : kOa12ValueDouble, l.value,
                 l.format);
      return;
    case kOa12LabelString: {
      const char16_t* text = nullptr;
      uint32_t length = 0;
      Record(ctx, kRecTextBegin);
      if (PoolText(&c->pool, l.text, &text, &length)) Text(ctx, text, length, style);
      else Special(ctx, kSpecialEnd);
      Record(ctx, kRecTextEnd);
      return;
    }
    case kOa12LabelIndex:
      EmptyBlock(ctx);
      return;
    default:
      return;
  }
}

uint16_t Oa12OutputChartValues(int32_t format, const Oa12ChartDataPoints* points, Oa12ChartCtx* ctx) {
  if (!ctx) return kFutBadArgument;
  Oa12ChartNumData& d = ctx->numData;
  // With cell references the cells replace the points altogether, so no brush or pen of a dPt is
  // put on this path.
  if (CellRefsWanted(ctx) && d.ranges.count > 0) {
    CellBlocks(ctx, format);
    return 0;
  }
  // Numbering comes before sorting, as the sort and the lookups after it work on the indexes. A
  // failure in either returns before any value is written.
  uint16_t s = Oa12NumberChartPoints(&d);
  if (!s) s = Oa12SortChartPoints(&d);
  if (s) return s;
  // Taken after both calls, so that no pointer from before them is used.
  const auto* p = static_cast<const Oa12ChartPoint*>(d.points.pointer);
  if (!p) return 0;
  // After the sort the last index is the largest and sizes the table: points 0, 2 and 5 give n =
  // 6. A dPt beyond it has no value to style and is ignored.
  const Oa12FirstByIndex<Oa12ChartDataPoint> styled(
      points ? static_cast<const Oa12ChartDataPoint*>(points->block.pointer) : nullptr,
      points ? points->count : 0, d.count ? p[d.count - 1].index + 1 : 0, HasShape);
  for (uint32_t k = 0; k < d.count; ++k) {
    Record(ctx, kRecTextBegin);
    if (const Oa12ChartDataPoint* dp = styled.Find(p[k].index)) {
      if (dp->shape.flags & kOa12ShapeFill) {
        Oa12Brush brush;
        Oa12SetupFillBrush(&brush, &dp->shape.fill, ctx->state, ctx->table);
        Attribute(ctx, kAttrPointBrush, 12, &brush);
      }
      if (dp->shape.flags & kOa12ShapeLine) {
        Oa12Pen pen;
        Oa12GetLinePen(&pen, &dp->shape.line, ctx->state);
        Attribute(ctx, kAttrPointPen, sizeof pen, &pen);
      }
    }
    Value(ctx, kOa12ValueDouble, &p[k].value, format);
    Record(ctx, kRecTextEnd);
  }
  return 0;
}

uint16_t Oa12OutputChartSeriesValues(const O12TagRecord* tag, UTXMLREADER* reader,
                                     const Oa12ChartDataPoints* points, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx) return kFutBadArgument;
  uint16_t s = ReadNumbers(tag, reader, ctx);
  Oa12ChartNumData& d = ctx->numData;
  // Points counted without their block are never walked.
  const bool lost = d.count > 0 && !d.points.pointer;
  // The host is told of the loss, but the records below are still written, as an empty pair.
  if (lost) FUT_HOST_CALL(ctx->table, HostReportError, 9);
  Record(ctx, kRecValuesBegin);
  if (!s && !lost) {
    const int32_t format = TranslatedFormat(ctx);
    d.format = format;
    // Kept in the context because numData, with its own format, is reset by the next ReadNumbers.
    ctx->valuesFormat = format;
    s = Oa12OutputChartValues(format, points, ctx);
  }
  Record(ctx, kRecValuesEnd);
  // pointCount is raised and not lowered here. Oa12OutputChartDataSheet takes its number of rows
  // from it, so the values have to be put out before the categories.
  if (!lost && d.count > ctx->pointCount) ctx->pointCount = d.count;
  // The ranges may hold more cells than points were read: 3 points over a range of 5 cells make
  // the count 5.
  if (CellRefsWanted(ctx) && d.ranges.count > 0) {
    const uint32_t cells = Oa12CountChartRangeCells(&d.ranges);
    if (cells > ctx->pointCount) ctx->pointCount = cells;
  }
  return s;
}

// Goes the way of the values but without format or dPt styles, and leaves pointCount alone. It
// overwrites the context's numeric data, so the values must be finished with before.
uint16_t Oa12OutputChartBubbleSizes(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx) return kFutBadArgument;
  uint16_t s = ReadNumbers(tag, reader, ctx);
  Oa12ChartNumData& d = ctx->numData;
  const bool lost = d.count > 0 && !d.points.pointer;
  if (lost) FUT_HOST_CALL(ctx->table, HostReportError, 9);
  Record(ctx, kRecBubblesBegin);
  if (!s && !lost) {
    if (CellRefsWanted(ctx) && d.ranges.count > 0) {
      CellBlocks(ctx, -1);
    } else {
      // Numbered like the values: a blank size keeps its place.
      s = Oa12NumberChartPoints(&d);
      if (!s) s = Oa12SortChartPoints(&d);
      const auto* p = static_cast<const Oa12ChartPoint*>(d.points.pointer);
      // A failed numbering or sort leaves s set and the loop unentered, so the end record still
      // follows and the status is returned.
      for (uint32_t k = 0; !s && p && k < d.count; ++k) {
        Record(ctx, kRecTextBegin);
        Value(ctx, kOa12ValueDouble, &p[k].value, -1);
        Record(ctx, kRecTextEnd);
      }
    }
  }
  Record(ctx, kRecBubblesEnd);
  return s;
}

void Oa12OutputChartCategoryRow(uint32_t point, uint32_t kinds, int32_t style, int32_t format,
                                Oa12ChartCtx* ctx) {
  if (!ctx) return;
  const StringChains chains(&ctx->strings);
  CategoryRow(point, kinds, style, format, ctx, chains);
}

uint16_t Oa12OutputChartDataSheet(const Oa12ChartDataLabels* labels, const Oa12ChartGroup* group,
                                  UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!reader || !ctx || !ctx->chart) return kFutBadArgument;
  Record(ctx, kRecSheetBegin);
  uint32_t kinds = 0;
  // A failure here does not stop the output: the sheet's records are completed and the status is
  // returned at the end.
  const uint16_t s = Oa12ReadChartSeriesCategories(&kinds, group, reader, ctx);
  // Read after the categories and then fixed, so that styles, rows and labels below all run over
  // the same n points.
  const uint32_t n = ctx->pointCount;

  // Text styles: per point the style of its label's text properties.
  const bool labelled = labels && labels->count > 0 && labels->block.pointer;
  if (labelled) {
    const Oa12FirstByIndex<Oa12ChartDataLabel> first(
        static_cast<const Oa12ChartDataLabel*>(labels->block.pointer), labels->count, n, AnyLabel);
    for (uint32_t p = 0; p < n; ++p) {
      const Oa12ChartDataLabel* l = first.Find(p);
      // In this branch every point gets an attribute, even a style of -1, so the n-th attribute
      // belongs to the n-th point.
      int32_t style = ctx->seriesTextStyle;
      if (l && (l->flags & kOa12DataLabelTextProps))
        style = Oa12DefineChartTextStyle(0, const_cast<Oa12TextBody*>(&l->textProps), ctx);
      Attribute(ctx, kAttrLabelStyle, 4, &style);
    }
  } else if (ctx->seriesTextStyle != -1) {
    Attribute(ctx, kAttrLabelStyle, 4, &ctx->seriesTextStyle);
  }

  Record(ctx, kRecSheetRows);
  // Built after the category read, because the chains link the strings as they stand at this
  // moment; both loops below share them.
  const StringChains chains(&ctx->strings);
  // Without a category kind the rows are made as for 0x8, where a point without a value is
  // numbered from 1.
  const uint32_t k = kinds ? kinds : 0x8;
  // Text categories put just the numbers 1 to n in the rows; their texts follow in the labels
  // part. Numeric and purely multi-level ones put their content in both.
  if (k & 0x3) {
    for (uint32_t p = 0; p < n; ++p) IntegerBlock(ctx, static_cast<int32_t>(p + 1), -1);
  } else {
    for (uint32_t p = 0; p < n; ++p) CategoryRow(p, k, -1, -1, ctx, chains);
  }
  Record(ctx, kRecSheetRowsEnd);
  Record(ctx, kRecSheetLabels);
  // After a failed read the labels part stays empty and nothing is registered, though the rows
  // above were written.
  if (!s) {
    for (uint32_t p = 0; p < n; ++p) {
      if (kinds) {
        CategoryRow(p, kinds, -1, -1, ctx, chains);
        // Registered straight after its output, so the chart's label table follows the order of
        // the points.
        Oa12AddChartCategoryLabel(p, kinds, ctx);
      } else {
        Oa12OutputChartDefaultText(-1, static_cast<int32_t>(p + 1), -1, ctx);
        Oa12AddChartCategoryLabel(p, 0x8, ctx);
      }
    }
    Oa12Chart* c = ctx->chart;
    // Marks the current group once its labels are in the table; the bounds test covers a chart
    // without a current group.
    if (c->groups.block.pointer && c->groups.current < c->groups.count)
      static_cast<Oa12ChartGroup*>(c->groups.block.pointer)[c->groups.current].flags |= kOa12GroupLabelsRegistered;
  }
  Record(ctx, kRecSheetLabelsEnd);
  Record(ctx, kRecSheetEnd);
  return s;
}

// Gives the entries from first up to but not including end; on false both are left untouched.
bool Oa12FindChartSeriesName(const Oa12Chart* chart, uint32_t series, uint32_t* first, uint32_t* end) {
  if (!chart || !chart->names.block.pointer || series >= kOa12NameNoSeries) return false;
  const auto* e = static_cast<const Oa12ChartString*>(chart->names.block.pointer);
  const uint32_t count = chart->names.count;
  // The scan appends names in series order: the first entry of the series
  // is found by halving.
  uint32_t lo = 0, hi = count;
  // Ends with lo at the first entry whose series is not below the wanted one, which needs the
  // names in rising series order.
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (e[mid].series < series) lo = mid + 1;
    else hi = mid;
  }
  // The entry found must be of this very series and open a name; otherwise the series has no name.
  if (lo >= count || e[lo].series != series || !(e[lo].flags & kOa12StringFirst)) return false;
  // The name runs until the next entry flagged as first. With such flags at positions 0 and 2, the
  // name at 0 has first = 0 and end = 2.
  uint32_t k = lo + 1;
  while (k < count && !(e[k].flags & kOa12StringFirst)) ++k;
  *first = lo;
  *end = k;
  return true;
}

// Needs the points sorted by index, as Oa12SortChartPoints leaves them; on an unsorted list the
// halving could pass over a point that is there.
const Oa12ChartPoint* Oa12FindChartPoint(const Oa12ChartNumData* data, uint32_t index) {
  const auto* p = data ? static_cast<const Oa12ChartPoint*>(data->points.pointer) : nullptr;
  if (!p) return nullptr;
  uint32_t lo = 0, hi = data->count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (p[mid].index < index) lo = mid + 1;
    else hi = mid;
  }
  // lo equals count when every index is smaller, so that test must come before the entry is read.
  // With indexes 0, 2 and 5, looking for 3 ends at 5 and gives null.
  return lo < data->count && p[lo].index == index ? p + lo : nullptr;
}
