// Heap blocks: allocation, growth and release of FUTBlock pairs on the
// process heap.
#include "fut_base.h"
#include "heap.h"

namespace {
constexpr uint32_t kBlockNullArgument = 0xFFFFFFFEu;
constexpr uint32_t kBlockNoMemory = 0xFFFFFFFDu;
}  // namespace

extern "C" {

uint32_t FUTAllocImp(void** handle, void** pointer, uint32_t size) {
  if (!handle || !pointer) return kBlockNullArgument;
  // The heap gives a valid block for size 0 on both paths (a reallocation to
  // 0 never frees), so the pair always names a live block on success.
  void* block = *handle ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, *handle, size)
                        : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
  if (!block) return kBlockNoMemory;  // both words still name the old block
  *handle = block;
  *pointer = block;
  return 0;
}

void FUTFreeImp(void** handle, void** pointer) {
  if (handle && *handle) {
    HeapFree(GetProcessHeap(), 0, *handle);
    *handle = nullptr;
  }
  if (pointer && *pointer) *pointer = nullptr;
}

}  // extern "C"
