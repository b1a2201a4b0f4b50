// Resolving a cell's formatting from the table style's conditional parts,
// and the inheritance of its text.

#include <string.h>

#include <initializer_list>

#include "oa12paint.h"
#include "oa12table.h"
#include "oa12textread.h"

namespace {

// Builds a cell's formatting by merging in the table style parts that apply to it, then hands the
// result on to the cell's text. A merge takes only what the cell's flags do not yet claim and then
// sets those flags, so the order of the calls is the order of precedence. Oa12GetCellStyle runs
// that order: corner, row, column, row band, column band, whole table, text. Oa12CopyCellStyle
// works the other way and replaces what the destination had.
Oa12Line* BorderAt(Oa12CellStyle* s, uint32_t flag) {
  switch (flag) {
    case kOa12CellLeft: return &s->left;
    case kOa12CellRight: return &s->right;
    case kOa12CellTop: return &s->top;
    case kOa12CellBottom: return &s->bottom;
    case kOa12CellInsideH: return &s->insideH;
    default: return &s->insideV;
  }
}

// The cast serves only to share the switch above; an address is taken, nothing is written, and the
// result is const again.
const Oa12Line* BorderAt(const Oa12CellStyle* s, uint32_t flag) {
  return BorderAt(const_cast<Oa12CellStyle*>(s), flag);
}

// The cell's border `flag`, when missing, from the part's border `from`.
void TakeBorder(Oa12CellStyle* cell, uint32_t flag, const Oa12CellStyle* part, uint32_t from) {
  // The two flags may differ: an inner cell's top border is claimed as kOa12CellTop but comes from
  // the part's kOa12CellInsideH.
  if ((cell->flags & flag) || !(part->flags & from)) return;
  Oa12CopyLine(BorderAt(cell, flag), BorderAt(part, from));
  cell->flags |= flag;
  cell->hasContent = 1;
}

// Everything but the borders, where the cell lacks it.
void TakeRest(Oa12CellStyle* cell, const Oa12CellStyle* part) {
  // What the part gives and the cell lacks. With a fill on the cell, and a fill and an anchor on
  // the part, only the anchor bit is left.
  const uint32_t missing = ~cell->flags & part->flags;
  if (missing & kOa12CellFill) Oa12CopyFill(&cell->fill, &part->fill);
  if (missing & kOa12CellAnchor) cell->anchor = part->anchor;
  if (missing & kOa12CellMarL) cell->marL = part->marL;
  if (missing & kOa12CellMarR) cell->marR = part->marR;
  if (missing & kOa12CellMarT) cell->marT = part->marT;
  if (missing & kOa12CellMarB) cell->marB = part->marB;
  if (missing & kOa12CellFonts) cell->fonts = part->fonts;
  if (missing & kOa12CellTextColor) cell->textColor = part->textColor;
  // Bold and italic have no field to copy; the flag is the value. Border bits are masked out
  // because no border is copied here, and claiming one would make TakeBorder skip it later.
  const uint32_t taken = missing & (kOa12CellFill | kOa12CellAnchor | kOa12CellMarL |
                                    kOa12CellMarR | kOa12CellMarT | kOa12CellMarB |
                                    kOa12CellFonts | kOa12CellTextColor | kOa12CellBold |
                                    kOa12CellItalic);
  cell->flags |= taken;
  if (taken) cell->hasContent = 1;
}

bool Has(const Oa12CellStyle& part) { return part.hasContent != 0; }

// The list level of the cell's list style that a paragraph of outline level
// `level` takes, or NULL.
const Oa12ParaProps* ListLevel(const Oa12ListStyle& list, uint32_t level) {
  // The list has entries 0 to 9, so this check must come before the indexing below.
  if (level > 9) return nullptr;
  // Levels 0 and 1 both take entry 1 when it has content. Otherwise level 0 falls back to entry 0,
  // and level 1 gets nothing.
  if (level <= 1 && list.levels[1].hasContent) return &list.levels[1];
  return list.levels[level].hasContent ? &list.levels[level] : nullptr;
}

void InheritText(Oa12Table* table, Oa12TableCell* cell) {
  Oa12TextBody* body = &cell->body;
  if (!(cell->flags & kOa12TableCellBody) || !body->paras.block) return;
  // A list style with no level of content (present clear) gives nothing;
  // its levels are then not read.
  const bool listStyle = (body->flags & kOa12BodyListStyle) && body->listStyle.present;
  for (int32_t i = 0; i < body->paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, i);
    const Oa12ParaProps* level = listStyle ? ListLevel(body->listStyle, para->props.level) : nullptr;
    if (level) {
      para->props.hasContent = 1;
      // The paragraph's defaults must be filled before the run loop, which passes them on to the
      // runs.
      Oa12InheritParaProps(&para->props.format, &level->format);
      Oa12InheritCharProps(&para->props.defaults, &level->defaults);
    }
    if (!para->runs.block) continue;
    for (int32_t r = 0; r < para->runs.count; ++r) {
      Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
      // Nearest source first: list level through the paragraph, then the cell's style, then the
      // table's defaults. Without a matching level the paragraph's own defaults are not passed on
      // here.
      if (level) Oa12InheritCharProps(&run->props, &para->props.defaults);
      Oa12InheritCellTextProps(&run->props, &cell->format);
      if (table->defaults.hasContent) Oa12InheritCharProps(&run->props, &table->defaults.defaults);
    }
  }
}

}  // namespace

void Oa12ApplyCellStyle(Oa12CellStyle* cell, const Oa12CellStyle* part) {
  if (!cell || !part || !part->hasContent || cell == part) return;
  // Only the outer borders are taken, each from the border of the same name. A part's inside
  // borders are used for the whole-table part alone, in Oa12ApplyBandBorders.
  for (uint32_t flag : {kOa12CellLeft, kOa12CellRight, kOa12CellTop, kOa12CellBottom})
    TakeBorder(cell, flag, part, flag);
  TakeRest(cell, part);
}

void Oa12ApplyBandBorders(Oa12Table* table, int32_t r, int32_t c) {
  if (!table || !table->rows.block || r < 0 || r >= table->rows.count) return;
  Oa12TableRow* row = OA12_LIST_AT(&table->rows, Oa12TableRow, r);
  if (!row->cells || c < 0 || c >= row->cellCount) return;
  Oa12CellStyle* cell = &row->cells[c].format;
  const Oa12CellStyle* whole = &table->style.parts[kOa12PartWholeTbl];
  if (!whole->hasContent) return;
  const bool lastRow = r == table->rows.count - 1, lastCell = c == row->cellCount - 1;
  // An edge shared with a neighbouring cell takes the inside border, an edge of the table the
  // outer one. In a table of three rows, row 0 takes top and insideH, row 1 insideH twice, row 2
  // insideH and bottom; a single row takes top and bottom.
  TakeBorder(cell, kOa12CellTop, whole, r > 0 ? kOa12CellInsideH : kOa12CellTop);
  TakeBorder(cell, kOa12CellBottom, whole, lastRow ? kOa12CellBottom : kOa12CellInsideH);
  TakeBorder(cell, kOa12CellLeft, whole, c > 0 ? kOa12CellInsideV : kOa12CellLeft);
  TakeBorder(cell, kOa12CellRight, whole, lastCell ? kOa12CellRight : kOa12CellInsideV);
  TakeRest(cell, whole);
}

void Oa12GetCellStyle(Oa12Table* table, int32_t r, int32_t c) {
  if (!table || !table->rows.block || r < 0 || r >= table->rows.count) return;
  Oa12TableRow* row = OA12_LIST_AT(&table->rows, Oa12TableRow, r);
  if (!row->cells || c < 0 || c >= row->cellCount) return;
  Oa12TableCell* cell = &row->cells[c];
  Oa12CellStyle* f = &cell->format;
  const Oa12CellStyle* parts = table->style.parts;
  const uint32_t on = table->flags;
  const bool firstRow = on & kOa12TableFirstRow, lastRow = on & kOa12TableLastRow;
  const bool firstCol = on & kOa12TableFirstCol, lastCol = on & kOa12TableLastCol;
  // The last column is counted from this row's own cells, not from the grid.
  const bool isLastRow = r == table->rows.count - 1, isLastCol = c == row->cellCount - 1;

  // Corners and header or total row.
  if (r == 0) {
    if (c == 0 && firstRow && firstCol) {
      Oa12ApplyCellStyle(f, &parts[kOa12PartNwCell]);
      // In a row of one cell, the cell is both corners; the right one counts only when the left
      // one has no content.
      if (!Has(parts[kOa12PartNwCell]) && isLastCol && lastCol)
        Oa12ApplyCellStyle(f, &parts[kOa12PartNeCell]);
    } else if (isLastCol && firstRow && lastCol) {
      Oa12ApplyCellStyle(f, &parts[kOa12PartNeCell]);
    }
    // Comes after the corner, so the row part fills only what the corner left open.
    if (firstRow) Oa12ApplyCellStyle(f, &parts[kOa12PartFirstRow]);
  } else if (isLastRow) {
    // Reached only when r > 0, so the one row of a single-row table takes no last-row or lower
    // corner part.
    if (c == 0 && lastRow && firstCol) {
      Oa12ApplyCellStyle(f, &parts[kOa12PartSwCell]);
      if (!Has(parts[kOa12PartSwCell]) && isLastCol && lastCol)
        Oa12ApplyCellStyle(f, &parts[kOa12PartSeCell]);
    } else if (isLastCol && lastRow && lastCol) {
      Oa12ApplyCellStyle(f, &parts[kOa12PartSeCell]);
    }
    if (lastRow) Oa12ApplyCellStyle(f, &parts[kOa12PartLastRow]);
  }
  // First or last column.
  if (c == 0 && firstCol) {
    Oa12ApplyCellStyle(f, &parts[kOa12PartFirstCol]);
    if (!Has(parts[kOa12PartFirstCol]) && isLastCol && lastCol)
      Oa12ApplyCellStyle(f, &parts[kOa12PartLastCol]);
  } else if (isLastCol && lastCol) {
    Oa12ApplyCellStyle(f, &parts[kOa12PartLastCol]);
  }
  // Banding: the total row and column take no band; k = -1 (a header-less
  // first row counted from a header) is odd.
  if ((on & kOa12TableBandRow) && !(isLastRow && lastRow)) {
    // With a header row, r = 1 gives k = 0 and band 1, r = 2 gives band 2. The header itself has k
    // = -1, and -1 % 2 is -1 in C++, so the test must be against 0, not for 1.
    const int32_t k = firstRow ? r - 1 : r;
    Oa12ApplyCellStyle(f, &parts[k % 2 != 0 ? kOa12PartBand2H : kOa12PartBand1H]);
  }
  if ((on & kOa12TableBandCol) && !(isLastCol && lastCol)) {
    const int32_t k = firstCol ? c - 1 : c;
    Oa12ApplyCellStyle(f, &parts[k % 2 != 0 ? kOa12PartBand2V : kOa12PartBand1V]);
  }
  if (Has(parts[kOa12PartWholeTbl])) Oa12ApplyBandBorders(table, r, c);
  // Must come last, since the runs take bold, italic, fonts and text colour from the finished
  // format.
  InheritText(table, cell);
}

void Oa12InheritCellTextProps(Oa12CharProps* props, const Oa12CellStyle* format) {
  if (!props || !format) return;
  // A run that states bold, even as off, has the present bit set and keeps its own value.
  if ((format->flags & kOa12CellBold) && !(props->present & kOa12CharBold)) {
    props->present |= kOa12CharBold;
    props->values |= kOa12CharValueBold;
  }
  if ((format->flags & kOa12CellItalic) && !(props->present & kOa12CharItalic)) {
    props->present |= kOa12CharItalic;
    props->values |= kOa12CharValueItalic;
  }
  if (format->flags & kOa12CellFonts) {
    const struct {
      uint32_t bit, Oa12FontRef::*id;
    } kFonts[] = {{kOa12CharLatin, &Oa12FontRef::latin},
                  {kOa12CharEastAsian, &Oa12FontRef::eastAsian},
                  {kOa12CharComplex, &Oa12FontRef::complexScript},
                  {kOa12CharSymbol, &Oa12FontRef::symbol},
                  {kOa12CharScript, &Oa12FontRef::script}};
    for (const auto& font : kFonts) {
      // A font id of 0 means the style gives none for that script, so the run's slot stays open
      // for a later source.
      if (format->fonts.*font.id == 0 || (props->present & font.bit)) continue;
      props->fonts.*font.id = format->fonts.*font.id;
      props->present |= font.bit;
    }
  }
  if ((format->flags & kOa12CellTextColor) && !(props->present & kOa12CharFill)) {
    // Releases what the old fill holds before its fields are overwritten and its block pointer is
    // cleared.
    Oa12DestroyFill(&props->fill);
    props->fill.kind = kOa12FillSolid;
    props->fill.flags = kOa12FillHasColor;
    props->fill.color = format->textColor;
    props->fill.block = nullptr;
    props->present |= kOa12CharFill;
  }
}

void Oa12CopyCellStyle(Oa12CellStyle* destination, const Oa12CellStyle* source) {
  // A source without content leaves the destination as it was. Copying onto itself must be
  // refused, because the destroy below would wipe the source.
  if (!destination || !source || destination == source || !source->hasContent) return;
  Oa12DestroyCellStyle(destination);
  destination->hasContent = 1;
  destination->flags = source->flags;
  Oa12CopyFill(&destination->fill, &source->fill);
  for (uint32_t flag : {kOa12CellLeft, kOa12CellRight, kOa12CellTop, kOa12CellBottom,
                        kOa12CellInsideH, kOa12CellInsideV}) {
    // Borders without a flag are not copied, so a reader must check the flag before using one.
    if (source->flags & flag) Oa12CopyLine(BorderAt(destination, flag), BorderAt(source, flag));
  }
  destination->marL = source->marL;
  destination->marR = source->marR;
  destination->marT = source->marT;
  destination->marB = source->marB;
  destination->anchor = source->anchor;
  destination->fonts = source->fonts;
  destination->textColor = source->textColor;
}
