// The dynamic variable store: snapshots in temporary streams, bookkeeping in
// heap blocks.
#include <string.h>

#include "fut_base.h"
#include "fut_dynstore.h"
#include "heap.h"

namespace {

constexpr uint16_t kVarGrowth = 4;
constexpr uint16_t kSnapshotGrowth = 8;
// Arrays are counted in 16 bits: they stop growing at 0xFFFF entries rather
// than wrap. Keys are 16-bit and increase strictly, so a variable never needs
// more than 0xFFFF snapshots.
constexpr uint32_t kMaxEntries = 0xFFFF;

// Allocates or grows a heap array held by a single pointer to `entries`
// elements; on failure the array is kept as it was.
template <class T>
bool GrowArray(T** array, uint32_t entries) {
  void* handle = *array;
  void* pointer = *array;
  if (FutStatusWord(FUTAllocImp(&handle, &pointer, entries * (uint32_t)sizeof(T))) != 0) return false;
  *array = static_cast<T*>(pointer);
  return true;
}

template <class T>
void FreeArray(T* array) {
  void* handle = array;
  void* pointer = array;
  FUTFreeImp(&handle, &pointer);
}

uint16_t NextCapacity(uint16_t capacity, uint16_t growth) {
  uint32_t next = (uint32_t)capacity + growth;
  return (uint16_t)(next > kMaxEntries ? kMaxEntries : next);
}

}  // namespace

FUT_EXPORT uint32_t FUTInitDynamicStore(FUTDynamicStore* store) {
  if (!store) return kFutBadArgument;
  store->variables = nullptr;
  store->count = 0;
  store->capacity = 0;
  return kFutOk;
}

FUT_EXPORT uint32_t FUTCreateDynamicVar(FUTDynamicStore* store, uint16_t* index) {
  if (index) *index = 0xFFFF;
  if (!store || !index) return kFutBadArgument;
  if (store->count == store->capacity) {
    if (store->capacity == kMaxEntries) return kFutNoMemoryStore;
    uint16_t capacity = NextCapacity(store->capacity, kVarGrowth);
    if (!GrowArray(&store->variables, capacity)) return kFutNoMemoryStore;
    store->capacity = capacity;
  }
  *index = store->count;
  FUTDynamicVar* var = &store->variables[store->count];
  memset(var, 0, sizeof *var);
  uint32_t st = IOCreate(&var->stream, kIOTypeTemp, "IOC", 7);
  if (FutStatusWord(st) != 0) {
    var->stream = nullptr;
    return FutStatusWord(st);
  }
  if (!var->stream) return kFutTempStream;
  ++store->count;
  return kFutOk;
}

FUT_EXPORT uint32_t FUTSaveDynamicVar(FUTDynamicStore* store, uint16_t index, uint16_t key,
                                      const void* data, uint32_t size) {
  if (size == 0) return kFutOk;
  if (!store || !data || !store->variables || index >= store->count) return kFutBadArgument;
  FUTDynamicVar* var = &store->variables[index];
  if (key <= var->lastKey) return kFutOk;
  if (!var->snapshots || var->count == var->capacity) {
    if (var->snapshots && var->capacity == kMaxEntries) return kFutNoMemoryStore;
    uint16_t capacity = var->snapshots ? NextCapacity(var->capacity, kSnapshotGrowth) : kSnapshotGrowth;
    if (!GrowArray(&var->snapshots, capacity)) return kFutNoMemoryStore;
    var->capacity = capacity;
  }
  FUTDynamicSnapshot* entry = &var->snapshots[var->count];
  memset(entry, 0, sizeof *entry);
  HIOFILE s = var->stream;
  uint32_t st = s->Seek(s, kIOSeekEnd, 0);
  if (FutStatusWord(st) != 0) return FutStatusWord(st);
  uint64_t position = 0;
  st = s->Tell(s, &position);
  if (FutStatusWord(st) != 0) return FutStatusWord(st);
  // Offsets are 32-bit: a snapshot that would end past 4 GB cannot be kept.
  if (position > 0xFFFFFFFFu || size > 0xFFFFFFFFu - position) return kFutNoMemoryStore;
  entry->offset = (uint32_t)position;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (entry->size < size) {
    uint32_t left = size - entry->size;
    uint32_t wrote = 0;
    st = s->Write(s, bytes + entry->size, left, &wrote);
    if (FutStatusWord(st) != 0) return FutStatusWord(st);
    // A stream that takes nothing would never let the loop end.
    if (wrote == 0) return kFutTempStream;
    entry->size += wrote > left ? left : wrote;
  }
  entry->key = key;
  var->lastKey = key;
  ++var->count;
  return kFutOk;
}

FUT_EXPORT uint32_t FUTRestoreDynamicVar(FUTDynamicStore* store, uint16_t index, uint16_t key,
                                         void** copy) {
  if (!store || !copy || index >= store->count) return kFutBadArgument;
  if (*copy) {
    HeapFree(GetProcessHeap(), 0, *copy);
    *copy = nullptr;
  }
  if (!store->variables) return kFutNoVarTable;
  FUTDynamicVar* var = &store->variables[index];
  if (key > var->lastKey || var->count == 0 || !var->snapshots) return kFutOk;
  for (uint32_t i = 0; i < var->count; ++i) {
    const FUTDynamicSnapshot& snap = var->snapshots[i];
    if (snap.key > key) break;
    if (snap.key != key) continue;
    uint8_t* block = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, snap.size ? snap.size : 1));
    if (!block) return kFutOk;
    HIOFILE s = var->stream;
    bool ok = FutStatusWord(s->Seek(s, kIOSeekStart, (int64_t)snap.offset)) == 0;
    uint32_t have = 0;
    while (ok && have < snap.size) {
      uint32_t got = 0;
      uint32_t left = snap.size - have;
      ok = FutStatusWord(s->Read(s, block + have, left, &got)) == 0;
      // Nothing delivered: the snapshot cannot be read whole.
      if (got == 0) ok = false;
      have += got > left ? left : got;
    }
    if (ok) {
      *copy = block;
    } else {
      HeapFree(GetProcessHeap(), 0, block);
    }
    break;
  }
  return kFutOk;
}

FUT_EXPORT void FUTDeinitDynamicStore(FUTDynamicStore* store) {
  if (!store || !store->variables) return;
  for (uint32_t i = 0; i < store->count; ++i) {
    FUTDynamicVar* var = &store->variables[i];
    if (var->stream) var->stream->Close(var->stream);
    FreeArray(var->snapshots);
  }
  // The store's own fields stay as they are, as the interface says.
  FreeArray(store->variables);
}
