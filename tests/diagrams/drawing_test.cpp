// The drawing part of a diagram: its shapes and groups as read, the
// corrections per layout kind, and the drawing's output inside the frame.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagrams/dgm_fixture.h"
#include "common/dml_fixture.h"
#include "diagrams/dgm_layout_ids.h"
#include "oa12shaperead.h"

namespace {

using dgmtest::HeapBalance;
using dgmtest::State;

// Small XML parts built from string helpers are read into an Oa12Diagram, and the tests then check
// the record, correct it or send it to a host table. Reading takes two steps: the data model
// first, then the drawing part, which on success replaces the points and connections and on
// failure leaves them in place. The correction tests mostly skip the XML and fill shapes by hand
// before Oa12FixupDiagramDrawing. The output tests build group lists directly and compare the
// words Capture receives. Where HeapBalance is used it is declared first, so it outlives the state
// and the other locals.
std::string DrawingPart(const std::string& body) {
  return "<dsp:drawing" + dgmtest::Declarations() + ">" + body + "</dsp:drawing>";
}

// The rectangle lies at 635, 1270 EMU and measures 6350 by 635, which is 1, 2, 10 and 1 in twips.
// The inner text follows spPr, where a test can put a text body, a text transform or a misplaced
// element.
std::string Sp(const std::string& inner = "") {
  return "<dsp:sp><dsp:nvSpPr><dsp:cNvPr id=\"1\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
         "<dsp:spPr><a:xfrm><a:off x=\"635\" y=\"1270\"/><a:ext cx=\"6350\" cy=\"635\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"/></dsp:spPr>" +
         inner + "</dsp:sp>";
}

// The child offset and extent repeat the group's own, so the group neither scales nor moves its
// children.
std::string GrpSpPr(int x, int y, int cx, int cy) {
  return "<dsp:grpSpPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/><a:chOff x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:chExt cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></a:xfrm></dsp:grpSpPr>";
}

// A data model with two points and a solid red background.
const char* kData =
    "<dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/><dgm:pt modelId=\"1\"/></dgm:ptLst>"
    "<dgm:cxnLst><dgm:cxn modelId=\"2\" srcId=\"0\" destId=\"1\"/></dgm:cxnLst>"
    "<dgm:bg><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></dgm:bg>";

// Reads the data model, then the drawing part, into diagram.
uint16_t ReadBoth(const std::string& drawing, Oa12Diagram* diagram, Oa12State* state) {
  // The data model must be read first: ReadDataPart zero-fills the diagram, so callers may pass an
  // uninitialised one.
  EXPECT_EQ(dgmtest::ReadDataPart(dgmtest::DataPart(kData), diagram, state), 0);
  EXPECT_EQ(diagram->points.count, 2);
  // Set by hand before the drawing is parsed; the failure tests then expect the parser to have
  // cleared it.
  diagram->flags |= kOa12DgmDrawing;
  dgmtest::Package pkg({{"d/drawing.xml", drawing}});
  PKGFile* part = pkg.Open(u"d/drawing.xml");
  EXPECT_NE(part, nullptr);
  if (!part) return 0xFFFF;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  // The parser works on another part and its own tags, so the state's part and stack depth are
  // noted here and must be back afterwards, on failure as well.
  PKGFile* const before = state->pkgFile;
  const int32_t top = state->tagStack.top;
  const uint16_t s = Oa12ParseDgmDrawingPart(&reader, diagram, part, state);
  EXPECT_EQ(state->pkgFile, before);
  EXPECT_EQ(state->tagStack.top, top);
  EXPECT_EQ(state->currentShape, nullptr);
  return s;
}

// The index is not checked here, so callers first assert the count of the list.
const Oa12Group& GroupAt(const Oa12Diagram& d, int i) {
  return *OA12_LIST_AT(&d.groups, const Oa12Group, i);
}
Oa12Shape& ShapeAt(Oa12Diagram& d, int i) { return *OA12_LIST_AT(&d.shapes, Oa12Shape, i); }

// Shapes are numbered in document order across all groups: 0 before the group, 1 to 3 inside it, 4
// after it, then the picture as 5 and the connector as 6. The graphicFrame adds nothing.
TEST(DgmDrawingRead, GroupsShapesAndUnits) {
  HeapBalance heap;
  State state;
  // Root: a shape; group 1 (two shapes and group 2 holding one, then an
  // empty group 3); a shape after it; a picture and a connector.
  const std::string part = DrawingPart(
      "<dsp:spTree><dsp:nvGrpSpPr/><dsp:grpSpPr/>" + Sp() + "<dsp:grpSp><dsp:nvGrpSpPr/>" +
      GrpSpPr(635000, 1270000, 6350000, 635000) + GrpSpPr(1, 1, 1, 1) + Sp() +
      "<dsp:grpSp>" + GrpSpPr(635000, 635, 635, 635) + Sp(
          "<dsp:txBody><a:bodyPr lIns=\"91440\"/><a:p><a:r><a:t>x</a:t></a:r></a:p></dsp:txBody>"
          "<dsp:txXfrm rot=\"60000\"><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></dsp:txXfrm>") +
      "</dsp:grpSp>" + Sp() + "<dsp:grpSp/></dsp:grpSp>" + Sp() +
      "<dsp:pic><dsp:nvPicPr><dsp:cNvPr id=\"9\" name=\"p\"/></dsp:nvPicPr>"
      "<dsp:blipFill><a:blip/></dsp:blipFill></dsp:pic>"
      "<dsp:cxnsp><dsp:spPr><a:prstGeom prst=\"line\"/></dsp:spPr></dsp:cxnsp>"
      "<dsp:graphicFrame/></dsp:spTree>");
  Oa12Diagram d;
  ASSERT_EQ(ReadBoth(part, &d, state.get()), 0);
  EXPECT_TRUE(d.flags & kOa12DgmDrawing);
  ASSERT_EQ(d.shapes.count, 7);
  ASSERT_EQ(d.groups.count, 4);
  struct G {
    // The first and last shape index, both inclusive, or -1 for a group without shapes.
    int parent, first, last;
    uint32_t flags;
  };
  // The tree itself is group 0. A group's range takes in the shapes of the groups inside it: group
  // 1 covers 1 to 3 although shape 2 belongs to group 2.
  const G want[] = {{-1, 0, 6, kOa12GroupProps}, {0, 1, 3, kOa12GroupProps}, {1, 2, 2, kOa12GroupProps},
                    {1, -1, -1, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GroupAt(d, i).parent, want[i].parent);
    EXPECT_EQ(GroupAt(d, i).first, want[i].first);
    EXPECT_EQ(GroupAt(d, i).last, want[i].last);
    EXPECT_EQ(GroupAt(d, i).flags, want[i].flags);
  }
  // The expected values equal the number of groups between the shape and the tree: 0 directly in
  // it, 1 in the outer group, 2 in the inner one.
  const uint32_t twips[] = {0, 1, 2, 1, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ShapeAt(d, i).twips, twips[i]) << i;
  // The group in the tree is in twips (only its first grpSpPr counts); the
  // inner group and the shapes stay in EMU.
  const Oa12Xfrm& outer = GroupAt(d, 1).xfrm;
  // 635000 / 635 = 1000 and 1270000 / 635 = 2000; the second grpSpPr with its ones has left no
  // trace.
  EXPECT_EQ(outer.x, 1000);
  EXPECT_EQ(outer.y, 2000);
  EXPECT_EQ(outer.cx, 10000);
  EXPECT_EQ(outer.cy, 1000);
  // The child offset stays in EMU although the group's own offset was converted.
  EXPECT_EQ(outer.chX, 635000);
  EXPECT_EQ(GroupAt(d, 2).xfrm.x, 635000);
  EXPECT_EQ(ShapeAt(d, 0).xfrm.x, 635);
  const Oa12TextBody& body = ShapeAt(d, 2).textBody;
  EXPECT_TRUE(ShapeAt(d, 2).flags & kOa12ShapeTextBody);
  EXPECT_TRUE(body.flags & 0x2000);
  // The text transform lands in the text body, apart from the shape's own transform.
  EXPECT_TRUE(body.flags & kOa12BodyXfrm);
  EXPECT_EQ(body.xfrm.rot, 60000);
  EXPECT_EQ(body.xfrm.cy, 4);
  EXPECT_EQ(body.lIns, 91440);  // application version is not 14
  EXPECT_TRUE(ShapeAt(d, 5).flags & kOa12ShapePicture);
  // The semantic model is gone; the data model's background stays.
  EXPECT_EQ(d.points.count, 0);
  EXPECT_EQ(d.points.block, nullptr);
  EXPECT_EQ(d.connections.count, 0);
  EXPECT_TRUE(d.flags & kOa12DgmBackground);
  EXPECT_EQ(d.background.kind, kOa12FillSolid);
  Oa12DestroyDiagram(&d);
}

// The counterpart of the inset check above: with application version 14, a text transform, here
// even an empty one, sets the insets to zero although bodyPr gives 91440 and 5.
TEST(DgmDrawingRead, TextTransformWithVersion14ZeroesInsets) {
  HeapBalance heap;
  State state;
  state->appVersion = 14;
  Oa12Diagram d;
  ASSERT_EQ(ReadBoth(DrawingPart("<dsp:spTree>" +
                                 Sp("<dsp:txBody><a:bodyPr lIns=\"91440\" tIns=\"5\"/><a:p/>"
                                    "</dsp:txBody><dsp:txXfrm/>") +
                                 "</dsp:spTree>"),
                     &d, state.get()),
            0);
  ASSERT_EQ(d.shapes.count, 1);
  const Oa12TextBody& body = ShapeAt(d, 0).textBody;
  EXPECT_EQ(body.lIns, 0);
  EXPECT_EQ(body.tIns, 0);
  Oa12DestroyDiagram(&d);
}

// Every way of giving a background, with and without a theme that has a
// background fill style.
TEST(DgmDrawingRead, Background) {
  // The gradient's stops need memory of their own, so HeapBalance notices if a replaced or
  // abandoned background is not released.
  const std::string gradient =
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst></a:gradFill>";
  struct Case {
    const char* name;
    std::string bg;
    uint16_t status;
    uint32_t kind;   // of the diagram's background afterwards
    uint32_t value;  // its colour value (solid)
  };
  // Colour values hold red in the low byte: 123456 in the XML is expected as 0x563412, and the
  // data model's red FF0000 as 0x0000FF. That last value in a failing case means the data model's
  // background has survived.
  const Case cases[] = {
      {"none keeps the data model's", "", 0, kOa12FillSolid, 0x0000FF},
      {"solid", "<dsp:bg><dsp:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                "</dsp:bgPr></dsp:bg>", 0, kOa12FillSolid, 0x00FF00},
      {"solid then bgRef keeps the solid",
       "<dsp:bg><dsp:bgPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></dsp:bgPr>"
       "<dsp:bgRef idx=\"1\"/></dsp:bg>", 0, kOa12FillSolid, 0xFF0000},
      {"bgRef idx 1 takes the theme's fill", "<dsp:bg><dsp:bgRef idx=\"1\"/></dsp:bg>", 0,
       kOa12FillSolid, 0x00FF00},
      {"bgRef with its colour", "<dsp:bg><dsp:bgRef idx=\"1\"><a:srgbClr val=\"123456\"/>"
       "</dsp:bgRef></dsp:bg>", 0, kOa12FillSolid, 0x563412},
      {"bgRef idx 1001 without such a style takes nothing",
       "<dsp:bg><dsp:bgRef idx=\"1001\"/></dsp:bg>", 0, kOa12FillSolid, 0x0000FF},
      {"bgRef idx 0 is no fill", "<dsp:bg><dsp:bgRef idx=\"0\"/></dsp:bg>", 0, kOa12FillNone, 0},
      {"a second bg replaces the first",
       "<dsp:bg><dsp:bgPr>" + gradient + "</dsp:bgPr></dsp:bg><dsp:bg><dsp:bgPr><a:solidFill>"
       "<a:srgbClr val=\"00FF00\"/></a:solidFill></dsp:bgPr></dsp:bg>", 0, kOa12FillSolid,
       0x00FF00},
      {"bgPr failing", "<dsp:bg><dsp:bgPr>" + gradient + "<dsp:bgPr/></dsp:bgPr></dsp:bg>", 9,
       kOa12FillSolid, 0x0000FF},
      {"nested bg", "<dsp:bg><dsp:bgPr>" + gradient + "</dsp:bgPr><dsp:bg/></dsp:bg>", 9,
       kOa12FillSolid, 0x0000FF},
      {"bg after a failing tree", "<dsp:bg><dsp:bgPr>" + gradient + "</dsp:bgPr></dsp:bg>"
       "<dsp:spTree>" + Sp("<dsp:sp/>") + "</dsp:spTree>", 9, kOa12FillSolid, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance heap;
    State state;
    dgmtest::LoadTheme(state.get());
    Oa12Diagram d;
    // A drawing without shapes falls back to the data model, so a tree with one shape is added
    // unless the case brings its own.
    const std::string tree = c.bg.find("spTree") == std::string::npos
                                 ? "<dsp:spTree>" + Sp() + "</dsp:spTree>"
                                 : "";
    EXPECT_EQ(ReadBoth(DrawingPart(c.bg + tree), &d, state.get()), c.status);
    // The flag holds in each case, even after a failure, because the data model already gave a
    // background.
    EXPECT_TRUE(d.flags & kOa12DgmBackground);
    EXPECT_EQ(d.background.kind, c.kind);
    // The value is compared for solid fills alone; the case with idx 0 ends without a fill.
    if (c.kind == kOa12FillSolid) { EXPECT_EQ(d.background.color.value, c.value); }
    Oa12DestroyDiagram(&d);
  }
}

// A drawing that fails or holds no shape leaves the diagram to its data
// model; shapes read before the failure stay with the record and nothing
// leaks.
TEST(DgmDrawingRead, FailureFallsBackToTheDataModel) {
  // A complete shape placed ahead of the failing element, so that a case can show it is kept.
  const std::string good = Sp();
  struct Case {
    const char* name;
    std::string part;
    uint16_t status;
    int shapes;
  };
  // The last two cases return status 0 and still lose the drawing flag, so callers cannot take the
  // status alone as a sign of a usable drawing.
  const Case cases[] = {
      {"sp nested in sp", "<dsp:spTree>" + good + Sp("<dsp:sp/>") + "</dsp:spTree>", 9, 1},
      {"nvSpPr nested", "<dsp:spTree><dsp:sp><dsp:nvSpPr><dsp:nvSpPr/></dsp:nvSpPr></dsp:sp>"
                        "</dsp:spTree>", 9, 0},
      {"pic nested", "<dsp:spTree><dsp:pic><dsp:pic/></dsp:pic></dsp:spTree>", 9, 0},
      {"cxnsp nested", "<dsp:spTree>" + good + "<dsp:cxnsp><dsp:cxnsp/></dsp:cxnsp></dsp:spTree>",
       9, 1},
      {"grpSpPr nested", "<dsp:spTree><dsp:grpSp><dsp:grpSpPr><dsp:grpSpPr/></dsp:grpSpPr>"
                         "</dsp:grpSp></dsp:spTree>", 9, 0},
      {"second root", "<dsp:drawing/>", 9, 0},
      {"no shapes", "<dsp:spTree><dsp:grpSp/></dsp:spTree>", 0, 0},
      {"no tree", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance heap;
    State state;
    Oa12Diagram d;
    EXPECT_EQ(ReadBoth(DrawingPart(c.part), &d, state.get()), c.status);
    EXPECT_FALSE(d.flags & kOa12DgmDrawing);
    EXPECT_EQ(d.shapes.count, c.shapes);
    // Points and connections must still be there, as they are what the diagram falls back on; a
    // successful read empties both lists.
    EXPECT_EQ(d.points.count, 2);
    EXPECT_EQ(d.connections.count, 1);
    Oa12DestroyDiagram(&d);
  }
}

// At most kOa12DgmMaxShapes shapes; a further shape tree lies directly in
// the drawing and is never pushed as a group.
TEST(DgmDrawingRead, ShapeCapAndFurtherTrees) {
  {
    HeapBalance heap;
    State state;
    Oa12Diagram d;
    std::string many = "<dsp:spTree>";
    // The bound is inclusive, so the part holds one shape more than the limit.
    for (int i = 0; i <= kOa12DgmMaxShapes; ++i) many += "<dsp:sp/>";
    // Going over the limit is a failure, not a silent cut: the shapes up to the limit stay in the
    // list, but the drawing flag is cleared.
    EXPECT_EQ(ReadBoth(DrawingPart(many + "</dsp:spTree>"), &d, state.get()), kFutNoMemoryList);
    EXPECT_EQ(d.shapes.count, kOa12DgmMaxShapes);
    EXPECT_FALSE(d.flags & kOa12DgmDrawing);
    Oa12DestroyDiagram(&d);
  }
  HeapBalance heap;
  State state;
  Oa12Diagram d;
  // The second tree becomes group 1 with parent -1, not a child of group 0, and its shape still
  // counts as lying directly in a tree.
  const std::string tree = "<dsp:spTree>" + Sp() + "</dsp:spTree>";
  ASSERT_EQ(ReadBoth(DrawingPart(tree + tree), &d, state.get()), 0);
  ASSERT_EQ(d.groups.count, 2);
  EXPECT_EQ(GroupAt(d, 1).parent, -1);
  EXPECT_EQ(ShapeAt(d, 1).twips, 0u);
  // No callback is set, as nothing should be sent: the current group stays 0 for both shapes and
  // for index 2, one past the last.
  HostFunctionTable table{};
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(Oa12OutputDgmGroups(&d.groups, 0, i, &table), 0) << i;
  Oa12DestroyDiagram(&d);
}

// Each allocation of reading a whole drawing fails in turn: the reader
// answers a status, keeps the data model and leaks nothing.
TEST(DgmDrawingRead, EveryAllocationFailure) {
  // The part brings a gradient background, a group and a text body, so allocations of different
  // kinds get their turn to fail.
  const std::string part = DrawingPart(
      "<dsp:bg><dsp:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
      "</a:gsLst></a:gradFill></dsp:bgPr></dsp:bg><dsp:spTree>" + Sp() + "<dsp:grpSp>" +
      GrpSpPr(0, 0, 10, 10) + Sp("<dsp:txBody><a:bodyPr/><a:p><a:r><a:t>t</a:t></a:r></a:p></dsp:txBody>") +
      "</dsp:grpSp></dsp:spTree>");
  // One complete read with the allocation numbered failAt failing, or none when it is 0. Each run
  // builds its own state, diagram and package, so a failure cannot carry over to the next.
  auto run = [&](uint64_t failAt, uint64_t* allocations) {
    HeapBalance heap;
    State state;
    Oa12Diagram d;
    EXPECT_EQ(dgmtest::ReadDataPart(dgmtest::DataPart(kData), &d, state.get()), 0);
    d.flags |= kOa12DgmDrawing;
    dgmtest::Package pkg({{"d/drawing.xml", part}});
    PKGFile* p = pkg.Open(u"d/drawing.xml");
    EXPECT_NE(p, nullptr);
    UTXMLREADER reader;
    memset(&reader, 0, sizeof reader);
    // Switched on only now, so the data model, the package and the part are read without failures
    // and do not enter the count.
    HeapTestFailAt(failAt);
    const uint64_t before = HeapTestCount();
    const uint16_t s = p ? Oa12ParseDgmDrawingPart(&reader, &d, p, state.get()) : 0xFFFF;
    // Counted before the clean-up, so the number covers the drawing reader alone.
    if (allocations) *allocations = HeapTestCount() - before;
    // Switched off before the checks and the destruction, which must run undisturbed.
    HeapTestFailAt(0);
    // A failed allocation may still end in status 0, but then the result has to be complete: both
    // shapes present and the semantic model gone.
    if (s == 0) {
      EXPECT_TRUE(d.flags & kOa12DgmDrawing) << failAt;
      EXPECT_EQ(d.shapes.count, 2) << failAt;
      EXPECT_EQ(d.points.count, 0) << failAt;
    } else {
      // After a failure the drawing is not to be used and both points are still there.
      EXPECT_FALSE(d.flags & kOa12DgmDrawing) << failAt;
      EXPECT_EQ(d.points.count, 2) << failAt;
    }
    Oa12DestroyDiagram(&d);
    return s;
  };
  uint64_t allocations = 0;
  // The first run fails nothing and tells how many allocations there are; the loop below then goes
  // through them from 1 to that number.
  ASSERT_EQ(run(0, &allocations), 0);
  ASSERT_GT(allocations, 5u);
  int failed = 0;
  for (uint64_t n = 1; n <= allocations; ++n)
    if (run(n, nullptr) != 0) ++failed;
  // Shows that the injected failures really reach the reader, since the loop accepts runs that
  // succeed.
  EXPECT_GT(failed, 5);
}

// ---- Layout ids and corrections --------------------------------------------

TEST(DgmLayoutIds, SortedCompleteAndDefault) {
  // Strictly ascending names also rule out duplicates.
  for (int i = 1; i < kOa12DgmLayoutIdRows; ++i)
    EXPECT_LT(std::strcmp(kOa12DgmLayoutIds[i - 1].name, kOa12DgmLayoutIds[i].name), 0) << i;
  // Every kind 1..96 has an id; each row is found by its own text.
  std::vector<int> seen(97, 0);
  for (const UTXMLMAPENTRY& row : kOa12DgmLayoutIds) {
    // Both bounds are fatal, because the id is used as an index into seen on the next lines.
    ASSERT_GE(row.id, 1u);
    ASSERT_LE(row.id, 96u);
    ++seen[row.id];
    // The table holds narrow names while the lookup takes UTF-16; widening byte by byte is enough
    // for these ASCII ids.
    std::u16string id(row.name, row.name + std::strlen(row.name));
    EXPECT_EQ(Oa12DgmLayoutKind(id.c_str()), row.id) << row.name;
  }
  // Slot 0 stays unused, so the 97 counters match the ids directly.
  for (int k = 1; k <= 96; ++k) EXPECT_GE(seen[k], 1) << k;
  EXPECT_EQ(seen[30], 2);  // hList2 and hList2#1
  EXPECT_EQ(seen[32], 2);
  // Ids with other version segments in the path, 2009 and 2009/3, are matched as full text too.
  EXPECT_EQ(Oa12DgmLayoutKind(u"urn:microsoft.com/office/officeart/2009/layout/ReverseList"), 88u);
  EXPECT_EQ(Oa12DgmLayoutKind(u"urn:microsoft.com/office/officeart/2009/3/layout/PieProcess"), 95u);
  // A suffix that is not in the table is not cut off to find the plain id, and a bare layout name
  // does not match either.
  for (const char16_t* other :
       {u"urn:microsoft.com/office/officeart/2005/8/layout/vList4#1", u"", u"arrow1"})
    EXPECT_EQ(Oa12DgmLayoutKind(other), kOa12DgmDefaultLayout);
  // A null id is a valid argument and gives the default.
  EXPECT_EQ(Oa12DgmLayoutKind(nullptr), kOa12DgmDefaultLayout);
}

// The layout definition's uniqueId selects the kind; any other id leaves
// the default.
TEST(DgmLayoutIds, TheLayoutPartSetsTheKind) {
  // The two ids differ just in the suffix: the plain one gives 57, while #9 is not listed and ends
  // as the default.
  const std::pair<const char*, uint32_t> cases[] = {
      {"urn:microsoft.com/office/officeart/2005/8/layout/pList2", 57},
      {"urn:microsoft.com/office/officeart/2005/8/layout/pList2#9", kOa12DgmDefaultLayout},
  };
  for (const auto& [id, kind] : cases) {
    HeapBalance heap;
    State state;
    dgmtest::Package pkg({{"d/layout.xml", std::string("<dgm:layoutDef") + dgmtest::Declarations() +
                                               " uniqueId=\"" + id + "\"/>"}});
    PKGFile* part = pkg.Open(u"d/layout.xml");
    ASSERT_NE(part, nullptr);
    Oa12Diagram d{};
    d.layoutKind = kOa12DgmDefaultLayout;
    UTXMLREADER reader;
    memset(&reader, 0, sizeof reader);
    EXPECT_EQ(Oa12ParseDgmLayoutPart(&reader, &d, part, state.get()), 0) << id;
    EXPECT_EQ(d.layoutKind, kind) << id;
    Oa12DestroyDiagram(&d);
  }
}

// Quarter, half and three-quarter turns in 60000ths of a degree: 90 * 60000 = 5400000.
constexpr int32_t Q = 5400000, H = 10800000, TQ = 16200000;

// A diagram of one drawing shape of preset with rotation r and, when
// withXfrm, a text transform of rotation t.
struct OneShape {
  Oa12Diagram d{};
  OneShape(uint32_t kind, uint32_t preset, int32_t r, int32_t t, bool withXfrm) {
    d.layoutKind = kind;
    Oa12Shape s{};
    s.kind = preset;
    // The order is flags, rotation, offset 10, 20 and extent 30, 40, then the child frame; the
    // text box check for pyramid4 relies on these numbers.
    s.xfrm = {0, r, 10, 20, 30, 40, 0, 0, 0, 0};
    // Stored even when the transform flag is left off, so a case can show that a rotation without
    // the flag stays untouched.
    s.textBody.xfrm.rot = t;
    if (withXfrm) s.textBody.flags |= kOa12BodyXfrm;
    EXPECT_EQ(Oa12AddShape(&d.shapes, &s), 0);
  }
  ~OneShape() { Oa12DestroyDiagram(&d); }
  Oa12TextBody& body() { return OA12_LIST_AT(&d.shapes, Oa12Shape, 0)->textBody; }
};

TEST(DgmCorrections, EveryRow) {
  // The preset numbers as they stand in Oa12Shape::kind, named here to keep the table below
  // readable.
  enum : uint32_t {
    kChevron = 40, kDownArrow = 62, kManualOp = 81, kGear6 = 99, kHexagon = 104, kHomePlate = 105,
    kPieWedge = 137, kRect = 143, kRound1 = 150, kRound2 = 152, kRoundRect = 153, kTrapezoid = 176,
    kTriangle = 177, kUpArrow = 178, kCallout = 179, kEllipse = 64
  };
  // The first six fields are the input, the rest the expected text body.
  struct Case {
    uint32_t kind;
    uint16_t format;
    uint32_t preset;
    int32_t r, t;
    bool withXfrm;
    // The two use different units: the text angle is in whole degrees, the rotation in 60000ths. A
    // row with both turns at TQ may expect angle 270 and rotation 0.
    int32_t angle, t2;  // text angle and text rotation afterwards
    // Expected values of wholeBox and centred, which some layouts set for a preset whatever its
    // rotation.
    uint16_t whole, centre;
    bool mark;  // body flag 0x4000
  };
  // The format id can decide by itself: for kind 1 with an up arrow at TQ and text at Q, 2236
  // expects rotation 0, while 2222 leaves Q. Where the text angle takes over a turn, the rotation
  // may keep a remainder: kind 86 with both at Q expects 180 degrees and Q - H, that is -5400000.
  const Case cases[] = {
      // arrow1: the listed format ids, then any other
      {1, 2236, kUpArrow, TQ, Q, true, 0, 0, 0, 0, false},
      {1, 2240, kUpArrow, Q, TQ, true, 0, 0, 0, 0, false},
      {1, 2222, kUpArrow, TQ, Q, true, 0, Q, 0, 0, false},
      {1, 2222, kUpArrow, TQ, TQ, true, 270, 0, 0, 0, false},
      {1, 2222, kUpArrow, Q, Q, true, 90, 0, 0, 0, false},
      {1, 2222, kUpArrow, Q, Q, false, 0, Q, 0, 0, false},
      {1, 2222, kRect, Q, Q, true, 0, Q, 0, 0, false},
      // arrow5
      {5, 2237, kDownArrow, TQ, Q, true, 0, 0, 0, 0, false},
      {5, 1, kDownArrow, H, H, true, 180, 0, 0, 0, false},
      {5, 1, kDownArrow, TQ, TQ, true, 270, 0, 0, 0, false},
      // chart3, cycle8, venn1, venn2: every shape
      {12, 1, kEllipse, 0, 0, true, 0, 0, 1, 0, true},
      {22, 1, kRect, 0, 0, false, 0, 0, 0, 0, true},
      {82, 1, kEllipse, 0, 0, true, 0, 0, 1, 0, true},
      {83, 1, kEllipse, 0, 0, false, 0, 0, 0, 0, true},
      // chevron2
      {14, 1, kChevron, H, 0, true, 0, -TQ, 1, 0, false},
      {14, 1, kChevron, Q, Q, true, 0, 0, 1, 0, false},
      {14, 1, kRound2, Q, Q, true, 90, 0, 0, 0, false},
      {14, 1, kRound2, 0, H, true, 0, -Q, 0, 0, false},
      // cycle4 and its copies
      {18, 1, kRoundRect, 0, 0, true, 0, 0, 0, 1, false},
      {89, 1, kPieWedge, Q, Q, true, 90, 0, 0, 0, false},
      {90, 1, kPieWedge, TQ, Q, true, 270, 0, 0, 0, false},
      {18, 1, kPieWedge, H, H, true, 180, 0, 0, 0, false},
      {18, 1, kPieWedge, Q, TQ, true, 90, 0, 0, 0, false},
      // gear1
      {27, 2225, kGear6, 20700000, 900000, true, 0, 0, 0, 0, false},
      {27, 2235, kGear6, 20700000, 900000, true, 0, 900000, 0, 0, false},
      // hList2
      {30, 2264, kRect, TQ, 0, true, 0, -Q, 0, 0, false},
      {30, 2222, kRect, TQ, 0, true, 0, 0, 0, 0, false},
      // hList6: three format rows; 2266 is any other
      {32, 2238, kManualOp, TQ, Q, true, 90, 0, 0, 0, false},
      {32, 2263, kManualOp, TQ, Q, true, 0, TQ + Q, 0, 0, false},
      {32, 2266, kManualOp, Q, Q, true, 270, Q - TQ, 0, 0, false},
      {32, 2266, kManualOp, TQ, Q, true, 90, 0, 0, 0, false},
      // hierarchy1, pyramid1: every roundRect / trapezoid
      {42, 1, kRoundRect, 0, 0, false, 0, 0, 1, 0, false},
      {63, 1, kTrapezoid, 0, 0, false, 0, 0, 1, 0, false},
      // matrix1
      {52, 1, kRound1, TQ, Q, true, 0, 0, 0, 0, false},
      {52, 1, kRound1, H, H, true, 180, 0, 0, 0, false},
      {52, 1, kRound1, Q, TQ, true, 0, 0, 0, 0, false},
      {52, 1, kRound1, Q, Q, true, 90, 0, 0, 0, false},
      // pList2 and copies, process4
      {57, 1, kRound2, H, H, true, 180, 0, 0, 0, false},
      {57, 1, kRound2, H, H, false, 0, H, 0, 0, false},
      {86, 1, kRound2, Q, Q, true, 180, Q - H, 0, 0, false},
      {92, 1, kRound2, Q, 0, true, 0, 0, 0, 0, false},
      {61, 1, kCallout, H, H, true, 180, 0, 0, 0, false},
      // pyramid3, pyramid4
      {65, 1, kTrapezoid, H, H, true, 180, 0, 1, 0, false},
      {65, 1, kTrapezoid, H, 0, true, 0, 0, 1, 0, false},
      {66, 1, kTriangle, H, H, true, 180, 0, 0, 0, false},
      // vList3 and copies: equal or half a turn apart
      {77, 1, kHomePlate, H, 0, true, 180, -H, 0, 0, false},
      {87, 1, kHomePlate, Q, Q, true, 180, Q - H, 0, 0, false},
      {96, 1, kHomePlate, 0, H, true, 180, 0, 0, 0, false},
      // vList5, AlternatingHexagons, ReverseList
      {79, 1, kRound2, Q, Q, true, 90, 0, 0, 0, false},
      {79, 1, kRound2, H, 0, true, 0, -TQ, 0, 0, false},
      {85, 1, kHexagon, Q, Q, true, 90, 0, 0, 0, false},
      {85, 1, kHexagon, 0, H, true, 270, H - TQ, 0, 0, false},
      {88, 1, kRound2, TQ, TQ, true, 270, 0, 0, 0, false},
      {88, 1, kRound2, Q, Q, true, 90, 0, 0, 0, false},
      // cycle4#3, the other publisher's layout: T takes R
      {91, 1, kRoundRect, 123, 7, true, 0, 123, 1, 0, false},
      {91, 1, kEllipse, 123, 7, true, 0, 123, 0, 0, false},
      {93, 1, kEllipse, 456, 7, true, 0, 456, 0, 0, false},
      // HorizontalMultiLevelHierarchy, PieProcess
      {94, 2222, kRect, TQ, 0, true, 90, -Q, 0, 0, false},
      {94, 2236, kRect, TQ, 0, true, 0, 0, 0, 0, false},
      {95, 2236, kRect, TQ, 0, true, 0, -Q, 0, 0, false},
      // the default layout and an unlisted one: nothing
      {23, 1, kRound2, H, H, true, 0, H, 0, 0, false},
      {51, 2236, kUpArrow, TQ, Q, true, 0, Q, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The trace spells out the whole input, since many rows share a kind and a failure could not
    // be placed by that alone.
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " format " + std::to_string(c.format) +
                 " preset " + std::to_string(c.preset) + " R " + std::to_string(c.r) + " T " +
                 std::to_string(c.t));
    OneShape one(c.kind, c.preset, c.r, c.t, c.withXfrm);
    Oa12FixupDiagramDrawing(c.format, &one.d);
    // The mark is set for the unlisted layouts as well: it says that the pass has run, not that
    // something changed.
    EXPECT_TRUE(one.d.flags & kOa12DgmPrepared);
    EXPECT_EQ(one.body().textAngle, c.angle);
    EXPECT_EQ(one.body().xfrm.rot, c.t2);
    EXPECT_EQ(one.body().wholeBox, c.whole);
    EXPECT_EQ(one.body().centred, c.centre);
    EXPECT_EQ((one.body().flags & 0x4000) != 0, c.mark);
    // Running again changes nothing.
    const Oa12TextBody once = one.body();
    Oa12FixupDiagramDrawing(c.format, &one.d);
    EXPECT_EQ(std::memcmp(&once, &one.body(), sizeof once), 0);
  }
}

TEST(DgmCorrections, TheRecordTellsWhatChanged) {
  OneShape one(57, 152, H, H, true);
  // The last field starts at 7 so that the 0 expected below proves it was reset rather than left
  // alone.
  Oa12DgmCorrection c = {&one.d, 1, 7};
  // Asking whether the layout has corrections changes no shape and leaves the count at 0; the
  // correction itself is the separate call below.
  EXPECT_EQ(Oa12DgmLayoutHasCorrections(&c), 1u);
  EXPECT_EQ(c.corrected, 0u);
  EXPECT_EQ(Oa12CorrectDgmTextRotation(&c), 1u);
  OneShape plain(23, 152, H, H, true);
  Oa12DgmCorrection none = {&plain.d, 1, 7};
  // Kind 23 has no corrections, and the field is still reset from 7 to 0.
  EXPECT_EQ(Oa12DgmLayoutHasCorrections(&none), 0u);
  EXPECT_EQ(none.corrected, 0u);
  // pyramid4: the text box takes the shape's frame when it is turned.
  OneShape tri(66, 177, H, H, true);
  Oa12FixupDiagramDrawing(1, &tri.d);
  // Offset and extent come from the shape's 10, 20, 30, 40; the text transform itself started with
  // zeros.
  EXPECT_EQ(tri.body().xfrm.x, 10);
  EXPECT_EQ(tri.body().xfrm.cy, 40);
}

// Custom paths of shapes directly in the tree go to twips (arcTo converts
// its radii only); inside a group they stay in EMU. Light text on a light
// fill becomes dark.
TEST(DgmCorrections, PathsAndLightText) {
  Oa12Diagram d{};
  // Two shapes with the same path, one directly in the tree and one a group deep, so the
  // conversion can be told from its absence.
  for (uint32_t twips : {0u, 1u}) {
    Oa12Shape s{};
    s.kind = kOa12KindCustom;
    s.twips = twips;
    Oa12Path* path = dmltest::Grow<Oa12Path>(&s.paths);
    path->valid = 1;
    // Each pair is a command and its number of points. The four points below therefore belong to
    // moveTo (one), arcTo (radii, then angles) and lnTo (one).
    const uint16_t cmds[][2] = {{kOa12PathMoveTo, 1}, {kOa12PathArcTo, 2}, {kOa12PathLnTo, 1}};
    for (const auto& c : cmds) {
      ASSERT_EQ(Oa12AddCommand(&path->commands), 0);
      *OA12_LIST_AT(&path->commands, Oa12PathCommand, path->commands.count - 1) = {c[0], c[1]};
    }
    // Divided by 635 these give 10, 2 and 100; 5400000 is the arc's angle pair and must not be
    // divided.
    for (int32_t v : {6350, 1270, 5400000, 63500}) {
      ASSERT_EQ(Oa12AddPoint(&path->points), 0);
      *OA12_LIST_AT(&path->points, Oa12PathPoint, path->points.count - 1) = {v, v};
    }
    ASSERT_EQ(Oa12AddShape(&d.shapes, &s), 0);
  }
  // The third shape, at index 2: fill, font reference and first run all name the light scheme
  // colour, which would leave the text unreadable on its fill.
  Oa12Shape light{};
  light.kind = 143;
  light.flags = kOa12ShapeTextBody;
  light.fill.kind = kOa12FillSolid;
  light.fill.flags = kOa12FillHasColor;
  light.fill.color.value = kOa12SchemeBit | kOa12SchemeLt1;
  light.fontRef.flags = kOa12FontRefColor;
  light.fontRef.color.value = kOa12SchemeBit | kOa12SchemeLt1;
  light.textBody.flags = kOa12BodyHasText;
  Oa12Para* para = dmltest::Grow<Oa12Para>(&light.textBody.paras);
  para->hasText = 1;
  dmltest::Grow<Oa12Run>(&para->runs, 2);
  Oa12Run* runs = OA12_LIST_AT(&para->runs, Oa12Run, 0);
  // The first run is light and must turn dark; the second has an accent colour and must come
  // through unchanged.
  runs[0].props.fill.color.value = kOa12SchemeBit | kOa12SchemeLt1;
  runs[1].props.fill.color.value = kOa12SchemeBit | 4;  // accent1
  ASSERT_EQ(Oa12AddShape(&d.shapes, &light), 0);

  Oa12FixupDiagramDrawing(1, &d);
  const int32_t top[] = {10, 2, 5400000, 100};  // arcTo: radii converted, angles kept
  const int32_t inner[] = {6350, 1270, 5400000, 63500};
  // Index 0 is the shape in the tree, with its points in twips; index 1 is the one inside a group
  // and keeps its EMU values.
  for (int i = 0; i < 2; ++i) {
    const Oa12Path* p = OA12_LIST_AT(&OA12_LIST_AT(&d.shapes, Oa12Shape, i)->paths, Oa12Path, 0);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(OA12_LIST_AT(&p->points, Oa12PathPoint, k)->x, i ? inner[k] : top[k]) << i << k;
  }
  const Oa12Para* out = OA12_LIST_AT(&OA12_LIST_AT(&d.shapes, Oa12Shape, 2)->textBody.paras, Oa12Para, 0);
  EXPECT_EQ(OA12_LIST_AT(&out->runs, Oa12Run, 0)->props.fill.color.value,
            kOa12SchemeBit | kOa12SchemeDk1);
  EXPECT_EQ(OA12_LIST_AT(&out->runs, Oa12Run, 1)->props.fill.color.value, kOa12SchemeBit | 4);
  Oa12DestroyDiagram(&d);
}

// ---- Output ----------------------------------------------------------------

struct Record {
  uint32_t code;
  std::vector<uint32_t> words;
};

// A host table that keeps the graphics records' words.
struct Capture {
  // The table may be copied, as the whole-drawing test does into the state; the records still
  // arrive here through context1, so this object must outlive the output.
  HostFunctionTable table{};
  std::vector<Record> records;
  Capture() {
    table.HostPutGraphicsRecord = [](uint32_t code, uint32_t size, const void* data, void* c1,
                                     void*) -> uint32_t {
      Record r{code, std::vector<uint32_t>(size / 4)};
      // Only whole words are copied, which matches the size the vector was given.
      if (size) std::memcpy(r.words.data(), data, size / 4 * 4);
      static_cast<Capture*>(c1)->records.push_back(r);
      return 0;
    };
    table.context1 = this;
  }
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> c;
    for (const Record& r : records) c.push_back(r.code);
    return c;
  }
};

// The shape range is inclusive at both ends, -1 as parent marks a top group, and the transform is
// all zero unless given.
Oa12Group MakeGroup(int32_t parent, int32_t first, int32_t last, Oa12Xfrm x = {}) {
  Oa12Group g{};
  g.parent = parent;
  g.first = first;
  g.last = last;
  g.xfrm = x;
  return g;
}

// Oa12AddGroup appends an entry, which is then overwritten. A fatal assertion in here leaves just
// this helper, not the test that called it.
void AddGroups(Oa12List* list, std::initializer_list<Oa12Group> groups) {
  for (const Oa12Group& g : groups) {
    ASSERT_EQ(Oa12AddGroup(list), 0);
    *OA12_LIST_AT(list, Oa12Group, list->count - 1) = g;
  }
}

// The expected words start with the header: the group's box as left, top, right, bottom in words 1
// to 4 and the number of entries in word 5. Ten words per entry follow: first the mapping, then a
// mirror and a rotation where the group has them.
TEST(DgmDrawingOutput, GroupRecordsByteForByte) {
  struct Case {
    const char* name;
    Oa12Xfrm x;
    std::vector<uint32_t> words;
  };
  // A ratio of -1 to 1 in the packed form, with -1 in the high half; it mirrors one axis.
  const uint32_t u = 0xFFFF0001u;
  // Ratio terms have 16 bits each, so large extents are halved together: 40000000 / 2048 gives
  // 19531 and 20000000 / 2048 gives 9765, where ten halvings would still leave 39062. The shift
  // takes off the scaled child offset, 100 - 10 * 2 = 80. Mirrors turn about the box's centre: 10
  // + 100 / 2 = 60 and 20 + 50 / 2 = 45. A child extent of 0 is written as 1. The 90 degree turn
  // is written as 2700, that is 3600 - 900.
  const Case cases[] = {
      {"scale halved eleven times",
       {0, 0, 100, 200, 40000000, 40000000, 10, 20, 20000000, 20000000},
       {28, 100, 200, 40000100, 40000200, 1, 0,
        60, 0, 0, 100 - 20, 200 - 40, 19531u << 16 | 9765, 19531u << 16 | 9765, 0, 0, 0}},
      {"flipped horizontally",
       {kOa12FlipH, 0, 10, 20, 100, 50, 0, 0, 100, 50},
       {28, 10, 20, 110, 70, 2, 0,
        60, 0, 0, 10, 20, 100u << 16 | 100, 50u << 16 | 50, 0, 0, 0,
        16, 60, 45, 0, 0, u, 0, 0, 0, 0}},
      {"flipped both ways and rotated",
       {kOa12FlipH | kOa12FlipV, 5400000, 0, 0, 10, 10, 0, 0, 0, 0},
       {28, 0, 0, 10, 10, 3, 0,
        60, 0, 0, 0, 0, 10u << 16 | 1, 10u << 16 | 1, 0, 0, 0,
        48, 5, 5, 0, 0, u, u, 0, 0, 0,
        2, 5, 5, 0, 0, 0, 0, 0, 0, 2700}},
      {"child offset far out, in 64 bits",
       {0, 0, 0, 0, 30000, 30000, 2000000000, 0, 1, 1},
       {28, 0, 0, 30000, 30000, 1, 0,
        60, 0, 0, static_cast<uint32_t>(static_cast<uint64_t>(-2000000000LL * 30000)), 0,
        30000u << 16 | 1, 30000u << 16 | 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Oa12List groups{};
    // The group under test sits below a plain root. The root sends no record of its own, so
    // exactly one is expected, and the call returns 1 as the group now open.
    AddGroups(&groups, {MakeGroup(-1, 0, 0), MakeGroup(0, 0, 0, c.x)});
    Capture cap;
    EXPECT_EQ(Oa12OutputDgmGroups(&groups, 0, 0, &cap.table), 1);
    ASSERT_EQ(cap.records.size(), 1u);
    EXPECT_EQ(cap.records[0].code, 782u);
    EXPECT_EQ(cap.records[0].words, c.words);
    Oa12DestroyGroupList(&groups);
  }
}

TEST(DgmDrawingOutput, GroupsOpenAndClose) {
  // 0 root (shapes 0..4); A = 1 holds 1..3; B = 2 inside A holds 1..2; an
  // empty group 3 inside A; C = 4 holds 4.
  Oa12List groups{};
  // Groups are listed parent first, and a child's range lies inside its parent's.
  AddGroups(&groups, {MakeGroup(-1, 0, 4), MakeGroup(0, 1, 3), MakeGroup(1, 1, 2),
                      MakeGroup(1, -1, -1), MakeGroup(0, 4, 4)});
  Capture cap;
  // The group open at the moment; each call takes the previous result and returns the new one, so
  // the shapes must be visited in order.
  int32_t current = 0;
  std::vector<std::vector<uint32_t>> per;
  std::vector<int32_t> currents;
  // Index 5 is one past the last shape; that call closes what is still open.
  for (int i = 0; i <= 5; ++i) {
    cap.records.clear();
    current = Oa12OutputDgmGroups(&groups, current, i, &cap.table);
    per.push_back(cap.codes());
    currents.push_back(current);
  }
  // Shape 1 opens A and B at once, shape 2 stays in B, shape 3 closes B, and shape 4 closes A
  // before it opens C. The empty group 3 shows up nowhere, as no shape lies in it.
  const std::vector<std::vector<uint32_t>> want = {{}, {782, 782}, {}, {783}, {783, 782}, {783}};
  EXPECT_EQ(per, want);
  EXPECT_EQ(currents, (std::vector<int32_t>{0, 2, 2, 1, 4, 0}));
  // Guards: a current group at or above the number of groups, or negative.
  cap.records.clear();
  EXPECT_EQ(Oa12OutputDgmGroups(&groups, 5, 0, &cap.table), 5);
  EXPECT_EQ(Oa12OutputDgmGroups(&groups, -1, 0, &cap.table), -1);
  EXPECT_TRUE(cap.records.empty());
  Oa12DestroyGroupList(&groups);
}

// A whole drawing: background, the frame record, shapes in their groups
// (a hidden one still opens its group), outline; the state as before. An
// incomplete diagram sends nothing.
TEST(DgmDrawingOutput, WholeDrawingRestoresTheState) {
  HeapBalance heap;
  State state;
  Oa12Diagram d{};
  d.flags = kOa12DgmComplete | kOa12DgmDrawing | kOa12DgmBackground | kOa12DgmOutline;
  d.background.kind = kOa12FillSolid;
  // Shape 0 lies directly in the tree and shape 1 in the inner group, which has equal own and
  // child extents and so just moves its content.
  AddGroups(&d.groups, {MakeGroup(-1, 0, 1), MakeGroup(0, 1, 1, {0, 0, 5, 6, 7, 8, 0, 0, 7, 8})});
  // The hidden shape is the second one, the sole member of the inner group, so that group's
  // records can come from nothing else.
  for (uint32_t flags : {0u, static_cast<uint32_t>(kOa12ShapeHidden)}) {
    Oa12Shape s{};
    s.kind = 143;
    s.flags = flags;
    ASSERT_EQ(Oa12AddShape(&d.shapes, &s), 0);
  }
  Capture cap;
  state->host = cap.table;
  // Kind, frame values, busy flag and current shape get recognisable values, which must all be
  // found again after the output.
  state->saved.frame = {7, 9, {0, 0, 100, 200, 1000, 500, 0, 0, 0, 0}};
  state->saved.outputFlag = kOa12OutputBusy;
  Oa12Shape marker{};
  state->currentShape = &marker;
  Oa12OutputDiagram(&d, state.get(), &cap.table);
  EXPECT_TRUE(d.flags & kOa12DgmPrepared);
  // The right and bottom edges are 100 + 1000 and 200 + 500. The single entry is a plain shift by
  // the frame's offset, so shapes are sent relative to the frame.
  const std::vector<uint32_t> frame = {28, 100, 200, 1100, 700, 1, 0, 0x4000000C, 0, 0, 100, 200,
                                       0, 0, 0, 0, 0};
  const std::vector<uint32_t> rect = {100, 200, 1100, 700};
  ASSERT_GE(cap.records.size(), 5u);
  // The background goes out ahead of the frame record and the outline after its end, so their
  // rectangle is in host coordinates with the offset already added.
  EXPECT_EQ(cap.records.front().code, 777u);
  EXPECT_EQ(cap.records.front().words, rect);
  EXPECT_EQ(cap.records.back().code, 777u);
  // Between the two rectangles: the frame, the first shape, the group, the
  // group's end and the frame's end (the hidden shape sends nothing).
  std::vector<uint32_t> middle;
  // Zero can stand for not found, because the loop starts at 1.
  size_t frameAt = 0;
  for (size_t i = 1; i + 1 < cap.records.size(); ++i) {
    if (cap.records[i].code != 782 && cap.records[i].code != 783) continue;
    if (!frameAt) frameAt = i;
    middle.push_back(cap.records[i].code);
  }
  EXPECT_EQ(cap.records[frameAt].words, frame);
  int depth = 0, most = 0;
  for (uint32_t c : middle) {
    depth += c == 782 ? 1 : -1;
    most = std::max(most, depth);
    EXPECT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
  // Two levels means the frame and the inner group were open together, which happens just when the
  // hidden shape opens its group.
  EXPECT_EQ(most, 2);
  EXPECT_EQ(state->currentShape, &marker);
  EXPECT_EQ(state->saved.frame.kind, 7u);
  EXPECT_EQ(state->saved.frame.xfrm.cx, 1000);
  EXPECT_EQ(state->saved.outputFlag, kOa12OutputBusy);
  // An incomplete diagram sends nothing.
  cap.records.clear();
  // The drawing, its shapes and the prepared mark all stay; clearing this one flag is enough to
  // stop the output.
  d.flags &= ~kOa12DgmComplete;
  Oa12OutputDiagram(&d, state.get(), &cap.table);
  EXPECT_TRUE(cap.records.empty());
  Oa12DestroyDiagram(&d);
}

}  // namespace
