// The package's cache of relationship tables read: a part opened again (a
// slide's layout for every slide, a part opened once to find a related part
// and once to read it) takes a copy of its table instead of reading its
// relationships part again. Kept by the package handle, keyed by the part's
// member path, freed with the package; only tables read whole are kept.
#include <cstring>

#include "heap.h"
#include "pkg.h"
#include "pkg_local.h"

namespace {

// All the tables of a package together stay below this; past it nothing
// more is kept (the parts are then read as before).
constexpr uint64_t kCacheBytes = 64u << 20;

// One part's table as read: its pool region (the strings the read appended
// to the part's pool, from base on), the entries with their offsets taken
// from that region, and the target index with its seed.
struct CachedTable {
  uint32_t hash;       // of the member path; 0 marks a free slot
  uint32_t pathLength;
  void* block;         // one heap block: the entries, the index, the pool, the path
  PKGRel* rels;
  uint32_t* index;
  char16_t* pool;
  char* path;
  uint32_t relCount;
  uint32_t poolUnits;
  uint32_t slots;
  uint32_t seed;
};

}  // namespace

struct PkgRelsCache {
  CachedTable* table;  // open addressing, at most half full
  uint32_t capacity;   // a power of two
  uint32_t used;
  uint64_t bytes;
  uint64_t lengths;    // bit n % 64 set: a path of length n is kept; most
                       // parts asked for are not, and are told by it
};

namespace {

void* Alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > kCacheBytes) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(bytes));
}

void Free(void* p) {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}

void FreeEntry(CachedTable* e) {
  Free(e->block);
  std::memset(e, 0, sizeof *e);
}

// Eight bytes a step (the last step the bytes left and the length): every
// part opened asks the cache first, most of them for a table not kept.
uint32_t PathHash(const char* path, uint32_t n, uint32_t seed) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ seed;
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, path + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  uint64_t w = 0;
  std::memcpy(&w, path + i, n - i);
  h = (h ^ w ^ (uint64_t(n) << 56)) * 0xFF51AFD7ED558CCDull;
  h ^= h >> 29;
  const uint32_t v = static_cast<uint32_t>(h ^ (h >> 32));
  return v ? v : 1;
}

// The seed of a cache, from the address of its record: a file cannot pick
// paths that fall into the same slots.
uint32_t SeedOf(const PkgRelsCache* c) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(c);
  return static_cast<uint32_t>(a ^ (a >> 32));
}

CachedTable* SlotOf(PkgRelsCache* c, const char* path, uint32_t n, uint32_t hash) {
  const uint32_t mask = c->capacity - 1;
  for (uint32_t s = hash & mask;; s = (s + 1) & mask) {
    CachedTable* e = &c->table[s];
    if (e->hash == 0) return e;
    if (e->hash == hash && e->pathLength == n && std::memcmp(e->path, path, n) == 0) return e;
  }
}

bool Grow(PkgRelsCache* c) {
  const uint32_t capacity = c->capacity ? c->capacity * 2 : 16;
  auto* table = static_cast<CachedTable*>(Alloc(uint64_t(capacity) * sizeof(CachedTable)));
  if (!table) return false;
  std::memset(table, 0, sizeof(CachedTable) * capacity);
  CachedTable* old = c->table;
  const uint32_t oldCapacity = c->capacity;
  c->table = table;
  c->capacity = capacity;
  for (uint32_t i = 0; i < oldCapacity; ++i)
    if (old[i].hash) *SlotOf(c, old[i].path, old[i].pathLength, old[i].hash) = old[i];
  Free(old);
  return true;
}

}  // namespace

void PkgFreeRelsCache(PkgRelsCache* c) {
  if (!c) return;
  for (uint32_t i = 0; i < c->capacity; ++i)
    if (c->table[i].hash) FreeEntry(&c->table[i]);
  Free(c->table);
  Free(c);
}

bool PkgCachedRels(PkgRelsCache* c, const char* path, uint32_t n, PKGFile* h) {
  if (!c || c->used == 0) return false;
  if (!(c->lengths >> (n % 64) & 1)) return false;
  const CachedTable* e = SlotOf(c, path, n, PathHash(path, n, SeedOf(c)));
  if (e->hash == 0) return false;
  // The part's own strings (the relationship it was opened by) stay first;
  // the table's strings follow them as a read would have appended them.
  const uint32_t base = h->poolUsed;
  if (PkgPoolReserve(h, e->poolUnits) != kFutOk) return false;
  void *relsBlock = nullptr, *relsPointer = nullptr, *indexBlock = nullptr, *indexPointer = nullptr;
  if (e->relCount && PkgBlockResize(&relsBlock, &relsPointer, uint64_t(e->relCount) * sizeof(PKGRel)) != kFutOk)
    return false;
  if (e->slots && PkgBlockResize(&indexBlock, &indexPointer, uint64_t(e->slots) * 2 * sizeof(uint32_t)) != kFutOk) {
    PkgBlockFree(&relsBlock, &relsPointer);
    return false;
  }
  std::memcpy(h->pool + base, e->pool, uint64_t(e->poolUnits) * sizeof(char16_t));
  h->poolUsed = base + e->poolUnits;
  auto* rels = static_cast<PKGRel*>(relsPointer);
  for (uint32_t i = 0; i < e->relCount; ++i) {
    PKGRel r = e->rels[i];
    // Offsets are kept from the region's start plus 1; 0 is an absent string.
    r.idOffset = r.idOffset ? r.idOffset - 1 + base : 0;
    r.typeOffset = r.typeOffset ? r.typeOffset - 1 + base : 0;
    r.targetOffset = r.targetOffset ? r.targetOffset - 1 + base : 0;
    rels[i] = r;
  }
  if (e->slots) std::memcpy(indexPointer, e->index, uint64_t(e->slots) * 2 * sizeof(uint32_t));
  h->relsHandle = relsBlock;
  h->rels = rels;
  h->relsFilled = h->relsCapacity = h->relCount = e->relCount;
  h->targetIndexHandle = indexBlock;
  h->targetIndex = static_cast<uint32_t*>(indexPointer);
  h->targetSlots = e->slots;
  h->targetSeed = e->seed;
  h->relsLoaded = 1;
  return true;
}

void PkgCacheRels(PkgRelsCache** cache, const char* path, uint32_t n, const PKGFile* h, uint32_t base) {
  if (!h->relsLoaded || h->relCount != h->relsFilled || base > h->poolUsed) return;
  for (uint32_t i = 0; i < h->relCount; ++i) {
    const PKGRel& r = h->rels[i];
    if ((r.idOffset && r.idOffset < base) || (r.typeOffset && r.typeOffset < base) ||
        (r.targetOffset && r.targetOffset < base))
      return;  // a string outside the read's region: not a table read whole
  }
  PkgRelsCache* c = *cache;
  if (!c) {
    c = static_cast<PkgRelsCache*>(Alloc(sizeof(PkgRelsCache)));
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    *cache = c;
  }
  const uint32_t units = h->poolUsed - base;
  const uint32_t slots = h->targetIndex ? h->targetSlots : 0;
  const uint64_t relBytes = uint64_t(h->relCount) * sizeof(PKGRel), indexBytes = uint64_t(slots) * 8,
                 poolBytes = uint64_t(units) * sizeof(char16_t);
  const uint64_t blockBytes = relBytes + indexBytes + poolBytes + n + 1;
  const uint64_t bytes = blockBytes + sizeof(CachedTable) * 2;
  if (c->bytes + bytes > kCacheBytes) return;
  if ((c->used + 1) * 2 > c->capacity && !Grow(c)) return;
  const uint32_t hash = PathHash(path, n, SeedOf(c));
  CachedTable* slot = SlotOf(c, path, n, hash);
  if (slot->hash) return;  // kept already
  CachedTable e{};
  e.block = Alloc(blockBytes);
  if (!e.block) return;
  uint8_t* at = static_cast<uint8_t*>(e.block);  // the 4-byte parts, then the pool and the path
  e.hash = hash;
  e.pathLength = n;
  e.relCount = h->relCount;
  e.poolUnits = units;
  e.slots = slots;
  e.seed = h->targetSeed;
  e.rels = reinterpret_cast<PKGRel*>(at);
  e.index = reinterpret_cast<uint32_t*>(at + relBytes);
  e.pool = reinterpret_cast<char16_t*>(at + relBytes + indexBytes);
  e.path = reinterpret_cast<char*>(at + relBytes + indexBytes + poolBytes);
  std::memcpy(e.path, path, n);
  if (units) std::memcpy(e.pool, h->pool + base, uint64_t(units) * sizeof(char16_t));
  for (uint32_t i = 0; i < e.relCount; ++i) {
    PKGRel r = h->rels[i];
    r.idOffset = r.idOffset ? r.idOffset - base + 1 : 0;
    r.typeOffset = r.typeOffset ? r.typeOffset - base + 1 : 0;
    r.targetOffset = r.targetOffset ? r.targetOffset - base + 1 : 0;
    e.rels[i] = r;
  }
  if (e.slots) std::memcpy(e.index, h->targetIndex, uint64_t(e.slots) * 8);
  *slot = e;
  ++c->used;
  c->bytes += bytes;
  c->lengths |= uint64_t(1) << (n % 64);
}
