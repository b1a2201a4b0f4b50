/* zavut_io.h: IO objects of the utility library. An HIOFILE is an object that
 * begins with its seven operations; every operation takes the object first
 * and answers a status in its low 16 bits (0 success). Package parts, ZIP
 * members, compound-file streams, decrypting views and temporary streams are
 * all HIOFILEs. */
#ifndef ZAVUT_IO_H
#define ZAVUT_IO_H

#include <stdint.h>

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZAVUT_API __attribute__((visibility("default")))

typedef struct IOObject IOObject;
typedef IOObject* HIOFILE;

/* Seek origins. */
enum { kIOSeekStart = 0, kIOSeekCurrent = 1, kIOSeekEnd = 2 };

/* Open types (the open operation and IOOpen) and creation types (IOCreate). */
enum {
  kIOTypeTemp = 7,          /* IOCreate: temporary stream */
  kIOTypeRange = 8,         /* range view: IORangeSpec */
  kIOTypeCompound = 11,     /* compound-file stream: IOCompoundSpec */
  kIOTypeDecrypt = 19,      /* decrypting view: O12DecryptViewSpec */
  kIOTypeZipView = 39,      /* ZIP view of an archive stream, no parameters */
  kIOTypeZipMember = 40,    /* ZIP member: IOSPECZIPNODEtag */
  kIOTypeZipNode = 47       /* IOOpen: ZIP member: IOSPECZIPNODEtag */
};

/* Information ids (get information). */
enum {
  kIOInfoMemberPath = 6,    /* 8-bit NUL-terminated member path, kIOMaxPath bytes */
  kIOInfoByteRange = 22     /* IOByteRange */
};

/* Answer of the ZIP view's member open when no member has that name: the
 * caller then tries the interleaved pieces. */
#define kIOErrNoSuchMember ((uint32_t)-5)

/* The longest member path a ZIP member reports through kIOInfoMemberPath,
 * NUL included. */
#define kIOMaxPath 512

struct IOObject {
  uint32_t (*Close)(HIOFILE self);
  /* Delivers every byte asked unless the stream ends; at the end answers 0
   * with fewer bytes in *got. */
  uint32_t (*Read)(HIOFILE self, void* buffer, uint32_t count, uint32_t* got);
  uint32_t (*Write)(HIOFILE self, const void* buffer, uint32_t count, uint32_t* got);
  uint32_t (*Seek)(HIOFILE self, uint16_t origin, int64_t offset);
  uint32_t (*Tell)(HIOFILE self, uint64_t* position);
  uint32_t (*GetInfo)(HIOFILE self, uint32_t id, void* buffer);
  /* Opens a child object of the given type: *inout receives it. */
  uint32_t (*Open)(HIOFILE self, HIOFILE* inout, uint32_t type, void* params, uint32_t flags);
};

/* Names an archive member for open types 40 and 47: 536 bytes. */
typedef struct IOSPECZIPNODEtag {
  HIOFILE archive;        /* the ZIP view */
  char path[512];         /* 8-bit member path, NUL-terminated, no leading '/' */
  int64_t index;          /* -1 */
  uint8_t zero[8];        /* zero */
} IOSPECZIPNODEtag;

/* Range view (type 8). */
typedef struct IORangeSpec {
  HIOFILE source;
  uint64_t start;
  uint64_t size;          /* the source's size, as tell reports after a seek to the end */
} IORangeSpec;

/* Compound-file stream (type 11): the storage, then the stream name, 8-bit,
 * NUL-terminated. */
typedef struct IOCompoundSpec {
  HIOFILE storage;
  char name[64];
} IOCompoundSpec;

/* What information id 22 writes: 24 bytes. */
typedef struct IOByteRange {
  uint64_t first;         /* offset of the member data's first byte in the archive */
  uint64_t last;          /* offset of its last byte */
  uint32_t compressed;    /* non-zero when the member is stored compressed */
  uint32_t pad;
} IOByteRange;

#ifdef __cplusplus
static_assert(sizeof(IOSPECZIPNODEtag) == 536, "IOSPECZIPNODEtag is 536 bytes");
static_assert(sizeof(IOByteRange) == 24, "byte range record is 24 bytes");
#endif

ZAVUT_API uint32_t IOCreate(HIOFILE* out, uint32_t type, const char* name, uint32_t flags);
ZAVUT_API uint32_t IOOpen(HIOFILE* out, uint32_t type, void* params, uint32_t flags);
ZAVUT_API uint32_t IOSetInfo(HIOFILE object, uint32_t id, uint32_t value, void* data);

/* Opening a file by path: the one place a filesystem path is used (filters
 * and zavdump). Memory streams: over a caller's bytes (not copied, must
 * outlive the stream) or over an owned copy. */
ZAVUT_API uint32_t IOOpenFilePath(HIOFILE* out, const char* path);
ZAVUT_API uint32_t IOOpenMemory(HIOFILE* out, const void* data, uint64_t size, int copy);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_IO_H */
