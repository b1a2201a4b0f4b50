// blocks.h: the heap block pair resize behind FUTAllocImp, shared with the
// package's own blocks (library-internal).
#ifndef ZAV_PACKAGE_BLOCKS_H
#define ZAV_PACKAGE_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

// Resizes the block pair (a null handle allocates) with heapFlags
// (HEAP_ZERO_MEMORY zero-fills the new bytes). False when the heap refuses;
// both words then still name the old block.
bool FutResizeBlock(void** handle, void** pointer, size_t size, uint32_t heapFlags);

#endif
