// ZIP central directory: finding the end record (ZIP64 included), reading and
// checking every entry, the name indexes, and the local-header check made
// when a member opens. Every offset, size and count read from the archive is
// checked before it is used.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include <libdeflate.h>
#include <sys/random.h>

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

// Eight name bytes folded at once, as Fold does each: ASCII capitals to
// small letters, '\\' to '/'.
inline uint64_t FoldWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  const uint64_t low = w & kLow7;
  const uint64_t atLeastA = low + 0x3F * kOnes;  // high bit: low 7 bits >= 'A'
  const uint64_t aboveZ = low + 0x25 * kOnes;    // high bit: low 7 bits > 'Z'
  const uint64_t capital = (atLeastA ^ aboveZ) & ~w & kHigh;
  const uint64_t x = w ^ ('\\' * kOnes);
  const uint64_t backslash = ~(((x & kLow7) + kLow7) | x | kLow7);  // high bit: byte is '\\'
  return (w | capital >> 2) ^ (backslash >> 7) * ('\\' ^ '/');
}

// n bytes of a and b equal once folded.
inline bool FoldedEqual(const char* a, const char* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return true;  // names are mostly spelled alike
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y && FoldWord(x) != FoldWord(y)) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i] && Fold((unsigned char)a[i]) != Fold((unsigned char)b[i])) return false;
  return true;
}

// Sixteen name bytes folded at once, as Fold does each (bytes from 0x80 on
// compare below 'A' as signed bytes and stay as they are).
inline __m128i FoldBlock(__m128i v) {
  const __m128i capital =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
  v = _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  return _mm_xor_si128(v, _mm_and_si128(backslash, _mm_set1_epi8('\\' ^ '/')));
}

// One hash step per eight folded bytes; the shift makes each step
// non-linear in the seed.
inline uint64_t Mix(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

// Where the folder of a name ends: after its last separator, 0 without one.
// One pass from the end over blocks of sixteen bytes (the first block may
// overlap the one after it) for either separator.
inline uint32_t FolderEnd(const char* s, uint32_t n) {
  const __m128i slash = _mm_set1_epi8('/'), back = _mm_set1_epi8('\\');
  auto separators = [&](__m128i v) {
    return (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, back)));
  };
  if (n >= 16) {
    for (uint32_t end = n;; end -= 16) {
      const uint32_t at = end >= 16 ? end - 16 : 0;
      unsigned m = separators(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
      if (end < 16) m &= (1u << end) - 1;  // the bytes the blocks after it did not hold
      if (m) return at + 32 - (uint32_t)__builtin_clz(m);
      if (end <= 16) return 0;
    }
  }
  if (n >= 8) {
    // The first eight bytes and the last eight, which overlap.
    const unsigned m = separators(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8))));
    if (m >> 8) return n - 8 + 32 - (uint32_t)__builtin_clz(m >> 8);
    return m ? 32 - (uint32_t)__builtin_clz(m) : 0;
  }
  for (uint32_t end = n; end > 0; --end)
    if (s[end - 1] == '/' || s[end - 1] == '\\') return end;
  return 0;
}

}  // namespace

uint32_t ZipArchive::FoldedHash(const char* s, size_t n) const {
  // Two lanes of sixteen folded bytes a step. The bytes are read in whole
  // blocks, the last block ending at the name's end (it may overlap the one
  // before); a name shorter than a block is read as its first and its last
  // bytes, which with its length tell it apart.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ seed_, g = (0xC2B2AE3D27D4EB4Full ^ seed_) + n;
  auto step = [&](__m128i v) {
    v = FoldBlock(v);
    h = Mix(h, (uint64_t)_mm_cvtsi128_si64(v));
    g = Mix(g, (uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
  };
  if (n >= 16) {
    for (size_t k = 0; k + 16 < n; k += 16) step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)));
    step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
  } else if (n >= 8) {
    step(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8))));
  } else {
    uint64_t w = 0;
    if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      w = a | (uint64_t)b << 32;
    } else if (n) {
      w = (uint64_t)(unsigned char)s[0] | (uint64_t)(unsigned char)s[n / 2] << 8 |
          (uint64_t)(unsigned char)s[n - 1] << 16;
    }
    step(_mm_cvtsi64_si128((long long)w));
  }
  h = Mix(h ^ n, g);
  h ^= h >> 32;
  h *= 0xC4CEB9FE1A85EC53ull;
  return (uint32_t)(h ^ (h >> 29));
}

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
  ZipFreeStreamBlocks(streamBlocks_);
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
  names_.reserve((size_t)cdSize);  // each name and its NUL lie within its entry
  uint64_t p = 0;
  while (p < cdSize) {
    if (cdSize - p < kCentralSize) return kIOErrZipDirectory;
    const uint8_t* c = cd + p;
    if (U32(c) != kSigCentral) return kIOErrZipDirectory;
    uint32_t n = U16(c + 28), m = U16(c + 30), k = U16(c + 32);
    if (cdSize - p - kCentralSize < (uint64_t)n + m + k) return kIOErrZipDirectory;
    if (entries_.size() >= kZipMaxEntries) return kIOErrZipLimit;
    ZipEntry& e = entries_.emplace_back();  // zero-filled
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
    // The names' room was reserved for the whole directory: each name and
    // its NUL lie within its entry.
    const size_t at = names_.size();
    e.nameOffset = (uint32_t)at;
    names_.resize(at + n + 1);
    std::memcpy(names_.data() + at, c + kCentralSize, n);
    names_[at + n] = '\0';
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
  // Writers put the members in directory order as a rule: then the entries
  // are their own order and need no sorting.
  bool inOrder = true;
  for (size_t j = 1; j < entries_.size() && inOrder; ++j) inOrder = entries_[j - 1].header <= entries_[j].header;
  std::vector<uint32_t, HeapAllocator<uint32_t>> order;
  if (!inOrder) {
    order.resize(entries_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return entries_[a].header != entries_[b].header ? entries_[a].header < entries_[b].header : a < b;
    });
  }
  auto at = [&](size_t j) -> uint32_t { return inOrder ? (uint32_t)j : order[j]; };
  for (size_t j = 0; j < entries_.size(); ++j) {
    ZipEntry& e = entries_[at(j)];
    uint64_t next = j + 1 < entries_.size() ? entries_[at(j + 1)].header : cdOffset;
    if (e.header > cdOffset || e.csize > cdOffset) return kIOErrZipOverlap;
    uint64_t minEnd = e.header + kLocalSize + e.nameLength + e.csize;
    if (minEnd > next) return kIOErrZipOverlap;
    e.limit = next;
  }
  order.clear();
  order.shrink_to_fit();
  BuildIndex();
  return 0;
}

// The slot of an open-addressed table (two words per slot: 1 + an entry
// index, 0 when empty; the hash) that holds an entry of this hash for
// which same(entry) holds, or the empty slot where such an entry would go.
template <class T, class Same>
T* Probe(T* table, uint32_t mask, uint32_t hash, Same same) {
  for (uint32_t k = hash & mask;; k = (k + 1) & mask) {
    T* slot = table + 2 * (size_t)k;
    if (slot[0] == 0 || (slot[1] == hash && same((slot[0] & ~ZipArchive::kMixed) - 1))) return slot;
  }
}

void ZipArchive::BuildIndex() {
  const uint32_t n = count();
  uint64_t slots = 16;  // at most half full, so that probe runs stay short
  while (slots < 2ull * n) slots *= 2;
  slotCount_ = (uint32_t)slots;
  // The seed mixes random bits with the archive's address, so that a file
  // cannot choose names that pile into one run of slots (which would make
  // opening it quadratic) even where addresses are predictable. Up to
  // kSeededFrom members even a pile-up is cheap (a few tens of thousands of
  // probe steps), so ordinary packages make no system call here; larger
  // archives ask the kernel for fresh bits.
  constexpr uint32_t kSeededFrom = 256;
  const uintptr_t a = reinterpret_cast<uintptr_t>(this);
  uint64_t noise = 0;
  if (n > kSeededFrom) {
    uint32_t fresh = 0;
    if (getrandom(&fresh, sizeof fresh, GRND_NONBLOCK) == (ssize_t)sizeof fresh) noise = fresh;
  }
  const uint64_t spread = ((uint64_t)a ^ noise) * 0x9E3779B97F4A7C15ull;
  seed_ = (uint32_t)(spread ^ (spread >> 32));
  // The names' table; the folders' table follows it only in an archive that
  // may hold members in pieces (the folders serve only to find pieces).
  slots_.assign(2 * slots, 0);
  const uint32_t mask = slotCount_ - 1;
  bool mixed = false;
  for (uint32_t i = 0; i < n; ++i) {
    ZipEntry& e = entries_[i];
    const char* s = name(i);
    e.nameHash = FoldedHash(s, e.nameLength);
    e.folderLength = (uint16_t)FolderEnd(s, e.nameLength);
    if (e.folderLength && e.folderLength < e.nameLength && s[e.folderLength] == '[') mayHavePieces_ = true;
    uint32_t* slot = Probe(slots_.data(), mask, e.nameHash, [&](uint32_t first) {
      return entries_[first].nameLength == e.nameLength && FoldedEqual(name(first), s, e.nameLength);
    });
    if (slot[0] == 0) {
      slot[0] = i + 1;
      slot[1] = e.nameHash;
    } else if (std::memcmp(name((slot[0] & ~kMixed) - 1), s, e.nameLength) != 0) {
      slot[0] |= kMixed;
      mixed = true;
    }
  }
  if (mayHavePieces_) IndexFolders();
  if (!mixed) return;
  byName_.resize(n);
  for (uint32_t i = 0; i < n; ++i) byName_[i] = i;
  std::sort(byName_.begin(), byName_.end(), [&](uint32_t x, uint32_t y) {
    const ZipEntry &p = entries_[x], &q = entries_[y];
    int c = std::memcmp(name(x), name(y), std::min(p.nameLength, q.nameLength));
    if (c == 0 && p.nameLength != q.nameLength) c = p.nameLength < q.nameLength ? -1 : 1;
    return c != 0 ? c < 0 : x < y;
  });
}

void ZipArchive::IndexFolders() {
  const uint32_t n = count();
  const size_t slots = slotCount_;
  const uint32_t mask = slotCount_ - 1;
  slots_.resize(4 * slots, 0);
  nextInFolder_.assign(n, kNoEntry);
  for (uint32_t i = 0; i < n; ++i) {
    ZipEntry& e = entries_[i];
    const char* s = name(i);
    // Members of one folder tend to follow each other: the folder of the
    // entry before, spelled the same, has the same hash.
    const ZipEntry* before = i ? &entries_[i - 1] : nullptr;
    if (!e.folderLength)
      e.folderHash = 0;
    else if (before && before->folderLength == e.folderLength && std::memcmp(name(i - 1), s, e.folderLength) == 0)
      e.folderHash = before->folderHash;
    else
      e.folderHash = FoldedHash(s, e.folderLength - 1u);  // without its separator
  }
  // Folders from the last entry back, each one put before the next of its
  // folder, so that the chains run in directory order.
  uint32_t* folders = slots_.data() + 2 * slots;
  for (uint32_t i = n; i-- > 0;) {
    const ZipEntry& e = entries_[i];
    if (!e.folderLength) continue;
    uint32_t* slot = Probe(folders, mask, e.folderHash, [&](uint32_t first) {
      return entries_[first].folderLength == e.folderLength && FoldedEqual(name(first), name(i), e.folderLength);
    });
    if (slot[0]) nextInFolder_[i] = slot[0] - 1;
    slot[0] = i + 1;
    slot[1] = e.folderHash;
  }
}

const uint32_t* ZipArchive::NameSlot(const char* s, size_t length, uint32_t hash) const {
  const uint32_t* slot = Probe(slots_.data(), slotCount_ - 1, hash, [&](uint32_t i) {
    return entries_[i].nameLength == length && FoldedEqual(name(i), s, length);
  });
  return slot[0] ? slot : nullptr;
}

const uint32_t* ZipArchive::FolderSlot(const char* path, size_t length, uint32_t hash) const {
  if (slots_.size() < 4 * (size_t)slotCount_) return nullptr;  // no folders indexed: no pieces
  const uint32_t* folders = slots_.data() + 2 * (size_t)slotCount_;
  const uint32_t* slot = Probe(folders, slotCount_ - 1, hash, [&](uint32_t i) {
    return entries_[i].folderLength == length + 1 && FoldedEqual(name(i), path, length);
  });
  return slot[0] ? slot : nullptr;
}

int64_t ZipArchive::Find(const char* s, size_t length) const {
  if (length == missedLength_ && std::memcmp(s, missed_, length) == 0) return -1;
  const uint32_t* slot = NameSlot(s, length, FoldedHash(s, length));
  if (!slot) {
    if (length < sizeof missed_) {
      std::memcpy(missed_, s, length);
      missedLength_ = length;
    }
    return -1;
  }
  if (slot[0] & kMixed) {
    const int64_t exact = FindExactSorted(s, length);
    if (exact >= 0) return exact;
  }
  return (slot[0] & ~kMixed) - 1;
}

int64_t ZipArchive::FindExactSorted(const char* s, size_t length) const {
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

uint32_t ZipArchive::DataStart(uint32_t i, uint64_t* start) {
  ZipEntry& e = entries_[i];
  if (e.data) {
    *start = e.data;
    return 0;
  }
  // The header and the name in place when the source holds the archive in
  // memory, else read.
  uint8_t header[kLocalSize];
  IoStream* stream = IoFromHandle(source_);
  const uint8_t* h = stream ? stream->InPlace(e.header, kLocalSize + (uint64_t)e.nameLength) : nullptr;
  const uint8_t* local = h ? h + kLocalSize : nullptr;
  uint32_t st;
  if (!h) {
    st = ReadExact(source_, e.header, header, kLocalSize, kIOErrZipLocalHeader);
    if (FutStatusWord(st) != 0) return st;
    h = header;
  }
  if (U32(h) != kSigLocal) return kIOErrZipLocalHeader;
  uint32_t n = U16(h + 26), m = U16(h + 28);
  if (n != e.nameLength) return kIOErrZipLocalHeader;
  if (n && local) {
    if (std::memcmp(local, name(i), n) != 0) return kIOErrZipLocalHeader;
  } else if (n) {
    HeapBytes copy;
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
