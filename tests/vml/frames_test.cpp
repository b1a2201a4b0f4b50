// Frames and transforms: nested groups with coordorigin/coordsize, rotation,
// flips and percent sizes as one golden trace; the drawing record; the
// scaling helpers as tables; hostile sizes (run under UBSan); the stack's
// growth failure and cap.

#include "host_check.h"
#include "vml_fixture.h"

namespace {

using vmltest::State;

using vmltest::Words;
uint32_t Record(uint32_t code, uint32_t size, const void* data, void* c1, void*) {
  static_cast<zavhost::RecordingHost*>(c1)->Record("#51 record " + std::to_string(code) + Words(data, size));
  return 0;
}
// The callback gets no size, so the length is fixed here: 48 bytes, printed as 12 words.
uint32_t Header(const void* rec, void* c1, void*) {
  static_cast<zavhost::RecordingHost*>(c1)->Record("#50 header" + Words(rec, 48));
  return 0;
}

// A shape-like element as the shape handlers place it: push, style and
// coordinates, placement.
void Open(State& st, uint32_t id, const char16_t* style, int32_t ox, int32_t oy, int32_t cw,
          int32_t ch, uint16_t coordFlags) {
  // The order matters: the push makes topFrame the new frame, the coordinates go into it, and
  // VMLApplyShapeStyle then places it. A failed ASSERT leaves this helper alone, so the calling
  // test goes on.
  VMLState* s = st.get();
  const O12TagRecord tag = {kVMLNsVml, id, 0, kVMLGroupVml};
  ASSERT_EQ(VMLPushFrame(&tag, nullptr, s), 0);
  // Bit 1 of coordFlags stands for a given origin, bit 2 for a given size. Without its bit a pair
  // of arguments is ignored and the frame keeps what the push put there.
  if (coordFlags & 1) {
    s->topFrame->originX = ox;
    s->topFrame->originY = oy;
  }
  if (coordFlags & 2) {
    s->topFrame->coordWidth = cw;
    s->topFrame->coordHeight = ch;
  }
  VMLStyle parsed;
  std::memset(&parsed, 0, sizeof parsed);
  if (style) VMLParseStyle(&parsed, style, 400, s);
  VMLApplyShapeStyle(style ? &parsed : nullptr, coordFlags, s);
}

void Close(State& st, uint32_t id) {
  const O12TagRecord tag = {kVMLNsVml, id, kO12TagEnd, kVMLGroupVml};
  VMLEndShape(&tag, nullptr, st.get());
}

TEST(VmlFrames, NestedGroupsAsGoldenTrace) {
  vmltest::HeapBalance balance;
  State st(0);
  VMLState* s = st.get();
  s->host.HostPutGraphicsRecord = Record;
  s->host.HostPutDrawingHeader = Header;
  vmltest::AddInlinePart(s, u"word/document.xml");
  vmltest::RegisterShapes(s, vmltest::Xml("<v:shape id=\"g\"/>"));
  s->currentShape = 0;
  VMLSetVerticalGrid(&st.handle, 1, 20, 30);
  // These give the oval below its height: 15840 - 1440 - 1440 leaves 12960 between the margins,
  // and mso-height-percent counts tenths of a percent, so 500 is half of that, 6480.
  st.info.pageHeight = 15840;
  st.info.marginTop = st.info.marginBottom = 1440;

  // At 20 units to the point, the box is 1440 x 720 with its left edge at 200. Flag 2 gives a
  // coordinate size but no origin.
  Open(st, kVMLTagGroup,
       u"position:absolute;left:10pt;top:20pt;width:72pt;height:36pt;rotation:30;flip:x;z-index:4",
       0, 0, 21600, 21600, 2);
  // Lengths without a unit are in the group's coordinates, so the right edge in bounds[2] is 1000
  // + 5000 = 6000, not yet scaled to the group's box.
  Open(st, kVMLTagRect, u"left:1000;top:2000;width:5000;height:5000", 0, 0, 0, 0, 0);
  EXPECT_EQ(s->shape.bounds[2], 6000);
  Close(st, kVMLTagRect);
  Open(st, kVMLTagGroup, u"left:0;top:0;width:10800;height:10800;flip:y", 100, 100, 1000, 0, 3);
  Open(st, kVMLTagOval, u"mso-height-percent:500;mso-height-relative:margin;width:100", 0, 0, 0, 0, 0);
  EXPECT_EQ(s->topFrame->height, 6480);
  Close(st, kVMLTagOval);
  Close(st, kVMLTagGroup);
  Close(st, kVMLTagGroup);
  EXPECT_EQ(st.info.frameCount, 0);
  EXPECT_EQ(s->topFrame, nullptr);

  const VMLDrawingRecord& d = st.info.drawing;
  EXPECT_EQ(d.one, 1u);
  EXPECT_EQ(d.anchor[0], 0u);
  EXPECT_EQ(d.flags, 24u);
  EXPECT_EQ(d.width, 1440);
  EXPECT_EQ(d.height, 720);
  EXPECT_EQ(d.wrapLeft, 180);
  EXPECT_EQ(d.wrapBottom, 0);
  EXPECT_EQ(d.zIndex, 4);
  EXPECT_EQ(d.minusOne, -1);
  EXPECT_EQ(st.info.drawingLeft, 200);
  EXPECT_EQ(st.info.position.horizontalRelative, 0u);  // absolute: not inline
  // Popping the last frame does not clear this bit, so the drawing still counts as open after its
  // elements have ended.
  EXPECT_TRUE(st.info.drawingFlags & kVMLDrawFrameOpen);
  EXPECT_GOLDEN(st.host.Trace(), "tests/vml/golden/frames.trace",
                "A group (coordsize 21600 in a 1440 x 720 box, rotated 30 degrees, flipped in x)\n"
                "holding a rectangle in its coordinates (no transform), and a group with\n"
                "coordorigin 100,100 and coordsize 1000,0 (height from the box), flipped in y,\n"
                "holding an oval 50% of the page's height between margins. Drawing object,\n"
                "kind, grid attributes, header and charset once; record 782 per transformed\n"
                "frame (flags 4/8 offset, 16/32 scale or flip, 2 rotation), 783 at its end,\n"
                "a break call (#10) at the end of every element.");
}

TEST(VmlFrames, InlineDrawingsModeTwoAndHiddenShapes) {
  // inline_ is the value expected in horizontalRelative, 1 for an inline drawing, and calls is the
  // number of host calls made by opening the shape. position:relative alone is still inline; with
  // left:5pt it is not.
  struct Case {
    const char16_t* style;
    uint16_t mode;
    uint32_t inline_;
    uint32_t hidden;
    size_t calls;
  };
  const Case cases[] = {
      {u"width:10pt;height:10pt", 0, 1, 0, 4},
      {u"position:static;width:10pt", 0, 1, 0, 4},
      {u"position:relative;width:10pt", 0, 1, 0, 4},
      {u"position:relative;left:5pt", 0, 0, 0, 4},
      {u"position:absolute;visibility:hidden", 0, 0, kVMLDrawHidden, 4},
      {u"position:absolute", 2, 0, 0, 0},  // inside a graphic frame: no drawing object
  };
  for (const Case& c : cases) {
    State st(1);
    st.info.mode = c.mode;
    Open(st, kVMLTagShape, c.style, 0, 0, 0, 0, 0);
    EXPECT_EQ(st.info.position.horizontalRelative, c.mode == 2 ? 0 : c.inline_) << vmltest::Narrow(c.style);
    EXPECT_EQ(st.info.drawingFlags & kVMLDrawHidden, c.hidden) << vmltest::Narrow(c.style);
    // Counted before Close, as the end of an element adds a break call of its own.
    EXPECT_EQ(st.host.lines().size(), c.calls) << vmltest::Narrow(c.style) << st.host.Trace();
    Close(st, kVMLTagShape);
  }
}

TEST(VmlFrames, MulDivAndScalePoints) {
  struct Case {
    int32_t a, b, c, r;
  };
  // The result is a * b / c. For 65536, 65536, 4 the product is 2^32, beyond 32 bits, yet the
  // exact quotient 2^30 must come out. A divisor of 0 gives 0.
  const Case cases[] = {
      {0, 5, 5, 0},         {7, 3, 3, 7},          {10, 20, 4, 50},
      {-10, 20, 4, -50},    {10, -20, -4, 50},     {10, 20, -4, -50},
      {7, 0, 3, 0},         {7, 3, 0, 0},          {INT32_MIN, 1, 2, -1073741824},
      {INT32_MIN, INT32_MIN, 1, 2147483647},  // the divisor halves to 0: saturates
      {65536, 65536, 4, 1073741824},          {1440, 21600, 1440, 21600},
  };
  for (const Case& c : cases) EXPECT_EQ(VMLMulDiv(c.a, c.b, c.c), c.r) << c.a << " " << c.b << " " << c.c;

  VMLFrame f = {};
  f.originX = 100;
  f.originY = 100;
  f.coordWidth = 1000;
  f.coordHeight = 2000;
  f.x = 50;
  f.y = 60;
  f.width = 500;
  f.height = 500;
  int32_t p[4] = {100, 100, 1100, 2100};
  // The count is in points, not numbers. A coordinate loses the origin, is scaled by box over
  // coordinate size and moved to the box: (1100 - 100) * 500 / 1000 + 50 = 550, and (2100 - 100) *
  // 500 / 2000 + 60 = 560.
  VMLScalePoints(&f, p, 2);
  EXPECT_EQ(p[0], 50);
  EXPECT_EQ(p[1], 60);
  EXPECT_EQ(p[2], 550);
  EXPECT_EQ(p[3], 560);
  f.coordWidth = 0;  // no coordinate width: nothing
  VMLScalePoints(&f, p, 2);
  EXPECT_EQ(p[2], 550);
}

TEST(VmlFrames, HostileSizesAndTheStackLimits) {
  vmltest::HeapBalance balance;
  State st(0);
  VMLState* s = st.get();
  Open(st, kVMLTagShape,
       u"position:absolute;left:-2147483648px;top:2147483647px;width:-2147483648px;"
       u"height:2147483647px;rotation:-2147483648;flip:x y",
       INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 3);
  // A coordinate width of -1 is the divisor with which INT32_MIN overflows a 32-bit quotient, and
  // a height of 0 cannot be divided by; both sit inside a frame that is itself at the limits.
  Open(st, kVMLTagShape, u"width:1px;height:0", INT32_MAX, INT32_MIN, -1, 0, 3);
  Close(st, kVMLTagShape);
  Close(st, kVMLTagShape);

  // A stack that cannot grow answers 13 and stays as it was.
  const O12TagRecord tag = {kVMLNsVml, kVMLTagShape, 0, kVMLGroupVml};
  HeapTestFailAt(1);
  const uint16_t count = st.info.frameCount;
  const uint16_t capacity = st.info.frameCapacity;
  void* block = s->frames.pointer;
  // Uses up the free slots so that the next push has to grow the block. Five rounds reach the
  // capacity only while at most five slots are free; a larger first block needs a higher bound.
  for (int i = 0; i < 5 && st.info.frameCount < st.info.frameCapacity; ++i) VMLPushFrame(&tag, nullptr, s);
  const uint16_t before = st.info.frameCount;
  HeapTestFailAt(1);
  EXPECT_EQ(VMLPushFrame(&tag, nullptr, s), kFutNoMemoryStore);
  HeapTestFailAt(0);
  EXPECT_EQ(st.info.frameCount, before);
  EXPECT_EQ(st.info.frameCapacity, capacity);
  // The old block must still be in place: a failed growth may neither free nor replace it, as the
  // frames below live there.
  EXPECT_EQ(s->frames.pointer, block);
  (void)count;
  // Nesting stops at the cap.
  st.info.frameCount = st.info.frameCapacity = kVMLMaxFrames;
  // Only the counters were raised, not the block, so the refusal has to come before a slot is
  // touched. It has the same status as a failed allocation.
  EXPECT_EQ(VMLPushFrame(&tag, nullptr, s), kFutNoMemoryStore);
  // The counters must describe the real block again before the State is torn down.
  st.info.frameCount = 0;
  st.info.frameCapacity = capacity;
}

}  // namespace
