// The shared value tests of the DrawingML readers: whole-text equality with
// ASCII, and the boolean words, including an absent (NULL) value.
#include <gtest/gtest.h>

#include <string>

#include "drawingml/shared/read_steps.h"

namespace {

TEST(ReadSteps, TextEqualityAndBooleanWords) {
  struct Case {
    const char16_t* text;
    bool isTrue, isFalse, isEmpty, isT;
  };
  const Case cases[] = {
      {nullptr, false, false, true, false},  // absent reads as the empty text
      {u"", false, false, true, false},
      {u"1", true, false, false, false},
      {u"true", true, false, false, false},
      {u"0", false, true, false, false},
      {u"false", false, true, false, false},
      {u"t", false, false, false, true},
      {u"10", false, false, false, false},
      {u"tru", false, false, false, false},
      {u"truex", false, false, false, false},
      {u"TRUE", false, false, false, false},
      {u"\u0131", false, false, false, false},  // low byte '1', high byte set
      {u"\u0174", false, false, false, false},  // low byte 't'
  };
  for (const Case& c : cases) {
    const std::u16string shown = c.text ? c.text : u"(null)";
    SCOPED_TRACE(std::string(shown.begin(), shown.end()));
    EXPECT_EQ(Oa12ReadIsTrue(c.text), c.isTrue);
    EXPECT_EQ(Oa12ReadIsFalse(c.text), c.isFalse);
    EXPECT_EQ(Oa12ReadTextIs(c.text, ""), c.isEmpty);
    EXPECT_EQ(Oa12ReadTextIs(c.text, "t"), c.isT);
  }
}

}  // namespace
