/* o12tagstack.h: the stack of open XML elements that the element-driven
 * readers keep, and the skip of a whole element.
 *
 * An element is known by the pair (tag group, tag id) of its tag record
 * (o12tagrecord.h); a pop checks the end tag's identity word and tag id
 * against the top entry. The caller zero-fills an O12TagStack and calls
 * O12TagStackReset before the first push; the array grows by 10 entries on
 * the process heap and is freed only by O12DestroyTagStack. */
#ifndef O12TAGSTACK_H
#define O12TAGSTACK_H

#include <stdint.h>

#include "fut_types.h"
#include "o12tagrecord.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entries the array grows by. */
#define kO12TagStackGrowth 10

typedef struct O12TagStack {
  int32_t top;            /* index of the top entry, -1 when empty */
  int32_t capacity;       /* entries the array holds */
  void* block;            /* the array as allocated (NULL before the first push) */
  O12TagRecord* entries;  /* the first entry: the same address as block */
} O12TagStack;

#ifdef __cplusplus
static_assert(sizeof(O12TagStack) == 24, "tag stack record is 24 bytes");
#endif

/* Empties the stack: top -1, array and capacity kept for reuse. */
FUT_EXPORT void O12TagStackReset(O12TagStack* stack);
/* Copies the tag record onto the top: 0, or 0xFF9A when the array cannot
 * grow (the stack is then as it was); 0xFFFE for a NULL argument. */
FUT_EXPORT uint32_t O12TagStackPush(const O12TagRecord* tag, O12TagStack* stack);
/* Pops the top when its identity word and tag id equal the record's (flags
 * and group are not compared): 0; 15 on an empty stack; 9 on a mismatch
 * (stack unchanged); 0xFFFE for a NULL argument. */
FUT_EXPORT uint32_t O12TagStackPop(const O12TagRecord* tag, O12TagStack* stack);
/* Frees the array when the block pointer is set; every field is left as it
 * is (zero-fill and reset the record before using it again). */
FUT_EXPORT void O12DestroyTagStack(O12TagStack* stack);
/* With the start tag of the element to skip on top of the stack, reads and
 * checks everything up to and including that element's end tag: 0 then,
 * with the reader just behind the end tag. Otherwise the first failing
 * status: a failing push, 15 or 9 from an end tag that does not pop, or any
 * reader status other than a tag or text (0xFF9B included; the entries
 * pushed so far stay on the stack). */
FUT_EXPORT uint32_t O12SkipTag(UTXMLREADER* reader, O12TagStack* stack);
/* As O12SkipTag; stores the reader's position word (UTXMLGetPosition)
 * before the skip into *before and after it, whatever its outcome, into
 * *after; a NULL out pointer is left out. */
FUT_EXPORT uint32_t O12SkipTagReturningExtents(UTXMLREADER* reader, O12TagStack* stack,
                                               uint32_t* before, uint32_t* after);

#ifdef __cplusplus
}
#endif

#endif /* O12TAGSTACK_H */
