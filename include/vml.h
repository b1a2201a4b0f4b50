/* vml.h: the VML family. A filter creates one VMLState per document with
 * VMLInitImp, registers the VML vocabularies on its XML readers, caches the
 * VML parts it needs, finds shapes by id, spid, comment or control, reads
 * them one top-level shape at a time and frees the state with VMLDeinit.
 *
 * The filter owns a VMLHandle and a VMLDrawInfo, which must keep their
 * addresses for the life of the state; the library owns the VMLState.
 *
 * Kept as the interface has always behaved:
 * - the handle's out flags are only ever OR-ed in; the filter clears them
 *   per shape;
 * - the pointers that VMLFileGetDrawingInfo and VMLGetControlLocation hand
 *   out point into the part's shape array and stay valid until shapes are
 *   next added to that part;
 * - caching a part a second time answers 0 and leaves the index
 *   out-parameter at 0xFFFF (the first index stays the part's).
 *
 * No C++ exception leaves these functions: a failing standard allocator
 * (id maps, shape id arrays) answers kFutNoMemoryStore (13). */
#ifndef FUT_VML_H
#define FUT_VML_H

#include "fut_base.h"
#include "fut_dynstore.h"
#include "fut_types.h"
#include "host.h"
#include "oa12host.h"
#include "o12tagrecord.h"
#include "pkg.h"
#include "zavut_io.h"
#include "zavut_xml.h"

#ifdef __cplusplus
namespace qel {
class WString;
}
typedef qel::WString VMLWString;
extern "C" {
#else
typedef struct VMLWString VMLWString;
#endif

typedef struct VMLState VMLState;
typedef struct MSBINLegacyDocTextInfo MSBINLegacyDocTextInfo;

/* ---- Vocabularies --------------------------------------------------------
 * Namespace ids and tag groups of the five VML vocabularies. */
enum {
  kVMLNsVml = 0xd0000, kVMLGroupVml = 0xa0000,
  kVMLNsOffice = 0xf0000, kVMLGroupOffice = 0xc0000,
  kVMLNsWord = 0xe0000, kVMLGroupWord = 0xb0000,
  kVMLNsExcel = 0x110000, kVMLGroupExcel = 0xe0000,
  kVMLNsPowerPoint = 0x120000, kVMLGroupPowerPoint = 0xf0000
};

/* Tag ids of the VML vocabulary. */
enum {
  kVMLTagAction = 1, kVMLTagArc = 2, kVMLTagBackground = 3, kVMLTagBehavior = 4,
  kVMLTagCurve = 5, kVMLTagF = 6, kVMLTagFill = 7, kVMLTagFormulas = 8, kVMLTagGroup = 9,
  kVMLTagH = 10, kVMLTagHandles = 11, kVMLTagImage = 12, kVMLTagImagedata = 13,
  kVMLTagLine = 14, kVMLTagOval = 15, kVMLTagPath = 16, kVMLTagPolyline = 17,
  kVMLTagRect = 18, kVMLTagRoundrect = 19, kVMLTagSequence = 20, kVMLTagShadow = 21,
  kVMLTagShape = 22, kVMLTagShapetype = 23, kVMLTagStroke = 24, kVMLTagTextbox = 25,
  kVMLTagTextpath = 26, kVMLTagVMLFrame = 27
};
/* Tag ids of the other vocabularies that the library acts on. */
enum {
  kVMLTagOLEObject = 0x2016,
  kVMLTagWrap = 0x1005,
  kVMLTagIsComment = 0x4001, kVMLTagTextData = 0x4002,
  kVMLTagAnchor = 0x3003, kVMLTagChecked = 0x300B, kVMLTagClientData = 0x300C
};

/* ---- Records the filter owns ---------------------------------------------- */

/* The filter's handle of a VML state. */
typedef struct VMLHandle {
  VMLState* state;           /* set by VMLInitImp; NULL before */
  void* drawingRecord;       /* out: the drawing record of the last finished shape */
  uint32_t leftPercent;      /* out: mso-left-percent (out flag 2) */
  uint32_t topPercent;       /* out: mso-top-percent (out flag 1) */
  uint32_t flags;            /* out, only OR-ed: 1 top percent, 2 left percent */
} VMLHandle;

/* Placement of a top-level shape as its style gives it (VMLStyle fields from
 * z-index to percent flags, lengths in twips). */
typedef struct VMLPositionBlock {
  int32_t zIndex;
  int32_t x, y, width, height;
  int32_t widthPercent;        /* per mille */
  uint32_t widthRelative;
  int32_t heightPercent;       /* per mille */
  uint32_t heightRelative;
  int32_t leftPercent, topPercent;
  uint32_t horizontalPosition, verticalPosition;
  uint32_t horizontalRelative, verticalRelative;
  uint32_t wrapType, wrapSide;
  int32_t wrapLeft, wrapRight, wrapTop, wrapBottom;
  int32_t insetLeft, insetTop, insetRight, insetBottom;
  /* 2 top percent, 8 left percent, 16 height percent, 32 width percent;
   * in the VMLDrawInfo also 1 o:allowincell false, 4 o:allowoverlap false */
  uint32_t percentFlags;
} VMLPositionBlock;

/* The 208-byte drawing record handed to the filter and sent to the host. */
typedef struct VMLDrawingRecord {
  uint32_t one;               /* 1 */
  /* word 0: the host kind while the shape is read; when it is complete, the
   * shape's anchor record (VMLShapeEntry words 0..15) */
  uint32_t anchor[16];
  uint32_t zero;              /* 0 */
  uint32_t flags;             /* always 8 and 16; 4 when the height grows with the text */
  int32_t width;              /* twips */
  int32_t height;             /* twips; 0 when the height grows with the text */
  int32_t wrapLeft, wrapRight;  /* default 180 */
  int32_t wrapTop, wrapBottom;  /* default 0 */
  uint8_t reserved[100];
  int32_t zIndex;             /* default 1 */
  int32_t minusOne;           /* -1 */
} VMLDrawingRecord;

/* Flags of VMLDrawInfo.drawingFlags. */
enum {
  kVMLDrawFrameOpen = 0x1,
  kVMLDrawRootKnown = 0x2,
  kVMLDrawFromShapeBookmark = 0x4,
  kVMLDrawObjectPending = 0x8,
  kVMLDrawCellAnchors = 0x10,
  kVMLDrawHidden = 0x20,
  kVMLDrawInFont = 0x40,
  kVMLDrawPlainRect = 0x80
};

/* Reading position and drawing record of the shape being read; the filter's,
 * kept for the life of the state. */
typedef struct VMLDrawInfo {
  uint16_t breakAnswer;        /* answer of the last HostPutBreak(11) */
  UTXMLBOOKMARK bookmark;      /* where the next reading call continues */
  uint32_t drawingFlags;       /* kVMLDraw... */
  O12TagRecord root;           /* identity head of the root element */
  uint16_t rootDepth;          /* 0 when the shape is complete */
  uint16_t scanDepth;          /* pre-scan depth of shape-like elements */
  uint16_t mode;               /* 2: inside a DrawingML graphic frame */
  uint16_t frameCount;         /* frames on the frame stack */
  uint16_t frameCapacity;      /* frames the stack holds */
  VMLPositionBlock position;   /* the top-level shape's placement */
  VMLDrawingRecord drawing;
  uint32_t altTextId;
  uint32_t hyperlinkFlags;     /* 1 a title was given */
  uint32_t hyperlinkRef;       /* 0 none */
  uint32_t hyperlinkTitle;
  uint32_t objectNumber;       /* object ids are this OR 0x300000 */
  uint32_t controlArgument;
  uint32_t controlRowHeight;
  int32_t drawingTop, drawingLeft;
  uint32_t verticalGrid[3];    /* mode, a, b */
  uint32_t horizontalGrid[3];  /* mode, a, b */
  int32_t pageWidth, pageHeight;
  int32_t marginLeft, marginRight;
  int32_t marginTop, marginBottom;
} VMLDrawInfo;

/* ---- Records of the cache --------------------------------------------------- */

/* A relationship that a part's VML refers to; strings are pool offsets. */
typedef struct VMLImageRel {
  uint32_t id;
  uint32_t target;
  uint16_t external;  /* 1 for an external target */
} VMLImageRel;

/* One v:shapetype of a part. */
typedef struct VMLShapeTypeEntry {
  uint32_t id;            /* pool offset */
  uint32_t isRectangle;   /* 1 when its path draws a plain rectangle */
  UTXMLBOOKMARK start;    /* its start tag */
} VMLShapeTypeEntry;

/* Flags of VMLShapeEntry.flags. */
enum {
  kVMLShapeComment = 0x1,
  kVMLShapeOle = 0x2,
  kVMLShapeScrollBar = 0x4,
  kVMLShapeFitText = 0x8,
  kVMLShapeCellAnchor = 0x10  /* an x:Anchor was read for this shape */
};

/* One top-level shape of a part. */
typedef struct VMLShapeEntry {
  /* word processing: 0, vertical and horizontal position flags, x and y
   * offsets, wrap flags, 0, 0, wrap mode | side; spreadsheet: 257, then the
   * from-anchor (-1, column, row, x, y) at 1..5 and the to-anchor at 9..13 */
  uint32_t anchor[16];
  uint32_t word16;         /* 0 */
  UTXMLBOOKMARK start;     /* its start tag */
  uint32_t serial;         /* from 1, across every part of the state */
  uint16_t flags;          /* kVMLShape... */
  uint32_t oleId;          /* pool offset of the OLE relationship Id */
  uint32_t oleTarget;      /* pool offset of its Target */
  uint16_t oleExternal;
  int32_t oleImageId;      /* -1 none */
  int32_t oleEffectsId;    /* -1 none */
  int32_t oleCrop[4];      /* x1, y1, x2, y2 */
  uint16_t shapeType;      /* index of its shapetype, 0xFFFF none */
  uint32_t styleHash;      /* hash code of its style text, 0 none */
} VMLShapeEntry;

/* One cached part. */
typedef struct VMLFileEntry {
  HIOFILE member;          /* NULL for a part cached for inline blocks */
  uint32_t name;           /* pool offset of the part name */
  UTXMLREADER* reader;     /* NULL for inline blocks */
  FUTBlock imageRels;      /* VMLImageRel */
  uint16_t imageRelCount, imageRelCapacity;
  FUTBlock shapes;         /* VMLShapeEntry */
  uint32_t shapeCapacity, shapeCount;
  FUTBlock shapeTypes;     /* VMLShapeTypeEntry */
  uint16_t shapeTypeCapacity, shapeTypeCount;
  FUTBlock controls;       /* u32 shape indexes, sorted by from-row */
  uint32_t controlCapacity, controlCount;
  void* idMap;             /* qel::FastHashMap<const qel::WString*, unsigned long> */
  void* spidMap;
} VMLFileEntry;

/* ---- Frames and the current shape ------------------------------------------ */

/* One open shape-like element: its coordinate system and its box in the
 * parent's coordinates. */
typedef struct VMLFrame {
  int32_t originX, originY, coordWidth, coordHeight;
  int32_t coordReserved[2];
  int32_t x, y, width, height;
  int32_t rotation;        /* tenths of a degree */
  uint16_t flip;           /* 1 x, 2 y */
  uint16_t placementUnused;
  uint16_t flags;          /* 1 transform sent, 2 hidden */
  uint16_t unused;
} VMLFrame;

/* The line-end record of a pen. */
typedef struct VMLLineEnd {
  uint32_t size;           /* 24 */
  uint32_t style;
  uint32_t width;          /* 0x10001 */
  uint32_t length;         /* 0x10001 */
  uint32_t reserved[2];
} VMLLineEnd;

/* The pen of the current shape. */
typedef struct VMLPen {
  uint32_t style;          /* 0x200 */
  int32_t width;           /* twips */
  int32_t width2;
  uint32_t color;
  uint32_t opacity;
} VMLPen;

/* The shape being read; cleared for every shape-like element but
 * v:shapetype. */
typedef struct VMLShapeBlock {
  uint32_t flags;          /* 1 text box, 2 image, 4 text path, 8 text anchor, 16 text data,
                              0x20 form control, 0x40 checked, 0x80 check box, 0x100 radio */
  uint32_t textAnchor;
  int32_t bounds[4];       /* x1, y1, x2, y2 in its own coordinates */
  uint16_t shapeType;      /* 0xFFFF none */
  uint16_t adjustCount;
  uint32_t polylineCount;
  uint32_t fillPresence;   /* 1 filled given, ... */
  uint32_t fillOn;
  uint32_t fillColor;
  int32_t fillImageId;     /* -1 none */
  uint32_t fillType;       /* solid 0, gradient 1, radial 2, tile 3, pattern 4, frame 5 */
  uint32_t fillColor2;
  int32_t fillAmount;      /* colour 2 from the fill colour: lighten > 0, darken < 0 */
  uint32_t fillTransparency;
  int32_t fillFocus;       /* percent */
  uint16_t fillFocusX, fillFocusY; /* percent */
  int32_t fillAngle;       /* degrees */
  uint32_t fillTitleId;    /* string id (fill presence 0x800) */
  uint32_t strokePresence; /* 1 stroked given, ... */
  uint32_t strokeOn;
  VMLPen pen;
  VMLLineEnd lineStart, lineEnd;
  uint32_t hyperlinkFlags, hyperlinkRef, hyperlinkTitle;
  uint32_t altId;
  int32_t titleId;         /* graphic-object title id, -1 none */
  HostGraphicObject picture; /* the image of v:imagedata (shape flag 2) */
  int32_t brightness;      /* percent, image effects */
  int32_t contrast;
  uint32_t effects;        /* 1 brightness given, 2 contrast given */
  uint32_t autoHeight;
  uint32_t textPathFits;
  UTXMLBOOKMARK textBox, textPath, textData;
} VMLShapeBlock;

/* The element callback of the reading calls. */
typedef uint16_t (*VMLElementCallback)(uint32_t isText, O12TagRecord* tag, UTXMLREADER* reader,
                                       const char16_t* name, void* context);

/* Reading flags of the state. */
enum {
  kVMLReadInShape = 0x1,
  kVMLReadSendingText = 0x2,
  kVMLReadShapeTypeContent = 0x4,
  kVMLReadControlAdded = 0x8,
  /* a reading call is running: the calls that scan or read refuse (15) */
  kVMLReadActive = 0x10,
  /* the shapetype read for a shape is open: shapes and shapetypes inside it
   * are passed over */
  kVMLReadShapeTypeOpen = 0x20
};

/* Caps of the 16-bit counters that the input drives. */
enum {
  kVMLMaxCacheEntries = 0xFFFE,   /* 0xFFFF means "no index" */
  kVMLMaxShapeTypes = 0xFFFF,
  kVMLMaxImageRels = 0xFFFF,
  kVMLMaxFrames = 0xFFFF,
  kVMLMaxPoints = 0xFFFF,
  kVMLMaxFormulas = 128
};

/* The library's state. The host table comes first: the legacy text output
 * reads the state as a table. */
struct VMLState {
  HostFunctionTable host;      /* 150 positions and both contexts */
  FUTBlock self;               /* this block */
  VMLHandle* handle;
  VMLDrawInfo* drawInfo;
  VMLElementCallback callback;
  void* callbackContext;
  uint16_t hostKind;           /* 0 word processing, 1 spreadsheet */
  HIOFILE archive;
  uint32_t ownsArchive;        /* 1 when the state opened the view and closes it */
  uint16_t currentCache;
  VMLFileEntry* currentEntry;
  uint32_t encrypted;
  uint32_t locatorId;          /* -1 none */
  MSBINLegacyDocTextInfo* legacyText;
  int32_t currentShape;        /* -1 none */
  uint32_t readingFlags;       /* kVMLRead... */
  uint32_t shapeSerial;
  VMLShapeBlock shape;
  VMLFrame* topFrame;
  int32_t* topPlacement;       /* the top frame's placement block */
  int32_t adjust[8];
  int32_t formulas[kVMLMaxFormulas];
  uint16_t formulaCount;
  FUTBlock pool;               /* UTF-16 string pool */
  uint32_t poolCapacity, poolUsed;
  uint16_t storeVar;           /* the dynamic-store variable of the frame stack */
  FUTBlock frames;             /* VMLFrame stack (process heap) */
  VMLFrame* frameBase;
  FUTBlock pathText;           /* UTF-16 */
  uint32_t pathCapacity, pathLength;
  FUTBlock points;             /* (i32 x, i32 y) pairs */
  uint16_t pointCapacity, pointCount;
  FUTBlock entries;            /* VMLFileEntry */
  uint16_t entryCapacity, entryCount;
  FUTDynamicStore store;
};

/* ---- Exports ------------------------------------------------------------------ */

/* 15 for a null handle or drawing info; clears the handle's out-fields;
 * allocates the state (the allocator's status on failure) and keeps the
 * table, contexts, handle, drawing info and host kind. */
FUT_EXPORT uint16_t VMLInitImp(VMLHandle* handle, VMLDrawInfo* drawInfo, uint16_t hostKind,
                               const HostFunctionTable* table, void* context1, void* context2);
/* Frees the state and everything it holds; the handle's state word is
 * cleared. */
FUT_EXPORT void VMLDeinit(VMLHandle* handle);
/* Registers the five vocabularies on reader in order, stopping at the first
 * that fails; 15 for a null reader, else 0 in every case. */
FUT_EXPORT uint16_t VMLAddTagMaps(UTXMLREADER* reader);

/* Setters: nothing for a null handle or a handle without state. */
FUT_EXPORT void VMLSetEncrypted(VMLHandle* handle, uint32_t encrypted);
FUT_EXPORT void VMLSetPackageLocatorId(VMLHandle* handle, uint32_t id);
FUT_EXPORT void VMLSetLegacyDocTextInfo(VMLHandle* handle, MSBINLegacyDocTextInfo* info);
FUT_EXPORT void VMLSetVerticalGrid(VMLHandle* handle, uint32_t mode, uint32_t a, uint32_t b);
FUT_EXPORT void VMLSetHorizontalGrid(VMLHandle* handle, uint32_t mode, uint32_t a, uint32_t b);

/* Queries: 15 for a null handle or state or a cache index of 0xFFFF or not
 * below the number of cached parts; each makes the part current. */
FUT_EXPORT uint16_t VMLGetShapeCnt(VMLHandle* handle, uint16_t cacheIndex, uint32_t* count);
FUT_EXPORT uint16_t VMLGetControlCnt(VMLHandle* handle, uint16_t cacheIndex, uint32_t* count);
/* Pointers to the from-anchor (anchor words 1..8) and to-anchor (words
 * 9..15) of the control's shape entry; 15 for a control number not below
 * the count; 25 when the control's shape has no cell anchor read. */
FUT_EXPORT uint16_t VMLGetControlLocation(VMLHandle* handle, uint16_t cacheIndex,
                                          uint32_t control, uint32_t** from, uint32_t** to);
/* A new array (the caller frees it with delete[]) of shape count + 1
 * pointers: one per key of the part's id map in the map's order, each to a
 * string that stays the state's, the rest NULL. 25 when the part has no
 * shapes (nothing handed out); 13 when the allocator fails. */
FUT_EXPORT uint16_t VMLGetShapeIds(VMLHandle* handle, uint16_t cacheIndex,
                                   const VMLWString*** ids);

/* Save points of the frame stack under a key (keys must increase); the
 * filter saves its VMLDrawInfo itself. */
FUT_EXPORT uint16_t VMLSaveData(VMLHandle* handle, uint16_t key);
/* Replaces the frame stack with the copy saved under exactly key, or none;
 * the frame capacity comes from the copy's size and the count is cut to it. */
FUT_EXPORT uint16_t VMLRestoreData(VMLHandle* handle, uint16_t key);

/* Caches the VML part part of the package archive (opened as the state's
 * own view on first use) and pre-scans it; *cacheIndex is 0xFFFF until a new
 * entry is made. */
FUT_EXPORT uint16_t VMLFileCache(VMLHandle* handle, uint16_t* cacheIndex, HIOFILE archive,
                                 PKGFile* part);
/* A shape by id, else by o:spid (exact text); 25 when absent. */
FUT_EXPORT uint16_t VMLFileGetDrawingInfo(VMLHandle* handle, uint32_t* shapeIndex,
                                          VMLShapeEntry** entry, uint16_t cacheIndex,
                                          const char16_t* id);
/* The n-th comment shape (from 0, in index order); 25 when there is none. */
FUT_EXPORT uint16_t VMLFileGetCommentInfo(VMLHandle* handle, uint32_t* shapeIndex,
                                          VMLShapeEntry** entry, uint16_t cacheIndex, int16_t n);
/* Records the OLE relationship idLength units (with the NUL) of id, of
 * relationships of part, on the shape once. */
FUT_EXPORT uint16_t VMLFileSetDrawingOLE(VMLHandle* handle, uint32_t shapeIndex,
                                         uint16_t cacheIndex, const char16_t* id,
                                         uint32_t idLength, PKGFile* part);

/* ---- Reading ------------------------------------------------------------------
 * One top-level shape at a time: prepare, read until done, finish. While a
 * reading call runs (also from its element callback) the calls that scan or
 * read (VMLFileCache, the Prep and Read calls, VMLFinishDrawing,
 * VMLRestoreData) answer 15 and change nothing: a nested read never
 * disturbs the one that is running. */

/* Readies shape shapeIndex of a cached part for reading in mode (2: inside a
 * DrawingML graphic frame, no drawing object of its own); 15 for a null
 * handle or state or a shape index of -1. */
FUT_EXPORT uint16_t VMLFilePrepDrawing(VMLHandle* handle, int32_t shapeIndex, uint16_t mode);
/* VMLBlockReadDrawing with the cached part's own reader (15 when the cache
 * index names no usable part or the part has no reader). */
FUT_EXPORT uint16_t VMLFileReadDrawing(VMLHandle* handle, uint32_t shapeIndex, uint16_t cacheIndex,
                                       VMLElementCallback callback, void* context, uint32_t* done);
/* Pre-scans the inline block that reader stands in, up to the end of the
 * element whose identity and tag id root[0], root[1] give; answers the
 * block's top-level shape and the cache index of part (-1 / 0xFFFF when the
 * block holds none). The reader is left so that its next read delivers the
 * block's end tag. */
FUT_EXPORT uint16_t VMLBlockPrepDrawing(VMLHandle* handle, uint32_t* shapeIndex,
                                        uint16_t* cacheIndex, const uint32_t* root, PKGFile* part,
                                        UTXMLREADER* reader);
/* Reads (part of) one shape on reader, which is put back where it was; *done
 * is 1 when the shape is complete, 0 when the host paused the read (the next
 * call continues). */
FUT_EXPORT uint16_t VMLBlockReadDrawing(VMLHandle* handle, uint32_t shapeIndex, uint16_t cacheIndex,
                                        UTXMLREADER* reader, VMLElementCallback callback,
                                        void* context, uint32_t* done);
/* Sends the drawing object of the finished shape when one is pending (once:
 * a second call sends nothing); clears the handle's drawing record pointer
 * and top percent. */
FUT_EXPORT uint16_t VMLFinishDrawing(VMLHandle* handle, uint16_t cacheIndex, uint32_t shapeIndex);

/* Reads form control number control (in row order) of the cached part from
 * its shape's bookmark, with no element callback: its text and glyph, then
 * the control as a picture placed on the sheet. argument is kept in the
 * VMLDrawInfo; rowHeight (twips) places the glyph. 15 for a null handle or
 * state, a bad cache index, a control number not below the count, a part
 * without a reader of its own, or while a reading call runs; 25 when the
 * control's shape is unknown or has no cell anchor; else the reading
 * loop's status. */
FUT_EXPORT uint16_t VMLProcessControl(VMLHandle* handle, uint16_t cacheIndex, uint32_t control,
                                      uint32_t argument, uint32_t rowHeight);

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>
static_assert(sizeof(VMLHandle) == 32, "VMLHandle is 32 bytes");
static_assert(offsetof(VMLHandle, flags) == 24, "VMLHandle out flags");
static_assert(sizeof(VMLPositionBlock) == 104, "the position block is 26 words");
static_assert(sizeof(VMLDrawingRecord) == 208, "the drawing record is 208 bytes");
static_assert(offsetof(VMLDrawingRecord, anchor) == 4, "drawing record: anchor at 4");
static_assert(offsetof(VMLDrawingRecord, zero) == 68, "drawing record: 68");
static_assert(offsetof(VMLDrawingRecord, flags) == 72, "drawing record: flags at 72");
static_assert(offsetof(VMLDrawingRecord, width) == 76, "drawing record: width at 76");
static_assert(offsetof(VMLDrawingRecord, height) == 80, "drawing record: height at 80");
static_assert(offsetof(VMLDrawingRecord, wrapLeft) == 84, "drawing record: wrap at 84");
static_assert(offsetof(VMLDrawingRecord, wrapTop) == 92, "drawing record: wrap at 92");
static_assert(offsetof(VMLDrawingRecord, zIndex) == 200, "drawing record: z-index at 200");
static_assert(offsetof(VMLDrawingRecord, minusOne) == 204, "drawing record: -1 at 204");
static_assert(offsetof(VMLDrawInfo, bookmark) == 8, "VMLDrawInfo bookmark");
static_assert(offsetof(VMLDrawInfo, position) == 88, "VMLDrawInfo position block");
static_assert(offsetof(VMLDrawInfo, drawing) == 192, "VMLDrawInfo drawing record");
static_assert(sizeof(VMLDrawInfo) == 488, "VMLDrawInfo is 488 bytes");
static_assert(sizeof(VMLImageRel) == 12, "VMLImageRel is 12 bytes");
static_assert(sizeof(VMLShapeTypeEntry) == 56, "VMLShapeTypeEntry is 56 bytes");
static_assert(offsetof(VMLShapeEntry, word16) == 64, "VMLShapeEntry word 16");
static_assert(offsetof(VMLShapeEntry, start) == 72, "VMLShapeEntry bookmark");
static_assert(offsetof(VMLShapeEntry, serial) == 120, "VMLShapeEntry serial");
static_assert(offsetof(VMLShapeEntry, shapeType) == 164, "VMLShapeEntry shapetype");
static_assert(sizeof(VMLShapeEntry) == 176, "VMLShapeEntry is 176 bytes");
static_assert(sizeof(VMLFrame) == 52, "VMLFrame is 13 words");
static_assert(offsetof(VMLFrame, x) == 24, "VMLFrame placement block");
static_assert(offsetof(VMLState, host) == 0, "the host table comes first");
#endif

#endif /* FUT_VML_H */
