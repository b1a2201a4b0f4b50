// The VML state: set-up, tear-down, setters, count and id queries, and the
// save points of the frame stack.
#include <cstring>
#include <new>

#include "heap.h"
#include "vml_internal.h"

uint16_t VMLSelectPart(uint16_t index, VMLState* state) {
  if (!state || index == kVMLNoIndex || index >= state->entryCount) return kFutBadArgument;
  state->currentCache = index;
  state->currentEntry = static_cast<VMLFileEntry*>(state->entries.pointer) + index;
  return 0;
}

VMLShapeEntry* VMLShapeAt(uint32_t index, VMLState* state) {
  VMLFileEntry* e = state ? state->currentEntry : nullptr;
  if (!e || index >= e->shapeCount) return nullptr;
  return static_cast<VMLShapeEntry*>(e->shapes.pointer) + index;
}

FUT_EXPORT uint16_t VMLInitImp(VMLHandle* handle, VMLDrawInfo* drawInfo, uint16_t hostKind,
                               const HostFunctionTable* table, void* context1, void* context2) {
  if (!handle || !drawInfo) return kFutBadArgument;
  handle->drawingRecord = nullptr;
  handle->leftPercent = 0;
  handle->topPercent = 0;
  handle->flags = 0;

  FUTBlock self = {nullptr, nullptr};
  const uint32_t s = FUTAllocImp(&self.handle, &self.pointer, sizeof(VMLState));
  if (FutStatusWord(s) != 0) return FutStatusWord(s);
  VMLState* state = static_cast<VMLState*>(self.pointer);
  std::memset(state, 0, sizeof *state);
  if (table) std::memcpy(&state->host, table, sizeof state->host);
  state->host.context1 = context1;
  state->host.context2 = context2;
  state->self = self;
  state->handle = handle;
  state->drawInfo = drawInfo;
  state->hostKind = hostKind;
  state->currentCache = kVMLNoIndex;
  state->currentShape = -1;
  state->locatorId = 0xFFFFFFFFu;
  state->storeVar = kVMLNoIndex;
  FUTInitDynamicStore(&state->store);
  // Without its variable the state still works; save points then answer
  // the store's 15 and restores bring back nothing.
  FUTCreateDynamicVar(&state->store, &state->storeVar);
  std::memset(drawInfo->verticalGrid, 0, sizeof drawInfo->verticalGrid);
  std::memset(drawInfo->horizontalGrid, 0, sizeof drawInfo->horizontalGrid);
  handle->state = state;
  return 0;
}

FUT_EXPORT void VMLDeinit(VMLHandle* handle) {
  VMLState* state = VMLStateOf(handle);
  if (!state) return;
  FUTDeinitDynamicStore(&state->store);
  FUTFreeImp(&state->frames.handle, &state->frames.pointer);
  VMLFileEntry* entries = static_cast<VMLFileEntry*>(state->entries.pointer);
  for (uint16_t i = 0; entries && i < state->entryCount; ++i) VMLFreeFileEntry(&entries[i]);
  if (state->ownsArchive && state->archive && state->archive->Close) {
    state->archive->Close(state->archive);
  }
  state->archive = nullptr;
  FUTFreeImp(&state->entries.handle, &state->entries.pointer);
  FUTFreeImp(&state->points.handle, &state->points.pointer);
  FUTFreeImp(&state->pathText.handle, &state->pathText.pointer);
  FUTFreeImp(&state->pool.handle, &state->pool.pointer);
  FUTBlock self = state->self;
  handle->state = nullptr;
  FUTFreeImp(&self.handle, &self.pointer);
}

FUT_EXPORT void VMLSetEncrypted(VMLHandle* handle, uint32_t encrypted) {
  if (VMLState* s = VMLStateOf(handle)) s->encrypted = encrypted;
}

FUT_EXPORT void VMLSetPackageLocatorId(VMLHandle* handle, uint32_t id) {
  if (VMLState* s = VMLStateOf(handle)) s->locatorId = id;
}

FUT_EXPORT void VMLSetLegacyDocTextInfo(VMLHandle* handle, MSBINLegacyDocTextInfo* info) {
  if (VMLState* s = VMLStateOf(handle)) s->legacyText = info;
}

FUT_EXPORT void VMLSetVerticalGrid(VMLHandle* handle, uint32_t mode, uint32_t a, uint32_t b) {
  if (VMLState* s = VMLStateOf(handle)) {
    s->drawInfo->verticalGrid[0] = mode;
    s->drawInfo->verticalGrid[1] = a;
    s->drawInfo->verticalGrid[2] = b;
  }
}

FUT_EXPORT void VMLSetHorizontalGrid(VMLHandle* handle, uint32_t mode, uint32_t a, uint32_t b) {
  if (VMLState* s = VMLStateOf(handle)) {
    s->drawInfo->horizontalGrid[0] = mode;
    s->drawInfo->horizontalGrid[1] = a;
    s->drawInfo->horizontalGrid[2] = b;
  }
}

FUT_EXPORT uint16_t VMLGetShapeCnt(VMLHandle* handle, uint16_t cacheIndex, uint32_t* count) {
  VMLState* state = VMLStateOf(handle);
  if (!count || VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  *count = state->currentEntry->shapeCount;
  return 0;
}

FUT_EXPORT uint16_t VMLGetControlCnt(VMLHandle* handle, uint16_t cacheIndex, uint32_t* count) {
  VMLState* state = VMLStateOf(handle);
  if (!count || VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  *count = state->currentEntry->controlCount;
  return 0;
}

FUT_EXPORT uint16_t VMLGetControlLocation(VMLHandle* handle, uint16_t cacheIndex,
                                          uint32_t control, uint32_t** from, uint32_t** to) {
  VMLState* state = VMLStateOf(handle);
  if (VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  VMLFileEntry* e = state->currentEntry;
  if (control >= e->controlCount) return kFutBadArgument;
  const uint32_t shape = static_cast<const uint32_t*>(e->controls.pointer)[control];
  VMLShapeEntry* entry = VMLShapeAt(shape, state);
  // The anchor must have been read for this very shape: a flag left over
  // from a shape of another part says nothing about this one.
  if (!entry || !(entry->flags & kVMLShapeCellAnchor)) return kFutNotFound;
  if (from) *from = &entry->anchor[1];
  if (to) *to = &entry->anchor[9];
  return 0;
}

FUT_EXPORT uint16_t VMLGetShapeIds(VMLHandle* handle, uint16_t cacheIndex,
                                   const VMLWString*** ids) {
  VMLState* state = VMLStateOf(handle);
  if (!ids || VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  *ids = nullptr;
  VMLFileEntry* e = state->currentEntry;
  if (e->shapeCount == 0 || !e->idMap) return kFutNotFound;
  try {
    const VMLIdMap* map = static_cast<const VMLIdMap*>(e->idMap);
    // One slot per shape and one more, so that a caller looping by the shape
    // count never reads past the array; slots without a key stay null.
    const size_t slots = static_cast<size_t>(e->shapeCount) + 1;
    const qel::WString** out = new const qel::WString*[slots]();
    size_t n = 0;
    map->ForEach([&](const qel::WString* key, unsigned long) {
      if (n + 1 < slots) out[n++] = key;
    });
    *ids = out;
  } catch (const std::bad_alloc&) {
    return kFutNoMemoryStore;
  }
  return 0;
}

FUT_EXPORT uint16_t VMLSaveData(VMLHandle* handle, uint16_t key) {
  VMLState* state = VMLStateOf(handle);
  if (!state) return kFutBadArgument;
  VMLDrawInfo* info = state->drawInfo;
  // The frames in use, never more than the block holds (the count is the
  // filter's record and may be stale).
  uint32_t frames = 0;
  if (state->frames.pointer) {
    const size_t held = HeapSize(GetProcessHeap(), 0, state->frames.pointer) / sizeof(VMLFrame);
    frames = info->frameCount < held ? info->frameCount : static_cast<uint32_t>(held);
  }
  const uint32_t s = FUTSaveDynamicVar(&state->store, state->storeVar, key, state->frames.pointer,
                                       frames * static_cast<uint32_t>(sizeof(VMLFrame)));
  // A restore brings back a block of exactly the frames in use: the next
  // push must grow it. A count beyond the block is cut to it.
  if (info->frameCount > frames) info->frameCount = static_cast<uint16_t>(frames);
  info->frameCapacity = info->frameCount;
  return FutStatusWord(s);
}

FUT_EXPORT uint16_t VMLRestoreData(VMLHandle* handle, uint16_t key) {
  VMLState* state = VMLStateOf(handle);
  // The frame stack of a running read is not replaced under it.
  if (!state || (state->readingFlags & kVMLReadActive)) return kFutBadArgument;
  VMLDrawInfo* info = state->drawInfo;
  void* copy = state->frames.pointer;
  const uint32_t s = FUTRestoreDynamicVar(&state->store, state->storeVar, key, &copy);
  if (FutStatusWord(s) == kFutBadArgument) return FutStatusWord(s);  // copy untouched
  // The old stack was freed by the restore; the copy (or none) replaces it,
  // its capacity measured from the block itself.
  state->frames.handle = copy;
  state->frames.pointer = copy;
  uint32_t capacity = 0;
  if (copy) {
    const size_t size = HeapSize(GetProcessHeap(), 0, copy);
    const size_t frames = size / sizeof(VMLFrame);
    capacity = frames > kVMLMaxFrames ? static_cast<uint32_t>(kVMLMaxFrames) : static_cast<uint32_t>(frames);
  }
  info->frameCapacity = static_cast<uint16_t>(capacity);
  if (info->frameCount > capacity) info->frameCount = static_cast<uint16_t>(capacity);
  return FutStatusWord(s);
}
