// The utility library's string functions.
#include <gtest/gtest.h>

#include <string>

#include "zavut_str.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the table tests only the sign and not the size of
// the difference.
int Sign(int32_t v) { return (v > 0) - (v < 0); }

// The byte 0xe9 must count as 233 to equal U+00E9, where a signed char would make it negative.
// U+0100 is 256 and so sorts above 0xff, which is 255. A null wide string compares like an empty
// one.
TEST(BaseStrings, CompareUtf16WithEightBit) {
  struct Case {
    const char16_t* w;
    const char* s;
    int sign;
  } cases[] = {
      {u"abc", "abc", 0},  {u"abc", "abd", -1}, {u"abd", "abc", 1}, {u"ab", "abc", -1},
      {u"abc", "ab", 1},   {u"", "", 0},        {u"\u00e9", "\xe9", 0},  // bytes read as 0-255
      {u"\u0100", "\xff", 1}, {nullptr, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Sign(UTwsstrcmp(c.w, c.s)), c.sign) << c.s;
  // Three units stop short of the difference, and the fourth compares X with Y.
  EXPECT_EQ(UTwsstrncmp(u"abcX", "abcY", 3), 0);
  EXPECT_LT(UTwsstrncmp(u"abcX", "abcY", 4), 0);
  EXPECT_EQ(UTwsstrncmp(u"ab", "ab", 10), 0);  // both end before n
  EXPECT_EQ(UTwsstrncmp(u"a", "b", 0), 0);
}

TEST(BaseStrings, WidenAndNarrow) {
  // Eight units hold the three characters and the terminator, as this copy takes no bound.
  char16_t w[8];
  EXPECT_EQ(UTwsstrcpy(w, "r\xe9l"), w);
  EXPECT_EQ(std::u16string(w), u"r\u00e9l");
  char s[8];
  EXPECT_EQ(UTswstrcpy(s, u"ppt/a"), s);
  EXPECT_STREQ(s, "ppt/a");

  char bounded[4] = {'x', 'x', 'x', 'x'};
  UTswstrncpy(bounded, u"abcdef", 4);
  EXPECT_STREQ(bounded, "abc");  // at most n - 1 units, always terminated
  // One lone char with n 0: even a terminator would be a write too many.
  char untouched = 'x';
  UTswstrncpy(&untouched, u"a", 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(BaseStrings, BoundedCopyAndLength) {
  char16_t d[4] = {u'x', u'x', u'x', u'x'};
  UTwstrncpy_safe(d, u"hello", 4);
  EXPECT_EQ(std::u16string(d), u"hel");
  // The shorter text must bring its own terminator, or the "el" of the first copy would show
  // behind it.
  UTwstrncpy_safe(d, u"h", 4);
  EXPECT_EQ(std::u16string(d), u"h");
  EXPECT_EQ(UTwstrnlen(u"abc", 10), 3u);
  EXPECT_EQ(UTwstrnlen(u"abc", 2), 2u);
  EXPECT_EQ(UTwstrnlen(nullptr, 5), 0u);
}

// Unlike O12wstrtol, this skips leading blanks and tabs and accepts a plus sign. It stops at the
// first unit that is no digit, so "  -34pt" gives -34, and it wraps modulo 2^32 in the same way:
// 4294967297 gives 1.
TEST(BaseStrings, Wtoi) {
  struct Case {
    const char16_t* text;
    int32_t expected;
  } cases[] = {
      {u"12", 12},        {u"  -34pt", -34},    {u"+7", 7},         {u"abc", 0},
      {u"", 0},           {nullptr, 0},         {u"\t\n9", 9},      {u"2147483648", INT32_MIN},
      {u"-2147483648", INT32_MIN}, {u"4294967297", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(UTwtoi(c.text), c.expected);
}

}  // namespace
