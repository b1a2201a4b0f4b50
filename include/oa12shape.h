/* oa12shape.h: the DrawingML shape record, the group record, custom paths,
 * media links and the record lists' append and destroy operations.
 *
 * Ownership: an Oa12Shape owns its fill and picture-fill blocks, its line's
 * fill, hyperlink and media targets, adjust and path lists, text body,
 * description, name and graphic-data record. Oa12AddShape moves all of that
 * into the list: the caller must not destroy its own copy afterwards but
 * zero it or reuse it as new. A list owns its entries and what they own.
 * Entries move when a list grows: keep indexes, not entry pointers, across
 * an append. */
#ifndef OA12SHAPE_H
#define OA12SHAPE_H

#include <stdint.h>

#include "fut_base.h"
#include "oa12adjust.h"
#include "oa12base.h"
#include "oa12color.h"
#include "oa12fill.h"
#include "oa12line.h"
#include "oa12table.h"
#include "oa12text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Graphic kinds of Oa12Shape.kind. 1..187 is a preset geometry id. */
#define kOa12KindNone 0u
#define kOa12KindChart 0x80000001u    /* graphic data: Oa12Chart */
#define kOa12KindCustom 0x80000002u   /* custom geometry: the paths */
#define kOa12KindTable 0x80000003u    /* graphic data: Oa12Table */
#define kOa12KindLegacy 0x80000004u   /* OLE object or VML drawing: Oa12LegacyDrawingRef or none */
#define kOa12KindDiagram 0x80000005u  /* graphic data: Oa12Diagram */

/* Content flags of Oa12Shape.flags. */
enum {
  kOa12ShapeFill = 0x1,
  kOa12ShapeHidden = 0x2,
  kOa12ShapeHyperlink = 0x4,
  kOa12ShapeLine = 0x8,
  kOa12ShapePicture = 0x10,
  kOa12ShapeTextBody = 0x40,
  kOa12ShapeXfrm = 0x80,
  kOa12ShapeFontRef = 0x100,
  kOa12ShapeGroupFill = 0x400,  /* takes its group's fill; no other fill is read */
  kOa12ShapeEffects = 0x800,
  kOa12ShapeMedia = 0x2000      /* set by the filter after reading videoFile */
};

/* Path commands and their point counts. */
enum {
  kOa12PathArcTo = 1,
  kOa12PathCubicBezTo = 2,
  kOa12PathQuadBezTo = 3,
  kOa12PathClose = 4,
  kOa12PathLnTo = 5,
  kOa12PathMoveTo = 6
};

/* One command of a path's command list. */
typedef struct Oa12PathCommand {
  uint16_t command;     /* kOa12Path* */
  uint16_t pointCount;
} Oa12PathCommand;

/* One point of a path's point list. */
typedef struct Oa12PathPoint {
  int32_t x, y;
} Oa12PathPoint;

/* One custom-geometry path. */
typedef struct Oa12Path {
  uint32_t valid;       /* 1 when every command carries the points it needs */
  uint32_t stroke;      /* 1 unless stroke="0" */
  uint32_t fillMode;    /* 1 darken .. 6 norm (default) */
  int32_t w, h;
  Oa12List commands;    /* Oa12PathCommand, owned */
  Oa12List points;      /* Oa12PathPoint, owned; word holds the capacity */
} Oa12Path;

/* A shape's media link (linked video). */
typedef struct Oa12Media {
  uint32_t flags;       /* kOa12MediaRangeFlag */
  uint32_t targetMode;  /* as the relationship's */
  int32_t relNumber;    /* decimal number at the start of the link value */
  uint32_t hostRefId;   /* written by the host when the media reference opens */
  uint32_t targetLength; /* units, without the NUL */
  void* block;          /* heap block of the target, owned */
  char16_t* target;     /* the same copy, NUL-terminated */
  uint32_t extraCode;   /* extra range code */
  uint32_t rangeStart;
  uint32_t rangeLength; /* end - start + 1 */
} Oa12Media;

enum { kOa12MediaRangeFlag = 0x20 };

/* Graphic-data record of a kOa12KindLegacy shape whose VML drawing was found
 * (on the heap; owns nothing). */
typedef struct Oa12LegacyDrawingRef {
  uint32_t shapeIndex;  /* index of the VML shape within the cached VML part */
  uint16_t cacheIndex;  /* VML cache index */
} Oa12LegacyDrawingRef;

/* A counted UTF-16 string without NUL, on the heap. */
typedef struct Oa12String {
  uint32_t length;      /* units */
  char16_t* text;       /* heap copy, owned; NULL when absent */
} Oa12String;

/* The shape record built by the filter and the readers, appended to shape
 * lists by value. */
struct Oa12Shape {
  int32_t id;             /* cNvPr id; with the next word the shape's host id */
  uint32_t filterWords[3]; /* the filter's; the first 16 bytes go with the marker */
  uint32_t kind;          /* kOa12Kind* or a preset id */
  uint32_t flags;         /* kOa12Shape* content flags */
  uint32_t contentRole;   /* set only by the filter (7 and 8: text-body object) */
  uint32_t reserved1[2];  /* the filter's */
  uint32_t twips;         /* non-zero: the transform is already in twips */
  uint32_t textBox;       /* 1 for a text box */
  uint32_t reserved2;     /* the filter's (non-zero: a chart keeps its frame transform) */
  Oa12Xfrm xfrm;
  uint32_t softEdgeFlags; /* 1 present */
  uint32_t softEdgeRadius; /* twips */
  Oa12Fill fill;
  Oa12Line line;
  Oa12FontRef fontRef;    /* the style's font reference */
  Oa12Hyperlink hyperlink; /* click hyperlink */
  Oa12Fill pictureFill;   /* the blipFill of a picture */
  Oa12Media media;
  Oa12List adjusts;       /* Oa12Adjust */
  Oa12List paths;         /* Oa12Path */
  Oa12TextBody textBody;
  Oa12String description; /* descr */
  Oa12String name;        /* name */
  void* graphicData;      /* the record of the graphic kind, or NULL */
};

/* A group of shapes in a shape list. */
typedef struct Oa12Group {
  uint32_t flags;         /* kOa12GroupProps: group shape properties read */
  int32_t parent;         /* parent group index, -1 top level */
  int32_t first;          /* index of the first shape in the shape list */
  int32_t last;           /* index of the last shape, -1 while empty */
  FUTBlock blocks[2];     /* attached by the filter; freed by the group-list destroyer */
  Oa12Xfrm xfrm;
  Oa12Fill fill;
} Oa12Group;

enum { kOa12GroupProps = 0x1 };

/* Appends a word-for-word copy of shape; from then on the list owns what it
 * owned. 0, or 30 when the list cannot grow (list and record unchanged; the
 * record still belongs to the caller). */
FUT_EXPORT uint16_t Oa12AddShape(Oa12List* list, const Oa12Shape* shape);
/* Appends a zeroed group for the caller to fill in place as the last entry;
 * 0 or 30. */
FUT_EXPORT uint16_t Oa12AddGroup(Oa12List* list);
/* Append a zeroed Oa12Adjust, path command or path point; 0 or 0xFF9A. The
 * point list grows by ten entries when its capacity is reached. */
FUT_EXPORT uint16_t Oa12AddAdjust(Oa12List* list);
FUT_EXPORT uint16_t Oa12AddCommand(Oa12List* list);
FUT_EXPORT uint16_t Oa12AddPoint(Oa12List* list);

/* Frees what a shape owns, its graphic-data record included, then zeroes
 * the record (never frees it). */
FUT_EXPORT void Oa12DestroyShape(Oa12Shape* shape);
/* Destroys every shape of the list, then frees the list block. */
FUT_EXPORT void Oa12DestroyShapeList(Oa12List* list);
/* Frees each group's two blocks and its fill's block, then the list block. */
FUT_EXPORT void Oa12DestroyGroupList(Oa12List* list);

/* Frees what a chart record owns (not the record, which Oa12DestroyShape
 * frees); nothing when the shape or its record is absent. Defined by the
 * chart family. */
FUT_EXPORT void Oa12DestroyChart(Oa12Shape* shape);
/* Frees what a diagram record owns (not the record). Defined by the diagram
 * family. */
FUT_EXPORT void Oa12DestroyDiagram(Oa12Diagram* diagram);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12PathCommand) == 4, "path command entry is 4 bytes");
static_assert(sizeof(Oa12PathPoint) == 8, "path point entry is 8 bytes");
static_assert(offsetof(Oa12Shape, kind) == 16, "the first 16 bytes are the four id words");
#endif

#endif /* OA12SHAPE_H */
