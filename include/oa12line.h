/* oa12line.h: a DrawingML outline, each field with a presence bit so that a
 * line can be completed later from a parent without overwriting what the
 * document set.
 *
 * Ownership: an Oa12Line owns its fill's block (oa12fill.h). */
#ifndef OA12LINE_H
#define OA12LINE_H

#include <stdint.h>

#include "oa12fill.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One line end (head or tail). */
typedef struct Oa12LineEnd {
  uint32_t type;    /* 0 not given, 1 arrow, 2 diamond, 3 none, 4 oval, 5 stealth, 6 triangle */
  uint32_t length;  /* 1 large, 2 medium, 3 small */
  uint32_t width;   /* 1 large, 2 medium, 3 small */
} Oa12LineEnd;

typedef struct Oa12Line {
  uint32_t dash;     /* preset dash 1..11 (7 solid) */
  uint32_t present;  /* kOa12Line* presence bits */
  uint32_t width;    /* twips, 0..31680 */
  uint32_t join;     /* 1 bevel, 2 miter, 3 round */
  uint32_t cap;      /* 1 flat, 2 round, 3 square */
  Oa12LineEnd head;
  Oa12LineEnd tail;
  Oa12Fill fill;     /* the line's fill, owned */
} Oa12Line;

enum {
  kOa12LineDash = 0x1,
  kOa12LineWidth = 0x2,
  kOa12LineJoin = 0x4,
  kOa12LineCap = 0x8,
  kOa12LineHead = 0x10,
  kOa12LineTail = 0x20,
  kOa12LineFill = 0x40
};

/* Destroys the line's fill and clears dash and presence bits. */
FUT_EXPORT void Oa12DestroyLine(Oa12Line* line);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12LineEnd) == 12, "Oa12LineEnd: three words");
#endif

#endif /* OA12LINE_H */
