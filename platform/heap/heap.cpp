// The process heap stand-in over the malloc family, with a test seam that
// makes a chosen allocation fail. The seam and its counters are per thread:
// many threads may allocate at once without sharing a written word, and a
// failure armed by one thread strikes only that thread's allocations.
//
// Small blocks have a front end: each thread keeps the small blocks it frees
// in lists by size class, last freed first out, and hands them to its next
// allocations of that class. A slide's shapes free tens of blocks of each of
// a few sizes and the next slide asks for the same sizes again; malloc's own
// per-thread cache holds only a few of each and sends the rest through its
// slow path. The lists are bounded per class (so a thread keeps at most
// about 310 KB) and given back to malloc when the thread ends. A block freed
// on another thread than its own simply joins the freeing thread's lists:
// every block is one malloc block of its class's full room, so any thread
// may keep it or free it. Under AddressSanitizer and ThreadSanitizer the front end is
// left out, so that the sanitizers see every allocation and free.
#include "heap.h"

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZAV_HEAP_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZAV_HEAP_CACHE 0
#endif
#endif
#ifndef ZAV_HEAP_CACHE
#define ZAV_HEAP_CACHE 1
#endif

namespace {

// Each block carries its usable size in front of it so that a zero-filling
// reallocation knows how many bytes are new, and its size class (the room it
// really has), or kNoClass for a block taken straight from malloc.
struct alignas(16) BlockHeader {
  size_t size;
  uint32_t cls;
};

constexpr uint32_t kNoClass = UINT32_MAX;

// Size classes: steps of 16 bytes up to 256, then eight a doubling up to
// 1 KB, and one more of 1,152 bytes. Every block is rounded up to its class's
// room, so the steps are fine (with four a doubling, a large table's cells
// took memory enough to show in its walks). The last class holds the blocks
// just above 1 KB that every part asks for (an XML reader's namespace block,
// a one-paragraph text body), which malloc's own cache leaves to its slow
// path. Larger blocks go straight to malloc: kept, they would pin memory
// beside the large lists that grow in place (a diagram's point list copied
// itself more often when classes went up to 16 KB).
constexpr size_t kFineLimit = 256;
constexpr uint32_t kFineClasses = kFineLimit / 16;
constexpr size_t kMaxCached = 1152;
constexpr uint32_t kClasses = kFineClasses + 8 * 2 + 1;  // 256 B ... 1 KB: two doublings, then 1,152
// A class keeps at most kClassBlocks blocks and kClassBytes of room (one
// block at least), which bounds what a thread keeps in all (threadBytes
// below).
constexpr uint32_t kClassBlocks = 32;
constexpr size_t kClassBytes = 16384;

constexpr uint32_t ClassOf(size_t size) {
  if (size <= kFineLimit) return size ? static_cast<uint32_t>((size - 1) >> 4) : 0;
  const size_t m = size - 1;                                    // 256 .. 1151
  const int top = 63 - __builtin_clzll(m);                      // 8 .. 10
  const uint32_t eighth = static_cast<uint32_t>(m >> (top - 3)) & 7;
  return kFineClasses + static_cast<uint32_t>(top - 8) * 8 + eighth;
}

constexpr size_t RoomOf(uint32_t cls) {
  if (cls < kFineClasses) return (cls + 1) * 16;
  const uint32_t c = cls - kFineClasses;
  const size_t base = kFineLimit << (c / 8);
  return base + (c % 8 + 1) * (base / 8);
}

constexpr uint32_t KeepOf(uint32_t cls) {
  const size_t n = kClassBytes / RoomOf(cls);
  return n < 1 ? 1 : n > kClassBlocks ? kClassBlocks : static_cast<uint32_t>(n);
}

// Each class's room and the most blocks it keeps, looked up on every call.
struct ClassTable {
  uint32_t room[kClasses];
  uint32_t keep[kClasses];
  size_t threadBytes;  // the most room a thread keeps in all
};
constexpr ClassTable MakeClassTable() {
  ClassTable t{};
  for (uint32_t c = 0; c < kClasses; ++c) {
    t.room[c] = static_cast<uint32_t>(RoomOf(c));
    t.keep[c] = KeepOf(c);
    t.threadBytes += t.room[c] * t.keep[c];
  }
  return t;
}
constexpr ClassTable kClassTable = MakeClassTable();
static_assert(kClassTable.threadBytes == 317248);
static_assert(RoomOf(kClasses - 1) == kMaxCached && ClassOf(kMaxCached) == kClasses - 1);

struct FreeBlock {
  FreeBlock* next;
};

struct Seam {
  uint64_t count = 0;   // allocations and reallocations attempted
  uint64_t failAt = 0;  // 0: none fails
  bool failFrom = false;
  bool move = false;    // every reallocation moves the block
  int64_t live = 0;     // blocks allocated and not yet freed
};

// The thread's lists of freed blocks. Plain data, so that it can sit in the
// static TLS block beside the seam; Releaser gives the blocks back.
struct Cache {
  FreeBlock* head[kClasses] = {};
  uint16_t count[kClasses] = {};
  bool registered = false;  // the thread's Releaser is set up
  bool closed = false;      // the thread is ending: keep no more blocks
};

// Initial-exec: the library is linked in, never opened later, so the seam
// and the cache sit in the static TLS block and each call reaches them
// without a lookup.
__attribute__((tls_model("initial-exec"))) thread_local Seam t_seam;
__attribute__((tls_model("initial-exec"))) thread_local Cache t_cache;
int g_heapToken;  // what GetProcessHeap answers; never written

// Frees the thread's kept blocks when the thread ends. Touched once per
// thread, on the first block kept, so that only that call pays for the
// dynamic initialisation check.
struct Releaser {
  bool armed = false;  // written once, to construct it
  Releaser() { t_cache.registered = true; }
  ~Releaser() {
    Cache& c = t_cache;
    c.closed = true;
    for (uint32_t i = 0; i < kClasses; ++i) {
      for (FreeBlock* b = c.head[i]; b;) {
        FreeBlock* next = b->next;
        std::free(reinterpret_cast<BlockHeader*>(b) - 1);
        b = next;
      }
      c.head[i] = nullptr;
      c.count[i] = 0;
    }
  }
};
thread_local Releaser t_releaser;

bool ShouldFail() {
  const uint64_t n = ++t_seam.count;
  const uint64_t at = t_seam.failAt;
  if (at == 0) return false;
  return t_seam.failFrom ? n >= at : n == at;
}

BlockHeader* HeaderOf(void* mem) { return static_cast<BlockHeader*>(mem) - 1; }

// A block with room for size bytes, its header's size not yet set; a kept
// block of its class when there is one. zero: a block from malloc comes
// zero-filled (large ones only; the caller clears the others).
BlockHeader* Obtain(size_t size, bool zero = false) {
  if (ZAV_HEAP_CACHE && size <= kMaxCached) {
    const uint32_t cls = ClassOf(size);
    Cache& c = t_cache;
    if (FreeBlock* b = c.head[cls]) {
      c.head[cls] = b->next;
      --c.count[cls];
      return reinterpret_cast<BlockHeader*>(b) - 1;
    }
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + kClassTable.room[cls]));
    if (h) h->cls = cls;
    return h;
  }
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* h = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + size)
                                           : std::malloc(sizeof(BlockHeader) + size));
  if (h) h->cls = kNoClass;
  return h;
}

// Keeps a freed block for its class when the bounds allow, else frees it.
void Release(BlockHeader* h) {
  const uint32_t cls = h->cls;
  if (ZAV_HEAP_CACHE && cls != kNoClass) {
    Cache& c = t_cache;
    if (!c.closed && c.count[cls] < kClassTable.keep[cls]) {
      if (!c.registered) t_releaser.armed = true;
      auto* b = reinterpret_cast<FreeBlock*>(h + 1);
      b->next = c.head[cls];
      c.head[cls] = b;
      ++c.count[cls];
      return;
    }
  }
  std::free(h);
}

}  // namespace

extern "C" {

HANDLE GetProcessHeap(void) { return &g_heapToken; }

void* HeapAlloc(HANDLE, uint32_t flags, size_t size) {
  if (ShouldFail()) return nullptr;
  const bool zero = (flags & HEAP_ZERO_MEMORY) != 0;
  BlockHeader* h = Obtain(size, zero);
  if (!h) return nullptr;
  h->size = size;
  if (zero && h->cls != kNoClass) std::memset(h + 1, 0, size);
  ++t_seam.live;
  return h + 1;
}

void* HeapReAlloc(HANDLE heap, uint32_t flags, void* mem, size_t size) {
  if (!mem) return HeapAlloc(heap, flags, size);
  if (ShouldFail()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  BlockHeader* old = HeaderOf(mem);
  const size_t oldSize = old->size;
  BlockHeader* h = nullptr;
  if (t_seam.move) {
    h = Obtain(size);
    if (!h) return nullptr;
    std::memcpy(h + 1, mem, oldSize < size ? oldSize : size);
    std::memset(mem, 0xA5, oldSize);
    Release(old);
  } else if (old->cls == kNoClass) {
    h = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
    if (!h) return nullptr;
  } else if (size <= kClassTable.room[old->cls]) {
    h = old;
  } else {
    h = Obtain(size);
    if (!h) return nullptr;
    std::memcpy(h + 1, mem, oldSize);
    Release(old);
  }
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
    Release(HeaderOf(mem));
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
