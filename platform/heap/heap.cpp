// The process heap stand-in over the malloc family, with a test seam that
// makes a chosen allocation fail. The seam and its counters are per thread:
// many threads may allocate at once without sharing a written word, and a
// failure armed by one thread strikes only that thread's allocations.
#include "heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each block carries its usable size in front of it so that a zero-filling
// reallocation knows how many bytes are new.
struct alignas(16) BlockHeader {
  size_t size;
};

struct Seam {
  uint64_t count = 0;   // allocations and reallocations attempted
  uint64_t failAt = 0;  // 0: none fails
  bool failFrom = false;
  bool move = false;    // every reallocation moves the block
  int64_t live = 0;     // blocks allocated and not yet freed
};
// Initial-exec: the library is linked in, never opened later, so the seam
// sits in the static TLS block and each call reaches it without a lookup.
__attribute__((tls_model("initial-exec"))) thread_local Seam t_seam;
int g_heapToken;  // what GetProcessHeap answers; never written

bool ShouldFail() {
  const uint64_t n = ++t_seam.count;
  const uint64_t at = t_seam.failAt;
  if (at == 0) return false;
  return t_seam.failFrom ? n >= at : n == at;
}

BlockHeader* HeaderOf(void* mem) { return static_cast<BlockHeader*>(mem) - 1; }

}  // namespace

extern "C" {

HANDLE GetProcessHeap(void) { return &g_heapToken; }

void* HeapAlloc(HANDLE, uint32_t flags, size_t size) {
  if (ShouldFail()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* raw = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, sizeof(BlockHeader) + size)
                                        : std::malloc(sizeof(BlockHeader) + size);
  if (!raw) return nullptr;
  auto* h = static_cast<BlockHeader*>(raw);
  h->size = size;
  ++t_seam.live;
  return h + 1;
}

void* HeapReAlloc(HANDLE heap, uint32_t flags, void* mem, size_t size) {
  if (!mem) return HeapAlloc(heap, flags, size);
  if (ShouldFail()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  BlockHeader* old = HeaderOf(mem);
  size_t oldSize = old->size;
  void* raw = nullptr;
  if (t_seam.move) {
    raw = std::malloc(sizeof(BlockHeader) + size);
    if (!raw) return nullptr;
    std::memcpy(static_cast<BlockHeader*>(raw) + 1, mem, oldSize < size ? oldSize : size);
    std::memset(mem, 0xA5, oldSize);
    std::free(old);
  } else {
    raw = std::realloc(old, sizeof(BlockHeader) + size);
  }
  if (!raw) return nullptr;
  auto* h = static_cast<BlockHeader*>(raw);
  h->size = size;
  if ((flags & HEAP_ZERO_MEMORY) && size > oldSize)
    std::memset(reinterpret_cast<char*>(h + 1) + oldSize, 0, size - oldSize);
  return h + 1;
}

size_t HeapSize(HANDLE, uint32_t, const void* mem) {
  if (!mem) return static_cast<size_t>(-1);
  return (static_cast<const BlockHeader*>(mem) - 1)->size;
}

int HeapFree(HANDLE, uint32_t, void* mem) {
  if (mem) {
    std::free(HeaderOf(mem));
    --t_seam.live;
  }
  return 1;
}

void HeapTestFailAt(uint64_t n) {
  t_seam.failFrom = false;
  t_seam.count = 0;
  t_seam.failAt = n;
}

void HeapTestFailFrom(uint64_t n) {
  t_seam.failFrom = true;
  t_seam.count = 0;
  t_seam.failAt = n;
}

int64_t HeapTestLive(void) { return t_seam.live; }
void HeapTestMoveReallocs(int on) { t_seam.move = on != 0; }
uint64_t HeapTestCount(void) { return t_seam.count; }

}  // extern "C"
