// Destroying tables, table styles and cell formatting.

#include "drawingml/shared/list_grow.h"
#include "drawingml/table/table_prefetch.h"
#include "drawingml/text/text_destroy.h"
#include "oa12table.h"

namespace {

// A cell's formatting, just before its record is freed: its fill and each
// border's fill are destroyed where its flags name them (every writer of a
// cell's formatting sets the flag of what it gives), so that the cache lines
// of the others, in a record of over four kilobytes, are not read again.
// Formatting without any flag (made by hand, say) is destroyed whole.
void DestroyCellFormat(Oa12CellStyle* style) {
  const uint32_t flags = style->flags;
  if (flags == 0) {
    Oa12DestroyCellStyle(style);
    return;
  }
  // A copy of formatting takes the fill whatever the flags say, so a fill
  // with a kind is destroyed too (its kind lies next to the flags).
  if ((flags & kOa12CellFill) || style->fill.kind != kOa12FillNotGiven)
    Oa12DestroyFill(&style->fill);
  const struct {
    uint32_t flag;
    Oa12Line* line;
  } borders[] = {{kOa12CellLeft, &style->left},       {kOa12CellTop, &style->top},
                 {kOa12CellRight, &style->right},     {kOa12CellBottom, &style->bottom},
                 {kOa12CellInsideH, &style->insideH}, {kOa12CellInsideV, &style->insideV}};
  for (const auto& border : borders)
    if (flags & border.flag) Oa12DestroyFill(&border.line->fill);
}

void DestroyCell(Oa12TableCell* cell) {
  DestroyCellFormat(&cell->format);
  // A list style whose presence word is clear has no level with content,
  // and then owns nothing (see Oa12ParseTC): its ten levels, three of the
  // record's kilobytes, are not read.
  if (cell->body.listStyle.present) Oa12DestroyStyleList(&cell->body.listStyle);
  Oa12DestroyTextParas(&cell->body);
}

}  // namespace

void Oa12DestroyCellStyle(Oa12CellStyle* style) {
  if (!style) return;
  Oa12DestroyFill(&style->fill);
  Oa12Line* borders[] = {&style->left, &style->top, &style->right,
                         &style->bottom, &style->insideH, &style->insideV};
  for (Oa12Line* border : borders) Oa12DestroyFill(&border->fill);
  style->hasContent = 0;
  style->flags = 0;
}

void Oa12DestroyTableStyle(Oa12TableStyle* style) {
  if (!style) return;
  Oa12DestroyFill(&style->background);
  for (Oa12CellStyle& part : style->parts) Oa12DestroyCellStyle(&part);
  style->id[0] = 0;
}

void Oa12DestroyTable(Oa12Table* table) {
  if (!table) return;
  Oa12DestroyParaProps(&table->defaults);
  Oa12DestroyTableStyle(&table->style);
  Oa12DestroyArray(&table->grid);
  if (table->rows.block) {
    for (int32_t r = 0; r < table->rows.count; ++r) {
      Oa12TableRow* row = OA12_LIST_AT(&table->rows, Oa12TableRow, r);
      if (row->cells) {
        const Oa12TableRow* next =
            r + 1 < table->rows.count ? OA12_LIST_AT(&table->rows, Oa12TableRow, r + 1) : nullptr;
        const Oa12CellPrefetch ahead(row->cells, row->cellCount, next ? next->cells : nullptr,
                                     next ? next->cellCount : 0);
        for (int32_t c = 0; c < row->cellCount; ++c) {
          ahead.Next(c);
          DestroyCell(&row->cells[c]);
        }
      }
      Oa12HeapFree(row->cells);
      row->cells = nullptr;
      row->cellCount = 0;
    }
  }
  Oa12DestroyArray(&table->rows);
}
