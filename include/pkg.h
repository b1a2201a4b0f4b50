/* pkg.h: package access. A PKGFile is the handle of an Office Open XML
 * package or of one of its parts; through it a filter follows relationships,
 * opens parts by relationship Id, Type or target, reads their streams and
 * learns their byte ranges inside the package file. */
#ifndef FUT_PKG_H
#define FUT_PKG_H

#include <stdint.h>

#include "fut_types.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One relationship. Every string lives in the owning handle's pool as an
 * offset and a length in UTF-16 units without the terminating NUL; an
 * absent attribute has offset and length 0 (entries of the same Type may
 * share its string). Lengths are 32-bit so that no attribute value is ever
 * cut short. */
typedef struct PKGRel {
  uint32_t targetOffset;
  uint32_t targetLength;
  uint32_t typeOffset;
  uint32_t typeLength;
  uint32_t idOffset;
  uint32_t idLength;
  uint16_t external;      /* 1 when TargetMode is "External" */
  uint16_t reserved;
} PKGRel;

/* The handle of a package (made by PKGInit or PKGInitEx) or of a part (made
 * by the PKGOpenFile operations). The package handle is the one whose part
 * stream is the archive itself. */
typedef struct PKGFile {
  void* ownBlock;           /* heap handle of this record's own block */
  HIOFILE partStream;       /* the part's bytes; the archive for the package */
  HIOFILE archive;          /* the package's ZIP view, shared by all its handles */
  /* The relationship by which the part was opened (zero for the package),
   * its strings in this handle's pool. */
  uint32_t targetOffset;
  uint32_t targetLength;
  uint32_t typeOffset;
  uint32_t typeLength;
  uint32_t idOffset;
  uint32_t idLength;
  uint16_t external;
  uint16_t reserved;
  uint32_t ownsStream;      /* 1 when closing the handle closes partStream */
  uint32_t relsLoaded;      /* 1 once the relationships part has been read */
  uint32_t relCount;        /* relationships published for lookups */
  void* relsHandle;         /* relationship table: heap block pair */
  PKGRel* rels;
  uint32_t relsFilled;      /* entries filled */
  uint32_t relsCapacity;    /* entries allocated */
  void* poolHandle;         /* string pool: heap block pair of UTF-16 units (null
                             * while the pool lies in the handle's own block) */
  char16_t* pool;
  uint32_t poolCapacity;    /* units allocated */
  uint32_t poolUsed;        /* units used */
  /* Hash index of the published relationships by Target, so that opening
   * by target finds the first match in table order without a walk of the
   * table: targetSlots slots (a power of two; a heap block pair) of two
   * words, 1 + the table index of the first relationship of a Target (0 for
   * an empty slot) and that Target's hash. Null for a table of few entries
   * or when it could not be built: the lookup then walks the table. */
  void* targetIndexHandle;
  uint32_t* targetIndex;
  uint32_t targetSlots;
  uint32_t targetSeed;      /* mixed into the hash, from the handle's address */
} PKGFile;

/* A relationship described for a caller. The strings are NUL-terminated and
 * stay valid while the handle that was asked stays open. The lengths are
 * 16-bit and saturate at 0xFFFF: a longer string is still whole up to its
 * NUL. */
typedef struct PKGRelAttr {
  uint16_t external;        /* 1 for TargetMode "External" */
  const char16_t* id;
  const char16_t* type;
  const char16_t* target;
  uint16_t idLength;        /* units without the NUL */
  uint16_t typeLength;
  uint16_t targetLength;
} PKGRelAttr;

#ifdef __cplusplus
static_assert(sizeof(PKGRel) == 28, "PKGRel is 28 bytes");
static_assert(sizeof(PKGFile) == 136, "PKGFile is 136 bytes");
static_assert(sizeof(PKGRelAttr) == 40, "PKGRelAttr is 40 bytes");
#endif

/* The ECMA-376 hyperlink relationship type: its targets are stored as
 * written, never resolved into member paths. */
#define kPKGHyperlinkType "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"

/* Opens the package in the file stream `file` (its ZIP view is opened and
 * closed with the handle) and reads the package relationships. */
FUT_EXPORT uint32_t PKGInit(HIOFILE file, PKGFile** out);
/* As PKGInit over a ZIP view the caller keeps and closes. */
FUT_EXPORT uint32_t PKGInitEx(HIOFILE archive, PKGFile** out);

/* Opening parts: *out is set to null first and receives the new handle only
 * on success. */
FUT_EXPORT uint32_t PKGOpenFileByRelId(PKGFile** out, const char16_t* id, PKGFile* source);
/* index (optional, in/out): the search starts there and is left at the
 * relationship opened; pass the last one plus 1 to go on. */
FUT_EXPORT uint32_t PKGOpenFileByType(PKGFile** out, uint32_t* index, const char* type,
                                      PKGFile* source);
/* target is resolved against the source part's folder, like a relationship
 * Target; the part need not be the target of any relationship. */
FUT_EXPORT uint32_t PKGOpenFileByTarget(PKGFile** out, const char16_t* target, PKGFile* source);

/* The part's stream (the archive for the package handle), and the package's
 * archive. Neither is the caller's to close. */
FUT_EXPORT HIOFILE PKGGetHIOFILE(PKGFile* handle);
FUT_EXPORT HIOFILE PKGGetZipHIOFILE(PKGFile* handle);

/* Describing relationships: 0, 1 when absent, or a loading status. */
FUT_EXPORT uint32_t PKGGetRelAttr(PKGRelAttr* out, const char16_t* id, PKGFile* source);
FUT_EXPORT uint32_t PKGGetRelAttrByType(PKGRelAttr* out, uint32_t* index, const char* type,
                                        PKGFile* source);
/* The relationship by which handle was opened; all zero for the package. */
FUT_EXPORT uint32_t PKGGetRelAttrByHandle(PKGRelAttr* out, PKGFile* handle);

/* The byte range inside the package file of the part that relationship id
 * of source names (opened and closed again). */
FUT_EXPORT uint32_t PKGGetFileRange(IOByteRange* out, const char16_t* id, PKGFile* source);

/* Closes a handle (null allowed): parts before their package. PKGCloseFile
 * and PKGDeinit are the same operation. */
FUT_EXPORT void PKGDeinit(PKGFile* handle);
FUT_EXPORT void PKGCloseFile(PKGFile* handle);

/* Library-internal operations (hidden; reachable from the static library's
 * tests). */

/* The relationships part of handle, opened as a temporary stream. */
uint32_t PKGOpenRelsPart(PKGFile* handle, HIOFILE* out);
/* Fills handle's table and pool from a relationships part; 0, 0xFFF8 or
 * 0xFFF7 (a reader error, or a relationship left out or kept without its
 * target for lack of memory). The table is sorted by Id in every case. */
uint32_t PKGReadRels(HIOFILE stream, PKGFile* handle);
/* Loads handle's relationships unless they are loaded. */
uint32_t PKGLoadRels(PKGFile* handle);
/* 0 and the index of the relationship with that Id; 1 when absent. */
uint32_t PKGFindRelById(uint32_t* index, const char16_t* id, PKGFile* handle);
/* 0 with the first relationship at or after *index whose Type equals type;
 * 1 when there is none. */
uint32_t PKGFindRelByType(uint32_t* index, const char* type, PKGFile* handle);
/* Resolves target (length units) against source's folder and stores the
 * member path it names in dest's pool; the offset and length go to *offset
 * and *length. */
uint32_t PKGResolveTarget(const char16_t* target, uint32_t length, PKGFile* source, PKGFile* dest,
                          uint32_t* offset, uint32_t* length_out);
/* Appends units (plus a NUL) to handle's pool; *offset receives its place. */
uint32_t PKGPoolAppend(PKGFile* handle, const char16_t* units, uint32_t count, uint32_t* offset);
/* Frees a handle's table, pool and target index. */
void PKGFreeTables(PKGFile* handle);
/* 0 and the index of the first relationship in table order whose Target
 * equals target[0..length); 1 when there is none. Relationships must be
 * loaded. */
uint32_t PKGFindRelByTarget(uint32_t* index, const char16_t* target, uint32_t length, PKGFile* handle);

#ifdef __cplusplus
}

/* Opens an archive member stored in interleaved pieces (IOOpen type 47 on a
 * copy of spec). A C++ function: its decorated name is part of the ABI. */
__attribute__((visibility("default"))) int PKGOpenPieceFile(IOSPECZIPNODEtag spec, HIOFILE* out);
#endif

#endif /* FUT_PKG_H */
