/* oa12table.h: DrawingML tables, their cell formatting and table styles.
 *
 * Ownership: a table owns its defaults, its style copy, its grid, its rows
 * and their cells (formatting and text bodies); a table style owns its
 * background fill and its thirteen parts; the state owns its table-style
 * list. The Destroy operations below free these and never the record. */
#ifndef OA12TABLE_H
#define OA12TABLE_H

#include <stdint.h>

#include "oa12base.h"
#include "oa12color.h"
#include "oa12fill.h"
#include "oa12line.h"
#include "oa12text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The formatting of a cell and of each part of a table style. */
typedef struct Oa12CellStyle {
  uint32_t hasContent;   /* 1 when the record carries anything */
  uint32_t flags;        /* kOa12Cell* bits */
  Oa12Fill fill;
  Oa12Line left, top, right, bottom, insideH, insideV; /* borders */
  uint32_t marL, marR, marT, marB; /* twips */
  uint32_t anchor;       /* 0x10000 top, 0x20000 bottom, 0x30000 centre, 0x40000 justified */
  Oa12FontRef fonts;
  Oa12Color textColor;
} Oa12CellStyle;

enum {
  kOa12CellBold = 0x1,
  kOa12CellItalic = 0x2,
  kOa12CellLeft = 0x4,
  kOa12CellRight = 0x8,
  kOa12CellTop = 0x10,
  kOa12CellBottom = 0x20,
  kOa12CellInsideH = 0x100,
  kOa12CellInsideV = 0x200,
  kOa12CellFill = 0x400,
  kOa12CellAnchor = 0x800,
  kOa12CellMarL = 0x1000,
  kOa12CellMarR = 0x2000,
  kOa12CellMarT = 0x4000,
  kOa12CellMarB = 0x8000,
  kOa12CellFonts = 0x10000,
  kOa12CellTextColor = 0x20000
};

/* The thirteen conditional parts of a table style, in record order. */
enum {
  kOa12PartWholeTbl = 0,
  kOa12PartBand1H,
  kOa12PartBand2H,
  kOa12PartBand1V,
  kOa12PartBand2V,
  kOa12PartFirstCol,
  kOa12PartLastCol,
  kOa12PartFirstRow,
  kOa12PartLastRow,
  kOa12PartNeCell,
  kOa12PartNwCell,
  kOa12PartSeCell,
  kOa12PartSwCell,
  kOa12TableStylePartCount
};

typedef struct Oa12TableStyle {
  char16_t id[48];       /* style id, NUL-terminated when shorter */
  Oa12Fill background;
  Oa12CellStyle parts[kOa12TableStylePartCount];
} Oa12TableStyle;

/* One cell. */
typedef struct Oa12TableCell {
  uint32_t flags;        /* kOa12TableCell* bits */
  int32_t gridSpan;
  int32_t rowSpan;
  Oa12CellStyle format;
  Oa12TextBody body;
} Oa12TableCell;

enum {
  kOa12TableCellBody = 0x1,
  kOa12TableCellHMerge = 0x2,
  kOa12TableCellVMerge = 0x4,
  kOa12TableCellGridSpan = 0x8,
  kOa12TableCellRowSpan = 0x100
};
#define kOa12TableCellResolved 0x80000000u

/* One row. */
typedef struct Oa12TableRow {
  uint32_t height;       /* EMU */
  int32_t cellCount;
  Oa12TableCell* cells;  /* heap array, owned */
} Oa12TableRow;

/* A table (graphic-data record of a kOa12KindTable shape, on the heap). */
typedef struct Oa12Table {
  uint32_t flags;        /* kOa12Table* bits */
  int32_t styleIndex;    /* in the state's table-style list, -1 none */
  uint32_t height;       /* sum of the row heights, EMU */
  Oa12ParaProps defaults; /* default text properties, filled by the caller */
  Oa12TableStyle style;  /* the table's own copy of its style */
  Oa12List grid;         /* u32 column widths in EMU, owned */
  Oa12List rows;         /* Oa12TableRow, owned */
} Oa12Table;

enum {
  kOa12TableBandRow = 0x1,
  kOa12TableBandCol = 0x2,
  kOa12TableFirstRow = 0x4,
  kOa12TableLastRow = 0x8,
  kOa12TableFirstCol = 0x10,
  kOa12TableLastCol = 0x20,
  kOa12TableRtl = 0x40
};

/* Destroys the fill and the six borders' fills; hasContent and flags 0. */
FUT_EXPORT void Oa12DestroyCellStyle(Oa12CellStyle* style);
/* Destroys the background fill and the thirteen parts; clears the id's first
 * unit. */
FUT_EXPORT void Oa12DestroyTableStyle(Oa12TableStyle* style);
/* Destroys the defaults, the style copy, the grid and every row's cells
 * (formatting and text body), then frees the arrays. */
FUT_EXPORT void Oa12DestroyTable(Oa12Table* table);

#ifdef __cplusplus
}
#endif

#endif /* OA12TABLE_H */
