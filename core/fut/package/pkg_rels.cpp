// Relationship parts: finding a handle's relationships part, reading it into
// the handle's table and pool, ordering the table by Id, and the two lookups
// (by Id, by Type) that every part opening rests on.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "pkg.h"
#include "pkg_local.h"
#include "zavut_xml.h"

namespace {

// Namespaces of relationships parts: ECMA-376 and the pre-standard 2005/06
// form; both map into tag group 1.
constexpr const char* kRelsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelsNamespace2005 = "http://schemas.microsoft.com/package/2005/06/relationships";
constexpr uint32_t kRelsGroup = 1;
constexpr uint64_t kTagRelationship = 2;
constexpr UTXMLMAPENTRY kRelsTags[] = {
    {kTagRelationship, "Relationship"},
    {1, "Relationships"},
};

// w[0, wl) equals s[0, n). Compared from the end: relationship Types share
// a long base and differ in their last units.
bool EqualsAscii(const char16_t* w, uint32_t wl, const char* s, uint32_t n) {
  if (n != wl) return false;
  for (uint32_t i = n; i-- > 0;)
    if (w[i] != static_cast<unsigned char>(s[i])) return false;
  return true;
}

template <uint32_t N>
bool EqualsAscii(const char16_t* w, uint32_t wl, const char (&s)[N]) {
  return EqualsAscii(w, wl, s, N - 1);
}

// One attribute of the current Relationship element. The reader answers 0
// for a present attribute and kFutNotFound for an absent one; any other
// answer (out of memory decoding the value) leaves the value unknown.
enum class AttrRead { kPresent, kAbsent, kUnknown };

// The units of a value before its first NUL: the reader gives the value's
// units and its NUL, so only those are looked at, eight at a time.
uint32_t UnitsBeforeNul(const char16_t* v, uint32_t units) {
  uint32_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  // Four blocks a step while no NUL is among them (the usual case).
  for (; i + 32 <= units; i += 32) {
    const __m128i* p = reinterpret_cast<const __m128i*>(v + i);
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(p), zero), _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), zero)),
        _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(p + 2), zero), _mm_cmpeq_epi16(_mm_loadu_si128(p + 3), zero)));
    if (_mm_movemask_epi8(any)) break;
  }
  for (; i + 8 <= units; i += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    const int nul = _mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_setzero_si128()));
    if (nul) return i + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(nul))) / 2;
  }
  if (i < units && units >= 7) {
    // The last units in one block that ends at the value's NUL (v[units]),
    // the lanes before i masked off.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + units - 7));
    const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_setzero_si128()))) >>
                         (2 * (i - (units - 7)));
    return nul ? i + static_cast<uint32_t>(__builtin_ctz(nul)) / 2 : units;
  }
  if (i == 0 && units >= 3) {
    // A short value (an Id, mostly): its first four units and the four that
    // end at its NUL, which overlap, in one block; the first NUL among them.
    const __m128i block = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + units - 3)));
    const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)));
    return (nul & 0xFF) ? static_cast<uint32_t>(__builtin_ctz(nul)) / 2
                        : units - 3 + static_cast<uint32_t>(__builtin_ctz(nul >> 8)) / 2;
  }
  while (i < units && v[i]) ++i;
  return i;
}

// *length: the value's units up to its first NUL.
AttrRead ReadAttr(UTXMLREADER* r, const char* name, const char16_t** value, uint32_t* length) {
  *value = nullptr;
  *length = 0;
  uint32_t len = 0;
  uint32_t s = FutStatusWord(UTXMLGetAttribute(r, kRelsGroup, name, value, &len));
  if (s == kFutOk) {
    if (!*value) return AttrRead::kUnknown;
    *length = len ? UnitsBeforeNul(*value, len - 1) : PkgUnitsLength(*value);
    return AttrRead::kPresent;
  }
  return s == kFutNotFound ? AttrRead::kAbsent : AttrRead::kUnknown;
}

// Reads one Relationship element into a new entry. A relationship whose
// entry, TargetMode, Type or Id cannot be had is left out; one whose target
// cannot be had keeps an empty target. Answers false when either happened.
// The Types of the relationships stored: a part names few Types, so a
// Type met again shares the pool copy of the first (the pool holds read-only
// strings), which keeps the pool a fraction of its size.
struct TypeCache {
  // Room for the Types of a document part's relationships, which come in
  // no order: each Type has one slot, chosen by its length and units near
  // its end (where Types differ), and takes it over from the Type there.
  static constexpr uint32_t kSize = 32;
  uint32_t offset[kSize];
  uint32_t length[kSize] = {};  // 0: a free slot (an empty Type is never kept)

  static uint32_t SlotFor(const char16_t* v, uint32_t n) {
    const uint32_t h = n * 7 + v[n - 1] * 3 + v[n > 3 ? n - 4 : 0] * 5 + v[n > 6 ? n - 7 : 0];
    return (h ^ (h >> 5)) % kSize;
  }
  bool Find(const PKGFile* h, const char16_t* v, uint32_t n, uint32_t* at) const {
    const uint32_t i = SlotFor(v, n);
    if (length[i] != n || std::memcmp(h->pool + offset[i], v, n * sizeof(char16_t)) != 0) return false;
    *at = offset[i];
    return true;
  }
  void Add(const char16_t* v, uint32_t at, uint32_t n) {
    const uint32_t i = SlotFor(v, n);
    offset[i] = at;
    length[i] = n;
  }
};

bool ReadRelationship(UTXMLREADER* r, PKGFile* h, const char16_t* folder, uint32_t folderLength,
                      uint32_t folderStatus, TypeCache* types) {
  if (PkgTableReserveOne(h) != kFutOk) return false;
  // The entry is filled in its place, published only at the end. Every
  // field is set here (a memset of the entry would be a slow string store
  // for its 28 bytes; an entry built aside and copied in would be read back
  // whole right after its fields were stored one by one).
  PKGRel& e = h->rels[h->relsFilled];
  e.targetOffset = e.targetLength = e.typeOffset = e.typeLength = e.idOffset = e.idLength = 0;
  e.external = e.reserved = 0;
  uint32_t poolMark = h->poolUsed;
  const char16_t* v = nullptr;
  uint32_t n = 0;

  // An unknown TargetMode could turn an External link into a part.
  AttrRead a = ReadAttr(r, "TargetMode", &v, &n);
  if (a == AttrRead::kUnknown) return false;
  if (a == AttrRead::kPresent && EqualsAscii(v, n, "External")) e.external = 1;

  a = ReadAttr(r, "Type", &v, &n);
  if (a == AttrRead::kUnknown) return false;
  bool newType = false;
  if (a == AttrRead::kPresent) {
    if (n != 0 && !types->Find(h, v, n, &e.typeOffset)) {
      if (PKGPoolAppend(h, v, n, &e.typeOffset) != kFutOk) {
        h->poolUsed = poolMark;
        return false;
      }
      newType = true;
    }
    e.typeLength = n;
  }

  bool whole = true;
  a = ReadAttr(r, "Target", &v, &n);
  if (a == AttrRead::kUnknown) whole = false;
  if (a == AttrRead::kPresent) {
    bool hyperlink = e.typeLength && EqualsAscii(h->pool + e.typeOffset, e.typeLength, kPKGHyperlinkType);
    uint32_t s;
    if (!e.external && !hyperlink && n != 0) {
      s = (v[0] == u'/' || v[0] == u'\\' || folderStatus == kFutOk)
              ? PkgResolveAgainstUnits(v, n, folder, folderLength, h, &e.targetOffset, &e.targetLength)
              : folderStatus;
    } else {
      s = PKGPoolAppend(h, v, n, &e.targetOffset);
      e.targetLength = n;
    }
    if (s != kFutOk) {
      e.targetOffset = e.targetLength = 0;
      whole = false;
    }
  }

  a = ReadAttr(r, "Id", &v, &n);
  if (a == AttrRead::kUnknown) {
    h->poolUsed = poolMark;
    return false;
  }
  if (a == AttrRead::kPresent) {
    if (PKGPoolAppend(h, v, n, &e.idOffset) != kFutOk) {
      h->poolUsed = poolMark;
      return false;
    }
    e.idLength = n;
  }
  ++h->relsFilled;
  // Cached only once stored: a relationship left out takes its strings back.
  if (newType) types->Add(h->pool + e.typeOffset, e.typeOffset, e.typeLength);
  return whole;
}

// Hash of a Target. The seed differs from handle to handle, so that a file
// cannot choose targets that all fall into the same slots; the shift makes
// each step non-linear in the seed.
// Four units a step, then the units left with the length.
uint32_t TargetHash(const char16_t* t, uint32_t n, uint32_t seed) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ seed;
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t w;
    std::memcpy(&w, t + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  uint64_t w = uint64_t(n) << 48;
  for (uint32_t k = 0; i + k < n; ++k) w ^= uint64_t(t[i + k]) << (16 * k);
  h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  h ^= h >> 29;
  h ^= h >> 32;
  h *= 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(h ^ (h >> 29));
}

const char16_t* TargetOf(const PKGFile* h, uint32_t i, uint32_t* n) {
  *n = h->rels[i].targetLength;
  return PkgPoolString(h, h->rels[i].targetOffset, *n);
}

// The slot (two words: 1 + table index, 0 when empty; the Target's hash)
// that holds target's first relationship, or the empty slot where it would
// go. Only a slot of the same hash looks at the table and the pool.
uint32_t* SlotOf(const PKGFile* h, const char16_t* target, uint32_t length, uint32_t hash) {
  uint32_t mask = h->targetSlots - 1;
  for (uint32_t s = hash & mask;; s = (s + 1) & mask) {
    uint32_t* slot = &h->targetIndex[2 * s];
    if (slot[0] == 0) return slot;
    if (slot[1] != hash) continue;
    uint32_t n;
    const char16_t* t = TargetOf(h, slot[0] - 1, &n);
    if (PkgCompareUnits(t, n, target, length) == 0) return slot;
  }
}

// The handle's hash seed, from its address and size.
void SeedTargetIndex(PKGFile* h) {
  uintptr_t a = reinterpret_cast<uintptr_t>(h);
  h->targetSeed = static_cast<uint32_t>(a ^ (a >> 32) ^ (uint64_t(h->relCount) << 16));
}

uint32_t TargetHashOf(const PKGFile* h, uint32_t i) {
  uint32_t n;
  const char16_t* t = TargetOf(h, i, &n);
  return TargetHash(t, n, h->targetSeed);
}

// Tables of at most this many entries take no target index: the lookup's
// walk of the table costs less than hashing the Target.
constexpr uint32_t kUnindexedRels = 8;

// Builds the index over the published entries, in table order so that each
// Target keeps its first relationship. hashes: the entries' Target hashes
// in table order, or null to hash them here.
void BuildTargetIndex(PKGFile* h, const uint32_t* hashes) {
  if (h->targetIndex || h->relCount <= kUnindexedRels) return;
  // At most half full, so that probe runs stay short.
  uint64_t slots = 16;
  while (slots < uint64_t(h->relCount) * 2) slots *= 2;
  void* p = nullptr;
  if (PkgBlockResize(&h->targetIndexHandle, &p, slots * 2 * sizeof(uint32_t)) != kFutOk) return;
  std::memset(p, 0, slots * 2 * sizeof(uint32_t));
  h->targetIndex = static_cast<uint32_t*>(p);
  h->targetSlots = static_cast<uint32_t>(slots);
  bool distinct = true;
  for (uint32_t i = 0; i < h->relCount; ++i) {
    uint32_t n;
    const char16_t* t = TargetOf(h, i, &n);
    uint32_t hash = hashes ? hashes[i] : TargetHash(t, n, h->targetSeed);
    uint32_t* slot = SlotOf(h, t, n, hash);
    if (slot[0] == 0) {
      slot[0] = i + 1;
      slot[1] = hash;
    } else {
      distinct = false;
    }
  }
  if (PkgHandleExt* ext = PkgExt(h)) ext->distinctIndex = distinct ? h->targetIndex : nullptr;
}

// Table order: by Id, equal Ids in document order. This form, for the sort
// without keys, has only the pool to tell document order by: each Id is
// appended in that order, and the offsets of Types (which may be shared)
// and Targets settle Ids that are absent.
bool IdBefore(const char16_t* pool, const PKGRel& a, const PKGRel& b) {
  int c = PkgCompareUnits(pool + a.idOffset, a.idLength, pool + b.idOffset, b.idLength);
  if (c != 0) return c < 0;
  if (a.idOffset != b.idOffset) return a.idOffset < b.idOffset;
  if (a.typeOffset != b.typeOffset) return a.typeOffset < b.typeOffset;
  return a.targetOffset < b.targetOffset;
}

// An entry's sort key: the eight units of its Id after the prefix that all
// Ids share, high unit first, 0 past its end (no Id holds a NUL unit). Keys
// order as the Ids do, so only equal keys compare the Ids themselves.
struct IdKey {
  uint64_t high;  // units 0 to 3 after the prefix
  uint64_t low;   // units 4 to 7
  uint32_t index;
  uint32_t targetHash;  // carried along for the target index
};

// Orders the published entries by Id. Keys sorted in one contiguous array
// spare most compares a look into the pool, which for a large table is a
// cache miss each; without memory for them the entries are sorted directly.
// hashes (may be null): the entries' Target hashes, in the entries' order
// before and after; it is set to null when they could not follow the sort.
// Tables of at most this many entries sort in room on the stack; only
// larger ones take heap blocks for their keys, copy and hashes.
constexpr uint32_t kStackRels = 64;

// Tables of at least this many entries sort their keys by radix: a compare
// sort's passes over a large table cost a cache miss per few keys each.
constexpr uint32_t kRadixRels = 256;

// Byte b (0 the least significant) of a key's sixteen bytes.
inline uint32_t KeyByte(const IdKey& k, uint32_t b) {
  return uint32_t((b < 8 ? k.low >> (8 * b) : k.high >> (8 * (b - 8))) & 0xFF);
}

// Sorts keys[0, n) by (high, low), stable, with scratch room for n keys;
// bytes that all keys share take no pass. Out of line: only large tables
// come here, and its counts would take 16 KB of every read's frame.
__attribute__((noinline)) void RadixSortKeys(IdKey* keys, IdKey* scratch, uint32_t n) {
  uint32_t counts[16][256] = {};
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t b = 0; b < 16; ++b) ++counts[b][KeyByte(keys[i], b)];
  IdKey* from = keys;
  IdKey* to = scratch;
  for (uint32_t b = 0; b < 16; ++b) {
    uint32_t* c = counts[b];
    if (c[KeyByte(keys[0], b)] == n) continue;  // one value throughout
    uint32_t at = 0;
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t k = c[v];
      c[v] = at;
      at += k;
    }
    for (uint32_t i = 0; i < n; ++i) to[c[KeyByte(from[i], b)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::memcpy(keys, from, uint64_t(n) * sizeof(IdKey));
}

void SortById(PKGFile* h, uint32_t** hashes) {
  uint32_t n = h->relCount;
  if (n < 2) return;
  const char16_t* pool = h->pool;
  const PKGRel* rels = h->rels;
  IdKey stackKeys[kStackRels];
  PKGRel stackCopy[kStackRels];
  const bool onStack = n <= kStackRels;
  void *keysHandle = nullptr, *keysBlock = onStack ? stackKeys : nullptr;
  void *copyHandle = nullptr, *copyBlock = onStack ? stackCopy : nullptr;
  if (!onStack &&
      (PkgBlockResize(&keysHandle, &keysBlock, uint64_t(n) * sizeof(IdKey)) != kFutOk ||
       PkgBlockResize(&copyHandle, &copyBlock, uint64_t(n) * sizeof(PKGRel)) != kFutOk)) {
    PkgBlockFree(&keysHandle, &keysBlock);
    std::sort(h->rels, h->rels + n, [pool](const PKGRel& x, const PKGRel& y) { return IdBefore(pool, x, y); });
    *hashes = nullptr;
    return;
  }
  const char16_t* first = pool + rels[0].idOffset;
  uint32_t common = rels[0].idLength;
  for (uint32_t i = 1; i < n && common; ++i) {
    const char16_t* id = pool + rels[i].idOffset;
    uint32_t k = 0, limit = rels[i].idLength < common ? rels[i].idLength : common;
    while (k < limit && id[k] == first[k]) ++k;
    common = k;
  }
  IdKey* keys = static_cast<IdKey*>(keysBlock);
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t* id = pool + rels[i].idOffset;
    uint64_t part[2] = {0, 0};
    for (uint32_t k = 0; k < 8; ++k) {
      uint32_t at = common + k;
      part[k / 4] = part[k / 4] << 16 | (at < rels[i].idLength ? id[at] : 0);
    }
    keys[i] = {part[0], part[1], i, *hashes ? (*hashes)[i] : 0};
  }
  auto before = [pool, rels](const IdKey& x, const IdKey& y) {
    if (x.high != y.high) return x.high < y.high;
    if (x.low != y.low) return x.low < y.low;
    int c = PkgCompareUnits(pool + rels[x.index].idOffset, rels[x.index].idLength, pool + rels[y.index].idOffset,
                            rels[y.index].idLength);
    return c != 0 ? c < 0 : x.index < y.index;  // equal Ids: document order
  };
  if (n < kRadixRels) {
    std::sort(keys, keys + n, before);
  } else {
    // The copy block (as large as the keys) is the scratch of a radix sort
    // by the keys' sixteen bytes; the sort is stable, so equal keys stay in
    // document order and only runs of them need their Ids compared.
    static_assert(sizeof(PKGRel) >= sizeof(IdKey), "the copy block holds the keys");
    RadixSortKeys(keys, static_cast<IdKey*>(copyBlock), n);
    for (uint32_t i = 0; i + 1 < n;) {
      uint32_t j = i + 1;
      while (j < n && keys[j].high == keys[i].high && keys[j].low == keys[i].low) ++j;
      if (j - i > 1) std::sort(keys + i, keys + j, before);
      i = j;
    }
  }
  PKGRel* copy = static_cast<PKGRel*>(copyBlock);
  for (uint32_t i = 0; i < n; ++i) copy[i] = rels[keys[i].index];
  std::memcpy(h->rels, copy, uint64_t(n) * sizeof(PKGRel));
  if (*hashes)
    for (uint32_t i = 0; i < n; ++i) (*hashes)[i] = keys[i].targetHash;
  if (!onStack) {
    PkgBlockFree(&keysHandle, &keysBlock);
    PkgBlockFree(&copyHandle, &copyBlock);
  }
}

}  // namespace

int PkgCompareUnits(const char16_t* a, uint32_t al, const char16_t* b, uint32_t bl) {
  uint32_t n = al < bl ? al : bl;
  for (uint32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return al == bl ? 0 : (al < bl ? -1 : 1);
}

uint32_t PkgOpenMember(IOSPECZIPNODEtag* spec, HIOFILE* out) {
  *out = nullptr;
  HIOFILE archive = spec->archive;
  if (!archive || !archive->Open) return kFutPkgOpenFailed;
  HIOFILE m = nullptr;
  uint32_t s = archive->Open(archive, &m, kIOTypeZipMember, spec, 0);
  if (FutStatusWord(s) == 0 && m) {
    *out = m;
    return kFutOk;
  }
  if (FutStatusWord(s) != kPkgNoSuchMember) return kFutPkgOpenFailed;
  // No member of that name: the part may be stored in interleaved pieces
  // (what PKGOpenPieceFile opens, without its copy of the parameters).
  s = IOOpen(&m, kIOTypeZipNode, spec, 0);
  if (s != 0 || !m) return kFutPkgAbsent;
  *out = m;
  return kFutOk;
}

// The members of a package's ZIP view that could hold a relationships part:
// those whose name, folded as the view folds names (ASCII case, '\\' as '/'),
// holds ".rels". A relationships part's name ends so, and the pieces of one
// kept in pieces lie in a folder named so: a name that starts none of them
// (folded) names no member and no pieces, so its open would answer 0xFFFA.
// Most parts have no relationships part, and this spares both opens that
// would say so. Kept only for a few such members.
struct PkgRelsNames {
  static constexpr uint32_t kMost = 64;
  uint32_t count;
  uint32_t used, capacity;  // bytes of the folded names, after the record
  uint32_t offset[kMost];
  uint32_t length[kMost];
  // Bit n % 64 set: some name is n bytes long or has a '/' at byte n (a
  // path of n bytes may then name it or a piece in its folder); most paths
  // asked for are told by it that no name can.
  uint64_t fits;
  void* block;
  char* Names() { return reinterpret_cast<char*>(this + 1); }
};

void PkgFreeRelsNames(PkgRelsNames* names) {
  if (!names) return;
  void* block = names->block;
  void* p = names;
  PkgBlockFree(&block, &p);
}

namespace {

inline char FoldByte(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c == '\\' ? '/' : c;
}

// Whether name[0, n) holds ".rels" in any case (a byte ORed with 0x20 is a
// small letter only when it is that letter in either case).
bool HoldsRels(const char* name, uint32_t n) {
  for (const char* at = name; n >= 5;) {
    const void* dot = std::memchr(at, '.', n - 4);
    if (!dot) return false;
    const char* d = static_cast<const char*>(dot);
    if ((d[1] | 0x20) == 'r' && (d[2] | 0x20) == 'e' && (d[3] | 0x20) == 'l' && (d[4] | 0x20) == 's') return true;
    n -= static_cast<uint32_t>(d + 1 - at);
    at = d + 1;
  }
  return false;
}

// Gathers the names for the view archive; null when it is not a ZIP view,
// when it has more than kMost of them or when memory runs out.
PkgRelsNames* GatherRelsNames(HIOFILE archive) {
  uint32_t count = 0;
  if (FutStatusWord(IOZipGetEntryCount(archive, &count)) != 0) return nullptr;
  void* block = nullptr;
  void* p = nullptr;
  uint32_t capacity = 1024;
  if (PkgBlockResize(&block, &p, sizeof(PkgRelsNames) + capacity) != kFutOk) return nullptr;
  PkgRelsNames* r = static_cast<PkgRelsNames*>(p);
  r->count = r->used = 0;
  r->capacity = capacity;
  r->fits = 0;
  r->block = block;
  char name[kIOMaxPath];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (FutStatusWord(IOZipGetEntryName(archive, i, name, sizeof name, &length)) != 0) {
      PkgFreeRelsNames(r);
      return nullptr;
    }
    // A longer name is cut to the part that a relationships part name (of
    // at most kIOMaxPath - 1 bytes) can start.
    const uint32_t n = length < kIOMaxPath - 1 ? length : kIOMaxPath - 1;
    if (!HoldsRels(name, n)) continue;
    for (uint32_t k = 0; k < n; ++k) name[k] = FoldByte(name[k]);
    if (r->count == PkgRelsNames::kMost) {
      PkgFreeRelsNames(r);
      return nullptr;
    }
    if (r->capacity - r->used < n) {
      capacity = r->capacity * 2 + n;
      block = r->block;
      p = r;
      if (PkgBlockResize(&block, &p, sizeof(PkgRelsNames) + capacity) != kFutOk) {
        PkgFreeRelsNames(r);
        return nullptr;
      }
      r = static_cast<PkgRelsNames*>(p);
      r->block = block;
      r->capacity = capacity;
    }
    std::memcpy(r->Names() + r->used, name, n);
    r->offset[r->count] = r->used;
    r->length[r->count] = n;
    r->used += n;
    ++r->count;
    r->fits |= uint64_t(1) << (n % 64);
    uint32_t k = 0;
    for (; k + 16 <= n; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + k));
      for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')))); m;
           m &= m - 1)
        r->fits |= uint64_t(1) << ((k + static_cast<uint32_t>(__builtin_ctz(m))) % 64);
    }
    for (; k < n; ++k)
      if (name[k] == '/') r->fits |= uint64_t(1) << (k % 64);
  }
  return r;
}

// The gathered names of h's package (gathered on the first call), or null
// when there are none to tell by (any name may then be a member).
PkgRelsNames* RelsNamesOf(const PKGFile* h) {
  PkgHandleExt* ext = PkgExt(const_cast<PKGFile*>(h));
  PKGFile* root = ext ? ext->root : nullptr;
  PkgHandleExt* rootExt = root ? PkgExt(root) : nullptr;
  if (!rootExt || root->archive != h->archive) return nullptr;
  if (rootExt->relsNamesState == 0) {
    rootExt->relsNames = GatherRelsNames(h->archive);
    rootExt->relsNamesState = rootExt->relsNames ? 1 : 2;
  }
  return rootExt->relsNames;
}

// Gathered name i could be a member or a piece named by a path of length
// bytes: the name itself, or a piece in its folder (a look at the lengths).
inline bool LengthFits(PkgRelsNames* r, uint32_t i, uint32_t length) {
  return r->length[i] == length || (r->length[i] > length && r->Names()[r->offset[i] + length] == '/');
}

// Some gathered name could be a member or a piece named by a path of length
// bytes.
inline bool AnyLengthFits(PkgRelsNames* r, uint32_t length) {
  if (!(r->fits >> (length % 64) & 1)) return false;
  for (uint32_t i = 0; i < r->count; ++i)
    if (LengthFits(r, i, length)) return true;
  return false;
}

// Folds path[0, n) into out as FoldByte folds each byte, sixteen at a time
// (bytes from 0x80 on compare below 'A' as signed bytes and stay).
void FoldPath(const char* path, uint32_t n, char* out) {
  uint32_t k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(path + k));
    const __m128i capital =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    v = _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    v = _mm_xor_si128(v, _mm_and_si128(backslash, _mm_set1_epi8('\\' ^ '/')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v);
  }
  for (; k < n; ++k) out[k] = FoldByte(path[k]);
}

// False when the package's view surely has no member and no pieces named
// path (length bytes, less than kIOMaxPath): no gathered name starts with it
// folded. The gathered names are folded already: the path is folded once,
// and the names of one folder, which share long beginnings, are compared
// with it as bytes.
bool MayBeMember(PkgRelsNames* r, const char* path, uint32_t length) {
  if (!r) return true;
  char folded[kIOMaxPath];
  FoldPath(path, length, folded);
  for (uint32_t i = 0; i < r->count; ++i)
    if (LengthFits(r, i, length) && std::memcmp(r->Names() + r->offset[i], folded, length) == 0) return true;
  return false;
}

// The open parameters of the relationships part of the part whose member
// path is path (pathLength bytes): 0, 0xFFFA when there surely is none, or
// 0xFFF6. Most parts have none, and most of those are told by the lengths
// of the gathered names alone, before the name is composed.
// lengthsFit: a gathered name is known to fit the name's length.
uint32_t RelsPartSpec(const PKGFile* h, const char* path, uint32_t pathLength, IOSPECZIPNODEtag* spec,
                      bool lengthsFit = false) {
  if (pathLength + 12 > kIOMaxPath) return kFutPkgNameTooLong;
  PkgRelsNames* r = RelsNamesOf(h);
  if (r && !lengthsFit && !AnyLengthFits(r, pathLength + 11)) return kFutPkgAbsent;
  uint32_t folder = PkgFolderLength(path);
  PkgPathSpec(spec, h->archive);
  std::memcpy(spec->path, path, folder);
  std::memcpy(spec->path + folder, "_rels/", 6);
  std::memcpy(spec->path + folder + 6, path + folder, pathLength - folder);
  std::memcpy(spec->path + pathLength + 6, ".rels", 6);
  return MayBeMember(r, spec->path, pathLength + 11) ? kFutOk : kFutPkgAbsent;
}

// The relationships part of the part whose member path is path.
uint32_t OpenRelsPartOf(const PKGFile* h, const char* path, HIOFILE* out) {
  *out = nullptr;
  IOSPECZIPNODEtag spec;
  uint32_t s = RelsPartSpec(h, path, static_cast<uint32_t>(std::strlen(path)), &spec);
  return s == kFutOk ? PkgOpenMember(&spec, out) : s;
}

}  // namespace

uint32_t PKGOpenRelsPart(PKGFile* h, HIOFILE* out) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!h) return kFutNullArgument;
  char path[kIOMaxPath];
  uint32_t s = PkgMemberPath(h, path);
  if (s != kFutOk) return s;
  return OpenRelsPartOf(h, path, out);
}

uint32_t PKGReadRels(HIOFILE stream, PKGFile* h) {
  if (!stream || !h) return kFutNullArgument;
  uint32_t status = kFutOk;
  UTXMLREADER reader;
  PkgZero<sizeof reader>(&reader);
  bool started = false;
  if (FutStatusWord(UTXMLInit(&reader, stream)) != 0) {
    status = kFutPkgReaderSetup;
  } else {
    started = true;
    if (FutStatusWord(UTXMLAddTagMap(&reader, kRelsNamespace, 1, kRelsGroup, kRelsTags, 2)) != 0 ||
        FutStatusWord(UTXMLAddTagMap(&reader, kRelsNamespace2005, 2, kRelsGroup, kRelsTags, 2)) != 0)
      status = kFutPkgReaderSetup;
  }
  if (status == kFutOk) {
    // Room for the table and its strings of a small part by its size (the
    // reader has taken it all), so that neither grows step by step from a
    // few entries, copying what it holds, while the part is read: a
    // relationship takes some 100 bytes of the part, and its strings about
    // half a unit a byte once its Type is shared. Larger parts, for which
    // the estimate could take far more room than they need, grow as before;
    // a part that needs more also grows, and no room is no failure.
    constexpr uint64_t kReservedPart = 64 * 1024;
    uint64_t bytes = 0;
    if (stream->Tell && FutStatusWord(stream->Tell(stream, &bytes)) == 0 && bytes <= kReservedPart) {
      (void)PkgPoolReserve(h, bytes / 2 + 64);
      (void)PkgTableReserve(h, bytes / 96 + 1);
    }
    // The folder that relative targets resolve against, asked for once.
    char path[kIOMaxPath];
    uint32_t folderStatus = PkgMemberPath(h, path);
    char16_t folder[kIOMaxPath];
    uint32_t folderLength = folderStatus == kFutOk ? PkgFolderUnits(path, PkgFolderLength(path), folder) : 0;
    // A relationship left out (or kept without its target) reads on, but
    // the part then counts as partly read.
    bool lost = false;
    TypeCache types;
    for (;;) {
      O12TagRecord tag;  // the reader fills it whatever it answers
      uint32_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (s == kFutOk || s == kFutXmlTag) {
        if (!(tag.flags & kO12TagEnd) && tag.group == kRelsGroup && tag.id == kTagRelationship &&
            !ReadRelationship(&reader, h, folder, folderLength, folderStatus, &types))
          lost = true;
      } else if (s == kFutXmlText) {
        continue;
      } else {
        if (s != kFutXmlEnd || lost) status = kFutPkgUnreadable;
        break;
      }
    }
  }
  if (started) UTXMLDeInit(&reader);
  h->relCount = h->relsFilled;
  // The Targets are hashed in document order, where the pool is read
  // straight through; the sort carries the hashes to the table order.
  uint32_t stackHashes[kStackRels];
  void *hashHandle = nullptr, *hashBlock = h->relCount <= kStackRels ? stackHashes : nullptr;
  uint32_t* hashes = nullptr;
  SeedTargetIndex(h);
  if (h->relCount > kUnindexedRels &&
      (h->relCount <= kStackRels ||
       PkgBlockResize(&hashHandle, &hashBlock, uint64_t(h->relCount) * sizeof(uint32_t)) == kFutOk)) {
    hashes = static_cast<uint32_t*>(hashBlock);
    for (uint32_t i = 0; i < h->relCount; ++i) hashes[i] = TargetHashOf(h, i);
  }
  SortById(h, &hashes);
  BuildTargetIndex(h, hashes);
  if (hashHandle) PkgBlockFree(&hashHandle, &hashBlock);
  h->relsLoaded = 1;
  return status;
}

namespace {

// PKGLoadRels for a handle whose table is not loaded yet (the lookups call
// it first thing, and mostly find the table loaded: that test stays inline,
// clear of this function's frame).
__attribute__((noinline)) uint32_t LoadRelsNow(PKGFile* h) {
  // A part read before (by another handle of the same package) takes a
  // copy of the table then read whole.
  const PkgHandleExt* ext = PkgExt(h);
  PKGFile* root = ext ? ext->root : nullptr;
  // A part opened through the package's view, whose names are gathered (so
  // the view is a ZIP view, which opened a member of the path's length):
  // most such parts are told to have no relationships part by that length,
  // without asking the stream for the path.
  bool lengthsFit = false;
  if (ext && ext->pathStream && ext->pathStream == h->partStream && h->partStream != h->archive) {
    const uint32_t n = ext->pathLength;
    if (n + 12 > kIOMaxPath) return kFutPkgNameTooLong;
    if (PkgRelsNames* r = RelsNamesOf(h)) {
      if (!AnyLengthFits(r, n + 11)) return kFutPkgAbsent;
      lengthsFit = true;
    }
  }
  char path[kIOMaxPath];
  uint32_t s = PkgMemberPath(h, path);
  if (s != kFutOk) return s;
  const uint32_t pathLength = static_cast<uint32_t>(std::strlen(path));
  // A part whose relationships part surely is not there has none cached.
  IOSPECZIPNODEtag spec;
  s = RelsPartSpec(h, path, pathLength, &spec, lengthsFit);
  if (s != kFutOk) return s;
  const bool keyed = root && root != h && h->partStream != h->archive && h->poolUsed > 0 && path[0];
  if (keyed && PkgCachedRels(PkgExt(root)->cache, path, pathLength, h)) return kFutOk;
  const uint32_t base = h->poolUsed;
  HIOFILE rels = nullptr;
  s = PkgOpenMember(&spec, &rels);
  if (s != kFutOk) return s;
  s = PKGReadRels(rels, h);
  rels->Close(rels);
  if (s == kFutOk && keyed) PkgCacheRels(&PkgExt(root)->cache, path, pathLength, h, base);
  return s;
}

inline uint32_t LoadRels(PKGFile* h) { return h->relsLoaded ? static_cast<uint32_t>(kFutOk) : LoadRelsNow(h); }

}  // namespace

uint32_t PKGLoadRels(PKGFile* h) {
  if (!h) return kFutNullArgument;
  return LoadRels(h);
}

uint32_t PKGFindRelById(uint32_t* index, const char16_t* id, PKGFile* h) {
  if (!index || !id || !h) return kFutNullArgument;
  uint32_t s = LoadRels(h);
  if (s != kFutOk) return s;
  const char16_t* pool = h->pool;
  // Entry i has the Id: its units, then the Id's NUL (no Id in a table holds
  // a NUL, so the Id is read no further than its end).
  auto is = [&](uint32_t i) {
    const PKGRel& e = h->rels[i];
    const char16_t* u = pool + e.idOffset;
    for (uint32_t k = 0; k < e.idLength; ++k)
      if (u[k] != id[k]) return false;
    return id[e.idLength] == 0;
  };
  // Entries i - 1 and i have the same Id (both read from the pool, whose
  // Ids are whole: compared from the end, where Ids in order differ).
  auto sameAsBefore = [&](uint32_t i) {
    const PKGRel& a = h->rels[i - 1];
    const PKGRel& b = h->rels[i];
    if (a.idLength != b.idLength) return false;
    for (uint32_t k = a.idLength; k-- > 0;)
      if (pool[a.idOffset + k] != pool[b.idOffset + k]) return false;
    return true;
  };
  // Callers mostly ask for the Ids in table order: the entry after the last
  // one found answers when it has the Id and the one before it does not.
  PkgHandleExt* ext = PkgExt(h);
  if (ext && ext->nextById < h->relCount && is(ext->nextById) &&
      (ext->nextById == 0 || !sameAsBefore(ext->nextById))) {
    *index = ext->nextById++;
    return kFutOk;
  }
  const uint32_t idLength = PkgUnitsLength(id);
  // The first entry whose Id is not below id.
  uint32_t lo = 0, hi = h->relCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const PKGRel& e = h->rels[mid];
    if (PkgCompareUnits(pool + e.idOffset, e.idLength, id, idLength) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < h->relCount) {
    const PKGRel& e = h->rels[lo];
    if (PkgCompareUnits(pool + e.idOffset, e.idLength, id, idLength) == 0) {
      *index = lo;
      if (ext) ext->nextById = lo + 1;
      return kFutOk;
    }
  }
  return kFutRelAbsent;
}

uint32_t PKGFindRelByTarget(uint32_t* index, const char16_t* target, uint32_t length, PKGFile* h) {
  if (!index || !target || !h) return kFutNullArgument;
  if (h->targetIndex) {
    // Callers mostly ask for the Targets in table order (as for Ids): where
    // every Target is the first of its kind, the entry after the last one
    // found answers when it has the Target, without a probe of the index
    // (a cache miss in a large one).
    PkgHandleExt* ext = PkgExt(h);
    if (ext && ext->distinctIndex == h->targetIndex && ext->nextByTarget < h->relCount) {
      uint32_t n;
      const char16_t* t = TargetOf(h, ext->nextByTarget, &n);
      if (n == length && PkgCompareUnits(t, n, target, length) == 0) {
        *index = ext->nextByTarget++;
        return kFutOk;
      }
    }
    const uint32_t* slot = SlotOf(h, target, length, TargetHash(target, length, h->targetSeed));
    if (slot[0] == 0) return kFutRelAbsent;
    *index = slot[0] - 1;
    if (ext) ext->nextByTarget = *index + 1;
    return kFutOk;
  }
  for (uint32_t i = 0; i < h->relCount; ++i) {
    uint32_t n;
    const char16_t* t = TargetOf(h, i, &n);
    if (PkgCompareUnits(t, n, target, length) == 0) {
      *index = i;
      return kFutOk;
    }
  }
  return kFutRelAbsent;
}

uint32_t PKGFindRelByType(uint32_t* index, const char* type, PKGFile* h) {
  if (!index || !type || !h) return kFutNullArgument;
  uint32_t s = LoadRels(h);
  if (s != kFutOk) return s;
  const size_t length = std::strlen(type);
  if (length > 0xFFFFFFFFu) return kFutRelAbsent;
  for (uint32_t i = *index; i < h->relCount; ++i) {
    const PKGRel& e = h->rels[i];
    if (EqualsAscii(h->pool + e.typeOffset, e.typeLength, type, static_cast<uint32_t>(length))) {
      *index = i;
      return kFutOk;
    }
  }
  return kFutRelAbsent;
}
