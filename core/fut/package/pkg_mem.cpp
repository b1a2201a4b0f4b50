// Growth and release of a package handle's relationship table and string
// pool. Both grow geometrically (in whole steps of 16 entries and 256 units)
// so that a part with a great many relationships loads in linear time.
#include <cstring>

#include "blocks.h"
#include "fut_base.h"
#include "pkg.h"
#include "pkg_local.h"

namespace {

// Ceilings that keep every byte count within the 32-bit size the heap
// blocks take.
constexpr uint64_t kMaxPoolUnits = 0x7FFFFF00u;
constexpr uint64_t kMaxRelEntries = 0xFFFFFFF0u / sizeof(PKGRel);

uint64_t Grown(uint64_t capacity, uint64_t wanted, uint64_t step, uint64_t ceiling) {
  uint64_t c = capacity + capacity / 2;
  if (c < wanted) c = wanted;
  c = (c + step - 1) / step * step;
  if (c > ceiling) c = ceiling;
  return c;
}

}  // namespace

uint32_t PkgBlockResize(void** handle, void** pointer, uint64_t bytes) {
  if (!handle || !pointer) return kFutNullArgument;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return kFutNoMemory;
  // Not zero-filled: every block of the package (tables, pools, indexes,
  // scratch) is written before it is read, and a handle clears its record.
  return FutResizeBlock(handle, pointer, static_cast<size_t>(bytes), 0) ? kFutOk : kFutNoMemory;
}

void PkgBlockFree(void** handle, void** pointer) { FUTFreeImp(handle, pointer); }

uint32_t PkgPoolReserve(PKGFile* h, uint64_t units) {
  uint64_t wanted = static_cast<uint64_t>(h->poolUsed) + units;
  if (wanted <= h->poolCapacity) return kFutOk;
  if (wanted > kMaxPoolUnits) return kFutNoMemory;
  uint64_t cap = Grown(h->poolCapacity, wanted, 256, kMaxPoolUnits);
  void* p = h->pool;
  if (!h->poolHandle && h->pool) {
    // The units in the handle's own block move to a block of their own.
    void* handle = nullptr;
    p = nullptr;
    uint32_t s = PkgBlockResize(&handle, &p, cap * sizeof(char16_t));
    if (s != kFutOk) return s;
    if (h->poolUsed) std::memcpy(p, h->pool, uint64_t(h->poolUsed) * sizeof(char16_t));
    h->poolHandle = handle;
    h->pool = static_cast<char16_t*>(p);
    h->poolCapacity = static_cast<uint32_t>(cap);
    return kFutOk;
  }
  uint32_t s = PkgBlockResize(&h->poolHandle, &p, cap * sizeof(char16_t));
  if (s != kFutOk) return s;
  h->pool = static_cast<char16_t*>(p);
  h->poolCapacity = static_cast<uint32_t>(cap);
  return kFutOk;
}

uint32_t PkgTableReserveOne(PKGFile* h) { return PkgTableReserve(h, 1); }

uint32_t PkgTableReserve(PKGFile* h, uint64_t entries) {
  uint64_t wanted = static_cast<uint64_t>(h->relsFilled) + entries;
  if (wanted <= h->relsCapacity) return kFutOk;
  if (wanted > kMaxRelEntries) return kFutNoMemory;
  uint64_t cap = Grown(h->relsCapacity, wanted, 16, kMaxRelEntries);
  void* p = h->rels;
  uint32_t s = PkgBlockResize(&h->relsHandle, &p, cap * sizeof(PKGRel));
  if (s != kFutOk) return s;
  h->rels = static_cast<PKGRel*>(p);
  h->relsCapacity = static_cast<uint32_t>(cap);
  return kFutOk;
}

uint32_t PKGPoolAppend(PKGFile* h, const char16_t* units, uint32_t count, uint32_t* offset) {
  uint32_t s = PkgPoolReserve(h, static_cast<uint64_t>(count) + 1);
  if (s != kFutOk) return s;
  PkgPoolPut(h, units, count, offset);
  return kFutOk;
}

void PKGFreeTables(PKGFile* h) {
  // Most handles hold no block of their own (their strings lie in their
  // record's block): only the blocks held are freed.
  void* p = h->rels;
  if (h->relsHandle) PkgBlockFree(&h->relsHandle, &p);
  h->rels = nullptr;
  h->relsCapacity = h->relsFilled = h->relCount = 0;
  p = h->pool;
  if (h->poolHandle) PkgBlockFree(&h->poolHandle, &p);
  h->pool = nullptr;
  h->poolCapacity = h->poolUsed = 0;
  p = h->targetIndex;
  if (h->targetIndexHandle) PkgBlockFree(&h->targetIndexHandle, &p);
  h->targetIndex = nullptr;
  h->targetSlots = 0;
  if (PkgHandleExt* ext = PkgExt(h)) ext->distinctIndex = nullptr;
}
