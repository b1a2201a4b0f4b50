// Decimal text to a double, for the fractions, factors and exponents of the
// layout definition.
//
// The digits are gathered as an integer (up to 19 significant ones) with a
// power of ten, which is applied once with pow. Adding each fraction digit
// as digit / 10^k instead would carry a rounding error into every later
// step, so that 0.33 x 10000 truncated gave 3299; scaling in the power of
// ten (Oa12DgmDecimal) keeps such products whole.

#include <math.h>

#include "diagrams/layout_tables.h"
#include "oa12diagram.h"

namespace {

// Significant digits an unsigned 64-bit integer holds for certain.
constexpr int kMaxDigits = 19;
// Powers of ten beyond these give infinity or 0 for any mantissa; the
// written exponent and the total are clamped so nothing overflows.
constexpr int64_t kMaxExponent = 999;
constexpr int64_t kMaxPower = 2000;

bool Digit(const char16_t* text, uint32_t i, uint32_t count) {
  return i < count && text[i] >= u'0' && text[i] <= u'9';
}

}  // namespace

double Oa12DgmDecimal(const char16_t* text, uint32_t count, int32_t scale) {
  if (!text || count == 0) return 0;
  uint32_t i = 0;
  const bool neg = text[0] == u'-';
  if (neg) ++i;
  uint64_t mantissa = 0;
  int digits = 0;     // significant digits in mantissa
  int64_t power = 0;  // of ten, applied to mantissa
  for (; Digit(text, i, count); ++i) {
    if (digits < kMaxDigits) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - u'0');
      if (mantissa) ++digits;
    } else {
      ++power;  // a digit beyond those kept still counts its place
    }
  }
  if (i < count && text[i] == u'.') {
    for (++i; Digit(text, i, count); ++i) {
      if (digits >= kMaxDigits) continue;
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - u'0');
      if (mantissa) ++digits;
      --power;
    }
  }
  if (i < count && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    const bool negExp = i < count && text[i] == u'-';
    if (negExp) ++i;
    int64_t e = 0;
    for (; Digit(text, i, count); ++i) {
      e = e * 10 + (text[i] - u'0');
      if (e > kMaxExponent) e = kMaxExponent;
    }
    power += negExp ? -e : e;
  }
  if (mantissa == 0) return 0;
  power += scale;
  if (power > kMaxPower) power = kMaxPower;
  if (power < -kMaxPower) power = -kMaxPower;
  double v = static_cast<double>(mantissa);
  v = power >= 0 ? v * pow(10.0, static_cast<double>(power))
                 : v / pow(10.0, static_cast<double>(-power));
  return neg ? -v : v;
}

double O12wstrtodbl(const char16_t* text, uint32_t count) { return Oa12DgmDecimal(text, count, 0); }
