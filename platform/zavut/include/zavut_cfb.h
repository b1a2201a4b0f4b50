/* zavut_cfb.h: the compound-file (structured storage) reader. Streams of a
 * compound file are opened through the storage's open operation (type 11);
 * these functions add what tests, fuzzers and tools need beyond that: a
 * listing of every stream with its path, and opening a stream by its
 * directory entry. */
#ifndef ZAVUT_CFB_H
#define ZAVUT_CFB_H

#include <stdint.h>

#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses of the compound-file reader (low 16 bits of the answer), beside
 * the common IO statuses of zavut_io.h (kIOErrArgument, kIOErrNoMemory,
 * kIOErrReadOnly, kIOErrSeek). */
#define kIOErrCfbSignature 0xFE30u  /* not a compound file: signature, byte order, sector sizes */
#define kIOErrCfbStructure 0xFE31u  /* a chain loops or leaves the file, a size or count is false, the directory is broken */
#define kIOErrCfbNoStream 0xFE32u   /* no stream of that name (or the entry is not a stream) */

/* One stream as the listing reports it. */
typedef struct IOCfbStreamInfo {
  uint32_t entry;          /* directory entry index, for IOCfbOpenEntry */
  uint32_t depth;          /* 0 for a stream of the root storage */
  uint64_t size;           /* exact stream size in bytes */
  const FUTWChar* path;    /* storage names and the stream name joined by '/', NUL-terminated */
  uint32_t pathLength;     /* code units, NUL not counted */
} IOCfbStreamInfo;

/* Called once per stream (info and its path are valid during the call); a
 * non-zero answer stops the listing and is returned by IOCfbListStreams. */
typedef uint32_t (*IOCfbListFn)(void* context, const IOCfbStreamInfo* info);

/* Lists every stream reachable from the root storage, in directory order.
 * The whole directory tree is checked first: a cycle or a shared entry
 * anywhere gives kIOErrCfbStructure. */
ZAVUT_API uint32_t IOCfbListStreams(HIOFILE storage, IOCfbListFn fn, void* context);

/* Opens the stream held by directory entry `entry`. The stream reads
 * through storage, which must outlive it. */
ZAVUT_API uint32_t IOCfbOpenEntry(HIOFILE storage, uint32_t entry, HIOFILE* out);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_CFB_H */
