// xml_text.h: the byte-level pieces of the XML reader: character classes,
// UTF-8 decoding with U+FFFD for invalid bytes, reference decoding, and the
// conversion of UTF-16 and single-byte input to UTF-8.
#ifndef ZAVUT_XML_TEXT_H
#define ZAVUT_XML_TEXT_H

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

namespace zavxml {

// Character classes of the lexer, by byte.
enum : uint8_t {
  kClsSpace = 0x1,     // space, tab, CR, LF
  kClsNameEnd = 0x2,   // ends a name: space, '/', '>', '=', '<', quotes
  kClsNameStart = 0x4, // may begin a tag name: letters, '_', ':', bytes >= 0x80
  kClsNameStop = 0x8,  // ends a name, or is NUL (which may be the part's padding)
};
extern const uint8_t kByteClass[256];

inline bool IsSpace(uint8_t c) { return (kByteClass[c] & kClsSpace) != 0; }
inline bool IsNameEnd(uint8_t c) { return (kByteClass[c] & kClsNameEnd) != 0; }
inline bool IsNameStart(uint8_t c) { return (kByteClass[c] & kClsNameStart) != 0; }

// The end of the name at s[p] (p <= size): the first byte that ends a name,
// or size. s has 16 zero bytes from size on, which stop the scan. Every byte
// that ends a name is below 0x3F: a block of 16 is searched for those, and
// only they are looked up in the class table.
inline uint32_t ScanName(const uint8_t* s, uint32_t p, uint32_t size) {
  const __m128i top = _mm_set1_epi8(0x3E);
  for (;; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
    for (; m; m &= m - 1) {
      uint32_t k = p + static_cast<uint32_t>(__builtin_ctz(m));
      uint8_t c = s[k];
      // A NUL inside the part belongs to the name.
      if ((kByteClass[c] & kClsNameStop) && (c != 0 || k >= size)) return k;
    }
  }
}

// Decodes one UTF-8 character at s (n bytes available, n >= 1): answers the
// code point (0xFFFD for an invalid or cut sequence) and sets *used (>= 1).
inline uint32_t DecodeUtf8(const uint8_t* s, size_t n, uint32_t* used) {
  uint8_t c = s[0];
  if (c < 0x80) {
    *used = 1;
    return c;
  }
  *used = 1;
  if (c < 0xC2 || c > 0xF4) return 0xFFFD;
  if (c < 0xE0) {
    if (n < 2 || (s[1] & 0xC0) != 0x80) return 0xFFFD;
    *used = 2;
    return ((c & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  }
  if (c < 0xF0) {
    if (n < 3) return 0xFFFD;
    uint8_t lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    if (s[1] < lo || s[1] > hi || (s[2] & 0xC0) != 0x80) return 0xFFFD;
    *used = 3;
    return ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  }
  if (n < 4) return 0xFFFD;
  uint8_t lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
  if (s[1] < lo || s[1] > hi || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return 0xFFFD;
  *used = 4;
  return ((c & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
}

// The length of the run at s (at most n bytes) of bytes that decode as
// themselves: printable ASCII other than '&'; for text, ASCII other than
// '&', '<', ']' and CR (tab, LF and other controls stand as they are).
size_t PlainRun(const uint8_t* s, size_t n, bool text);
// Widens n ASCII bytes to UTF-16.
void Widen(const uint8_t* s, size_t n, char16_t* out);

// A reference at s ('&' first, n bytes available): one of the five
// predefined entities or a numeric character reference. Answers the bytes it
// spans (0 when it is none of these, the '&' then being literal) and the code
// point in *cp (0xFFFD for a number that is not an XML character).
uint32_t DecodeReference(const uint8_t* s, size_t n, uint32_t* cp);

// Decodes bytes of a name or an attribute value into UTF-16 (out holds at
// least n + 1 units; the result is NUL-terminated). With refs set, references
// are decoded and tab, CR, LF, CR LF become one space each (attribute-value
// normalisation); without, the bytes are only converted. Answers the units
// written, NUL not counted.
uint32_t DecodeToUtf16(const uint8_t* s, size_t n, char16_t* out, bool refs);

// Input encodings that are converted to UTF-8 once.
enum class Encoding { kUtf8, kUtf16LE, kUtf16BE, kLatin1, kWindows1252, kAscii };

// Looks at the first bytes of a part: its encoding and the bytes of mark to
// skip (UTF-8 and UTF-16 byte-order marks).
Encoding DetectEncoding(const uint8_t* s, size_t n, size_t* markBytes);

// Bytes of UTF-8 that ConvertToUtf8 writes for the input.
uint64_t Utf8Length(const uint8_t* s, size_t n, Encoding e);
// Converts input of encoding e to UTF-8 into out (Utf8Length bytes).
void ConvertToUtf8(const uint8_t* s, size_t n, Encoding e, uint8_t* out);

}  // namespace zavxml

#endif
