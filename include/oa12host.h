/* oa12host.h: the codes and payload records that the DrawingML, chart,
 * diagram, VML and property writers send through the HostFunctionTable, and
 * the units they send them in. These numbers bind whatever host is put
 * behind the table; each is named once here. */
#ifndef OA12HOST_H
#define OA12HOST_H

#include <stdint.h>

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Character set of all text passed to the host; symbol characters of XMP
 * values (U+F000..U+F0FF) go with kOa12CharsetSymbol instead. */
#define kOa12Charset 0x14B00000u
#define kOa12CharsetSymbol 0x201B0100u

/* Text goes to the host in pieces of at most this many UTF-16 units. */
#define kOa12TextChunk 2048u

/* Host error codes (HostReportError). */
enum {
  kOa12ErrorNoCharBuffer = 30,   /* no character buffer: the text is dropped */
  kOa12ErrorBadValue = 9         /* chart points without values; VML unit of 8+ letters */
};

/* Object codes (HostBeginObject / HostEndObject): (kind << 16) | data bytes,
 * some with a top bit as part of the code. */
#define kOa12ObjShapeMarker 0x005C0010u   /* one shape; data: its first 16 bytes */
#define kOa12ObjHyperlink 0x8003000Cu     /* data: {0, reference id, 0} */
#define kOa12ObjPicture 0xA0090000u       /* holds a HostGraphicObject */
#define kOa12ObjDrawing 0xA0150000u       /* embedded drawing or picture brush */
#define kOa12ObjImageEffects 0xA0410000u
#define kOa12ObjBullet 0xA0120000u
#define kOa12ObjTextBody 0xA00A0000u      /* text body of content role 7 or 8 */
#define kOa12ObjNumberFormat 0xA0100000u  /* charts */
#define kOa12ObjTextStyle 0xA008001Cu     /* charts */
#define kOa12ObjDocProperty 0xA0010004u
#define kOa12ObjPropertyName 0x201C0000u
#define kOa12ObjWordVmlImage 0xA0260000u
/* The hyperlink object ends with this id. */
#define kOa12HyperlinkEndId 0xFFFFFFFFu

/* Data reference properties (HostSetReferenceProperty). */
enum {
  kOa12RefLocator = 1,        /* package locator id, 0 */
  kOa12RefVmlImage = 2,       /* string id, 0 */
  kOa12RefRange = 8,          /* offset, length */
  kOa12RefLinkPath = 128,     /* string id, 0: linked file or external target */
  kOa12RefRangeEncrypted = 256, /* offset, length, in an encrypted package */
  kOa12RefLinkAnchor = 512,   /* string id, 0: after '#', or internal target */
  kOa12RefExtraRange = 8192,  /* code, 0 */
  kOa12RefEmbeddedDrawing = 16384 /* object id, kind (8 chart, 6 VML) */
};
/* The reference record's first word before HostBeginReference; a host that
 * leaves it gives the following object this reference id. */
#define kOa12NoReference 0xFFFFFFFFu
/* The package locator id until the filter sets one: not sent. */
#define kOa12NoLocator 0xFFFFFFFFu

/* Graphics records (HostPutGraphicsRecord). */
enum {
  kOa12RecEllipse = 771,
  kOa12RecLine = 773,
  kOa12RecPie = 774,
  kOa12RecSegmentBegin = 775,
  kOa12RecSegmentEnd = 776,
  kOa12RecRectangle = 777,
  kOa12RecPathBegin = 778,
  kOa12RecPathEnd = 779,
  kOa12RecCloseFigure = 780,
  kOa12RecPaint = 781,
  kOa12RecTransform = 782,
  kOa12RecTransformEnd = 783,
  kOa12RecRoundRect = 784,
  kOa12RecPoints = 787,
  kOa12RecMoveTo = 791,
  kOa12RecArc = 800,
  kOa12RecTextFrameBegin = 804,
  kOa12RecTextFrameEnd = 805,
  kOa12RecOpenFigureEnd = 818,
  kOa12RecPresetFirst = 819,
  kOa12RecPresetLast = 1006,
  kOa12RecChartFirst = 1024,
  kOa12RecChartLast = 1175
};

/* Graphics attributes (HostPutGraphicsAttribute). */
enum {
  kOa12AttrPen = 257,          /* Oa12Pen */
  kOa12AttrPatternFg = 262,    /* 4 bytes */
  kOa12AttrPatternBg = 264,    /* 4 bytes */
  kOa12AttrPictureTiling = 271, /* HostPictureTiling */
  kOa12AttrVmlPen = 274,
  kOa12AttrBrush = 275,        /* Oa12Brush */
  kOa12AttrLineHead = 276,     /* HostLineEnd */
  kOa12AttrLineTail = 277,     /* HostLineEnd */
  kOa12AttrBrightness = 368,
  kOa12AttrContrast = 369,
  kOa12AttrDuotone = 370,
  kOa12AttrGrayscale = 372,
  kOa12AttrBiLevel = 373,
  kOa12AttrTextBlockBegin = 1024,
  kOa12AttrTextBlockEnd = 1025
};

/* Break codes (HostPutBreak(code, 0)). */
enum {
  kOa12BreakParagraph = 1,
  kOa12BreakChartElement = 10, /* an answer of 1 stops the chart */
  kOa12BreakVmlShape = 11,     /* a non-zero answer pauses the VML drawing */
  kOa12BreakTableRow = 19,
  kOa12BreakTableCell = 20,
  kOa12BreakDrawing = 23
};

/* Drawing kinds (HostSetDrawingKind). */
enum { kOa12DrawingKindVml = 6, kOa12DrawingKindChart = 8 };

/* The first object id of a state's object counter. */
#define kOa12FirstObjectId 0x10000u

/* Pen (attribute 257). */
typedef struct Oa12Pen {
  uint32_t style;   /* 0 solid .. 5 no line, plus join and cap bits */
  uint32_t width;   /* twips */
  uint32_t width2;  /* the same value again */
  uint32_t color;   /* 0x00BBGGRR */
} Oa12Pen;

enum {
  kOa12PenSolid = 0, kOa12PenDash = 1, kOa12PenDot = 2, kOa12PenDashDot = 3,
  kOa12PenDashDotDot = 4, kOa12PenNone = 5,
  kOa12PenSquareCap = 0x100, kOa12PenFlatCap = 0x200,
  kOa12PenBevelJoin = 0x1000, kOa12PenMiterJoin = 0x2000
};

/* Brush (attribute 275). */
typedef struct Oa12Brush {
  uint32_t style;        /* 0 solid, 1 none, 3 pattern, 6 gradient, 8 picture */
  uint32_t color;        /* 0x00BBGGRR */
  uint32_t hostId;       /* picture: drawing object id; pattern, gradient: the host's id */
  uint32_t transparency; /* 0 opaque .. 255 */
} Oa12Brush;

enum {
  kOa12BrushSolid = 0, kOa12BrushNone = 1, kOa12BrushPattern = 3,
  kOa12BrushGradient = 6, kOa12BrushPicture = 8
};

/* Line end (attributes 276 head and 277 tail). */
typedef struct HostLineEnd {
  uint32_t zero;
  uint32_t style;   /* 0 none, 1 triangle, 2 arrow, 3 stealth, 4 diamond, 5 oval */
  uint32_t fixed;   /* kHostLineEndFixed */
  uint32_t size;    /* scaled width << 16 | scaled length */
  uint32_t flags;   /* 0x202, plus 0x4 for diamond, oval, stealth and triangle */
  uint32_t zero2;
} HostLineEnd;
#define kHostLineEndFixed 0x50002u

/* Transform (record 782): the header, then count entries. */
typedef struct HostTransformHeader {
  uint32_t size;    /* 28 */
  int32_t left, top, right, bottom; /* twips */
  uint32_t count;   /* entries that follow */
  uint32_t zero;
} HostTransformHeader;

typedef struct HostTransformEntry {
  uint32_t kind;    /* kHostXfrm* */
  int32_t centerX, centerY;
  uint32_t zero1, zero2;
  uint32_t hFactor; /* kHostXfrmFlipFactor in a horizontal flip, else 0 */
  uint32_t vFactor; /* kHostXfrmFlipFactor in a vertical flip, else 0 */
  uint32_t zero3, zero4;
  uint32_t angle;   /* rotate: tenths of a degree counter-clockwise */
} HostTransformEntry;

enum { kHostXfrmRotate = 2, kHostXfrmFlipH = 16, kHostXfrmFlipV = 32 };
#define kHostXfrmOleEnd 0x80000000u
#define kHostXfrmFlipFactor 0xFFFF0001u

/* Preset shape record (codes 819..1006). */
typedef struct HostPresetShape {
  uint32_t size;    /* 88 */
  uint32_t zero;
  int32_t left, top, right, bottom; /* twips */
  struct {
    uint32_t present;
    int32_t value;
  } adjust[8];
} HostPresetShape;

/* Path header (record 778). */
typedef struct HostPathHeader {
  uint32_t words[16]; /* 24, 0, 0, W, H, 1, 60, 0, 0, left, top, cx'<<16|W', cy'<<16|H', 0, 0, 0 */
} HostPathHeader;

/* Drawing header (HostPutDrawingHeader), after HostBeginObject(kOa12ObjDrawing)
 * and HostSetDrawingKind. */
typedef struct HostDrawingHeader {
  uint32_t size;    /* 48 */
  int32_t left, top, right, bottom; /* twips */
  uint32_t unitsX, unitsY; /* 1440, 1440 */
  uint32_t flags;   /* 0x10000000, + 0x2 chart, + 0x400 VML text fitted to its shape */
  uint32_t extra[4]; /* chart 0x00FFFFFF, 0, 0x02FFFFFF, 0; VML 0, 0, 0x00FFFFFF, 0 */
} HostDrawingHeader;

/* Graphic object (HostPutGraphicObject): pictures, picture brushes, chart
 * images. Every byte not named is 0. */
typedef struct HostGraphicObject {
  uint32_t size;          /* 0: 196 */
  uint32_t flags;         /* 4: kHostGraphic* */
  uint32_t kind;          /* 8: 1 picture, 5 with a media link */
  uint32_t rotation;      /* 12: tenths of a degree */
  uint32_t word16;        /* 16 */
  uint32_t fullHeight;    /* 20 */
  uint32_t fullWidth;     /* 24 */
  uint32_t reserved28[2]; /* 28 */
  uint32_t cropTop;       /* 36 */
  uint32_t cropLeft;      /* 40 */
  uint32_t cropBottom;    /* 44 */
  uint32_t cropRight;     /* 48 */
  uint32_t visibleHeight; /* 52 */
  uint32_t visibleWidth;  /* 56 */
  uint32_t reserved60[20]; /* 60 */
  uint32_t word140;       /* 140: 72 pictures, 24 picture brushes, 42 chart images */
  uint32_t reserved144[4]; /* 144 */
  uint32_t referenceId;   /* 160 */
  uint32_t mediaReferenceId; /* 164 */
  uint32_t altTextId;     /* 168 */
  uint32_t reserved172;   /* 172 */
  uint32_t transparentColor; /* 176 */
  uint32_t reserved180[3]; /* 180 */
  uint32_t nameId;        /* 192: 0xFFFFFFFF when none */
} HostGraphicObject;

enum {
  kHostGraphicAltText = 0x4,
  kHostGraphicTransparent = 0x8,
  kHostGraphicRot90 = 0x40,
  kHostGraphicRot180 = 0x80,
  kHostGraphicRot270 = 0x100,
  kHostGraphicFlipV = 0x200,
  kHostGraphicFlipH = 0x400,
  kHostGraphicAlways = 0x800,
  kHostGraphicTransparentOnly = 0x1000
};

/* Placement of a picture or chart image (HostPlaceObject). */
typedef struct HostPlacement {
  uint32_t one;           /* 0: 1 */
  uint32_t two;           /* 4: 2 */
  int32_t left;           /* 8 */
  int32_t top;            /* 12 */
  uint32_t reserved16[14]; /* 16 */
  uint32_t word72;        /* 72: 24 */
  int32_t width;          /* 76 */
  int32_t height;         /* 80 */
  uint32_t reserved84[26]; /* 84 */
} HostPlacement;

/* Picture-brush tiling (attribute 271). */
typedef struct HostPictureTiling {
  uint32_t mode;          /* 48 stretched, 3 tiled */
  int32_t width, height;  /* full size; 0 when tiled */
  int32_t tileX, tileY;
} HostPictureTiling;

/* Pattern bitmap (HostDefineBrush(1, 44, 1, rec, out id)). */
typedef struct HostPatternBitmap {
  uint32_t one;           /* 1 */
  uint32_t width;         /* 8 */
  uint32_t height;        /* 8 */
  uint32_t two;           /* 2 */
  uint32_t one2, one3;    /* 1, 1 */
  uint16_t rows[8];       /* the pattern's row bytes from the top, widened */
  uint32_t zero;
} HostPatternBitmap;

/* Gradient (HostPutGradient(178, rec, out id)). */
typedef struct HostGradient {
  uint32_t type;          /* 0 linear, 1 circle, 2 rectangle */
  uint32_t focusX, focusY; /* percent */
  uint32_t angle;         /* degrees */
  uint32_t zero;
} HostGradient;

/* The record of HostBeginReference: the host may write the reference's id
 * into its first word. */
typedef struct HostReference {
  uint32_t id;            /* preset to kOa12NoReference */
} HostReference;

#ifdef __cplusplus
}
#include <cstddef>
static_assert(sizeof(Oa12Pen) == 16, "pen is 16 bytes");
static_assert(sizeof(Oa12Brush) == 16, "brush is 16 bytes");
static_assert(sizeof(HostLineEnd) == 24, "line end is 24 bytes");
static_assert(sizeof(HostTransformHeader) == 28, "transform header is 28 bytes");
static_assert(sizeof(HostTransformEntry) == 40, "transform entry is 40 bytes");
static_assert(sizeof(HostPresetShape) == 88, "preset shape record is 88 bytes");
static_assert(sizeof(HostPathHeader) == 64, "path header is 64 bytes");
static_assert(sizeof(HostDrawingHeader) == 48, "drawing header is 48 bytes");
static_assert(sizeof(HostGraphicObject) == 196, "graphic object is 196 bytes");
static_assert(offsetof(HostGraphicObject, word140) == 140, "graphic object word 140");
static_assert(offsetof(HostGraphicObject, referenceId) == 160, "graphic object reference id");
static_assert(offsetof(HostGraphicObject, altTextId) == 168, "graphic object alt text");
static_assert(offsetof(HostGraphicObject, transparentColor) == 176, "graphic object colour");
static_assert(offsetof(HostGraphicObject, nameId) == 192, "graphic object name");
static_assert(sizeof(HostPlacement) == 188, "placement is 188 bytes");
static_assert(offsetof(HostPlacement, word72) == 72, "placement word 72");
static_assert(offsetof(HostPlacement, width) == 76, "placement width");
static_assert(sizeof(HostPictureTiling) == 20, "tiling record is 20 bytes");
static_assert(sizeof(HostPatternBitmap) == 44, "pattern bitmap is 44 bytes");
static_assert(sizeof(HostGradient) == 20, "gradient record is 20 bytes");
#endif

#endif /* OA12HOST_H */
