/* oa12fill.h: a DrawingML fill (of a shape, group, line, text run, bullet,
 * table cell or theme style) and the heap blocks of the kinds that need
 * more than a colour.
 *
 * Ownership: an Oa12Fill owns its kind block and what the block owns (a
 * picture's link target, a gradient's stop list). Oa12DestroyFill frees
 * them; copying a fill record by value shares the block, so exactly one of
 * the copies may be destroyed. */
#ifndef OA12FILL_H
#define OA12FILL_H

#include <stdint.h>

#include "oa12base.h"
#include "oa12color.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fill kinds. */
enum {
  kOa12FillNotGiven = 0,
  kOa12FillPicture = 1,   /* blipFill: block is an Oa12PictureBlock */
  kOa12FillGradient = 2,  /* gradFill: block is an Oa12GradientBlock */
  kOa12FillNone = 3,      /* noFill */
  kOa12FillPattern = 4,   /* pattFill: block is an Oa12PatternBlock */
  kOa12FillSolid = 5      /* solidFill */
};

/* Oa12Fill.flags. */
enum { kOa12FillHasColor = 0x1, kOa12FillRotWithShape = 0x2 };

typedef struct Oa12Fill {
  uint32_t kind;      /* kOa12Fill* kind */
  uint32_t flags;     /* kOa12FillHasColor, kOa12FillRotWithShape */
  Oa12Color color;    /* the colour of a solid fill; the reference colour of a style fill */
  void* block;        /* heap block of the kind, owned; NULL for solid and no fill */
} Oa12Fill;

/* The picture of a blipFill (zero-filled when created). */
typedef struct Oa12PictureBlock {
  uint32_t flags;          /* kOa12Pic* bits */
  uint32_t imageOffset;    /* offset of the embedded picture's part in the package file */
  uint32_t imageLength;    /* its length in bytes */
  int32_t srcRect[4];      /* left, top, right, bottom cropping, 1000ths of a percent */
  int32_t fillRect[4];     /* left, top, right, bottom of the stretch rectangle */
  int32_t tileX, tileY;    /* tile offsets in twips */
  int32_t alphaAmount;     /* 0..100000 */
  int32_t brightness;      /* -100..100 percent */
  int32_t contrast;        /* -100..100 percent */
  int32_t biLevelThreshold; /* 0..100 percent */
  Oa12Color duotone[2];
  uint32_t linkLength;     /* linked picture's target length in units, no NUL */
  char16_t* linkTarget;    /* heap copy of the target, NUL-terminated, owned */
  const char16_t* linkTargetView; /* the same text, not owned */
  Oa12Color transparentColor; /* the colour a colour change makes transparent */
} Oa12PictureBlock;

enum {
  kOa12PicSrcRect = 0x1,
  kOa12PicTile = 0x2,
  kOa12PicTransparent = 0x4,
  kOa12PicBrightness = 0x8,
  kOa12PicContrast = 0x10,
  kOa12PicRangeFlag = 0x20,   /* the package range came with a non-zero flag word */
  kOa12PicGrayscale = 0x40,
  kOa12PicBiLevel = 0x80,
  kOa12PicDuotone = 0x100,
  kOa12PicAlphaAmount = 0x200,
  kOa12PicFillRect = 0x400
};

/* One stop of a gradient. */
typedef struct Oa12GradientStop {
  int32_t position;   /* 1000ths of a percent, 0..100000 */
  Oa12Color color;
} Oa12GradientStop;

/* The gradient of a gradFill (zero-filled when created). */
typedef struct Oa12GradientBlock {
  uint32_t path;        /* kOa12GradPath* */
  uint32_t flags;       /* kOa12GradScaled */
  int32_t angle;        /* linear angle, 60000ths of a degree, 0..21600000 */
  int32_t fillToRect[4]; /* left, top, right, bottom, 1000ths of a percent */
  Oa12List stops;       /* Oa12GradientStop, document order; owned */
} Oa12GradientBlock;

enum {
  kOa12GradPathNone = 0,
  kOa12GradPathCircle = 1,
  kOa12GradPathLinear = 2,
  kOa12GradPathRect = 3   /* also the shape path */
};
enum { kOa12GradScaled = 0x1 };

/* The pattern of a pattFill. */
typedef struct Oa12PatternBlock {
  uint32_t preset;      /* preset pattern 1..54, 0 when absent or unknown */
  Oa12Color foreground; /* preset to tx1 */
  Oa12Color background; /* preset to bg1 */
} Oa12PatternBlock;

/* Frees the fill's block and what it owns; kind and flags become 0, the
 * colour stays. */
FUT_EXPORT void Oa12DestroyFill(Oa12Fill* fill);
/* Destroys each fill of a list of Oa12Fill, then frees the list block. */
FUT_EXPORT void Oa12DestroyFillList(Oa12List* list);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12Fill) == 64, "Oa12Fill: kind, flags, colour, block");
#endif

#endif /* OA12FILL_H */
