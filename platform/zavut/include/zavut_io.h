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
  kIOInfoMemberPath = 6,    /* 8-bit NUL-terminated member path ('\' as '/'), kIOMaxPath bytes */
  kIOInfoByteRange = 22     /* IOByteRange */
};

/* Answer of the ZIP view's member open when no member has that name: the
 * caller then tries the interleaved pieces. */
#define kIOErrNoSuchMember ((uint32_t)-5)

/* The longest member path a ZIP member reports through kIOInfoMemberPath,
 * NUL included. */
#define kIOMaxPath 512

/* Statuses of the IO objects (low 16 bits of an answer). */
#define kIOErrNoMemory 0xFFFDu        /* out of memory */
#define kIOErrArgument 0xFFFEu        /* null or invalid argument */
#define kIOErrOpenType 0xFE01u        /* open type or information id not offered by this object */
#define kIOErrReadOnly 0xFE02u        /* write to a read-only stream */
#define kIOErrSeek 0xFE03u            /* seek before the start or past 2^63 */
#define kIOErrSystem 0xFE04u          /* the operating system refused a file operation */
#define kIOErrNotZip 0xFE10u          /* no end-of-central-directory record */
#define kIOErrZipDirectory 0xFE11u    /* central directory truncated, out of range or malformed */
#define kIOErrZipLimit 0xFE12u        /* entry count, directory or member size above the reader's caps */
#define kIOErrZipOverlap 0xFE13u      /* members overlap each other or the directory */
#define kIOErrZipLocalHeader 0xFE14u  /* bad local header (signature, name, extent) */
#define kIOErrZipMethod 0xFE15u       /* member compressed with a method other than stored or deflated */
#define kIOErrZipEncrypted 0xFE16u    /* member encrypted with ZIP encryption */
#define kIOErrZipData 0xFE17u         /* compressed data corrupt, or shorter than the declared size */
#define kIOErrZipOversize 0xFE18u     /* member data inflates past its declared size */
#define kIOErrZipPieces 0xFE19u       /* interleaved pieces present but not a complete sequence */
/* The read that reaches a member's end, when every byte of the member has
 * passed through the stream and their CRC-32 differs from the one the
 * central directory records; the bytes are delivered all the same. */
#define kIOErrZipCrc ((uint32_t)kFutZipCrc)
#define kIOErrInternal 0xFE1Fu        /* unexpected internal failure */

/* IOCreate flags: what callers pass is 7 (read, write, may spill to disk) or
 * 3 (read, write, kept in memory: the decrypted data never reaches a file). */
enum {
  kIOCreateRead = 1,
  kIOCreateWrite = 2,
  kIOCreateSpill = 4      /* above a threshold the data moves to an unlinked temporary file */
};

/* Member index of IOSPECZIPNODEtag: -1 finds the member by path; an index
 * from 0 to the entry count - 1 opens that central-directory entry. */
#define kIOZipIndexByPath (-1)

struct IOObject {
  uint32_t (*Close)(HIOFILE self);
  /* Delivers every byte asked unless the stream ends; at the end answers 0
   * with fewer bytes in *got. */
  uint32_t (*Read)(HIOFILE self, void* buffer, uint32_t count, uint32_t* got);
  uint32_t (*Write)(HIOFILE self, const void* buffer, uint32_t count, uint32_t* got);
  uint32_t (*Seek)(HIOFILE self, uint16_t origin, int64_t offset);
  uint32_t (*Tell)(HIOFILE self, uint64_t* position);
  uint32_t (*GetInfo)(HIOFILE self, uint32_t id, void* buffer);
  /* Opens a child object of the given type: *inout receives it, or null on
   * failure. A child never owns its parent: a range view, ZIP view or
   * decrypting view needs its source open for as long as it is used; a ZIP
   * member may outlive its view but not the view's source. */
  uint32_t (*Open)(HIOFILE self, HIOFILE* inout, uint32_t type, void* params, uint32_t flags);
};

/* Names an archive member for open types 40 and 47: 536 bytes. A path finds
 * the member of exactly that name; failing that, the first in directory
 * order whose name equals it ignoring ASCII case and reading '\' as '/'
 * (member names written with backslashes as separators). */
typedef struct IOSPECZIPNODEtag {
  HIOFILE archive;        /* the ZIP view */
  char path[512];         /* 8-bit member path, NUL-terminated, no leading '/' */
  int64_t index;          /* -1 (kIOZipIndexByPath), or an entry index */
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

/* IOCreate: type 7 only, a read-write temporary stream; name is a label and
 * never names a file. With kIOCreateSpill it moves from memory to an
 * unlinked temporary file in $TMPDIR (else /tmp) above 32 MB. */
ZAVUT_API uint32_t IOCreate(HIOFILE* out, uint32_t type, const char* name, uint32_t flags);
ZAVUT_API uint32_t IOOpen(HIOFILE* out, uint32_t type, void* params, uint32_t flags);
/* IOOpen: types 47 (a member in interleaved pieces, else the plain member)
 * and 40 on the view that the IOSPECZIPNODEtag names. */
/* IOSetInfo: id 39 (an archive option; this reader needs none) is accepted
 * and ignored; other ids answer kIOErrOpenType. */
ZAVUT_API uint32_t IOSetInfo(HIOFILE object, uint32_t id, uint32_t value, void* data);

/* Opening a file by path: the one place a filesystem path is used (filters
 * and zavdump). Memory streams: over a caller's bytes (not copied, must
 * outlive the stream) or over an owned copy. */
ZAVUT_API uint32_t IOOpenFilePath(HIOFILE* out, const char* path);
ZAVUT_API uint32_t IOOpenMemory(HIOFILE* out, const void* data, uint64_t size, int copy);

/* Listing a ZIP view (open type 39): the number of central-directory entries,
 * and the name of entry index (0-based, directory order) as stored, 8-bit.
 * IOZipGetEntryName writes at most cap - 1 bytes and a NUL (cap 0: nothing)
 * and gives the full name length in *length (may be null); it answers
 * kIOErrArgument for an index out of range or an object that is not a ZIP
 * view. The entry opens with open type 40 and IOSPECZIPNODEtag.index. */
ZAVUT_API uint32_t IOZipGetEntryCount(HIOFILE view, uint32_t* count);
ZAVUT_API uint32_t IOZipGetEntryName(HIOFILE view, uint32_t index, char* buffer, uint32_t cap,
                                     uint32_t* length);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_IO_H */
