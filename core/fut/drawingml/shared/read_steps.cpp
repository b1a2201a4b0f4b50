// The element-reading loop step and the attribute helpers of the DrawingML
// readers.

#include "drawingml/shared/read_steps.h"

#include "fut_types.h"
#include "o12tagstack.h"

uint16_t Oa12ReadStep(UTXMLREADER* reader, Oa12State* state, int32_t entryTop, O12TagRecord* tag,
                      int* step) {
  for (;;) {
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return s;
    if (!(tag->flags & kO12TagEnd)) {
      const uint16_t pushed = FutStatusWord(O12TagStackPush(tag, &state->tagStack));
      if (pushed) return pushed;
      *step = kOa12ReadStart;
      return 0;
    }
    const uint16_t popped = FutStatusWord(O12TagStackPop(tag, &state->tagStack));
    if (popped) return popped;
    *step = state->tagStack.top < entryTop ? kOa12ReadDone : kOa12ReadEnd;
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

bool Oa12ReadTextIs(const char16_t* text, const char* ascii) {
  if (!text) text = u"";
  for (; *ascii; ++ascii, ++text) {
    if (*text != static_cast<unsigned char>(*ascii)) return false;
  }
  return *text == 0;
}

bool Oa12ReadIsTrue(const char16_t* text) {
  return Oa12ReadTextIs(text, "1") || Oa12ReadTextIs(text, "true");
}

bool Oa12ReadIsFalse(const char16_t* text) {
  return Oa12ReadTextIs(text, "0") || Oa12ReadTextIs(text, "false");
}
