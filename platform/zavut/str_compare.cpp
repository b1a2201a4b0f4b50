// Comparison of UTF-16 text with 8-bit text.
#include "zavut_str.h"

namespace {

// Compares UTF-16 text with 8-bit text unit by unit, taking each byte as unsigned, and answers the
// difference of the first unequal pair. Null counts as empty text, and a bounded comparison of 0
// units gives equal.
int32_t Compare(const char16_t* w, const char* s, uint32_t n, bool bounded) {
  static const char16_t kEmptyW[1] = {0};
  if (!w) w = kEmptyW;
  if (!s) s = "";
  for (uint32_t i = 0; !bounded || i < n; ++i) {
    int32_t a = static_cast<int32_t>(w[i]);
    int32_t b = static_cast<int32_t>(static_cast<unsigned char>(s[i]));
    if (a != b) return a - b;
    if (a == 0) return 0;
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t UTwsstrcmp(const char16_t* w, const char* s) { return Compare(w, s, 0, false); }

int32_t UTwsstrncmp(const char16_t* w, const char* s, uint32_t n) { return Compare(w, s, n, true); }

}  // extern "C"
