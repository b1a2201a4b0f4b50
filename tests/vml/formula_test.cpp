// Formulas, adjust values and path strings: every operator as one table of
// exact values, @ and # references, named values, the 128 limit; the
// rectangle test as a table; path output as one golden trace of decoded
// drawing records.

#include "host_check.h"
#include "vml_fixture.h"

namespace {

using vmltest::State;

// Checks the formula evaluator, the adjust value parser and the path strings, mostly by tables run
// against one state. VMLEvalFormula takes @n from the results stored so far, #n from the adjust
// values and named values from the top frame and the shape, so each test sets these up first; a
// row's expected value counts only when its status is 0. Path tests store a text with
// VMLSetPathText, then ask whether it is a rectangle or send it out as drawing records, which a
// callback in the host table receives. The frames are locals, so the tests unhook them from the
// state before they end.
struct FormulaCase {
  const char16_t* text;
  int32_t expected;
  uint16_t status;
};

TEST(VmlFormulas, EveryOperatorAndReference) {
  State st;
  VMLState* s = st.get();
  VMLFrame frame = {};
  // xcenter adds the origin to half the coordinate width: 100 + 21600 / 2 = 10900.
  frame.originX = 100;
  frame.coordWidth = 21600;
  frame.coordHeight = 10800;
  frame.width = 1440;
  // An odd height shows the order of steps in emuheight2: 721 is halved to 360 first and then
  // multiplied by 635, giving 228600. Halving last would give 228917.
  frame.height = 721;
  s->topFrame = &frame;
  s->shape.strokeOn = 1;
  s->shape.fillOn = 1;
  s->shape.pen.width = 15;
  // Operands combine as in "sum #0 21600 0", 5400 + 21600 - 0 = 27000, and "sumangle 1 2 1", 1 + 2
  // x 65536 - 1 x 65536 = 65537. Division rounds by adding 0.5 and cutting toward zero, so "prod
  // -7 1 2" goes from -3.5 to -3; a zero divisor leaves the first operand. An unknown named value
  // or a reference out of range reads as 0 with status 0, while an unknown operator is an error.
  const FormulaCase cases[] = {
      {u"val 5", 5, 0},
      {u"sum #0 21600 0", 27000, 0},
      {u"prod @0 1 2", 2, 0},  // 3 x 1 / 2 + 0.5, truncated
      {u"prod 7 3 0", 7, 0},
      {u"product 10 10 3", 33, 0},
      {u"prod -7 1 2", -3, 0},
      {u"prod 2147483647 2 1", INT32_MAX, 0},  // saturates in double
      {u"mid -3 0", -1, 0},
      {u"mid 2147483647 2147483647", INT32_MAX, 0},
      {u"abs -7", 7, 0},
      {u"abs -2147483648", INT32_MIN, 0},
      {u"min 3 -2", -2, 0},
      {u"max 3 -2", 3, 0},
      {u"if 0 10 20", 20, 0},
      {u"if 1 10 20", 10, 0},
      {u"mod 3 4 0", 5, 0},
      {u"mod 2147483647 2147483647 2147483647", INT32_MAX, 0},  // squares in double
      {u"atan2 1 1", 46 << 16, 0},
      {u"atan2 -1 0", 179 << 16, 0},  // an exact table tangent gives the next degree
      {u"sin 10000 5898240", 10000, 0},  // 90 degrees in 16.16
      {u"cos 10000 5898240", 0, 0},
      {u"cos 10000 11796480", -10000, 0},
      {u"cosatan2 100 1 0", 99, 0},
      {u"sinatan2 100 1 0", 1, 0},
      {u"sqrt 0", 0, 0},
      {u"sqrt -5", -5, 0},
      {u"sqrt 100", 9, 0},
      {u"sumangle 1 2 1", 65537, 0},
      {u"sumangle 0 32768 0", INT32_MIN, 0},  // wraps in 32 bits
      {u"ellipse 0 10 100", 99, 0},
      {u"ellipse 5 0 100", 5, 0},  // b = 0 stays in double: infinite ratio
      {u"ellipse 0 0 100", 0, 0},
      {u"tan 100 2949120", 100, 0},
      {u"tan 100 5898240", 0, 0},  // cosine 0: no division by zero
      {u"sum 2147483647 1 0", INT32_MIN, 0},
      {u"val width", 21600, 0},
      {u"val HEIGHT", 10800, 0},
      {u"val xcenter", 10900, 0},
      {u"val ylimo", 0, 0},
      {u"val hasstroke", 1, 0},
      {u"val hasfill", 1, 0},
      {u"val pixellinewidth", 15, 0},
      {u"val pixelheight", 721, 0},
      {u"val emuwidth", 914400, 0},
      {u"val emuheight2", 360 * 635, 0},
      {u"val nosuch", 0, 0},
      {u"val @5", 0, 0},   // only three results exist when it is read
      {u"val @-1", 0, 0},
      {u"val #1", 0, 0},   // one adjust value
      {u"val #-1", 0, 0},
      {u"  val   -12  ", -12, 0},
      {u"nosuch 1 2", 0, kFutNotFound},
      {u"", 0, kFutNotFound},
      {u"   ", 0, kFutNotFound},
      {u"val", 0, kFutNotFound},  // ends inside the name
  };
  for (const FormulaCase& c : cases) {
    // Set again for each case, because a formula that succeeds raises formulaCount, and the next
    // case would then see a fourth result.
    s->adjust[0] = 5400;
    s->shape.adjustCount = 1;
    s->formulas[0] = 3;
    s->formulas[1] = 4;
    s->formulas[2] = 5;
    s->formulaCount = 3;
    // A pattern that no row expects, so a result of 0 must really have been written.
    int32_t slot = 0x5A5A5A5A;
    // The length given is larger than any text in the table, so the terminating zero has to end
    // the scan.
    const uint16_t status = VMLEvalFormula(c.text, 200, &slot, s);
    EXPECT_EQ(status, c.status) << vmltest::Narrow(c.text);
    if (c.status == 0) {
      EXPECT_EQ(slot, c.expected) << vmltest::Narrow(c.text);
      EXPECT_EQ(s->formulaCount, 4) << vmltest::Narrow(c.text);
    } else {
      EXPECT_EQ(s->formulaCount, 3) << vmltest::Narrow(c.text);  // the next v:f takes the same slot
    }
  }
  // frame is destroyed before st, which must not be left holding its address.
  s->topFrame = nullptr;
}

// Operator names are matched whole and as written; named values whole and
// without case. Every named value, and names one unit short, long or off.
TEST(VmlFormulas, NamesMatchWhole) {
  State st;
  VMLState* s = st.get();
  VMLFrame frame = {};
  // ycenter is 50 + 100 / 2 = 100.
  frame.originY = 50;
  frame.coordWidth = 200;
  frame.coordHeight = 100;
  frame.width = 30;
  frame.height = 40;
  s->topFrame = &frame;
  s->shape.strokeOn = 1;
  s->shape.pen.width = 9;
  // Both kinds of name must match whole, but a miss differs: after "val" it yields 0 with status
  // 0, as an operator it fails. Case matters for operators only, so "val Height" works and "VAL 5"
  // does not. In "val 7width" the number ends at the letter and counts as 7.
  const FormulaCase cases[] = {
      {u"val ycenter", 100, 0},     {u"val XLimo", 0, 0},       {u"val lineDrawn", 1, 0},
      {u"val pixelWidth", 30, 0},   {u"val emuheight", 40 * 635, 0},
      {u"val emuwidth2", 15 * 635, 0}, {u"val Height", 100, 0},   {u"val hasfill", 0, 0},
      {u"val widths", 0, 0},        {u"val widt", 0, 0},        {u"val emuwidth3", 0, 0},
      {u"val emu", 0, 0},           {u"val pixelwidthx", 0, 0}, {u"val pixellinewidt", 0, 0},
      {u"val xcentre", 0, 0},       {u"val ylim", 0, 0},        {u"val hasstrokes", 0, 0},
      {u"val linedrawn2", 0, 0},    {u"val qwidth", 0, 0},      {u"val 7width", 7, 0},
      {u"sum 1 2 0", 3, 0},          {u"su 1 2 0", 0, kFutNotFound},
      {u"summ 1 2 0", 0, kFutNotFound}, {u"sumangl 1 2 0", 0, kFutNotFound},
      {u"Sum 1 2 0", 0, kFutNotFound}, {u"VAL 5", 0, kFutNotFound},
      {u"prods 1 2 3", 0, kFutNotFound}, {u"produc 1 2 3", 0, kFutNotFound},
      {u"atan 1 1", 0, kFutNotFound}, {u"sin2 1 1", 0, kFutNotFound},
      {u"i 1 2 3", 0, kFutNotFound},  {u"iff 1 2 3", 0, kFutNotFound},
      {u"ma 1 2", 0, kFutNotFound},   {u"mo 1 2", 0, kFutNotFound},
      {u"ellipses 1 2 3", 0, kFutNotFound}, {u"sum- 1 2 0", 0, kFutNotFound},
      {u"-sum 1 2 0", 0, kFutNotFound}, {u"2sum 1 2 0", 0, kFutNotFound},
      {u"sumanglesumx 1 2 0", 0, kFutNotFound},  // twelve units: refused before any look-up
  };
  for (const FormulaCase& c : cases) {
    s->formulaCount = 0;
    int32_t slot = 0x5A5A5A5A;
    EXPECT_EQ(VMLEvalFormula(c.text, 200, &slot, s), c.status) << vmltest::Narrow(c.text);
    if (c.status == 0) {
      EXPECT_EQ(slot, c.expected) << vmltest::Narrow(c.text);
    }
  }
  s->topFrame = nullptr;
}

TEST(VmlFormulas, OnlyOneHundredTwentyEightResults) {
  State st;
  VMLState* s = st.get();
  for (int i = 0; i < 128; ++i) {
    // The result goes straight into the next free slot, and the call itself advances formulaCount.
    // From the second round on @0 reads the stored 1, so each later result is 1 + 1 - 0 = 2.
    ASSERT_EQ(VMLEvalFormula(u"sum @0 1 0", 20, &s->formulas[s->formulaCount], s), 0);
  }
  EXPECT_EQ(s->formulaCount, 128);
  EXPECT_EQ(s->formulas[0], 1);    // @0 read 0 while no result existed
  EXPECT_EQ(s->formulas[127], 2);
  int32_t beyond = 77;
  // With the table full the call still reports success but writes nothing, so a caller cannot
  // learn from the status that the result was dropped.
  EXPECT_EQ(VMLEvalFormula(u"val 5", 5, &beyond, s), 0);
  EXPECT_EQ(beyond, 77);
  EXPECT_EQ(s->formulaCount, 128);
}

TEST(VmlFormulas, AdjustValuesFillWhatTheShapeLeft) {
  State st;
  VMLState* s = st.get();
  // The empty first place still counts as a position, so the count is 2, yet it stays open for a
  // later call to fill.
  VMLParseAdjustValues(u",200", 10, s);  // the shape's own
  EXPECT_EQ(s->shape.adjustCount, 2);
  // Fills places 0 and 2 only; 21600 is ignored because the shape already gave 200 for place 1.
  VMLParseAdjustValues(u"5400, 21600 ,300", 20, s);  // then its shapetype's
  EXPECT_EQ(s->adjust[0], 5400);
  EXPECT_EQ(s->adjust[1], 200);
  EXPECT_EQ(s->adjust[2], 300);
  EXPECT_EQ(s->shape.adjustCount, 3);
  // Places 0 to 2 are taken, so this list supplies 3 to 7; its 9 and 10 are dropped.
  VMLParseAdjustValues(u"1,2,3,4,5,6,7,8,9,10", 40, s);  // eight at most
  EXPECT_EQ(s->shape.adjustCount, 8);
  EXPECT_EQ(s->adjust[7], 8);
}

TEST(VmlPath, RectangleTest) {
  State st;
  struct Case {
    const char16_t* path;
    uint32_t rectangle;
  };
  // A rectangle is a start point and three line points whose sides follow the axes. With r each
  // pair is relative to the point before it: 100,0 then 0,100 then -100,0 from the origin reach
  // 100,0, 100,100 and 0,100. A last corner at 0,101 is enough to fail, as is any curve or arc.
  const Case cases[] = {
      {u"m 0,0 l 100,0, 100,100, 0,100 x e", 1},
      {u"m 0,0 l 100,0, 100,100, 0,100, 0,0 x e", 0},  // a fifth point
      {u"m0,0l0,100,100,100,100,0xe", 1},
      {u"m0,0 r100,0,0,100,-100,0 x e", 1},
      {u"m0,0 l100,0,100,100,0,101 x e", 0},
      {u"m0,0 l100,0 c 1,1 2,2 3,3 e", 0},
      {u"m0,0 l100,0,100,100,0,100 ae 1,1 1,1 0,0", 0},
      {u"", 0},
      {u"l 100,0, 100,100, 0,100", 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(VMLSetPathText(c.path, 100, st.get()), 0);
    EXPECT_EQ(VMLPathIsRectangle(st.get()), c.rectangle) << vmltest::Narrow(c.path);
    // The test drops the points it parsed, so those of one path cannot be counted in the next.
    EXPECT_EQ(st.get()->pointCount, 0);
  }
  st.get()->shape.flags |= 4;  // a text path: no rectangle, and the path is spent
  // The same text as the first row, which was a rectangle there; only the flag makes the
  // difference.
  VMLSetPathText(u"m 0,0 l 100,0, 100,100, 0,100 x e", 100, st.get());
  EXPECT_EQ(VMLPathIsRectangle(st.get()), 0u);
  EXPECT_EQ(st.get()->pathLength, 0u);
}

TEST(VmlPath, PointsWithUnits) {
  State st;
  int32_t used = 0;
  EXPECT_EQ(VMLParsePoint(u" 1in, 2pt", 20, &used, st.get()), 0);
  // All nine units of the text are used, the leading space included.
  EXPECT_EQ(used, 9);
  EXPECT_EQ(VMLParsePoint(u"10", 20, &used, st.get()), 0);  // no y: 0
  // A blank text adds no point, so two remain after three calls.
  EXPECT_EQ(VMLParsePoint(u"  ", 20, &used, st.get()), kFutNotFound);
  ASSERT_EQ(st.get()->pointCount, 2);
  const int32_t* p = static_cast<const int32_t*>(st.get()->points.pointer);
  // Lengths come out in twentieths of a point: 1in is 1440 and 2pt is 40. A bare number such as 10
  // is kept as it is.
  EXPECT_EQ(p[0], 1440);
  EXPECT_EQ(p[1], 40);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 0);
}

// Decodes the drawing records as words, one line each.
std::string* g_trace = nullptr;
// Ignores the two context arguments and writes through g_trace, which must point to a string
// before any path is sent. Only the first 64 bytes of a record are printed, but its full size is
// given, so a long point list still shows a change in length.
uint32_t Record(uint32_t code, uint32_t size, const void* data, void*, void*) {
  *g_trace += std::to_string(code) + " size=" + std::to_string(size) +
              vmltest::Words(data, size < 64 ? size : 64) + (size > 64 ? " ...\n" : "\n");
  return 0;
}

TEST(VmlPath, OutputAsGoldenTrace) {
  State st;
  VMLState* s = st.get();
  s->host.HostPutGraphicsRecord = Record;
  VMLFrame frame = {};
  frame.originX = -10;
  frame.coordWidth = 21600;
  frame.coordHeight = 21600;
  s->topFrame = &frame;
  s->formulas[0] = 500;
  s->formulas[1] = 600;
  // Only @0 and @1 exist, so the @5 in one of the paths refers to a result that is not there.
  s->formulaCount = 2;
  struct Case {
    const char16_t* path;
    uint32_t fillOn, fillPresence, strokeOn, strokePresence;
  };
  const Case cases[] = {
      {u"m 0,0 l 100,0, 100,100, 0,100 x e", 1, 1, 1, 1},
      {u"m 0,0 l 100,0, 100,100, 0,100 x e", 0, 1, 0, 0},  // not filled; stroked by default
      {u"m0,0 c 10,0 20,10 30,30 l 40,40 x e m 100,100 r 10,0 0,10 e", 1, 0, 1, 0},
      {u"m10,10 t10,10 v 5,5 10,10 15,15 e", 1, 0, 1, 0},
      {u"m 0,0 qx 100,100 0,200 qy 100,300 -50,250 e", 1, 0, 1, 0},
      {u"m 0,0 ae 100,100 50,50 0,5898240 al 200,200 10,10 0,-5898240 e", 1, 0, 1, 0},
      {u"m0,0 at 0,0 100,100 100,50 50,0 ar 0,0 1,1 1,0 0,1 wa 0,0 10,10 10,5 5,0 wr 1,1 2,2 2,1 1,2 e",
       1, 0, 1, 0},
      {u"m @0,@1 l @5,10 nf ns hahb qb e", 1, 0, 1, 0},
      {u"m0,0l21600", 1, 0, 1, 0},  // a pair without y: y = 0, and no end letter
      {u"", 1, 0, 1, 0},
      {u"123,456 ,,,", 1, 0, 1, 0},
      {u"e e", 1, 0, 1, 0},
      {u"m 99999999999999,-99999999999 l ,, , 5", 1, 0, 1, 0},
  };
  std::string trace;
  g_trace = &trace;
  for (const Case& c : cases) {
    trace += "== " + vmltest::Narrow(c.path) + "\n";
    s->shape.fillOn = c.fillOn;
    s->shape.fillPresence = c.fillPresence;
    s->shape.strokeOn = c.strokeOn;
    s->shape.strokePresence = c.strokePresence;
    ASSERT_EQ(VMLSetPathText(c.path, 200, s), 0);
    EXPECT_EQ(VMLOutputPath(s), 0);
    // Output uses up both the text and the points, so each case starts from an empty path.
    EXPECT_EQ(s->pathLength, 0u);
    EXPECT_EQ(s->pointCount, 0);
  }
  // trace is a local, so the global must not keep its address after the test.
  g_trace = nullptr;
  s->topFrame = nullptr;
  EXPECT_GOLDEN(trace, "tests/vml/golden/paths.trace",
                "Path strings sent as drawing records (code size=bytes, then the i32 words):\n"
                "778 path start with the frame's coordinate box, 775/787/776 point lists\n"
                "(kind 2 lines, 3 Beziers), 818 new figure, 780 close, 779 end, 781 paint\n"
                "(2 fill, 1 stroke), 773 line, 788/800 arcs by box and angles, 768/799 arcs\n"
                "by box and points. ae draws its line to the arc's start on the ellipse.");
}

TEST(VmlPath, PointsStopAtTheCap) {
  State st;
  std::u16string path = u"m0,0 l";
  // 70000 pairs, more than the 65535 points a path can hold.
  for (int i = 0; i < 70000; ++i) path += u"1,1,";
  ASSERT_EQ(VMLSetPathText(path.c_str(), static_cast<uint32_t>(path.size()), st.get()), 0);
  uint32_t lines = 0;
  st.get()->host.HostPutGraphicsRecord = [](uint32_t code, uint32_t size, const void* data, void* c1,
                                            void*) -> uint32_t {
    // The callback is a plain function pointer and can capture nothing, so the counter reaches it
    // through context1.
    if (code == 775) ++*static_cast<uint32_t*>(c1);
    // The second word of the line record is the number of points, which stops at the cap.
    if (code == 775) { EXPECT_EQ(static_cast<const uint32_t*>(data)[1], 65535u); }
    return 0;
  };
  st.get()->host.context1 = &lines;
  EXPECT_EQ(VMLOutputPath(st.get()), 0);
  // The points beyond the cap are dropped, not sent in a second list.
  EXPECT_EQ(lines, 1u);
}

}  // namespace
