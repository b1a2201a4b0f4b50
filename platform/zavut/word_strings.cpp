// Localized word strings: the English texts of the default captions.
#include "zavut_words.h"

namespace {

// Finds a caption by id in a fixed table and copies it, terminated, into the caller's buffer. An
// unknown id gives an empty string and 0.
struct Word {
  uint32_t id;
  const char16_t* text;
};

constexpr Word kWords[] = {
    {kUTWordChartTitle, u"Chart Title"},
    {kUTWordAxisTitle, u"Axis Title"},
    {kUTWordSeries, u"Series"},
};

}  // namespace

extern "C" uint32_t UTGetWordString(uint32_t id, char16_t* buffer, uint32_t capacity, uint32_t) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  for (const Word& w : kWords) {
    if (w.id != id) continue;
    uint32_t n = 0;
    // A capacity of 4 cuts "Chart Title" to "Cha" and answers 3, the units written, not the full
    // length.
    for (; w.text[n] && n + 1 < capacity; ++n) buffer[n] = w.text[n];
    buffer[n] = 0;
    return n;
  }
  return 0;
}
