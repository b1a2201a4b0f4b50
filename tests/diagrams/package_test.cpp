// A diagram frame in a package built in memory: its parts are opened from
// the slide, read in their order and closed; a part that is missing or
// broken leaves the diagram incomplete while the slide's reader, tag stack
// and package part stay as they were.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "diagrams/dgm_fixture.h"
#include "oa12shaperead.h"

namespace {

using dgmtest::HeapBalance;
using dgmtest::State;

const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using dgmtest::Root;

// The members of a diagram whose data model names a drawing part (rId5).
std::map<std::string, std::string> GoodParts() {
  return {
      {"ppt/diagrams/colors1.xml", Root("colorsDef", "<dgm:styleLbl name=\"node1\"/>")},
      {"ppt/diagrams/quickStyle1.xml", Root("styleDef", "<dgm:styleLbl name=\"node1\"/>")},
      {"ppt/diagrams/data1.xml",
       Root("dataModel",
            "<dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/><dgm:pt modelId=\"1\"/></dgm:ptLst>"
            "<dgm:cxnLst><dgm:cxn modelId=\"2\" srcId=\"0\" destId=\"1\"/></dgm:cxnLst>"
            "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
            "<dsp:dataModelExt relId=\"rId5\"/></a:ext></dgm:extLst>")},
      {"ppt/diagrams/layout1.xml", Root("layoutDef", "<dgm:title val=\"\"/><dgm:layoutNode/>")},
      {"ppt/diagrams/drawing1.xml",
       "<dsp:drawing" + dgmtest::Declarations() + "><dsp:spTree/></dsp:drawing>"},
  };
}

std::string SlideRels() {
  std::string rels = std::string("<Relationships xmlns=\"") + kRelsNs + "\">";
  const char* rows[][3] = {{"rId1", "diagramData", "data1"},
                           {"rId2", "diagramLayout", "layout1"},
                           {"rId3", "diagramQuickStyle", "quickStyle1"},
                           {"rId4", "diagramColors", "colors1"},
                           {"rId5", "diagramDrawing", "drawing1"}};
  for (const auto& r : rows)
    rels += std::string("<Relationship Id=\"") + r[0] + "\" Type=\"" + kRelType + r[1] +
            "\" Target=\"../diagrams/" + r[2] + ".xml\"/>";
  return rels + "</Relationships>";
}

const char* kAllFour = "r:dm=\"rId1\" r:lo=\"rId2\" r:qs=\"rId3\" r:cs=\"rId4\"";

// A slide holding one diagram frame with the given relIds attributes,
// followed by an element the slide's reader must still meet.
std::string Slide(const std::string& relIds) {
  return "<root" + dgmtest::Declarations() +
         "><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "diagram\"><dgm:relIds " +
         relIds + "/></a:graphicData></a:graphic><a:after/></root>";
}

// The package with the slide, its relationships and parts.
struct DiagramPackage {
  DiagramPackage(const std::string& slide, const std::map<std::string, std::string>& parts)
      : pkg(Members(slide, parts)) {
    this->slide = pkg.Open(u"ppt/slides/slide1.xml");
  }
  static std::vector<std::pair<std::string, std::string>> Members(
      const std::string& slide, const std::map<std::string, std::string>& parts) {
    std::vector<std::pair<std::string, std::string>> m = {
        {"ppt/slides/slide1.xml", slide}, {"ppt/slides/_rels/slide1.xml.rels", SlideRels()}};
    for (const auto& p : parts) m.push_back(p);
    return m;
  }
  dgmtest::Package pkg;
  PKGFile* slide = nullptr;
};

// After a frame: the slide's reader goes on with the next element.
void ExpectSlideReadsOn(dmlreader::Reader* reader, Oa12State* state, PKGFile* slide) {
  EXPECT_EQ(state->pkgFile, slide);
  EXPECT_EQ(state->tagStack.top, -1);
  O12TagRecord tag{};
  const char16_t* local = nullptr;
  ASSERT_EQ(UTXMLReadNextTag(reader->get(), &tag, &local), 0u);
  EXPECT_TRUE(dmlreader::LocalIs(local, "after"));
}

TEST(DgmFrame, PartsReadInOrderFromTheSlide) {
  HeapBalance balance;
  State state;
  const std::string slide = Slide(kAllFour);
  DiagramPackage pkg(slide, GoodParts());
  ASSERT_NE(pkg.slide, nullptr);
  Oa12SetPkgFile(pkg.slide, state.get());
  dgmtest::Reader reader(slide);
  ASSERT_NE(reader.Enter("graphic", state.get()).id, 0u);
  const uint32_t first = state->objectCounter;
  Oa12Shape shape;
  memset(&shape, 0, sizeof shape);
  ASSERT_EQ(Oa12ParseGRAPHIC(reader.get(), &shape, state.get()), 0);
  ExpectSlideReadsOn(&reader, state.get(), pkg.slide);
  ASSERT_EQ(shape.kind, kOa12KindDiagram);
  ASSERT_NE(shape.graphicData, nullptr);
  const Oa12Diagram& d = *static_cast<Oa12Diagram*>(shape.graphicData);
  // The drawing part holds no shapes read: the semantic model stays, with
  // the layout tree.
  EXPECT_EQ(d.flags, uint32_t{kOa12DgmComplete | kOa12DgmLayoutTree});
  EXPECT_EQ(d.layoutKind, kOa12DgmDefaultLayout);
  EXPECT_EQ(d.defaultColorLabel, -1);
  EXPECT_EQ(d.defaultStyleLabel, -1);
  // Ids follow the order of reading: the diagram, colours, quick style
  // (label and text style), then the data model's points.
  EXPECT_EQ(d.id, first);
  ASSERT_EQ(d.colorLabels.count, 1);
  EXPECT_EQ(OA12_LIST_AT(&d.colorLabels, Oa12DgmColorLabel, 0)->id, first + 1);
  ASSERT_EQ(d.styleLabels.count, 1);
  EXPECT_EQ(OA12_LIST_AT(&d.styleLabels, Oa12DgmStyleLabel, 0)->id, first + 2);
  ASSERT_EQ(d.points.count, 2);
  EXPECT_EQ(OA12_LIST_AT(&d.points, Oa12DgmPoint, 0)->id, first + 4);
  EXPECT_EQ(d.connections.count, 1);
  EXPECT_EQ(dgmtest::Narrow(d.drawingRelId, kOa12DgmNameUnits), "rId5");
  Oa12DestroyShape(&shape);
}

// Parts missing or broken one at a time, read through the graphic frame and
// through the diagram reader itself.
TEST(DgmFrame, BrokenPartsLeaveTheDiagramIncomplete) {
  struct Case {
    const char* name;
    std::string relIds;
    const char* member;  // replaced, or removed when text is NULL
    const char* text;
    uint16_t status;  // of Oa12ParseDiagram
    uint32_t flags;
  } cases[] = {
      {"all parts", kAllFour, nullptr, nullptr, 0, kOa12DgmComplete | kOa12DgmLayoutTree},
      {"quick style malformed", kAllFour, "ppt/diagrams/quickStyle1.xml",
       "<dgm:styleDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
       "<dgm:styleLbl><dgm:styleLbl/></dgm:styleLbl></dgm:styleDef>",
       0, kOa12DgmLayoutTree},
      {"data part absent", kAllFour, "ppt/diagrams/data1.xml", nullptr, 0, kOa12DgmLayoutTree},
      {"data part cut off inside its root", kAllFour, "ppt/diagrams/data1.xml",
       "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
       "<dgm:ptLst><dgm:pt>",
       0, kOa12DgmLayoutTree},
      // The drawing part, read after the layout, gives the status.
      {"layout part of another root", kAllFour, "ppt/diagrams/layout1.xml",
       "<dgm:colorsDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>", 0,
       0},
      {"layout part alone, of another root", "r:lo=\"rId2\"", "ppt/diagrams/layout1.xml",
       "<dgm:colorsDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>",
       kFutXmlEnd, 0},
      {"unknown relationship", "r:dm=\"rId9\" r:lo=\"rId2\" r:qs=\"rId3\" r:cs=\"rId4\"", nullptr,
       nullptr, 0, kOa12DgmLayoutTree},
      {"only data and layout", "r:dm=\"rId1\" r:lo=\"rId2\"", nullptr, nullptr, 0, kOa12DgmLayoutTree},
      {"no part named", "", nullptr, nullptr, 0, 0},
      {"drawing part absent", kAllFour, "ppt/diagrams/drawing1.xml", nullptr, 0,
       kOa12DgmComplete | kOa12DgmLayoutTree},
      {"drawing part malformed", kAllFour, "ppt/diagrams/drawing1.xml",
       "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
       "<dsp:drawing/></dsp:drawing>",
       0, kOa12DgmComplete | kOa12DgmLayoutTree},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> parts = GoodParts();
    if (c.member && c.text) parts[c.member] = c.text;
    if (c.member && !c.text) parts.erase(c.member);
    const std::string slide = Slide(c.relIds);
    // Through the frame: the slide reads on, whatever the parts hold.
    {
      HeapBalance balance;
      State state;
      DiagramPackage pkg(slide, parts);
      ASSERT_NE(pkg.slide, nullptr) << c.name;
      Oa12SetPkgFile(pkg.slide, state.get());
      dgmtest::Reader reader(slide);
      reader.Enter("graphic", state.get());
      Oa12Shape shape;
      memset(&shape, 0, sizeof shape);
      ASSERT_EQ(Oa12ParseGRAPHIC(reader.get(), &shape, state.get()), 0) << c.name;
      ExpectSlideReadsOn(&reader, state.get(), pkg.slide);
      ASSERT_EQ(shape.kind, kOa12KindDiagram) << c.name;
      EXPECT_EQ(static_cast<Oa12Diagram*>(shape.graphicData)->flags & kOa12DgmComplete,
                c.flags & kOa12DgmComplete)
          << c.name;
      Oa12DestroyShape(&shape);
    }
    // The diagram reader itself: its status, flags and the state's current
    // shape, package part and tag stack.
    {
      HeapBalance balance;
      State state;
      DiagramPackage pkg(slide, parts);
      Oa12SetPkgFile(pkg.slide, state.get());
      dgmtest::Reader reader(slide);
      ASSERT_NE(reader.Enter("relIds", state.get()).id, 0u) << c.name;
      Oa12Shape mine;
      Oa12SetCurrentShape(&mine, state.get());
      Oa12Diagram diagram;
      const uint16_t s = Oa12ParseDiagram(reader.get(), &diagram, state.get());
      EXPECT_EQ(s, c.status) << c.name;
      EXPECT_EQ(diagram.flags, c.flags) << c.name;
      EXPECT_EQ(state->currentShape, &mine) << c.name;
      EXPECT_EQ(state->pkgFile, pkg.slide) << c.name;
      EXPECT_EQ(state->tagStack.top, 0) << c.name << ": relIds must stay the top";
      Oa12DestroyDiagram(&diagram);
    }
  }
}

}  // namespace

namespace {

// Every allocation of reading a frame fails in turn: the frame answers 0 or
// an out-of-memory status; the slide's tag stack and package part are
// restored and nothing is left on the heap. A diagram answered with 0 is
// whole, unless a part could not be opened: the package functions report a
// member stream lost to memory as an open that failed, which leaves the
// diagram incomplete like a missing part.
TEST(DgmFrame, OnlyLackOfMemoryPassesUp) {
  const std::string slide = Slide(kAllFour);
  int incomplete = 0;
  auto run = [&](uint64_t failAt, uint64_t* allocations) {
    State state;
    DiagramPackage pkg(slide, GoodParts());
    EXPECT_NE(pkg.slide, nullptr);
    Oa12SetPkgFile(pkg.slide, state.get());
    dgmtest::Reader reader(slide);
    reader.Enter("graphic", state.get());
    Oa12Shape shape;
    memset(&shape, 0, sizeof shape);
    HeapTestFailAt(failAt);
    const uint64_t before = HeapTestCount();
    const uint16_t s = Oa12ParseGRAPHIC(reader.get(), &shape, state.get());
    if (allocations) *allocations = HeapTestCount() - before;
    HeapTestFailAt(0);
    EXPECT_EQ(state->pkgFile, pkg.slide) << failAt;
    if (s == 0) {
      EXPECT_EQ(state->tagStack.top, -1) << failAt;
      const auto* d = static_cast<const Oa12Diagram*>(shape.graphicData);
      EXPECT_NE(d, nullptr) << failAt;
      if (d && !(d->flags & kOa12DgmComplete)) ++incomplete;
      if (d && (d->flags & kOa12DgmComplete)) {
        EXPECT_TRUE(d->points.count == 2 && d->connections.count == 1 &&
                    d->colorLabels.count == 1 && d->styleLabels.count == 1)
            << "allocation " << failAt << " lost part of the diagram";
      }
    } else {
      EXPECT_TRUE(s == kFutNoMemoryList || s == kFutNoMemoryStack || s == kFutNoMemory)
          << failAt << ": " << s;
    }
    Oa12DestroyShape(&shape);
    return s;
  };
  uint64_t allocations = 0;
  {
    HeapBalance balance;
    ASSERT_EQ(run(0, &allocations), 0);
  }
  ASSERT_GT(allocations, 20u);
  int failed = 0;
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    if (run(n, nullptr) != 0) ++failed;
  }
  EXPECT_GT(failed, 0);
  // Only the few allocations of opening a part's member stream may drop a
  // part silently; the readers' own allocations all pass their status up.
  EXPECT_LT(incomplete, failed);
  RecordProperty("incomplete", incomplete);
  RecordProperty("failed", failed);
}

}  // namespace
