// Sending a table to the host: frame, table fill, rows and cells with their
// resolved formatting and text.

#include <string.h>

#include "drawingml/shape/shape_output_paint.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/table/table_prefetch.h"
#include "drawingml/text/text_output_internal.h"
#include "oa12shaperead.h"
#include "oa12table.h"
#include "oa12textout.h"

namespace {

// The host's table record (HostBeginTable): all zero but the direction.
struct HostTable {
  uint32_t zero;
  uint32_t rightToLeft;   // 1 for a right-to-left table
  uint32_t reserved[44];
};
// 4 + 4 + 44 * 4 bytes. The host gets only a pointer to this record, so a change of size would go
// unnoticed at the call.
static_assert(sizeof(HostTable) == 184, "table record is 184 bytes");

// A border pen of the cell record.
struct HostCellPen {
  uint32_t width;   // twips
  uint32_t color;   // 0x00BBGGRR
  uint32_t style;   // 1 none, 0 solid, 32 dot, 128 dash, 256 dash-dot, 512 dash-dot-dot
  uint32_t zero[2];
};

// The host's cell record (HostBeginTableCell).
struct HostTableCell {
  uint32_t size;              // 0: 224
  uint32_t flags;             // 4: kCell* bits
  uint32_t reserved1[3];      // 8
  uint32_t marL, marR, marT, marB;  // 20: twips
  uint32_t width;             // 36: twips
  uint32_t reserved2[2];      // 40
  uint32_t rotation;          // 48: 90 or 270
  uint32_t merging;           // 52: kMerge* bits
  uint32_t shaded;            // 56: 1 when the shading colour is given
  uint32_t reserved3;         // 60
  uint32_t zero;              // 64
  uint32_t shadingColor;      // 68: 0x00BBGGRR
  uint32_t zero2;             // 72
  Oa12Brush brush;            // 76
  uint32_t anchor;            // 92
  uint32_t reserved4;         // 96
  HostCellPen left, right, top, bottom;  // 100, 120, 140, 160
  uint32_t reserved5[11];     // 180
};
static_assert(sizeof(HostTableCell) == 224, "cell record is 224 bytes");
static_assert(offsetof(HostTableCell, brush) == 76, "brush at 76");
static_assert(offsetof(HostTableCell, left) == 100, "pens at 100");

// Bits of HostTableCell::flags, set by BuildCell as it fills the fields they stand for.
enum : uint32_t {
  kCellMarL = 0x4, kCellMarR = 0x8, kCellMarT = 0x10, kCellMarB = 0x20, kCellWidth = 0x40,
  kCellMerging = 0x100, kCellShading = 0x200, kCellAnchor = 0x400, kCellLeft = 0x1000,
  kCellRight = 0x2000, kCellTop = 0x4000, kCellBottom = 0x8000, kCellTranslucent = 0x40000,
  kCellRotation = 0x80000
};
// kMergeH, kMergeV and kMergeRowSpan come from the cell's own flags; kMergeSpan is worked out
// along the row from gridSpan.
enum : uint32_t { kMergeH = 0x1, kMergeSpan = 0x2, kMergeV = 0x4, kMergeRowSpan = 0x8 };

constexpr uint16_t kMaxStartAt = 32767;

uint32_t EmuToTwipsUnsigned(uint32_t emu) {
  // There are 635 EMU to a twip, and 318 rounds to the nearest: 316 gives 0, 317 gives 1. The sum
  // is done in 64 bits so that a value near the 32-bit limit does not wrap.
  return static_cast<uint32_t>((static_cast<uint64_t>(emu) + 318) / 635);
}

// The cells of a row that go out: its count, held to the host's 16-bit
// field (a row without a cell block has none).
int32_t CellsSent(const Oa12TableRow* row) {
  const int32_t cells = row->cells ? row->cellCount : 0;
  // A row of 70000 cells sends 65535. The row record and the cell loop both use this count, so
  // they agree.
  return cells > 0xFFFF ? 0xFFFF : cells;
}

// Continues the automatic numbering through the paragraphs of one cell.
void ContinueNumbering(Oa12TextBody* body) {
  if (!body->paras.block) return;
  // One slot for each list level: numbers given so far, and the scheme and start value the current
  // list began with.
  uint32_t counter[10] = {}, lastScheme[10] = {};
  uint16_t lastStart[10] = {};
  for (int32_t i = 0; i < body->paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, i);
    const uint32_t level = para->props.level > 9 ? 9 : para->props.level;
    Oa12ParaFormat* format = &para->props.format;
    // A paragraph without a bullet ends the run on its level: with the counter at 0, the next one
    // of the same scheme and start gets the start value again.
    if (!(format->present & kOa12ParaBullet)) {
      counter[level] = 0;
      continue;
    }
    Oa12Bullet* bullet = &format->bullet;
    // A numbered paragraph without text uses up no number, but still resets the deeper levels
    // below.
    if (bullet->kind == 1 && para->hasText) {
      if (lastScheme[level] != bullet->scheme) {
        lastScheme[level] = bullet->scheme;
        lastStart[level] = bullet->startAt;
        counter[level] = 1;
      } else if (bullet->startAt == lastStart[level]) {
        // With a start of 3, the first paragraph keeps 3 and sets the counter to 1, the second
        // gets 3 + 1 = 4, the third 5. The result overwrites the paragraph's start value, so this
        // may run only once for a cell.
        const uint32_t next = bullet->startAt + counter[level];
        bullet->startAt = static_cast<uint16_t>(next > kMaxStartAt ? kMaxStartAt : next);
        if (counter[level] < kMaxStartAt) counter[level] += 1;
      } else {
        bullet->startAt = lastStart[level];
        counter[level] = 1;
      }
    }
    // A sublist starts afresh after each bulleted paragraph of a higher level: 1, a, b, 2, a.
    for (uint32_t deeper = level + 1; deeper < 10; ++deeper) counter[deeper] = 0;
  }
}

void SetPen(HostCellPen* pen, const Oa12Line* line, Oa12State* state) {
  uint32_t words[3];
  Oa12SetupBorderPen(words, line, state);
  pen->width = words[0];
  pen->color = words[1];
  pen->style = words[2];
}

// Resolves a cell once: style parts, merged-cell formatting, numbering.
void Resolve(Oa12Table* table, int32_t r, int32_t c) {
  Oa12TableRow* row = OA12_LIST_AT(&table->rows, Oa12TableRow, r);
  Oa12TableCell* cell = &row->cells[c];
  // A second pass would take the numbers already written by ContinueNumbering for start values, so
  // a table that is output again must skip this.
  if (cell->flags & kOa12TableCellResolved) return;
  // The text inherits from the cell's own style here, before a merged cell's formatting is
  // replaced below.
  Oa12GetCellStyle(table, r, c);
  if ((cell->flags & kOa12TableCellHMerge) && c > 0) {
    // The walk runs left to right and top to bottom, so the neighbour is already resolved, and the
    // first cell's formatting passes along a whole run of merged cells.
    Oa12CopyCellStyle(&cell->format, &row->cells[c - 1].format);
  } else if ((cell->flags & kOa12TableCellVMerge) && r > 0) {
    const Oa12TableRow* above = OA12_LIST_AT(&table->rows, Oa12TableRow, r - 1);
    // Rows may differ in length, so the row above need not have a cell c.
    if (above->cells && c < above->cellCount)
      Oa12CopyCellStyle(&cell->format, &above->cells[c].format);
  }
  if (cell->flags & kOa12TableCellBody) ContinueNumbering(&cell->body);
  cell->flags |= kOa12TableCellResolved;
}

void BuildCell(HostTableCell* out, const Oa12Table* table, const Oa12TableCell* cell, int32_t c,
               uint32_t merging, Oa12State* state, const HostFunctionTable* host) {
  // Fields left out below go to the host as zero, with their flag bit clear.
  memset(out, 0, sizeof *out);
  out->size = sizeof *out;
  const Oa12CellStyle& f = cell->format;
  const struct {
    uint32_t value;
    uint32_t* field;
    uint32_t flag;
  } margins[] = {{f.marL, &out->marL, kCellMarL},
                 {f.marR, &out->marR, kCellMarR},
                 {f.marT, &out->marT, kCellMarT},
                 {f.marB, &out->marB, kCellMarB}};
  for (const auto& m : margins) {
    // A margin of zero is sent like one not given, without its bit.
    if (m.value == 0) continue;
    *m.field = m.value;
    out->flags |= m.flag;
  }
  // The width is that of grid column c alone, even where a span starts; a cell beyond the grid
  // sends none.
  if (table->grid.block && c < table->grid.count) {
    out->width = EmuToTwipsUnsigned(*OA12_LIST_AT(&table->grid, const uint32_t, c));
    out->flags |= kCellWidth;
  }
  if (merging) {
    out->merging = merging;
    out->flags |= kCellMerging;
  }
  // Sent whether or not the style gave an anchor, unlike the margins and borders.
  out->anchor = f.anchor;
  out->flags |= kCellAnchor;
  const struct {
    uint32_t bit;
    const Oa12Line* line;
    HostCellPen* pen;
    uint32_t flag;
  } borders[] = {{kOa12CellLeft, &f.left, &out->left, kCellLeft},
                 {kOa12CellRight, &f.right, &out->right, kCellRight},
                 {kOa12CellTop, &f.top, &out->top, kCellTop},
                 {kOa12CellBottom, &f.bottom, &out->bottom, kCellBottom}};
  for (const auto& b : borders) {
    // A border that is flagged but has no fill still sets its bit, with a pen of style 1; one not
    // flagged leaves the bit clear.
    if (!(f.flags & b.bit)) continue;
    SetPen(b.pen, b.line, state);
    out->flags |= b.flag;
  }
  if ((cell->flags & kOa12TableCellBody) && (cell->body.vert == 4 || cell->body.vert == 5)) {
    out->rotation = cell->body.vert == 4 ? 90 : 270;
    out->flags |= kCellRotation;
  }
  if (f.flags & kOa12CellFill) {
    // The brush must be set up first, as its transparency decides which of the two flags is sent.
    Oa12SetupFillBrush(&out->brush, &f.fill, state, host);
    if (out->brush.transparency != 0) {
      out->flags |= kCellTranslucent;
    } else {
      // A fill of kind none still sets kCellShading, but with shaded left at 0. A kind other than
      // solid sends white as its shading colour.
      if (f.fill.kind != kOa12FillNotGiven && f.fill.kind != kOa12FillNone) {
        out->shaded = 1;
        out->shadingColor =
            f.fill.kind == kOa12FillSolid ? Oa12ShapeColor(&f.fill.color, state) : 0xFFFFFFu;
      }
      out->flags |= kCellShading;
    }
  }
}

void OutputCellText(Oa12TableCell* cell, Oa12State* state, const HostFunctionTable* host) {
  if (!(cell->flags & kOa12TableCellBody)) return;
  state->listLevelMask = 0;
  Oa12List& paras = cell->body.paras;
  const int32_t count = paras.block ? paras.count : 0;
  for (int32_t i = 0; i < count; ++i) {
    // Breaks go between paragraphs only: three paragraphs make two breaks, and the cell break
    // after the loop closes the last one.
    if (i > 0) FUT_HOST_CALL(host, HostPutBreak, kOa12BreakParagraph, 0u);
    Oa12OutputPara(OA12_LIST_AT(&paras, Oa12Para, i), state, host);
  }
  FUT_HOST_CALL(host, HostPutBreak, kOa12BreakTableCell, 0u);
  for (uint32_t level = 0; level < kOa12ListLevels; ++level) {
    // Sends one attribute for each level bit on after the paragraphs; a mask of 5 sends levels 0
    // and 2.
    if (state->listLevelMask & (1u << level))
      FUT_HOST_CALL(host, HostSetAttribute, kOa12AttrListLevel, kOa12ListKind, level, 0u);
  }
  // Keeps this cell's levels from reaching text that is output after the table.
  state->listLevelMask = 0;
}

void EndTable(const HostFunctionTable* host) {
  // Closes in the reverse of the order in which Oa12OutputTable opens: table, text block, text
  // frame.
  FUT_HOST_CALL(host, HostEndTable);
  FUT_HOST_CALL(host, HostPutGraphicsAttribute, kOa12AttrTextBlockEnd, 0u, nullptr);
  FUT_HOST_CALL(host, HostPutGraphicsRecord, kOa12RecTextFrameEnd, 0u, nullptr);
}

}  // namespace

void Oa12SetupBorderPen(uint32_t pen[3], const Oa12Line* line, Oa12State* state) {
  if (!pen) return;
  // The pen starts as no line, so the early returns below leave a valid result for a missing line,
  // state or fill.
  pen[0] = pen[1] = 0;
  pen[2] = 1;
  if (!line || !state) return;
  if (line->fill.kind == kOa12FillNotGiven || line->fill.kind == kOa12FillNone) return;
  // Taken over unconverted, while the pen's width is in twips.
  pen[0] = line->width;
  pen[1] = Oa12ShapeColor(&line->fill.color, state);
  switch (line->dash) {
    case 1: case 4: case 8: pen[2] = 128; break;     // dash, lgDash, sysDash
    case 2: case 5: case 9: pen[2] = 256; break;     // dashDot, lgDashDot, sysDashDot
    case 3: case 11: pen[2] = 32; break;             // dot, sysDot
    case 6: case 10: pen[2] = 512; break;            // lgDashDotDot, sysDashDotDot
    case 7: pen[2] = 0; break;                       // solid
    default: break;
  }
}

// Sends the table in nested order: background, text frame, text block, table record, then the rows
// with their cells, and the closing records. Cells are resolved on the way, so the table is
// changed by its output. Nothing is sent without a current shape, which gives the frame its place
// and size.
void Oa12OutputTable(Oa12Table* table, Oa12State* state, const HostFunctionTable* host) {
  if (!table || !state || !host || !state->currentShape) return;
  const Oa12Shape* shape = state->currentShape;
  // A copy, so the conversion to twips does not touch the shape.
  Oa12Xfrm x = shape->xfrm;
  if (!shape->twips) {
    x.x = Oa12EmuToTwips(x.x);
    x.y = Oa12EmuToTwips(x.y);
    x.cx = Oa12EmuToTwips(x.cx);
    x.cy = Oa12EmuToTwips(x.cy);
  }
  HostTextFrame frame;
  memset(&frame, 0, sizeof frame);
  frame.left = x.x;
  frame.top = x.y;
  // Added in 64 bits, since a signed 32-bit overflow would be undefined.
  frame.right = static_cast<int32_t>(static_cast<int64_t>(x.x) + x.cx);
  frame.bottom = static_cast<int32_t>(static_cast<int64_t>(x.y) + x.cy);
  frame.flags = kHostTextFrameDefault;
  if (table->style.background.kind != kOa12FillNotGiven) {
    // The fill must be set before the rectangle that uses it, and both go out before the text
    // frame opens.
    Oa12OutputFill(&table->style.background, state, host);
    const int32_t rect[4] = {frame.left, frame.top, frame.right, frame.bottom};
    FUT_HOST_CALL(host, HostPutGraphicsRecord, kOa12RecRectangle, 16u, rect);
  }
  FUT_HOST_CALL(host, HostPutGraphicsRecord, kOa12RecTextFrameBegin, 56u, &frame);
  FUT_HOST_CALL(host, HostPutGraphicsAttribute, kOa12AttrTextBlockBegin, 0u, nullptr);
  HostTable record;
  memset(&record, 0, sizeof record);
  record.rightToLeft = (table->flags & kOa12TableRtl) ? 1 : 0;
  FUT_HOST_CALL(host, HostBeginTable, &record);

  const int32_t rows = table->rows.block ? table->rows.count : 0;
  for (int32_t r = 0; r < rows; ++r) {
    Oa12TableRow* row = OA12_LIST_AT(&table->rows, Oa12TableRow, r);
    const uint16_t sent = static_cast<uint16_t>(CellsSent(row));
    FUT_HOST_CALL(host, HostBeginTableRow, 0u, EmuToTwipsUnsigned(row->height), 2u, 0u,
                  static_cast<uint16_t>(1), sent);
    int64_t spanLeft = 0;  // cells after a gridSpan start that still run on
    const Oa12TableRow* next =
        r + 1 < rows ? OA12_LIST_AT(&table->rows, Oa12TableRow, r + 1) : nullptr;
    const Oa12CellPrefetch ahead(row->cells, sent, next ? next->cells : nullptr,
                                 next ? CellsSent(next) : 0);
    for (int32_t c = 0; c < sent; ++c) {
      ahead.Next(c);
      Resolve(table, r, c);
      Oa12TableCell* cell = &row->cells[c];
      uint32_t merging = 0;
      if (cell->flags & kOa12TableCellHMerge) merging |= kMergeH;
      if (cell->flags & kOa12TableCellVMerge) merging |= kMergeV;
      if (cell->flags & kOa12TableCellRowSpan) merging |= kMergeRowSpan;
      // A gridSpan of 3 marks its first cell and leaves 1, the second is marked and leaves 0, and
      // the third is not marked. So the last cell of a span lacks kMergeSpan, and a gridSpan of 2
      // marks only its first cell. While a span runs on, the gridSpan of a marked cell is not
      // read.
      if (spanLeft > 0) {
        merging |= kMergeSpan;
        --spanLeft;
      } else if ((cell->flags & kOa12TableCellGridSpan) && cell->gridSpan > 1) {
        merging |= kMergeSpan;
        spanLeft = static_cast<int64_t>(cell->gridSpan) - 2;
      }
      HostTableCell out;
      BuildCell(&out, table, cell, c, merging, state, host);
      FUT_HOST_CALL(host, HostBeginTableCell, &out);
      OutputCellText(cell, state, host);
    }
    // Sent for a row without cells too, so each row begun is also ended.
    FUT_HOST_CALL(host, HostPutBreak, kOa12BreakTableRow, 0u);
  }
  EndTable(host);
}
