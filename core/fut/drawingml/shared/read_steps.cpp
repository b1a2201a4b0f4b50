// The element-reading loop step and the attribute helpers of the DrawingML
// readers.

#include "drawingml/shared/read_steps.h"

#include <stddef.h>
#include <string.h>

#include "fut_types.h"
#include "o12tagstack.h"

namespace {

// The pop's test: the identity word and the tag id, the record's first eight
// bytes, compared as one word.
inline bool SameElement(const O12TagRecord& a, const O12TagRecord& b) {
  static_assert(offsetof(O12TagRecord, identity) == 0 && offsetof(O12TagRecord, id) == 4,
                "identity and id lead the record");
  uint64_t x, y;
  memcpy(&x, &a, sizeof x);
  memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

uint16_t Oa12ReadStep(UTXMLREADER* reader, Oa12State* state, int32_t entryTop, O12TagRecord* tag,
                      int* step) {
  for (;;) {
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) [[unlikely]]
      return s;
    // The push and pop that need no growth and meet no mismatch are done
    // here, as the stack's own calls do them; the rest go to those calls.
    O12TagStack& stack = state->tagStack;
    if (!(tag->flags & kO12TagEnd)) {
      const int32_t top = stack.top + 1;
      if (top >= 0 && top < stack.capacity) [[likely]] {
        stack.entries[top] = *tag;
        stack.top = top;
      } else {
        const uint16_t pushed = FutStatusWord(O12TagStackPush(tag, &stack));
        if (pushed) return pushed;
      }
      *step = kOa12ReadStart;
      return 0;
    }
    const int32_t top = stack.top;
    if (top >= 0 && stack.entries && top < stack.capacity && SameElement(stack.entries[top], *tag))
        [[likely]] {
      stack.top = top - 1;
    } else {
      const uint16_t popped = FutStatusWord(O12TagStackPop(tag, &stack));
      if (popped) return popped;
    }
    *step = stack.top < entryTop ? kOa12ReadDone : kOa12ReadEnd;
    return 0;
  }
}

uint16_t Oa12ReadSkip(UTXMLREADER* reader, Oa12State* state) {
  return FutStatusWord(O12SkipTag(reader, &state->tagStack));
}

bool Oa12ReadIsNoMemory(uint16_t status) {
  return status == kFutNoMemory || status == kFutNoMemoryStack || status == kFutNoMemoryList;
}

int64_t Oa12ReadToInt(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\r') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  int64_t v = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    if (v <= (INT64_C(1) << 40)) v = v * 10 + (*text - u'0');
  }
  return negative ? -v : v;
}
