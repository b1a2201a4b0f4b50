/* zavut_words.h: the utility library's localized word strings: short texts
 * of the user interface (default captions) looked up by a numeric id. This
 * stand-in holds the English texts. */
#ifndef ZAVUT_WORDS_H
#define ZAVUT_WORDS_H

#include <stdint.h>

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZAVUT_API
#define ZAVUT_API __attribute__((visibility("default")))
#endif

/* Word string ids. */
#define kUTWordChartTitle 86036u  /* "Chart Title" */
#define kUTWordAxisTitle 86037u   /* "Axis Title" */
#define kUTWordSeries 86038u      /* "Series": a series without a name, its number follows */

/* Copies the word string id into buffer, at most capacity - 1 units and
 * always terminated (capacity 0 writes nothing); flags are reserved (0).
 * Answers the units written without the NUL: 0 for an unknown id, a null
 * buffer or no room, and buffer then holds "" when it has room for the NUL. */
ZAVUT_API uint32_t UTGetWordString(uint32_t id, char16_t* buffer, uint32_t capacity, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_WORDS_H */
