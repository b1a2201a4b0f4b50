// io_internal.h: the common C++ base of the utility library's IO objects.
//
// An HIOFILE points at an IoHandle: the seven operations (identical for every
// object, they forward to the IoStream behind it) followed by a pointer to
// that IoStream. Each IO kind derives from IoStream, is created with IoNew
// (on the process heap) and destroyed by its Close. Nothing thrown inside an
// IoStream leaves through the operations: std::bad_alloc becomes
// kIOErrNoMemory, any other exception kIOErrInternal.
#ifndef ZAVUT_IO_INTERNAL_H
#define ZAVUT_IO_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "heap.h"
#include "zavut_io.h"

struct libdeflate_decompressor;

namespace zavut {

class IoStream;
struct ZipStreamBlock;  // room for member streams (zip_member.cpp)

// What an HIOFILE points at: the operation table, then the object.
struct IoHandle {
  IOObject ops;
  IoStream* impl;
};

class IoStream {
 public:
  IoStream();
  virtual ~IoStream() = default;
  IoStream(const IoStream&) = delete;
  IoStream& operator=(const IoStream&) = delete;

  HIOFILE handle() { return &handle_.ops; }

  // The seven operations; Close destroys the object (the default frees it).
  virtual uint32_t Close();
  virtual uint32_t Read(void* buffer, uint32_t count, uint32_t* got) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t count, uint32_t* got);
  virtual uint32_t Seek(uint16_t origin, int64_t offset) = 0;
  virtual uint32_t Tell(uint64_t* position) = 0;
  virtual uint32_t GetInfo(uint32_t id, void* buffer);
  // The default dispatches the open types every stream offers (IoOpenChild).
  virtual uint32_t Open(HIOFILE* inout, uint32_t type, void* params, uint32_t flags);
  // Bytes [offset, offset + size) when the stream holds them in memory,
  // contiguous and unchanged while it is open, so that a reader can use them
  // in place; null (the default) when they must be read.
  virtual const uint8_t* InPlace(uint64_t offset, uint64_t size) { return nullptr; }

 private:
  IoHandle handle_;
};

// The IoStream behind an HIOFILE of this library, or null for null and for
// objects that are not ours.
IoStream* IoFromHandle(HIOFILE h);

// Allocates a T on the process heap; null when out of memory (or when the
// constructor throws std::bad_alloc).
template <class T, class... A>
T* IoNew(A&&... args) {
  void* mem = HeapAlloc(GetProcessHeap(), 0, sizeof(T));
  if (!mem) return nullptr;
  try {
    return new (mem) T(std::forward<A>(args)...);
  } catch (...) {
    HeapFree(GetProcessHeap(), 0, mem);
    return nullptr;
  }
}

// Destroys an object made by IoNew.
void IoDelete(IoStream* s);

// The open types every stream offers: 8 range view, 11 compound-file
// stream, 19 decrypting view, 39 ZIP view of self, 40/47 ZIP member (the
// parameter block names the view). On failure *inout is null.
uint32_t IoOpenChild(HIOFILE self, HIOFILE* inout, uint32_t type, void* params, uint32_t flags);

// New position for a seek: origin 0/1/2 against the current position and
// the size; kIOErrSeek when the result would be negative or overflow.
uint32_t IoResolveSeek(uint16_t origin, int64_t offset, uint64_t current, uint64_t size,
                       uint64_t* result);

// Reads exactly count bytes at offset of any HIOFILE (seek, then read until
// the count is reached or the stream ends); *got receives what arrived.
uint32_t IoReadAt(HIOFILE source, uint64_t offset, void* buffer, uint32_t count, uint32_t* got);

// Size of any HIOFILE: seek to the end and tell.
uint32_t IoSizeOf(HIOFILE source, uint64_t* size);

// Temporary stream (IOCreate type 7) that moves from memory to an unlinked
// temporary file once it grows past threshold bytes (when flags allow).
uint32_t IoCreateTemp(HIOFILE* out, uint32_t flags, uint64_t threshold);

// Range view over source bytes [start, end).
uint32_t IoOpenRange(HIOFILE source, uint64_t start, uint64_t end, HIOFILE* out);

// ZIP view over an archive stream (not owned: it must outlive the view and
// its members).
uint32_t ZipOpenView(HIOFILE source, HIOFILE* out);
// Member of a ZIP view named by spec (type 40: one member, kIOErrNoSuchMember
// when no member has the name; pieces: the interleaved pieces first, then
// the plain member).
uint32_t ZipOpenMember(const IOSPECZIPNODEtag* spec, bool pieces, HIOFILE* out);

// Allocator over the process heap for the standard containers (throws
// std::bad_alloc, caught at the operation boundary).
template <class T>
struct HeapAllocator {
  using value_type = T;
  HeapAllocator() = default;
  template <class U>
  HeapAllocator(const HeapAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = HeapAlloc(GetProcessHeap(), 0, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { HeapFree(GetProcessHeap(), 0, p); }
  template <class U>
  bool operator==(const HeapAllocator<U>&) const { return true; }
};

// A heap byte buffer of fixed size; empty when the allocation failed.
class HeapBytes {
 public:
  HeapBytes() = default;
  explicit HeapBytes(size_t n) : data_(static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, n ? n : 1))), size_(data_ ? n : 0) {}
  ~HeapBytes() { HeapFree(GetProcessHeap(), 0, data_); }
  HeapBytes(const HeapBytes&) = delete;
  HeapBytes& operator=(const HeapBytes&) = delete;
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }
  bool ok() const { return data_ != nullptr; }
  // Replaces the buffer with one of n bytes; false when that failed.
  bool Reset(size_t n) {
    HeapFree(GetProcessHeap(), 0, data_);
    data_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, n ? n : 1));
    size_ = data_ ? n : 0;
    return ok();
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};


// ---- ZIP reader internals (zip_archive.cpp, zip_view.cpp, zip_member.cpp)

// Caps against hostile archives, far above any office file.
constexpr uint32_t kZipMaxEntries = 1u << 20;             // central-directory entries
constexpr uint64_t kZipMaxDirectoryBytes = 256ull << 20;  // central directory size
constexpr uint64_t kZipMaxMemberSize = 16ull << 30;       // declared uncompressed size

// One central-directory entry, checked against the archive when loaded.
struct ZipEntry {
  uint64_t header;  // offset of the local header
  uint64_t limit;   // where the next member (or the directory) begins
  uint64_t csize;
  uint64_t usize;
  uint64_t data;        // start of the data once the local header checked out (0: not yet)
  uint32_t crc;         // CRC-32 of the uncompressed data
  uint32_t nameOffset;  // into ZipArchive::names
  uint16_t nameLength;
  uint16_t method;
  uint16_t flags;
  uint16_t folderLength;  // bytes of the name up to and including its last '/' or '\'
  uint32_t nameHash;      // hashes of the folded name and of its folder (ZipArchive's seed;
                          // the folder's only where folders are indexed)
  uint32_t folderHash;
};

// The parsed central directory of one archive stream, shared by the view and
// its open members (reference counted, so that closing the view before a
// member is harmless). The source stream is not owned.
class ZipArchive {
 public:
  // Reads and checks the directory of source.
  static uint32_t Load(HIOFILE source, ZipArchive** out);
  void AddRef() { ++refs_; }
  void Release();

  HIOFILE source() const { return source_; }
  uint32_t count() const { return (uint32_t)entries_.size(); }
  const ZipEntry& entry(uint32_t i) const { return entries_[i]; }
  const char* name(uint32_t i) const { return names_.data() + entries_[i].nameOffset; }

  // A name slot's mark for names equal folded but not all spelled alike; the
  // end of a folder's chain.
  static constexpr uint32_t kMixed = 0x80000000u;
  static constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

  // The entry a path names: the first in directory order with exactly this
  // name, else the first whose name equals it folded (ZipCompareFolded);
  // -1 when there is none.
  int64_t Find(const char* name, size_t length) const;
  // Calls f(i) for each entry directly in the folder path + "/" (its name up
  // to its last separator equals that, folded), in directory order.
  template <class F>
  void ForEachInFolder(const char* path, size_t length, F&& f) const;
  // False when no entry in a folder has a name (after its folder) that
  // starts with '[': then no member is kept in pieces ("name/[n].piece"),
  // and looking for them is moot.
  bool mayHavePieces() const { return mayHavePieces_; }
  // Checks the local header of entry i and gives the offset of its data
  // (checked once; later opens take the offset found).
  uint32_t DataStart(uint32_t i, uint64_t* start);
  // The whole-member inflater, made at the first whole read and kept with
  // the archive (it holds no state between reads); null without memory.
  libdeflate_decompressor* Inflater();
  // Room for member streams (zip_member.cpp): a package opens its members
  // by the dozen, and a heap block each cost more than the rest of an open.
  // The archive holds the blocks of slots that have a free slot.
  ZipStreamBlock** streamBlocks() { return &streamBlocks_; }

 private:
  explicit ZipArchive(HIOFILE source) : source_(source) {}
  ~ZipArchive();
  uint32_t Parse();
  void BuildIndex();
  void IndexFolders();
  int64_t FindExactSorted(const char* name, size_t length) const;
  // The name slot of the names folded-equal to name (hash: their folded
  // hash), or null; the folder slot of the entries whose folder is path +
  // "/" (hash: the folder's hash), or null.
  const uint32_t* NameSlot(const char* name, size_t length, uint32_t hash) const;
  const uint32_t* FolderSlot(const char* path, size_t length, uint32_t hash) const;
  // The hash of name[0, length) folded. A folder is hashed without its
  // closing separator.
  uint32_t FoldedHash(const char* name, size_t length) const;

  HIOFILE source_;
  uint32_t refs_ = 1;
  libdeflate_decompressor* inflater_ = nullptr;
  ZipStreamBlock* streamBlocks_ = nullptr;
  std::vector<ZipEntry, HeapAllocator<ZipEntry>> entries_;
  std::vector<char, HeapAllocator<char>> names_;  // each name NUL-terminated
  // Hash index, built with the directory: slots_ holds two open-addressed
  // tables of slotCount_ slots each (two words: 1 + an entry index, 0 when
  // empty; the hash), the names and then the folders (only in an archive
  // that may hold pieces; nextInFolder_ likewise). A name slot holds the
  // first entry (in directory order) of the names that are equal folded,
  // with kMixed set when they are not all spelled alike; a folder slot the
  // first entry of the folder, whose next ones follow through nextInFolder_.
  // The seed differs from archive to archive, so that a file cannot choose
  // names that all fall into the same slots.
  std::vector<uint32_t, HeapAllocator<uint32_t>> slots_;
  std::vector<uint32_t, HeapAllocator<uint32_t>> nextInFolder_;
  uint32_t slotCount_ = 0;
  uint32_t seed_ = 0;
  bool mayHavePieces_ = false;
  // Entry indices sorted by name, for the exact answer among names that are
  // equal folded but spelled differently; built only when there are such.
  std::vector<uint32_t, HeapAllocator<uint32_t>> byName_;
  // The last name Find found no member for. The directory never changes, so
  // the answer stays true; a package asks for a missing part twice in a row
  // (as a member, then as pieces or else a member).
  mutable char missed_[kIOMaxPath];
  mutable size_t missedLength_ = SIZE_MAX;
};

// Three-way comparison of two member names that ignores ASCII case and reads
// '\' as '/' (some writers separate folders with a backslash).
int ZipCompareFolded(const char* a, size_t na, const char* b, size_t nb);

template <class F>
void ZipArchive::ForEachInFolder(const char* path, size_t length, F&& f) const {
  const uint32_t* slot = FolderSlot(path, length, FoldedHash(path, length));
  if (!slot) return;
  for (uint32_t i = slot[0] - 1; i != kNoEntry; i = nextInFolder_[i]) f(i);
}

// Stream of one member (stored or deflated), and of a member kept in
// interleaved pieces; both take a reference on the archive. A member stream
// lies in the archive's room for streams: it is destroyed by its Close,
// never by IoDelete.
uint32_t ZipNewMemberStream(ZipArchive* zip, uint32_t index, IoStream** out);
// Frees what is left of an archive's room for member streams.
void ZipFreeStreamBlocks(ZipStreamBlock* blocks);
uint32_t ZipNewPiecesStream(ZipArchive* zip, const uint32_t* pieces, uint32_t count,
                            const char* path, IoStream** out);

}  // namespace zavut

#endif
