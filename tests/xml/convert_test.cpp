// convert_test.cpp: the reader's text converters.
#include <gtest/gtest.h>

#include <math.h>

#include "zavut_xml.h"

namespace {

// Checks the reader's text converters against tables of literal inputs: map lookup, decimal and
// hexadecimal integers, colours, doubles and dates. Each row gives the text and the expected
// status, and rows that succeed also give the value. The number tables add how many units were
// consumed, measured from the returned end pointer. Malformed text is expected to answer 15, and a
// string missing from the map 25. Several tests preset the output to a marker value, to show that
// a failed call leaves it alone.
TEST(XmlConvert, FindStringInMap) {
  const UTXMLMAPENTRY rows[] = {{10, "a"}, {11, "ab"}, {12, "b"}, {13, "bb"}, {14, "z"}};
  struct Case {
    const char16_t* text;
    uint32_t status;
    uint64_t id;
  } cases[] = {{u"a", 0, 10}, {u"ab", 0, 11}, {u"b", 0, 12}, {u"bb", 0, 13}, {u"z", 0, 14},
               {u"", 25, 0},  {u"abc", 25, 0}, {u"A", 25, 0}, {u"\u0161", 25, 0}};
  // The misses cover an empty text, one that extends a key, a different case, and U+0161, whose
  // low byte is that of "a" and would match if units were cut to bytes.
  for (const auto& c : cases) {
    uint64_t id = 0;
    EXPECT_EQ(UTXMLFindStringInMap(c.text, rows, 5, &id), c.status);
    if (c.status == 0) { EXPECT_EQ(id, c.id); }
  }
  uint64_t id;
  EXPECT_EQ(UTXMLFindStringInMap(u"a", rows, 0, &id), 25u);
}

TEST(XmlConvert, Integers) {
  struct Case {
    const char16_t* text;
    // used counts from the start of the text, leading space and sign included: " -17 " uses 4
    // units and leaves the trailing space.
    uint32_t status, value, used;
  } dec[] = {{u"0", 0, 0, 1},           {u"123,4", 0, 123, 3},  {u" -17 ", 0, uint32_t(-17), 4},
             {u"+5", 0, 5, 2},          {u"4294967296", 0, 0, 10}, {u"-", 15, 0, 0},
             {u"x1", 15, 0, 0},         {u"", 15, 0, 0}};
  // Overflow is no error: 4294967296 is 2^32, so it wraps to 0 with all 10 digits consumed. A sign
  // with no digit after it fails.
  for (const auto& c : dec) {
    uint32_t v = 0;
    const char16_t* end = nullptr;
    EXPECT_EQ(UTXMLGetDecDWord(c.text, &v, &end), c.status);
    if (c.status == 0) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(end - c.text, c.used);
    }
  }
  struct Case hex[] = {{u"ff00Aa", 0, 0xff00aa, 6}, {u"123456789", 0, 0x23456789, 9},
                       {u"0x10", 0, 0, 1},           {u"g", 15, 0, 0}};
  // Nine digits keep the low 32 bits, so 123456789 gives 0x23456789. There is no prefix handling:
  // "0x10" reads the 0 and stops at the x.
  for (const auto& c : hex) {
    uint32_t v = 0;
    const char16_t* end = nullptr;
    EXPECT_EQ(UTXMLHexToDW(c.text, &v, &end), c.status);
    if (c.status == 0) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(end - c.text, c.used);
    }
  }
  uint32_t c = 0;
  EXPECT_EQ(UTXMLGetRGBColor(u"FF8000", &c), 0u);
  // Red lands in the lowest byte: FF, 80, 00 in the text become 0x000080FF.
  EXPECT_EQ(c, 0x000080FFu);
  EXPECT_EQ(UTXMLGetRGBColor(u"123abc", &c), 0u);
  EXPECT_EQ(c, 0x00bc3a12u);
  EXPECT_EQ(UTXMLGetRGBColor(u"FF800", &c), 15u);
  EXPECT_EQ(UTXMLGetRGBColor(u"FF80001", &c), 15u);
  EXPECT_EQ(UTXMLGetRGBColor(nullptr, &c), 0xFFFEu);
}

// Hexadecimal digits are exactly 0-9, a-f and A-F: every other unit, the
// neighbours of each range and the units beyond ASCII whose low byte is a
// digit (U+0130, U+0141, U+FF10) among them, is none.
TEST(XmlConvert, HexDigitsAreExactlyTheAsciiOnes) {
  // Starts at 1 because a zero unit would make the text empty. The counter is 32 bits wide, so it
  // can pass 0xFFFF and end the loop.
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const char16_t text[2] = {static_cast<char16_t>(u), 0};
    int want = u >= '0' && u <= '9'   ? int(u - '0')
               : u >= 'a' && u <= 'f' ? int(u - 'a' + 10)
               : u >= 'A' && u <= 'F' ? int(u - 'A' + 10)
                                      : -1;
    uint32_t v = 0;
    const char16_t* end = nullptr;
    ASSERT_EQ(UTXMLHexToDW(text, &v, &end), want < 0 ? 15u : 0u) << u;
    if (want >= 0) {
      ASSERT_EQ(v, uint32_t(want)) << u;
      ASSERT_EQ(end, text + 1) << u;
    }
  }
  // Each text has the required six units, so only the one bad unit, at the front, in the middle or
  // at the end, can cause the failure.
  const char16_t* bad[] = {u"12345/", u"12345:", u"12345@", u"12345G", u"12345`", u"12345g",
                           u"\u013012345", u"1234\u0141A", u"12345\uFF10", u"12\u0080456"};
  for (const char16_t* t : bad) {
    uint32_t c = 7;
    EXPECT_EQ(UTXMLGetRGBColor(t, &c), 15u);
    EXPECT_EQ(c, 7u);
  }
  uint32_t c = 0;
  // Uses the first and last digit of each accepted range.
  EXPECT_EQ(UTXMLGetRGBColor(u"09afAF", &c), 0u);
  EXPECT_EQ(c, 0x00AFAF09u);
}

TEST(XmlConvert, Doubles) {
  struct Case {
    const char16_t* text;
    uint32_t status;
    double value;
    int used;
  } cases[] = {
      {u"0.1", 0, 0.1, 3},
      {u"-2.5e3x", 0, -2500, 6},
      {u".5", 0, 0.5, 2},
      {u"5.", 0, 5, 2},
      {u"+7", 0, 7, 2},
      {u"1e", 0, 1, 1},
      {u"0.30000000000000004441", 0, 0.30000000000000004, 22},  // rounding
      {u"2.2250738585072011e-308", 0, 2.2250738585072011e-308, 23},
      {u"1e999", 0, INFINITY, 5},
      {u"-1e-999", 0, -0.0, 7},
      {u"65535f", 0, 65535, 5},
      {u"INF", 0, INFINITY, 3},
      {u"-INF", 0, -INFINITY, 4},
      {u"e5", 15, 0, 0},
      {u".", 15, 0, 0},
      {u"", 15, 0, 0},
  };
  // Parsing takes the longest valid prefix: "1e" uses only the 1, since no exponent digits follow,
  // and "65535f" stops before the f. Values out of range succeed as infinity or zero.
  for (const auto& c : cases) {
    double v = 123;
    const char16_t* end = nullptr;
    EXPECT_EQ(UTXMLGetDouble(c.text, &v, &end), c.status) << (int)c.text[0];
    if (c.status == 0) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(end - c.text, c.used);
    } else {
      // The preset 123 must survive a failed conversion.
      EXPECT_EQ(v, 123);
    }
  }
  // NaN is checked apart from the table because it never compares equal to itself. This call also
  // omits the end pointer.
  double v;
  EXPECT_EQ(UTXMLGetDouble(u"NaN", &v), 0u);
  EXPECT_TRUE(isnan(v));
}

TEST(XmlConvert, DateTimes) {
  struct Case {
    const char16_t* text;
    uint32_t status;
    // The defaults let a failing row give just its text and status.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, hasTime = 0, zone = 0;  // a failing text: none
  } cases[] = {
      {u"2006-09-16T00:00:00Z", 0, 2006, 9, 16, 0, 0, 0, 0, 1, 0},
      {u"2021-03-01T01:30:00+02:00", 0, 2021, 2, 28, 23, 30, 0, 0, 1, 120},
      {u"2020-12-31T23:00:00-01:30", 0, 2021, 1, 1, 0, 30, 0, 0, 1, -90},
      {u"2024-02-28T22:00:00-03:00", 0, 2024, 2, 29, 1, 0, 0, 0, 1, -180},
      {u"2010-05-06T07:08:09.12345", 0, 2010, 5, 6, 7, 8, 9, 123, 1, 0},
      {u"2010-05-06", 0, 2010, 5, 6, 0, 0, 0, 0, 0, 0},
      {u"2010", 0, 2010, 1, 1, 0, 0, 0, 0, 0, 0},
      {u"1999-12-31T24:00:00", 0, 2000, 1, 1, 0, 0, 0, 0, 1, 0},
      {u"2010-13-01", 15},
      {u"2011-02-29", 15},
      {u"2010-01-01T25:00", 15},
      {u"2010-01-01T10:00:00Zx", 15},
      {u"10-01-01", 15},
      {u"", 15},
  };
  // Times with an offset are expected in UTC, with the offset kept in zone: 01:30 at +02:00 on 1
  // March 2021 becomes 23:30 on 28 February, zone 120. Hour 24 rolls over to the next day, and a
  // missing month or day reads as 1.
  for (const auto& c : cases) {
    UTXMLDATETIME t{};
    EXPECT_EQ(UTXMLGetDateTime(c.text, &t), c.status);
    if (c.status) continue;
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.mo);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.hour, c.h);
    EXPECT_EQ(t.minute, c.mi);
    EXPECT_EQ(t.second, c.s);
    EXPECT_EQ(t.millisecond, c.ms);
    // Tells a bare date from a midnight time, which otherwise have the same fields.
    EXPECT_EQ(t.hasTime, c.hasTime);
    EXPECT_EQ(t.zoneMinutes, c.zone);
  }
}

}  // namespace
