// The colours and quick-style parts: colour labels with their methods and
// colours, style labels with their references and host ids.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagrams/dgm_fixture.h"

namespace {

using dgmtest::HeapBalance;
using dgmtest::Narrow;
using dgmtest::State;

// Both part readers have this signature, so ReadPart and the rows of the error table can take
// either one as a value.
typedef uint16_t (*PartReader)(UTXMLREADER*, Oa12Diagram*, PKGFile*, Oa12State*);

// Wraps body in a dgm root element that carries the namespace declarations, puts it into a package
// as its one part and runs read on it. The diagram is zeroed here, so callers may pass an
// uninitialised one, but they must destroy it themselves, after a failed read too.
uint16_t ReadPart(const std::string& root, const std::string& body, PartReader read,
                  Oa12Diagram* diagram, Oa12State* state) {
  const std::string xml =
      "<dgm:" + root + dgmtest::Declarations() + ">" + body + "</dgm:" + root + ">";
  dgmtest::Package pkg({{"d/part.xml", xml}});
  PKGFile* part = pkg.Open(u"d/part.xml");
  EXPECT_NE(part, nullptr);
  memset(diagram, 0, sizeof *diagram);
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  const uint16_t s = read(&reader, diagram, part, state);
  // Checked for failing reads as well: a reader that gives up in the middle of an element must
  // still take its entries off the tag stack.
  EXPECT_EQ(state->tagStack.top, -1);
  return s;
}

// The pointer refers into the diagram's own list and ends with Oa12DestroyDiagram. The index is
// not checked here, so the test asserts the count first.
const Oa12DgmColorLabel* Colour(const Oa12Diagram& d, int i) {
  return OA12_LIST_AT(&d.colorLabels, const Oa12DgmColorLabel, i);
}

// HeapBalance is declared first so that it is destroyed last, after the state. The same order is
// kept in the other tests.
TEST(DgmColorsPart, LabelsMethodsAndColours) {
  HeapBalance balance;
  State state;
  Oa12Diagram diagram;
  // Label ids are drawn from the counter in the state, so the test remembers where it stood
  // instead of assuming a start value.
  const uint32_t first = state->objectCounter;
  ASSERT_EQ(
      ReadPart("colorsDef",
               "<dgm:title val=\"\"/><dgm:styleLbl name=\"node0\"><dgm:fillClrLst>"
               "<a:schemeClr val=\"accent1\"/><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/>"
               "</a:srgbClr></dgm:fillClrLst><dgm:linClrLst meth=\"cycle\"><a:prstClr "
               "val=\"white\"/><a:foo/></dgm:linClrLst><dgm:effectClrLst/>"
               "<dgm:txFillClrLst meth=\"repeat\"><a:srgbClr val=\"000000\"/></dgm:txFillClrLst>"
               "</dgm:styleLbl><dgm:styleLbl name=\"a-name-longer-than-forty-eight-units-"
               "of-the-field\"><dgm:fillClrLst meth=\"repeat\"/><dgm:linClrLst meth=\"wave\"/>"
               "</dgm:styleLbl><dgm:styleLbl/>",
               Oa12ParseDgmColorsPart, &diagram, state.get()),
      0);
  ASSERT_EQ(diagram.colorLabels.count, 3);
  const Oa12DgmColorLabel* l = Colour(diagram, 0);
  EXPECT_EQ(l->id, first);
  EXPECT_EQ(Narrow(l->name, kOa12DgmNameUnits), "node0");
  ASSERT_EQ(l->fillColors.count, 2);
  // The first fillClrLst has no meth attribute, and span is what a missing one reads as.
  EXPECT_EQ(l->fillColors.method, uint32_t{kOa12DgmMethSpan});
  // A scheme colour is stored as its index with the top bit set, which keeps it apart from a plain
  // RGB value.
  EXPECT_EQ(l->fillColors.colors[0].value, 0x80000000u | kOa12SchemeAccent1);
  // Red lies in the low byte: FF0000 in the file becomes 0x0000FF. The alpha child is kept beside
  // the value, not mixed into it.
  EXPECT_EQ(l->fillColors.colors[1].value, 0x0000FFu);
  EXPECT_EQ(l->fillColors.colors[1].alpha, 50000);
  // The preset colour counts; the unknown a:foo next to it adds no entry.
  ASSERT_EQ(l->lineColors.count, 1);
  EXPECT_EQ(l->lineColors.method, uint32_t{kOa12DgmMethCycle});
  l = Colour(diagram, 1);
  EXPECT_EQ(l->id, first + 1);
  // The name is 49 units long and the field takes 48, so just the final "d" is lost.
  EXPECT_EQ(Narrow(l->name, kOa12DgmNameUnits),
            std::string("a-name-longer-than-forty-eight-units-of-the-field").substr(0, 48));
  EXPECT_EQ(l->fillColors.method, uint32_t{kOa12DgmMethRepeat});
  EXPECT_EQ(l->fillColors.count, 0);
  // An unknown method such as "wave" is recorded as other, unlike a missing attribute, which reads
  // as span.
  EXPECT_EQ(l->lineColors.method, uint32_t{kOa12DgmMethOther});
  // An empty styleLbl still makes a label with an id of its own.
  l = Colour(diagram, 2);
  EXPECT_EQ(l->fillColors.count, 0);
  EXPECT_EQ(l->lineColors.count, 0);
  // Three labels took three ids; the colours inside them took none.
  EXPECT_EQ(state->objectCounter, first + 3);
  Oa12DestroyDiagram(&diagram);
}

TEST(DgmStylePart, ReferencesAndIds) {
  HeapBalance balance;
  State state;
  // The references name theme entries by index, so the theme has to be in the state before the
  // part is read. The fill colour and line width checked below do not occur in the XML.
  dgmtest::LoadTheme(state.get());
  Oa12Diagram diagram;
  const uint32_t first = state->objectCounter;
  ASSERT_EQ(ReadPart("styleDef",
                     "<dgm:styleLbl name=\"node1\"><dgm:scene3d/><dgm:style><a:lnRef idx=\"1\"/>"
                     "<a:fillRef idx=\"1\"/><a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/>"
                     "</dgm:style><dgm:txPr/></dgm:styleLbl><dgm:styleLbl name=\"t\"><dgm:style>"
                     "<a:fontRef><a:schemeClr val=\"tx1\"/></a:fontRef></dgm:style></dgm:styleLbl>",
                     Oa12ParseDgmStylePart, &diagram, state.get()),
            0);
  ASSERT_EQ(diagram.styleLabels.count, 2);
  const Oa12DgmStyleLabel* a = OA12_LIST_AT(&diagram.styleLabels, Oa12DgmStyleLabel, 0);
  const Oa12DgmStyleLabel* b = OA12_LIST_AT(&diagram.styleLabels, Oa12DgmStyleLabel, 1);
  EXPECT_EQ(a->id, first);
  // A style label takes two ids in a row, its own and then one for its text style, so the second
  // label starts at first + 2.
  EXPECT_EQ(a->textStyleId, first + 1);
  EXPECT_EQ(b->id, first + 2);
  EXPECT_EQ(b->textStyleId, first + 3);
  // The comparison is exact: the effectRef with index 0, scene3d and txPr leave no bit behind.
  EXPECT_EQ(a->flags, uint32_t{kOa12DgmStyleLine | kOa12DgmStyleFill | kOa12DgmStyleFont});
  EXPECT_EQ(a->fill.kind, uint32_t{kOa12FillSolid});
  EXPECT_EQ(a->fill.color.value, 0x00FF00u);
  EXPECT_EQ(a->line.width, 40u);
  // A fontRef without idx still counts as a font reference, and its colour child is noted in the
  // font's own flags.
  EXPECT_EQ(b->flags, uint32_t{kOa12DgmStyleFont});
  EXPECT_TRUE(b->font.flags & kOa12FontRefColor);
  Oa12DestroyDiagram(&diagram);
}

// In the nested rows the outer label is already in the list when the inner element is refused, so
// it stays there for the caller to destroy. In the first row that makes two: the empty label and
// the outer one. A reader that never meets its own root element runs to the end of the XML
// instead.
TEST(DgmLabelParts, Errors) {
  struct Case {
    const char* name;
    const char* root;
    const char* body;
    PartReader read;
    uint16_t status;
    int labels;  // read before the failure, and kept
  } cases[] = {
      {"nested colour label", "colorsDef",
       "<dgm:styleLbl/><dgm:styleLbl><dgm:styleLbl/></dgm:styleLbl>", Oa12ParseDgmColorsPart,
       kFutMalformed, 2},
      {"nested colour list", "colorsDef",
       "<dgm:styleLbl><dgm:fillClrLst><dgm:linClrLst/></dgm:fillClrLst></dgm:styleLbl>",
       Oa12ParseDgmColorsPart, kFutMalformed, 1},
      {"second colours root", "colorsDef", "<dgm:colorsDef/>", Oa12ParseDgmColorsPart,
       kFutMalformed, 0},
      {"nested style label", "styleDef", "<dgm:styleLbl><dgm:styleLbl/></dgm:styleLbl>",
       Oa12ParseDgmStylePart, kFutMalformed, 1},
      {"nested style", "styleDef",
       "<dgm:styleLbl><dgm:style><dgm:style/></dgm:style></dgm:styleLbl>", Oa12ParseDgmStylePart,
       kFutMalformed, 1},
      {"colours part read as quick style", "colorsDef", "<dgm:styleLbl/>", Oa12ParseDgmStylePart,
       kFutXmlEnd, 0},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram diagram;
    EXPECT_EQ(ReadPart(c.root, c.body, c.read, &diagram, state.get()), c.status) << c.name;
    // Whichever reader ran, the list of the other one is still empty from the memset in ReadPart,
    // so the sum is the count of the list under test.
    EXPECT_EQ(diagram.colorLabels.count + diagram.styleLabels.count, c.labels) << c.name;
    Oa12DestroyDiagram(&diagram);
  }
}

}  // namespace
