/* o12tagrecord.h: the 16-byte identity of a tag that the XML pull reader fills
 * on each read and that the element stacks keep. */
#ifndef O12TAGRECORD_H
#define O12TAGRECORD_H

#include <stdint.h>

/* Flag of an end tag. */
#define kO12TagEnd 0x1000u

typedef struct O12TagRecord {
  uint32_t identity;   /* namespace id of the tag (0 for an unregistered namespace) */
  uint32_t id;         /* id of the tag's row in its namespace's tag map, 0 when none */
  uint32_t flags;      /* kO12TagEnd for an end tag */
  uint32_t group;      /* the tag group given with the namespace's tag map */
} O12TagRecord;

#ifdef __cplusplus
static_assert(sizeof(O12TagRecord) == 16, "tag record is 16 bytes");
#endif

#endif
