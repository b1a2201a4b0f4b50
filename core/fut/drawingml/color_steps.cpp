// The loop step, skip and attribute helpers that every paint reader shares.

#include <stdint.h>

#include "o12tagstack.h"
#include "oa12paint.h"
#include "oa12tags.h"

// Moves to the next tag and keeps the tag stack in step: a start tag is pushed, an end tag popped.
// entryTop is the depth a caller notes while its own element is still on the stack, so the pop
// that falls below it is that element's end and gives kOa12StepDone; a child's end gives
// kOa12StepEnd.
uint16_t Oa12PaintStep(UTXMLREADER* reader, Oa12State* state, int32_t entryTop, O12TagRecord* tag,
                       int* step) {
  for (;;) {
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return s;
    if (!(tag->flags & kO12TagEnd)) {
      const uint16_t pushed = FutStatusWord(O12TagStackPush(tag, &state->tagStack));
      if (pushed) return pushed;
      *step = kOa12StepStart;
      return 0;
    }
    const uint16_t popped = FutStatusWord(O12TagStackPop(tag, &state->tagStack));
    if (popped) return popped;
    *step = state->tagStack.top < entryTop ? kOa12StepDone : kOa12StepEnd;
    return 0;
  }
}

uint16_t Oa12PaintSkip(UTXMLREADER* reader, Oa12State* state) {
  return FutStatusWord(O12SkipTag(reader, &state->tagStack));
}

const char16_t* Oa12PaintAttr(UTXMLREADER* reader, uint32_t group, const char* name) {
  const char16_t* value = nullptr;
  if (UTXMLGetAttribute(reader, group, name, &value, nullptr) != 0) return nullptr;
  return value;
}

// Leaves *value alone when the attribute is absent, so a default set by the caller survives. Text
// without digits counts as found and gives 0.
bool Oa12PaintInt(UTXMLREADER* reader, uint32_t group, const char* name, int32_t* value) {
  const char16_t* text = Oa12PaintAttr(reader, group, name);
  if (!text) return false;
  while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\r') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  // Accumulate in 64 bits and stop growing past the 32-bit range, so that a
  // long run of digits saturates instead of wrapping.
  int64_t v = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    // For "99999999999" v reaches 9999999999, which is past 2^32, so the last digit is dropped and
    // the clamp below gives INT32_MAX.
    if (v <= INT64_C(1) << 32) v = v * 10 + (*text - u'0');
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = static_cast<int32_t>(v);
  return true;
}

bool Oa12PaintIsColor(const O12TagRecord* tag) {
  if (tag->group != kOa12GroupMain) return false;
  switch (tag->id) {
    case kOa12TagSrgbClr:
    case kOa12TagScrgbClr:
    case kOa12TagHslClr:
    case kOa12TagSchemeClr:
    case kOa12TagPrstClr:
    case kOa12TagSysClr:
      return true;
    default:
      return false;
  }
}

bool Oa12PaintTextIs(const char16_t* text, const char* ascii) {
  if (!text) text = u"";
  for (; *ascii; ++ascii, ++text) {
    // A shorter text fails here on its own terminator, so the loop does not run past its end.
    if (*text != static_cast<unsigned char>(*ascii)) return false;
  }
  return *text == 0;
}
