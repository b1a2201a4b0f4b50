// xml_convert.cpp: the reader's text converters: map lookup, decimal and
// hexadecimal integers, doubles, RGB colours and W3C date-times.
#include <charconv>
#include <string.h>

#include "heap.h"
#include "zavut_xml.h"

namespace {

// Turns zero-terminated UTF-16 text into ids, numbers, colours and date-times. The converters
// check their pointers first and store a result only on success. The number converters also report
// where parsing stopped, which is the start of the text when no number was found. Date fields go
// through Digits, and DayNumber with FromDayNumber carries the shift to UTC across days, months
// and years.
bool IsSpace16(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

const char16_t* SkipSpace(const char16_t* s) {
  while (IsSpace16(*s)) ++s;
  return s;
}

// Values of the hexadecimal digits among the ASCII units, -1 for the rest:
// one load per unit instead of three range tests, which mispredict on
// colours that mix digits and letters.
struct HexValues {
  int8_t v[128];
  constexpr HexValues() : v() {
    for (int c = 0; c < 128; ++c)
      v[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
             : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
             : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                    : int8_t{-1};
  }
};
constexpr HexValues kHexValues;

// The range test must come first, as the table covers just the 128 ASCII units.
int HexDigit(char16_t c) { return c < 128 ? kHexValues.v[c] : -1; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Compares UTF-16 text with an 8-bit name in byte order.
int Compare(const char16_t* t, const char* name) {
  for (;; ++t, ++name) {
    // The byte is taken as unsigned, so a unit above 0xFF sorts after every name byte.
    unsigned a = *t, b = static_cast<unsigned char>(*name);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// Reads exactly n digits.
bool Digits(const char16_t*& s, int n, int* v) {
  int x = 0;
  for (int i = 0; i < n; ++i) {
    // The terminator is no digit, so the loop cannot run past the end of the text. On failure
    // neither s nor *v changes.
    if (!IsDigit(s[i])) return false;
    x = x * 10 + (s[i] - u'0');
  }
  s += n;
  *v = x;
  return true;
}

bool Leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthDays(int64_t y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, or the index leaves the table; the date reader checks the month before it
  // calls this.
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 of a proleptic Gregorian date, and back.
int64_t DayNumber(int64_t y, int m, int d) {
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t p = y - 1;
  // Whole years before y, then whole months, then days. For 2000-03-01: 1999 * 365 + 499 - 19 + 4
  // = 730119, plus 59 for January and February, plus 1 for the leap day, gives 730179.
  return p * 365 + p / 4 - p / 100 + p / 400 + kBefore[m - 1] + (m > 2 && Leap(y)) + d - 1;
}

// 400 years have 146097 days, so the estimate lands close to the right year and the loops take few
// steps. Day 730179 estimates 2000, which stands; March is the last month starting on or before
// it, and the day is 1.
void FromDayNumber(int64_t n, int64_t* y, int* m, int* d) {
  // Start from an estimate and correct it.
  int64_t yy = n * 400 / 146097 + 1;
  while (DayNumber(yy + 1, 1, 1) <= n) ++yy;
  while (DayNumber(yy, 1, 1) > n) --yy;
  int mm = 1;
  while (mm < 12 && DayNumber(yy, mm + 1, 1) <= n) ++mm;
  *y = yy;
  *m = mm;
  *d = static_cast<int>(n - DayNumber(yy, mm, 1)) + 1;
}

}  // namespace

extern "C" {

ZAVUT_API uint32_t UTXMLFindStringInMap(const char16_t* text, const UTXMLMAPENTRY* table,
                                        uint32_t rows, uint64_t* id) {
  if (!text || !id || (!table && rows)) return kFutNullArgument;
  const unsigned first = text[0];
  // A binary search: the rows must be in ascending byte order of their names, or entries are
  // missed.
  uint32_t lo = 0, hi = rows;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const char* name = table[mid].name;
    // Most steps of the search are decided by the first unit.
    const unsigned b = name ? static_cast<unsigned char>(name[0]) : 0;
    // A null name counts as lower than any text, so rows without a name belong at the front of the
    // table.
    int c = !name ? 1 : first != b ? (first < b ? -1 : 1) : Compare(text, name);
    if (c == 0) {
      *id = table[mid].id;
      return 0;
    }
    if (c > 0) lo = mid + 1;
    else hi = mid;
  }
  return kFutNotFound;
}

ZAVUT_API uint32_t UTXMLGetDecDWord(const char16_t* text, uint32_t* value, const char16_t** end) {
  if (!text || !value) return kFutNullArgument;
  const char16_t* s = SkipSpace(text);
  bool neg = false;
  if (*s == u'-' || *s == u'+') neg = *s++ == u'-';
  if (!IsDigit(*s)) {
    if (end) *end = text;
    return kFutBadArgument;
  }
  // Unsigned arithmetic wraps modulo 2^32, and a minus sign negates within it: "-1" gives
  // 0xFFFFFFFF.
  uint32_t v = 0;
  while (IsDigit(*s)) v = v * 10u + static_cast<uint32_t>(*s++ - u'0');
  *value = neg ? 0u - v : v;
  if (end) *end = s;
  return 0;
}

ZAVUT_API uint32_t UTXMLGetDouble(const char16_t* text, double* value, const char16_t** end) {
  if (!text || !value) return kFutNullArgument;
  const char16_t* s = SkipSpace(text);
  // s stays on the sign or first digit for the later parse, while p scans ahead.
  const char16_t* p = s;
  if (*p == u'-' || *p == u'+') ++p;
  // INF, -INF and NaN of the XML Schema double.
  if (p[0] == u'I' && p[1] == u'N' && p[2] == u'F') {
    *value = *s == u'-' ? -__builtin_inf() : __builtin_inf();
    if (end) *end = p + 3;
    return 0;
  }
  // p == s holds only without a sign, so "-NaN" is refused as having no digits.
  if (p == s && p[0] == u'N' && p[1] == u'a' && p[2] == u'N') {
    *value = __builtin_nan("");
    if (end) *end = p + 3;
    return 0;
  }
  const char16_t* m = p;
  while (IsDigit(*p)) ++p;
  // Digits on one side of the point are enough: "5." and ".5" pass, "." alone does not.
  bool digits = p > m;
  if (*p == u'.') {
    ++p;
    const char16_t* f = p;
    while (IsDigit(*p)) ++p;
    digits |= p > f;
  }
  if (!digits) {
    if (end) *end = text;
    return kFutBadArgument;
  }
  if (*p == u'e' || *p == u'E') {
    // The exponent is taken only if a digit follows. "2em" gives 2, with the end left on the "e".
    const char16_t* e = p + 1;
    if (*e == u'-' || *e == u'+') ++e;
    if (IsDigit(*e)) {
      while (IsDigit(*e)) ++e;
      p = e;
    }
  }
  // Narrow to ASCII for the standard library's correctly rounded parse.
  size_t n = static_cast<size_t>(p - s);
  char local[256] = {};
  char* buf = local;
  // The scan let through only signs, digits, a point and an exponent letter, so narrowing to char
  // loses nothing. Text of 256 units or more needs the heap buffer, released right after the
  // parse.
  if (n >= sizeof local) {
    buf = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, n + 1));
    if (!buf) return kFutNoMemory;
  }
  size_t k = 0;
  for (const char16_t* q = s; q < p; ++q)
    if (*q != u'+' || q != s) buf[k++] = static_cast<char>(*q);  // from_chars takes no '+'
  double d = 0;
  auto res = std::from_chars(buf, buf + k, d, std::chars_format::general);
  if (buf != local) HeapFree(GetProcessHeap(), 0, buf);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero, as a correctly rounded parse does.
    bool neg = *s == u'-';
    const char16_t* e = s;
    while (e < p && *e != u'e' && *e != u'E') ++e;
    bool negExp = e + 1 < p && e[1] == u'-';
    d = negExp ? (neg ? -0.0 : 0.0) : (neg ? -__builtin_inf() : __builtin_inf());
  } else if (res.ec != std::errc()) {
    if (end) *end = text;
    return kFutBadArgument;
  }
  *value = d;
  if (end) *end = p;
  return 0;
}

ZAVUT_API uint32_t UTXMLHexToDW(const char16_t* text, uint32_t* value, const char16_t** end) {
  if (!text || !value) return kFutNullArgument;
  const char16_t* s = SkipSpace(text);
  if (HexDigit(*s) < 0) {
    if (end) *end = text;
    return kFutBadArgument;
  }
  uint32_t v = 0;
  // There is no limit on digits; older ones shift out, so "123456789" gives 0x23456789. A "0x"
  // prefix is not understood: reading stops at the "x" with the value 0.
  for (int d; (d = HexDigit(*s)) >= 0; ++s) v = (v << 4) | static_cast<uint32_t>(d);
  *value = v;
  if (end) *end = s;
  return 0;
}

ZAVUT_API uint32_t UTXMLGetRGBColor(const char16_t* text, uint32_t* color) {
  if (!text || !color) return kFutNullArgument;
  uint32_t v = 0;
  for (int i = 0; i < 6; ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) return kFutBadArgument;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  // Exactly six digits are accepted, with no space or "#" around them. The first and third bytes
  // then change places, so "FF8000" becomes 0x000080FF.
  if (text[6] != 0) return kFutBadArgument;
  *color = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  return 0;
}

ZAVUT_API uint32_t UTXMLGetDateTime(const char16_t* text, UTXMLDATETIME* value) {
  if (!text || !value) return kFutNullArgument;
  const char16_t* s = SkipSpace(text);
  UTXMLDATETIME t{};
  // A missing month or day counts as 1, so "2024" means 2024-01-01.
  t.month = t.day = 1;
  bool negYear = *s == u'-';
  if (negYear) ++s;
  // Four or more year digits.
  const char16_t* y0 = s;
  int64_t year = 0;
  while (IsDigit(*s) && s - y0 < 9) year = year * 10 + (*s++ - u'0');
  // The loop stops after nine digits, which keeps the year within 32 bits; a tenth digit is an
  // error, not a cut.
  if (s - y0 < 4 || IsDigit(*s)) return kFutBadArgument;
  if (negYear || year == 0) return kFutBadArgument;  // years before 1 are not read
  if (*s == u'-') {
    ++s;
    if (!Digits(s, 2, &t.month) || t.month < 1 || t.month > 12) return kFutBadArgument;
    if (*s == u'-') {
      ++s;
      if (!Digits(s, 2, &t.day) || t.day < 1 || t.day > MonthDays(year, t.month))
        return kFutBadArgument;
    }
  }
  if (*s == u'T') {
    ++s;
    t.hasTime = 1;
    if (!Digits(s, 2, &t.hour) || *s++ != u':' || !Digits(s, 2, &t.minute)) return kFutBadArgument;
    if (*s == u':') {
      ++s;
      if (!Digits(s, 2, &t.second)) return kFutBadArgument;
      if (*s == u'.') {
        ++s;
        if (!IsDigit(*s)) return kFutBadArgument;
        int ms = 0, k = 0;
        // Digits after the third are dropped, not rounded, and missing ones are filled with zeros:
        // ".1239" gives 123 and ".5" gives 500.
        for (; IsDigit(*s); ++s, ++k)
          if (k < 3) ms = ms * 10 + (*s - u'0');
        for (; k < 3; ++k) ms *= 10;
        t.millisecond = ms;
      }
    }
    // Hour 24 is allowed only as exact midnight; its 1440 minutes then carry into the next day.
    bool midnight = t.hour == 24 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
    // Second 60 passes as a leap second and stays 60 in the result.
    if ((t.hour > 23 && !midnight) || t.minute > 59 || t.second > 60) return kFutBadArgument;
  }
  int zone = 0;
  if (*s == u'Z') {
    ++s;
  } else if (*s == u'+' || *s == u'-') {
    bool neg = *s++ == u'-';
    int zh, zm;
    if (!Digits(s, 2, &zh) || *s++ != u':' || !Digits(s, 2, &zm) || zh > 14 || zm > 59)
      return kFutBadArgument;
    zone = (zh * 60 + zm) * (neg ? -1 : 1);
  }
  s = SkipSpace(s);
  if (*s != 0) return kFutBadArgument;
  // To UTC: subtract the zone, carrying through hour, day, month and year.
  t.zoneMinutes = zone;
  // 2024-03-01T01:00+02:00 gives 60 - 120 = -60 minutes, which becomes 1380 on the day before:
  // 2024-02-29, 23:00. Text without a zone is shifted by nothing.
  int64_t minutes = int64_t(t.hour) * 60 + t.minute - zone;
  int64_t day = DayNumber(year, t.month, t.day);
  while (minutes < 0) minutes += 1440, --day;
  while (minutes >= 1440) minutes -= 1440, ++day;
  // Without a zone or hour 24 the day cannot have moved, so the parsed date stands.
  if (zone != 0 || t.hour == 24) {
    int64_t yy;
    FromDayNumber(day, &yy, &t.month, &t.day);
    year = yy;
  }
  t.hour = static_cast<int32_t>(minutes / 60);
  t.minute = static_cast<int32_t>(minutes % 60);
  t.year = static_cast<int32_t>(year);
  *value = t;
  return 0;
}

}  // extern "C"
