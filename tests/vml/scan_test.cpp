// The pre-scan: spreadsheet comments and controls with their cell anchors,
// word-processing positions and wraps, presentation text data, the
// de-duplication of shapes, shapes inside groups and shapetypes, and the
// per-shape anchor flag with two parts scanned in turn.
#include "vml_fixture.h"

namespace {

using vmltest::HeapBalance;
using vmltest::State;
using vmltest::Xml;

// Scans xml as an inline part of its own (no package).
uint16_t ScanInline(State& st, const std::string& xml, const std::u16string& name = u"part") {
  vmltest::AddInlinePart(st.get(), name);
  vmltest::Reader r(xml);
  EXPECT_TRUE(r.ok());
  st.get()->currentShape = -1;
  return VMLScanDrawing(nullptr, nullptr, r.get(), st.get());
}

uint32_t Shapes(State& st) { return st.get()->currentEntry->shapeCount; }

TEST(VmlScan, SpreadsheetCommentsControlsAndAnchors) {
  HeapBalance balance;
  State st(1);
  ASSERT_EQ(ScanInline(st, Xml(
      "<v:shapetype id=\"_x0000_t202\" path=\"m,l,21600r21600,l21600,xe\"><v:shape id=\"inner\"/></v:shapetype>"
      "<v:shapetype id=\"_x0000_t201\" path=\"m0,0 c 1,1 2,2 3,3 e\"/>"
      "<v:shapetype id=\"_x0000_t202\"/>"
      "<v:shape id=\"c1\" type=\"#_x0000_t202\" style=\"margin-left:1pt;width:108pt;height:59pt\">"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData>"
      "<p:iscomment/></v:shape>"
      "<v:shape id=\"k1\"><x:ClientData ObjectType=\"Checkbox\"><x:Anchor>0,0,5,0,1,0,6,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"k2\"><x:ClientData ObjectType=\"Radio\"><x:Anchor>0,0,2,0,1,0,3,0,9</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"k3\"><x:ClientData ObjectType=\"Checkbox\"><x:Anchor>\n0,\n0,2,0,1,0,3,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"s1\"><x:ClientData ObjectType=\"Scroll\"><x:Anchor>7,0,8,0,9,0,10,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"e1\"><x:Anchor>1,,2,3,4,5,6,7</x:Anchor></v:shape>"
      "<v:shape id=\"n7\"><x:Anchor>1,2,3,4,5,6,7</x:Anchor></v:shape>")), 0);
  VMLFileEntry* e = st.get()->currentEntry;
  ASSERT_EQ(e->shapeCount, 7u);
  EXPECT_EQ(e->shapeTypeCount, 2);  // the repeated id is not added again
  const VMLShapeTypeEntry* types = static_cast<const VMLShapeTypeEntry*>(e->shapeTypes.pointer);
  EXPECT_EQ(types[0].isRectangle, 1u);
  EXPECT_EQ(types[1].isRectangle, 0u);
  EXPECT_EQ(VMLFindShapeById(u"inner", nullptr, st.get()), -1);  // inside a shapetype

  struct Expect {
    uint16_t flags;
    uint32_t anchor[14];
  };
  const uint32_t X = 0xFFFFFFFFu;
  const Expect expected[] = {
      {kVMLShapeComment | kVMLShapeCellAnchor, {257, X, 1, 0, 225, 30, 0, 0, 0, X, 3, 4, 225, 240}},
      {kVMLShapeCellAnchor, {257, X, 0, 5, 0, 0, 0, 0, 0, X, 1, 6, 0, 0}},
      {kVMLShapeCellAnchor, {257, X, 0, 2, 0, 0, 0, 0, 0, X, 1, 3, 0, 0}},  // nine numbers: eight used
      {kVMLShapeCellAnchor, {257, X, 0, 2, 0, 0, 0, 0, 0, X, 1, 3, 0, 0}},
      {kVMLShapeScrollBar | kVMLShapeCellAnchor, {257, X, 7, 8, 0, 0, 0, 0, 0, X, 7, 8, 0, 0}},
      {kVMLShapeCellAnchor, {257, X, 1, 2, 0, 45, 0, 0, 0, X, 4, 6, 75, 105}},  // an empty field is 0
      // Seven numbers: no cell anchor; the box (at least 50 twips) instead.
      {0, {257, X, X, X, static_cast<uint32_t>(-25), static_cast<uint32_t>(-25), 0, 0, 0, X, X, X, 25, 25}},
  };
  for (uint32_t i = 0; i < 7; ++i) {
    const VMLShapeEntry* s = VMLShapeAt(i, st.get());
    EXPECT_EQ(s->flags, expected[i].flags) << i;
    for (int w = 0; w < 14; ++w) EXPECT_EQ(s->anchor[w], expected[i].anchor[w]) << i << " word " << w;
  }
  // Controls sorted by row: rows 5, 2, 2 give the second, third, first.
  ASSERT_EQ(e->controlCount, 3u);
  const uint32_t* controls = static_cast<const uint32_t*>(e->controls.pointer);
  EXPECT_EQ(controls[0], 2u);
  EXPECT_EQ(controls[1], 3u);
  EXPECT_EQ(controls[2], 1u);
  uint32_t* from = nullptr;
  uint32_t* to = nullptr;
  EXPECT_EQ(VMLGetControlLocation(&st.handle, 0, 0, &from, &to), 0);
  EXPECT_EQ(from[1], 0u);  // column of k2
  EXPECT_EQ(from[2], 2u);  // row
  EXPECT_EQ(VMLGetControlLocation(&st.handle, 0, 2, &from, &to), 0);
  EXPECT_EQ(from[2], 5u);  // k1 last
}

TEST(VmlScan, TheAnchorFlagBelongsToTheShape) {
  HeapBalance balance;
  State st(1);
  ASSERT_EQ(ScanInline(st, Xml("<v:shape id=\"a\"><x:ClientData ObjectType=\"Checkbox\">"
                               "<x:Anchor>1,0,2,0,3,0,4,0</x:Anchor></x:ClientData></v:shape>"),
                       u"one"),
            0);
  ASSERT_EQ(ScanInline(st, Xml("<v:shape id=\"a\"><x:ClientData ObjectType=\"Checkbox\"/></v:shape>"),
                       u"two"),
            0);
  uint32_t* from = nullptr;
  uint32_t* to = nullptr;
  EXPECT_EQ(VMLGetControlLocation(&st.handle, 0, 0, &from, &to), 0);
  EXPECT_EQ(VMLGetControlLocation(&st.handle, 1, 0, &from, &to), kFutNotFound);
}

TEST(VmlScan, DeDuplicationAndNesting) {
  HeapBalance balance;
  State st(1);
  ASSERT_EQ(ScanInline(st, Xml(
      "<v:group id=\"g\" style=\"width:10pt;height:10pt\"><v:shape id=\"child\"/><v:rect id=\"r\"/></v:group>"
      "<v:shape id=\"a\" style=\"width:1pt\"/>"
      "<v:shape id=\"a\" style=\"width:1pt\"/>"      // same id and style: skipped
      "<v:shape id=\"a\" style=\"width:2pt\"/>"      // another style: keyed by id and style
      "<v:shape id=\"a\" style=\"width:2pt\"/>"      // found again by id and style: skipped
      "<v:shape id=\"a\"/>"                          // known, without style: skipped
      "<v:shape o:spid=\"_x0000_s9\"/>"              // no id after a registered shape: skipped
      "<v:oval/><v:line from=\"10pt,20pt\" to=\"0,0\"/><v:polyline points=\"0,0 100,50,200 10\"/>"
      "<v:image id=\"img\"/><v:curve id=\"cv\"/><v:arc id=\"arc\"/><v:roundrect id=\"rr\"/>")), 0);
  std::vector<std::string> ids;
  EXPECT_EQ(Shapes(st), 7u);
  EXPECT_EQ(VMLFindShapeById(u"g", nullptr, st.get()), 0);
  EXPECT_EQ(VMLFindShapeById(u"child", nullptr, st.get()), -1);  // inside the group
  EXPECT_EQ(VMLFindShapeById(u"a", nullptr, st.get()), 1);
  EXPECT_EQ(VMLFindShapeById(u"a", u"width:2pt", st.get()), 2);
  EXPECT_EQ(VMLFindShapeById(u"img", nullptr, st.get()), 3);
  EXPECT_EQ(VMLFindShapeById(u"rr", nullptr, st.get()), 6);
  // The first top-level shape without an id is looked up by o:spid.
  State first(1);
  ASSERT_EQ(ScanInline(first, Xml("<v:shape o:spid=\"_x0000_s1\"/><v:shape o:spid=\"_x0000_s2\"/>")), 0);
  EXPECT_EQ(Shapes(first), 1u);
  EXPECT_EQ(VMLFindShapeBySpid(u"_x0000_s1", nullptr, first.get()), 0);
}

// A shape met again (the same id and style) stands for the entry whose style
// it has: a block holding it draws that entry, not the first of its id.
TEST(VmlScan, ARepeatedShapeIsTheEntryOfItsStyle) {
  HeapBalance balance;
  const std::string one = "<v:oval id=\"a\" style=\"width:1pt\"/>";
  const std::string two = "<v:oval id=\"a\" style=\"width:2pt\"/>";
  const std::string three = "<v:oval id=\"a\" style=\"width:3pt\"/>";
  const struct {
    std::string xml;
    uint32_t entries;
    int32_t current;
  } cases[] = {
      {one + two + two, 2, 1},
      {one + two + one, 2, 0},
      {one + two + three + two, 3, 1},
      {one + two + three + three, 3, 2},
      {"<v:oval o:spid=\"s\" style=\"width:1pt\"/>", 1, 0},
  };
  for (const auto& c : cases) {
    State st(0);
    ASSERT_EQ(ScanInline(st, Xml(c.xml)), 0) << c.xml;
    EXPECT_EQ(Shapes(st), c.entries) << c.xml;
    EXPECT_EQ(st.get()->currentShape, c.current) << c.xml;
  }
}

TEST(VmlScan, WordProcessingPositionsAndWraps) {
  HeapBalance balance;
  State st(0);
  ASSERT_EQ(ScanInline(st, Xml(
      "<v:shape id=\"p\" style=\"position:absolute;margin-left:100pt;margin-top:50pt;width:20pt;"
      "height:10pt;mso-position-horizontal-relative:page;mso-position-vertical-relative:page\">"
      "<w10:wrap type=\"square\"/></v:shape>"
      "<v:shape id=\"i\" style=\"left:100;width:20;height:100\"/>"
      "<v:shape id=\"c\" o:allowincell=\"f\" o:allowoverlap=\"False\" style=\"width:100;height:100;"
      "mso-position-horizontal:right;mso-position-horizontal-relative:left-margin-area;"
      "mso-position-vertical:center;mso-position-vertical-relative:line;z-index:-2\">"
      "<w10:wrap anchorx=\"page\" side=\"left\" type=\"tight\"/></v:shape>"
      "<v:line id=\"l\" from=\"10pt,20pt\" to=\"0,0\"/>")), 0);
  ASSERT_EQ(Shapes(st), 4u);
  const uint32_t expected[][9] = {
      {0, 8, 8, 2000, 1000, 0x240, 0, 0, 0x10004},
      {0, 3, 0x100, 85, 0, 0xE20, 0, 0, 32},  // widened from 20 to 50 around its centre
      {0, 3, 33, static_cast<uint32_t>(-100), static_cast<uint32_t>(-50), 0x3220, 0, 0, 0x20008},
      {0, 3, 0x100, 0, 0, 0xE20, 0, 0, 32},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    const VMLShapeEntry* e = VMLShapeAt(i, st.get());
    for (int w = 0; w < 9; ++w) EXPECT_EQ(e->anchor[w], expected[i][w]) << i << " word " << w;
  }
  // The line's box comes from its points.
  EXPECT_EQ(st.info.position.x, 0);
  EXPECT_EQ(st.info.position.width, 200);
  EXPECT_EQ(st.info.position.height, 400);
}

TEST(VmlScan, PackagedPartRelationshipsAndOle) {
  HeapBalance balance;
  vmltest::VmlPackage pkg(Xml(
      "<v:shape id=\"s\" o:spid=\"_x0000_s1025\"><v:imagedata o:relid=\"rId2\"/>"
      "<v:fill r:id=\"rId3\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
      "<v:textbox style=\"mso-fit-shape-to-text:t\"/></v:shape>"
      "<o:OLEObject ShapeID=\"_x0000_s1025\" r:id=\"rId2\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
      "<v:shape id=\"t\"><v:textbox style=\"mso-fit-shape-to-text:t;layout-flow:vertical\"/>"
      "<p:textdata id=\"rId9\"/><v:imagedata o:relid=\"rId2\"/></v:shape>"));
  ASSERT_TRUE(pkg.ok());
  State st(2);
  uint16_t index = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  VMLState* s = st.get();
  EXPECT_EQ(s->currentEntry->imageRelCount, 2);  // rId2 once, rId3; rId9 is absent
  const VMLShapeEntry* e = VMLShapeAt(0, s);
  EXPECT_EQ(e->flags, kVMLShapeOle | kVMLShapeFitText);
  EXPECT_EQ(std::u16string(VMLPoolString(e->oleId, s)), u"rId2");
  EXPECT_EQ(VMLShapeAt(1, s)->flags, 0);  // vertical text does not fit its shape
}

TEST(VmlScan, BlocksEndWithTheirRootAndFailuresStop) {
  HeapBalance balance;
  State st(0);
  vmltest::AddInlinePart(st.get(), u"word/document.xml");
  vmltest::Reader r(Xml("<x:Row><v:shape id=\"a\"/><x:Row><v:shape id=\"b\"/></x:Row></x:Row>"
                        "<v:shape id=\"after\"/>"));
  O12TagRecord tag;
  do {
    ASSERT_EQ(UTXMLReadNextTag(r.get(), &tag, nullptr), 0u);
  } while (tag.id != 0x3032);  // stands on the outer x:Row
  const uint32_t root[2] = {tag.identity, tag.id};
  st.get()->currentShape = -1;
  EXPECT_EQ(VMLScanDrawing(root, nullptr, r.get(), st.get()), 0);
  EXPECT_EQ(Shapes(st), 2u);
  EXPECT_EQ(VMLFindShapeById(u"after", nullptr, st.get()), -1);

  State cut(1);
  const std::string whole = Xml("<v:shape id=\"a\"/><v:shape id=\"b\"/>");
  EXPECT_EQ(ScanInline(cut, whole.substr(0, whole.rfind("<v:shape") + 12)), 0xFFFF);
  EXPECT_EQ(Shapes(cut), 1u);  // what was registered stays
}

}  // namespace
