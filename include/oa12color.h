/* oa12color.h: a DrawingML colour with its modifiers, the colour map of the
 * seventeen scheme colours, and the font reference that carries a colour. */
#ifndef OA12COLOR_H
#define OA12COLOR_H

#include <stdint.h>

#include "oa12base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Oa12Color is a base value, either a literal colour 0x00BBGGRR or
 * kOa12SchemeBit plus a scheme index, and the colour modifiers that were
 * read. A record with no blocks: nothing to destroy. */
typedef struct Oa12Color {
  uint32_t flags;   /* kOa12Color* presence bits */
  uint32_t value;   /* 0x00BBGGRR, or kOa12SchemeBit + kOa12Scheme* index */
  int32_t tint;     /* 1000ths of a percent, 0..100000 */
  int32_t shade;    /* 1000ths of a percent, 0..100000 */
  int32_t alpha;    /* opacity, 1000ths of a percent, 0..100000 */
  int32_t hueMod;   /* tenths of a percent, not negative */
  int32_t hueOff;   /* tenths of a degree */
  int32_t lumMod;   /* tenths of a percent, not negative */
  int32_t lumOff;   /* tenths of a percent */
  int32_t satMod;   /* tenths of a percent, not negative */
  int32_t satOff;   /* tenths of a percent */
} Oa12Color;

/* Presence bits of Oa12Color.flags. Each HSL modifier bit comes with
 * kOa12ColorHsl, so a negative flags word means an HSL modifier is present. */
enum {
  kOa12ColorTint = 0x1,
  kOa12ColorShade = 0x2,
  kOa12ColorAlpha = 0x4,
  kOa12ColorHueMod = 0x8,
  kOa12ColorHueOff = 0x10,
  kOa12ColorLumMod = 0x20,
  kOa12ColorLumOff = 0x40,
  kOa12ColorSatMod = 0x80,
  kOa12ColorSatOff = 0x100,
  kOa12ColorGamma = 0x200   /* tint and shade work on gamma-encoded components */
};
#define kOa12ColorHsl 0x80000000u

/* A value with this bit is a scheme colour: the low bits are its index. */
#define kOa12SchemeBit 0x80000000u

/* Scheme colour indexes (rows of the scheme-index map, by name). */
enum {
  kOa12SchemeAccent1 = 0,
  kOa12SchemeAccent2 = 1,
  kOa12SchemeAccent3 = 2,
  kOa12SchemeAccent4 = 3,
  kOa12SchemeAccent5 = 4,
  kOa12SchemeAccent6 = 5,
  kOa12SchemeBg1 = 6,
  kOa12SchemeBg2 = 7,
  kOa12SchemeDk1 = 8,
  kOa12SchemeDk2 = 9,
  kOa12SchemeFolHlink = 10,
  kOa12SchemeHlink = 11,
  kOa12SchemeLt1 = 12,
  kOa12SchemeLt2 = 13,
  kOa12SchemePhClr = 14,
  kOa12SchemeTx1 = 15,
  kOa12SchemeTx2 = 16,
  kOa12SchemeCount = 17
};

/* Oa12ColorMap maps the seventeen scheme colours of the part being read to
 * concrete colours, by scheme index. Owned by the filter; the state only
 * points at it. */
typedef struct Oa12ColorMap {
  Oa12Color colors[kOa12SchemeCount];
} Oa12ColorMap;

/* Oa12FontRef names host font ids and a colour: the style font reference of
 * a shape, the fonts of character properties and of a table-style part, and
 * the major and minor fonts of a theme. No blocks: nothing to destroy. */
typedef struct Oa12FontRef {
  uint32_t flags;          /* kOa12FontRefColor: colour given */
  uint32_t latin;          /* host font ids, 0 for none */
  uint32_t eastAsian;
  uint32_t complexScript;
  uint32_t symbol;         /* the fourth id: the symbol font of character properties */
  uint32_t script;         /* the Japanese-script font id */
  Oa12Color color;
} Oa12FontRef;

enum { kOa12FontRefColor = 0x1 };

#ifdef __cplusplus
}
static_assert(sizeof(Oa12Color) == 44, "Oa12Color: eleven 32-bit fields");
static_assert(sizeof(Oa12FontRef) == 68, "Oa12FontRef: six words and a colour");
#endif

#endif /* OA12COLOR_H */
