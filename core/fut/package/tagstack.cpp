// tagstack.cpp: the element stack of the element-driven readers and the
// skip of a whole element.
#include "o12tagstack.h"

#include <string.h>

#include "heap.h"

extern "C" {

// Keeps a growable stack of open elements and uses it to check that end tags match their start
// tags. An index of -1 means empty, so a reset has to come before the first push; it leaves the
// block and its capacity in place for reuse. Skipping an element reads tags, pushes starts and
// pops ends until the stack is shallower than on entry. The caller must therefore have pushed the
// start tag of the element to be skipped.
FUT_EXPORT void O12TagStackReset(O12TagStack* stack) {
  if (stack) stack->top = -1;
}

FUT_EXPORT uint32_t O12TagStackPush(const O12TagRecord* tag, O12TagStack* stack) {
  if (!tag || !stack) return kFutNullArgument;
  int32_t top = stack->top + 1;
  if (top < 0) return kFutBadArgument;  // a record that was never reset
  if (top >= stack->capacity) {
    // Tested before the addition below, so that the new capacity cannot overflow int32_t.
    if (stack->capacity > INT32_MAX / 16 - kO12TagStackGrowth) return kFutNoMemoryStack;
    int32_t cap = stack->capacity + kO12TagStackGrowth;
    if (cap <= top) cap = top + 1;
    void* block = HeapReAlloc(GetProcessHeap(), 0, stack->block,
                              static_cast<size_t>(cap) * sizeof(O12TagRecord));
    // A failed HeapReAlloc leaves the old block valid, so the record is changed only after this
    // test.
    if (!block) return kFutNoMemoryStack;
    stack->block = block;
    stack->entries = static_cast<O12TagRecord*>(block);
    stack->capacity = cap;
  }
  stack->entries[top] = *tag;
  stack->top = top;
  return kFutOk;
}

FUT_EXPORT uint32_t O12TagStackPop(const O12TagRecord* tag, O12TagStack* stack) {
  if (!tag || !stack) return kFutNullArgument;
  if (stack->top < 0 || !stack->entries || stack->top >= stack->capacity) return kFutBadArgument;
  const O12TagRecord& e = stack->entries[stack->top];
  // A mismatched end tag leaves the stack as it was.
  if (e.identity != tag->identity || e.id != tag->id) return kFutMalformed;
  --stack->top;
  return kFutOk;
}

FUT_EXPORT void O12DestroyTagStack(O12TagStack* stack) {
  if (stack && stack->block) HeapFree(GetProcessHeap(), 0, stack->block);
}

FUT_EXPORT uint32_t O12SkipTag(UTXMLREADER* reader, O12TagStack* stack) {
  if (!reader || !stack) return kFutNullArgument;
  const int32_t t0 = stack->top;
  for (;;) {
    O12TagRecord tag{};
    uint32_t s = UTXMLReadNextTag(reader, &tag, nullptr);
    uint16_t w = FutStatusWord(s);
    if (w == kFutXmlText) continue;
    if (w != kFutOk && w != kFutXmlTag) return s;
    if (!(tag.flags & kO12TagEnd)) {
      uint32_t p = O12TagStackPush(&tag, stack);
      if (p) return p;
      continue;
    }
    uint32_t p = O12TagStackPop(&tag, stack);
    if (p) return p;
    // Entered with top 2, a child moves it to 3 and back to 2, and the loop goes on; the element's
    // own end tag gives 1 and ends it.
    if (stack->top < t0) return kFutOk;
  }
}

FUT_EXPORT uint32_t O12SkipTagReturningExtents(UTXMLREADER* reader, O12TagStack* stack,
                                               uint32_t* before, uint32_t* after) {
  if (before && reader) *before = UTXMLGetPosition(reader);
  uint32_t s = O12SkipTag(reader, stack);
  if (after && reader) *after = UTXMLGetPosition(reader);
  return s;
}

}  // extern "C"
