/* zavut_str.h: the utility library's string functions over UTF-16 (char16_t)
 * and 8-bit text. 8-bit text here is one byte per character: widening copies
 * each byte to a unit (0-255), narrowing keeps the low 8 bits of each unit,
 * so lengths in units and in bytes are the same on both sides. */
#ifndef ZAVUT_STR_H
#define ZAVUT_STR_H

#include <stdint.h>

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZAVUT_API
#define ZAVUT_API __attribute__((visibility("default")))
#endif

/* Compares NUL-terminated UTF-16 text w with NUL-terminated 8-bit text s,
 * unit by unit (each byte read as 0-255). Answers 0 when equal, a negative
 * value when w sorts first, a positive one otherwise. Null counts as "". */
ZAVUT_API int32_t UTwsstrcmp(const char16_t* w, const char* s);

/* As UTwsstrcmp over at most n units: 0 when the first n units agree (or
 * both texts end together before that). n = 0 answers 0. */
ZAVUT_API int32_t UTwsstrncmp(const char16_t* w, const char* s, uint32_t n);

/* Widens NUL-terminated 8-bit src into dst, terminator included; dst must
 * hold strlen(src) + 1 units. Answers dst. */
ZAVUT_API char16_t* UTwsstrcpy(char16_t* dst, const char* src);

/* Narrows NUL-terminated UTF-16 src into dst (low 8 bits of each unit),
 * terminator included; dst must hold the text's length + 1 bytes. Answers
 * dst. */
ZAVUT_API char* UTswstrcpy(char* dst, const char16_t* src);

/* Narrows at most n - 1 units of src into the n bytes of dst and always
 * terminates it (n = 0 writes nothing). Answers dst. */
ZAVUT_API char* UTswstrncpy(char* dst, const char16_t* src, uint32_t n);

/* Copies at most n - 1 units of NUL-terminated src into the n units of dst
 * and always terminates it (n = 0 writes nothing); never reads src past its
 * terminator. Answers dst. */
ZAVUT_API char16_t* UTwstrncpy_safe(char16_t* dst, const char16_t* src, uint32_t n);

/* Units of s before its first NUL, reading at most n units (n when there is
 * no NUL among them). Null s answers 0. */
ZAVUT_API uint32_t UTwstrnlen(const char16_t* s, uint32_t n);

/* The decimal integer at the start of NUL-terminated s: leading blanks
 * (space, tab, CR, LF) skipped, an optional '+' or '-', then digits up to
 * the first other unit. 32-bit arithmetic that wraps; no digits give 0; null
 * s gives 0. */
ZAVUT_API int32_t UTwtoi(const char16_t* s);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_STR_H */
