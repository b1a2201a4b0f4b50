/* heap.h: the process heap stand-in. The library takes all its dynamic
 * memory of this heap, directly or as FUT blocks. */
#ifndef ZAV_HEAP_H
#define ZAV_HEAP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HEAP_API __attribute__((visibility("default")))

typedef void* HANDLE;

/* HeapAlloc/HeapReAlloc flag: zero-fill the new bytes. */
#define HEAP_ZERO_MEMORY 0x00000008u

HEAP_API HANDLE GetProcessHeap(void);
HEAP_API void* HeapAlloc(HANDLE heap, uint32_t flags, size_t size);
/* Reallocates mem to size bytes, contents kept up to the smaller size. A
 * size of 0 gives a valid block of no usable bytes (never frees mem). On
 * failure answers NULL and mem is untouched. */
HEAP_API void* HeapReAlloc(HANDLE heap, uint32_t flags, void* mem, size_t size);
/* The usable size of mem as last allocated or reallocated; (size_t)-1 for
 * NULL. */
HEAP_API size_t HeapSize(HANDLE heap, uint32_t flags, const void* mem);
/* Frees mem (NULL allowed); answers non-zero. */
HEAP_API int HeapFree(HANDLE heap, uint32_t flags, void* mem);

/* Test seam, kept per thread: each call sees and arms only the calling
 * thread's allocations. HeapTestFailAt(n): the n-th allocation or
 * reallocation from now (1-based) fails, 0 turns it off. HeapTestFailFrom(n):
 * the n-th and every later one fail. HeapTestLive(): the blocks this thread
 * allocated less the blocks it freed.
 * HeapTestCount(): allocations and reallocations attempted so far. */
HEAP_API void HeapTestFailAt(uint64_t n);
HEAP_API void HeapTestFailFrom(uint64_t n);
HEAP_API int64_t HeapTestLive(void);
HEAP_API uint64_t HeapTestCount(void);
/* HeapTestMoveReallocs(1): every reallocation from now moves the block and
 * fills the old bytes with 0xA5 before freeing them, so that a pointer kept
 * into a block that grew reads garbage (and sanitizers see the use after
 * free); 0 turns it off. */
HEAP_API void HeapTestMoveReallocs(int on);

#ifdef __cplusplus
}
#endif

#endif
