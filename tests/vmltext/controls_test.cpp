// Form controls: the check box and radio glyphs as one table, the control
// object as a golden trace, and the argument checks of VMLProcessControl.

#include "text_fixture.h"

namespace {

using vmltest::State;
using vmltest::Xml;
using namespace vmltext;

// Each case draws one glyph through VMLOutputControlGlyph and compares the whole trace, so a
// missing, extra or reordered record fails. The glyph is 175 wide and high and starts 50 right of
// drawingLeft: x 1000 gives 1050 to 1225. With y 2000 in a 300-twip row the top is 2050. The tick
// of a checked box is two lines, from (1050, 2112) on the left edge down to (1108, 2225) on the
// bottom, then up to the corner (1225, 2050).
TEST(VmlControls, Glyphs) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t x, y;
    uint32_t row;
    // Holds only the shape records; the pen and brush attributes that come before them are added
    // in the loop.
    const char* records;  // every record and attribute, one per line
  };
  const char* pen = "#52 attribute 257 0 1 1 0\n";
  // 16777215 is 0xFFFFFF, so the brush's second word holds the colour.
  const char* white = "#52 attribute 275 0 16777215 0 0\n";
  const char* black = "#52 attribute 275 0 0 0 0\n";
  const std::string box = std::string(pen) + white;
  const Case cases[] = {
      {"check box in a 300-twip row", kVMLBlockCheckBox, 1000, 2000, 300,
       "#51 record 777 1050 2050 1225 2225\n"},
      {"checked check box", kVMLBlockCheckBox | kVMLBlockChecked, 1000, 2000, 300,
       "#51 record 777 1050 2050 1225 2225\n#51 record 773 1050 2112 1108 2225\n"
       "#51 record 773 1108 2225 1225 2050\n"},
      {"check box in a row lower than the glyph", kVMLBlockCheckBox, 0, 0, 100,
       "#51 record 777 50 50 225 225\n"},
      {"radio button", kVMLBlockRadio, 1000, 2000, 300, "#51 record 771 1050 2050 1225 2225\n"},
      {"radio button near the top", kVMLBlockRadio, 0, 0, 0, "#51 record 771 50 100 225 275\n"},
      {"checked radio button", kVMLBlockRadio | kVMLBlockChecked, 1000, 2000, 300,
       "#51 record 771 1050 2050 1225 2225\n"},
      {"neither", kVMLBlockChecked, 1000, 2000, 300, ""},
  };
  // A fresh State for each case keeps the trace and the flags of one case out of the next.
  for (const Case& c : cases) {
    State st(1);
    WordRecords(st);
    VMLState* s = st.get();
    s->shape.flags = c.flags | kVMLBlockControl;
    st.info.drawingLeft = c.x;
    st.info.drawingTop = c.y;
    st.info.controlRowHeight = c.row;
    EXPECT_EQ(VMLOutputControlGlyph(s), 0);
    std::string expect;
    // The last case has only kVMLBlockChecked: without a check box or radio flag no pen or brush
    // may be sent, and the trace must be empty.
    if (c.flags & (kVMLBlockCheckBox | kVMLBlockRadio)) {
      expect = pen;
      // Only a checked radio button is filled black. A checked check box keeps the white brush,
      // since its mark is drawn as lines on top.
      expect += (c.flags & kVMLBlockRadio) && (c.flags & kVMLBlockChecked) ? black : white;
    }
    EXPECT_EQ(st.host.Trace(), expect + c.records) << c.name;
    // The glyph flags are cleared, the control flag is not.
    EXPECT_EQ(s->shape.flags, static_cast<uint32_t>(kVMLBlockControl)) << c.name;
  }
  // Hostile placement: no overflow (run under UBSan).
  State st(1);
  // Adding the 50 margin to INT32_MAX in plain int32_t arithmetic would overflow. Here just the
  // status is compared; the sanitizer judges the arithmetic.
  st.get()->shape.flags = kVMLBlockRadio;
  st.info.drawingLeft = INT32_MAX;
  st.info.drawingTop = INT32_MIN;
  st.info.controlRowHeight = 0xFFFFFFFFu;
  EXPECT_EQ(VMLOutputControlGlyph(st.get()), 0);
  // The call above cleared the glyph flags, so they are set again; otherwise the second call would
  // have no glyph to place. This one also runs the tick's lines near INT32_MAX.
  st.get()->shape.flags = kVMLBlockCheckBox | kVMLBlockChecked;
  st.info.drawingTop = INT32_MAX;
  EXPECT_EQ(VMLOutputControlGlyph(st.get()), 0);
}

// VMLOutputControlObject is called on hand-set state, with no shape read first. balance is
// declared first and therefore destroyed last, after ~State has run VMLDeinit.
TEST(VmlControls, ControlObjectAsGoldenTrace) {
  vmltest::HeapBalance balance;
  State st(1);
  VMLState* s = st.get();
  // The part must be made current before RegisterShapes, which adds its entries to the current
  // part.
  vmltest::AddInlinePart(s, u"xl/drawings/vmlDrawing1.vml");
  vmltest::RegisterShapes(s, Xml("<v:shape id=\"a\"/><v:shape id=\"b\"/>"));
  // currentShape counts from 0, so 1 selects shape b, which appears in the trace as serial 2.
  s->currentShape = 1;
  st.info.position.width = 1440;
  st.info.position.height = 300;
  VMLDrawingRecord& d = st.info.drawing;
  d.one = 1;
  d.anchor[0] = 257;
  d.anchor[2] = 3;
  d.width = 1440;
  d.height = 300;
  d.flags = 24;
  // The placement carries the mean of each pair in whole numbers: (180 + 100) / 2 is 140, and (5 +
  // 0) / 2 is 2.
  d.wrapLeft = 180;
  d.wrapRight = 100;
  d.wrapTop = 5;
  d.wrapBottom = 0;
  d.reserved[0] = 7;  // byte 100
  d.zIndex = 1;
  d.minusOne = -1;
  s->shape.flags = kVMLBlockControl | kVMLBlockCheckBox;
  EXPECT_EQ(VMLOutputControlObject(s), 0);
  // The reverse of the glyph call: here the control flag is cleared and the check box flag stays.
  EXPECT_EQ(s->shape.flags, static_cast<uint32_t>(kVMLBlockCheckBox));
  EXPECT_PAIRS_CLOSED(st.host);
  EXPECT_GOLDEN(st.host.Trace(), "tests/vmltext/golden/control_object.trace",
                "The picture object of a form control (shape serial 2): a reference to the\n"
                "control's drawing (16384, serial | 0x100000, kind 6), a graphic object of\n"
                "196 bytes (kind 1, height 300 and width 1440 at 20/24 and 52/56, the four\n"
                "groups, 1654 at 16, 35 at 140, the reference id at 160, -1 at 164) inside\n"
                "a picture object with id serial | 0x200000, then its sheet placement: the\n"
                "drawing record's first 84 bytes, the mean wrap distances (140, 2), bytes\n"
                "100 to 191 and the word at 192.");
}

TEST(VmlControls, ProcessControlArguments) {
  vmltest::HeapBalance balance;
  State st(1);
  // The third anchor number is the row, so k1 lies in row 4. k2 has no anchor and counts as row 0,
  // which makes it control 0 although it comes second in the text.
  vmltest::VmlPackage pkg(Xml(
      "<v:shape id=\"k1\" style=\"position:absolute;width:60pt;height:15pt\">"
      "<x:ClientData ObjectType=\"Checkbox\"><x:Anchor>1,0,4,0,3,0,5,0</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"k2\"><x:ClientData ObjectType=\"Radio\"></x:ClientData></v:shape>"));
  ASSERT_TRUE(pkg.ok());
  uint16_t index = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  VMLHandle empty = {};
  struct Case {
    const char* name;
    VMLHandle* handle;
    uint16_t cache;
    uint32_t control;
    uint16_t status;
  };
  // One part is cached, so 0 is the only valid cache index, and its two controls are numbered 0
  // and 1. Each row breaks one condition while the arguments checked before it are good.
  const Case cases[] = {
      {"null handle", nullptr, 0, 0, kFutBadArgument},
      {"handle without a state", &empty, 0, 0, kFutBadArgument},
      {"no cache index", &st.handle, 0xFFFF, 0, kFutBadArgument},
      {"cache index out of range", &st.handle, 1, 0, kFutBadArgument},
      {"control number out of range", &st.handle, 0, 2, kFutBadArgument},
      {"control without a cell anchor (row 0 sorts first)", &st.handle, 0, 0, kFutNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VMLProcessControl(c.handle, c.cache, c.control, 7, 300), c.status) << c.name;
  }
  // A refused call must send nothing to the host, not even the start of a drawing.
  EXPECT_TRUE(st.host.lines().empty()) << st.host.Trace();

  // A part cached for inline blocks has no reader of its own.
  State inl(1);
  const uint16_t part = vmltest::AddInlinePart(inl.get(), u"word/document.xml");
  // AddInlinePart has just selected the part, so currentEntry is its cache entry.
  VMLFileEntry* e = inl.get()->currentEntry;
  ASSERT_EQ(VMLScanDrawing(nullptr, nullptr,
                           vmltest::Reader(Xml("<v:shape id=\"k\"><x:ClientData ObjectType=\"Radio\">"
                                               "<x:Anchor>0,0,1,0,1,0,2,0</x:Anchor></x:ClientData>"
                                               "</v:shape>")).get(),
                           inl.get()),
            0);
  // The scanned control is counted and has an anchor, so control 0 is in range and the status
  // below can't come from the range check or a lacking anchor.
  ASSERT_EQ(e->controlCount, 1u);
  EXPECT_EQ(VMLProcessControl(&inl.handle, part, 0, 0, 300), kFutBadArgument);
}

}  // namespace
