/* fut_types.h: fixed-width types, the export macro and the common status
 * numbering shared by every zavfut family and by its platform libraries. */
#ifndef FUT_TYPES_H
#define FUT_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define FUT_EXTERN_C extern "C"
#else
#define FUT_EXTERN_C
#endif

/* Exported functions of libzavfut (and of the platform stand-ins) use
 * FUT_EXPORT; everything else is built with hidden visibility. */
#define FUT_EXPORT FUT_EXTERN_C __attribute__((visibility("default")))

#ifndef __cplusplus
typedef uint16_t char16_t;
#endif

typedef char16_t FUTWChar;

/* A 16-bit status word: 0 is success; callers test the low 16 bits. */
typedef uint32_t FUTStatus;

enum {
  kFutOk = 0,
  kFutRelAbsent = 1,           /* relationship absent */
  kFutMalformed = 9,           /* malformed structure, end tag mismatch, no current theme */
  kFutUnsupported = 11,        /* unsupported encryption, password request failed */
  kFutTempStream = 12,         /* temporary stream not created or written */
  kFutNoMemoryStore = 13,      /* out of memory: dynamic store, decryption, chart values; package >= 4 GB */
  kFutBadArgument = 15,        /* bad argument, index out of range, empty element stack */
  kFutNotFound = 25,           /* VML shapes and parts, shape restored without chart data */
  kFutNoMemoryList = 30,       /* out of memory growing a record list or a graphic-data record */
  kFutNotAChart = 50,          /* a shape saved that is not a chart */
  kFutNoVarTable = 0x101,      /* dynamic store whose variable table is missing */
  kFutPasswordCancelled = 0xD00, /* the password request answered 20 */
  kFutChartGroupOrder = 0xFF99,  /* group-level elements before any chart group */
  kFutXmlText = 101,           /* XML reader: character data */
  kFutXmlEnd = 0xFF9B,         /* XML reader: end of the part */
  kFutZipCrc = 0xFE1A,         /* a ZIP member read to its end whose data does not match its CRC-32 */
  kFutNoMemoryStack = 0xFF9A,  /* out of memory in the element stack and small lists */
  kFutPkgExternal = 0xFFF4,    /* external target */
  kFutPkgNoRange = 0xFFF5,     /* part range not available */
  kFutPkgNameTooLong = 0xFFF6, /* name too long */
  kFutPkgUnreadable = 0xFFF7,  /* relationships or part unreadable */
  kFutPkgReaderSetup = 0xFFF8, /* reader set-up failed */
  kFutPkgOpenFailed = 0xFFF9,  /* open failed */
  kFutPkgAbsent = 0xFFFA,      /* part or relationship absent */
  kFutNoMemory = 0xFFFD,       /* out of memory */
  kFutNullArgument = 0xFFFE,   /* null argument */
  kFutXmlTag = 0xFFFF          /* XML reader: a tag (processed like 0) */
};

/* The low 16 bits of an answer, as every caller tests them. */
static inline uint16_t FutStatusWord(uint32_t s) { return (uint16_t)(s & 0xFFFFu); }

#endif /* FUT_TYPES_H */
