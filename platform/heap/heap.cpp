// The process heap stand-in over the malloc family, with a test seam that
// makes a chosen allocation fail. The seam's counters are the one piece of
// process-wide state, and exist for tests only.
#include "heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Each block carries its usable size in front of it so that a zero-filling
// reallocation knows how many bytes are new.
struct alignas(16) BlockHeader {
  size_t size;
};

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_failAt{0};
std::atomic<bool> g_failFrom{false};
std::atomic<int64_t> g_live{0};
std::atomic<bool> g_move{false};
int g_heapToken;

bool ShouldFail() {
  uint64_t n = ++g_count;
  uint64_t at = g_failAt.load();
  if (at == 0) return false;
  return g_failFrom.load() ? n >= at : n == at;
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
  ++g_live;
  return h + 1;
}

void* HeapReAlloc(HANDLE heap, uint32_t flags, void* mem, size_t size) {
  if (!mem) return HeapAlloc(heap, flags, size);
  if (ShouldFail()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  BlockHeader* old = HeaderOf(mem);
  size_t oldSize = old->size;
  void* raw = nullptr;
  if (g_move.load()) {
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

int HeapFree(HANDLE, uint32_t, void* mem) {
  if (mem) {
    std::free(HeaderOf(mem));
    --g_live;
  }
  return 1;
}

void HeapTestFailAt(uint64_t n) {
  g_failFrom = false;
  g_count = 0;
  g_failAt = n;
}

void HeapTestFailFrom(uint64_t n) {
  g_failFrom = true;
  g_count = 0;
  g_failAt = n;
}

int64_t HeapTestLive(void) { return g_live.load(); }
void HeapTestMoveReallocs(int on) { g_move = on != 0; }
uint64_t HeapTestCount(void) { return g_count.load(); }

}  // extern "C"
