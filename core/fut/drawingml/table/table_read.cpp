// Reading a table: grid, table properties, rows, cells and cell properties.

#include <stddef.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/table/table_prefetch.h"
#include "heap.h"
#include "oa12paint.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12tags.h"
#include "oa12textread.h"

namespace {

// Cells allocated for a row at its first cell.
constexpr int32_t kFirstCells = 64;

// A cell's list style: three of the record's four kilobytes, seldom given in
// a cell, and then never read again (the output and the destroy pass over a
// list style without content).
constexpr size_t kListStyleStart = offsetof(Oa12TableCell, body.listStyle);
constexpr size_t kListStyleEnd = offsetof(Oa12TableCell, body.paras);

// Zero-fills a cell about to be read. The whole lines of its list style are
// written with streaming stores, which neither fetch the lines first nor
// push lines in use out of the caches; the rest is filled as usual (its
// lines were asked for while the cell before was read, see PrefetchCell).
// Streaming stores are ordered by a fence at the end of the row (RowFence).
void ZeroCell(Oa12TableCell* cell) {
  char* const p = reinterpret_cast<char*>(cell);
#if defined(__SSE2__)
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  char* const start = p + kListStyleStart;
  char* const first = p + (((at + kListStyleStart + 63) & ~uintptr_t{63}) - at);
  char* const last = p + (((at + kListStyleEnd) & ~uintptr_t{63}) - at);
  memset(p, 0, kListStyleStart);
  memset(start, 0, static_cast<size_t>(first - start));
  const __m128i zero = _mm_setzero_si128();
  for (char* q = first; q < last; q += 64) {
    for (int i = 0; i < 4; ++i) _mm_stream_si128(reinterpret_cast<__m128i*>(q) + i, zero);
  }
  memset(last, 0, static_cast<size_t>(p + sizeof *cell - last));
#else
  memset(p, 0, sizeof *cell);
#endif
}

// The lines ZeroCell fills as usual, and the reader then writes.
void PrefetchCell(const Oa12TableCell* cell) {
  Oa12PrefetchLines(cell, kListStyleStart + 64);
  Oa12PrefetchLines(&cell->body.paras, sizeof cell->body.paras);
}

// Orders the row's streaming stores before anything that follows, such as
// handing the table to another thread.
struct RowFence {
  RowFence() = default;
  RowFence(const RowFence&) = delete;
  RowFence& operator=(const RowFence&) = delete;
  ~RowFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
  }
};

// An EMU length attribute: negative values count as 0; absent leaves *value.
bool ReadEmu(UTXMLREADER* reader, const char* name, uint32_t* value, uint16_t* failure) {
  int32_t v = 0;
  if (!Oa12PaintInt(reader, kOa12GroupMain, name, &v, failure)) return false;
  *value = v < 0 ? 0u : static_cast<uint32_t>(v);
  return true;
}

// A margin attribute in EMU stored in twips (negative counts as 0).
void ReadMargin(UTXMLREADER* reader, const char* name, uint32_t* value, uint32_t flag,
                Oa12CellStyle* format, uint16_t* failure) {
  int32_t v = 0;
  if (!Oa12PaintInt(reader, kOa12GroupMain, name, &v, failure)) return;
  const int32_t twips = Oa12EmuToTwips(v);
  *value = twips < 0 ? 0u : static_cast<uint32_t>(twips);
  format->flags |= flag;
}

// A boolean attribute that is true ("1" or "true", as the other DrawingML
// booleans read).
bool AttrIsTrue(UTXMLREADER* reader, const char* name, uint16_t* failure) {
  return Oa12ReadIsTrue(Oa12PaintAttr(reader, kOa12GroupMain, name, failure));
}

// One of the five fill elements into fill (the element is consumed).
uint16_t ReadFill(UTXMLREADER* reader, const O12TagRecord& tag, Oa12Fill* fill, Oa12State* state) {
  int met = 0;
  return Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills | kOa12TakeNoFillSkip, fill, state,
                            &met);
}

// tableStyleId: the text (at most 47 units kept) up to the end tag; any
// element inside is malformed. *length is the whole text length, saturated.
uint16_t ReadStyleId(UTXMLREADER* reader, Oa12State* state, char16_t* id, uint32_t* length) {
  const int32_t entryTop = state->tagStack.top;
  *length = 0;
  for (;;) {
    O12TagRecord tag{};
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) {
      uint32_t n = 0;
      const uint16_t c =
          FutStatusWord(UTXMLReadContent(reader, 0, state->scratch, kOa12ScratchUnits, &n));
      if (c) return c;
      if (n > kOa12ScratchUnits) return kFutMalformed;
      for (uint32_t i = 0; i < n && *length < 48; ++i) id[(*length)++] = state->scratch[i];
      if (n > 0 && *length >= 48) *length = 48;
      continue;
    }
    if (s != 0 && s != kFutXmlTag) return s;
    if (!(tag.flags & kO12TagEnd)) return kFutMalformed;
    const uint16_t popped = FutStatusWord(O12TagStackPop(&tag, &state->tagStack));
    if (popped) return popped;
    if (state->tagStack.top < entryTop) return 0;
  }
}

// Copies the style at index into the table's style copy: the fill when the
// table has none, and the thirteen parts (replacing an earlier copy).
void TakeStyle(Oa12Table* table, const Oa12TableStyle* style) {
  if (table->style.background.kind == kOa12FillNotGiven)
    Oa12CopyFill(&table->style.background, &style->background);
  for (int i = 0; i < kOa12TableStylePartCount; ++i)
    Oa12CopyCellStyle(&table->style.parts[i], &style->parts[i]);
}

// A row with at most min(columns, budget) cells; budget is what the table's
// cell cap leaves.
uint16_t ReadRow(UTXMLREADER* reader, Oa12TableRow* row, int32_t columns, int32_t budget,
                 Oa12State* state) {
  uint16_t failure = 0;
  ReadEmu(reader, "h", &row->height, &failure);
  if (failure) return failure;
  const RowFence fence;
  int32_t capacity = row->cellCount;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) {
      // Give back the room the row did not use, so that many short rows
      // cost only their cells.
      if (row->cells && row->cellCount < capacity) {
        void* block = HeapReAlloc(GetProcessHeap(), 0, row->cells,
                                  static_cast<size_t>(row->cellCount) * sizeof(Oa12TableCell));
        if (block) row->cells = static_cast<Oa12TableCell*>(block);
      }
      return 0;
    }
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTr)) return kFutMalformed;
    if (!Oa12ReadIsMain(tag, kOa12TagTc) || row->cellCount >= columns) {
      s = Oa12ReadSkip(reader, state);
      if (s) return s;
      continue;
    }
    if (row->cellCount >= budget) return kFutNoMemoryStack;
    if (row->cellCount == capacity) {
      // Room for a whole row of an ordinary grid at once, then doubling;
      // never past the columns or the cap's budget (so the size stays far
      // below overflow, and a wide grid with few cells costs little).
      int32_t grown = capacity < kFirstCells ? kFirstCells : capacity * 2;
      if (grown > columns) grown = columns;
      if (grown > budget) grown = budget;
      const size_t bytes = static_cast<size_t>(grown) * sizeof(Oa12TableCell);
      void* block = row->cells ? HeapReAlloc(GetProcessHeap(), 0, row->cells, bytes)
                               : HeapAlloc(GetProcessHeap(), 0, bytes);
      if (!block) return kFutNoMemoryStack;
      row->cells = static_cast<Oa12TableCell*>(block);
      capacity = grown;
    }
    // Each cell is zero-filled as it is reached, its usual lines asked for
    // while the cell before is read: a row of a large table lies far out of
    // the caches, and filling it whole at once would wait on memory for
    // each record in turn.
    Oa12TableCell* cell = &row->cells[row->cellCount];
    ZeroCell(cell);
    if (row->cellCount + 1 < capacity) PrefetchCell(cell + 1);
    row->cellCount += 1;
    s = Oa12ParseTC(reader, cell, state);
    if (s) return s;
  }
}

}  // namespace

uint16_t Oa12ParseTBL(UTXMLREADER* reader, Oa12Table* table, Oa12State* state) {
  if (!reader || !table || !state) return kFutNullArgument;
  memset(table, 0, sizeof *table);
  table->styleIndex = -1;
  int32_t cells = 0;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTbl)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagTblGrid)) {
      s = Oa12ParseTBLGRID(reader, table, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagTblPr)) {
      s = Oa12ParseTBLPR(reader, table, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagTr)) {
      void* entry = nullptr;
      s = Oa12ListAppend(&table->rows, sizeof(Oa12TableRow), kFutNoMemoryStack, &entry);
      if (s) return s;
      auto* row = static_cast<Oa12TableRow*>(entry);
      s = ReadRow(reader, row, table->grid.count, kOa12TableCellCap - cells, state);
      cells += row->cellCount;
      if (s) return s;
      if (table->height + row->height < table->height) return kFutMalformed;
      table->height += row->height;
      continue;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseTBLGRID(UTXMLREADER* reader, Oa12Table* table, Oa12State* state) {
  if (!reader || !table || !state) return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTblGrid)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagGridCol)) {
      uint32_t width = 0;
      uint16_t failure = 0;
      ReadEmu(reader, "w", &width, &failure);
      if (failure) return failure;
      void* entry = nullptr;
      s = Oa12ListAppend(&table->grid, sizeof(uint32_t), kFutNoMemoryStack, &entry);
      if (s) return s;
      *static_cast<uint32_t*>(entry) = width;
    }
    s = Oa12ReadSkip(reader, state);
    if (s) return s;
  }
}

uint16_t Oa12ParseTBLPR(UTXMLREADER* reader, Oa12Table* table, Oa12State* state) {
  if (!reader || !table || !state) return kFutNullArgument;
  static const struct {
    const char* name;
    uint32_t flag;
  } kOptions[] = {{"firstRow", kOa12TableFirstRow}, {"lastRow", kOa12TableLastRow},
                  {"firstCol", kOa12TableFirstCol}, {"lastCol", kOa12TableLastCol},
                  {"bandRow", kOa12TableBandRow},   {"bandCol", kOa12TableBandCol},
                  {"rtl", kOa12TableRtl}};
  uint16_t failure = 0;
  for (const auto& option : kOptions)
    if (AttrIsTrue(reader, option.name, &failure)) table->flags |= option.flag;
  if (failure) return failure;
  bool fillRead = false;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTblPr)) return kFutMalformed;
    if (Oa12IsFillChoice(tag, kOa12TakeFourFills) && !fillRead) {
      fillRead = true;
      s = ReadFill(reader, tag, &table->style.background, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagTableStyleId)) {
      char16_t id[48];
      uint32_t length = 0;
      s = ReadStyleId(reader, state, id, &length);
      if (s) return s;
      if (length >= 1 && length <= 47) {
        const int32_t index = Oa12FindTableStyle(&state->tableStyles, id, length, state);
        if (index >= 0) {
          table->styleIndex = index;
          TakeStyle(table, OA12_LIST_AT(&state->tableStyles, Oa12TableStyle, index));
        }
      }
      continue;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseTR(UTXMLREADER* reader, Oa12TableRow* row, int32_t columns, Oa12State* state) {
  if (!reader || !row || !state) return kFutNullArgument;
  return ReadRow(reader, row, columns, kOa12TableCellCap, state);
}

uint16_t Oa12ParseTC(UTXMLREADER* reader, Oa12TableCell* cell, Oa12State* state) {
  if (!reader || !cell || !state) return kFutNullArgument;
  cell->format.marL = cell->format.marR = 144;
  cell->format.marT = cell->format.marB = 72;
  uint16_t failure = 0;
  if (AttrIsTrue(reader, "hMerge", &failure)) cell->flags |= kOa12TableCellHMerge;
  if (AttrIsTrue(reader, "vMerge", &failure)) cell->flags |= kOa12TableCellVMerge;
  int32_t v = 0;
  if (Oa12PaintInt(reader, kOa12GroupMain, "gridSpan", &v, &failure) && v > 0) {
    cell->gridSpan = v;
    cell->flags |= kOa12TableCellGridSpan;
  }
  if (Oa12PaintInt(reader, kOa12GroupMain, "rowSpan", &v, &failure) && v > 0) {
    cell->rowSpan = v;
    cell->flags |= kOa12TableCellRowSpan;
  }
  if (failure) return failure;
  bool bodyRead = false, propsRead = false;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTc)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagTcPr) && !propsRead) {
      propsRead = true;
      s = Oa12ParseTCPR(reader, cell, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagTxBody) && !bodyRead) {
      bodyRead = true;
      // The cell properties may come first and set the body's vert.
      const uint32_t vert = cell->body.vert, vertFlag = cell->body.flags & kOa12BodyVert;
      s = Oa12ParseTXBODY(reader, &cell->body, 1, state);
      // A level cut short may own blocks before its presence bits are set;
      // they are freed here, so that a list style without content owns
      // nothing and the destroy can pass over its levels.
      if (s && !cell->body.listStyle.present) Oa12DestroyStyleList(&cell->body.listStyle);
      if (vertFlag && !(cell->body.flags & kOa12BodyVert)) {
        cell->body.vert = vert;
        cell->body.flags |= kOa12BodyVert;
      }
      cell->flags |= kOa12TableCellBody;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseTCPR(UTXMLREADER* reader, Oa12TableCell* cell, Oa12State* state) {
  if (!reader || !cell || !state) return kFutNullArgument;
  Oa12CellStyle* format = &cell->format;
  uint16_t failure = 0;
  format->anchor = 0x10000;
  if (const char16_t* a = Oa12PaintAttr(reader, kOa12GroupMain, "anchor", &failure)) {
    if (Oa12ReadTextIs(a, "b")) format->anchor = 0x20000;
    else if (Oa12ReadTextIs(a, "t")) format->anchor = 0x10000;
    else if (Oa12ReadTextIs(a, "ctr")) format->anchor = 0x30000;
    else if (Oa12ReadTextIs(a, "just")) format->anchor = 0x40000;
    format->flags |= kOa12CellAnchor;
  }
  ReadMargin(reader, "marL", &format->marL, kOa12CellMarL, format, &failure);
  ReadMargin(reader, "marR", &format->marR, kOa12CellMarR, format, &failure);
  ReadMargin(reader, "marT", &format->marT, kOa12CellMarT, format, &failure);
  ReadMargin(reader, "marB", &format->marB, kOa12CellMarB, format, &failure);
  if (const char16_t* v = Oa12PaintAttr(reader, kOa12GroupMain, "vert", &failure)) {
    const uint32_t vert = Oa12TextLookup(v, kOa12VertMap, kOa12VertRows);
    if (vert) {
      cell->body.vert = vert;
      cell->body.flags |= kOa12BodyVert;
    }
  }
  if (failure) return failure;
  const int32_t entryTop = state->tagStack.top;
  uint16_t result = 0;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) {
      result = s;
      break;
    }
    if (step == kOa12ReadDone) break;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTcPr)) {
      result = kFutMalformed;
      break;
    }
    Oa12Line* border = nullptr;
    uint32_t flag = 0;
    if (tag.group == kOa12GroupMain) {
      switch (tag.id) {
        case kOa12TagLnL: border = &format->left; flag = kOa12CellLeft; break;
        case kOa12TagLnR: border = &format->right; flag = kOa12CellRight; break;
        case kOa12TagLnT: border = &format->top; flag = kOa12CellTop; break;
        case kOa12TagLnB: border = &format->bottom; flag = kOa12CellBottom; break;
        default: break;
      }
    }
    if (border && !(format->flags & flag)) {
      format->flags |= flag;
      s = Oa12ParseLine(reader, border, state);
    } else if (Oa12IsFillChoice(tag, kOa12TakeFourFills | kOa12TakeNoFillSkip) && !(format->flags & kOa12CellFill)) {
      format->flags |= kOa12CellFill;
      s = ReadFill(reader, tag, &format->fill, state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) {
      result = s;
      break;
    }
  }
  if (format->flags) format->hasContent = 1;
  return result;
}
