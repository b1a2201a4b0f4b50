// Decimal text to a double, for the fractions, factors and exponents of the
// layout definition.

#include <math.h>

#include "oa12diagram.h"

namespace {

// Exponents beyond this give infinity or 0 for any value the digits can
// make; larger ones are clamped so that long digit strings cannot overflow.
constexpr int32_t kMaxExponent = 999;

bool Digit(const char16_t* text, uint32_t i, uint32_t count) {
  return i < count && text[i] >= u'0' && text[i] <= u'9';
}

}  // namespace

double O12wstrtodbl(const char16_t* text, uint32_t count) {
  if (!text || count == 0) return 0;
  uint32_t i = 0;
  const bool neg = text[0] == u'-';
  if (neg) ++i;
  double v = 0;
  for (; Digit(text, i, count); ++i) v = v * 10 + (text[i] - u'0');
  if (i < count && text[i] == u'.') {
    double scale = 1;
    for (++i; Digit(text, i, count); ++i) {
      scale *= 10;
      v += (text[i] - u'0') / scale;
    }
  }
  if (i < count && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    const bool negExp = i < count && text[i] == u'-';
    if (negExp) ++i;
    int32_t e = 0;
    for (; Digit(text, i, count); ++i) {
      e = e * 10 + (text[i] - u'0');
      if (e > kMaxExponent) e = kMaxExponent;
    }
    // 0 and an overflowed value keep their value: scaling them by a huge
    // power would give NaN.
    if (e && v != 0 && isfinite(v)) {
      const double p = pow(10.0, e);
      v = negExp ? v / p : v * p;
    }
  }
  return neg ? -v : v;
}
