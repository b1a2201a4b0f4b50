// The data-model reader: points of every type with their model ids,
// presentation values, style, shape properties and text; connections; the
// background, outline and drawing extension; the growth cap and the
// memory seams.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagrams/dgm_fixture.h"
#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"

namespace {

using dgmtest::Doc;
using dgmtest::HeapBalance;
using dgmtest::Narrow;
using dgmtest::State;

// Reads body's ptLst into points; the list must be consumed whole.
uint16_t ReadPoints(const std::string& body, Oa12List* points, Oa12State* state) {
  // Enter has to find the ptLst tag before the parser runs, because the parser takes over inside
  // the list. A missing ptLst shows up as id 0.
  dgmtest::Reader reader(body);
  EXPECT_TRUE(reader.ok());
  EXPECT_NE(reader.Enter("ptLst", state).id, 0u);
  const uint16_t s = Oa12ParseDgmPointList(reader.get(), points, state);
  // The empty stack (top of -1) proves that the list's own end tag was consumed too. It is checked
  // only after a successful read; a failing status goes back for the caller to judge.
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, -1) << body;
  }
  return s;
}

// Adds no range check of its own, so i must be below points->count. The pointer leads into the
// list's block and is dead once the list is destroyed.
Oa12DgmPoint* At(Oa12List* points, int i) { return OA12_LIST_AT(points, Oa12DgmPoint, i); }

// Two upper-case digits per byte, in memory order: 0x4A, 0x5F gives "4A5F". The three-char buffer
// holds the two digits and snprintf's terminator.
std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02X", bytes[i]);
    s += b;
  }
  return s;
}

// Each row is read as the modelId of a lone point. A bad id never fails the read: the status stays
// 0 and the point is kept, with form None. Only the braced GUID with dashes in their places, or an
// optional minus followed by digits, is taken.
TEST(DgmModelId, GuidAndDecimalForms) {
  // Longer than the 48-unit digits field, so the value has to be cut: 47 digits stay and the last
  // unit holds the terminator.
  const std::string digits60(60, '5');
  struct Case {
    const char* name;
    std::string value;
    uint32_t form;
    std::string text;  // GUID bytes in hex, or the decimal digits
  } cases[] = {
      {"guid", "{4A5F0D2E-1B3C-4D5E-8F90-A1B2C3D4E5F6}", kOa12DgmIdGuid,
       "4A5F0D2E1B3C4D5E8F90A1B2C3D4E5F6"},
      {"guid in lower case", "{4a5f0d2e-1b3c-4d5e-8f90-a1b2c3d4e5f6}", kOa12DgmIdGuid,
       "4A5F0D2E1B3C4D5E8F90A1B2C3D4E5F6"},
      {"dash one place late", "{4A5F0D2E1-B3C-4D5E-8F90-A1B2C3D4E5F6}", kOa12DgmIdNone, ""},
      {"36 digits, no dash", "{4A5F0D2E1B3C4D5E8F90A1B2C3D4E5F60102}", kOa12DgmIdNone, ""},
      {"not a hex digit", "{4A5F0D2E-1B3C-4D5E-8F90-A1B2C3D4E5FG}", kOa12DgmIdNone, ""},
      {"no braces", "4A5F0D2E-1B3C-4D5E-8F90-A1B2C3D4E5F6", kOa12DgmIdNone, ""},
      {"single digit", "7", kOa12DgmIdDecimal, "7"},
      {"negative", "-1", kOa12DgmIdDecimal, "-1"},
      {"sign alone", "-", kOa12DgmIdNone, ""},
      {"two signs", "--1", kOa12DgmIdNone, ""},
      {"inner sign", "1-2", kOa12DgmIdNone, ""},
      {"letter after digits", "12a", kOa12DgmIdNone, ""},
      {"long number keeps 47 digits", digits60, kOa12DgmIdDecimal, std::string(47, '5')},
  };
  for (const Case& c : cases) {
    // Declared before State and so destroyed after it; whatever State releases is already back
    // when the balance ends. The other tests keep the same order.
    HeapBalance balance;
    State state;
    Oa12List points{};
    ASSERT_EQ(ReadPoints("<dgm:ptLst><dgm:pt modelId=\"" + c.value + "\"/></dgm:ptLst>", &points,
                         state.get()),
              0)
        << c.name;
    ASSERT_EQ(points.count, 1) << c.name;
    const Oa12DgmModelId& id = At(&points, 0)->modelId;
    EXPECT_EQ(id.form, c.form) << c.name;
    // The bytes follow the order of the text, with no swapping of the first three groups:
    // "{4A5F0D2E-1B3C-..." starts 4A 5F 0D 2E 1B 3C.
    if (c.form == kOa12DgmIdGuid) {
      EXPECT_EQ(Hex(id.guid, 16), c.text) << c.name;
    }
    if (c.form == kOa12DgmIdDecimal) {
      EXPECT_EQ(Narrow(id.digits, kOa12DgmNameUnits), c.text) << c.name;
      EXPECT_EQ(id.digits[kOa12DgmNameUnits - 1], 0) << c.name;
    }
    // A rejected value must not leave half a result behind. For "12a" the digits 1 and 2 come
    // before the bad letter, yet the whole record has to compare equal to a zeroed one.
    if (c.form == kOa12DgmIdNone) {
      const Oa12DgmModelId zero{};
      EXPECT_EQ(std::memcmp(&id, &zero, sizeof zero), 0) << c.name << ": leftovers";
    }
    Oa12DestroyDgmPoints(&points);
  }
}

// The nine points line up with the nine entries of types. A point without a type attribute is a
// node, while an unknown name (presOf belongs to connections) and an empty string both become
// Other.
TEST(DgmPoint, TypesIdsAndDefaults) {
  HeapBalance balance;
  State state;
  Oa12List points{};
  // Ids come from a counter in the state that need not start at 0, so the test compares against
  // its value before the read: the point at index 4 must get first + 4.
  const uint32_t first = state->objectCounter;
  ASSERT_EQ(ReadPoints("<dgm:ptLst><dgm:pt/><dgm:pt type=\"asst\"/><dgm:pt type=\"doc\"/>"
                       "<dgm:pt type=\"node\"/><dgm:pt type=\"parTrans\"/><dgm:pt type=\"pres\"/>"
                       "<dgm:pt type=\"sibTrans\"/><dgm:pt type=\"presOf\"/>"
                       "<dgm:pt type=\"\"/></dgm:ptLst>",
                       &points, state.get()),
            0);
  const uint32_t types[] = {kOa12DgmPtNode,     kOa12DgmPtAsst,     kOa12DgmPtDoc,
                            kOa12DgmPtNode,     kOa12DgmPtParTrans, kOa12DgmPtPres,
                            kOa12DgmPtSibTrans, kOa12DgmPtOther,    kOa12DgmPtOther};
  ASSERT_EQ(points.count, 9);
  for (int i = 0; i < 9; ++i) {
    const Oa12DgmPoint* p = At(&points, i);
    EXPECT_EQ(p->type, types[i]) << i;
    EXPECT_EQ(p->id, first + static_cast<uint32_t>(i)) << i;
    // These fields must be set to -1 explicitly; a point that was merely zeroed fails here.
    const int32_t unset[] = {p->order,     p->parent,       p->parTrans,
                             p->sibTrans,  p->colorLabel,   p->styleLabel,
                             p->presAssoc, p->presStyleCnt, p->presStyleIdx};
    for (int32_t v : unset) EXPECT_EQ(v, -1) << i;
    EXPECT_EQ(p->modelId.form, kOa12DgmIdNone);
  }
  // One id per point and no more, so nothing else in the list drew from the counter. The current
  // shape must also be cleared, or the state would keep pointing into a list that is about to be
  // freed.
  EXPECT_EQ(state->objectCounter, first + 9);
  EXPECT_EQ(state->currentShape, nullptr);
  Oa12DestroyDgmPoints(&points);
  // Destroying the points also resets the list itself, so no stale count or block pointer remains.
  EXPECT_EQ(points.count, 0);
  EXPECT_EQ(points.block, nullptr);
}

TEST(DgmPoint, PresentationValuesOnlyOnPresPoints) {
  HeapBalance balance;
  State state;
  Oa12List points{};
  const std::string longName(60, 'n');
  // The same prSet goes into a pres point and into a plain one, so that any difference between the
  // two comes from the point type alone. loTypeId is an attribute the reader is expected to pass
  // over.
  const std::string prSet =
      "<dgm:prSet presAssocID=\"{00000000-0000-0000-0000-0000000000A1}\" presName=\"" + longName +
      "\" presStyleLbl=\"node1\" presStyleIdx=\"2\" presStyleCnt=\"-3\" custAng=\"-5400000\" "
      "custFlipVert=\"0\" custLinFactNeighborX=\"1\" custScaleX=\"120000\" custSzY=\"77\" "
      "loTypeId=\"ignored\"><dgm:style><a:fontRef><a:srgbClr val=\"112233\"/></a:fontRef>"
      "</dgm:style></dgm:prSet>";
  ASSERT_EQ(ReadPoints("<dgm:ptLst><dgm:pt type=\"pres\">" + prSet + "</dgm:pt><dgm:pt>" + prSet +
                           "</dgm:pt></dgm:ptLst>",
                       &points, state.get()),
            0);
  ASSERT_EQ(points.count, 2);
  const Oa12DgmPoint* pres = At(&points, 0);
  // A flag says that the attribute was there, not that its value is non-zero: custFlipVert=\"0\"
  // still sets its bit. The comparison is exact, so a bit for an attribute that was not given
  // fails too.
  EXPECT_EQ(pres->custom.flags,
            uint32_t{kOa12DgmCustAng | kOa12DgmCustFlipVert | kOa12DgmCustLinFactNeighborX |
                     kOa12DgmCustScaleX | kOa12DgmCustSzY});
  EXPECT_EQ(pres->custom.values[0], -5400000);
  EXPECT_EQ(pres->custom.values[1], 1);
  EXPECT_EQ(pres->custom.values[7], 120000);
  EXPECT_EQ(pres->custom.values[10], 77);
  EXPECT_EQ(pres->presStyleIdx, 2);
  // Negative counts are stored as written, not clamped or replaced by the unset value -1.
  EXPECT_EQ(pres->presStyleCnt, -3);
  EXPECT_EQ(Narrow(pres->presStyleLbl, kOa12DgmNameUnits), "node1");
  // A name longer than the field fills it, without terminator, and leaves
  // the next field alone.
  EXPECT_EQ(Narrow(pres->presName, kOa12DgmNameUnits), std::string(48, 'n'));
  EXPECT_EQ(pres->presAssocId.form, kOa12DgmIdGuid);
  EXPECT_EQ(pres->presAssocId.guid[15], 0xA1);
  // The style is read for every point; the presentation values only for a
  // pres point.
  const Oa12DgmPoint* node = At(&points, 1);
  EXPECT_EQ(node->custom.flags, 0u);
  EXPECT_EQ(node->presStyleIdx, -1);
  EXPECT_EQ(node->presName[0], 0);
  EXPECT_EQ(node->presAssocId.form, kOa12DgmIdNone);
  for (const Oa12DgmPoint* p : {pres, node}) {
    EXPECT_TRUE(p->shape.flags & kOa12ShapeFontRef);
    // Colours are held as 0x00BBGGRR, so the hex text 112233 (red 11, green 22, blue 33) reads as
    // 0x332211.
    EXPECT_EQ(p->shape.fontRef.color.value, 0x332211u);
  }
  Oa12DestroyDgmPoints(&points);
}

// prSet comes before spPr in a point; its style fills only what spPr left
// unset.
TEST(DgmPoint, StyleFillsOnlyWhatShapePropertiesLeftUnset) {
  // Both references carry just an index and no colour of their own, so the expected green fill,
  // blue line and width of 40 have to come out of the theme.
  const char* style =
      "<dgm:prSet><dgm:style><a:lnRef idx=\"1\"/><a:fillRef idx=\"1\"/></dgm:style></dgm:prSet>";
  // Widths are given in EMU and stored in twips, at 635 EMU to the twip: 12700 / 635 = 20. The
  // last row shows that the line is merged value by value: its width of 20 is the point's own,
  // while its colour still comes from the style.
  struct Case {
    const char* name;
    const char* spPr;
    uint32_t fillColour;  // 0x00BBGGRR
    uint32_t lineWidth;   // twips
    uint32_t lineColour;
  } cases[] = {
      {"style alone", "", 0x00FF00, 40, 0xFF0000},
      {"own fill and line",
       "<dgm:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FFFF00\"/>"
       "</a:solidFill></a:ln></dgm:spPr>",
       0x0000FF, 20, 0x00FFFF},
      {"own line width only", "<dgm:spPr><a:ln w=\"12700\"/></dgm:spPr>", 0x00FF00, 20, 0xFF0000},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    // The theme has to be in the state before the points are read, since the style's indexes are
    // looked up in it.
    dgmtest::LoadTheme(state.get());
    Oa12List points{};
    ASSERT_EQ(
        ReadPoints(std::string("<dgm:ptLst><dgm:pt>") + style + c.spPr + "</dgm:pt></dgm:ptLst>",
                   &points, state.get()),
        0)
        << c.name;
    const Oa12Shape& shape = At(&points, 0)->shape;
    EXPECT_TRUE(shape.flags & kOa12ShapeFill) << c.name;
    EXPECT_EQ(shape.fill.kind, uint32_t{kOa12FillSolid}) << c.name;
    EXPECT_EQ(shape.fill.color.value, c.fillColour) << c.name;
    EXPECT_TRUE(shape.flags & kOa12ShapeLine) << c.name;
    EXPECT_EQ(shape.line.width, c.lineWidth) << c.name;
    EXPECT_EQ(shape.line.fill.color.value, c.lineColour) << c.name;
    // No row states a dash in its spPr, so even a point with its own line fill and width must
    // still take the dash from the style.
    EXPECT_TRUE(shape.line.present & kOa12LineDash) << c.name << ": the style's dash";
    Oa12DestroyDgmPoints(&points);
  }
}

TEST(DgmPoint, TextBody) {
  HeapBalance balance;
  State state;
  Oa12List points{};
  ASSERT_EQ(ReadPoints("<dgm:ptLst><dgm:pt><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Hi"
                       "</a:t></a:r></a:p><a:p><a:r><a:t>there</a:t></a:r></a:p></dgm:t></dgm:pt>"
                       "</dgm:ptLst>",
                       &points, state.get()),
            0);
  const Oa12TextBody& body = At(&points, 0)->shape.textBody;
  ASSERT_EQ(body.paras.count, 2);
  // The second paragraph is the one examined, which shows that its text was kept apart from the
  // \"Hi\" of the first.
  const Oa12Para* p = OA12_LIST_AT(&body.paras, Oa12Para, 1);
  ASSERT_EQ(p->runs.count, 1);
  const Oa12Run* r = OA12_LIST_AT(&p->runs, Oa12Run, 0);
  // The text is compared by its count; nothing here relies on a terminator after the last unit.
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(r->text.items), r->text.count), u"there");
  Oa12DestroyDgmPoints(&points);
}

TEST(DgmPoint, MalformedNesting) {
  // Three rows nest an element inside itself or its own kind, and the last closes an element that
  // was never opened. All must be refused, not skipped like unknown content.
  const char* cases[] = {
      "<dgm:ptLst><dgm:pt><dgm:pt/></dgm:pt></dgm:ptLst>",
      "<dgm:ptLst><dgm:ptLst/></dgm:ptLst>",
      "<dgm:ptLst><dgm:pt><dgm:prSet><dgm:prSet/></dgm:prSet></dgm:pt></dgm:ptLst>",
      "<dgm:ptLst><dgm:pt><dgm:spPr></a:solidFill></dgm:spPr></dgm:pt></dgm:ptLst>",
  };
  for (const char* c : cases) {
    HeapBalance balance;
    State state;
    Oa12List points{};
    EXPECT_EQ(ReadPoints(c, &points, state.get()), kFutMalformed) << c;
    // An error inside a point must clear the current shape just as a normal end does. The points
    // read before the error still belong to the caller, hence the destroy after a failed read.
    EXPECT_EQ(state->currentShape, nullptr) << c;
    Oa12DestroyDgmPoints(&points);
  }
}

TEST(DgmCxn, TypesOrdersAndIds) {
  HeapBalance balance;
  State state;
  // The first connection has no type and counts as parOf; presParOf has no constant of its own
  // here and becomes Other. The extLst and the foreign a:foo are passed over, which leaves a count
  // of 3.
  dgmtest::Reader reader(
      "<dgm:cxnLst><dgm:cxn modelId=\"9\" srcId=\"1\" destId=\"{00000000-0000-0000-0000-"
      "000000000002}\" srcOrd=\"3\" destOrd=\"0\" parTransId=\"-4\" sibTransId=\"x\"/>"
      "<dgm:cxn type=\"presOf\" srcOrd=\"oops\"><dgm:extLst/></dgm:cxn>"
      "<dgm:cxn type=\"presParOf\"/><a:foo/></dgm:cxnLst>");
  ASSERT_TRUE(reader.ok());
  ASSERT_NE(reader.Enter("cxnLst", state.get()).id, 0u);
  Oa12List cxns{};
  ASSERT_EQ(Oa12ParseDgmCxnList(reader.get(), &cxns, state.get()), 0);
  // Both unknown elements sit inside the list, so an empty stack also proves that skipping them
  // took their end tags along.
  EXPECT_EQ(state->tagStack.top, -1);
  ASSERT_EQ(cxns.count, 3);
  const Oa12DgmCxn* c = OA12_LIST_AT(&cxns, Oa12DgmCxn, 0);
  EXPECT_EQ(c->type, uint32_t{kOa12DgmCxnParOf});
  EXPECT_EQ(c->srcOrd, 3);
  EXPECT_EQ(c->destOrd, 0);
  EXPECT_EQ(c->srcId.form, kOa12DgmIdDecimal);
  EXPECT_EQ(c->destId.form, kOa12DgmIdGuid);
  EXPECT_EQ(c->destId.guid[15], 2);
  EXPECT_EQ(Narrow(c->parTransId.digits, kOa12DgmNameUnits), "-4");
  // Bad attributes cost only their own field: sibTransId \"x\" gives form None, and srcOrd
  // \"oops\" below leaves -1, the same as a missing one.
  EXPECT_EQ(c->sibTransId.form, kOa12DgmIdNone);
  c = OA12_LIST_AT(&cxns, Oa12DgmCxn, 1);
  EXPECT_EQ(c->type, uint32_t{kOa12DgmCxnPresOf});
  EXPECT_EQ(c->srcOrd, -1);
  EXPECT_EQ(c->destOrd, -1);
  EXPECT_EQ(OA12_LIST_AT(&cxns, Oa12DgmCxn, 2)->type, uint32_t{kOa12DgmCxnOther});
  Oa12DestroyList(&cxns);
}

TEST(DgmDataPart, BackgroundOutlineAndDrawingId) {
  // The drawing's relId is taken only from a dataModelExt inside an ext with this uri. The \"other
  // extension\" row tries a different uri, an ext without one and a dataModelExt outside any ext,
  // and expects nothing from them.
  const std::string recognised = "http://schemas.microsoft.com/office/drawing/2008/diagram";
  // In the repeated row the first outline has a gradient and the second only a width. Replacing
  // means starting over: the width becomes 25400 / 635 = 40 and the fill kind goes back to 0. An
  // id of 46 units is kept, while one of 47 is dropped whole, not cut, and the read still answers
  // 0.
  struct Case {
    const char* name;
    std::string body;
    uint32_t flags;
    uint32_t background;  // fill kind
    uint32_t outlineWidth;
    const char* relId;
    uint32_t outlineFill = 0;  // fill kind of the outline
  } cases[] = {
      {"background without fill", "<dgm:bg/>", kOa12DgmBackground, kOa12FillNone, 0, ""},
      {"repeated background and outline replace the first",
       "<dgm:bg><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst>"
       "</a:gradFill></dgm:bg><dgm:bg><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
       "</dgm:bg><dgm:whole><a:ln w=\"12700\"><a:gradFill/></a:ln></dgm:whole>"
       "<dgm:whole><a:ln w=\"25400\"/></dgm:whole>",
       kOa12DgmBackground | kOa12DgmOutline, kOa12FillSolid, 40, ""},
      {"drawing extension",
       "<dgm:extLst><a:ext uri=\"" + recognised +
           "\"><dsp:dataModelExt relId=\"rId6\" minVer=\"x\"/></a:ext></dgm:extLst>",
       kOa12DgmDrawing, 0, 0, "rId6"},
      {"other extension",
       "<dgm:extLst><a:ext uri=\"{C2D4}\"><dsp:dataModelExt relId=\"rId6\"/>"
       "</a:ext><a:ext/><dsp:dataModelExt relId=\"rId7\"/></dgm:extLst>",
       0, 0, 0, ""},
      {"id of 47 units",
       "<dgm:extLst><a:ext uri=\"" + recognised + "\"><dsp:dataModelExt relId=\"" +
           std::string(47, 'r') + "\"/></a:ext></dgm:extLst>",
       0, 0, 0, ""},
      {"id of 46 units",
       "<dgm:extLst><a:ext uri=\"" + recognised + "\"><dsp:dataModelExt relId=\"" +
           std::string(46, 'r') + "\"/></a:ext></dgm:extLst>",
       kOa12DgmDrawing, 0, 0, "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram diagram;
    ASSERT_EQ(dgmtest::ReadDataPart(dgmtest::DataPart(c.body), &diagram, state.get()), 0) << c.name;
    // Compared as a whole, so a row also fails on a flag it does not expect, such as Drawing for
    // an id that was dropped.
    EXPECT_EQ(diagram.flags, c.flags) << c.name;
    EXPECT_EQ(diagram.background.kind, c.background) << c.name;
    if (c.flags & kOa12DgmOutline) {
      EXPECT_EQ(diagram.outline.width, c.outlineWidth) << c.name;
      EXPECT_EQ(diagram.outline.fill.kind, c.outlineFill)
          << c.name << ": an earlier outline's fill";
    }
    EXPECT_EQ(Narrow(diagram.drawingRelId, kOa12DgmNameUnits), c.relId) << c.name;
    Oa12DestroyDiagram(&diagram);
  }
}

TEST(DgmDataPart, RootAndNestingErrors) {
  // An element repeated inside itself is malformed. A foreign root is not: its content is passed
  // over, the document runs out without a dataModel, and the answer is kFutXmlEnd, the same as for
  // a file cut off in the middle.
  struct Case {
    const char* name;
    std::string xml;
    uint16_t status;
  } cases[] = {
      {"second root", dgmtest::DataPart("<dgm:dataModel/>"), kFutMalformed},
      {"nested bg", dgmtest::DataPart("<dgm:bg><dgm:bg/></dgm:bg>"), kFutMalformed},
      {"nested whole", dgmtest::DataPart("<dgm:whole><dgm:whole/></dgm:whole>"), kFutMalformed},
      {"nested extLst", dgmtest::DataPart("<dgm:extLst><dgm:extLst/></dgm:extLst>"), kFutMalformed},
      {"nested cxnLst", dgmtest::DataPart("<dgm:cxnLst><dgm:cxnLst/></dgm:cxnLst>"), kFutMalformed},
      {"other root", "<dgm:colorsDef" + dgmtest::Declarations() + "><dgm:ptLst/></dgm:colorsDef>",
       kFutXmlEnd},
      {"cut off", "<dgm:dataModel" + dgmtest::Declarations() + "><dgm:ptLst><dgm:pt>", kFutXmlEnd},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram diagram;
    EXPECT_EQ(dgmtest::ReadDataPart(c.xml, &diagram, state.get()), c.status) << c.name;
    // The diagram has to be destroyable after every one of these errors, including the cut-off
    // one, where a point was still open.
    Oa12DestroyDiagram(&diagram);
  }
}

// Points and connections grow geometrically up to their caps; one more
// answers 30 and the list keeps what it had.
TEST(DgmDataPart, CountCaps) {
  // The member pointer picks the list to count, so points and connections share one loop.
  struct Case {
    const char* element;
    const char* list;
    int cap;
    Oa12List Oa12Diagram::*field;
  } cases[] = {
      {"<dgm:pt/>", "ptLst", kOa12DgmMaxPoints, &Oa12Diagram::points},
      {"<dgm:cxn/>", "cxnLst", kOa12DgmMaxConnections, &Oa12Diagram::connections},
  };
  for (const Case& c : cases) {
    // With 0 extra the list is exactly full and must succeed; with 1 the element past the cap must
    // be refused. The count equals the cap both times.
    for (int extra : {0, 1}) {
      HeapBalance balance;
      State state;
      std::string body = std::string("<dgm:") + c.list + ">";
      for (int i = 0; i < c.cap + extra; ++i) body += c.element;
      body += std::string("</dgm:") + c.list + ">";
      Oa12Diagram diagram;
      EXPECT_EQ(dgmtest::ReadDataPart(dgmtest::DataPart(body), &diagram, state.get()),
                extra ? kFutNoMemoryList : 0)
          << c.list << " +" << extra;
      EXPECT_EQ((diagram.*c.field).count, c.cap) << c.list;
      Oa12DestroyDiagram(&diagram);
    }
  }
}

// Every allocation of a data model read fails in turn: the read either
// succeeds with everything or answers an out-of-memory status, and nothing
// is left on the heap.
TEST(DgmDataPart, AllocationFailures) {
  // Holds a style, a fill, text, a second point, a connection and a background, so that the
  // failures reach the allocations of each of these readers.
  const std::string xml = dgmtest::DataPart(
      "<dgm:ptLst><dgm:pt modelId=\"1\" type=\"doc\"><dgm:prSet><dgm:style><a:fontRef>"
      "<a:srgbClr val=\"112233\"/></a:fontRef></dgm:style></dgm:prSet><dgm:spPr><a:solidFill>"
      "<a:srgbClr val=\"FF0000\"/></a:solidFill></dgm:spPr><dgm:t><a:bodyPr/><a:p><a:r><a:t>x"
      "</a:t></a:r></a:p></dgm:t></dgm:pt><dgm:pt modelId=\"2\"/></dgm:ptLst><dgm:cxnLst>"
      "<dgm:cxn srcId=\"1\" destId=\"2\"/></dgm:cxnLst><dgm:bg><a:gradFill/></dgm:bg>");
  // Sums up what a swallowed failure could lose: list counts, flags, background kind and each
  // point's paragraphs. Run text and colours are not part of it.
  auto digest = [](const Oa12Diagram& d) {
    std::string s = std::to_string(d.points.count) + "/" + std::to_string(d.connections.count) +
                    "/" + std::to_string(d.flags) + "/" + std::to_string(d.background.kind);
    for (int i = 0; i < d.points.count; ++i) {
      const Oa12DgmPoint* p = OA12_LIST_AT(&d.points, const Oa12DgmPoint, i);
      s += "/" + std::to_string(p->shape.flags) + ":" +
           std::to_string(p->shape.textBody.paras.count);
    }
    return s;
  };
  // Reads the part failing allocation failAt (0: none) counted from the
  // start of the read; answers the status, the digest and the allocations.
  auto run = [&](uint64_t failAt, std::string* out, uint64_t* allocations) {
    State state;
    Oa12Diagram diagram;
    // Zeroed because the parser is called directly here, and the digest and the destroy use the
    // diagram even when the read failed early.
    memset(&diagram, 0, sizeof diagram);
    dgmtest::Package pkg({{"d/data.xml", xml}});
    PKGFile* part = pkg.Open(u"d/data.xml");
    EXPECT_NE(part, nullptr);
    UTXMLREADER reader;
    memset(&reader, 0, sizeof reader);
    // Armed only after the package and its part are open, so that the failure falls within the
    // read and not in the set-up.
    HeapTestFailAt(failAt);
    const uint64_t before = HeapTestCount();
    const uint16_t s = Oa12ParseDgmDataPart(&reader, &diagram, part, state.get());
    if (allocations) *allocations = HeapTestCount() - before;
    // Disarmed before the digest and the clean-up, which must run undisturbed. The tag stack has
    // to be empty after a failed read as well.
    HeapTestFailAt(0);
    EXPECT_EQ(state->tagStack.top, -1) << failAt;
    *out = digest(diagram);
    Oa12DestroyDiagram(&diagram);
    return s;
  };
  std::string clean;
  uint64_t allocations = 0;
  {
    // The first run fails nothing; it supplies the digest to compare with and the number of
    // allocations to go through.
    HeapBalance balance;
    ASSERT_EQ(run(0, &clean, &allocations), 0);
  }
  // Without this floor a count of 0 would skip the loop below and the test would pass having
  // checked nothing.
  ASSERT_GT(allocations, 10u);
  // Starts at 1 because 0 means no failure. With 25 allocations, for instance, there are 25 runs,
  // each on a fresh state and package.
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    std::string got;
    const uint16_t s = run(n, &got, nullptr);
    // Success despite a failed allocation is allowed only if nothing is missing, so the digest
    // must match the undisturbed run.
    if (s == 0) {
      EXPECT_EQ(got, clean) << "allocation " << n << " lost a value";
    } else {
      EXPECT_TRUE(Oa12ReadIsNoMemory(s)) << n << ": " << s;
    }
  }
}

}  // namespace
