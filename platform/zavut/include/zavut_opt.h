/* zavut_opt.h: option sets of the utility library. An option set answers
 * option values by id; the global one is what the host installed for the
 * process (none by default). */
#ifndef ZAVUT_OPT_H
#define ZAVUT_OPT_H

#include <stdint.h>

#include "fut_types.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One option: its id and its value of size bytes. */
typedef struct UTOptionEntry {
  uint32_t id;
  uint32_t size;
  const void* data;
} UTOptionEntry;

/* A set of options; entries and their data belong to whoever built the set
 * and must outlive its use. */
typedef struct UTOptionSet {
  uint32_t count;
  uint32_t reserved;
  const UTOptionEntry* entries;
} UTOptionSet;

/* Option ids. */
#define kUTOptDecryption 338482u           /* 0x52A32: decryption flags, u32 */
#define kUTOptDecryptTempFlag 0x200u       /* ... temporary stream with flags 3, not 7 */

/* Answer of UTGetOption for an id the set does not hold. */
#define kUTOptAbsent 0xFFFAu

/* The process's global option set, or NULL when none is installed. */
ZAVUT_API const UTOptionSet* UTGetGlobalOptionSet(void);
/* Installs set (NULL removes it); the set must live while it is installed. */
ZAVUT_API void UTSetGlobalOptionSet(const UTOptionSet* set);
/* Copies option id's value into value: *size gives the room and receives the
 * bytes written. 0; kUTOptAbsent; kFutBadArgument for null arguments or a
 * value larger than the room. */
ZAVUT_API uint32_t UTGetOption(const UTOptionSet* set, uint32_t id, void* value, uint32_t* size);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_OPT_H */
