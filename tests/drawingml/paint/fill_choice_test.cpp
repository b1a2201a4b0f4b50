// The choice among the fill elements that the fill-bearing readers share:
// which elements a take mask accepts, what noFill leaves open or skips, and
// what an element outside the mask leaves untouched.

#include <gtest/gtest.h>

#include <string>

#include "drawingml/paint/fill_choice.h"
#include "oa12tags.h"
#include "paint_fixture.h"

using namespace painttest;

TEST(FillChoice, TakeMaskAndNoFillModes) {
  HeapBalance heap;
  constexpr uint32_t kFour = kOa12TakeFourFills;
  const struct {
    const char* xml;
    const char* name;
    uint32_t take;
    int met;
    uint32_t kind;
    bool open;  // the element is still on the stack afterwards
  } cases[] = {
      {"<a:noFill/>", "noFill", kFour | kOa12TakeNoFill, kOa12FillLeftOpen, kOa12FillNone, true},
      {"<a:noFill><a:x/></a:noFill>", "noFill", kFour | kOa12TakeNoFillSkip, kOa12FillConsumed,
       kOa12FillNone, false},
      {"<a:noFill/>", "noFill", kFour, kOa12FillNotMet, kOa12FillNotGiven, true},
      {"<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", "solidFill", kFour, kOa12FillConsumed,
       kOa12FillSolid, false},
      {"<a:gradFill/>", "gradFill", kFour, kOa12FillConsumed, kOa12FillGradient, false},
      {"<a:pattFill prst=\"pct5\"/>", "pattFill", kFour, kOa12FillConsumed, kOa12FillPattern, false},
      {"<a:blipFill/>", "blipFill", kFour, kOa12FillConsumed, kOa12FillPicture, false},
      {"<a:blipFill/>", "blipFill", kOa12TakeSolid | kOa12TakeGrad | kOa12TakePatt, kOa12FillNotMet,
       kOa12FillNotGiven, true},
      {"<a:ln/>", "ln", kFour | kOa12TakeNoFillSkip, kOa12FillNotMet, kOa12FillNotGiven, true},
  };
  for (const auto& c : cases) {
    State state;
    Reader reader(Doc(c.xml));
    ASSERT_TRUE(reader.ok());
    const O12TagRecord tag = reader.Enter(c.name, state.get());
    EXPECT_EQ(Oa12IsFillChoice(tag, c.take), c.met != kOa12FillNotMet) << c.xml;
    Oa12Fill fill{};
    int met = -1;
    EXPECT_EQ(Oa12ReadFillChoice(reader.get(), tag, c.take, &fill, state.get(), &met), 0) << c.xml;
    EXPECT_EQ(met, c.met) << c.xml;
    EXPECT_EQ(fill.kind, c.kind) << c.xml;
    EXPECT_EQ(state->tagStack.top, c.open ? 0 : -1) << c.xml;
    Oa12DestroyFill(&fill);
  }
}
