// Conversions between 32-bit integers and counted UTF-16 text. Arithmetic is
// unsigned so that values wrap as documented instead of overflowing.
#include "fut_base.h"

namespace {

uint32_t DecimalDigits(uint32_t v) {
  uint32_t d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

}  // namespace

extern "C" {

int32_t O12wstrtol(const char16_t* text, uint32_t n) {
  uint32_t i = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    i = 1;
  }
  uint32_t v = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10u + (text[i] - u'0');
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

uint32_t O12wstrtod(const char16_t* text, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    uint32_t digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10u;
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10u;
    else
      break;
    v = (v << 4) | digit;
  }
  return v;
}

uint32_t O12wstrnlen(const char16_t* text, uint32_t n) {
  uint32_t i = 0;
  while (i < n && text[i] != 0) ++i;
  return i;
}

int32_t O12ltowstr(int32_t value, char16_t* buf, int32_t n) {
  if (n < 1) return 0;  // no room even for the terminator: nothing written
  bool negative = value < 0;
  // Magnitude in unsigned arithmetic: -2147483648 has no positive int32.
  uint32_t mag = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int32_t len = static_cast<int32_t>(DecimalDigits(mag)) + (negative ? 1 : 0);
  if (len > n - 1) len = n - 1;
  int32_t stop = negative ? 1 : 0;
  for (int32_t pos = len - 1; pos >= stop; --pos) {
    buf[pos] = static_cast<char16_t>(u'0' + mag % 10u);
    mag /= 10u;
  }
  if (negative && len > 0) buf[0] = u'-';
  buf[len] = 0;
  return len;
}

void O12dtowstr(uint32_t value, char16_t* buf, int32_t n) {
  if (n <= 0) return;
  int32_t k = static_cast<int32_t>(DecimalDigits(value));
  if (k > n) k = n;
  for (int32_t pos = k - 1; pos >= 0; --pos) {
    buf[pos] = static_cast<char16_t>(u'0' + value % 10u);
    value /= 10u;
  }
}

}  // extern "C"
