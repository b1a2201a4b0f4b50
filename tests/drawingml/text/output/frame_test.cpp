// The text frame (record 804): the text rectangle of the shape's geometry,
// insets, twips, rotation, vertical text and flags; and the text body
// around it: the text-body object of roles 7 and 8, paragraph breaks, the
// end of the frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "host_check.h"
#include "textout_fixture.h"

namespace {

using textout::AddRun;
using textout::Calls;
using textout::FrameOf;
using textout::TextFixture;

// Looks the name up in PresetShapeTypeMap by exact match, so the tests name a preset rather than
// fix its number. A name that is not in the map records a failure without stopping the test, and
// the caller goes on with kind 0.
uint32_t PresetId(const char* name) {
  for (const UTXMLMAPENTRY& row : PresetShapeTypeMap)
    if (std::strcmp(row.name, name) == 0) return static_cast<uint32_t>(row.id);
  ADD_FAILURE() << "no preset " << name;
  return 0;
}

// One row of the frame table: a change to a fresh shape and the fields of record 804 it must lead
// to. The rectangle and the centre are in twips whatever unit the shape uses, and the rotation is
// in tenths of a degree.
struct FrameCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; whatever a case
  // needs has to be written inside it.
  void (*set)(Oa12Shape*);
  int32_t left, top, right, bottom;
  uint32_t rotation;
  // The centre of the turn. In this table it is 0, 0 wherever the expected rotation is 0, even for
  // a box whose real centre lies elsewhere.
  int32_t cx, cy;
  // Anchors 1 and 3 give 0x40 and 0x20, while anchor 4 and the rows that set no anchor give 0x10.
  // Body flag 0x2000 leads to 0x20000 in the role 16 row but to nothing in the role 4 row.
  uint32_t flags;
};

// Sets position and extent in the unit the shape is in: EMU as it stands, twips once the shape's
// twips field is set. One twip is 635 EMU, so 914400 x 457200 EMU and 1440 x 720 twips are the
// same box.
void Box(Oa12Shape* s, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  s->xfrm.x = x;
  s->xfrm.y = y;
  s->xfrm.cx = cx;
  s->xfrm.cy = cy;
}

// These are EMU even for a shape in twips: 91440 / 635 = 144 twips at the sides and 45720 / 635 =
// 72 above and below.
void DefaultInsets(Oa12TextBody* b) {
  b->lIns = b->rIns = 91440;
  b->tIns = b->bIns = 45720;
}

TEST(TextOutFrame, FrameRecordTable) {
  // The first row shows the usual sum: 1440 x 720 twips less 144 and 72 on both sides leaves {144
  // 72 1296 648}. The ellipse row takes the box inscribed at 45 degrees, 1000 x 0.1464 = 146.4
  // from the left and 73.2 from the top, with fractions cut off.
  const std::vector<FrameCase> cases = {
      {"EMU box with default insets",
       [](Oa12Shape* s) { Box(s, 0, 0, 914400, 457200); DefaultInsets(&s->textBody); },
       144, 72, 1296, 648, 0, 0, 0, 0x8010},
      // The twips flag: the insets (EMU) are turned into twips before they
      // are compared with the box and taken from it.
      {"twips box with default insets",
       [](Oa12Shape* s) { s->twips = 1; Box(s, 0, 0, 1440, 720); DefaultInsets(&s->textBody); },
       144, 72, 1296, 648, 0, 0, 0, 0x8010},
      {"insets wider than the box are left out",
       [](Oa12Shape* s) { s->twips = 1; Box(s, 0, 0, 200, 100); DefaultInsets(&s->textBody); },
       0, 0, 200, 100, 0, 0, 0, 0x8010},
      {"vert270 turns 1000 x 500 about its centre",
       [](Oa12Shape* s) {
         // The centre is (500, 250). Turned on its side the box is 500 wide and 1000 high, so it
         // runs from 250 to 750 across and from -250 to 750 down; a negative top is valid.
         s->twips = 1; Box(s, 0, 0, 1000, 500);
         s->textBody.flags |= kOa12BodyVert; s->textBody.vert = 5;
       },
       250, -250, 750, 750, 2700, 500, 250, 0x8010},
      {"vert adds 900",
       [](Oa12Shape* s) {
         // The same turned rectangle as for vert 5; only the rotation differs, 900 instead of
         // 2700.
         s->twips = 1; Box(s, 0, 0, 1000, 500);
         s->textBody.flags |= kOa12BodyVert; s->textBody.vert = 4;
       },
       250, -250, 750, 750, 900, 500, 250, 0x8010},
      {"horz given is not vertical",
       [](Oa12Shape* s) {
         // The flag says that a vert value was given, not that the text is vertical: with value 2
         // the box must stay unturned although the flag is set.
         s->twips = 1; Box(s, 0, 0, 1000, 500);
         s->textBody.flags |= kOa12BodyVert; s->textBody.vert = 2;
       },
       0, 0, 1000, 500, 0, 0, 0, 0x8010},
      // The rotation goes as written: clockwise 60000ths / 6000.
      {"shape rotated a quarter",
       [](Oa12Shape* s) { s->twips = 1; Box(s, 100, 200, 1000, 500); s->xfrm.rot = 5400000; },
       100, 200, 1100, 700, 900, 600, 450, 0x8010},
      {"shape flipped vertically",
       [](Oa12Shape* s) { s->twips = 1; Box(s, 100, 200, 1000, 500); s->xfrm.flips = kOa12FlipV; },
       100, 200, 1100, 700, 1800, 600, 450, 0x8010},
      {"body rotation adds to the shape's",
       [](Oa12Shape* s) {
         // The two rotations are summed before the division: (3600000 + 1800000) / 6000 = 900. The
         // body's rotation counts here although this case does not set kOa12BodyXfrm.
         s->twips = 1; Box(s, 0, 0, 100, 100); s->xfrm.rot = 3600000; s->textBody.xfrm.rot = 1800000;
       },
       0, 0, 100, 100, 900, 50, 50, 0x8010},
      {"EMU centre in twips",
       [](Oa12Shape* s) { Box(s, 635000, 0, 1270000, 635000); s->xfrm.rot = 10800000; },
       1000, 0, 3000, 1000, 1800, 2000, 500, 0x8010},
      {"own transform at text angle 90",
       [](Oa12Shape* s) {
         // The text rectangle of this preset ends at 2000 x 17322 / 21600 = 1604 of the height. A
         // clockwise quarter turn about (3000, 3000) gives a box from 2000 to 4000 across and 1000
         // to 5000 down, and the cut-off bottom becomes the left side: 4000 - 1604 = 2396. The
         // text angle moves the rectangle but leaves the rotation at 0.
         s->twips = 1; s->kind = PresetId("flowChartDocument");
         s->textBody.flags |= kOa12BodyXfrm; s->textBody.textAngle = 90;
         s->textBody.xfrm.x = 1000; s->textBody.xfrm.y = 2000;
         s->textBody.xfrm.cx = 4000; s->textBody.xfrm.cy = 2000;
       },
       2396, 1000, 4000, 5000, 0, 0, 0, 0x8010},
      {"own transform flipped vertically",
       [](Oa12Shape* s) {
         // A vertical flip of the body's own transform acts like one of the shape: half a turn,
         // 1800, about that transform's centre, with the rectangle left where it is.
         s->twips = 1;
         s->textBody.flags |= kOa12BodyXfrm; s->textBody.xfrm.flips = kOa12FlipV;
         s->textBody.xfrm.x = 1000; s->textBody.xfrm.y = 2000;
         s->textBody.xfrm.cx = 4000; s->textBody.xfrm.cy = 2000;
       },
       1000, 2000, 5000, 4000, 1800, 3000, 3000, 0x8010},
      {"own transform rotated, centred on the shape",
       [](Oa12Shape* s) {
         // With centred set, the turn is about the middle of the shape's box, (50, 50), and not
         // about the middle of the body's transform, which would be (1200, 100). The rectangle
         // still comes from the body's transform.
         s->twips = 1; Box(s, 0, 0, 100, 100);
         s->textBody.flags |= kOa12BodyXfrm; s->textBody.centred = 1; s->textBody.xfrm.rot = 5400000;
         s->textBody.xfrm.x = 1000; s->textBody.xfrm.cx = 400; s->textBody.xfrm.cy = 200;
       },
       1000, 0, 1400, 200, 900, 50, 50, 0x8010},
      {"whole box of an ellipse",
       [](Oa12Shape* s) { s->twips = 1; s->kind = kOa12PresetEllipse; Box(s, 0, 0, 1000, 500); s->textBody.wholeBox = 1; },
       0, 0, 1000, 500, 0, 0, 0, 0x8010},
      {"ellipse text rectangle",
       [](Oa12Shape* s) { s->twips = 1; s->kind = kOa12PresetEllipse; Box(s, 0, 0, 1000, 500); },
       146, 73, 853, 426, 0, 0, 0, 0x8010},
      {"anchor centre, centred horizontally, effects",
       [](Oa12Shape* s) { s->textBody.anchor = 1; s->textBody.flags |= kOa12BodyAnchorCtr | kOa12BodyEffects; },
       0, 0, 0, 0, 0, 0, 0, 0x8000 | 0x40 | 0x2000 | 0x4000},
      {"anchor bottom, no wrapping, role 4",
       [](Oa12Shape* s) { s->textBody.anchor = 3; s->textBody.flags |= kOa12BodyNoWrap | 0x2000; s->contentRole = 4; },
       0, 0, 0, 0, 0, 0, 0, 0x8000 | 0x20 | 0x4 | 0x80},
      {"diagram wrap and turned text, role 16",
       [](Oa12Shape* s) { s->textBody.anchor = 4; s->textBody.flags |= 0x2000 | 0x4000; s->contentRole = 16; },
       0, 0, 0, 0, 0, 0, 0, 0x18000 | 0x10 | 0x20000 | 0x80},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    c.set(&f.shape);
    // Starts with list levels marked open, so that the zero checked after the call shows that
    // opening a frame clears the mask and not merely that a new state begins empty.
    f.state->listLevelMask = 0x3FF;
    Oa12OutputTextFrame(&f.shape, f.state.get(), f.table());
    EXPECT_EQ(f.state->listLevelMask, 0u);
    HostTextFrame fr;
    // Fatal on purpose: without a frame record the comparisons below would read a struct that was
    // never filled.
    ASSERT_TRUE(FrameOf(f.host, &fr));
    EXPECT_EQ(fr.left, c.left);
    EXPECT_EQ(fr.top, c.top);
    EXPECT_EQ(fr.right, c.right);
    EXPECT_EQ(fr.bottom, c.bottom);
    EXPECT_EQ(fr.rotation, c.rotation);
    EXPECT_EQ(fr.centerX, c.cx);
    EXPECT_EQ(fr.centerY, c.cy);
    EXPECT_EQ(fr.flags, c.flags);
    EXPECT_EQ(fr.zero, 0u);
    for (uint32_t w : fr.reserved) EXPECT_EQ(w, 0u);
    // Attribute 1024 has to be the last call, after the frame record; the text body sends its
    // counterpart 1025 before it closes the frame with record 805.
    EXPECT_EQ(Calls(f.host).back(), "HostPutGraphicsAttribute code=1024 size=0 data=null");
  }
}

// Coordinates, insets and rotations at the ends of their ranges: computed
// without overflow, clamped into the record.
TEST(TextOutFrame, ExtremeValuesStayInRange) {
  TextFixture f;
  f.shape.twips = 1;
  Box(&f.shape, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
  f.shape.xfrm.rot = INT_MAX;
  f.shape.xfrm.flips = kOa12FlipV;
  f.body().xfrm.rot = INT_MAX;
  // INT_MIN has no positive counterpart in 32 bits, so an inset like this cannot be negated or
  // subtracted from a coordinate without wider arithmetic.
  f.body().lIns = INT_MIN;
  f.body().rIns = INT_MIN;
  f.body().tIns = INT_MIN;
  f.body().bIns = INT_MIN;
  f.body().flags |= kOa12BodyVert;
  f.body().vert = 1;
  Oa12OutputTextFrame(&f.shape, f.state.get(), f.table());
  HostTextFrame fr;
  ASSERT_TRUE(FrameOf(f.host, &fr));
  // Both rotations, the half turn of the flip (10800000) and the 900 of vert 1 are added:
  // 4305767294 / 6000 = 717627, plus 900 is 718527. The sum does not fit in 32 bits, and the
  // result is not reduced to a single turn of 3600.
  EXPECT_EQ(fr.rotation, static_cast<uint32_t>((2LL * INT_MAX + 10800000) / 6000 + 900));
}

// A shape's own EMU box, not turned, gives the frame that the same box
// gives as the body's own transform (which goes the general way), at the
// ends of the 32-bit range too: whole-box and guide presets, negative and
// huge extents and insets.
TEST(TextOutFrame, OwnBoxAgreesWithTheBodyTransformPath) {
  struct Box4 {
    int32_t x, y, cx, cy;
  };
  // Besides the ends of the range, the second box has values that do not divide evenly by 635: 318
  // EMU is just over half a twip, so a difference in rounding between the two ways would show.
  const Box4 boxes[] = {
      {0, 0, 914400, 457200},     {-635, 318, 1, 2},          {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, INT_MAX, -1, INT_MIN}, {1000, 2000, -3000, -4000}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
  };
  // Order is left, top, right, bottom. The last row lies on either side of half a twip (317.5
  // EMU), again to catch rounding.
  const int32_t insets[][4] = {{91440, 45720, 91440, 45720}, {0, 0, 0, 0},
                               {INT_MIN, INT_MAX, INT_MIN, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                               {-317, 317, -318, 318}};
  const struct {
    uint32_t kind;
    uint16_t wholeBox;
  } presets[] = {{kOa12PresetRect, 0}, {0, 0}, {0xFFFFFFFFu, 0}, {kOa12PresetEllipse, 0},
                 {kOa12PresetEllipse, 1}, {PresetId("can"), 0}};
  // 6 boxes, 5 sets of insets and 6 presets make 180 combinations, each run once for either way.
  for (const Box4& b : boxes) {
    for (const auto& ins : insets) {
      for (const auto& p : presets) {
        SCOPED_TRACE(testing::Message() << "box " << b.x << " " << b.y << " " << b.cx << " " << b.cy
                                        << " insets " << ins[0] << " " << ins[1] << " kind " << p.kind
                                        << " whole " << p.wholeBox);
        // Index 0 is the frame from the shape's box, index 1 the one from the body's own
        // transform. A missing frame ends the test before the two are compared.
        HostTextFrame frames[2];
        for (int own = 0; own < 2; ++own) {
          TextFixture f;
          f.shape.kind = p.kind;
          Box(&f.shape, b.x, b.y, b.cx, b.cy);
          f.body().lIns = ins[0];
          f.body().tIns = ins[1];
          f.body().rIns = ins[2];
          f.body().bIns = ins[3];
          f.body().wholeBox = p.wholeBox;
          if (own) {
            f.body().flags |= kOa12BodyXfrm;
            // The whole transform is copied, rotation and flips included, so the two runs differ
            // in nothing but where the transform is found.
            f.body().xfrm = f.shape.xfrm;
          }
          Oa12OutputTextFrame(&f.shape, f.state.get(), f.table());
          ASSERT_TRUE(FrameOf(f.host, &frames[own]));
        }
        // Compares the whole record, so flags, centre and reserved words must agree as well as the
        // rectangle.
        EXPECT_EQ(std::memcmp(&frames[0], &frames[1], sizeof frames[0]), 0)
            << frames[0].left << " " << frames[0].top << " " << frames[0].right << " " << frames[0].bottom
            << " / " << frames[1].left << " " << frames[1].top << " " << frames[1].right << " "
            << frames[1].bottom;
      }
    }
  }
}

// The preset's adjust values shape the rectangle: adj and adj1 share the
// first slot, the later entry winning.
TEST(TextOutFrame, TextRectTakesTheShapesAdjustValues) {
  TextFixture f;
  f.shape.kind = PresetId("can");
  Oa12Xfrm x{};
  x.x = 100;
  x.y = 200;
  x.cx = 1000;
  x.cy = 500;
  int32_t rect[4];
  // Without adjust values the can uses its default of 25000: with a shorter side of 500 the lid's
  // half height is 500 x 25000 / 200000 = 62.5. The text starts two of these below the top, 200 +
  // 125 = 325, and ends one above the bottom, 637.5 cut to 637.
  Oa12GetTextRect(&f.shape, &x, 0, 0, 2, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{100, 325, 1100, 637}));
  // Grow adds two entries and returns the last one, so a[-1] is the earlier entry and a[0] the
  // later. Had the 50000 of the earlier one been used, the rectangle would run from 450 to 575.
  Oa12Adjust* a = dmltest::Grow<Oa12Adjust>(&f.shape.adjusts, 2);
  a[-1].nameIndex = kOa12AdjustNameAdj;
  a[-1].value = 50000;
  a[0].nameIndex = kOa12AdjustNameAdj1;
  a[0].value = 0;  // wins: a flat can, the whole box
  Oa12GetTextRect(&f.shape, &x, 0, 0, 2, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{100, 200, 1100, 700}));
  // The whole box is symmetrical, so 180 must give the same four numbers.
  Oa12GetTextRect(&f.shape, &x, 180, 1, 2, rect);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{100, 200, 1100, 700}));
}

// Writes the decoded frame as one line for the golden trace. A missing frame becomes text instead
// of a failure, so it shows up as a difference from the golden file.
std::string FrameLine(const zavhost::RecordingHost& host) {
  HostTextFrame fr;
  if (!FrameOf(host, &fr)) return "(no frame)\n";
  char b[200];
  std::snprintf(b, sizeof b, "== frame {%d %d %d %d} flags=0x%X rotation=%u centre=(%d %d)\n", fr.left, fr.top,
                fr.right, fr.bottom, fr.flags, fr.rotation, fr.centerX, fr.centerY);
  return b;
}

// One flowChartDocument body at each text angle, in EMU with the default
// insets, with its own transform as the diagram corrections give it.
TEST(TextOutFrame, TextAnglesGolden) {
  std::string trace;
  for (int32_t angle : {0, 90, 180, 270}) {
    TextFixture f;
    f.shape.kind = PresetId("flowChartDocument");
    // In twips this is x 1000, y 2000, 4000 x 2000, the same box as the angle 90 row of the frame
    // table, which makes the two easy to compare: 2396 there is 2540 here, after the left inset of
    // 144.
    Box(&f.shape, 635000, 1270000, 2540000, 1270000);
    DefaultInsets(&f.body());
    f.body().anchor = 1;
    f.body().flags |= kOa12BodyXfrm | 0x4000;
    // The body's transform repeats the shape's box, so the angle alone moves the rectangle.
    f.body().xfrm = f.shape.xfrm;
    f.body().textAngle = angle;
    Oa12Para* para = f.AddPara();
    para->props.format.alignment = 3;
    para->props.format.lineSpacing = kOa12Percent | 240;
    const std::string text = "angle " + std::to_string(angle);
    AddRun(para, std::u16string(text.begin(), text.end()), 360);
    // Cleared after the shape is built, so that the trace holds nothing but the calls of the body
    // itself.
    f.host.Clear();
    Oa12OutputTextBody(&f.shape, f.state.get(), f.table());
    EXPECT_PAIRS_CLOSED(f.host);
    trace += "== text angle " + std::to_string(angle) + "\n" + FrameLine(f.host) + f.host.Trace();
  }
  EXPECT_GOLDEN(trace, "tests/drawingml/text/output/golden/text_angles.trace",
                "A flowChartDocument at x 1000, y 2000 twips, 4000 x 2000 (EMU in the shape),\n"
                "default insets (144 and 72 twips, taken from the turned rectangle),\n"
                "anchored in the middle (0x40), the text turned by the diagram corrections\n"
                "(0x18000). Its text rectangle l, t, r, y1 (y1 = h x 17322 / 21600 = 1604)\n"
                "less the insets: angle 0 {1144 2072 4856 3532}; 90, a quarter clockwise\n"
                "about the box centre, {2540 1072 3856 4928}; 180, the short side on top,\n"
                "{1144 2468 4856 3928}; 270 {2144 1072 3460 4928}. No rotation (0), so no\n"
                "centre. \"==\" lines decode record 804. Each body: 804, 1024, the paragraph\n"
                "(alignment 3, margins, spacing, colour 0, size 360, the text), break 1,\n"
                "1025, 805.");
}

// Roles 7 and 8 wrap the paragraphs in a text-body object whose id is the
// counter taken before the frame; the counter is raised at its opening.
TEST(TextOutFrame, TextBodyObjectOfRoles7And8) {
  for (uint32_t role : {7u, 8u}) {
    SCOPED_TRACE(role);
    TextFixture f;
    f.shape.contentRole = role;
    AddRun(f.AddPara(), u"one");
    AddRun(f.AddPara(), u"two");
    f.host.Clear();
    Oa12OutputTextBody(&f.shape, f.state.get(), f.table());
    const auto calls = Calls(f.host);
    // Guards the fixed positions read below, from the front and from the back. Calls 0 and 1 are
    // the frame record and attribute 1024, so the text-body object starts at call 2.
    ASSERT_GE(calls.size(), 7u);
    const std::string n = role == 7 ? "1" : "2";
    EXPECT_EQ(calls[2], "HostPutTextBodyRecord kind=" + std::string(role == 7 ? "16" : "8") + " n=" + n +
                            " rec={0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0}");
    EXPECT_EQ(calls[3], "HostPutTextBodyLink a=0 id=0x10000 n=" + n);
    EXPECT_EQ(calls[4], "HostBeginObject code=0xA00A0000 id=0x10000 data=null");
    // The object is closed before attribute 1025 and record 805, so the calls nest: frame, object,
    // paragraphs, and back out in reverse order.
    EXPECT_EQ(calls[calls.size() - 3], "HostEndObject code=0xA00A0000 id=0x10000");
    EXPECT_EQ(calls[calls.size() - 2], "HostPutGraphicsAttribute code=1025 size=0 data=null");
    EXPECT_EQ(calls.back(), "HostPutGraphicsRecord code=805 size=0 data=null");
    int breaks = 0;
    for (const std::string& c : calls) breaks += c == "HostPutBreak code=1 b=0 -> 0";
    // One break for each of the two paragraphs, the last one included.
    EXPECT_EQ(breaks, 2);
    // Raised once only: paragraphs without bullets take no ids.
    EXPECT_EQ(f.state->objectCounter, kOa12FirstObjectId + 1);
    EXPECT_PAIRS_CLOSED(f.host);
  }
}

// Three reasons to send nothing, tried in turn on one host: no paragraph, a paragraph with the
// text flag cleared, and a null shape. The trace is checked once at the end, since any call made
// on the way would still be in it.
TEST(TextOutFrame, NothingWithoutText) {
  TextFixture f;
  Oa12OutputTextBody(&f.shape, f.state.get(), f.table());  // no paragraph
  AddRun(f.AddPara(), u"x");
  f.body().flags &= ~kOa12BodyHasText;
  Oa12OutputTextBody(&f.shape, f.state.get(), f.table());  // no text flag
  Oa12OutputTextBody(nullptr, f.state.get(), f.table());
  EXPECT_TRUE(f.host.lines().empty());
}

}  // namespace
