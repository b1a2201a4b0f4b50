// Destroying tables, table styles and cell formatting.

#include "drawingml/shared/list_grow.h"
#include "oa12table.h"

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
        for (int32_t c = 0; c < row->cellCount; ++c) {
          Oa12DestroyCellStyle(&row->cells[c].format);
          Oa12DestroyTextBody(&row->cells[c].body);
        }
      }
      Oa12HeapFree(row->cells);
      row->cells = nullptr;
      row->cellCount = 0;
    }
  }
  Oa12DestroyArray(&table->rows);
}
