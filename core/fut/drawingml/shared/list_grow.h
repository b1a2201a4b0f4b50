// list_grow.h: growing Oa12Lists one entry at a time on the process heap.
#ifndef ZAV_DRAWINGML_LIST_GROW_H
#define ZAV_DRAWINGML_LIST_GROW_H

#include <stddef.h>
#include <stdint.h>

#include "oa12base.h"

// Appends one zero-filled entry of entrySize bytes and points *entry at it;
// the block's capacity grows geometrically (Oa12GrowBlock), the count by one.
// When the list cannot grow (its size arithmetic would overflow, or the heap
// refuses) it answers failStatus and leaves the list exactly as it was. A
// list without a block counts as empty whatever its count word says.
uint16_t Oa12ListAppend(Oa12List* list, size_t entrySize, uint16_t failStatus, void** entry);
// As Oa12ListAppend, the new entry a copy of entrySize bytes at from (not
// zero-filled first).
uint16_t Oa12ListAppendCopy(Oa12List* list, size_t entrySize, uint16_t failStatus, const void* from);

// Makes room for `wanted` entries of entrySize bytes in a process-heap block
// (NULL: none yet) and answers the block, moved or not; NULL when it cannot
// grow, the old block then untouched. A block that is too small grows to at
// least twice the entries it holds (four times for records of 1 KB or more
// past eight entries, while the grown block stays within a megabyte), so that
// appending one entry at a time costs linear time however the heap
// reallocates. The room is read from the
// block itself, so a block made elsewhere to its exact size is safe too.
void* Oa12GrowBlock(void* block, size_t wanted, size_t entrySize);

// Frees a heap block taken from the process heap (NULL allowed).
void Oa12HeapFree(void* block);

// Frees a hyperlink's target and zeroes the record.
void Oa12DestroyHyperlink(Oa12Hyperlink* link);

#endif
