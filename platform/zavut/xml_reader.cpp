// xml_reader.cpp: the XML pull reader. The whole part is held in memory as
// UTF-8 and lexed lazily, one token per read. The element stack keeps the
// open elements with their namespace declarations; bookmarks freeze the
// stack into a table of shared nodes, so a restore rebuilds it from one node.
#include <emmintrin.h>
#include <string.h>
#include <sys/mman.h>

#include <new>

#include "heap.h"
#include "xml_internal.h"
#include "xml_text.h"
#include "zavut_xml.h"

namespace zavxml {
namespace {

// A growable array of trivially copyable items on the process heap. Growth
// failure leaves it as it was and answers false.
template <class T>
struct Vec {
  T* p = nullptr;
  uint32_t n = 0;
  uint32_t cap = 0;
  uint64_t* bytes = nullptr;  // the owner's count of heap bytes

  bool Reserve(uint64_t want) {
    if (want <= cap) return true;
    if (want > 0xFFFFFFF0u / sizeof(T)) return false;
    uint64_t c = cap ? cap : 8;
    while (c < want) c *= 2;
    if (c > 0xFFFFFFF0u / sizeof(T)) c = want;
    void* q = HeapReAlloc(GetProcessHeap(), 0, p, static_cast<size_t>(c * sizeof(T)));
    if (!q) return false;
    *bytes += (c - cap) * sizeof(T);
    p = static_cast<T*>(q);
    cap = static_cast<uint32_t>(c);
    return true;
  }
  bool Push(const T& v) {
    if (n == cap && !Reserve(uint64_t(n) + 1)) return false;
    p[n++] = v;
    return true;
  }
  void Free() {
    if (p) HeapFree(GetProcessHeap(), 0, p);
    *bytes -= uint64_t(cap) * sizeof(T);
    p = nullptr;
    n = cap = 0;
  }
};

// A namespace declaration in scope.
struct Binding {
  uint32_t prefixOff;  // the declared prefix in the part (length 0: default)
  uint32_t prefixLen;
  uint32_t uriOff;  // the declaration's value as written
  uint32_t uriLen;
  int32_t map;      // index of the tag map of the URI, -1 none
  uint32_t mapGen;  // map generation the index was found in
  uint32_t kind;    // 0 declared, 1 undeclares (empty URI), 2 the predefined xml prefix
  uint32_t hash;    // of the prefix (PrefixHash)
  uint32_t chain;   // the binding below it in its bucket of the prefix index
};

// An open element.
struct Elem {
  uint32_t qOff, qLen;
  uint32_t hash;
  uint32_t bindBase, bindEnd;  // its declarations in the live binding array
  int32_t node;                // its frozen node, when frozen
  uint32_t slot, slotStamp;    // its name's cache slot, valid while the slot's stamp is this
};

// A frozen element: nodes only ever point to earlier nodes.
struct Node {
  int32_t parent;
  uint32_t qOff, qLen;
  uint32_t bindOff, bindCount;  // its declarations in the node binding table
};

struct Attr {
  uint32_t qOff, qLen;
  uint32_t prefixLen;  // bytes before the colon; 0 when unprefixed
  uint32_t vOff, vLen;
  uint32_t decl;       // 0 attribute; 1 default declaration; 2 prefixed declaration
  int32_t map;         // the attribute's tag map, -1 none
  uint32_t uriOff, uriLen;  // its namespace URI (uriLen 0xFFFFFFFF: none)
  const char16_t* value;    // decoded on first use
  uint32_t valueLen;
  bool plain;               // the value is printable ASCII without '&': widened as it stands
  const char16_t* name;
  const char16_t* prefix;
};

struct TagMap {
  const char* uri;  // in the reader's URI store
  uint32_t uriLen;
  uint32_t nsId, group;
  const UTXMLMAPENTRY* table;
  uint32_t rows;
};

// Copies of the tag maps' URIs, in blocks that never move (freed with the
// reader): one block holds the URIs of most readers.
struct UriBlock {
  UriBlock* next;
  uint32_t used, cap;
  char* Data() { return reinterpret_cast<char*>(this + 1); }
};
const uint32_t kUriBlock = 1024;

// Decoded strings of the current token: chunks that never move, so every
// pointer handed out stays good until the next read.
struct Chunk {
  Chunk* next;
  uint32_t cap, used;
  char16_t* Data() { return reinterpret_cast<char16_t*>(this + 1); }
};

// A decoded qualified name, kept across reads: the local name in UTF-16,
// the prefix length, and the last namespace resolution found for it with
// the tag record it gives (valid for the scope, map and arena generations
// it was found in). Slots are direct-mapped by hash; a slot taken over by
// another name gets a new stamp.
struct NameSlot {
  uint8_t key[16];      // a name of at most 16 bytes, zero-filled after it
  uint32_t qOff, qLen;  // the name as first seen in the part (qLen 0: free)
  uint32_t stamp;
  uint32_t prefixLen;
  const char16_t* local;  // in the name arena of generation arenaGen
  uint32_t arenaGen;
  uint32_t bindGen, limit, mapGen;  // resolution valid for these (bindGen 0: none)
  uint32_t uriOff, uriLen;
  // The start tag's record as stored (identity, id, map, group): the map
  // index of the resolution takes the flags' place, which FillRecord sets.
  uint32_t rec[4];
};
static_assert(sizeof(NameSlot) == 80, "a slot fills five 16-byte blocks");

enum TokKind : uint8_t { kTokNone, kTokStart, kTokEnd, kTokText, kTokSynthEnd };

// Bookmark flags.
enum : uint8_t { kMarkInText = 1, kMarkPending = 2, kMarkInCdata = 4, kMarkPendLow = 8 };

const uint16_t kMarkMagic = 0x584D;
const uint32_t kBuckets = 1024;
const uint32_t kNoUri = 0xFFFFFFFFu;
const uint32_t kNameSlots = 1024;      // most slots of the name cache (a power of two)
const uint32_t kArenaUnits = 32768;    // most UTF-16 units of cached local names
const uint32_t kMaxCachedName = 128;   // longer names are decoded per read
const uint32_t kNoSlot = 0xFFFFFFFFu;
const uint32_t kNoBind = 0xFFFFFFFFu;
const uint32_t kIndexedBinds = 64;       // more declarations in scope build the prefix index
const uint32_t kMostHeads = 1u << 22;    // most buckets of the prefix index

struct Reader {
  uint64_t heapBytes = 0;
  uint8_t* buf = nullptr;  // the part as UTF-8, kPad zero bytes after it
  uint32_t size = 0;
  uint32_t start = 0;  // first byte after a byte-order mark
  uint32_t stamp = 0;

  Vec<TagMap> maps;
  uint32_t mapGen = 1;
  UriBlock* uris = nullptr;

  Vec<Elem> elems;
  uint32_t depth = 0;
  uint32_t frozen = 0;  // elems[0, frozen) carry valid nodes
  Vec<Binding> binds;
  uint32_t bindGen = 1;
  Vec<Node> nodes;
  Vec<Binding> nodeBinds;
  uint32_t buckets[kBuckets];

  // Position.
  uint32_t pos = 0;
  uint32_t tokOff = 0;
  uint8_t kind = kTokNone;
  bool inText = false;
  bool inCdata = false;
  bool pending = false;
  bool hasPendLow = false;
  char16_t pendLow = 0;
  uint16_t sticky = 0;
  uint32_t depthBefore = 0;
  uint32_t runStart = 0;
  uint32_t clsPos = 0xFFFFFFFFu;  // Classify's last position and answer
  int clsVal = 0;

  // Current tag.
  uint32_t qOff = 0, qLen = 0, prefixLen = 0;
  int32_t map = -1;
  uint32_t uriOff = 0, uriLen = kNoUri;
  O12TagRecord rec{};
  const char16_t* localName = nullptr;
  const char16_t* prefix = nullptr;
  Vec<Attr> attrs;
  uint32_t attrCount = 0;  // visible attributes (0 on end tags)
  uint32_t nextAttr = 0;
  int32_t lastAttr = -1;

  Chunk* chunks = nullptr;
  Chunk* chunk = nullptr;
  bool chunksUsed = false;  // units were taken since the last reset
  Chunk* lone = nullptr;    // chunks, when it is one chunk of the usual size

  // Name cache (allocated on first use; null when that failed) and the arena
  // of its local names, emptied between reads when full.
  NameSlot* names = nullptr;
  uint32_t nameSlots = 0;  // a power of two
  uint32_t arenaUnits = 0;
  bool namesFailed = false;
  char16_t* arena = nullptr;
  uint32_t arenaUsed = 0;
  uint32_t arenaGen = 1;
  bool arenaFull = false;
  uint32_t nextStamp = 0;

  uint32_t qHash = 0;  // hash of the current tag's qualified name

  // Prefix index over binds, built once many declarations are in scope (a
  // part that declares namespaces on element after element would otherwise
  // scan them all for every prefix looked up): heads[hash & headMask] is the
  // innermost binding of a bucket, each binding's chain the next one below.
  // Null: lookups scan binds.
  uint32_t* heads = nullptr;
  uint32_t headMask = 0;
  bool headsFailed = false;

  // Binding lookup cache.
  struct CacheSlot {
    uint32_t gen, limit, prefixOff, prefixLen;
    int32_t index;
  } cache[8];

  Reader() {
    maps.bytes = elems.bytes = binds.bytes = nodes.bytes = nodeBinds.bytes = attrs.bytes =
        &heapBytes;
    memset(buckets, 0, sizeof buckets);
    memset(cache, 0, sizeof cache);
  }
};

const size_t kPad = 16;

#define ZAV_HOT inline __attribute__((always_inline))

// The caller's record.
struct Record {
  Reader* impl;
  uint32_t mode;
  uint32_t options;
  uint64_t rest[70];
};
static_assert(sizeof(Record) == sizeof(UTXMLREADER), "record layout");

Record* Rec(UTXMLREADER* r) { return reinterpret_cast<Record*>(r); }
Reader* Impl(UTXMLREADER* r) { return r ? Rec(r)->impl : nullptr; }

// Hash of bytes of the part (a short run is read as 8 bytes, the zero
// padding covering the end).
ZAV_HOT uint32_t Hash(const uint8_t* s, uint32_t n) {
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    memcpy(&a, s, 8);
    memcpy(&b, s + n - 8, 8);
  } else if (n) {
    memcpy(&a, s, 8);
    a &= ~0ull >> (64 - 8 * n);
  }
  uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + n) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<uint32_t>(h ^ (h >> 29));
}

// ---- decoded strings ----

// Units of a chunk of the usual size: the one kept between reads.
constexpr uint32_t kChunkUnits = 16384;

ZAV_HOT void ResetChunks(Reader* r) {
  // The usual state: one chunk of the usual size, emptied whether or not the
  // last token took units from it (that answer follows what the callers
  // asked for between reads, which the branch predictor cannot follow).
  if (Chunk* c = r->lone) {
    c->used = 0;
    r->chunksUsed = false;
    return;
  }
  // Most tokens decode no string: nothing to reset then.
  if (!r->chunksUsed) return;
  r->chunksUsed = false;
  // Keep the first chunk when it has the usual size; free the rest.
  Chunk* keep = r->chunks;
  if (keep && !keep->next && keep->cap <= kChunkUnits) {
    keep->used = 0;
    r->lone = keep;
    return;
  }
  Chunk* c;
  if (keep && keep->cap <= kChunkUnits) {
    c = keep->next;
    keep->next = nullptr;
    keep->used = 0;
  } else {
    c = keep;
    keep = nullptr;
  }
  while (c) {
    Chunk* next = c->next;
    r->heapBytes -= sizeof(Chunk) + uint64_t(c->cap) * 2;
    HeapFree(GetProcessHeap(), 0, c);
    c = next;
  }
  r->chunks = r->chunk = keep;
  r->lone = keep;
}

void FreeChunks(Reader* r) {
  for (Chunk* c = r->chunks; c;) {
    Chunk* next = c->next;
    r->heapBytes -= sizeof(Chunk) + uint64_t(c->cap) * 2;
    HeapFree(GetProcessHeap(), 0, c);
    c = next;
  }
  r->chunks = r->chunk = nullptr;
  r->lone = nullptr;
}

// A new chunk for AllocUnits.
__attribute__((noinline)) char16_t* AllocChunk(Reader* r, uint64_t units) {
  if (units > 0x7FFFFFFF) return nullptr;
  uint32_t cap = units > kChunkUnits ? static_cast<uint32_t>(units) : kChunkUnits;
  Chunk* c = static_cast<Chunk*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Chunk) + uint64_t(cap) * 2));
  if (!c) return nullptr;
  r->heapBytes += sizeof(Chunk) + uint64_t(cap) * 2;
  c->next = nullptr;
  c->cap = cap;
  c->used = static_cast<uint32_t>(units);
  if (r->chunk) {
    c->next = r->chunk->next;
    r->chunk->next = c;
  } else {
    r->chunks = c;
  }
  r->chunk = c;
  r->lone = r->chunks == c && !c->next && cap <= kChunkUnits ? c : nullptr;
  return c->Data();
}

// Units for a decoded string, good until the next read. A chunk never holds
// more than 0x7FFFFFFF units, so a request that fits one is no larger.
ZAV_HOT char16_t* AllocUnits(Reader* r, uint64_t units) {
  r->chunksUsed = true;
  Chunk* c = r->chunk;
  if (c && c->cap - c->used >= units) {
    char16_t* p = c->Data() + c->used;
    c->used += static_cast<uint32_t>(units);
    return p;
  }
  return AllocChunk(r, units);
}

const char16_t kEmpty[1] = {0};

const char16_t* DecodeSpan(Reader* r, uint32_t off, uint32_t len, bool refs, uint32_t* units) {
  if (len == 0) {
    if (units) *units = 0;
    return kEmpty;
  }
  char16_t* out = AllocUnits(r, uint64_t(len) + 1);
  if (!out) return nullptr;
  uint32_t n = DecodeToUtf16(r->buf + off, len, out, refs);
  if (units) *units = n;
  return out;
}

// ---- namespaces ----

// The URI of a binding holds no reference or white space that decoding
// would change.
bool UriPlain(Reader* r, const Binding& b) {
  const uint8_t* s = r->buf + b.uriOff;
  for (uint32_t i = 0; i < b.uriLen; ++i)
    if (s[i] == '&' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n') return false;
  return true;
}

// The URI of a binding (plain: as UriPlain tells) equals a tag map's URI.
bool UriEquals(Reader* r, const Binding& b, const TagMap& m, bool plain) {
  const uint8_t* s = r->buf + b.uriOff;
  if (plain) return b.uriLen == m.uriLen && memcmp(s, m.uri, m.uriLen) == 0;
  if (b.uriLen > kUTXMLMaxValue) return false;
  // Rare: decode into a short-lived buffer of the chunk store.
  uint32_t n;
  const char16_t* v = DecodeSpan(r, b.uriOff, b.uriLen, true, &n);
  if (!v || n != m.uriLen) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (v[i] != static_cast<uint8_t>(m.uri[i])) return false;
  return true;
}

int32_t MapOf(Reader* r, Binding& b) {
  if (b.mapGen == r->mapGen) return b.map;
  b.map = -1;
  if (b.kind == 0 && r->maps.n) {
    const bool plain = UriPlain(r, b);
    for (uint32_t i = 0; i < r->maps.n; ++i)
      if (UriEquals(r, b, r->maps.p[i], plain)) {
        b.map = static_cast<int32_t>(i);
        break;
      }
  }
  if (b.kind == 2) {
    static const char kXml[] = "http://www.w3.org/XML/1998/namespace";
    for (uint32_t i = 0; i < r->maps.n; ++i)
      if (r->maps.p[i].uriLen == sizeof kXml - 1 && memcmp(r->maps.p[i].uri, kXml, sizeof kXml - 1) == 0)
        b.map = static_cast<int32_t>(i);
  }
  b.mapGen = r->mapGen;
  return b.map;
}

// ---- prefix index ----

// Seeded by the reader's stamp, so that a part cannot choose prefixes that
// all fall into one bucket.
uint32_t PrefixHash(const Reader* r, const uint8_t* p, uint32_t len) {
  uint64_t h = 0xCBF29CE484222325ull ^ (uint64_t(r->stamp) << 21);
  for (uint32_t i = 0; i < len; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void DropPrefixIndex(Reader* r) {
  if (!r->heads) return;
  HeapFree(GetProcessHeap(), 0, r->heads);
  r->heapBytes -= (uint64_t(r->headMask) + 1) * sizeof(uint32_t);
  r->heads = nullptr;
  r->headMask = 0;
}

// Enters binds[from, n) into the index, each at the head of its bucket.
void LinkBinds(Reader* r, uint32_t from) {
  for (uint32_t i = from; i < r->binds.n; ++i) {
    Binding& b = r->binds.p[i];
    b.chain = r->heads[b.hash & r->headMask];
    r->heads[b.hash & r->headMask] = i;
  }
}

// (Re)builds the index over binds[0, n) with at least twice as many buckets;
// when memory runs out there is none and lookups scan, which answers the same.
void BuildPrefixIndex(Reader* r) {
  uint64_t want = 256;
  while (want < uint64_t(r->binds.n) * 2 && want < kMostHeads) want *= 2;
  DropPrefixIndex(r);
  auto* heads = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(want * sizeof(uint32_t))));
  if (!heads) {
    r->headsFailed = true;
    return;
  }
  memset(heads, 0xFF, static_cast<size_t>(want * sizeof(uint32_t)));
  r->heads = heads;
  r->headMask = static_cast<uint32_t>(want - 1);
  r->heapBytes += want * sizeof(uint32_t);
  LinkBinds(r, 0);
}

// Enters binds[base, n), just pushed, into the index (building or growing
// it when their number calls for it).
void PushedBinds(Reader* r, uint32_t base) {
  if (!r->heads && (r->binds.n <= kIndexedBinds || r->headsFailed)) return;
  if (!r->heads || (r->binds.n > (r->headMask + 1) / 2 && r->headMask + 1 < kMostHeads)) {
    BuildPrefixIndex(r);
    return;
  }
  LinkBinds(r, base);
}

// Leaves binds[0, base): the ones above go out of scope, innermost first
// (each is the head of its bucket then).
void PopBinds(Reader* r, uint32_t base) {
  if (r->heads)
    for (uint32_t i = r->binds.n; i-- > base;) {
      const Binding& b = r->binds.p[i];
      r->heads[b.hash & r->headMask] = b.chain;
    }
  r->binds.n = base;
}

// The binding in scope for a prefix among binds[0, limit): its index, -1
// none, -2 the predefined xml prefix.
int32_t FindBinding(Reader* r, uint32_t limit, const uint8_t* prefix, uint32_t len) {
  uint32_t slot = (len * 7u + (len ? prefix[0] : 0u)) & 7u;
  Reader::CacheSlot& c = r->cache[slot];
  if (c.gen == r->bindGen && c.limit == limit && c.prefixLen == len &&
      memcmp(r->buf + c.prefixOff, prefix, len) == 0)
    return c.index;
  int32_t found = -1;
  if (r->heads) {
    // The bucket's bindings, innermost first; those at or above limit are
    // out of this lookup's scope.
    const uint32_t h = PrefixHash(r, prefix, len);
    for (uint32_t i = r->heads[h & r->headMask]; i != kNoBind; i = r->binds.p[i].chain) {
      const Binding& b = r->binds.p[i];
      if (i < limit && b.hash == h && b.prefixLen == len && memcmp(r->buf + b.prefixOff, prefix, len) == 0) {
        found = static_cast<int32_t>(i);
        break;
      }
    }
  } else {
    for (uint32_t i = limit; i-- > 0;) {
      const Binding& b = r->binds.p[i];
      if (b.prefixLen == len && memcmp(r->buf + b.prefixOff, prefix, len) == 0) {
        found = static_cast<int32_t>(i);
        break;
      }
    }
  }
  if (found < 0 && len == 3 && memcmp(prefix, "xml", 3) == 0) found = -2;
  c.gen = r->bindGen;
  c.limit = limit;
  c.prefixOff = static_cast<uint32_t>(prefix - r->buf);
  c.prefixLen = len;
  c.index = found;
  return found;
}

const char kXmlUri[] = "http://www.w3.org/XML/1998/namespace";

// Resolves a qualified name's prefix (prefixLen bytes, 0 for none) among
// binds[0, limit): map index and URI span.
void Resolve(Reader* r, uint32_t limit, uint32_t off, uint32_t prefixLen, bool isAttr, int32_t* map,
             uint32_t* uriOff, uint32_t* uriLen) {
  *map = -1;
  *uriOff = 0;
  *uriLen = kNoUri;
  if (isAttr && prefixLen == 0) return;
  int32_t i = FindBinding(r, limit, r->buf + off, prefixLen);
  if (i == -1) return;
  if (i == -2) {
    Binding b{};
    b.kind = 2;
    *map = MapOf(r, b);
    *uriOff = 0xFFFFFFFEu;  // marks the predefined URI
    *uriLen = sizeof kXmlUri - 1;
    return;
  }
  Binding& b = r->binds.p[i];
  if (b.kind == 1) return;
  *map = MapOf(r, b);
  *uriOff = b.uriOff;
  *uriLen = b.uriLen;
}

uint32_t PrefixLength(const uint8_t* s, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k)
    if (s[k] == ':') return k + 1 < n ? k : 0;  // a trailing colon is no prefix
  return 0;
}

// PrefixLength for a name of the part: one block for a name of at most 16
// bytes (the part's padding covers the read).
ZAV_HOT uint32_t ShortPrefixLength(const uint8_t* s, uint32_t n) {
  if (n > 16) return PrefixLength(s, n);
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')))) &
                     ((1u << n) - 1);
  if (!m) return 0;
  const uint32_t k = static_cast<uint32_t>(__builtin_ctz(m));
  return k + 1 < n ? k : 0;
}

// The first of bytes a or b in [p, end), or end. Reads in 16-byte blocks
// never pass end + 15, which the part's zero padding covers.
inline const uint8_t* FindEither(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b));
  for (; p < end; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
    if (m) {
      const uint8_t* f = p + __builtin_ctz(static_cast<unsigned>(m));
      return f < end ? f : end;
    }
  }
  return end;
}

// The first byte q in [p, end), or end; *plain tells whether every byte
// before it is printable ASCII other than '&'. Reads as FindEither.
inline const uint8_t* FindQuote(const uint8_t* p, const uint8_t* end, uint8_t q, bool* plain) {
  const __m128i vq = _mm_set1_epi8(static_cast<char>(q)), amp = _mm_set1_epi8('&'),
                space = _mm_set1_epi8(0x20);
  unsigned bad = 0;
  for (; p < end; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vq)));
    // Signed: bytes from 0x80 up are negative and count with the controls.
    unsigned mb = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp))));
    if (mq) {
      unsigned k = static_cast<unsigned>(__builtin_ctz(mq));
      if (p + k >= end) break;
      bad |= mb & ((1u << k) - 1);
      *plain = bad == 0;
      return p + k;
    }
    bad |= mb;
  }
  *plain = false;
  return end;
}

int CompareName(const char* row, const uint8_t* s, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t c = static_cast<uint8_t>(row[i]);
    if (c == 0) return -1;
    if (c != s[i]) return c < s[i] ? -1 : 1;
  }
  return row[n] == 0 ? 0 : 1;
}

// The id of the current tag's local name in map m (0 when it has no row).
uint32_t LookUpId(Reader* r, const TagMap& m) {
  uint32_t lOff = r->qOff + (r->prefixLen ? r->prefixLen + 1 : 0);
  uint32_t lLen = r->qLen - (r->prefixLen ? r->prefixLen + 1 : 0);
  const uint8_t* l = r->buf + lOff;
  const uint8_t first = l[0];
  uint32_t lo = 0, hi = m.rows;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const char* name = m.table[mid].name;
    // Most steps of the search are decided by the first byte.
    int c = !name ? -1
            : lLen == 0 || static_cast<uint8_t>(name[0]) == first
                ? CompareName(name, l, lLen)
                : (static_cast<uint8_t>(name[0]) < first ? -1 : 1);
    if (c == 0) return static_cast<uint32_t>(m.table[mid].id);
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return 0;
}

// ---- name cache ----

// Equal byte ranges of the part. Both lie inside it, so the 8-byte reads past
// their ends stay within the zero padding.
ZAV_HOT bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    uint64_t x, y;
    memcpy(&x, a, 8);
    memcpy(&y, b, 8);
    if (x != y) return false;
  }
  if (n == 0) return true;
  uint64_t x, y;
  memcpy(&x, a, 8);
  memcpy(&y, b, 8);
  return ((x ^ y) << (64 - 8 * n)) == 0;  // the first n bytes are the low ones
}

bool EnsureNames(Reader* r) {
  if (r->names) return true;
  if (r->namesFailed) return false;
  // Sized by the part: a small part names few elements and attributes, and
  // most parts of a package are small, so the full cache would cost more to
  // clear than the part costs to read. Only the slots need clearing.
  uint32_t slots = 128;
  while (slots < kNameSlots && slots * 64u < r->size) slots *= 2;
  const uint32_t units = r->size < 1024 ? 1024 : r->size < kArenaUnits ? r->size : kArenaUnits;
  const size_t slotBytes = sizeof(NameSlot) * slots;
  const size_t bytes = slotBytes + sizeof(char16_t) * units;
  void* m = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!m) {
    r->namesFailed = true;  // the reader goes on decoding names per read
    return false;
  }
  memset(m, 0, slotBytes);
  r->heapBytes += bytes;
  r->names = static_cast<NameSlot*>(m);
  r->nameSlots = slots;
  r->arenaUnits = units;
  r->arena = reinterpret_cast<char16_t*>(r->names + slots);
  return true;
}

// Slot s holds the name of len bytes at name (v: its first 16 bytes).
ZAV_HOT bool SlotHolds(Reader* r, const NameSlot& s, const uint8_t* name, uint32_t len, __m128i v) {
  if (s.qLen != len) return false;
  if (len > 16) return SameBytes(r->buf + s.qOff, name, len);
  // One block against the key (the part's padding covers the read).
  unsigned eq = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.key)))));
  return (~eq & ((1u << len) - 1)) == 0;
}

// The cache slot of a qualified name of the part with hash h; null without
// a cache. A name has two slots, h's and its neighbour: of two names that
// share them (an element and one of its attributes, say) neither pushes the
// other out. Another name takes over the slot whose name came first.
ZAV_HOT NameSlot* NameOf(Reader* r, uint32_t off, uint32_t len, uint32_t h) {
  if (len == 0 || (!r->names && !EnsureNames(r))) return nullptr;
  const uint32_t i = h & (r->nameSlots - 1);
  const uint8_t* name = r->buf + off;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
  NameSlot* s = &r->names[i];
  if (SlotHolds(r, *s, name, len, v)) return s;
  NameSlot* t = &r->names[i ^ 1];
  if (SlotHolds(r, *t, name, len, v)) return t;
  if (t->stamp < s->stamp) s = t;
  if (len <= 16) {
    memset(s->key, 0, sizeof s->key);
    memcpy(s->key, name, len);
  }
  s->qOff = off;
  s->qLen = len;
  s->stamp = ++r->nextStamp;
  s->prefixLen = PrefixLength(r->buf + off, len);
  s->local = nullptr;
  s->arenaGen = 0;
  s->bindGen = 0;
  return s;
}

// The slot's local name in UTF-16 from the arena (decoded on first use);
// null when it is too long or the arena is full until the next read.
const char16_t* DecodeLocal(Reader* r, NameSlot* s) {
  uint32_t skip = s->prefixLen ? s->prefixLen + 1 : 0;
  uint32_t n = s->qLen - skip;
  if (n > kMaxCachedName || r->arenaFull) return nullptr;
  if (r->arenaUnits - r->arenaUsed < n + 1) {
    r->arenaFull = true;
    return nullptr;
  }
  char16_t* out = r->arena + r->arenaUsed;
  r->arenaUsed += DecodeToUtf16(r->buf + s->qOff + skip, n, out, false) + 1;
  s->local = out;
  s->arenaGen = r->arenaGen;
  return out;
}

ZAV_HOT const char16_t* CachedLocal(Reader* r, NameSlot* s) {
  return s->arenaGen == r->arenaGen ? s->local : DecodeLocal(r, s);
}

// Between reads no decoded string is held by a caller: a full arena starts
// over (the names in it are decoded again when next met).
ZAV_HOT void RecycleArena(Reader* r) {
  if (!r->arenaFull) return;
  r->arenaFull = false;
  r->arenaUsed = 0;
  if (++r->arenaGen == 0) {
    for (uint32_t i = 0; i < r->nameSlots; ++i) r->names[i].arenaGen = 0;
    r->arenaGen = 1;
  }
}

// Resolve for the current tag's name (its slot s, at off), through the
// slot's last result when it was found in the same scope and maps. A new
// result also makes the slot's record; the tag id is kept from the last one
// when that was found in the same map and maps (a new scope changes most
// resolutions of a name to the same map).
ZAV_HOT void ResolveCached(Reader* r, NameSlot* s, uint32_t limit, uint32_t off, int32_t* map,
                   uint32_t* uriOff, uint32_t* uriLen) {
  if (__builtin_expect(s->bindGen == r->bindGen && s->limit == limit && s->mapGen == r->mapGen, 1)) {
    *map = static_cast<int32_t>(s->rec[2]);
    *uriOff = s->uriOff;
    *uriLen = s->uriLen;
    return;
  }
  const bool sameMaps = s->bindGen != 0 && s->mapGen == r->mapGen;
  Resolve(r, limit, off, s->prefixLen, false, map, uriOff, uriLen);
  if (!sameMaps || static_cast<int32_t>(s->rec[2]) != *map) {
    if (*map < 0) {
      s->rec[0] = s->rec[1] = s->rec[3] = 0;
    } else {
      const TagMap& m = r->maps.p[*map];
      s->rec[0] = m.nsId;
      s->rec[1] = LookUpId(r, m);
      s->rec[3] = m.group;
    }
    s->rec[2] = static_cast<uint32_t>(*map);
  }
  s->bindGen = r->bindGen;
  s->limit = limit;
  s->mapGen = r->mapGen;
  s->uriOff = *uriOff;
  s->uriLen = *uriLen;
}

// The tag record is stored in one 16-byte write: it is read back whole for
// the caller, and a wide read of narrower writes cannot be forwarded from
// them (it waits until they reach the cache).
ZAV_HOT void SetRecord(Reader* r, uint32_t identity, uint32_t id, uint32_t flags, uint32_t group) {
  static_assert(sizeof(O12TagRecord) == 16, "one block");
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&r->rec),
                   _mm_setr_epi32(static_cast<int>(identity), static_cast<int>(id),
                                  static_cast<int>(flags), static_cast<int>(group)));
}

// The current tag's record: its slot's (ResolveCached made it for the
// tag's resolution), else looked up.
ZAV_HOT void FillRecord(Reader* r, bool end, NameSlot* ns) {
  const uint32_t flags = end ? kO12TagEnd : 0;
  if (ns) {
    // The slot's map index gives way to the flags.
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ns->rec)),
                                    _mm_setr_epi32(-1, -1, 0, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&r->rec),
                     _mm_or_si128(v, _mm_setr_epi32(0, 0, static_cast<int>(flags), 0)));
    return;
  }
  if (r->map < 0) return SetRecord(r, 0, 0, flags, 0);
  // Without a cache (its allocation failed) every tag looks its id up.
  const TagMap& m = r->maps.p[r->map];
  SetRecord(r, m.nsId, LookUpId(r, m), flags, m.group);
}

// ---- element stack ----

void RecountBuckets(Reader* r) {
  memset(r->buckets, 0, sizeof r->buckets);
  for (uint32_t i = 0; i < r->depth; ++i) ++r->buckets[r->elems.p[i].hash % kBuckets];
}

// Freezes elems[0, k) into nodes: answers the node of elems[k - 1] (-1 for
// k = 0), or -2 when memory runs out.
int32_t Freeze(Reader* r, uint32_t k) {
  for (uint32_t i = r->frozen; i < k; ++i) {
    Elem& e = r->elems.p[i];
    uint32_t count = e.bindEnd - e.bindBase;
    if (!r->nodes.Reserve(uint64_t(r->nodes.n) + 1) ||
        !r->nodeBinds.Reserve(uint64_t(r->nodeBinds.n) + count))
      return -2;
    Node nd{i ? r->elems.p[i - 1].node : -1, e.qOff, e.qLen, r->nodeBinds.n, count};
    if (count) memcpy(r->nodeBinds.p + r->nodeBinds.n, r->binds.p + e.bindBase, count * sizeof(Binding));
    r->nodeBinds.n += count;
    e.node = static_cast<int32_t>(r->nodes.n);
    r->nodes.p[r->nodes.n++] = nd;
  }
  if (k > r->frozen) r->frozen = k;
  return k ? r->elems.p[k - 1].node : -1;
}

// Rebuilds the element stack from a node (-1: empty). False when the node
// is not one of this reader's or memory runs out (stack unchanged).
bool Thaw(Reader* r, int32_t node) {
  if (node < -1 || node >= static_cast<int32_t>(r->nodes.n)) return false;
  uint32_t d = 0, nb = 0;
  for (int32_t k = node; k >= 0; k = r->nodes.p[k].parent) {
    if (++d > kUTXMLMaxDepth) return false;
    nb += r->nodes.p[k].bindCount;
  }
  if (!r->elems.Reserve(d) || !r->binds.Reserve(nb)) return false;
  uint32_t i = d;
  for (int32_t k = node; k >= 0; k = r->nodes.p[k].parent) {
    const Node& nd = r->nodes.p[k];
    Elem& e = r->elems.p[--i];
    e.qOff = nd.qOff;
    e.qLen = nd.qLen;
    e.hash = Hash(r->buf + nd.qOff, nd.qLen);
    e.node = k;
    e.slot = kNoSlot;
    e.bindBase = nd.bindOff;  // fixed up below
    e.bindEnd = nd.bindCount;
  }
  uint32_t b = 0;
  for (i = 0; i < d; ++i) {
    Elem& e = r->elems.p[i];
    uint32_t off = e.bindBase, count = e.bindEnd;
    if (count) memcpy(r->binds.p + b, r->nodeBinds.p + off, count * sizeof(Binding));
    e.bindBase = b;
    b += count;
    e.bindEnd = b;
  }
  r->binds.n = b;
  if (r->heads || (b > kIndexedBinds && !r->headsFailed)) BuildPrefixIndex(r);
  r->depth = d;
  r->frozen = d;
  ++r->bindGen;
  RecountBuckets(r);
  return true;
}

// ---- lexing ----

uint16_t Fail(Reader* r, uint32_t status) {
  r->sticky = static_cast<uint16_t>(status);
  return r->sticky;
}

const uint8_t* Find(const uint8_t* from, const uint8_t* end, const char* pat, size_t n) {
  while (from + n <= end) {
    const uint8_t* c = static_cast<const uint8_t*>(memchr(from, pat[0], end - from - n + 1));
    if (!c) return nullptr;
    if (memcmp(c, pat, n) == 0) return c;
    from = c + 1;
  }
  return nullptr;
}

bool StartsWith(Reader* r, uint32_t p, const char* lit, uint32_t n) {
  return r->size - p >= n && memcmp(r->buf + p, lit, n) == 0;
}

// Where '<' at p leads: 0 a literal '<'; 1 start tag; 2 end tag; 3 comment;
// 4 processing instruction; 5 CDATA; 6 document type; 7 other declaration.
int ClassifyAt(Reader* r, uint32_t p) {
  if (p + 1 >= r->size) return 0;
  uint8_t c = r->buf[p + 1];
  if (IsNameStart(c)) return 1;
  if (c == '/') return p + 2 < r->size && IsNameStart(r->buf[p + 2]) ? 2 : 0;
  if (c == '?') return 4;
  if (c == '!') {
    if (StartsWith(r, p, "<!--", 4)) return 3;
    if (StartsWith(r, p, "<![CDATA[", 9)) return 5;
    if (StartsWith(r, p, "<!DOCTYPE", 9)) return 6;
    return 7;
  }
  return 0;
}

// Classify with the last answer kept: a run of text that ends at a tag is
// classified there by the content read, then by the skip and the next read.
ZAV_HOT int Classify(Reader* r, uint32_t p) {
  if (p != r->clsPos) {
    r->clsPos = p;
    r->clsVal = ClassifyAt(r, p);
  }
  return r->clsVal;
}

// Skips markup that is no token at p (comment, PI, DOCTYPE, declaration):
// answers the position after it, or 0 with the reader failed.
uint32_t SkipMarkup(Reader* r, uint32_t p, int cls) {
  const uint8_t* b = r->buf;
  const uint8_t* end = b + r->size;
  const uint8_t* f = nullptr;
  if (cls == 3) {
    f = Find(b + p + 4, end, "-->", 3);
    if (f) return static_cast<uint32_t>(f - b) + 3;
  } else if (cls == 4) {
    f = Find(b + p + 2, end, "?>", 2);
    if (f) return static_cast<uint32_t>(f - b) + 2;
  } else if (cls == 6) {
    // The internal subset may hold '>' inside brackets, quotes and comments.
    uint32_t i = p + 9;
    int bracket = 0;
    while (i < r->size) {
      uint8_t c = b[i];
      if (c == '"' || c == '\'') {
        const void* q = memchr(b + i + 1, c, r->size - i - 1);
        if (!q) break;
        i = static_cast<uint32_t>(static_cast<const uint8_t*>(q) - b) + 1;
      } else if (c == '<' && StartsWith(r, i, "<!--", 4)) {
        f = Find(b + i + 4, end, "-->", 3);
        if (!f) break;
        i = static_cast<uint32_t>(f - b) + 3;
      } else if (c == '[') {
        ++bracket, ++i;
      } else if (c == ']') {
        if (bracket) --bracket;
        ++i;
      } else if (c == '>' && bracket == 0) {
        return i + 1;
      } else {
        ++i;
      }
    }
  } else {
    const void* g = memchr(b + p, '>', r->size - p);
    if (g) return static_cast<uint32_t>(static_cast<const uint8_t*>(g) - b) + 1;
  }
  Fail(r, kUTXMLErrSyntax);
  return 0;
}

// Passes over the rest of a run of text from pos: up to the next tag,
// document type or declaration (*cls its class), or the end.
uint16_t SkipText(Reader* r, int* cls) {
  const uint8_t* b = r->buf;
  uint32_t p = r->pos;
  if (r->inCdata) {
    const uint8_t* f = Find(b + p, b + r->size, "]]>", 3);
    if (!f) return Fail(r, kUTXMLErrSyntax);
    p = static_cast<uint32_t>(f - b) + 3;
    r->inCdata = false;
  }
  for (;;) {
    // Content read to its end stands on the '<' already.
    const void* lt = p < r->size && b[p] == '<' ? b + p : memchr(b + p, '<', r->size - p);
    if (!lt) {
      p = r->size;
      break;
    }
    p = static_cast<uint32_t>(static_cast<const uint8_t*>(lt) - b);
    int c = Classify(r, p);
    if (c == 0) {
      ++p;
    } else if (c == 3 || c == 4) {
      p = SkipMarkup(r, p, c);
      if (!p) return r->sticky;
    } else if (c == 5) {
      const uint8_t* f = Find(b + p + 9, b + r->size, "]]>", 3);
      if (!f) return Fail(r, kUTXMLErrSyntax);
      p = static_cast<uint32_t>(f - b) + 3;
    } else {
      *cls = c;
      break;
    }
    if (p - r->runStart > kUTXMLMaxText) return Fail(r, kUTXMLErrTextLength);
  }
  if (p - r->runStart > kUTXMLMaxText) return Fail(r, kUTXMLErrTextLength);
  r->pos = p;
  r->inText = false;
  r->hasPendLow = false;
  return 0;
}

// Moves pos to the start of the next token: past the rest of a run of text
// being read and past comments, PIs, DOCTYPE and declarations.
// *cls: the class of the token there (as Classify; 0 for text or the end).
ZAV_HOT uint16_t SkipToToken(Reader* r, int* cls) {
  int c = -1;
  if (r->inText) {
    const uint32_t p = r->pos;
    if (!r->inCdata && p < r->size && r->buf[p] == '<' && (c = Classify(r, p)) != 0 && c != 3 &&
        c != 4 && c != 5) {
      // The run was read to the tag that ends it (SkipText's answer there).
      if (p - r->runStart > kUTXMLMaxText) return Fail(r, kUTXMLErrTextLength);
      r->inText = false;
      r->hasPendLow = false;
    } else {
      c = -1;
      uint16_t s = SkipText(r, &c);
      if (s) return s;
    }
  }
  for (;;) {
    if (r->pos >= r->size || r->buf[r->pos] != '<') {
      c = 0;
      break;
    }
    if (c < 0) c = Classify(r, r->pos);
    if (c != 3 && c != 4 && c != 6 && c != 7) break;
    uint32_t p = SkipMarkup(r, r->pos, c);
    if (!p) return r->sticky;
    r->pos = p;
    c = -1;
  }
  *cls = c;
  return 0;
}

// Asks for the part's bytes two lines ahead of where the next read starts.
// Between two reads a caller's own work leaves them out of the nearest
// cache, which a loop doing nothing but reads keeps filled by itself.
ZAV_HOT void FetchAhead(const Reader* r, uint32_t p) {
  __builtin_prefetch(r->buf + (r->size - p > 128 ? p + 128 : r->size));
}

uint16_t LexStartTag(Reader* r) {
  const uint8_t* b = r->buf;
  const uint32_t size = r->size;
  uint32_t p = r->tokOff + 1;
  uint32_t q0 = p;
  p = ScanName(b, p, size);
  if (p - q0 > kUTXMLMaxName) return Fail(r, kUTXMLErrNameLength);
  r->qOff = q0;
  r->qLen = p - q0;
  r->qHash = Hash(b + q0, r->qLen);
  r->attrs.n = 0;
  bool selfClosing = false;
  bool hasDecl = false;
  for (;;) {
    while (IsSpace(b[p])) ++p;  // stops at the padding
    if (p >= size) return Fail(r, kUTXMLErrSyntax);
    uint8_t c = b[p];
    if (c == '>') {
      ++p;
      break;
    }
    if (c == '/') {
      if (p + 1 < size && b[p + 1] == '>') {
        p += 2;
        selfClosing = true;
        break;
      }
      ++p;
      continue;
    }
    if (c == '<') break;  // a tag without its '>': it ends here
    if (IsNameEnd(c)) {
      ++p;  // stray '=' or quote
      continue;
    }
    uint32_t a0 = p;
    p = ScanName(b, p, size);
    uint32_t aLen = p - a0;
    if (aLen > kUTXMLMaxName) return Fail(r, kUTXMLErrNameLength);
    uint32_t v0 = p, vLen = 0;
    bool plain = true;
    uint32_t k = p;
    while (k < size && IsSpace(b[k])) ++k;
    if (k < size && b[k] == '=') {
      ++k;
      while (k < size && IsSpace(b[k])) ++k;
      if (k >= size) return Fail(r, kUTXMLErrSyntax);
      if (b[k] == '"' || b[k] == '\'') {
        const uint8_t* e = FindQuote(b + k + 1, b + size, b[k], &plain);
        if (e == b + size) return Fail(r, kUTXMLErrSyntax);
        v0 = k + 1;
        vLen = static_cast<uint32_t>(e - b) - v0;
        p = v0 + vLen + 1;
      } else {
        v0 = k;
        while (k < size && !IsSpace(b[k]) && b[k] != '>' && !(b[k] == '/' && k + 1 < size && b[k + 1] == '>'))
          ++k;
        vLen = k - v0;
        p = k;
        plain = false;
      }
    }
    if (vLen > kUTXMLMaxValue) return Fail(r, kUTXMLErrValueLength);
    if (r->attrs.n >= kUTXMLMaxAttrs) return Fail(r, kUTXMLErrAttrCount);
    if (r->attrs.n == r->attrs.cap && !r->attrs.Reserve(uint64_t(r->attrs.n) + 1))
      return Fail(r, kFutNoMemory);
    Attr& a = r->attrs.p[r->attrs.n++];
    a.qOff = a0;
    a.qLen = aLen;
    a.vOff = v0;
    a.vLen = vLen;
    a.map = -1;
    a.uriOff = 0;
    a.uriLen = kNoUri;
    a.value = a.name = a.prefix = nullptr;
    a.valueLen = 0;
    a.plain = plain;
    a.decl = 0;
    if (aLen >= 5 && b[a0] == 'x' && memcmp(b + a0, "xmlns", 5) == 0) {
      if (aLen == 5) a.decl = 1;
      else if (b[a0 + 5] == ':' && aLen > 6) a.decl = 2;
    }
    // The name's slot and local name are taken when the attributes are
    // walked: a lookup by name compares the bytes of the part.
    if (a.decl) {
      a.prefixLen = 5;
      hasDecl = true;
    } else {
      a.prefixLen = ShortPrefixLength(b + a0, aLen);
    }
  }
  if (!selfClosing && r->depth >= kUTXMLMaxDepth) return Fail(r, kUTXMLErrDepth);
  // Declarations first: they apply to the element's own names.
  uint32_t bindBase = r->binds.n;
  if (hasDecl) {
    for (uint32_t i = 0; i < r->attrs.n; ++i) {
      const Attr& a = r->attrs.p[i];
      if (!a.decl) continue;
      Binding nb{};
      nb.prefixOff = a.decl == 2 ? a.qOff + 6 : a.qOff;
      nb.prefixLen = a.decl == 2 ? a.qLen - 6 : 0;
      nb.uriOff = a.vOff;
      nb.uriLen = a.vLen;
      nb.kind = a.vLen == 0 ? 1 : 0;
      nb.map = -1;
      nb.mapGen = 0;
      nb.hash = PrefixHash(r, r->buf + nb.prefixOff, nb.prefixLen);
      nb.chain = kNoBind;
      if (!r->binds.Push(nb)) {
        r->binds.n = bindBase;
        return Fail(r, kFutNoMemory);
      }
    }
    PushedBinds(r, bindBase);
    ++r->bindGen;
  }
  uint32_t limit = r->binds.n;
  // The element's slot. Walking the attributes takes their slots later, which
  // may take this one over: the open element keeps its stamp to tell.
  NameSlot* ns = NameOf(r, r->qOff, r->qLen, r->qHash);
  if (ns) {
    r->prefixLen = ns->prefixLen;
    ResolveCached(r, ns, limit, r->qOff, &r->map, &r->uriOff, &r->uriLen);
    r->localName = CachedLocal(r, ns);
  } else {
    r->prefixLen = PrefixLength(b + r->qOff, r->qLen);
    Resolve(r, limit, r->qOff, r->prefixLen, false, &r->map, &r->uriOff, &r->uriLen);
  }
  for (uint32_t i = 0; i < r->attrs.n; ++i) {
    Attr& a = r->attrs.p[i];
    if (a.decl) continue;
    if (a.prefixLen == 0) {
      a.map = r->map;  // an unprefixed attribute is in its element's group
    } else {
      Resolve(r, limit, a.qOff, a.prefixLen, true, &a.map, &a.uriOff, &a.uriLen);
    }
  }
  FillRecord(r, false, ns);
  r->depthBefore = r->depth;
  if (selfClosing) {
    PopBinds(r, bindBase);
    if (hasDecl) ++r->bindGen;
    r->pending = true;
  } else {
    if (!r->elems.Reserve(uint64_t(r->depth) + 1)) {
      PopBinds(r, bindBase);
      if (hasDecl) ++r->bindGen;
      return Fail(r, kFutNoMemory);
    }
    Elem& e = r->elems.p[r->depth];
    e.qOff = r->qOff;
    e.qLen = r->qLen;
    e.hash = r->qHash;
    e.bindBase = bindBase;
    e.bindEnd = r->binds.n;
    e.node = -1;
    e.slot = ns ? static_cast<uint32_t>(ns - r->names) : kNoSlot;
    e.slotStamp = ns ? ns->stamp : 0;
    if (r->frozen > r->depth) r->frozen = r->depth;
    ++r->buckets[e.hash % kBuckets];
    ++r->depth;
  }
  r->attrCount = r->attrs.n;
  r->kind = kTokStart;
  r->pos = p;
  FetchAhead(r, p);
  return 0;
}

uint16_t LexEndTag(Reader* r) {
  const uint8_t* b = r->buf;
  uint32_t p = r->tokOff + 2;
  uint32_t q0 = p;
  p = ScanName(b, p, r->size);
  if (p - q0 > kUTXMLMaxName) return Fail(r, kUTXMLErrNameLength);
  uint32_t qLen = p - q0;
  // A '<' before the '>' means the '>' is missing: the tag ends there.
  const uint8_t* f = FindEither(b + p, b + r->size, '>', '<');
  if (f == b + r->size) return Fail(r, kUTXMLErrSyntax);
  uint32_t after = static_cast<uint32_t>(f - b) + (*f == '>' ? 1 : 0);
  r->qOff = q0;
  r->qLen = qLen;
  // The innermost open element of this name; the name's slot is the one the
  // element found, when still its own.
  int32_t match = -1;
  NameSlot* ns = nullptr;
  const Elem* top = r->depth ? &r->elems.p[r->depth - 1] : nullptr;
  if (top && top->qLen == qLen && SameBytes(b + top->qOff, b + q0, qLen)) {
    match = static_cast<int32_t>(r->depth - 1);
    r->qHash = top->hash;
    if (top->slot != kNoSlot && r->names[top->slot].stamp == top->slotStamp) ns = &r->names[top->slot];
  } else {
    r->qHash = Hash(b + q0, qLen);
  }
  if (!ns) ns = NameOf(r, q0, qLen, r->qHash);
  r->prefixLen = ns ? ns->prefixLen : PrefixLength(b + q0, qLen);
  if (r->depth && match < 0 && r->buckets[r->qHash % kBuckets]) {
    for (uint32_t i = r->depth - 1; i-- > 0;) {
      const Elem& e = r->elems.p[i];
      if (e.hash == r->qHash && e.qLen == qLen && SameBytes(b + e.qOff, b + q0, qLen)) {
        match = static_cast<int32_t>(i);
        break;
      }
    }
  }
  uint32_t limit = match >= 0 ? r->elems.p[match].bindEnd : r->binds.n;
  if (ns) {
    ResolveCached(r, ns, limit, q0, &r->map, &r->uriOff, &r->uriLen);
    r->localName = CachedLocal(r, ns);
  } else {
    Resolve(r, limit, q0, r->prefixLen, false, &r->map, &r->uriOff, &r->uriLen);
  }
  FillRecord(r, true, ns);
  r->depthBefore = r->depth;
  if (match >= 0) {
    for (uint32_t i = match; i < r->depth; ++i) --r->buckets[r->elems.p[i].hash % kBuckets];
    uint32_t base = r->elems.p[match].bindBase;
    if (base != r->binds.n) {
      PopBinds(r, base);
      ++r->bindGen;
    }
    r->depth = static_cast<uint32_t>(match);
  }
  r->attrs.n = 0;
  r->attrCount = 0;
  r->kind = kTokEnd;
  r->pos = after;
  FetchAhead(r, after);
  return 0;
}

void DeliverSynthEnd(Reader* r) {
  r->pending = false;
  r->kind = kTokSynthEnd;
  SetRecord(r, r->rec.identity, r->rec.id, kO12TagEnd, r->rec.group);
  r->attrCount = 0;
  r->depthBefore = r->depth;
}

ZAV_HOT void ClearToken(Reader* r) {
  r->localName = nullptr;
  r->prefix = nullptr;
  r->nextAttr = 0;
  r->lastAttr = -1;
  ResetChunks(r);
  RecycleArena(r);
}

// Reads the next token. Answers 0 (tag), 101 (text), 0xFF9B or an error.
// Inline in the tag read, which is the reader's main road.
// GCC cannot see that SkipToToken sets cls whenever it answers 0.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
ZAV_HOT uint16_t ReadToken(Reader* r) {
  if (r->sticky) return r->sticky;
  if (r->pending) {
    // The end tag has the start tag's local name, kept when it is a cached one.
    const char16_t* local = r->localName;
    bool keep = local && r->arena && local >= r->arena && local < r->arena + r->arenaUnits;
    uint32_t gen = r->arenaGen;
    ClearToken(r);
    if (keep && gen == r->arenaGen) r->localName = local;
    DeliverSynthEnd(r);
    return 0;
  }
  ClearToken(r);
  int cls;  // set by SkipToToken whenever it answers 0
  uint16_t s = SkipToToken(r, &cls);
  if (s) return s;
  r->attrCount = 0;
  r->attrs.n = 0;
  r->depthBefore = r->depth;
  if (r->pos >= r->size) {
    r->kind = kTokNone;
    r->tokOff = r->pos;
    r->rec = O12TagRecord{};
    return kFutXmlEnd;
  }
  r->tokOff = r->pos;
  if (cls == 1) return LexStartTag(r);
  if (cls == 2) return LexEndTag(r);
  // Text: a literal character or a CDATA section.
  r->kind = kTokText;
  r->inText = true;
  r->runStart = r->pos;
  r->rec = O12TagRecord{};
  r->qLen = 0;
  r->prefixLen = 0;
  r->map = -1;
  r->uriLen = kNoUri;
  return kFutXmlText;
}
#pragma GCC diagnostic pop

uint16_t Next(Reader* r) { return ReadToken(r); }

// ---- content ----

// PlainRun for text (n >= 1 bytes at s inside the part) with its first block
// inline: most runs between tags are short. The part's padding covers the read.
ZAV_HOT size_t TextRun(const uint8_t* s, size_t n) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
  bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8(']'))));
  bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  unsigned m = static_cast<unsigned>(_mm_movemask_epi8(bad));
  if (n < 16) m |= ~0u << n;
  if (m) return static_cast<size_t>(__builtin_ctz(m));
  return 16 + PlainRun(s + 16, n - 16, true);
}

// Widen for a run of text: a short run is written as two blocks of 8 or 4
// units that may overlap (each unit written is the one it stands for).
ZAV_HOT void WidenRun(const uint8_t* s, size_t n, char16_t* out) {
  if (n >= 16) return Widen(s, n, out);
  const __m128i zero = _mm_setzero_si128();
  if (n >= 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8),
                     _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8)), zero));
    return;
  }
  if (n >= 4) {
    uint32_t a, b;
    memcpy(&a, s, 4);
    memcpy(&b, s + n - 4, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero));
    return;
  }
  for (size_t i = 0; i < n; ++i) out[i] = s[i];
}

uint16_t ReadText(Reader* r, char16_t* out, uint32_t cap, uint32_t* count) {
  uint32_t n = 0;
  const uint8_t* b = r->buf;
  if (r->kind == kTokStart && !r->inText) {
    if (r->pending) return *count = 0, 0;
    r->inText = true;
    r->runStart = r->pos;
  }
  if (!r->inText) return *count = 0, 0;
  if (r->hasPendLow && n < cap) {
    out[n++] = r->pendLow;
    r->hasPendLow = false;
  }
  uint32_t p = r->pos;
  if (n == 0 && !r->inCdata && p < r->size && b[p] == '<') {
    // Read to its end already: the run stops at a tag, DOCTYPE or declaration.
    int cls = Classify(r, p);
    if (cls != 0 && cls != 3 && cls != 4 && cls != 5) {
      if (p - r->runStart > kUTXMLMaxText) return *count = 0, Fail(r, kUTXMLErrTextLength);
      *count = 0;
      return 0;
    }
  }
  while (n < cap && p < r->size) {
    size_t room = cap - n < r->size - p ? cap - n : r->size - p;
    size_t k = TextRun(b + p, room);
    if (k) {
      WidenRun(b + p, k, out + n);
      n += static_cast<uint32_t>(k);
      p += static_cast<uint32_t>(k);
      // The run stopped at a byte it does not take (or at the room's end):
      // that byte is dealt with here, without scanning it again.
      if (k == room) continue;
    }
    uint8_t c = b[p];
    if (c == '\r') {
      out[n++] = u'\n';
      p += (p + 1 < r->size && b[p + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (r->inCdata) {
      if (c == ']' && StartsWith(r, p, "]]>", 3)) {
        r->inCdata = false;
        p += 3;
        continue;
      }
    } else if (c == '<') {
      int cls = Classify(r, p);
      if (cls == 3 || cls == 4) {
        uint32_t q = SkipMarkup(r, p, cls);
        if (!q) return *count = 0, r->sticky;  // an error delivers no text
        p = q;
        continue;
      }
      if (cls == 5) {
        r->inCdata = true;
        p += 9;
        continue;
      }
      if (cls != 0) break;  // a tag, DOCTYPE or declaration
    } else if (c == '&') {
      uint32_t cp;
      uint32_t used = DecodeReference(b + p, r->size - p, &cp);
      if (used) {
        if (cp >= 0x10000) {
          out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
          char16_t low = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
          if (n < cap) out[n++] = low;
          else r->hasPendLow = true, r->pendLow = low;
        } else {
          out[n++] = static_cast<char16_t>(cp);
        }
        p += used;
        continue;
      }
    }
    if (c < 0x80) {
      out[n++] = c;
      ++p;
      continue;
    }
    uint32_t used;
    uint32_t cp = DecodeUtf8(b + p, r->size - p, &used);
    p += used;
    if (cp >= 0x10000) {
      out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      char16_t low = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      if (n < cap) out[n++] = low;
      else r->hasPendLow = true, r->pendLow = low;
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
  }
  r->pos = p;
  // An error delivers no text: what this call read is dropped with it.
  if (p >= r->size && r->inCdata) return *count = 0, Fail(r, kUTXMLErrSyntax);
  if (p - r->runStart > kUTXMLMaxText) return *count = 0, Fail(r, kUTXMLErrTextLength);
  *count = n;
  return 0;
}

// ---- bookmarks ----

uint32_t Checksum(const uint64_t* w) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (w[0] & 0xFFFFFFFFull);
  for (int i = 1; i < 6; ++i) {
    h ^= w[i];
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  }
  return static_cast<uint32_t>(h) | 1u;
}

struct Mark {
  uint32_t stamp, pos, tokOff, depthBefore;
  int32_t node;
  uint8_t kind, flags;
  uint16_t sticky, pendLow;
};

void Encode(const Mark& m, UTXMLBOOKMARK* out) {
  uint64_t* w = out->words;
  w[0] = m.stamp;
  w[1] = m.pos | (uint64_t(m.tokOff) << 32);
  w[2] = static_cast<uint32_t>(m.node + 1) | (uint64_t(m.kind) << 32) | (uint64_t(m.flags) << 40) |
         (uint64_t(m.sticky) << 48);
  w[3] = m.pendLow | (uint64_t(kMarkMagic) << 16) | (uint64_t(m.depthBefore) << 32);
  w[4] = 0;
  w[5] = 0;
  w[0] |= uint64_t(Checksum(w)) << 32;
}

bool Decode(const UTXMLBOOKMARK* in, Mark* m) {
  const uint64_t* w = in->words;
  uint64_t c[6] = {w[0] & 0xFFFFFFFFull, w[1], w[2], w[3], w[4], w[5]};
  if ((w[0] >> 32) != Checksum(c)) return false;
  if (((w[3] >> 16) & 0xFFFF) != kMarkMagic) return false;
  m->stamp = static_cast<uint32_t>(w[0]);
  m->pos = static_cast<uint32_t>(w[1]);
  m->tokOff = static_cast<uint32_t>(w[1] >> 32);
  m->node = static_cast<int32_t>(static_cast<uint32_t>(w[2]) - 1);
  m->kind = static_cast<uint8_t>(w[2] >> 32);
  m->flags = static_cast<uint8_t>(w[2] >> 40);
  m->sticky = static_cast<uint16_t>(w[2] >> 48);
  m->pendLow = static_cast<uint16_t>(w[3]);
  m->depthBefore = static_cast<uint32_t>(w[3] >> 32);
  return m->kind <= kTokSynthEnd;
}

bool TakeMark(Reader* r, Mark* m) {
  m->stamp = r->stamp;
  m->pos = r->pos;
  m->kind = r->kind;
  m->tokOff = r->kind == kTokNone ? r->pos : r->tokOff;
  m->depthBefore = r->kind == kTokNone ? r->depth : r->depthBefore;
  int32_t node = Freeze(r, m->depthBefore);
  if (node == -2) return false;
  m->node = node;
  m->flags = (r->inText ? kMarkInText : 0) | (r->pending ? kMarkPending : 0) |
             (r->inCdata ? kMarkInCdata : 0) | (r->hasPendLow ? kMarkPendLow : 0);
  m->sticky = r->sticky;
  m->pendLow = r->pendLow;
  return true;
}

void ResetPosition(Reader* r) {
  ClearToken(r);
  r->kind = kTokNone;
  r->inText = r->inCdata = r->pending = r->hasPendLow = false;
  r->pendLow = 0;
  r->sticky = 0;
  r->attrs.n = 0;
  r->attrCount = 0;
  r->rec = O12TagRecord{};
  r->qLen = r->prefixLen = 0;
  r->map = -1;
  r->uriLen = kNoUri;
}

// Reads tags from the reader's position (or from the start when target lies
// behind it) until the next token begins at target.
bool ScanTo(Reader* r, uint32_t target) {
  if (target < r->start || target > r->size) return false;
  if (r->sticky || r->pos > target || (r->pos == target && r->inText)) {
    ResetPosition(r);
    if (!Thaw(r, -1)) return false;
    r->pos = r->start;
  }
  for (;;) {
    if (r->pending) DeliverSynthEnd(r);
    int cls;
    if (SkipToToken(r, &cls)) return false;
    if (r->pos == target) break;
    if (r->pos > target || r->pos >= r->size) return false;
    uint16_t s = Next(r);
    if (s != 0 && s != kFutXmlText) return false;
  }
  ResetPosition(r);
  return true;
}

// Stands the reader just before the bookmarked token.
bool StandBefore(Reader* r, const Mark& m) {
  if (m.stamp == r->stamp) {
    if (m.tokOff < r->start || m.tokOff > r->size) return false;
    if (!Thaw(r, m.node)) return false;
    ResetPosition(r);
    r->pos = m.tokOff;
    return true;
  }
  if (!ScanTo(r, m.tokOff)) return false;
  return r->depth == m.depthBefore;
}

// Restores a bookmark: exact (false) or onto its token (true).
uint32_t Restore(Reader* r, const UTXMLBOOKMARK* mark, bool onToken) {
  Mark m;
  if (!Decode(mark, &m)) return kFutBadArgument;
  Mark self;
  if (!TakeMark(r, &self)) return kFutNoMemory;
  bool ok = StandBefore(r, m);
  if (ok && m.kind == kTokSynthEnd) {
    // The token is a self-closing element's end: replay its start tag.
    ok = Next(r) == 0 && r->kind == kTokStart && r->pending;
    if (ok && !onToken) DeliverSynthEnd(r);
  } else if (ok && !onToken && m.kind != kTokNone) {
    uint16_t s = Next(r);
    ok = (s == 0 || s == kFutXmlText) && r->kind == m.kind && r->tokOff == m.tokOff;
  }
  if (ok && !onToken) {
    if (m.kind != kTokNone && m.pos < r->pos) ok = false;
    if (m.pos > r->size) ok = false;
  }
  if (ok && !onToken) {
    r->pos = m.pos;
    r->inText = (m.flags & kMarkInText) != 0;
    r->inCdata = (m.flags & kMarkInCdata) != 0;
    r->pending = (m.flags & kMarkPending) != 0 && m.kind == kTokStart;
    r->hasPendLow = (m.flags & kMarkPendLow) != 0;
    r->pendLow = m.pendLow;
    r->sticky = m.sticky;
    if (r->inText && r->kind != kTokText) r->runStart = r->tokOff;
    if (m.kind == kTokStart && r->inText) r->runStart = r->pos;
    if (r->kind == kTokText) r->runStart = r->tokOff;
  }
  if (!ok) {
    // Back to where the reader stood.
    Thaw(r, self.node);
    ResetPosition(r);
    r->pos = self.tokOff;
    if (self.kind == kTokSynthEnd) {
      Next(r);
      DeliverSynthEnd(r);
    } else if (self.kind != kTokNone) {
      Next(r);
    }
    r->pos = self.pos;
    r->inText = (self.flags & kMarkInText) != 0;
    r->inCdata = (self.flags & kMarkInCdata) != 0;
    r->pending = (self.flags & kMarkPending) != 0 && self.kind == kTokStart;
    r->hasPendLow = (self.flags & kMarkPendLow) != 0;
    r->pendLow = self.pendLow;
    r->sticky = self.sticky;
    return kFutBadArgument;
  }
  return 0;
}

// ---- set-up ----

// A large part buffer is filled once and read through: ask for huge pages
// over its interior, which spares most of the page faults of filling it.
// Only advice: nothing changes when the system declines.
void AdviseLarge(void* p, uint64_t bytes) {
  const uintptr_t kHuge = uintptr_t(2) << 20;
  if (bytes < 4 * kHuge) return;
  uintptr_t a = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
}

// The buffer a part is read into starts at most this large and grows as
// bytes arrive (sixteenfold toward a declared size, so that a part of up to
// 64 MB moves at most once; twofold past it or without one): a stream's
// declared size is a claim of the file, so it only caps the growth and is
// never reserved up front.
const uint64_t kFirstReserve = 4u << 20;

uint32_t ReadAll(Reader* r, HIOFILE s) {
  uint64_t here = 0, end = 0;
  bool sized = s->Tell && s->Seek && (s->Tell(s, &here) & 0xFFFF) == 0 &&
               (s->Seek(s, kIOSeekEnd, 0) & 0xFFFF) == 0 && (s->Tell(s, &end) & 0xFFFF) == 0;
  if (sized) {
    if ((s->Seek(s, kIOSeekStart, static_cast<int64_t>(here)) & 0xFFFF) != 0 || end < here)
      sized = false;
  }
  uint64_t declared = sized ? end - here : 0;
  if (declared > kUTXMLMaxPart) return kUTXMLErrPartSize;
  uint64_t cap = !sized ? 65536 : declared < kFirstReserve ? declared : kFirstReserve;
  // A member that can hold what it declares is read whole in one request (the
  // ZIP layer then inflates it straight into the buffer): its stored bytes
  // bound what it can inflate to (deflate gives at most about 1032 bytes per
  // byte), so a small member claiming a huge size still starts small.
  IOByteRange range{};
  if (sized && declared > cap && s->GetInfo &&
      (s->GetInfo(s, kIOInfoByteRange, &range) & 0xFFFF) == 0 && range.last >= range.first) {
    const uint64_t stored = range.last - range.first + 1;
    const uint64_t most = range.compressed ? (stored > (kUTXMLMaxPart >> 11) ? kUTXMLMaxPart
                                                                              : stored * 1032 + 65536)
                                           : stored;
    if (most >= declared) cap = declared;
  }
  uint8_t* b = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, cap + kPad));
  if (!b) return kFutNoMemory;
  AdviseLarge(b, cap + kPad);
  r->heapBytes += cap + kPad;
  uint64_t n = 0;
  for (;;) {
    if (n == cap) {
      // Growth limit: the declared size while the stream keeps to it, else
      // the largest part.
      uint64_t limit = sized ? declared : kUTXMLMaxPart;
      uint8_t probe = 0;
      bool probed = false;
      if (cap >= limit) {
        // Expect the end; a sized stream longer than it said still grows.
        uint32_t got = 0;
        uint32_t st = s->Read(s, &probe, 1, &got);
        if ((st & 0xFFFF) != 0) {  // a stream that fails at its end fails the part
          HeapFree(GetProcessHeap(), 0, b);
          r->heapBytes -= cap + kPad;
          return st;
        }
        if (got == 0) break;
        if (!sized || cap + 1 > kUTXMLMaxPart) {
          HeapFree(GetProcessHeap(), 0, b);
          r->heapBytes -= cap + kPad;
          return kUTXMLErrPartSize;
        }
        sized = false;
        limit = kUTXMLMaxPart;
        probed = true;
      }
      uint64_t nc = cap * (sized ? 16 : 2);
      if (nc < 65536) nc = 65536;
      if (nc > limit) nc = limit;
      void* q = HeapReAlloc(GetProcessHeap(), 0, b, nc + kPad);
      if (!q) {
        HeapFree(GetProcessHeap(), 0, b);
        r->heapBytes -= cap + kPad;
        return kFutNoMemory;
      }
      b = static_cast<uint8_t*>(q);
      AdviseLarge(b + n, nc - n);
      r->heapBytes += nc - cap;
      cap = nc;
      if (probed) b[n++] = probe;
      continue;
    }
    uint64_t want = cap - n;
    if (want > (64u << 20)) want = 64u << 20;
    uint32_t got = 0;
    uint32_t st = s->Read(s, b + n, static_cast<uint32_t>(want), &got);
    if ((st & 0xFFFF) != 0) {
      HeapFree(GetProcessHeap(), 0, b);
      r->heapBytes -= cap + kPad;
      return st;
    }
    if (got > want) got = static_cast<uint32_t>(want);
    n += got;
    if (got == 0) break;
  }
  // Give back what the part did not fill (a claim larger than the part);
  // a shrink that fails keeps the block as it is.
  if (cap - n > (1u << 20)) {
    void* q = HeapReAlloc(GetProcessHeap(), 0, b, n + kPad);
    if (q) {
      b = static_cast<uint8_t*>(q);
      r->heapBytes -= cap - n;
      cap = n;
    }
  }
  memset(b + n, 0, kPad);
  r->buf = b;
  r->size = static_cast<uint32_t>(n);
  // Other encodings become UTF-8 once.
  size_t mark = 0;
  Encoding e = DetectEncoding(b, n, &mark);
  if (e == Encoding::kUtf8) {
    r->start = static_cast<uint32_t>(mark);
    return 0;
  }
  uint64_t len = Utf8Length(b + mark, n - mark, e);
  if (len > kUTXMLMaxPart) return kUTXMLErrPartSize;
  uint8_t* u = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, len + kPad));
  if (!u) return kFutNoMemory;
  AdviseLarge(u, len + kPad);
  r->heapBytes += len + kPad;
  ConvertToUtf8(b + mark, n - mark, e, u);
  memset(u + len, 0, kPad);
  HeapFree(GetProcessHeap(), 0, b);
  r->heapBytes -= cap + kPad;
  r->buf = u;
  r->size = static_cast<uint32_t>(len);
  r->start = 0;
  return 0;
}

void Destroy(Reader* r) {
  if (r->buf) HeapFree(GetProcessHeap(), 0, r->buf);
  for (UriBlock* b = r->uris; b;) {
    UriBlock* next = b->next;
    HeapFree(GetProcessHeap(), 0, b);
    b = next;
  }
  r->maps.Free();
  r->elems.Free();
  DropPrefixIndex(r);
  r->binds.Free();
  r->nodes.Free();
  r->nodeBinds.Free();
  r->attrs.Free();
  FreeChunks(r);
  if (r->names) HeapFree(GetProcessHeap(), 0, r->names);
  r->~Reader();
  HeapFree(GetProcessHeap(), 0, r);
}

Attr* CurrentAttr(Reader* r) {
  if (!r || r->lastAttr < 0 || static_cast<uint32_t>(r->lastAttr) >= r->attrCount) return nullptr;
  return &r->attrs.p[r->lastAttr];
}

bool AttrValue(Reader* r, Attr& a) {
  if (a.value) return true;
  if (a.plain && a.vLen) {
    // A short value is widened as one 16-byte block (the part's padding
    // covers the read).
    bool shortValue = a.vLen < 16;
    char16_t* out = AllocUnits(r, shortValue ? 16 : uint64_t(a.vLen) + 1);
    if (!out) return false;
    if (shortValue) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r->buf + a.vOff));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    } else {
      Widen(r->buf + a.vOff, a.vLen, out);
    }
    out[a.vLen] = 0;
    a.value = out;
    a.valueLen = a.vLen;
    return true;
  }
  a.value = DecodeSpan(r, a.vOff, a.vLen, true, &a.valueLen);
  return a.value != nullptr;
}

// The n bytes of a name of the part equal the NUL-terminated name asked
// for (without strlen: most names asked for differ at their first byte).
inline bool SameName(const uint8_t* s, uint32_t n, const char* name) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (c == 0 || s[i] != c) return false;
  }
  return name[n] == 0;
}

// The value of an attribute found by name, decoded on first use. Out of
// line: most lookups of a reader miss, and the search stays small.
__attribute__((noinline)) uint32_t GiveAttrValue(Reader* r, Attr& a, const char16_t** value,
                                                 uint32_t* length) {
  if (!AttrValue(r, a)) return kFutNoMemory;
  if (value) *value = a.value;
  if (length) *length = a.valueLen + 1;
  return 0;
}

// The current tag's local name when the token has none yet (a self-closing
// element's end tag, or a name the cache does not hold); false when memory
// runs out. Kept out of line: most tokens have their name.
__attribute__((noinline)) bool FindLocalName(Reader* r) {
  if (NameSlot* ns = NameOf(r, r->qOff, r->qLen, Hash(r->buf + r->qOff, r->qLen)))
    r->localName = CachedLocal(r, ns);
  uint32_t skip = r->prefixLen ? r->prefixLen + 1 : 0;
  if (!r->localName) r->localName = DecodeSpan(r, r->qOff + skip, r->qLen - skip, false, nullptr);
  return r->localName != nullptr;
}

}  // namespace

bool ElementNamespace(UTXMLREADER* reader, const char** uri, uint32_t* length) {
  Reader* r = Impl(reader);
  if (!r || r->uriLen == kNoUri || (r->kind != kTokStart && r->kind != kTokEnd && r->kind != kTokSynthEnd))
    return false;
  *uri = r->uriOff == 0xFFFFFFFEu ? kXmlUri : reinterpret_cast<const char*>(r->buf + r->uriOff);
  *length = r->uriLen;
  return true;
}

bool AttributeNamespace(UTXMLREADER* reader, const char** uri, uint32_t* length) {
  Reader* r = Impl(reader);
  Attr* a = CurrentAttr(r);
  if (!a || a->decl || a->uriLen == kNoUri) return false;
  *uri = a->uriOff == 0xFFFFFFFEu ? kXmlUri : reinterpret_cast<const char*>(r->buf + a->uriOff);
  *length = a->uriLen;
  return true;
}

uint64_t HeapBytes(UTXMLREADER* reader) {
  Reader* r = Impl(reader);
  return r ? r->heapBytes + sizeof(Reader) : 0;
}

}  // namespace zavxml

using namespace zavxml;

extern "C" {

ZAVUT_API uint32_t UTXMLInit(UTXMLREADER* reader, HIOFILE stream) {
  if (!reader || !stream || !stream->Read) return kFutNullArgument;
  void* mem = HeapAlloc(GetProcessHeap(), 0, sizeof(Reader));
  if (!mem) return kFutNoMemory;
  Reader* r = new (mem) Reader();
  uint32_t st = ReadAll(r, stream);
  if (st) {
    Destroy(r);
    return st;
  }
  // A stamp that tells this reader's bookmarks from another's.
  uint64_t h = reinterpret_cast<uintptr_t>(r) * 0x9E3779B97F4A7C15ull;
  h ^= r->size;
  h ^= Hash(r->buf, r->size < 64 ? r->size : 64);
  h *= 0xC2B2AE3D27D4EB4Full;
  r->stamp = static_cast<uint32_t>(h ^ (h >> 32)) | 1u;
  r->pos = r->start;
  Record* rec = Rec(reader);
  memset(rec, 0, sizeof *rec);
  rec->impl = r;
  return 0;
}

ZAVUT_API uint32_t UTXMLDeInit(UTXMLREADER* reader) {
  if (!reader) return kFutNullArgument;
  Reader* r = Impl(reader);
  if (r) Destroy(r);
  memset(reader, 0, sizeof *reader);
  return 0;
}

ZAVUT_API uint32_t UTXMLAddTagMap(UTXMLREADER* reader, const char* nsUri, uint32_t nsId,
                                  uint32_t group, const UTXMLMAPENTRY* table, uint16_t rows) {
  Reader* r = Impl(reader);
  if (!r || !nsUri || (!table && rows)) return kFutNullArgument;
  size_t len = strlen(nsUri);
  if (len > kUTXMLMaxValue) return kFutBadArgument;
  // A URI given again takes the new table; its copy stays.
  for (uint32_t i = 0; i < r->maps.n; ++i) {
    TagMap& old = r->maps.p[i];
    if (old.uriLen == len && memcmp(old.uri, nsUri, len) == 0) {
      old = TagMap{old.uri, old.uriLen, nsId, group, table, rows};
      ++r->mapGen;
      return 0;
    }
  }
  if (!r->maps.Reserve(uint64_t(r->maps.n) + 1)) return kFutNoMemory;
  UriBlock* b = r->uris;
  if (!b || b->cap - b->used < len + 1) {
    const uint32_t cap = len + 1 > kUriBlock ? static_cast<uint32_t>(len + 1) : kUriBlock;
    b = static_cast<UriBlock*>(HeapAlloc(GetProcessHeap(), 0, sizeof(UriBlock) + cap));
    if (!b) return kFutNoMemory;
    *b = UriBlock{r->uris, 0, cap};
    r->uris = b;
  }
  char* copy = b->Data() + b->used;
  memcpy(copy, nsUri, len + 1);
  b->used += static_cast<uint32_t>(len + 1);
  r->maps.Push(TagMap{copy, static_cast<uint32_t>(len), nsId, group, table, rows});
  ++r->mapGen;
  return 0;
}

ZAVUT_API uint32_t UTXMLReadNextTag(UTXMLREADER* reader, O12TagRecord* tag,
                                    const char16_t** localName) {
  Reader* r = Impl(reader);
  if (!r) return kFutNullArgument;
  uint16_t s = ReadToken(r);
  if (s != 0 && s != kFutXmlText) {
    if (tag) *tag = O12TagRecord{};
    if (localName) *localName = kEmpty;
    return s;
  }
  if (tag) *tag = r->rec;
  // Most of the library's readers ask for no name: their road goes straight
  // on to the return.
  if (__builtin_expect(localName != nullptr, 0)) {
    if (s == kFutXmlText) {
      *localName = kEmpty;
    } else {
      if (!r->localName && !FindLocalName(r)) {
        *localName = kEmpty;
        return Fail(r, kFutNoMemory);
      }
      *localName = r->localName;
    }
  }
  return s;
}

ZAVUT_API uint32_t UTXMLGetAttribute(UTXMLREADER* reader, uint32_t group, const char* name,
                                     const char16_t** value, uint32_t* length) {
  Reader* r = Impl(reader);
  if (!r || !name) return kFutNullArgument;
  if (r->kind != kTokStart) return kFutNotFound;
  bool anyNs = (Rec(reader)->options & kUTXMLOptionAnyNamespaceAttrs) != 0;
  for (uint32_t i = 0; i < r->attrCount; ++i) {
    Attr& a = r->attrs.p[i];
    if (a.decl) continue;
    uint32_t skip = a.prefixLen ? a.prefixLen + 1 : 0;
    if (!SameName(r->buf + a.qOff + skip, a.qLen - skip, name)) continue;
    if (!anyNs) {
      uint32_t g = a.map >= 0 ? r->maps.p[a.map].group : 0;
      if (g != group) continue;
    }
    return GiveAttrValue(r, a, value, length);
  }
  return kFutNotFound;
}

ZAVUT_API uint32_t UTXMLGetNextAttribute(UTXMLREADER* reader, uint32_t* group,
                                         const char16_t** name, const char16_t** value,
                                         uint32_t* word, uint32_t* length) {
  Reader* r = Impl(reader);
  if (!r) return kFutNullArgument;
  if (r->kind != kTokStart) return kFutXmlTag;
  bool decls = (Rec(reader)->mode & kUTXMLModeNamespaceDecls) != 0;
  while (r->nextAttr < r->attrCount) {
    uint32_t i = r->nextAttr++;
    Attr& a = r->attrs.p[i];
    if (a.decl && !decls) continue;
    r->lastAttr = static_cast<int32_t>(i);
    if (!AttrValue(r, a)) return kFutNoMemory;
    if (!a.name && !a.decl) {
      if (NameSlot* ns = NameOf(r, a.qOff, a.qLen, Hash(r->buf + a.qOff, a.qLen))) a.name = CachedLocal(r, ns);
    }
    if (!a.name) {
      uint32_t skip = a.decl == 1 ? 5 : a.prefixLen ? a.prefixLen + 1 : 0;
      a.name = DecodeSpan(r, a.qOff + skip, a.qLen - skip, false, nullptr);
      if (!a.name) return kFutNoMemory;
    }
    if (group) *group = a.map >= 0 && !a.decl ? r->maps.p[a.map].group : 0;
    if (word) *word = a.map >= 0 && !a.decl ? r->maps.p[a.map].nsId : 0;
    if (name) *name = a.name;
    if (value) *value = a.value;
    if (length) *length = a.valueLen + 1;
    return 0;
  }
  return kFutXmlTag;
}

ZAVUT_API uint32_t UTXMLReadContent(UTXMLREADER* reader, uint32_t mode, char16_t* buffer,
                                    uint32_t capacity, uint32_t* count) {
  Reader* r = Impl(reader);
  if (!r || !count) return kFutNullArgument;
  *count = 0;
  if (mode > 1 || !buffer || capacity == 0) return kFutBadArgument;
  if (r->sticky) return r->sticky;
  return ReadText(r, buffer, capacity, count);
}

ZAVUT_API uint32_t UTXMLGetStateInfo(UTXMLREADER* reader, UTXMLBOOKMARK* mark) {
  Reader* r = Impl(reader);
  if (!r || !mark) return kFutNullArgument;
  Mark m;
  if (!TakeMark(r, &m)) return kFutNoMemory;
  Encode(m, mark);
  return 0;
}

ZAVUT_API uint32_t UTXMLRestoreStateInfo(UTXMLREADER* reader, const UTXMLBOOKMARK* mark) {
  Reader* r = Impl(reader);
  if (!r || !mark) return kFutNullArgument;
  return Restore(r, mark, false);
}

ZAVUT_API uint32_t UTXMLRestoreStateInfoEx(UTXMLREADER* reader, const UTXMLBOOKMARK* mark) {
  Reader* r = Impl(reader);
  if (!r || !mark) return kFutNullArgument;
  return Restore(r, mark, true);
}

ZAVUT_API uint32_t UTXMLGetPosition(UTXMLREADER* reader) {
  Reader* r = Impl(reader);
  if (!r) return 0;
  return r->kind == kTokNone ? r->pos : r->tokOff;
}

ZAVUT_API const char16_t* UTXMLGetElementPrefix(UTXMLREADER* reader) {
  Reader* r = Impl(reader);
  if (!r || r->kind == kTokNone || r->kind == kTokText || r->prefixLen == 0) return kEmpty;
  if (!r->prefix) r->prefix = DecodeSpan(r, r->qOff, r->prefixLen, false, nullptr);
  return r->prefix ? r->prefix : kEmpty;
}

ZAVUT_API const char16_t* UTXMLGetAttributePrefix(UTXMLREADER* reader) {
  Reader* r = Impl(reader);
  Attr* a = CurrentAttr(r);
  if (!a || a->prefixLen == 0) return kEmpty;
  if (!a->prefix) a->prefix = DecodeSpan(r, a->qOff, a->prefixLen, false, nullptr);
  return a->prefix ? a->prefix : kEmpty;
}

ZAVUT_API void UTXMLSetMode(UTXMLREADER* reader, uint32_t mode) {
  if (reader) Rec(reader)->mode = mode;
}
ZAVUT_API uint32_t UTXMLGetMode(UTXMLREADER* reader) { return reader ? Rec(reader)->mode : 0; }
ZAVUT_API void UTXMLSetOptions(UTXMLREADER* reader, uint32_t options) {
  if (reader) Rec(reader)->options = options;
}
ZAVUT_API uint32_t UTXMLGetOptions(UTXMLREADER* reader) {
  return reader ? Rec(reader)->options : 0;
}

}  // extern "C"
