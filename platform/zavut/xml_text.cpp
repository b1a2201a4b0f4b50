// xml_text.cpp: character classes, reference decoding and input conversion
// of the XML reader.
#include "xml_text.h"

#include <emmintrin.h>
#include <string.h>

namespace zavxml {

namespace {

// Runs at compile time to fill the class table. A byte may hold several classes: a space gets
// kClsSpace, kClsNameEnd and kClsNameStop (0x1 | 0x2 | 0x8 = 0xB), a letter only kClsNameStart, a
// digit none.
constexpr uint8_t ClassOf(int c) {
  uint8_t k = 0;
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') k |= kClsSpace | kClsNameEnd;
  if (c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'') k |= kClsNameEnd;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80)
    k |= kClsNameStart;
  // Tests the kClsNameEnd bit set above, so it has to come last. NUL gets kClsNameStop without
  // kClsNameEnd, which lets ScanName halt on it and then decide by position. ScanName looks up
  // only bytes up to 0x3E, so a stop byte above '>' would go unnoticed there.
  if ((k & kClsNameEnd) || c == 0) k |= kClsNameStop;
  return k;
}

struct ClassTable {
  uint8_t v[256];
  constexpr ClassTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = ClassOf(i);
  }
};
constexpr ClassTable kTable;

// windows-1252 bytes 0x80-0x9F; 0 where the code page leaves a hole (those
// bytes are taken as Latin-1 C1 controls).
const uint16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsXmlChar(uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c < 0xD800) return true;
  if (c < 0xE000) return false;
  // 0xFFFE and 0xFFFF fall through to the last test and fail it, being below 0x10000.
  if (c < 0xFFFE) return true;
  return c >= 0x10000 && c <= 0x10FFFF;
}

// Must agree with the branches of PutUtf8: Utf8Length adds up these sizes and ConvertToUtf8 writes
// without a bound.
uint32_t Utf8Bytes(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes c at o and returns the position after it. For 0x20AC the three-byte branch gives 0xE0 |
// 0x2, 0x80 | 0x02, 0x80 | 0x2C, that is E2 82 AC. Surrogates are not filtered here; NextCodePoint
// has already turned them into U+FFFD.
uint8_t* PutUtf8(uint8_t* o, uint32_t c) {
  if (c < 0x80) {
    *o++ = static_cast<uint8_t>(c);
  } else if (c < 0x800) {
    *o++ = static_cast<uint8_t>(0xC0 | (c >> 6));
    *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = static_cast<uint8_t>(0xE0 | (c >> 12));
    *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
  } else {
    *o++ = static_cast<uint8_t>(0xF0 | (c >> 18));
    *o++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
  }
  return o;
}

// The next code point of the input in encoding e at s[*i], advancing *i.
uint32_t NextCodePoint(const uint8_t* s, size_t n, size_t* i, Encoding e) {
  size_t k = *i;
  switch (e) {
    case Encoding::kUtf16LE:
    case Encoding::kUtf16BE: {
      bool le = e == Encoding::kUtf16LE;
      // A single byte left over at the end is consumed and yields one U+FFFD, so the caller's loop
      // still ends.
      if (n - k < 2) {
        *i = n;
        return 0xFFFD;
      }
      uint32_t u = le ? (s[k] | (s[k + 1] << 8)) : ((s[k] << 8) | s[k + 1]);
      *i = k + 2;
      if (u >= 0xD800 && u < 0xDC00) {
        if (n - *i >= 2) {
          uint32_t v = le ? (s[k + 2] | (s[k + 3] << 8)) : ((s[k + 2] << 8) | s[k + 3]);
          if (v >= 0xDC00 && v < 0xE000) {
            *i = k + 4;
            // For the units 0xD83D 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
          }
        }
        // Only the high surrogate has been consumed. The unit after it is decoded by itself on the
        // next call, so an ordinary character there is kept.
        return 0xFFFD;
      }
      if (u >= 0xDC00 && u < 0xE000) return 0xFFFD;
      return u;
    }
    case Encoding::kLatin1:
      *i = k + 1;
      return s[k];
    case Encoding::kWindows1252: {
      *i = k + 1;
      uint8_t c = s[k];
      // A zero in k1252 marks a hole, and the byte then stands for itself: 0x80 gives U+20AC, 0x81
      // gives U+0081.
      if (c >= 0x80 && c < 0xA0 && k1252[c - 0x80]) return k1252[c - 0x80];
      return c;
    }
    case Encoding::kAscii:
      *i = k + 1;
      return s[k] < 0x80 ? s[k] : 0xFFFD;
    case Encoding::kUtf8:
    default: {
      uint32_t used;
      uint32_t c = DecodeUtf8(s + k, n - k, &used);
      *i = k + used;
      return c;
    }
  }
}

// Only s is folded, so lit has to be given in small letters.
bool EqualsNoCase(const uint8_t* s, size_t n, const char* lit) {
  size_t m = strlen(lit);
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if (c != static_cast<uint8_t>(lit[i])) return false;
  }
  return true;
}

}  // namespace

// The macros spell out all 256 elements because an array cannot be initialised from another array.
// Each one is a constant expression, so the table is ready before any dynamic initialiser runs.
const uint8_t kByteClass[256] = {
#define R(i) kTable.v[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
#define R64(i) R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R8
#undef R
};

// Returns the index of the first byte that stops the run, which may be 0, or n. In each mode the
// block loop and the byte loop must stop at the same set of bytes, or the result would depend on
// where a byte falls within a block.
size_t PlainRun(const uint8_t* s, size_t n, bool text) {
  size_t i = 0;
  const __m128i space = _mm_set1_epi8(0x20), amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<'), rb = _mm_set1_epi8(']'), cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  if (text) {
    for (; i + 16 <= n; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // Signed: bytes from 0x80 up are negative.
      __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, zero), _mm_cmpeq_epi8(v, amp));
      bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, rb)));
      bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, cr));
      int m = _mm_movemask_epi8(bad);
      // Bit k of the mask belongs to byte k of the block, so the lowest set bit is the first stop:
      // with bytes 3 and 5 marked, m is 0x28 and the count is 3. The test for zero is needed
      // because __builtin_ctz(0) is undefined.
      if (m) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
    }
    // Fewer than 16 bytes remain; taking them singly keeps every read within n.
    for (; i < n; ++i) {
      uint8_t c = s[i];
      if (c >= 0x80 || c == '&' || c == '<' || c == ']' || c == '\r') break;
    }
    return i;
  }
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Signed: bytes from 0x80 up are negative, so one compare finds them
    // and the controls.
    __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp));
    int m = _mm_movemask_epi8(bad);
    if (m) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
  for (; i < n; ++i) {
    uint8_t c = s[i];
    if (c < 0x20 || c >= 0x80 || c == '&') break;
  }
  return i;
}

void Widen(const uint8_t* s, size_t n, char16_t* out) {
  size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Interleaving with zero puts each byte in the low half of a little-endian 16-bit unit.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
  // With n = 20 the loop has written units 0 to 15; this block reads bytes 4 to 19 and writes
  // units 4 to 19, so nothing past out + n is touched. It needs n >= 16, since s + n - 16 would
  // otherwise lie before s.
  if (i < n && n >= 16) {
    // The tail as the last 16 bytes, over units already written.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), _mm_unpackhi_epi8(v, zero));
    return;
  }
  for (; i < n; ++i) out[i] = s[i];
}

// *cp is set only when the result is not 0. Each length test comes before the bytes it covers are
// read.
uint32_t DecodeReference(const uint8_t* s, size_t n, uint32_t* cp) {
  // s[0] is '&'.
  if (n >= 4 && s[1] == 'l' && s[2] == 't' && s[3] == ';') return *cp = '<', 4;
  if (n >= 4 && s[1] == 'g' && s[2] == 't' && s[3] == ';') return *cp = '>', 4;
  if (n >= 5 && s[1] == 'a' && s[2] == 'm' && s[3] == 'p' && s[4] == ';') return *cp = '&', 5;
  if (n >= 6 && s[1] == 'q' && s[2] == 'u' && s[3] == 'o' && s[4] == 't' && s[5] == ';')
    return *cp = '"', 6;
  if (n >= 6 && s[1] == 'a' && s[2] == 'p' && s[3] == 'o' && s[4] == 's' && s[5] == ';')
    return *cp = '\'', 6;
  // The shortest numeric reference, such as "&#9;", has four bytes.
  if (n < 4 || s[1] != '#') return 0;
  // Only a small 'x' marks hexadecimal. "&#X41;" is read as decimal, finds no digit and returns 0.
  bool hex = s[2] == 'x';
  size_t i = hex ? 3 : 2;
  uint32_t v = 0;
  size_t digits = 0;
  // A reference longer than this is not one (the '&' stays literal).
  const size_t kMaxRef = 40;
  for (; i < n && i < kMaxRef; ++i) {
    uint8_t c = s[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * (hex ? 16 : 10) + d;
    // The clamp keeps the next step small: 0x110000 * 16 + 15 = 0x110000F still fits 32 bits.
    if (v > 0x10FFFF) v = 0x110000;  // stays out of range, never wraps
    ++digits;
  }
  // Reached on the first byte that is no digit, at the end of the input or at the length limit;
  // only a ';' after at least one digit is accepted. In "&#x41;" the loop stops at i = 5 with v =
  // 0x41, and 6 bytes are reported.
  if (digits == 0 || i >= n || i >= kMaxRef || s[i] != ';') return 0;
  *cp = IsXmlChar(v) ? v : 0xFFFD;
  return static_cast<uint32_t>(i + 1);
}

// n + 1 units suffice because no step writes more units than it consumes bytes: four UTF-8 bytes
// become two units, and a reference spans at least four bytes for one or two units.
uint32_t DecodeToUtf16(const uint8_t* s, size_t n, char16_t* out, bool refs) {
  char16_t* o = out;
  size_t i = 0;
  while (i < n) {
    size_t k = PlainRun(s + i, n - i, false);
    Widen(s + i, k, o);
    i += k;
    o += k;
    if (i >= n) break;
    uint8_t c = s[i];
    // PlainRun stopped here, so an ASCII byte at this point is a control or '&'.
    if (c < 0x80) {
      if (refs) {
        if (c == '&') {
          uint32_t cp;
          // On 0 the '&' falls through to the plain copy below and the scan goes on after it.
          uint32_t used = DecodeReference(s + i, n - i, &cp);
          if (used) {
            // The decoded character goes straight to the output, past the white-space step:
            // "&#10;" stays a line feed, while a raw line feed becomes a space.
            if (cp >= 0x10000) {
              *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
              *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
              *o++ = static_cast<char16_t>(cp);
            }
            i += used;
            continue;
          }
        } else if (c == '\r') {
          *o++ = u' ';
          i += (i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
          continue;
        } else if (c == '\t' || c == '\n') {
          *o++ = u' ';
          ++i;
          continue;
        }
      }
      *o++ = c;
      ++i;
      continue;
    }
    uint32_t used;
    uint32_t cp = DecodeUtf8(s + i, n - i, &used);
    i += used;
    // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, giving 0xD800 +
    // 0x3D and 0xDC00 + 0x200.
    if (cp >= 0x10000) {
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  *o = 0;
  return static_cast<uint32_t>(o - out);
}

Encoding DetectEncoding(const uint8_t* s, size_t n, size_t* markBytes) {
  *markBytes = 0;
  if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) return *markBytes = 2, Encoding::kUtf16LE;
  if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) return *markBytes = 2, Encoding::kUtf16BE;
  // UTF-16 without a mark is known by "<?" spelled in two units; *markBytes stays 0, as there is
  // nothing to skip.
  if (n >= 4 && s[0] == '<' && s[1] == 0 && s[2] == '?' && s[3] == 0) return Encoding::kUtf16LE;
  if (n >= 4 && s[0] == 0 && s[1] == '<' && s[2] == 0 && s[3] == '?') return Encoding::kUtf16BE;
  if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return *markBytes = 3, Encoding::kUtf8;
  // A declared single-byte encoding in the XML declaration.
  if (n < 6 || memcmp(s, "<?xml", 5) != 0 || !IsSpace(s[5])) return Encoding::kUtf8;
  // The search for "?>" is confined to the first 512 bytes; without one, end stops at lim - 1.
  size_t lim = n < 512 ? n : 512;
  size_t end = 5;
  while (end + 1 < lim && !(s[end] == '?' && s[end + 1] == '>')) ++end;
  for (size_t i = 5; i + 8 <= end; ++i) {
    // The white space before it keeps a longer word that merely ends in "encoding" from matching.
    if (memcmp(s + i, "encoding", 8) != 0 || !IsSpace(s[i - 1])) continue;
    size_t k = i + 8;
    while (k < end && IsSpace(s[k])) ++k;
    if (k >= end || s[k] != '=') break;
    ++k;
    while (k < end && IsSpace(s[k])) ++k;
    if (k >= end || (s[k] != '"' && s[k] != '\'')) break;
    uint8_t q = s[k++];
    size_t v = k;
    while (k < end && s[k] != q) ++k;
    const uint8_t* name = s + v;
    size_t len = k - v;
    if (EqualsNoCase(name, len, "iso-8859-1") || EqualsNoCase(name, len, "iso8859-1") ||
        EqualsNoCase(name, len, "iso_8859-1") || EqualsNoCase(name, len, "latin1") ||
        EqualsNoCase(name, len, "latin-1") || EqualsNoCase(name, len, "l1"))
      return Encoding::kLatin1;
    if (EqualsNoCase(name, len, "windows-1252") || EqualsNoCase(name, len, "cp1252"))
      return Encoding::kWindows1252;
    if (EqualsNoCase(name, len, "us-ascii") || EqualsNoCase(name, len, "ascii"))
      return Encoding::kAscii;
    // Any other name, "utf-8" among them, leads to the UTF-8 result below.
    break;
  }
  return Encoding::kUtf8;
}

// Runs the same decoding as ConvertToUtf8, so invalid input is counted as the three bytes of its
// U+FFFD. The result can exceed n: a windows-1252 byte 0x80 takes three bytes.
uint64_t Utf8Length(const uint8_t* s, size_t n, Encoding e) {
  uint64_t total = 0;
  for (size_t i = 0; i < n;) total += Utf8Bytes(NextCodePoint(s, n, &i, e));
  return total;
}

// Writes no NUL and checks no bound: out must be sized by Utf8Length for the same s, n and e. A
// byte-order mark is not skipped here, so s should start after the bytes DetectEncoding reports.
void ConvertToUtf8(const uint8_t* s, size_t n, Encoding e, uint8_t* out) {
  for (size_t i = 0; i < n;) out = PutUtf8(out, NextCodePoint(s, n, &i, e));
}

}  // namespace zavxml
