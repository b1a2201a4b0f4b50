// Copies between UTF-16 and 8-bit text, and bounded UTF-16 copies.
#include "zavut_str.h"

extern "C" {

// Copies zero-terminated text between UTF-16 and 8-bit buffers unit by unit, without any code
// page. The forms without a count need a destination that holds the whole text and its terminator;
// the bounded ones cut the text and still terminate it.
char16_t* UTwsstrcpy(char16_t* dst, const char* src) {
  uint32_t i = 0;
  for (; src[i] != '\0'; ++i) dst[i] = static_cast<char16_t>(static_cast<unsigned char>(src[i]));
  dst[i] = 0;
  return dst;
}

char* UTswstrcpy(char* dst, const char16_t* src) {
  uint32_t i = 0;
  // Only the low byte survives: U+0141 becomes 0x41, the letter A.
  for (; src[i] != 0; ++i) dst[i] = static_cast<char>(src[i] & 0xFFu);
  dst[i] = '\0';
  return dst;
}

char* UTswstrncpy(char* dst, const char16_t* src, uint32_t n) {
  if (n == 0) return dst;
  uint32_t i = 0;
  // One unit is kept back for the terminator: n = 4 turns "abcdef" into "abc".
  for (; i + 1 < n && src[i] != 0; ++i) dst[i] = static_cast<char>(src[i] & 0xFFu);
  dst[i] = '\0';
  return dst;
}

char16_t* UTwstrncpy_safe(char16_t* dst, const char16_t* src, uint32_t n) {
  if (n == 0) return dst;
  uint32_t i = 0;
  for (; i + 1 < n && src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

uint32_t UTwstrnlen(const char16_t* s, uint32_t n) {
  if (!s) return 0;
  uint32_t i = 0;
  while (i < n && s[i] != 0) ++i;
  return i;
}

}  // extern "C"
