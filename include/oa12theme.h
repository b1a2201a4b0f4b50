/* oa12theme.h: a theme or theme override (scheme colours, fonts and style
 * lists) and the state's typeface cache.
 *
 * Ownership: the state owns its themes, overrides and typeface cache
 * (Oa12DeInit frees them); a theme owns its three style lists and what their
 * fills and lines own. */
#ifndef OA12THEME_H
#define OA12THEME_H

#include <stdint.h>

#include "oa12base.h"
#include "oa12color.h"
#include "oa12fill.h"
#include "oa12line.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Oa12Theme {
  uint32_t flags;          /* kOa12Theme* bits: which schemes were read */
  Oa12Color colors[kOa12SchemeCount]; /* scheme colours by scheme index */
  Oa12FontRef majorFont;   /* host font ids of the major font */
  Oa12FontRef minorFont;   /* host font ids of the minor font */
  Oa12List fillStyles;     /* Oa12Fill, document order, owned */
  Oa12List lineStyles;     /* Oa12Line, owned */
  Oa12List bgFillStyles;   /* Oa12Fill, owned */
  char16_t name[256];      /* the caller's name for the part (no NUL when 256 long) */
} Oa12Theme;

enum {
  kOa12ThemeColorScheme = 0x1,
  kOa12ThemeFontScheme = 0x2,
  kOa12ThemeFormatScheme = 0x4
};

/* One typeface of the cache: every name met gets one host font id. */
typedef struct Oa12FontEntry {
  uint32_t fontId;
  uint32_t length;     /* name length in UTF-16 units, without the NUL */
  char16_t* name;      /* heap copy, NUL-terminated, owned by the cache */
} Oa12FontEntry;

/* The typeface cache: a counted array grown one entry at a time. */
typedef struct Oa12FontCache {
  int32_t count;
  uint32_t reserved;
  Oa12FontEntry* entries;  /* heap array, owned */
} Oa12FontCache;

/* Frees the theme's three style lists (and what their fills and lines own),
 * sets their counts and the flags to 0; the name stays. */
FUT_EXPORT void Oa12DestroyTheme(Oa12Theme* theme);

#ifdef __cplusplus
}
#endif

#endif /* OA12THEME_H */
