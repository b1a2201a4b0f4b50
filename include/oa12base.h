/* oa12base.h: the counted record list and the small records that every
 * DrawingML family shares (transform, hyperlink), with the forward names of
 * the records that other families define.
 *
 * Ownership, for every DrawingML record: records handed in by the filter stay
 * the filter's; the library allocates and frees everything that hangs from
 * them, on the process heap. A Destroy operation frees what a record owns and
 * zeroes it, never the record itself. */
#ifndef OA12BASE_H
#define OA12BASE_H

#include <stdint.h>

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12State Oa12State;
typedef struct Oa12Shape Oa12Shape;
typedef struct PKGFile PKGFile;
/* The filter's VML handle (its first word points to the VML state). */
typedef struct VMLHandle VMLHandle;
/* Graphic-data records of the chart and diagram families: a shape of kind
 * chart or diagram points at one; its family defines and destroys it. */
typedef struct Oa12Chart Oa12Chart;
typedef struct Oa12Diagram Oa12Diagram;

/* Oa12List is the counted list in which records keep their variable parts.
 * Entries lie contiguously in one process-heap block and are addressed by
 * index; the block moves whenever the list grows, so nobody keeps an entry
 * pointer across an append. The list owns its block (and, through its
 * owner's Destroy operation, what its entries own). */
typedef struct Oa12List {
  int32_t count;    /* entries in use */
  uint32_t word;    /* 0 for most lists; capacity of a path point list; the
                       default index of the state's table-style list */
  void* block;      /* the heap block as allocated (NULL when empty) */
  void* items;      /* the entries: the same address */
} Oa12List;

/* Typed access to entry i of a list (no bounds check; callers check count). */
#define OA12_LIST_AT(list, type, i) (((type*)(list)->items) + (i))

/* A transform: flips, rotation and the frame, lengths in EMU as read (twips
 * where a record says so). */
typedef struct Oa12Xfrm {
  uint32_t flips;   /* kOa12FlipH | kOa12FlipV */
  int32_t rot;      /* 60000ths of a degree, clockwise, 0..21600000 */
  int32_t x, y;     /* offset */
  int32_t cx, cy;   /* extent, never negative */
  int32_t chX, chY; /* child offset */
  int32_t chCx, chCy; /* child extent */
} Oa12Xfrm;

enum { kOa12FlipH = 0x1, kOa12FlipV = 0x2 };

/* A hyperlink: target mode and an owned copy of the target (no NUL). */
typedef struct Oa12Hyperlink {
  uint32_t mode;      /* kOa12LinkNone, kOa12LinkExternal or kOa12LinkInternal */
  uint32_t length;    /* target length in UTF-16 units */
  void* block;        /* heap block of the target, owned */
  char16_t* target;   /* the same copy */
} Oa12Hyperlink;

enum {
  kOa12LinkInternal = 0,   /* internal, or given by the hyperlink callback */
  kOa12LinkExternal = 1,
  kOa12LinkNone = 0xFFFF
};

/* Frees a list's block without looking at its entries; count, block and
 * entries pointer become zero. Oa12DestroyList also zeroes the second word. */
FUT_EXPORT void Oa12DestroyArray(Oa12List* list);
FUT_EXPORT void Oa12DestroyList(Oa12List* list);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12List) == 24, "Oa12List: count, word, block, items");
static_assert(sizeof(Oa12Xfrm) == 40, "Oa12Xfrm: ten 32-bit words");
#endif

#endif /* OA12BASE_H */
