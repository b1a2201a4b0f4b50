// Heap blocks: allocation, growth and release of FUTBlock pairs on the
// process heap.
#include "blocks.h"

#include "fut_base.h"
#include "heap.h"

namespace {
constexpr uint32_t kBlockNullArgument = 0xFFFFFFFEu;
constexpr uint32_t kBlockNoMemory = 0xFFFFFFFDu;
}  // namespace

bool FutResizeBlock(void** handle, void** pointer, size_t size, uint32_t heapFlags) {
  void* block = *handle ? HeapReAlloc(GetProcessHeap(), heapFlags, *handle, size)
                        : HeapAlloc(GetProcessHeap(), heapFlags, size);
  if (!block) return false;
  *handle = block;
  *pointer = block;
  return true;
}

extern "C" {

uint32_t FUTAllocImp(void** handle, void** pointer, uint32_t size) {
  if (!handle || !pointer) return kBlockNullArgument;
  // The heap gives a valid block for size 0 on both paths (a reallocation to
  // 0 never frees), so the pair always names a live block on success.
  return FutResizeBlock(handle, pointer, size, HEAP_ZERO_MEMORY) ? 0 : kBlockNoMemory;
}

void FUTFreeImp(void** handle, void** pointer) {
  if (handle && *handle) {
    HeapFree(GetProcessHeap(), 0, *handle);
    *handle = nullptr;
  }
  if (pointer && *pointer) *pointer = nullptr;
}

}  // extern "C"
