/* oa12text.h: DrawingML text bodies and their paragraph and character
 * properties. Property records carry presence bits: a value read sets its
 * bit, and inheritance copies a field only where the child's bit is clear
 * and the parent's set.
 *
 * Ownership: a text body owns its paragraphs, runs and their text; a
 * paragraph format owns its tab stops; character properties own their fill's
 * block and their hyperlink target. The Destroy operations below free them. */
#ifndef OA12TEXT_H
#define OA12TEXT_H

#include <stdint.h>

#include "oa12base.h"
#include "oa12color.h"
#include "oa12fill.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One tab stop. */
typedef struct Oa12TabStop {
  int32_t position;    /* twips */
  uint32_t alignment;  /* 0 not given, 1 centre, 2 decimal, 4 left, 5 right */
} Oa12TabStop;

/* The bullet of a paragraph format. */
typedef struct Oa12Bullet {
  uint32_t flags;     /* kOa12Bullet* bits */
  uint32_t kind;      /* 0 none, 1 automatic number, 3 character */
  uint16_t ch;        /* the bullet character */
  uint16_t startAt;   /* first number, 1..32767 */
  uint32_t scheme;    /* automatic numbering scheme 1..41 */
  uint32_t size;      /* kOa12Percent set: 1000ths of a percent of the text size; else twips */
  uint32_t font;      /* host font id */
  Oa12Color color;
} Oa12Bullet;

enum {
  kOa12BulletColor = 0x1,
  kOa12BulletFont = 0x2,
  kOa12BulletSize = 0x4,
  kOa12BulletKind = 0x8,
  kOa12BulletSizeFollowsText = 0x20000000,
  kOa12BulletFontFollowsText = 0x40000000
};
#define kOa12BulletColorFollowsText 0x80000000u

/* Bit 31 of a spacing or size word: the low bits are relative (240ths of a
 * line, or 1000ths of a percent for bullet sizes); clear: twips. */
#define kOa12Percent 0x80000000u

/* The paragraph formatting that inherit and default operations work on. */
typedef struct Oa12ParaFormat {
  uint32_t present;     /* kOa12Para* presence bits (kOa12ParaRtl is a value) */
  uint32_t alignment;   /* 1 left, 2 right, 3 centre, 4 justified */
  int32_t marL;         /* twips, 0..80640 */
  int32_t marR;         /* twips, 0..80640 */
  int32_t indent;       /* first-line indent, twips, -80640..80640 */
  uint32_t defaultTab;  /* twips */
  uint32_t lineSpacing; /* kOa12Percent: 240ths of a line; else twips */
  uint32_t spaceBefore; /* as lineSpacing */
  uint32_t spaceAfter;  /* as lineSpacing */
  Oa12Bullet bullet;
  Oa12List tabs;        /* Oa12TabStop, owned */
} Oa12ParaFormat;

enum {
  kOa12ParaAlign = 0x1,
  kOa12ParaMarL = 0x2,
  kOa12ParaMarR = 0x4,
  kOa12ParaIndent = 0x8,
  kOa12ParaBullet = 0x10,
  kOa12ParaDefTab = 0x20,
  kOa12ParaLineSpacing = 0x40,
  kOa12ParaSpaceBefore = 0x80,
  kOa12ParaSpaceAfter = 0x100,
  kOa12ParaTabs = 0x200,
  kOa12ParaRtl = 0x400      /* not a presence bit: the right-to-left value */
};

/* Character properties of a run, a paragraph end or a level's defaults. */
typedef struct Oa12CharProps {
  uint32_t present;    /* kOa12Char* presence bits */
  uint32_t values;     /* kOa12CharValue* on/off values */
  uint32_t size;       /* twips, 20..80000 */
  int32_t baseline;    /* per mille of the size */
  uint32_t strike;     /* 0 none, 12 single, 40 double */
  uint32_t caps;       /* 0 none, 6 small, 9 all */
  int32_t spacing;     /* twips, -80000..80000 */
  uint32_t language;   /* 1 ko-KR, 2 ja-JP, 3 zh-Hans, 4 zh-Hant, 5 he-IL; 0 other */
  Oa12Fill fill;       /* the text fill, owned */
  Oa12FontRef fonts;   /* latin, east-asian, complex-script, symbol, script ids; colour */
  Oa12Hyperlink hyperlink; /* the run's click hyperlink, owned */
} Oa12CharProps;

enum {
  kOa12CharSize = 0x1,
  kOa12CharBold = 0x2,
  kOa12CharItalic = 0x4,
  kOa12CharUnderline = 0x8,
  kOa12CharStrike = 0x10,
  kOa12CharBaseline = 0x20,
  kOa12CharFill = 0x40,
  kOa12CharLatin = 0x80,
  kOa12CharEastAsian = 0x100,
  kOa12CharComplex = 0x200,
  kOa12CharSymbol = 0x400,
  kOa12CharHyperlink = 0x800,
  kOa12CharCaps = 0x1000,
  kOa12CharSpacing = 0x2000,
  kOa12CharScript = 0x4000,
  kOa12CharNoFillGiven = 0x8000,
  kOa12CharEffects = 0x10000000   /* outline, effects, gradient or pattern fill */
};
enum {
  kOa12CharValueBold = 0x1,
  kOa12CharValueItalic = 0x2,
  kOa12CharValueUnderline = 0x4,
  kOa12CharValueNoFill = 0x10,
  kOa12CharValueRtl = 0x400
};

/* One pPr or one list-style level. */
typedef struct Oa12ParaProps {
  uint32_t level;       /* outline level 1..9 (0 not given); in a list style 0..9 */
  uint32_t hasContent;  /* 1 for a list-style level with any property */
  Oa12ParaFormat format;
  Oa12CharProps defaults; /* default character properties (defRPr) */
} Oa12ParaProps;

/* A list style: level 0 (defPPr) and levels 1..9. */
typedef struct Oa12ListStyle {
  uint32_t present;     /* 1 when any level has content */
  Oa12ParaProps levels[10];
} Oa12ListStyle;

/* One run: text, field or line break. */
typedef struct Oa12Run {
  uint32_t kind;        /* 0 text run or field, 1 line break */
  uint32_t fieldType;   /* 0 none, 1 slidenum, 2 datetime, 3..15 datetime1..13 */
  Oa12CharProps props;
  Oa12List text;        /* UTF-16 units, no NUL; owned */
} Oa12Run;

/* One paragraph. */
typedef struct Oa12Para {
  uint32_t hasText;     /* a run with text or a field was read */
  uint32_t hasEffects;  /* a run has an outline, effects, gradient or pattern fill */
  Oa12ParaProps props;
  Oa12CharProps endProps; /* end-of-paragraph properties */
  Oa12List runs;        /* Oa12Run, owned */
} Oa12Para;

/* A text body: body properties, list style and paragraphs. */
typedef struct Oa12TextBody {
  uint32_t flags;       /* kOa12Body* bits */
  uint32_t anchor;      /* 1 centre, 2 top, 3 bottom, 4 justified */
  uint32_t vert;        /* 1 eaVert .. 7 wordArtVertRtl */
  int32_t lIns, tIns, rIns, bIns; /* insets in EMU */
  int32_t fontScale;    /* 1000ths of a percent, 1000..100000 */
  int32_t lnSpcReduction; /* 240ths of a line */
  uint32_t numCol;      /* 2..16 */
  Oa12Xfrm xfrm;        /* the body's own transform */
  Oa12ListStyle listStyle;
  Oa12List paras;       /* Oa12Para, owned */
  int32_t textAngle;    /* degrees; set only by the diagram corrections */
  uint16_t wholeBox;    /* set only by the diagram corrections */
  uint16_t centred;     /* set only by the diagram corrections */
} Oa12TextBody;

enum {
  kOa12BodyAnchor = 0x1,
  kOa12BodyAnchorCtr = 0x2,
  kOa12BodyListStyle = 0x4,
  kOa12BodyLIns = 0x8,
  kOa12BodyRIns = 0x10,
  kOa12BodyTIns = 0x20,
  kOa12BodyBIns = 0x40,
  kOa12BodySpcFirstLast = 0x80,
  kOa12BodyXfrm = 0x100,
  kOa12BodyNoWrap = 0x200,
  kOa12BodyFontScale = 0x400,
  kOa12BodyLnSpcReduction = 0x800,
  kOa12BodyVert = 0x1000,
  kOa12BodyColumns = 0x8000,
  kOa12BodyEffects = 0x40000000
};
#define kOa12BodyHasText 0x80000000u

/* Frees what a text body owns (list style, paragraphs, runs, text) and
 * clears its flags and counts. */
FUT_EXPORT void Oa12DestroyTextBody(Oa12TextBody* body);
/* Frees what the ten levels own and clears their presence words and
 * hasContent. */
FUT_EXPORT void Oa12DestroyStyleList(Oa12ListStyle* style);
/* Frees the tab stops and the defaults' fill and hyperlink; clears the
 * presence words and hasContent. */
FUT_EXPORT void Oa12DestroyParaProps(Oa12ParaProps* props);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12TabStop) == 8, "Oa12TabStop: position, alignment");
#endif

#endif /* OA12TEXT_H */
