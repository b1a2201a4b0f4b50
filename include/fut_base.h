/* fut_base.h: the base functions every family stands on: heap blocks, the
 * number and UTF-16 text conversions, and the table-driven trigonometry and
 * square root. */
#ifndef FUT_BASE_H
#define FUT_BASE_H

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Heap blocks ---------------------------------------------------------
 * A heap block held by its owner as two adjacent words: the handle (the
 * block as allocated, 0 when none) and the pointer the owner uses (the same
 * address). Records keep one pair per variable-sized buffer. */
typedef struct FUTBlock {
  void* handle;   /* the block as allocated; NULL when none */
  void* pointer;  /* the address the owner uses; equal to handle */
} FUTBlock;

/* Allocates (handle NULL) or reallocates (handle set, contents kept up to the
 * smaller size) a zero-filled block of size bytes on the process heap; on
 * success both words receive its address and the answer is 0. A size of 0
 * gives a valid empty block. Answers 0xFFFFFFFE when handle or pointer is
 * null, 0xFFFFFFFD when the heap refuses: a failed reallocation leaves both
 * words on the old block, a failed first allocation leaves the handle NULL
 * and the pointer word untouched. */
FUT_EXPORT uint32_t FUTAllocImp(void** handle, void** pointer, uint32_t size);

/* Frees the block when the handle word is set and clears it; clears the
 * pointer word when set. Either argument may be null; a second call on the
 * same pair finds both words clear and does nothing. */
FUT_EXPORT void FUTFreeImp(void** handle, void** pointer);

/* ---- Number and UTF-16 text conversions ----------------------------------
 * Attribute values arrive as counted UTF-16 text; these read at most n units
 * and end at the first unit that does not fit. None fails or allocates. */

/* Optional leading '-' (always examined, and counted among the n units),
 * then decimal digits; wraps in 32 bits. No blanks skipped; no digits: 0. */
FUT_EXPORT int32_t O12wstrtol(const char16_t* text, uint32_t n);

/* Hexadecimal digits (either case) into a 32-bit value; no sign, no prefix;
 * digits beyond the eighth shift the earlier ones out. */
FUT_EXPORT uint32_t O12wstrtod(const char16_t* text, uint32_t n);

/* Units before the first NUL, reading at most n units. */
FUT_EXPORT uint32_t O12wstrnlen(const char16_t* text, uint32_t n);

/* Writes value in decimal into buf of n units, NUL-terminated; when it does
 * not fit the least significant digits are kept (with the minus sign first).
 * Answers the units written before the NUL; n < 1 writes nothing and
 * answers 0. */
FUT_EXPORT int32_t O12ltowstr(int32_t value, char16_t* buf, int32_t n);

/* Writes the min(digits, n) least significant decimal digits of value at
 * buf[0..k-1], without terminator, for filling fixed-width fields; nothing
 * when n <= 0. */
FUT_EXPORT void O12dtowstr(uint32_t value, char16_t* buf, int32_t n);

/* ---- Table-driven trigonometry and square root ---------------------------
 * Angles in tenths of a degree in, whole degrees out; cosines and sines are
 * fixed point scaled by 10000. */

FUT_EXPORT int16_t FUTcos(int32_t angle);
FUT_EXPORT int16_t FUTsin(int32_t angle);
/* Angle of (x, y) in whole degrees, 1 to 359; (0, 0) gives 90. */
FUT_EXPORT int32_t FUTatan2(int32_t y, int32_t x);
/* Arc cosine and arc sine of numerator / denominator (0 counts as 1). */
FUT_EXPORT int16_t FUTacos(int32_t numerator, int32_t denominator);
FUT_EXPORT int16_t FUTasin(int32_t numerator, int32_t denominator);
/* Square root to about four significant digits; values below 1 (and
 * negative ones) give 0; +infinity and NaN are returned as they are. */
FUT_EXPORT double FUTsqrt(double v);
/* 10 to the power e by repeated multiplication; negative e: reciprocal. */
FUT_EXPORT double FUTPow10(int32_t e);

#ifdef __cplusplus
}

static_assert(sizeof(FUTBlock) == 16, "a block pair is two 64-bit words");
#endif

#endif /* FUT_BASE_H */
