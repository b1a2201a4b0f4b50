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
#include "host.h"
#include "zavut_xml.h"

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
 * (formatting and text body), then frees the arrays. As the readers leave
 * them, a cell's formatting owns a border's fill only where its flags name
 * it (every fill when it has no flag at all; its own fill also when it has a
 * kind), and a cell's list style owns nothing while its presence word is 0. */
FUT_EXPORT void Oa12DestroyTable(Oa12Table* table);

/* Cells per table at most: each cell record is several kilobytes, so a file
 * of empty cells must not ask for unbounded memory; the reader answers
 * 0xFF9A beyond it. It also keeps every row's cell count within the host's
 * 16-bit field. */
#define kOa12TableCellCap 65535

/* ---- Table readers (each entered on its element, pushed; returns after its
 * end tag) ------------------------------------------------------------------ */

/* tbl: zero-fills the whole record first, styleIndex -1. 9 for nested table
 * elements and a summed row height that wraps; 0xFF9A when a row, a cell or
 * a grid column cannot be added, and beyond kOa12TableCellCap cells. */
FUT_EXPORT uint16_t Oa12ParseTBL(UTXMLREADER* reader, Oa12Table* table, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTBLGRID(UTXMLREADER* reader, Oa12Table* table, Oa12State* state);
/* tblPr: the option flags, the table fill and the table style (looked up,
 * or built from the theme current at that time for a built-in id: filters
 * load the theme before the tables that use it). */
FUT_EXPORT uint16_t Oa12ParseTBLPR(UTXMLREADER* reader, Oa12Table* table, Oa12State* state);
/* tr: at most `columns` cells are read, later tc are skipped. */
FUT_EXPORT uint16_t Oa12ParseTR(UTXMLREADER* reader, Oa12TableRow* row, int32_t columns,
                                Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTC(UTXMLREADER* reader, Oa12TableCell* cell, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTCPR(UTXMLREADER* reader, Oa12TableCell* cell, Oa12State* state);

/* ---- Cell formatting ------------------------------------------------------- */

/* Resolves the formatting of cell (row, column) from the table's style parts
 * and the inheritance of its text (cell list style, cell formatting, table
 * defaults). Out-of-range positions do nothing. */
FUT_EXPORT void Oa12GetCellStyle(Oa12Table* table, int32_t row, int32_t column);
/* Copies into cell what it lacks from part (nothing when part is empty). */
FUT_EXPORT void Oa12ApplyCellStyle(Oa12CellStyle* cell, const Oa12CellStyle* part);
/* Applies the wholeTbl part with its borders chosen by the cell's position. */
FUT_EXPORT void Oa12ApplyBandBorders(Oa12Table* table, int32_t row, int32_t column);
/* Bold, italic, fonts and text colour of a cell's formatting into a run. */
FUT_EXPORT void Oa12InheritCellTextProps(Oa12CharProps* props, const Oa12CellStyle* format);
/* Deep copy of a non-empty source (destination is destroyed first). */
FUT_EXPORT void Oa12CopyCellStyle(Oa12CellStyle* destination, const Oa12CellStyle* source);

/* ---- Table styles ------------------------------------------------------------ */

/* The table-style part; the reader stands before its root tblStyleLst. 9 for
 * nested elements of its own kinds, 30 when a style cannot be added. */
FUT_EXPORT uint16_t Oa12ParseTableStyles(UTXMLREADER* reader, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTBLSTYLE(UTXMLREADER* reader, Oa12TableStyle* style,
                                      Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseCellStyle(UTXMLREADER* reader, Oa12CellStyle* style,
                                       Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTCBDR(UTXMLREADER* reader, Oa12CellStyle* style, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseCellBorder(UTXMLREADER* reader, Oa12Line* line, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseTCTXSTYLE(UTXMLREADER* reader, Oa12CellStyle* style,
                                       Oa12State* state);
/* Appends one zero-filled style: 0, or 30 with the list unchanged. */
FUT_EXPORT uint16_t Oa12AddTableStyle(Oa12List* styles);
/* The index of the style whose id equals the length units of id exactly; a
 * built-in id not in the list is built (once) and appended; -1 otherwise.
 * A length of 0 answers the first style of a non-empty list (the default
 * index of a list without "def"). */
FUT_EXPORT int32_t Oa12FindTableStyle(Oa12List* styles, const char16_t* id, uint32_t length,
                                      Oa12State* state);
/* Builds built-in style index (1..61) into a zero-filled record from the
 * current theme; any other index builds nothing. */
FUT_EXPORT void Oa12GetPresetTableStyle(Oa12TableStyle* style, int32_t index, const char16_t* id,
                                        uint32_t length, Oa12State* state);

/* ---- Table output ------------------------------------------------------------ */

/* Sends the table of the state's current shape: frame, table fill, rows,
 * cells with their resolved formatting, and the cells' text. */
FUT_EXPORT void Oa12OutputTable(Oa12Table* table, Oa12State* state,
                                const HostFunctionTable* host);
/* pen: width, colour, style (1 no line; 0 solid; 32, 128, 256, 512 dashes). */
FUT_EXPORT void Oa12SetupBorderPen(uint32_t pen[3], const Oa12Line* line, Oa12State* state);

#ifdef __cplusplus
}
#endif

#endif /* OA12TABLE_H */
