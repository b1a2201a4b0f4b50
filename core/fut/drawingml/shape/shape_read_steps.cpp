// The reading loop and the attribute helpers of the shape readers.

#include "drawingml/shape/shape_read_steps.h"

#include <string.h>

#include "fut_base.h"
#include "heap.h"

// Supplies the steps the shape readers share: skipping a child while keeping a failure in the
// loop's status, walking attributes, and copying text to the heap.
bool Oa12ShapeLoop::Skip() {
  const uint16_t s = Oa12ReadSkip(reader_, state_);
  if (s) status_ = s;
  return s == 0;
}

bool Oa12ShapeNextAttr(UTXMLREADER* reader, uint32_t* group, const char16_t** name,
                       const char16_t** value, uint32_t* length, uint16_t* failure) {
  const uint16_t s =
      FutStatusWord(UTXMLGetNextAttribute(reader, group, name, value, nullptr, length));
  if (s == 0) return true;
  // The ordinary end of the attributes also arrives as a nonzero status, so only a lack of memory
  // is reported, and an earlier failure is kept.
  if (Oa12ReadIsNoMemory(s) && failure && !*failure) *failure = s;
  return false;
}

char16_t* Oa12ShapeCopyText(const char16_t* text, uint32_t units) {
  // Keeps the byte count, NUL included, below 2^31.
  if (units >= 0x7FFFFFFFu / sizeof(char16_t)) return nullptr;
  auto* copy = static_cast<char16_t*>(
      HeapAlloc(GetProcessHeap(), 0, (static_cast<size_t>(units) + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  if (units) memcpy(copy, text, units * sizeof(char16_t));
  copy[units] = 0;
  return copy;
}
