// pkg_local.h: helpers shared by the package sources; not part of the
// library's interface.
#ifndef FUT_PACKAGE_PKG_LOCAL_H
#define FUT_PACKAGE_PKG_LOCAL_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "pkg.h"

// The ZIP view's answer for "no member of that name" (-5), as its low 16 bits.
constexpr uint16_t kPkgNoSuchMember = 0xFFFB;

// Heap block pair resize (handle 0 allocates; the new bytes are not
// zero-filled) and release.
uint32_t PkgBlockResize(void** handle, void** pointer, uint64_t bytes);
void PkgBlockFree(void** handle, void** pointer);

// Zero-fills the N bytes at p with straight-line 16-byte stores (N a
// constant of at least 16; the last store may overlap the one before): a
// record cleared on every open, where a string store's start-up would cost
// more than the stores. A loop of stores would be turned back into one.
template <size_t N, size_t... I>
inline void PkgZeroSteps(char* c, __m128i z, std::index_sequence<I...>) {
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(c + 16 * I), z), ...);
  if constexpr (N % 16 != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(c + N - 16), z);
}
template <size_t N>
inline void PkgZero(void* p) {
  static_assert(N >= 16, "a block of at least 16 bytes");
  PkgZeroSteps<N>(static_cast<char*>(p), _mm_setzero_si128(), std::make_index_sequence<N / 16>());
}

// A zero-filled handle in its own heap block.
uint32_t PkgNewHandle(PKGFile** out);

// What the library keeps behind every handle it makes (handles are made
// only by the library, in blocks of both): the package handle, and for the
// package handle its cache of relationship tables (null until first used).
// A package handle closed while handles opened from it are still open keeps
// its block (and cache) until the last of them is closed.
struct PkgRelsCache;
struct PkgRelsNames;
struct PkgHandleExt {
  PKGFile* root;
  PkgRelsCache* cache;
  // Package handle: the members that could hold a relationships part (null
  // until first asked; see pkg_rels.cpp), and whether they were gathered
  // (1) or cannot be (2).
  PkgRelsNames* relsNames;
  uint32_t relsNamesState;
  uint32_t children;  // package handle: open handles whose root it is
  uint32_t closed;    // package handle: closed by its caller
  uint32_t nextById;  // the entry after the last one found by Id: where a walk
                      // of the table in its order asks next
  uint32_t nextByTarget;  // the same for lookups by Target
  // The target index (the one at this address, built from this handle's
  // table) found every Target once: then an entry whose Target is the one
  // asked for is the first with it, and a walk in table order needs no probe.
  const uint32_t* distinctIndex;
  // A part opened through a package's ZIP view: the member stream it opened
  // and the length of the path it was opened by, which is the length of the
  // member's path as the stream reports it (the view finds only names of
  // the path's length). Null while unknown.
  HIOFILE pathStream;
  uint32_t pathLength;
};
// The first pool units of a handle the library makes lie in its own block,
// after the record behind it (poolHandle stays null until the pool grows
// into a heap block of its own): most handles hold one relationship's
// strings and need no second block.
constexpr uint32_t kPkgInlinePoolUnits = 128;

// Null for a handle the library did not make (its record not the start of
// its own block, as a caller's record on the stack or a copy of a handle):
// nothing lies behind such a record.
inline PkgHandleExt* PkgExt(PKGFile* h) {
  return h && h->ownBlock == h ? reinterpret_cast<PkgHandleExt*>(h + 1) : nullptr;
}

// The part's table from the cache (a copy, its strings appended to the
// part's pool): true when it was kept and copied; false leaves h as it was.
// path: pathLength bytes and a NUL.
bool PkgCachedRels(PkgRelsCache* cache, const char* path, uint32_t pathLength, PKGFile* h);
// Keeps a copy of h's table as just read (its strings from pool unit base
// on); does nothing when memory or the cache's bound does not allow it.
void PkgCacheRels(PkgRelsCache** cache, const char* path, uint32_t pathLength, const PKGFile* h,
                  uint32_t base);
void PkgFreeRelsCache(PkgRelsCache* cache);
void PkgFreeRelsNames(PkgRelsNames* names);

// Makes room for units more pool units / one (entries) more table entries.
uint32_t PkgPoolReserve(PKGFile* h, uint64_t units);
// Puts count units and a NUL at the end of h's pool, in room the caller has
// reserved; *offset is where they start.
inline void PkgPoolPut(PKGFile* h, const char16_t* units, uint32_t count, uint32_t* offset) {
  *offset = h->poolUsed;
  if (count) memcpy(h->pool + h->poolUsed, units, count * sizeof(char16_t));
  h->pool[h->poolUsed + count] = 0;
  h->poolUsed += count + 1;
}
uint32_t PkgTableReserveOne(PKGFile* h);
uint32_t PkgTableReserve(PKGFile* h, uint64_t entries);

// The 8-bit member path of a handle's part ("" for the package) into
// buffer[kIOMaxPath]; 0 or 0xFFF5.
uint32_t PkgMemberPath(PKGFile* h, char* buffer);

// Resolves target (length units) against the folder whose 8-bit (UTF-8)
// text is folder[0..folderLength), storing the result in dest's pool.
uint32_t PkgResolveAgainst(const char16_t* target, uint32_t length, const char* folder,
                           uint32_t folderLength, PKGFile* dest, uint32_t* offset,
                           uint32_t* lengthOut);

// The same with the folder already in UTF-16 (folderUnits units, as
// PkgFolderUnits decodes it: at most one unit a byte), for the many targets
// of one relationships part.
uint32_t PkgFolderUnits(const char* folder, uint32_t folderLength, char16_t* units);
uint32_t PkgResolveAgainstUnits(const char16_t* target, uint32_t length, const char16_t* folder,
                                uint32_t folderUnits, PKGFile* dest, uint32_t* offset,
                                uint32_t* lengthOut);

// The length of the folder of an 8-bit member path: up to and including its
// last '/', 0 when there is none.
uint32_t PkgFolderLength(const char* path);

// Encodes units as the UTF-8 member path of spec; 0, or 0xFFF6 when it does
// not fit with its NUL.
uint32_t PkgEncodeMemberPath(const char16_t* units, uint32_t count, char* path, uint32_t capacity);
// The same, with the path's length (before its NUL) in *length on success.
uint32_t PkgEncodeMemberPathLength(const char16_t* units, uint32_t count, char* path, uint32_t capacity,
                                   uint32_t* length);

// The open parameters of a member of archive named by path, the path still
// to be written: every field but the path's bytes is set (clearing the whole
// path, 512 bytes per open, would cost more than the rest of a small open).
inline void PkgPathSpec(IOSPECZIPNODEtag* spec, HIOFILE archive) {
  spec->archive = archive;
  spec->index = kIOZipIndexByPath;
  for (uint8_t& z : spec->zero) z = 0;
  spec->path[0] = 0;
}

// Opens the member named by spec through its archive: 0; 0xFFFA when no
// member of that name (or its pieces) exists; 0xFFF9 for other failures.
uint32_t PkgOpenMember(IOSPECZIPNODEtag* spec, HIOFILE* out);

// Compares two UTF-16 texts unit by unit as unsigned values, a shorter text
// before its extensions.
int PkgCompareUnits(const char16_t* a, uint32_t al, const char16_t* b, uint32_t bl);

// A pool string of a handle; never null (absent strings give "").
inline constexpr char16_t kPkgEmptyString[1] = {0};
inline const char16_t* PkgPoolString(const PKGFile* h, uint32_t offset, uint32_t length) {
  if (length == 0 || !h->pool) return kPkgEmptyString;
  return h->pool + offset;
}

// Length of a NUL-terminated UTF-16 text, saturating at 0xFFFFFFFF.
uint32_t PkgUnitsLength(const char16_t* text);

#endif
