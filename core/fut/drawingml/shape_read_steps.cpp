// The reading loop and the attribute helpers of the shape readers.

#include "drawingml/shape_read_steps.h"

#include <string.h>

#include "fut_base.h"
#include "heap.h"
#include "o12tagstack.h"

// Drives the shape readers over the XML: the loop object remembers the depth of its element on the
// shared tag stack, and Next pushes and pops tags until that element closes. It must therefore be
// built while the element's start tag is still on top. The attribute helpers work on the current
// start tag, so a reader calls them before it moves the loop on.
Oa12ShapeLoop::Oa12ShapeLoop(UTXMLREADER* reader, Oa12State* state)
    : reader_(reader), state_(state), entryTop_(state->tagStack.top), tag_{} {
  if (entryTop_ >= 0 && state->tagStack.entries) {
    ownGroup_ = state->tagStack.entries[entryTop_].group;
    ownId_ = state->tagStack.entries[entryTop_].id;
  } else {
    ownGroup_ = kOa12GroupMain;
    ownId_ = 0;
  }
}

// Every start tag is pushed and every end tag popped, so the depth of the stack alone tells whose
// end was met.
Oa12ShapeLoop::Step Oa12ShapeLoop::Next() {
  for (;;) {
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader_, &tag_, nullptr));
    // Text between tags carries nothing for these readers; any status other than success, text or
    // a tag ends the loop as a failure.
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return Fail(s);
    if (!(tag_.flags & kO12TagEnd)) {
      const uint16_t pushed = FutStatusWord(O12TagStackPush(&tag_, &state_->tagStack));
      if (pushed) return Fail(pushed);
      return kStart;
    }
    const uint16_t popped = FutStatusWord(O12TagStackPop(&tag_, &state_->tagStack));
    if (popped) return Fail(popped);
    // With entryTop_ 2, a child is pushed at 3 and its end brings the top back to 2, which is
    // kEnd; the element's own end brings it to 1, which is kDone.
    return state_->tagStack.top < entryTop_ ? kDone : kEnd;
  }
}

bool Oa12ShapeLoop::Skip() {
  const uint16_t s = FutStatusWord(O12SkipTag(reader_, &state_->tagStack));
  if (s) status_ = s;
  return s == 0;
}

bool Oa12GroupIn(uint32_t group, const uint32_t* groups, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (groups[i] == group) return true;
  return false;
}

const char16_t* Oa12ShapeAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                              uint32_t* units) {
  const char16_t* value = nullptr;
  uint32_t length = 0;
  if (UTXMLGetAttribute(reader, group, name, &value, &length) != 0 || !value) return nullptr;
  // The reader's length includes the NUL, and a length of 0 is kept from wrapping around.
  if (units) *units = length > 0 ? length - 1 : 0;
  return value;
}

// When the attribute is absent *value is left alone, so a default set by the caller survives.
bool Oa12ShapeDec(UTXMLREADER* reader, uint32_t group, const char* name, int32_t* value) {
  uint32_t units = 0;
  const char16_t* text = Oa12ShapeAttr(reader, group, name, &units);
  if (!text) return false;
  *value = O12wstrtol(text, units);
  return true;
}

bool Oa12ShapeTextIs(const char16_t* text, const char* ascii) {
  if (!text) text = u"";
  // The text's NUL differs from any remaining ASCII character, so a shorter text ends the
  // comparison before it is overrun.
  for (; *ascii; ++ascii, ++text)
    if (*text != static_cast<unsigned char>(*ascii)) return false;
  return *text == 0;
}

char16_t* Oa12ShapeCopyText(const char16_t* text, uint32_t units) {
  // Refuses lengths whose byte count, with the NUL, would reach 2^31.
  if (units >= 0x7FFFFFFFu / sizeof(char16_t)) return nullptr;
  auto* copy = static_cast<char16_t*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (static_cast<size_t>(units) + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  if (units) memcpy(copy, text, units * sizeof(char16_t));
  copy[units] = 0;
  return copy;
}
