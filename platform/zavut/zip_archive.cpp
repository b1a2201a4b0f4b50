// ZIP central directory: finding the end record (ZIP64 included), reading and
// checking every entry, the name indexes, and the local-header check made
// when a member opens. Every offset, size and count read from the archive is
// checked before it is used.
#include <algorithm>
#include <cstring>

#include <libdeflate.h>

#include "io_internal.h"

namespace zavut {
namespace {

constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigCentral = 0x02014b50;
constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigEnd64 = 0x06064b50;
constexpr uint32_t kSigLocator64 = 0x07064b50;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kEnd64Size = 56;
constexpr uint32_t kLocatorSize = 20;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kMaxComment = 0xFFFF;

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return (uint32_t)U16(p) | ((uint32_t)U16(p + 2) << 16); }
uint64_t U64(const uint8_t* p) { return (uint64_t)U32(p) | ((uint64_t)U32(p + 4) << 32); }

inline unsigned char Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c + 32);
  return c == '\\' ? (unsigned char)'/' : c;
}

// Reads exactly count bytes at offset; a short read is a truncated archive.
uint32_t ReadExact(HIOFILE src, uint64_t offset, void* buffer, uint32_t count, uint32_t shortStatus) {
  uint32_t got = 0;
  uint32_t st = IoReadAt(src, offset, buffer, count, &got);
  if (FutStatusWord(st) != 0) return st;
  return got == count ? 0 : shortStatus;
}

// count bytes at offset: in place when the source holds the archive in
// memory, else read into copy. *out is null on failure.
uint32_t ViewExact(HIOFILE src, uint64_t offset, uint32_t count, HeapBytes* copy, const uint8_t** out,
                   uint32_t shortStatus) {
  *out = nullptr;
  IoStream* stream = IoFromHandle(src);
  if (const uint8_t* in = stream ? stream->InPlace(offset, count) : nullptr) {
    *out = in;
    return 0;
  }
  if (!copy->Reset(count)) return kIOErrNoMemory;
  uint32_t st = ReadExact(src, offset, copy->data(), count, shortStatus);
  if (st == 0) *out = copy->data();
  return st;
}

}  // namespace

int ZipCompareFolded(const char* a, size_t na, const char* b, size_t nb) {
  size_t n = na < nb ? na : nb;
  // Names of one package share long prefixes: equal bytes need no folding.
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  for (; i < n; ++i) {
    unsigned char x = Fold((unsigned char)a[i]), y = Fold((unsigned char)b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

ZipArchive::~ZipArchive() {
  if (inflater_) libdeflate_free_decompressor(inflater_);
}

libdeflate_decompressor* ZipArchive::Inflater() {
  if (!inflater_) inflater_ = libdeflate_alloc_decompressor();
  return inflater_;
}

void ZipArchive::Release() {
  if (--refs_ == 0) {
    this->~ZipArchive();
    HeapFree(GetProcessHeap(), 0, this);
  }
}

uint32_t ZipArchive::Load(HIOFILE source, ZipArchive** out) {
  *out = nullptr;
  void* mem = HeapAlloc(GetProcessHeap(), 0, sizeof(ZipArchive));
  if (!mem) return kIOErrNoMemory;
  ZipArchive* z = new (mem) ZipArchive(source);
  uint32_t st;
  try {
    st = z->Parse();
  } catch (const std::bad_alloc&) {
    st = kIOErrNoMemory;
  }
  if (FutStatusWord(st) != 0) {
    z->Release();
    return st;
  }
  *out = z;
  return 0;
}

uint32_t ZipArchive::Parse() {
  uint64_t size = 0;
  uint32_t st = IoSizeOf(source_, &size);
  if (FutStatusWord(st) != 0) return st;
  if (size < kEndSize) return kIOErrNotZip;

  // End record: the last signature whose comment fits inside the archive.
  uint32_t tailLength = (uint32_t)std::min<uint64_t>(size, kEndSize + kMaxComment);
  uint64_t tailStart = size - tailLength;
  HeapBytes tailCopy;
  const uint8_t* tail = nullptr;
  if ((st = ViewExact(source_, tailStart, tailLength, &tailCopy, &tail, kIOErrNotZip))) return st;
  int64_t found = -1;
  for (int64_t p = (int64_t)tailLength - kEndSize; p >= 0; --p) {
    const uint8_t* q = tail + p;
    if (U32(q) == kSigEnd && (uint64_t)p + kEndSize + U16(q + 20) <= tailLength) {
      found = p;
      break;
    }
  }
  if (found < 0) return kIOErrNotZip;
  const uint8_t* end = tail + found;
  uint64_t endPos = tailStart + (uint64_t)found;
  uint64_t declared = U16(end + 10);
  uint64_t cdSize = U32(end + 12);
  uint64_t cdOffset = U32(end + 16);
  uint64_t dirEnd = endPos;  // the directory lies wholly before this
  bool zip64 = false;

  if (endPos >= kLocatorSize) {
    uint8_t loc[kLocatorSize];
    if ((st = ReadExact(source_, endPos - kLocatorSize, loc, kLocatorSize, kIOErrZipDirectory))) return st;
    if (U32(loc) == kSigLocator64) {
      uint64_t end64 = U64(loc + 8);
      uint64_t locPos = endPos - kLocatorSize;
      if (end64 > locPos || locPos - end64 < kEnd64Size) return kIOErrZipDirectory;
      uint8_t rec[kEnd64Size];
      if ((st = ReadExact(source_, end64, rec, kEnd64Size, kIOErrZipDirectory))) return st;
      if (U32(rec) != kSigEnd64) return kIOErrZipDirectory;
      declared = U64(rec + 32);
      cdSize = U64(rec + 40);
      cdOffset = U64(rec + 48);
      dirEnd = end64;
      zip64 = true;
    }
  }
  if (cdOffset > dirEnd || cdSize > dirEnd - cdOffset) return kIOErrZipDirectory;
  if (cdSize > kZipMaxDirectoryBytes || declared > kZipMaxEntries) return kIOErrZipLimit;
  // Each entry takes at least kCentralSize bytes: a count the directory cannot
  // hold is a truncated directory.
  if (declared * kCentralSize > cdSize) return kIOErrZipDirectory;

  HeapBytes cdCopy;
  const uint8_t* cd = nullptr;
  if ((st = ViewExact(source_, cdOffset, (uint32_t)cdSize, &cdCopy, &cd, kIOErrZipDirectory))) return st;

  entries_.reserve((size_t)declared);
  uint64_t p = 0;
  while (p < cdSize) {
    if (cdSize - p < kCentralSize) return kIOErrZipDirectory;
    const uint8_t* c = cd + p;
    if (U32(c) != kSigCentral) return kIOErrZipDirectory;
    uint32_t n = U16(c + 28), m = U16(c + 30), k = U16(c + 32);
    if (cdSize - p - kCentralSize < (uint64_t)n + m + k) return kIOErrZipDirectory;
    if (entries_.size() >= kZipMaxEntries) return kIOErrZipLimit;
    ZipEntry e{};
    e.flags = U16(c + 8);
    e.method = U16(c + 10);
    e.crc = U32(c + 16);
    e.csize = U32(c + 20);
    e.usize = U32(c + 24);
    e.header = U32(c + 42);
    e.nameLength = (uint16_t)n;
    // ZIP64 extended information: the 64-bit values of the fields whose
    // 32-bit value is all ones, in this order.
    const uint8_t* x = c + kCentralSize + n;
    for (uint32_t q = 0; q + 4 <= m;) {
      uint16_t id = U16(x + q), len = U16(x + q + 2);
      if (q + 4 + (uint32_t)len > m) break;
      if (id == 1) {
        const uint8_t* v = x + q + 4;
        uint32_t left = len;
        auto take = [&](uint64_t* field) {
          if (left < 8) return false;
          *field = U64(v);
          v += 8;
          left -= 8;
          return true;
        };
        if (U32(c + 24) == 0xFFFFFFFFu && !take(&e.usize)) return kIOErrZipDirectory;
        if (U32(c + 20) == 0xFFFFFFFFu && !take(&e.csize)) return kIOErrZipDirectory;
        if (U32(c + 42) == 0xFFFFFFFFu && !take(&e.header)) return kIOErrZipDirectory;
        break;
      }
      q += 4 + len;
    }
    e.nameOffset = (uint32_t)names_.size();
    names_.insert(names_.end(), reinterpret_cast<const char*>(c + kCentralSize),
                  reinterpret_cast<const char*>(c + kCentralSize + n));
    names_.push_back('\0');
    entries_.push_back(e);
    p += kCentralSize + n + m + k;
  }
  // The count the end record declares must match (writers without ZIP64
  // keep only its low 16 bits, or stop at 0xFFFF).
  uint64_t parsed = entries_.size();
  bool countOk = zip64 ? parsed == declared
                       : (parsed & 0xFFFF) == declared || (declared == 0xFFFF && parsed > 0xFFFF);
  if (!countOk) return kIOErrZipDirectory;

  // Extents: every member (local header, name, data) lies before the
  // directory, and no two overlap. Each entry's limit is where the next one
  // begins; the local header's own extra field is checked against it later.
  std::vector<uint32_t, HeapAllocator<uint32_t>> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return entries_[a].header != entries_[b].header ? entries_[a].header < entries_[b].header : a < b;
  });
  for (size_t j = 0; j < order.size(); ++j) {
    ZipEntry& e = entries_[order[j]];
    uint64_t next = j + 1 < order.size() ? entries_[order[j + 1]].header : cdOffset;
    if (e.header > cdOffset || e.csize > cdOffset) return kIOErrZipOverlap;
    uint64_t minEnd = e.header + kLocalSize + e.nameLength + e.csize;
    if (minEnd > next) return kIOErrZipOverlap;
    e.limit = next;
  }
  order.clear();
  order.shrink_to_fit();

  byName_.resize(entries_.size());
  for (uint32_t i = 0; i < byName_.size(); ++i) byName_[i] = i;
  byFolded_ = byName_;
  std::sort(byName_.begin(), byName_.end(), [&](uint32_t a, uint32_t b) {
    const ZipEntry &x = entries_[a], &y = entries_[b];
    int c = std::memcmp(name(a), name(b), std::min(x.nameLength, y.nameLength));
    if (c == 0 && x.nameLength != y.nameLength) c = x.nameLength < y.nameLength ? -1 : 1;
    return c != 0 ? c < 0 : a < b;
  });
  std::sort(byFolded_.begin(), byFolded_.end(), [&](uint32_t a, uint32_t b) {
    int c = ZipCompareFolded(name(a), entries_[a].nameLength, name(b), entries_[b].nameLength);
    return c != 0 ? c < 0 : a < b;
  });
  return 0;
}

int64_t ZipArchive::FindExact(const char* s, size_t length) const {
  auto it = std::lower_bound(byName_.begin(), byName_.end(), 0, [&](uint32_t i, int) {
    const ZipEntry& e = entries_[i];
    int c = std::memcmp(name(i), s, std::min<size_t>(e.nameLength, length));
    if (c == 0 && e.nameLength != length) c = e.nameLength < length ? -1 : 1;
    return c < 0;
  });
  if (it == byName_.end()) return -1;
  const ZipEntry& e = entries_[*it];
  if (e.nameLength != length || std::memcmp(name(*it), s, length) != 0) return -1;
  return *it;
}

size_t ZipArchive::LowerFolded(const char* s, size_t length) const {
  auto it = std::lower_bound(byFolded_.begin(), byFolded_.end(), 0, [&](uint32_t i, int) {
    return ZipCompareFolded(name(i), entries_[i].nameLength, s, length) < 0;
  });
  return (size_t)(it - byFolded_.begin());
}

int64_t ZipArchive::FindFolded(const char* s, size_t length) const {
  size_t k = LowerFolded(s, length);
  if (k == byFolded_.size()) return -1;
  uint32_t i = byFolded_[k];
  if (ZipCompareFolded(name(i), entries_[i].nameLength, s, length) != 0) return -1;
  return i;
}

uint32_t ZipArchive::DataStart(uint32_t i, uint64_t* start) {
  ZipEntry& e = entries_[i];
  if (e.data) {
    *start = e.data;
    return 0;
  }
  uint8_t h[kLocalSize];
  uint32_t st = ReadExact(source_, e.header, h, kLocalSize, kIOErrZipLocalHeader);
  if (FutStatusWord(st) != 0) return st;
  if (U32(h) != kSigLocal) return kIOErrZipLocalHeader;
  uint32_t n = U16(h + 26), m = U16(h + 28);
  if (n != e.nameLength) return kIOErrZipLocalHeader;
  if (n) {
    HeapBytes copy;
    const uint8_t* local = nullptr;
    if ((st = ViewExact(source_, e.header + kLocalSize, n, &copy, &local, kIOErrZipLocalHeader))) return st;
    if (std::memcmp(local, name(i), n) != 0) return kIOErrZipLocalHeader;
  }
  uint64_t data = e.header + kLocalSize + n + m;
  if (data > e.limit || e.csize > e.limit - data) return kIOErrZipLocalHeader;
  e.data = data;
  *start = data;
  return 0;
}

}  // namespace zavut
