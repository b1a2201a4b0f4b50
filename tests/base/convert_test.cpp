// Number and UTF-16 text conversions.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fut_base.h"

namespace {

// One table row for both parsers. n is the number of units passed to the call, which may be less
// than the text holds. expected has 64 bits so that it can hold negative results as well as
// 0xFFFFFFFF.
struct ParseCase {
  const char* name;
  const char16_t* text;
  uint32_t n;
  int64_t expected;
};

// The sign uses up one unit of n, so "-12" with n 2 reads only "-1". Digits past the range wrap
// modulo 2^32 instead of saturating: 99999999999 - 23 * 4294967296 = 1215752191, and 2147483648
// comes out as INT32_MIN.
TEST(BaseConvert, Wstrtol) {
  const ParseCase cases[] = {
      {"negative whole", u"-12", 3, -12},
      {"minus counts among n", u"-12", 2, -1},
      {"stops at a letter", u"12ab", 4, 12},
      {"no blank skipped", u" 5", 2, 0},
      {"lone minus", u"-", 1, 0},
      {"plus is not a sign", u"+5", 2, 0},
      {"minus examined with n 0", u"-5", 0, 0},
      {"n bounds digits", u"123", 2, 12},
      {"wraps past 2^32", u"4294967297", 10, 1},
      {"wraps past int max", u"2147483648", 10, INT32_MIN},
      {"most negative", u"-2147483648", 11, INT32_MIN},
      {"long wrap", u"99999999999", 11, 1215752191},
      {"stops at NUL", u"7\0" "9", 3, 7},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(O12wstrtol(c.text, c.n), c.expected) << c.name;
}

// The text is read as hexadecimal. Each digit shifts the value left by four bits, so the ninth
// digit of "123456789" pushes out the leading 1 and leaves 0x23456789. Reading stops at the first
// unit that is no hex digit, which is why "0x1F" gives 0.
TEST(BaseConvert, Wstrtod) {
  const ParseCase cases[] = {
      {"upper", u"1F", 2, 31},          {"lower", u"1f", 2, 31},
      {"bad first", u"G1", 2, 0},        {"ff", u"ff", 2, 255},
      {"no 0x prefix", u"0x1F", 4, 0},   {"all ones", u"FFFFFFFF", 8, 0xFFFFFFFFu},
      {"ninth digit shifts", u"123456789", 9, 0x23456789u},
      {"n bounds", u"ABC", 2, 0xAB},     {"minus stops", u"-1", 2, 0},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(O12wstrtod(c.text, c.n), static_cast<uint32_t>(c.expected)) << c.name;
}

TEST(BaseConvert, Wstrnlen) {
  EXPECT_EQ(O12wstrnlen(u"abc\0d", 5), 3u);
  EXPECT_EQ(O12wstrnlen(u"abc", 2), 2u);  // no NUL within n
  EXPECT_EQ(O12wstrnlen(u"", 4), 0u);
  EXPECT_EQ(O12wstrnlen(nullptr, 0), 0u);  // n = 0 reads nothing
}

// Buffer pre-filled with 'x' so that writes past the text show.
std::u16string Fill(int n) { return std::u16string(static_cast<size_t>(n) + 2, u'x'); }

// n counts the terminator, and a number that does not fit loses its leading digits, not its last
// ones. With n 4 there is room for three units: 12345 becomes "345", while -12345 keeps its sign
// and becomes "-45". With n 1 only the terminator is written.
TEST(BaseConvert, Ltowstr) {
  struct Case {
    int32_t value;
    int32_t n;
    const char16_t* text;  // the written text including the NUL and the untouched rest
  } cases[] = {
      {INT32_MIN, 12, u"-2147483648\0xx"},
      {0, 12, u"0\0xxxxxxxxxxxx"},
      {12345, 4, u"345\0xx"},
      {-12345, 4, u"-45\0xx"},
      {7, 1, u"\0xx"},
      {-7, 2, u"-\0xx"},
      {INT32_MAX, 11, u"2147483647\0xx"},
      {-9, 3, u"-9\0xx"},
  };
  std::u16string untouched = u"xx";
  EXPECT_EQ(O12ltowstr(5, untouched.data(), 0), 0);  // no room for the terminator
  EXPECT_EQ(untouched, u"xx");
  for (const Case& c : cases) {
    std::u16string buf = Fill(c.n);
    int32_t len = O12ltowstr(c.value, buf.data(), c.n);
    // The explicit length carries the comparison past the embedded NUL to the filler behind it.
    // The one-argument constructor used for len below stops at that NUL, so the returned length
    // excludes the terminator.
    std::u16string expected(c.text, buf.size());
    EXPECT_EQ(buf, expected) << c.value << " into " << c.n;
    EXPECT_EQ(len, static_cast<int32_t>(std::u16string(c.text).size())) << c.value << " into " << c.n;
  }
}

// Unlike O12ltowstr, this writes no terminator, so n counts digits only: 12345 with n 3 leaves
// "345" followed directly by filler. The expected strings hold no NUL and can be built without a
// length.
TEST(BaseConvert, Dtowstr) {
  struct Case {
    uint32_t value;
    int32_t n;
    const char16_t* after;  // the first n + 2 units afterwards
  } cases[] = {
      {7, 3, u"7xxxx"},
      {12345, 3, u"345xx"},
      {4294967295u, 10, u"4294967295xx"},
      {0, 2, u"0xxx"},
  };
  for (const Case& c : cases) {
    std::u16string buf = Fill(c.n);
    O12dtowstr(c.value, buf.data(), c.n);
    EXPECT_EQ(buf, std::u16string(c.after)) << c.value << " with " << c.n;
  }
  // A zero or negative count must write nothing, not even one digit.
  for (int32_t n : {0, -1, INT32_MIN}) {
    std::u16string buf = u"xx";
    O12dtowstr(5, buf.data(), n);
    EXPECT_EQ(buf, u"xx") << n;
  }
}

// What O12ltowstr writes O12wstrtol reads back, over the values where the
// signed arithmetic would overflow.
TEST(BaseConvert, RoundTrip) {
  // The longest text here is that of INT32_MIN, 11 units and a terminator, which fits the 16 units
  // of buf.
  for (int32_t v : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 999999999, INT32_MAX}) {
    char16_t buf[16];
    int32_t len = O12ltowstr(v, buf, 16);
    EXPECT_EQ(O12wstrtol(buf, static_cast<uint32_t>(len)), v);
  }
}

}  // namespace
