// cfb_reader.cpp: streams of a compound file (structured storage), the
// container that encrypted Office packages come in.
//
// The reader loads the header, the part of the FAT that describes sectors
// present in the file (found through the header and the DIFAT chain), and the
// directory. A stream is opened by turning its sector chain (regular or mini)
// into a short list of file extents; reads then go straight to the storage.
// Every sector number, chain, count and size from the file is checked before
// use: chains that loop, leave the file, or are shorter than the size they
// must carry, and sizes larger than the file, give kIOErrCfbStructure. Memory
// is bounded by the file's size.
#include <string.h>

#include "heap.h"
#include "io_hooks.h"
#include "io_internal.h"
#include "zavut_cfb.h"

namespace {

// Sector numbers with a meaning of their own ([MS-CFB] 2.1).
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;

constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kHeaderDifatCount = 109;  // DIFAT entries held in the header
constexpr uint32_t kDirEntrySize = 128;
constexpr uint32_t kMiniSectorShift = 6;     // mini sectors are 64 bytes
constexpr uint32_t kMiniStreamCutoff = 4096; // smaller streams live in the mini stream
constexpr uint32_t kMaxNesting = 256;        // storages inside storages, far beyond real files
constexpr uint32_t kMaxNameUnits = 31;       // 32 code units with the terminator

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Directory entry types.
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint64_t Le64(const uint8_t* p) { return (uint64_t)Le32(p) | ((uint64_t)Le32(p + 4) << 32); }

// A heap array of trivially copyable elements that frees itself.
template <class T>
struct HeapArray {
  T* p = nullptr;
  size_t n = 0;
  HeapArray() = default;
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;
  ~HeapArray() { Reset(); }
  void Reset() {
    if (p) HeapFree(GetProcessHeap(), 0, p);
    p = nullptr;
    n = 0;
  }
  bool Allocate(size_t count) {
    Reset();
    if (count > SIZE_MAX / sizeof(T)) return false;
    p = static_cast<T*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count ? count * sizeof(T) : 1));
    if (!p) return false;
    n = count;
    return true;
  }
  T* Release() {
    T* r = p;
    p = nullptr;
    n = 0;
    return r;
  }
};

// One run of stream bytes that lie back to back in the file.
struct Extent {
  uint64_t streamOffset;
  uint64_t fileOffset;
  uint64_t length;
};

// Upper-cases one UTF-16 code unit as the format compares names: simple
// case mapping of the Latin, Greek and Cyrillic letters that have one.
char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? (char16_t)(c - 0x20) : c;
  if (c < 0x100) {
    if (c == 0xB5) return 0x39C;
    if (c == 0xFF) return 0x178;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (char16_t)(c - 0x20);
    return c;
  }
  if (c < 0x180) {
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : (char16_t)(c - 1);
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : (char16_t)(c - 1);
    if (c == 0x138 || c == 0x149) return c;
    if (c >= 0x14A || c <= 0x137) return (c & 1) ? (char16_t)(c - 1) : c;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return (char16_t)(c - 0x20);
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return (char16_t)(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return (char16_t)(c - 0x50);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
    return (c & 1) ? (char16_t)(c - 1) : c;
  if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : (char16_t)(c - 1);
  if (c >= 0xFF41 && c <= 0xFF5A) return (char16_t)(c - 0x20);
  return c;
}

class Compound {
 public:
  explicit Compound(HIOFILE storage) : storage_(storage) {}

  uint32_t Load();
  // Finds the stream `name` among the root storage's children.
  uint32_t FindRootStream(const char* name, uint32_t* entry);
  // Checks the whole directory tree, giving each reachable entry its parent.
  uint32_t MapTree();
  uint32_t List(IOCfbListFn fn, void* context);
  // Builds the extents of the stream held by entry.
  uint32_t StreamExtents(uint32_t entry, HeapArray<Extent>* extents, size_t* count, uint64_t* size);

  bool Reachable(uint32_t entry) const { return entry < entryCount_ && parent_.p && parent_.p[entry] != kNoStream; }
  uint8_t Type(uint32_t e) const { return Entry(e)[66]; }

 private:
  const uint8_t* Entry(uint32_t e) const { return dir_.p + (size_t)e * kDirEntrySize; }
  uint32_t Left(uint32_t e) const { return Le32(Entry(e) + 68); }
  uint32_t Right(uint32_t e) const { return Le32(Entry(e) + 72); }
  uint32_t Child(uint32_t e) const { return Le32(Entry(e) + 76); }
  uint32_t Start(uint32_t e) const { return Le32(Entry(e) + 116); }
  uint64_t Size(uint32_t e) const {
    // Version 3 files keep only the low word; writers leave junk in the high one.
    return sectorSize_ == 512 ? Le32(Entry(e) + 120) : Le64(Entry(e) + 120);
  }
  // The entry's name in code units (terminator not counted).
  uint32_t NameUnits(uint32_t e, char16_t* out) const;

  uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count);
  uint32_t ReadSector(uint32_t sector, uint8_t* buffer) {
    return ReadAt(((uint64_t)sector + 1) << sectorShift_, buffer, sectorSize_);
  }
  uint32_t LoadFat(const uint8_t* header);
  uint32_t LoadDirectory(uint32_t first);
  uint32_t LoadMini();
  // Walks a regular chain that ends at kEndOfChain, calling visit for each
  // sector; at most `limit` sectors are taken (the rest is ignored).
  template <class Visit>
  uint32_t WalkOpenChain(uint32_t start, uint64_t limit, Visit visit);
  // Turns `size` bytes of a chain into extents: the regular chain (mini
  // false) or the mini chain.
  uint32_t ChainExtents(uint32_t start, uint64_t size, bool mini, HeapArray<Extent>* extents, size_t* count);
  // Visits every node of the sibling tree below storage, each once; seen
  // marks visited entries across calls, stack holds entryCount_ + 1 slots.
  template <class Visit>
  uint32_t WalkSiblings(uint32_t storage, HeapArray<uint8_t>* seen, HeapArray<uint32_t>* stack, Visit visit);

  HIOFILE storage_;
  uint64_t fileSize_ = 0;
  uint32_t sectorShift_ = 9;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;  // whole or partial sectors present after the header
  uint32_t firstMiniFat_ = kEndOfChain;
  uint32_t miniFatSectors_ = 0;
  HeapArray<uint32_t> fat_;   // entries for sectors [0, fat_.n), fat_.n <= sectorCount_
  HeapArray<uint8_t> dir_;
  uint32_t entryCount_ = 0;
  bool miniLoaded_ = false;
  HeapArray<uint32_t> miniFat_;
  HeapArray<Extent> miniStream_;  // where the mini stream lies in the file
  size_t miniStreamExtents_ = 0;
  uint64_t miniStreamSize_ = 0;
  HeapArray<uint32_t> parent_;    // parent storage per entry, kNoStream when unreached
  HeapArray<uint16_t> depth_;
};

uint32_t Compound::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
  if (offset > fileSize_ || count > fileSize_ - offset) return kIOErrCfbStructure;
  uint32_t got = 0;
  uint32_t st = zavut::IoReadAt(storage_, offset, buffer, count, &got);
  if (FutStatusWord(st)) return st;
  return got == count ? 0 : kIOErrCfbStructure;
}

uint32_t Compound::Load() {
  uint32_t st = zavut::IoSizeOf(storage_, &fileSize_);
  if (FutStatusWord(st)) return st;
  uint8_t header[kHeaderSize];
  if (fileSize_ < kHeaderSize) return kIOErrCfbSignature;
  st = ReadAt(0, header, kHeaderSize);
  if (st) return st;
  if (memcmp(header, kSignature, sizeof kSignature) != 0) return kIOErrCfbSignature;
  if (Le16(header + 28) != 0xFFFE) return kIOErrCfbSignature;
  uint16_t shift = Le16(header + 30);
  if (shift != 9 && shift != 12) return kIOErrCfbSignature;
  if (Le16(header + 32) != kMiniSectorShift) return kIOErrCfbSignature;
  if (Le32(header + 56) != kMiniStreamCutoff) return kIOErrCfbSignature;
  sectorShift_ = shift;
  sectorSize_ = 1u << shift;
  uint64_t sectors = fileSize_ > sectorSize_ ? (fileSize_ - sectorSize_ + sectorSize_ - 1) >> shift : 0;
  sectorCount_ = sectors > kMaxRegSect ? kMaxRegSect : (uint32_t)sectors;
  firstMiniFat_ = Le32(header + 60);
  miniFatSectors_ = Le32(header + 64);
  st = LoadFat(header);
  if (st) return st;
  return LoadDirectory(Le32(header + 48));
}

uint32_t Compound::LoadFat(const uint8_t* header) {
  const uint32_t perSector = sectorSize_ / 4;
  // Only the FAT sectors that describe sectors present in the file matter.
  uint32_t claimed = Le32(header + 44);
  uint64_t needed = ((uint64_t)sectorCount_ + perSector - 1) / perSector;
  uint32_t take = claimed < needed ? claimed : (uint32_t)needed;
  if (!fat_.Allocate((size_t)take * perSector)) return kIOErrNoMemory;
  HeapArray<uint8_t> sector, seen;
  if (!sector.Allocate(sectorSize_) || !seen.Allocate(sectorCount_)) return kIOErrNoMemory;

  uint32_t loaded = 0;
  auto loadOne = [&](uint32_t fatSector) -> uint32_t {
    if (fatSector >= sectorCount_) return kIOErrCfbStructure;
    uint32_t s = ReadSector(fatSector, sector.p);
    if (s) return s;
    for (uint32_t i = 0; i < perSector; ++i) fat_.p[(size_t)loaded * perSector + i] = Le32(sector.p + 4 * i);
    ++loaded;
    return 0;
  };
  for (uint32_t i = 0; i < kHeaderDifatCount && loaded < take; ++i) {
    uint32_t s = loadOne(Le32(header + 76 + 4 * i));
    if (s) return s;
  }
  // The rest is listed in the DIFAT chain: each DIFAT sector holds
  // perSector - 1 FAT sector numbers and then the next DIFAT sector.
  uint32_t difat = Le32(header + 68);
  HeapArray<uint8_t> difatSector;
  if (loaded < take && !difatSector.Allocate(sectorSize_)) return kIOErrNoMemory;
  while (loaded < take) {
    if (difat >= sectorCount_ || seen.p[difat]) return kIOErrCfbStructure;
    seen.p[difat] = 1;
    uint32_t s = ReadSector(difat, difatSector.p);
    if (s) return s;
    for (uint32_t i = 0; i + 1 < perSector && loaded < take; ++i) {
      s = loadOne(Le32(difatSector.p + 4 * i));
      if (s) return s;
    }
    difat = Le32(difatSector.p + sectorSize_ - 4);
  }
  // Entries past the last sector present describe nothing.
  if (fat_.n > sectorCount_) fat_.n = sectorCount_;
  return 0;
}

template <class Visit>
uint32_t Compound::WalkOpenChain(uint32_t start, uint64_t limit, Visit visit) {
  HeapArray<uint8_t> seen;
  if (!seen.Allocate(fat_.n)) return kIOErrNoMemory;
  uint32_t s = start;
  for (uint64_t taken = 0; s != kEndOfChain && taken < limit; ++taken) {
    if (s >= fat_.n || seen.p[s]) return kIOErrCfbStructure;
    seen.p[s] = 1;
    uint32_t st = visit(s);
    if (st) return st;
    s = fat_.p[s];
  }
  return 0;
}

uint32_t Compound::LoadDirectory(uint32_t first) {
  uint32_t sectors = 0;
  uint32_t st = WalkOpenChain(first, UINT64_MAX, [&](uint32_t) { ++sectors; return 0u; });
  if (st) return st;
  if (sectors == 0) return kIOErrCfbStructure;
  uint64_t bytes = (uint64_t)sectors << sectorShift_;
  if (!dir_.Allocate((size_t)bytes)) return kIOErrNoMemory;
  uint32_t i = 0;
  st = WalkOpenChain(first, UINT64_MAX, [&](uint32_t s) { return ReadSector(s, dir_.p + ((size_t)i++ << sectorShift_)); });
  if (st) return st;
  uint64_t entries = bytes / kDirEntrySize;
  entryCount_ = entries > kMaxRegSect ? kMaxRegSect : (uint32_t)entries;
  if (Type(0) != kTypeRoot) return kIOErrCfbStructure;
  if (!parent_.Allocate(entryCount_) || !depth_.Allocate(entryCount_)) return kIOErrNoMemory;
  for (uint32_t e = 0; e < entryCount_; ++e) parent_.p[e] = kNoStream;
  return 0;
}

uint32_t Compound::LoadMini() {
  if (miniLoaded_) return 0;
  // The mini stream is the root entry's stream, always in regular sectors.
  uint64_t rootSize = Size(0);
  uint32_t st = ChainExtents(Start(0), rootSize, false, &miniStream_, &miniStreamExtents_);
  if (st) return st;
  miniStreamSize_ = rootSize;
  const uint32_t perSector = sectorSize_ / 4;
  uint64_t miniSectors = (rootSize + (1u << kMiniSectorShift) - 1) >> kMiniSectorShift;
  uint64_t needed = (miniSectors + perSector - 1) / perSector;
  uint64_t take = miniFatSectors_ < needed ? miniFatSectors_ : needed;
  if (!miniFat_.Allocate((size_t)take * perSector)) return kIOErrNoMemory;
  HeapArray<uint8_t> sector;
  if (!sector.Allocate(sectorSize_)) return kIOErrNoMemory;
  size_t loaded = 0;
  st = WalkOpenChain(firstMiniFat_, take, [&](uint32_t s) {
    uint32_t r = ReadSector(s, sector.p);
    if (r) return r;
    for (uint32_t i = 0; i < perSector; ++i) miniFat_.p[loaded * perSector + i] = Le32(sector.p + 4 * i);
    ++loaded;
    return 0u;
  });
  if (st) return st;
  miniFat_.n = loaded * perSector;
  if (miniFat_.n > miniSectors) miniFat_.n = (size_t)miniSectors;
  miniLoaded_ = true;
  return 0;
}

uint32_t Compound::ChainExtents(uint32_t start, uint64_t size, bool mini, HeapArray<Extent>* extents, size_t* count) {
  *count = 0;
  const uint32_t shift = mini ? kMiniSectorShift : sectorShift_;
  const uint64_t unit = 1ull << shift;
  const uint32_t* next = mini ? miniFat_.p : fat_.p;
  const size_t nextCount = mini ? miniFat_.n : fat_.n;
  // A size beyond what the chain's table can describe is a false claim.
  if (size > ((uint64_t)nextCount << shift)) return kIOErrCfbStructure;
  uint64_t units = (size + unit - 1) >> shift;
  // Extents are counted first so that the array is allocated once.
  HeapArray<uint8_t> seen;
  if (!seen.Allocate(nextCount)) return kIOErrNoMemory;
  for (int pass = 0; pass < 2; ++pass) {
    memset(seen.p, 0, seen.n);
    size_t made = 0;
    uint64_t lastEnd = UINT64_MAX;
    uint32_t s = start;
    for (uint64_t i = 0; i < units; ++i) {
      if (s >= nextCount || seen.p[s]) return kIOErrCfbStructure;
      seen.p[s] = 1;
      uint64_t length = (i + 1 < units) ? unit : size - (i << shift);
      uint64_t fileOffset;
      if (mini) {
        uint64_t at = (uint64_t)s << shift;
        if (at + length > miniStreamSize_) return kIOErrCfbStructure;
        // Mini sectors never straddle a regular sector: find the extent.
        size_t lo = 0, hi = miniStreamExtents_;
        while (hi - lo > 1) {
          size_t mid = (lo + hi) / 2;
          if (miniStream_.p[mid].streamOffset <= at) lo = mid; else hi = mid;
        }
        const Extent& x = miniStream_.p[lo];
        fileOffset = x.fileOffset + (at - x.streamOffset);
      } else {
        fileOffset = ((uint64_t)s + 1) << shift;
        if (fileOffset > fileSize_ || length > fileSize_ - fileOffset) return kIOErrCfbStructure;
      }
      if (made && fileOffset == lastEnd) {
        if (pass) extents->p[made - 1].length += length;
      } else {
        if (pass) extents->p[made] = Extent{i << shift, fileOffset, length};
        ++made;
      }
      lastEnd = fileOffset + length;
      s = next[s];
    }
    if (pass == 0 && !extents->Allocate(made)) return kIOErrNoMemory;
    *count = made;
  }
  return 0;
}

uint32_t Compound::NameUnits(uint32_t e, char16_t* out) const {
  const uint8_t* p = Entry(e);
  uint16_t bytes = Le16(p + 64);
  uint32_t units = (bytes >= 2 && bytes <= 64) ? bytes / 2 - 1 : kMaxNameUnits;
  uint32_t n = 0;
  while (n < units && n < kMaxNameUnits) {
    char16_t c = Le16(p + 2 * n);
    if (c == 0) break;
    out[n++] = c;
  }
  return n;
}

template <class Visit>
uint32_t Compound::WalkSiblings(uint32_t storage, HeapArray<uint8_t>* seen, HeapArray<uint32_t>* stack, Visit visit) {
  // Each visit pops one slot and pushes two, and an entry is visited once,
  // so the stack never holds more than entryCount_ + 1 slots.
  uint32_t* slots = stack->p;
  size_t top = 0;
  slots[top++] = Child(storage);
  while (top) {
    uint32_t e = slots[--top];
    if (e == kNoStream) continue;
    if (e >= entryCount_ || seen->p[e]) return kIOErrCfbStructure;
    seen->p[e] = 1;
    uint32_t st = visit(e);
    if (st) return st;
    slots[top++] = Right(e);
    slots[top++] = Left(e);
  }
  return 0;
}

uint32_t Compound::FindRootStream(const char* name, uint32_t* entry) {
  char16_t want[kMaxNameUnits];
  size_t len = strlen(name);
  if (len == 0 || len > kMaxNameUnits) return kIOErrCfbNoStream;
  // The 8-bit name is taken as Latin-1.
  for (size_t i = 0; i < len; ++i) want[i] = UpperUnit((char16_t)(uint8_t)name[i]);
  HeapArray<uint8_t> seen;
  HeapArray<uint32_t> stack;
  if (!seen.Allocate(entryCount_) || !stack.Allocate((size_t)entryCount_ + 1)) return kIOErrNoMemory;
  seen.p[0] = 1;
  uint32_t found = kNoStream;
  uint32_t st = WalkSiblings(0, &seen, &stack, [&](uint32_t e) {
    if (found != kNoStream || Type(e) != kTypeStream) return 0u;
    char16_t have[kMaxNameUnits];
    uint32_t n = NameUnits(e, have);
    if (n != len) return 0u;
    for (uint32_t i = 0; i < n; ++i)
      if (UpperUnit(have[i]) != want[i]) return 0u;
    found = e;
    return 0u;
  });
  if (st) return st;
  if (found == kNoStream) return kIOErrCfbNoStream;
  *entry = found;
  return 0;
}

uint32_t Compound::MapTree() {
  HeapArray<uint8_t> seen;
  HeapArray<uint32_t> storages, stack;
  if (!seen.Allocate(entryCount_) || !storages.Allocate(entryCount_) || !stack.Allocate((size_t)entryCount_ + 1))
    return kIOErrNoMemory;
  seen.p[0] = 1;
  depth_.p[0] = 0;
  size_t count = 0;
  storages.p[count++] = 0;
  for (size_t next = 0; next < count; ++next) {
    uint32_t s = storages.p[next];
    uint32_t st = WalkSiblings(s, &seen, &stack, [&](uint32_t e) {
      parent_.p[e] = s;
      depth_.p[e] = (uint16_t)(depth_.p[s] + 1);
      if (Type(e) == kTypeStorage) {
        if (depth_.p[e] >= kMaxNesting) return kIOErrCfbStructure;
        storages.p[count++] = e;
      }
      return 0u;
    });
    if (st) return st;
  }
  return 0;
}

uint32_t Compound::List(IOCfbListFn fn, void* context) {
  uint32_t st = MapTree();
  if (st) return st;
  HeapArray<char16_t> path;
  HeapArray<uint32_t> chain;
  if (!path.Allocate((size_t)kMaxNesting * (kMaxNameUnits + 1) + 1) || !chain.Allocate(kMaxNesting + 1))
    return kIOErrNoMemory;
  for (uint32_t e = 1; e < entryCount_; ++e) {
    if (parent_.p[e] == kNoStream || Type(e) != kTypeStream) continue;
    size_t links = 0;
    for (uint32_t a = e; a != 0 && links <= kMaxNesting; a = parent_.p[a]) chain.p[links++] = a;
    size_t len = 0;
    for (size_t k = links; k-- > 0;) {
      char16_t name[kMaxNameUnits];
      uint32_t n = NameUnits(chain.p[k], name);
      memcpy(path.p + len, name, n * sizeof(char16_t));
      len += n;
      if (k) path.p[len++] = u'/';
    }
    path.p[len] = 0;
    uint64_t size = Size(e);
    IOCfbStreamInfo info{e, (uint32_t)links - 1, size, path.p, (uint32_t)len};
    st = fn(context, &info);
    if (st) return st;
  }
  return 0;
}

uint32_t Compound::StreamExtents(uint32_t entry, HeapArray<Extent>* extents, size_t* count, uint64_t* size) {
  uint64_t sz = Size(entry);
  *size = sz;
  *count = 0;
  // An empty stream has no sectors to find, whatever its start says.
  if (sz == 0) return extents->Allocate(0) ? 0 : kIOErrNoMemory;
  if (sz < kMiniStreamCutoff) {
    uint32_t st = LoadMini();
    if (st) return st;
    return ChainExtents(Start(entry), sz, true, extents, count);
  }
  return ChainExtents(Start(entry), sz, false, extents, count);
}

// The HIOFILE of one stream: reads go to the storage through the extents.
class CfbStream final : public zavut::IoStream {
 public:
  CfbStream(HIOFILE storage, Extent* extents, size_t count, uint64_t size)
      : storage_(storage), extents_(extents), extentCount_(count), size_(size) {}
  ~CfbStream() override { HeapFree(GetProcessHeap(), 0, extents_); }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    if (position_ >= size_) return 0;
    uint64_t left = size_ - position_;
    uint32_t want = left < count ? (uint32_t)left : count;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // The last extent that starts at or before the position.
    size_t lo = 0, hi = extentCount_;
    while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      if (extents_[mid].streamOffset <= position_) lo = mid; else hi = mid;
    }
    while (want) {
      const Extent& x = extents_[lo];
      uint64_t inside = position_ - x.streamOffset;
      uint64_t avail = x.length - inside;
      uint32_t chunk = avail < want ? (uint32_t)avail : want;
      uint32_t n = 0;
      uint32_t st = zavut::IoReadAt(storage_, x.fileOffset + inside, out, chunk, &n);
      position_ += n;
      *got += n;
      out += n;
      want -= n;
      if (FutStatusWord(st)) return st;
      if (n != chunk) return kIOErrCfbStructure;  // the storage shrank since the open
      if (n == avail) ++lo;
    }
    return 0;
  }
  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return zavut::IoResolveSeek(origin, offset, position_, size_, &position_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = position_;
    return 0;
  }

 private:
  HIOFILE storage_;
  Extent* extents_;
  size_t extentCount_;
  uint64_t size_;
  uint64_t position_ = 0;
};

uint32_t MakeStream(HIOFILE storage, Compound& cfb, uint32_t entry, HIOFILE* out) {
  HeapArray<Extent> extents;
  size_t count = 0;
  uint64_t size = 0;
  uint32_t st = cfb.StreamExtents(entry, &extents, &count, &size);
  if (st) return st;
  CfbStream* s = zavut::IoNew<CfbStream>(storage, extents.p, count, size);
  if (!s) return kIOErrNoMemory;
  extents.Release();
  *out = s->handle();
  return 0;
}

}  // namespace

uint32_t ZavCfbOpenStream(HIOFILE storage, const char* name, uint32_t flags, HIOFILE* out) {
  if (out) *out = nullptr;
  if (!storage || !name || !out) return kIOErrArgument;
  Compound cfb(storage);
  uint32_t st = cfb.Load();
  if (st) return st;
  uint32_t entry = 0;
  st = cfb.FindRootStream(name, &entry);
  if (st) return st;
  return MakeStream(storage, cfb, entry, out);
}

extern "C" uint32_t IOCfbListStreams(HIOFILE storage, IOCfbListFn fn, void* context) {
  if (!storage || !fn) return kIOErrArgument;
  Compound cfb(storage);
  uint32_t st = cfb.Load();
  if (st) return st;
  return cfb.List(fn, context);
}

extern "C" uint32_t IOCfbOpenEntry(HIOFILE storage, uint32_t entry, HIOFILE* out) {
  if (out) *out = nullptr;
  if (!storage || !out) return kIOErrArgument;
  Compound cfb(storage);
  uint32_t st = cfb.Load();
  if (st) return st;
  st = cfb.MapTree();
  if (st) return st;
  if (!cfb.Reachable(entry) || cfb.Type(entry) != kTypeStream) return kIOErrCfbNoStream;
  return MakeStream(storage, cfb, entry, out);
}
