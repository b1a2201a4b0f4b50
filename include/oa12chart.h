/* oa12chart.h: the chart behind a graphic frame. A frame whose graphic data
 * names the chart vocabulary carries an Oa12Chart record (shape kind
 * kOa12KindChart); the chart itself lives in its own part, opened through
 * the state's cache of related parts. The part is read twice: once when the
 * frame is read, to build the chart model, and again tag by tag when the
 * frame is output, a walk that the host may pause after any tag and that the
 * next output call resumes.
 *
 * Ownership: the record hangs on the frame shape and is freed by
 * Oa12DestroyShape (Oa12DestroyChart frees what the record owns). The
 * related parts it names are the state's.
 *
 * Save points: a filter that saves a chart frame calls Oa12SaveShape before
 * Oa12SaveState, and restores with Oa12RestoreState before Oa12RestoreShape
 * (the shape's frame travels in the saved state). Between a save and its
 * restore the chart record keeps only counts and scalar fields and must not
 * be output. */
#ifndef OA12CHART_H
#define OA12CHART_H

#include <stdint.h>

#include "fut_base.h"
#include "host.h"
#include "o12tagrecord.h"
#include "oa12base.h"
#include "oa12fill.h"
#include "oa12line.h"
#include "oa12host.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12text.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Chart flags (Oa12Chart.flags). */
enum {
  kOa12ChartTextDefaults = 0x1,   /* text defaults still to be sent */
  kOa12ChartBackWall = 0x4,       /* back-wall properties bookmarked */
  kOa12ChartFloor = 0x8,
  kOa12ChartSideWall = 0x10,
  kOa12ChartPlotFormat = 0x20,    /* plot-area format sent */
  kOa12ChartAreaFormat = 0x40,    /* chart-area format sent */
  kOa12ChartPointFills = 0x80,
  kOa12ChartHighLow = 0x100,
  kOa12ChartPointValues = 0x200,
  kOa12ChartCustSplit = 0x400,
  kOa12ChartSplitPos = 0x800
};

/* Output flags (Oa12Chart.outputFlags). */
enum {
  kOa12ChartInSpace = 0x1,        /* inside chartSpace of the output pass */
  kOa12ChartInPlot = 0x2,         /* inside plotArea */
  kOa12ChartInFrom = 0x4,         /* inside a chart-drawing from element */
  /* The chart's drawing object was begun and not yet placed: the placement
   * closes only an object that was opened. */
  kOa12ChartObjectOpen = 0x8,
  /* The chart space's legend was sent: a later legend element is passed
   * over, so that many legends do not each list every series again. */
  kOa12ChartLegendSent = 0x10,
  /* The chart space's axes and chart type were sent at the end of its chart
   * element: a later or enclosing chart element's end sends nothing, so that
   * many chart elements do not each send every axis again. */
  kOa12ChartAxesSent = 0x20,
  /* The chart space was sent to its end: a later chart space element (a
   * part has one root) is passed over whole, so that it does not send the
   * chart's axes, legend and user shapes again. */
  kOa12ChartSpaceSent = 0x40
};

/* Text flags (Oa12Chart.textFlags). */
enum { kOa12ChartSpaceText = 0x1, kOa12ChartPlotVisOnly = 0x2 };

/* Grouping flags (chart and group). */
enum {
  kOa12Grouping3D = 0x1,
  kOa12GroupingStacked = 0x2,
  kOa12GroupingPercent = 0x4,
  kOa12GroupingHorizontal = 0x8
};

/* Chart types of a group. */
enum {
  kOa12ChartBar = 1, kOa12ChartLine = 4, kOa12ChartArea = 5, kOa12ChartPie = 7,
  kOa12ChartDoughnut = 9, kOa12ChartMixed = 11, kOa12ChartRadar = 12, kOa12ChartSurface = 14,
  kOa12ChartBubble = 17, kOa12ChartScatter = 22, kOa12ChartStock = 23,
  kOa12ChartPieGroup = 256  /* pie and doughnut groups once their start is read */
};

/* One axis of the chart's axis table. */
typedef struct Oa12ChartAxis {
  uint32_t id;              /* axId; 0xFFFFFFFF when the slot is free */
  uint16_t kind;            /* 1 value, 2 category, 3 date, 4 series */
  uint16_t flags;           /* 0x1 title, 0x2 text, 0x4 shape bookmarked; 0x8 format; 0x10 deleted */
  UTXMLBOOKMARK title, text, shape;
  uint32_t formatOffset;    /* numFmt formatCode in the chart pool */
  uint32_t formatLength;    /* units without the NUL */
  uint32_t role;            /* 0 category, 2 value, 4 series; +1 secondary */
  uint32_t scaleFlags;
  uint32_t position;        /* 0x2 l, 0x4 r, 0x8 t, 0x10 b */
  uint32_t reserved[2];
  uint32_t majorTick, minorTick;
  uint32_t majorTimeUnit, minorTimeUnit, baseTimeUnit;
  Oa12Pen majorGridPen, minorGridPen;
  double majorUnit, minorUnit;
  uint32_t tickLabelSkip, tickMarkSkip;
  uint32_t gridFlags;       /* 0x1 major, 0x2 minor */
  struct {
    double value;
    uint32_t zero;
    uint32_t kind;          /* 4: a double */
  } minimum, maximum;
  uint32_t crosses;         /* 1: autoZero */
  uint32_t crossAxis;       /* crossAx id */
  int32_t textRotation;     /* degrees */
  double crossesAt;         /* 0: none */
} Oa12ChartAxis;

/* One chart group: one chart-type element of the plot area. */
typedef struct Oa12ChartGroup {
  uint16_t flags;           /* kOa12Group* */
  uint16_t reserved;
  uint32_t type;            /* kOa12Chart* type */
  uint32_t grouping;        /* kOa12Grouping* */
  uint16_t shape;           /* 1 box, 2 cylinder, 3 cone, 4 pyramid */
  uint16_t style;
  uint32_t axes[3];         /* indexes into the chart's axis table */
  uint32_t axisCount;       /* at most 3 */
  uint32_t firstSeries;     /* number of the group's first series */
  uint32_t endSeries;       /* number after its last series */
  uint32_t labelShow;       /* show flags of the group's dLbls */
  uint32_t labelPosition;
  UTXMLBOOKMARK labelTextMark; /* the group's dLbls/txPr: label text is read again from here
                                * after a restore (no text body crosses a save) */
  UTXMLBOOKMARK labelShape; /* the group's dLbls/spPr */
  Oa12Pen seriesLinePen;
  uint32_t bubbleFlags;     /* 0x1 size is area, 0x2 negative bubbles, 0x8 3-D */
  uint32_t bubbleScale;     /* percent, 100 at the start */
  Oa12TextBody labelText;   /* the group's dLbls/txPr */
} Oa12ChartGroup;

enum {
  kOa12GroupNoMarkers = 0x2,
  kOa12GroupWireframe = 0x4,
  kOa12GroupVaryColors = 0x8,
  kOa12GroupOfPie = 0x10,
  kOa12GroupOfPieBar = 0x20,
  kOa12GroupOfPiePie = 0x40,
  kOa12GroupSeriesLines = 0x80,
  kOa12GroupLabelText = 0x100,
  kOa12GroupLabelShape = 0x200,
  kOa12GroupLabelsRegistered = 0x400
};

/* A UTF-16 pool: NUL-terminated texts addressed by unit offset. */
typedef struct Oa12ChartPool {
  FUTBlock block;
  uint32_t capacity;        /* units */
  uint32_t used;            /* units */
} Oa12ChartPool;

/* One entry of a string list (series names, series strings). */
typedef struct Oa12ChartString {
  uint32_t point;           /* point index */
  uint16_t flags;           /* 0x1 cell reference, 0x2 text, 0x4 first entry of a block */
  uint16_t series;          /* series names: number of the owning series (the scan sets it;
                             * kOa12NameNoSeries for series 65535 and above, which get no name) */
  uint32_t sheet, row, column;
  uint32_t text;            /* offset in the pool */
} Oa12ChartString;

enum { kOa12StringCell = 0x1, kOa12StringText = 0x2, kOa12StringFirst = 0x4 };
enum { kOa12NameNoSeries = 0xFFFF };

/* A counted list of Oa12ChartString entries. */
typedef struct Oa12ChartStrings {
  FUTBlock block;
  uint32_t capacity;        /* entries */
  uint32_t count;
} Oa12ChartStrings;

/* One category label of the chart's label table. */
typedef struct Oa12ChartLabel {
  uint16_t kind;            /* 1 cell, 2 number, 3 string, 4096 index */
  uint16_t reserved;
  int32_t format;           /* host number format, -1 none */
  uint32_t sheet, row, column;
  uint8_t value[8];          /* f64, or an i32 in its first half (unaligned: memcpy) */
  uint32_t reserved2;
  uint32_t valueKind;       /* 4 double, 1 integer, 0 index entries */
  uint32_t text;            /* offset in the chart pool */
} Oa12ChartLabel;

enum {
  kOa12LabelCell = 1, kOa12LabelNumber = 2, kOa12LabelString = 3, kOa12LabelIndex = 4096
};

/* The answer block of element-callback code 2: the cell ranges of a
 * formula. */
enum { kOa12ChartMaxRanges = 20 };
typedef struct Oa12ChartCellRange {
  uint32_t sheet, firstRow, firstColumn, lastSheet, lastRow, lastColumn;
} Oa12ChartCellRange;
typedef struct Oa12ChartCellRanges {
  Oa12ChartCellRange ranges[kOa12ChartMaxRanges];
  uint32_t count;
} Oa12ChartCellRanges;

/* A growable list of cell ranges (Oa12GrowChartRanges); at most
 * kOa12ChartMaxPoints entries, as no list needs more ranges than cells. */
typedef struct Oa12ChartRangeList {
  FUTBlock block;           /* Oa12ChartCellRange */
  uint32_t capacity;        /* entries */
  uint32_t count;
} Oa12ChartRangeList;

/* The info record of element-callback code 2. */
typedef struct Oa12ChartFormulaInfo {
  void* context;            /* the element callback's context */
  const char16_t* formula;  /* NUL-terminated */
  uint16_t textFlags;       /* the chart's text flags (0x2 plotVisOnly) */
} Oa12ChartFormulaInfo;

/* One numeric point. */
typedef struct Oa12ChartPoint {
  uint32_t index;
  uint16_t flags;           /* 0x1 index given */
  uint16_t reserved;
  double value;
  uint32_t reserved2;
  uint32_t valueKind;       /* 4: a double */
} Oa12ChartPoint;

enum { kOa12PointIndexed = 0x1 };
enum { kOa12ValueInteger = 1, kOa12ValueDouble = 4 };

/* Points of a series: at most the spreadsheet row limit; a ptCount hint
 * reserves no more than kOa12ChartReserveHint entries ahead. */
#define kOa12ChartMaxPoints 1048576u
#define kOa12ChartReserveHint 65536u

/* The numeric data of one series element. */
typedef struct Oa12ChartNumData {
  uint32_t formatOffset;    /* format code in the series pool, 0xFFFFFFFF none */
  uint32_t formatLength;
  int32_t format;           /* host number format id, -1 none */
  Oa12ChartCellRanges ranges;
  FUTBlock points;          /* Oa12ChartPoint */
  uint32_t capacity;
  uint32_t count;
  uint32_t maxIndex;        /* largest point index given */
  uint32_t flags;           /* kOa12NumDataIndexed: some point gave its idx */
} Oa12ChartNumData;

enum { kOa12NumDataIndexed = 0x1 };

/* The record hung on a chart frame. */
typedef struct Oa12Chart {
  int32_t part;             /* chart part's slot in the related-part cache; -1 until opened */
  UTXMLBOOKMARK position;   /* where the output walk stands in the chart part */
  uint32_t imageId;         /* host id of the chart's drawing object */
  uint32_t flags;           /* kOa12Chart* flags */
  uint32_t outputFlags;     /* kOa12ChartIn*, kOa12ChartObjectOpen */
  uint16_t textFlags;       /* kOa12ChartSpaceText, kOa12ChartPlotVisOnly */
  uint16_t reserved;
  uint32_t style;           /* 0..48 */
  uint32_t reserved2;
  UTXMLBOOKMARK spaceText;  /* the chart space's txPr */
  int32_t textStyle;        /* host text style of the chart text defaults, -1 none */
  uint32_t textSize;        /* twips */
  uint32_t textColor;
  uint32_t identity;        /* namespace id of the part's chartSpace (output walk) */
  UTXMLBOOKMARK backWall, floor, sideWall;
  uint32_t type;            /* type of the first group; kOa12ChartMixed when they differ */
  uint32_t grouping;
  uint32_t seriesNumber;    /* running number of the series */
  uint32_t seriesTotal;
  uint32_t seriesIndex;     /* idx of the series being output */
  uint32_t lastPointCount;  /* point count of the last series sent (the of-pie split) */
  Oa12ChartAxis axes[4];
  uint32_t axisCount;
  int32_t currentAxis;      /* scan only: -1 none */
  uint32_t currentAxisKind; /* scan only */
  Oa12Xfrm frame;           /* the frame shape's transform in twips */
  uint32_t plotLayout;      /* 0x1 position, 0x2 size given */
  int32_t frameRect[4];     /* left, top, right, bottom in twips */
  int32_t plotRect[4];
  uint32_t pointFillsSeries, pointValuesSeries;
  uint32_t firstExplosion;
  uint32_t holeSize;
  int32_t firstSliceAngle;  /* tenths of a degree */
  uint32_t extraPointBrush[3];
  uint8_t view3D[112];      /* payload of host record 1170 */
  int32_t overlap;
  uint32_t gapWidth;
  uint8_t ofPie[28];        /* payload of host record 1173 */
  uint32_t reserved5;
  UTXMLBOOKMARK custSplit;
  int32_t userShapes;       /* chart-drawing part's slot; -1 none */
  Oa12ChartPool pool;       /* texts of the chart */
  Oa12ChartStrings names;   /* series names */
  struct {
    FUTBlock block;         /* Oa12ChartGroup */
    uint16_t count;
    uint16_t current;
  } groups;
  struct {
    FUTBlock block;         /* Oa12ChartLabel */
    uint16_t count;
  } labels;
} Oa12Chart;

/* A series marker: its symbol (kOa12MarkerAuto when none was given,
 * kOa12MarkerNone for none, else the host symbol: 0x4005 circle, 12 dash,
 * 0x4003 diamond, 16 dot, 0x8000 picture, 4 plus, 0x4002 square, 9 star,
 * 0x4007 triangle, 6 x), its size in twips and the shape of its spPr. The
 * owner frees the shape (Oa12DestroyShape). */
typedef struct Oa12ChartMarker {
  uint32_t symbol;
  uint32_t size;            /* twips: size x 20, kOa12MarkerDefaultSize when not given */
  Oa12Shape shape;
} Oa12ChartMarker;

enum { kOa12MarkerAuto = 0, kOa12MarkerNone = 1, kOa12MarkerDefaultSize = 140 };

/* The working context every chart routine receives. */
typedef struct Oa12ChartCtx {
  const HostFunctionTable* table;  /* the state's copy */
  Oa12State* state;
  Oa12Shape* shape;         /* the frame */
  Oa12Chart* chart;
  /* Per-series scratch of the output walk. */
  uint32_t seriesFlags;
  uint32_t labelShow;
  int32_t seriesTextStyle;
  int32_t valuesFormat;
  int32_t bubbleFormat;
  UTXMLBOOKMARK categories;
  uint32_t pointCount;
  Oa12ChartPool pool;
  Oa12ChartStrings strings;
  Oa12ChartNumData numData;
  /* Lookups the category-label operations keep (rebuilt when stale): a hash
   * of the chart's labels, and the first series string of each point index. */
  FUTBlock labelIndex;      /* u32 slots: label index + 1, 0 empty */
  uint32_t labelSlots;      /* a power of two */
  uint32_t labelIndexed;    /* labels in the hash */
  FUTBlock stringIndex;     /* u32 per point index: string entry + 1, 0 none */
  uint32_t stringPoints;    /* entries of stringIndex */
  uint32_t stringIndexed;   /* series strings in it */
} Oa12ChartCtx;

/* The chart tag maps are registered by Oa12AddChartTagMaps (oa12state.h). */

/* Hangs a zeroed chart record on the shape (part, text style and user
 * shapes -1). 0 also when the shape already has a graphic-data record; 30
 * when out of memory. */
FUT_EXPORT uint16_t Oa12NewChart(Oa12Shape* shape);
/* Frees what the shape's chart record owns (not the record itself). */
FUT_EXPORT void Oa12DestroyChart(Oa12Shape* shape);

/* Every element of the chart group met inside graphicData (the caller has
 * pushed its start tag). The frame's chart element opens the chart part and
 * builds the chart model; a second chart element is passed over. 0 for a
 * shape without a chart record. */
FUT_EXPORT uint16_t Oa12ParseChartGraphicData(const O12TagRecord* tag, UTXMLREADER* reader,
                                              Oa12Shape* shape, Oa12State* state);

/* Frame hooks of Oa12OutputShape: the chart's drawing object is begun from
 * the frame transform, the chart part is walked tag by tag (a host break
 * answer of 1 after a tag stops the walk; the next call resumes after that
 * tag), and the object is closed and placed. 15 for a missing record or
 * part. */
FUT_EXPORT uint16_t Oa12BeginChartObject(Oa12Shape* shape, Oa12State* state,
                                         const HostFunctionTable* table);
FUT_EXPORT uint16_t Oa12OutputChart(Oa12Shape* shape, Oa12State* state,
                                    const HostFunctionTable* table);
FUT_EXPORT uint16_t Oa12OutputChartPlacement(Oa12Shape* shape, Oa12State* state,
                                             const HostFunctionTable* table);

/* Every tag of the chart part, in both passes. */
FUT_EXPORT uint16_t Oa12HandleChartElement(const O12TagRecord* tag, UTXMLREADER* reader,
                                           Oa12ChartCtx* ctx);
/* Reads past the element whose start tag is tag (nothing for an end tag or
 * a tag without id), counting nested start tags of the same identity; the
 * first reader status other than a tag or text. */
FUT_EXPORT uint16_t Oa12SkipChartElement(const O12TagRecord* tag, UTXMLREADER* reader);

/* Builds the chart model from the chart part; the reader stands at the
 * part's start before and after. */
FUT_EXPORT uint16_t Oa12ScanChart(Oa12ChartCtx* ctx);

/* Chart data at save points: the record and its four blocks go into the
 * state's dynamic store under key, and come back for exactly that key.
 *
 * One chart per save-point key, and keys increase: a save under key 0, or
 * under a key not above the last key a chart was saved under (a second chart
 * at the same save point), is refused with 15 and changes nothing. A save
 * frees the blocks only once every snapshot is written; the live record then
 * keeps counts and capacities 0 and null blocks (it may be destroyed or
 * output, which sends an empty chart). A snapshot holds no pointers: the
 * groups' label text is read again from its bookmark in the chart part at
 * the restore. A restore first frees the chart the shape holds; key 0
 * answers 15 and frees nothing; a block saved empty comes back null with
 * count, capacity and used 0; nothing saved under the key answers 25 and
 * leaves the shape without chart record. */
FUT_EXPORT uint16_t Oa12SaveChart(Oa12Shape* shape, uint16_t key, Oa12State* state);
FUT_EXPORT uint16_t Oa12RestoreChart(Oa12Shape* shape, uint16_t key, Oa12State* state);

/* Series data. Numeric caches and literals: entered on numRef or numLit,
 * reading up to the next numRef or numLit tag; points are appended in file
 * order (an idx at or above the point cap or the given ptCount drops the
 * point), the format code goes into pool, and a formula is offered to the
 * filter's element callback (code 2) for its cell ranges. Kept as the
 * format has it: gaps in the indexes become points of value 0.0, and
 * dispBlanksAs and date1904 are not read. */
FUT_EXPORT uint16_t Oa12ParseChartNumData(Oa12ChartNumData* data, Oa12ChartPool* pool,
                                          const O12TagRecord* tag, UTXMLREADER* reader,
                                          Oa12ChartCtx* ctx);
/* String data: entered on strRef, strLit or multiLvlStrRef, reading up to
 * the next of these tags. A formula's cells (through the element callback)
 * become entries first; each cache point's text goes to the first entry of
 * its idx still without text, or to a new entry; the first entry appended
 * carries kOa12StringFirst. */
FUT_EXPORT uint16_t Oa12ParseChartStrData(Oa12ChartStrings* strings, Oa12ChartPool* pool,
                                          const O12TagRecord* tag, UTXMLREADER* reader,
                                          Oa12ChartCtx* ctx);
/* Gives unindexed points the lowest free indexes and fills the gaps up to
 * the largest index with zero points; an empty cache stays empty. 0 or 13. */
FUT_EXPORT uint16_t Oa12NumberChartPoints(Oa12ChartNumData* data);
/* Orders the points by index, stably (file order kept for equal indexes),
 * in linear time for dense indexes (numbered points), O(n log n) otherwise.
 * 0, or 0xFF9A when no scratch block could be had (the
 * points stay as they were). */
FUT_EXPORT uint16_t Oa12SortChartPoints(Oa12ChartNumData* data);
/* Room for at least count points (never shrinks); 0 or 0xFF9A. */
FUT_EXPORT uint16_t Oa12GrowChartPoints(Oa12ChartNumData* data, uint32_t count);
/* Room for at least count ranges (never shrinks; at most
 * kOa12ChartMaxPoints), computed in 64 bits; 0 or 0xFF9A (the list stays as
 * it was). */
FUT_EXPORT uint16_t Oa12GrowChartRanges(Oa12ChartRangeList* list, uint32_t count);
/* 512 more units when fewer than 512 are free; 0 or 0xFF9A. */
FUT_EXPORT uint16_t Oa12GrowChartStringPool(Oa12ChartPool* pool);
/* Cells of the valid ranges (both sheets equal, first row and column not
 * after the last), counted in 64 bits; 0 beyond the point cap. */
FUT_EXPORT uint32_t Oa12CountChartRangeCells(const Oa12ChartCellRanges* ranges);
/* The current element's text copied into the pool; its offset (and
 * length without the NUL). */
FUT_EXPORT uint32_t Oa12ReadChartText(Oa12ChartPool* pool, UTXMLREADER* reader, uint32_t* length);

/* Series flags of the context (Oa12ChartCtx.seriesFlags). */
enum { kOa12SeriesLabelPosition = 0x1, kOa12SeriesCategories = 0x2 };

/* Reads the series' category element (xVal for bubble and scatter groups,
 * else cat) again from the context's category bookmark into the context's
 * numeric data, series strings and pool (reset first; numeric points are
 * numbered and sorted); *kinds: 0x1 strRef with entries, 0x2 strLit, 0x4
 * numRef, 0x8 numLit, 0x10 multiLvlStrRef. Nothing is read (kinds 0) when
 * the series has no points or no category element. The reader's position is
 * put back. */
FUT_EXPORT uint16_t Oa12ReadChartSeriesCategories(uint32_t* kinds, const Oa12ChartGroup* group,
                                                  UTXMLREADER* reader, Oa12ChartCtx* ctx);

/* Category labels: each operation finds an equal label of the chart's
 * table or appends one (at most 65535), and answers its index, or
 * 0xFFFFFFFF when none was registered (out of memory, table full). Labels
 * are found through a hash, not a search per point. Strings follow the rule
 * of numbers: an equal label is reused wherever it was registered, so the
 * later series of a group, and the first series of a later group, meet the
 * labels the first series registered instead of appending them again. */
FUT_EXPORT uint16_t Oa12AddChartLabel(uint16_t* index, Oa12ChartCtx* ctx);
FUT_EXPORT uint32_t Oa12AddChartCellLabel(const Oa12ChartString* cell, int32_t format, Oa12ChartCtx* ctx);
FUT_EXPORT uint32_t Oa12AddChartIndexLabel(int32_t number, Oa12ChartCtx* ctx);
FUT_EXPORT uint32_t Oa12AddChartNumberLabel(int32_t number, Oa12ChartCtx* ctx);
FUT_EXPORT uint32_t Oa12AddChartValueLabel(const Oa12ChartNumData* data, uint32_t point, Oa12ChartCtx* ctx);
FUT_EXPORT uint32_t Oa12AddChartStringLabel(const char16_t* text, Oa12ChartCtx* ctx);
/* The category of point n of the series being output, from the kinds its
 * category element gave (0x1 strRef cells or text, 0x2 strLit, 0x4 numRef,
 * 0x8 numLit, 0x10 multiLvlStrRef), the context's series strings and
 * numeric data; option bit 1 prefers cell references. */
FUT_EXPORT uint32_t Oa12AddChartCategoryLabel(uint32_t point, uint32_t kinds, Oa12ChartCtx* ctx);

/* Chart-style defaults: what a chart's shape properties leave out comes
 * from the chart's style number and the current theme (its override when
 * that has a format scheme). (i, n) is a series index and the series total,
 * or a point and the point count. None fails. */
FUT_EXPORT void Oa12ApplyThemeFillStyle(uint32_t index, Oa12Fill* fill, Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12ApplyThemeLineStyle(uint32_t index, Oa12Line* line, Oa12ChartCtx* ctx);
/* The base colour of a colour variant (1..10), then, for i < n, its
 * position step: darkened in the first half of the range, lightened in the
 * second. */
FUT_EXPORT void Oa12GetChartSeriesColor(uint32_t i, uint32_t n, uint32_t variant, Oa12Color* colour,
                                        Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartSeriesFill(uint32_t i, uint32_t n, Oa12Shape* shape, Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartSeriesFill3D(uint32_t i, uint32_t n, Oa12Shape* shape,
                                             Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartSeriesOutline(uint32_t i, uint32_t n, Oa12Shape* shape,
                                              Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartSeriesLine(Oa12Shape* shape, Oa12ChartCtx* ctx);
/* The marker of the series being output (the chart's series index and
 * total): an automatic symbol cycles through diamond, square, triangle, x,
 * star, circle, plus, dot and dash by series index; a shape without fill
 * takes a theme fill style, and a fill or line (after the theme's line
 * style 1) without colour the series colour. */
FUT_EXPORT void Oa12DefaultChartMarker(Oa12ChartMarker* marker, Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartSpaceFill(Oa12Shape* shape, Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartPlotFill(Oa12Shape* shape, Oa12ChartCtx* ctx);
FUT_EXPORT void Oa12DefaultChartLine(Oa12Line* line, Oa12ChartCtx* ctx);
/* 1 and *out the colour (0x00BBGGRR) of a solid, pattern or gradient fill;
 * 0 (out unchanged) for any other fill. */
FUT_EXPORT uint32_t Oa12GetChartFillColor(uint32_t* out, const Oa12Fill* fill, Oa12State* state);
/* Four equal 20-byte border lines {width, colour, dash flags, 0, 0}. */
FUT_EXPORT void Oa12GetChartLineStyle(uint32_t* out, const Oa12Line* line, Oa12ChartCtx* ctx);

/* Number formats: a spreadsheet format code of length units (no NUL needed)
 * sent as host number-format objects (0xA0100000) of format tokens,
 * literal text, colours, scalings and section conditions; object ids from
 * the state's object counter (outer object first, then each section). The
 * format id, or -1 for an empty code. */
FUT_EXPORT int32_t Oa12OutputNumberFormat(uint32_t length, const char16_t* text, Oa12State* state,
                                          const HostFunctionTable* table);
/* The currency symbol of a "[$" bracket: the characters from position up to
 * '-', ']' or length go out through the host's character buffer (error 30
 * when it gives none). The position of the closing ']' (length at most). */
FUT_EXPORT uint32_t Oa12OutputCurrencySymbol(const char16_t* text, uint32_t position,
                                             uint32_t length, const HostFunctionTable* table);

#ifdef __cplusplus
}
#include <cstddef>
static_assert(sizeof(Oa12ChartString) == 24, "series string entry is 24 bytes");
static_assert(sizeof(Oa12ChartCellRange) == 24, "cell range is 24 bytes");
static_assert(sizeof(Oa12ChartCellRanges) == 484, "cell range block is 484 bytes");
static_assert(sizeof(Oa12ChartPoint) == 24, "point is 24 bytes");
static_assert(sizeof(Oa12ChartLabel) == 40, "category label is 40 bytes");
#endif

#endif /* OA12CHART_H */
