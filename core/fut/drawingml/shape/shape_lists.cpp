// The append operations of the shape, group, adjust and path lists.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "heap.h"
#include "oa12shape.h"

uint16_t Oa12AddShape(Oa12List* list, const Oa12Shape* shape) {
  return Oa12ListAppendCopy(list, sizeof(Oa12Shape), kFutNoMemoryList, shape);
}

uint16_t Oa12AddGroup(Oa12List* list) {
  void* entry = nullptr;
  return Oa12ListAppend(list, sizeof(Oa12Group), kFutNoMemoryList, &entry);
}

uint16_t Oa12AddAdjust(Oa12List* list) {
  void* entry = nullptr;
  return Oa12ListAppend(list, sizeof(Oa12Adjust), kFutNoMemoryStack, &entry);
}

uint16_t Oa12AddCommand(Oa12List* list) {
  void* entry = nullptr;
  return Oa12ListAppend(list, sizeof(Oa12PathCommand), kFutNoMemoryStack, &entry);
}

// The point list keeps its capacity in the list's second word and grows by
// ten points whenever the count reaches it. A list without a block has no
// capacity, whatever the word says (Oa12DestroyArray leaves the word).
uint16_t Oa12AddPoint(Oa12List* list) {
  if (!list) return kFutBadArgument;
  const int32_t count = list->block ? list->count : 0;
  const uint32_t capacity = list->block ? list->word : 0;
  if (count < 0 || count == INT32_MAX) return kFutNoMemoryStack;
  if (static_cast<uint32_t>(count) >= capacity) {
    const uint64_t base = capacity > static_cast<uint32_t>(count) ? capacity : count;
    const uint64_t grown = base + 10;
    if (grown > INT32_MAX) return kFutNoMemoryStack;
    const size_t bytes = static_cast<size_t>(grown) * sizeof(Oa12PathPoint);
    void* block = list->block ? HeapReAlloc(GetProcessHeap(), 0, list->block, bytes)
                              : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block) return kFutNoMemoryStack;
    list->block = block;
    list->items = block;
    list->word = static_cast<uint32_t>(grown);
  }
  memset(OA12_LIST_AT(list, Oa12PathPoint, count), 0, sizeof(Oa12PathPoint));
  list->count = count + 1;
  return 0;
}
