// Decimal text to integer.
#include "zavut_str.h"

extern "C" {

int32_t UTwtoi(const char16_t* s) {
  if (!s) return 0;
  while (*s == u' ' || *s == u'\t' || *s == u'\r' || *s == u'\n') ++s;
  bool negative = false;
  if (*s == u'-' || *s == u'+') negative = (*s++ == u'-');
  uint32_t v = 0;  // unsigned: the value wraps instead of overflowing
  for (; *s >= u'0' && *s <= u'9'; ++s) v = v * 10u + static_cast<uint32_t>(*s - u'0');
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

}  // extern "C"
