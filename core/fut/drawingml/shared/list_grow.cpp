// Growth of the record lists and the small helpers the destroyers share.

#include "drawingml/shared/list_grow.h"

#include <string.h>

#include "heap.h"

namespace {

// Room for one more entry at the end of the list; null on failure (the list
// as it was).
char* AppendRoom(Oa12List* list, size_t entrySize) {
  const int32_t count = list->block ? list->count : 0;
  if (count < 0 || count == INT32_MAX) return nullptr;
  void* grown = Oa12GrowBlock(list->block, static_cast<size_t>(count) + 1, entrySize);
  if (!grown) return nullptr;
  list->block = grown;
  list->items = grown;
  list->count = count + 1;
  return static_cast<char*>(grown) + static_cast<size_t>(count) * entrySize;
}

// How many times its entries a full block grows to. Every move copies the
// whole block, so a list of large records (a shape is about 4 KB) that
// doubled through 16 and 32 entries copied each record about twice: past
// eight entries it grows four-fold, as long as the grown block stays within
// a megabyte.
size_t GrowthFactor(size_t held, size_t entrySize) {
  const size_t kLargeEntry = 1024, kFourFoldBytes = size_t(1) << 20;
  return entrySize >= kLargeEntry && held >= 8 && held <= kFourFoldBytes / 4 / entrySize ? 4 : 2;
}

}  // namespace

uint16_t Oa12ListAppend(Oa12List* list, size_t entrySize, uint16_t failStatus, void** entry) {
  if (entry) *entry = nullptr;
  if (!list || !entry || entrySize == 0) return kFutBadArgument;
  char* last = AppendRoom(list, entrySize);
  if (!last) return failStatus;
  memset(last, 0, entrySize);
  *entry = last;
  return 0;
}

uint16_t Oa12ListAppendCopy(Oa12List* list, size_t entrySize, uint16_t failStatus, const void* from) {
  if (!list || !from || entrySize == 0) return kFutBadArgument;
  char* last = AppendRoom(list, entrySize);
  if (!last) return failStatus;
  memcpy(last, from, entrySize);
  return 0;
}

void* Oa12GrowBlock(void* block, size_t wanted, size_t entrySize) {
  if (entrySize == 0 || wanted > SIZE_MAX / entrySize) return nullptr;
  const size_t room = block ? HeapSize(GetProcessHeap(), 0, block) : 0;
  if (block && room != static_cast<size_t>(-1) && room >= wanted * entrySize) return block;
  const size_t held = (block && room != static_cast<size_t>(-1)) ? room / entrySize : 0;
  size_t entries = wanted;
  const size_t factor = GrowthFactor(held, entrySize);
  if (held <= SIZE_MAX / factor / entrySize && held * factor > entries) entries = held * factor;
  const size_t bytes = entries * entrySize;
  return block ? HeapReAlloc(GetProcessHeap(), 0, block, bytes) : HeapAlloc(GetProcessHeap(), 0, bytes);
}

void Oa12HeapFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void Oa12DestroyHyperlink(Oa12Hyperlink* link) {
  if (!link) return;
  Oa12HeapFree(link->block);
  memset(link, 0, sizeof *link);
}

void Oa12DestroyArray(Oa12List* list) {
  if (!list) return;
  Oa12HeapFree(list->block);
  list->count = 0;
  list->block = nullptr;
  list->items = nullptr;
}

void Oa12DestroyList(Oa12List* list) {
  if (!list) return;
  Oa12DestroyArray(list);
  list->word = 0;
}
