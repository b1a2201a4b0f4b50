// The layout definition: the tree of layout nodes, algorithms, iterations,
// conditions and presentation references, its constraints, rules and
// shapes, the value tables, the decimal conversion, nesting errors and the
// depth cap, and the reader under failing allocations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "diagrams/dgm_fixture.h"
#include "diagrams/dgm_layout_ids.h"
#include "diagrams/layout_tables.h"
#include "heap.h"

namespace {

using dgmtest::HeapBalance;
using dgmtest::Narrow;
using dgmtest::State;

// attrs is pasted straight into the start tag behind the declarations, so a non-empty value must
// begin with a blank.
std::string LayoutPart(const std::string& body, const std::string& attrs = "") {
  return "<dgm:layoutDef" + dgmtest::Declarations() + attrs + ">" + body + "</dgm:layoutDef>";
}

// Reads a layout part into diagram (which the caller prepared); the part
// may name an image through rId1. The state's tag stack must be as before.
uint16_t ReadLayout(const std::string& xml, Oa12Diagram* diagram, Oa12State* state) {
  // The relationship part lets r:blip="rId1" lead to d/img.png. A hundred equal bytes make an
  // image that compresses well.
  dgmtest::Package pkg(
      {{"d/layout.xml", xml},
       {"d/_rels/layout.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"img.png\"/></Relationships>"},
       {"d/img.png", std::string(100, 'p')}});
  PKGFile* part = pkg.Open(u"d/layout.xml");
  EXPECT_NE(part, nullptr);
  // Without a part there is nothing to parse; the value returned is not 0, so a caller that
  // expects success fails on it.
  if (!part) return 0xFFFF;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  const int32_t top = state->tagStack.top;
  const uint16_t s = Oa12ParseDgmLayoutPart(&reader, diagram, part, state);
  EXPECT_EQ(state->tagStack.top, top);
  return s;
}

// A diagram as Oa12ParseDiagram leaves it before the layout part.
void Fresh(Oa12Diagram* d) {
  // The reader appends to lists in the diagram and Oa12DestroyDiagram frees them, so counts and
  // blocks have to start at zero.
  memset(d, 0, sizeof *d);
  d->layoutKind = kOa12DgmDefaultLayout;
  d->defaultColorLabel = d->defaultStyleLabel = -1;
}

// Does not check the index; Rec does so before it calls this.
const Oa12DgmLayoutChild* Child(const Oa12List& l, int i) {
  return OA12_LIST_AT(&l, const Oa12DgmLayoutChild, i);
}
// Returns the record of child i as R. The record pointer carries no type and kind alone tells what
// it points to, so R and kind must be passed as a matching pair.
template <typename R>
const R* Rec(const Oa12List& l, int i, uint32_t kind) {
  EXPECT_LT(i, l.count);
  if (i >= l.count) return nullptr;
  EXPECT_EQ(Child(l, i)->kind, kind) << "child " << i;
  return static_cast<const R*>(Child(l, i)->record);
}
// Copies a value list into a vector so that it can be compared in one step. A list without a block
// gives an empty vector, and negative numbers show up as unsigned: -1 is 0xFFFFFFFF.
std::vector<uint32_t> Values(const Oa12List& l) {
  std::vector<uint32_t> v;
  for (int i = 0; l.block && i < l.count; ++i) v.push_back(*OA12_LIST_AT(&l, const uint32_t, i));
  return v;
}

TEST(DgmDecimal, ConversionTable) {
  const double inf = HUGE_VAL;
  // count bounds the text, not a terminator. Text that does not start as a number (a plus sign, a
  // blank, INF, NaN) gives 0, and junk after a number ends it: "12abc" is 12. An exponent that
  // cannot be read is dropped, so "2e-" stays 2, and "5E+2" stays 5 because a plus sign is not
  // taken there either.
  struct Case {
    const char16_t* text;
    uint32_t count;
    double expected;
  } cases[] = {
      {u"-2.5E-3", 7, -0.0025},
      {u"1e3", 3, 1000},
      {u"+5", 2, 0},
      {u"12abc", 5, 12},
      {u".5", 2, 0.5},
      {u"12", 1, 1},  // the count ends it
      {u"1.25", 0, 0},
      {u"-", 1, 0},
      {u"INF", 3, 0},
      {u"NaN", 3, 0},
      {u" 5", 2, 0},
      {u"2e", 2, 2},
      {u"2e-", 3, 2},
      {u"5E+2", 4, 5},
      {u"1e308", 5, 1e308},
      {u"1e309", 5, inf},
      {u"-1e99999999999999999999", 23, -inf},  // clamped exponent, no wrap
      {u"1e-99999999999999999999", 23, 0},
      {u"0e99999", 7, 0},                      // not NaN
      {u"0.000e-5", 8, 0},
  };
  for (const Case& c : cases) {
    const double v = O12wstrtodbl(c.text, c.count);
    EXPECT_FALSE(std::isnan(v));
    // Infinity needs plain equality, because EXPECT_NEAR would subtract infinity from itself and
    // get NaN. The tolerance of the other branch is relative, so where 0 is expected the result
    // must be exactly 0.
    if (std::isinf(c.expected))
      EXPECT_EQ(v, c.expected) << Narrow(c.text, c.count);
    else
      EXPECT_NEAR(v, c.expected, std::fabs(c.expected) * 1e-12) << Narrow(c.text, c.count);
  }
  // Digits far beyond a double's range and an overflowed value under a
  // huge negative exponent: infinity, never NaN.
  std::u16string many(5000, u'9');
  EXPECT_EQ(O12wstrtodbl(many.c_str(), static_cast<uint32_t>(many.size())), inf);
  many += u"e-400";
  // The value is about 10^5000 times 10^-400, or 10^4600, which is still far beyond a double; the
  // negative exponent must not pull it back into range.
  EXPECT_EQ(O12wstrtodbl(many.c_str(), static_cast<uint32_t>(many.size())), inf);
  // 5000 ones behind the point are 1/9 to double precision; the many decimals must neither
  // overflow nor push the result to 0.
  std::u16string fraction = u"0." + std::u16string(5000, u'1');
  EXPECT_NEAR(O12wstrtodbl(fraction.c_str(), static_cast<uint32_t>(fraction.size())), 1.0 / 9,
              1e-12);
  // Null text reads as 0 even with a count that is not zero.
  EXPECT_EQ(O12wstrtodbl(nullptr, 4), 0);

  // Scaled in the power of ten, products of up to that many decimals stay
  // whole: every value 0.0000 .. 9.9999 times 10^4 truncates to its digits.
  for (int n = 0; n < 100000; ++n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d.%04d", n / 10000, n % 10000);
    const std::u16string w(buf, buf + strlen(buf));
    ASSERT_EQ(Oa12DgmSaturate(Oa12DgmDecimal(w.c_str(), static_cast<uint32_t>(w.size()), 4)), n)
        << buf;
  }
  // scale is the power of ten applied during conversion, and the rest is cut towards zero: 1.23456
  // at scale 4 is 12345, and its negative is -12345. "1e6" at scale 4 would be 10^10, which does
  // not fit 32 bits and ends at INT32_MAX.
  struct Scaled {
    const char16_t* text;
    int32_t scale;
    int32_t expected;
  } scaled[] = {
      {u"0.33", 4, 3300},       {u"0.0003", 4, 3},       {u"1.23456", 4, 12345},
      {u"-1.23456", 4, -12345}, {u"-90", 1, -900},       {u"0.25", 5, 25000},
      {u"1e3", 4, 10000000},    {u"2.5e-3", 4, 25},      {u"0.00001", 4, 0},
      {u"1e6", 4, INT32_MAX},   {u"-1e6", 4, INT32_MIN}, {u"INF", 4, 0},
  };
  for (const Scaled& c : scaled) {
    const uint32_t n = static_cast<uint32_t>(std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(Oa12DgmSaturate(Oa12DgmDecimal(c.text, n, c.scale)), c.expected)
        << Narrow(c.text, n);
  }
  // More than 19 significant digits keep their places.
  EXPECT_NEAR(O12wstrtodbl(u"123456789012345678901234", 24), 1.2345678901234568e23, 1e9);
  // Behind the point, digits that exceed the precision must not shift the ones before them: 22
  // decimals still give 0.1234 and so on.
  EXPECT_NEAR(O12wstrtodbl(u"0.1234567890123456789012", 24), 0.12345678901234568, 1e-17);

  // Saturation into 32 bits.
  EXPECT_EQ(Oa12DgmSaturate(std::nan("")), 0);
  // Converting a double outside the range of int32_t is undefined in C++, so infinities and values
  // such as 3e9 have to be clamped before the cast.
  EXPECT_EQ(Oa12DgmSaturate(inf), INT32_MAX);
  EXPECT_EQ(Oa12DgmSaturate(-inf), INT32_MIN);
  EXPECT_EQ(Oa12DgmSaturate(3e9), INT32_MAX);
  // Values in range are cut towards zero, not rounded down.
  EXPECT_EQ(Oa12DgmSaturate(-2.9), -2);
  // Just below the limit the value must be truncated like any other, not clamped to INT32_MAX.
  EXPECT_EQ(Oa12DgmSaturate(2147483646.9), 2147483646);
}

// The names must rise strictly in strcmp order, which also rules out duplicates. Someone who adds
// a row has to put it in its sorted place and adjust the id range below if the new id lies outside
// it.
TEST(DgmLayoutTables, SortedWithTheirIds) {
  struct Table {
    const char* name;
    const UTXMLMAPENTRY* rows;
    uint32_t count;
    uint64_t lowest, highest;
  } tables[] = {
      {"algorithms", kOa12DgmAlgorithms, kOa12DgmAlgorithmRows, 1, 10},
      {"params", kOa12DgmParams, kOa12DgmParamRows, 278, 332},
      {"axes", kOa12DgmAxes, kOa12DgmAxisRows, 0, 12},
      {"point types", kOa12DgmPointTypes, kOa12DgmPointTypeRows, 2, 11},
      {"functions", kOa12DgmFunctions, kOa12DgmFunctionRows, 1, 8},
      {"function args", kOa12DgmFunctionArgs, kOa12DgmFunctionArgRows, 0, 9},
      {"operators", kOa12DgmOperators, kOa12DgmOperatorRows, 1, 6},
      {"hierBranch", kOa12DgmHierBranches, kOa12DgmHierBranchRows, 0, 4},
      {"constraint types", kOa12DgmConstraintTypes, kOa12DgmConstraintTypeRows, 0, 63},
      {"layout ids", kOa12DgmLayoutIds, kOa12DgmLayoutIdRows, 1, 96},
  };
  for (const Table& t : tables) {
    std::set<uint64_t> ids;
    for (uint32_t i = 0; i < t.count; ++i) {
      // The first row has no predecessor to compare with.
      if (i) {
        EXPECT_LT(strcmp(t.rows[i - 1].name, t.rows[i].name), 0) << t.name << " " << i;
      }
      ids.insert(t.rows[i].id);
      // Every row is found by the lookup the readers use.
      const std::u16string w(t.rows[i].name, t.rows[i].name + strlen(t.rows[i].name));
      // 0xDEAD lies outside the id range of each table, so if it came back for a name that was not
      // found, the comparison would fail.
      EXPECT_EQ(Oa12DgmLookup(w.c_str(), t.rows, t.count, 0xDEAD), t.rows[i].id) << t.name;
    }
    // A std::set is ordered, so its first and last elements are the lowest and highest id.
    EXPECT_EQ(*ids.begin(), t.lowest) << t.name;
    EXPECT_EQ(*ids.rbegin(), t.highest) << t.name;
    // Ids are one per row, except the layout ids where two suffixed forms
    // share their base's kind.
    EXPECT_EQ(ids.size(), t.rows == kOa12DgmLayoutIds ? 96u : t.count) << t.name;
  }
}

// The ten kinds get a zero-filled record of their own; any other kind an
// entry of kind 0 without one.
TEST(DgmLayoutChildren, KindsAndRecords) {
  HeapBalance balance;
  // The order matters: the ten known kinds come first, and the loop below tells them from the last
  // three by index alone.
  const uint32_t kinds[] = {3, 12, 18, 26, 29, 31, 35, 41, 47, 50, 7, 0, 0xFFFFFFFF};
  Oa12List children{};
  for (uint32_t k : kinds) ASSERT_EQ(Oa12AddDgmLayoutChild(&children, k), 0) << k;
  ASSERT_EQ(children.count, 13);
  for (int i = 0; i < children.count; ++i) {
    const bool known = i < 10;
    EXPECT_EQ(Child(children, i)->kind, known ? kinds[i] : 0u) << kinds[i];
    EXPECT_EQ(Child(children, i)->record != nullptr, known) << kinds[i];
  }
  // A missing list is refused with a status, not dereferenced.
  EXPECT_EQ(Oa12AddDgmLayoutChild(nullptr, 3), kFutNullArgument);
  // A record that cannot be allocated leaves the list as it was.
  HeapTestFailAt(1);
  // The first allocation after HeapTestFailAt(1) fails. The entry must not stay in the list
  // without its record, as kind 35 promises one.
  EXPECT_EQ(Oa12AddDgmLayoutChild(&children, 35), kFutNoMemoryList);
  // Zero switches the failing off again, so that what follows runs on a normal heap.
  HeapTestFailAt(0);
  EXPECT_EQ(children.count, 13);
  Oa12DestroyDgmLayoutChildren(&children);
  // Destroying also resets count and block, so no pointer to freed memory is left in the list.
  EXPECT_EQ(children.count, 0);
  EXPECT_EQ(children.block, nullptr);
}

// The kind comes from the uniqueId, with or without a "#" suffix: "hList6#1" gives 32. The row
// without a uniqueId expects 23, the same kind as "vList4#3".
TEST(DgmLayoutPart, KindRootNodeAndOnlyTheFirstTopLevelNode) {
  struct Case {
    const char* attrs;
    uint32_t kind;
  } cases[] = {
      {" uniqueId=\"urn:microsoft.com/office/officeart/2005/8/layout/hList6#1\"", 32},
      {" uniqueId=\"urn:microsoft.com/office/officeart/2009/layout/ReverseList\"", 88},
      {" uniqueId=\"urn:microsoft.com/office/officeart/2005/8/layout/vList4#3\"", 23},
      {"", 23},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram d;
    Fresh(&d);
    // title and sampData stand before the first node and are passed over; the data model inside
    // sampData must not disturb the reader.
    ASSERT_EQ(ReadLayout(LayoutPart("<dgm:title val=\"\"/><dgm:sampData><dgm:dataModel/>"
                                    "</dgm:sampData><dgm:layoutNode name=\"first\"><dgm:alg "
                                    "type=\"lin\"/></dgm:layoutNode><dgm:layoutNode "
                                    "name=\"second\"/>",
                                    c.attrs),
                         &d, state.get()),
              0)
        << c.attrs;
    EXPECT_EQ(d.layoutKind, c.kind) << c.attrs;
    EXPECT_TRUE(d.flags & kOa12DgmLayoutTree);
    // The second top-level node must neither overwrite the root node nor be added to its children.
    EXPECT_EQ(Narrow(d.rootNode.name, kOa12DgmNameUnits), "first");
    EXPECT_EQ(d.rootNode.children.count, 1);
    Oa12DestroyDiagram(&d);
  }
}

// A tree with every kind of child; the records hold what the file says.
TEST(DgmLayoutPart, TreeOfEveryKind) {
  HeapBalance balance;
  State state;
  Oa12Diagram d;
  Fresh(&d);
  // Children are stored in document order, so the indices used below follow this text: alg 0,
  // shape 1, presOf 2, constrLst 3, ruleLst 4, forEach 5, choose 6. varLst fills fields of the
  // node itself and extLst is skipped, so neither takes an index.
  const std::string xml = LayoutPart(
      "<dgm:layoutNode name=\"diagram\" chOrder=\"t\" moveWith=\"m\">"
      "<dgm:varLst><dgm:chMax val=\"3\"/><dgm:chPref val=\"-7\"/><dgm:dir val=\"rev\"/>"
      "<dgm:hierBranch val=\"hang\"/><dgm:orgChart val=\"1\"/></dgm:varLst>"
      "<dgm:alg type=\"snake\"><dgm:param type=\"grDir\" val=\"tL\"/><dgm:param type=\"nope\" "
      "val=\"x\"/><dgm:param type=\"flowDir\" val=\"\"/></dgm:alg>"
      "<dgm:shape type=\"rect\" r:blip=\"rId1\" rot=\"-90\" zOrderOff=\"-2\" hideGeom=\"true\">"
      "<dgm:adjLst><dgm:adj idx=\"1\" val=\"1\"/><dgm:adj idx=\"8\" val=\"0.25\"/>"
      "<dgm:adj idx=\"9\" val=\"-0.5\"/></dgm:adjLst></dgm:shape>"
      "<dgm:presOf axis=\"ch  des\" ptType=\"node bogus\"/>"
      "<dgm:constrLst><dgm:constr type=\"w\" for=\"ch\" forName=\"a\" refType=\"h\" "
      "refFor=\"des\" refForName=\"b\" op=\"gte\" ptType=\"node\" refPtType=\"asst\" "
      "fact=\"0.5\" val=\"1.23456\"/><dgm:constr type=\"primFontSz\" val=\"INF\" "
      "for=\"par\"/><dgm:constr val=\"0\"/></dgm:constrLst>"
      "<dgm:ruleLst><dgm:rule type=\"primFontSz\" for=\"self\" forName=\"t\" ptType=\"sibTrans\" "
      "val=\"5\" fact=\"NaN\" max=\"1e20\"/><dgm:rule val=\"INF\"/></dgm:ruleLst>"
      "<dgm:forEach name=\"each\" ref=\"r\" axis=\"ch\" ptType=\"node\" cnt=\"12 0\" "
      "st=\"1 -1\" step=\"2\" hideLastTrans=\"true 0 1 x\">"
      "<dgm:layoutNode name=\"inner\"/><dgm:forEach name=\"nested\"/></dgm:forEach>"
      "<dgm:choose name=\"c\"><dgm:alg/><dgm:if name=\"i\" func=\"var\" arg=\"dir\" op=\"equ\" "
      "val=\"rev\"><dgm:shape type=\"conn\"/></dgm:if><dgm:else name=\"e\">"
      "<dgm:layoutNode name=\"alt\"/></dgm:else></dgm:choose>"
      "<dgm:extLst/></dgm:layoutNode>");
  ASSERT_EQ(ReadLayout(xml, &d, state.get()), 0);
  const Oa12DgmLayoutNode& n = d.rootNode;
  EXPECT_EQ(Narrow(n.name, kOa12DgmNameUnits), "diagram");
  EXPECT_EQ(Narrow(n.moveWith, kOa12DgmNameUnits), "m");
  EXPECT_EQ(n.chOrder, 1u);
  EXPECT_EQ(n.chMax, 3);
  EXPECT_EQ(n.chPref, -1);  // below -1
  EXPECT_EQ(n.dir, 1u);
  EXPECT_EQ(n.hierBranch, 1u);
  // Without a styleLbl attribute both label references stay at -1, which stands for none.
  EXPECT_EQ(n.colorLabel, -1);
  EXPECT_EQ(n.styleLabel, -1);
  ASSERT_EQ(n.children.count, 7);

  const auto* alg = Rec<Oa12DgmAlg>(n.children, 0, kOa12DgmChildAlg);
  EXPECT_EQ(alg->type, 8u);
  ASSERT_EQ(alg->params.count, 3);
  // Points at the first parameter; p[1] and p[2] work because the entries of a list lie next to
  // each other in its block. adj, c and r below rely on the same.
  const auto* p = OA12_LIST_AT(&alg->params, const Oa12DgmParam, 0);
  EXPECT_EQ(p[0].type, 297u);
  EXPECT_EQ(p[0].flags, kOa12DgmValGiven);
  EXPECT_EQ(Narrow(p[0].value, kOa12DgmNameUnits), "tL");
  // A parameter of unknown type is kept with type 0, and its value is still marked as given.
  EXPECT_EQ(p[1].type, 0u);
  EXPECT_EQ(p[1].flags, kOa12DgmValGiven);
  EXPECT_EQ(p[2].type, 296u);
  EXPECT_EQ(p[2].flags, 0u);  // an empty value is no value

  const auto* shape = Rec<Oa12DgmShape>(n.children, 1, kOa12DgmChildShape);
  EXPECT_EQ(shape->type, uint32_t{kOa12PresetRect});
  // The angle is scaled by ten, so -90 becomes -900.
  EXPECT_EQ(shape->rot, -900);
  EXPECT_EQ(shape->zOrderOff, -2);
  EXPECT_EQ(shape->hideGeom, 1u);
  // The builder stores the image compressed: its range says so.
  EXPECT_GT(shape->pictureLength, 0u);
  EXPECT_GT(shape->pictureOffset, 0u);
  EXPECT_EQ(shape->flags, kOa12DgmShapePictureFlag);
  ASSERT_EQ(shape->adjusts.count, 3);
  const auto* adj = OA12_LIST_AT(&shape->adjusts, const Oa12Adjust, 0);
  // The name index is idx + 1 for 1 and 8, while idx 9 gets 0.
  EXPECT_EQ(adj[0].nameIndex, 2u);
  // The whole number 1 is stored as it is, while the fractions below are scaled by 100000: 0.25
  // becomes 25000 and -0.5 becomes -50000.
  EXPECT_EQ(adj[0].value, 1);
  EXPECT_EQ(adj[1].nameIndex, 9u);
  EXPECT_EQ(adj[1].value, 25000);
  EXPECT_EQ(adj[2].nameIndex, 0u);
  EXPECT_EQ(adj[2].value, -50000);

  const auto* presOf = Rec<Oa12DgmPresOf>(n.children, 2, kOa12DgmChildPresOf);
  // Two blanks between the words do not produce an empty entry.
  EXPECT_EQ(Values(presOf->values.axis), (std::vector<uint32_t>{3, 4}));
  // The unknown word "bogus" keeps its place in the list as 0.
  EXPECT_EQ(Values(presOf->values.ptType), (std::vector<uint32_t>{5, 0}));

  // The record of a constrLst child is itself a list, with no struct around it; ruleLst works the
  // same way.
  const auto* constraints = Rec<Oa12List>(n.children, 3, kOa12DgmChildConstrLst);
  ASSERT_EQ(constraints->count, 3);
  const auto* c = OA12_LIST_AT(constraints, const Oa12DgmConstraint, 0);
  EXPECT_EQ(c[0].type, 35u);
  EXPECT_EQ(c[0].forAxis, 3u);
  EXPECT_EQ(Narrow(c[0].forName, kOa12DgmNameUnits), "a");
  EXPECT_EQ(c[0].refType, 16u);
  EXPECT_EQ(c[0].refFor, 4u);
  EXPECT_EQ(Narrow(c[0].refForName, kOa12DgmNameUnits), "b");
  EXPECT_EQ(c[0].op, 4u);
  EXPECT_EQ(c[0].ptType, 5u);
  EXPECT_EQ(c[0].refPtType, 3u);
  // Factors and values carry four decimals: 0.5 becomes 5000, and 1.23456 is cut to 12345.
  EXPECT_EQ(c[0].fact, 5000);
  EXPECT_EQ(c[0].val, 12345);
  EXPECT_EQ(c[0].flags, kOa12DgmValGiven);
  EXPECT_EQ(c[1].type, 22u);
  // In a constraint INF is stored as a special value, although the decimal conversion itself would
  // turn it into 0.
  EXPECT_EQ(c[1].val, kOa12DgmValInf);
  EXPECT_EQ(c[1].forAxis, 0u);  // par is not a constraint axis
  EXPECT_EQ(c[2].val, 0);
  // A value of 0 in the file is still marked as given, so the flag and not the number tells it
  // from a missing attribute.
  EXPECT_EQ(c[2].flags, kOa12DgmValGiven);

  const auto* rules = Rec<Oa12List>(n.children, 4, kOa12DgmChildRuleLst);
  ASSERT_EQ(rules->count, 2);
  const auto* r = OA12_LIST_AT(rules, const Oa12DgmRule, 0);
  EXPECT_EQ(r[0].type, 22u);
  EXPECT_EQ(r[0].forAxis, 12u);
  EXPECT_EQ(Narrow(r[0].forName, kOa12DgmNameUnits), "t");
  EXPECT_EQ(r[0].ptType, 11u);
  EXPECT_EQ(r[0].val, 50000);
  // NaN is not a number to the conversion and ends up as 0.
  EXPECT_EQ(r[0].fact, 0);
  EXPECT_EQ(r[0].max, INT32_MAX);  // saturated
  EXPECT_EQ(r[1].val, 0);          // rules know no INF
  EXPECT_EQ(r[1].flags, kOa12DgmValGiven);

  const auto* each = Rec<Oa12DgmForEach>(n.children, 5, kOa12DgmChildForEach);
  EXPECT_EQ(Narrow(each->name, kOa12DgmNameUnits), "each");
  EXPECT_EQ(Narrow(each->ref, kOa12DgmNameUnits), "r");
  EXPECT_EQ(Values(each->values.axis), (std::vector<uint32_t>{3}));
  EXPECT_EQ(Values(each->values.ptType), (std::vector<uint32_t>{5}));
  EXPECT_EQ(Values(each->values.cnt), (std::vector<uint32_t>{12, 0}));
  EXPECT_EQ(Values(each->values.st), (std::vector<uint32_t>{1, 0xFFFFFFFFu}));
  EXPECT_EQ(Values(each->values.step), (std::vector<uint32_t>{2}));
  // Both "true" and "1" count as set; the unreadable "x" becomes 0 but keeps its place.
  EXPECT_EQ(Values(each->values.hideLastTrans), (std::vector<uint32_t>{1, 0, 1, 0}));
  ASSERT_EQ(each->children.count, 2);
  const auto* inner = Rec<Oa12DgmLayoutNode>(each->children, 0, kOa12DgmChildLayoutNode);
  EXPECT_EQ(Narrow(inner->name, kOa12DgmNameUnits), "inner");
  // This node has no varLst, so these are the defaults. A child record starts out zero-filled, so
  // the reader has to set 4 and -1 itself.
  EXPECT_EQ(inner->hierBranch, 4u);
  EXPECT_EQ(inner->chMax, -1);
  EXPECT_EQ(Narrow(Rec<Oa12DgmForEach>(each->children, 1, kOa12DgmChildForEach)->name,
                   kOa12DgmNameUnits),
            "nested");

  const auto* choose = Rec<Oa12DgmChoose>(n.children, 6, kOa12DgmChildChoose);
  EXPECT_EQ(Narrow(choose->name, kOa12DgmNameUnits), "c");
  ASSERT_EQ(choose->children.count, 2);  // the alg is passed over
  const auto* cond = Rec<Oa12DgmIf>(choose->children, 0, kOa12DgmChildIf);
  EXPECT_EQ(Narrow(cond->name, kOa12DgmNameUnits), "i");
  EXPECT_EQ(cond->func, 8u);
  EXPECT_EQ(cond->arg, 6u);
  EXPECT_EQ(cond->op, 1u);
  // The value is read according to the argument: for dir, "rev" gives 1, the same number that the
  // node's own dir field holds for it.
  EXPECT_EQ(cond->val, 1);
  EXPECT_EQ(cond->flags, kOa12DgmValGiven);
  ASSERT_EQ(cond->children.count, 1);
  EXPECT_EQ(Rec<Oa12DgmShape>(cond->children, 0, kOa12DgmChildShape)->type, kOa12DgmShapeConn);
  const auto* otherwise = Rec<Oa12DgmElse>(choose->children, 1, kOa12DgmChildElse);
  EXPECT_EQ(Narrow(otherwise->name, kOa12DgmNameUnits), "e");
  ASSERT_EQ(otherwise->children.count, 1);
  Oa12DestroyDiagram(&d);
  // Destroying the diagram also empties the root node's list, which lies inside the diagram
  // itself.
  EXPECT_EQ(d.rootNode.children.count, 0);
  EXPECT_EQ(d.rootNode.children.block, nullptr);
}

// The value of an if by its function and argument.
TEST(DgmLayoutPart, ConditionValues) {
  // flags tells whether val was present and val holds what became of it. Enumerated arguments give
  // the id of the word and counts an unsigned number: "12x" reads as 12, and "-5" as 0.
  // 99999999999 stops at 0xFFFFFFFF, which is -1 in the signed field. A value that the function or
  // argument has no use for leaves 0, yet still counts as given.
  struct Case {
    const char* attrs;
    uint32_t flags;
    int32_t val;
  } cases[] = {
      {"func=\"var\" arg=\"hierBranch\" val=\"hang\"", 1, 1},
      {"func=\"var\" arg=\"hierBranch\" val=\"tall\"", 1, 4},
      {"func=\"var\" arg=\"dir\" val=\"norm\"", 1, 0},
      {"func=\"var\" arg=\"chMax\" val=\"5\"", 1, 5},
      {"func=\"var\" arg=\"chPref\" val=\"-5\"", 1, 0},  // unsigned
      {"func=\"var\" arg=\"orgChart\" val=\"true\"", 1, 0},
      {"func=\"var\" arg=\"bulEnabled\" val=\"1\"", 1, 0},
      {"func=\"var\" arg=\"animOne\" val=\"one\"", 1, 0},
      {"func=\"var\" arg=\"animLvl\" val=\"lvl\"", 1, 0},
      {"func=\"var\" arg=\"resizeHandles\" val=\"exact\"", 1, 0},
      {"func=\"cnt\" val=\"3\"", 1, 3},
      {"func=\"pos\" val=\"-1\"", 1, 0},
      {"func=\"depth\" val=\"12x\"", 1, 12},
      {"func=\"maxDepth\" val=\"99999999999\"", 1, -1},  // saturated at 32 unsigned bits
      {"func=\"posEven\" val=\"1\"", 1, 0},
      {"func=\"revPos\" val=\"2\"", 1, 0},
      {"func=\"nope\" val=\"2\"", 1, 0},
      {"func=\"cnt\"", 0, 0},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram d;
    Fresh(&d);
    // The smallest tree that holds an if, so it is found as the first child of the first child.
    ASSERT_EQ(ReadLayout(LayoutPart(std::string("<dgm:layoutNode><dgm:choose><dgm:if ") + c.attrs +
                                    "/></dgm:choose></dgm:layoutNode>"),
                         &d, state.get()),
              0)
        << c.attrs;
    const auto* choose = Rec<Oa12DgmChoose>(d.rootNode.children, 0, kOa12DgmChildChoose);
    const auto* cond = Rec<Oa12DgmIf>(choose->children, 0, kOa12DgmChildIf);
    EXPECT_EQ(cond->flags, c.flags) << c.attrs;
    EXPECT_EQ(cond->val, c.val) << c.attrs;
    Oa12DestroyDiagram(&d);
  }
}

// styleLbl names the colour and style labels by a match of at most 48
// units; both are marked in use.
TEST(DgmLayoutPart, StyleLabelMatch) {
  // Exactly as long as the name field, so these labels are stored without a terminator and a
  // comparison must stop at the field's end.
  const std::string longName(48, 'n');
  struct Case {
    std::string label, value;
    bool match;
  } cases[] = {
      {"node1", "node1", true},
      {"node10", "node1", false},  // the label only begins with the value
      {"node1", "node10", false},
      {longName, longName, true},               // the field holds no terminator
      {longName, longName + "tail", true},      // only 48 units compared
      {longName.substr(1), longName, false},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram d;
    Fresh(&d);
    const std::u16string wideLabel(c.label.begin(), c.label.end());
    // Both lists get a decoy called "other" at index 0 and the label under test at index 1. Their
    // ids start at 100 and 200, so an id can be mistaken neither for an index nor for an id of the
    // other list.
    for (int i = 0; i < 2; ++i) {
      void* entry = nullptr;
      ASSERT_EQ(Oa12DgmAppend(&d.colorLabels, sizeof(Oa12DgmColorLabel), 8, &entry), 0);
      auto* cl = static_cast<Oa12DgmColorLabel*>(entry);
      cl->id = 100 + i;
      // 5 is the length of "other".
      Oa12DgmCopyName(cl->name, i ? wideLabel.c_str() : u"other", i ? wideLabel.size() : 5);
      ASSERT_EQ(Oa12DgmAppend(&d.styleLabels, sizeof(Oa12DgmStyleLabel), 8, &entry), 0);
      auto* sl = static_cast<Oa12DgmStyleLabel*>(entry);
      sl->id = 200 + i;
      Oa12DgmCopyName(sl->name, i ? wideLabel.c_str() : u"other", i ? wideLabel.size() : 5);
    }
    ASSERT_EQ(ReadLayout(LayoutPart("<dgm:layoutNode styleLbl=\"" + c.value + "\"/>"), &d,
                         state.get()),
              0);
    const auto* cl = OA12_LIST_AT(&d.colorLabels, const Oa12DgmColorLabel, 1);
    const auto* sl = OA12_LIST_AT(&d.styleLabels, const Oa12DgmStyleLabel, 1);
    // The node stores the id of the label, 101 or 201, not its position in the list.
    EXPECT_EQ(d.rootNode.colorLabel, c.match ? 101 : -1) << c.label << " / " << c.value;
    EXPECT_EQ(d.rootNode.styleLabel, c.match ? 201 : -1) << c.label << " / " << c.value;
    EXPECT_EQ((cl->flags & kOa12DgmLabelInUse) != 0, c.match) << c.label;
    EXPECT_EQ((sl->flags & kOa12DgmLabelInUse) != 0, c.match) << c.label;
    // The decoy must not be marked, whether or not the other label matched.
    EXPECT_EQ(OA12_LIST_AT(&d.colorLabels, const Oa12DgmColorLabel, 0)->flags, 0u);
    Oa12DestroyDiagram(&d);
  }
}

// Most rows put an element directly inside one of its own kind, which the reader refuses.
// layoutNode and forEach have no such row because they may nest. The last two rows run out of XML
// instead, one because the root element is a different one, the other because the tree is never
// closed.
TEST(DgmLayoutPart, NestingErrors) {
  struct Case {
    const char* name;
    std::string xml;
    uint16_t status;
  } cases[] = {
      {"second root", LayoutPart("<dgm:layoutDef/>"), kFutMalformed},
      {"nested varLst", LayoutPart("<dgm:layoutNode><dgm:varLst><dgm:varLst/></dgm:varLst>"
                                   "</dgm:layoutNode>"),
       kFutMalformed},
      {"nested alg", LayoutPart("<dgm:layoutNode><dgm:alg><dgm:alg/></dgm:alg></dgm:layoutNode>"),
       kFutMalformed},
      {"nested choose", LayoutPart("<dgm:layoutNode><dgm:choose><dgm:choose/></dgm:choose>"
                                   "</dgm:layoutNode>"),
       kFutMalformed},
      {"nested if", LayoutPart("<dgm:layoutNode><dgm:choose><dgm:if><dgm:if/></dgm:if>"
                               "</dgm:choose></dgm:layoutNode>"),
       kFutMalformed},
      {"nested else", LayoutPart("<dgm:layoutNode><dgm:choose><dgm:else><dgm:else/></dgm:else>"
                                 "</dgm:choose></dgm:layoutNode>"),
       kFutMalformed},
      {"nested constrLst", LayoutPart("<dgm:layoutNode><dgm:constrLst><dgm:constrLst/>"
                                      "</dgm:constrLst></dgm:layoutNode>"),
       kFutMalformed},
      {"nested ruleLst", LayoutPart("<dgm:layoutNode><dgm:ruleLst><dgm:ruleLst/></dgm:ruleLst>"
                                    "</dgm:layoutNode>"),
       kFutMalformed},
      {"nested shape", LayoutPart("<dgm:layoutNode><dgm:shape><dgm:shape/></dgm:shape>"
                                  "</dgm:layoutNode>"),
       kFutMalformed},
      {"nested adjLst", LayoutPart("<dgm:layoutNode><dgm:shape><dgm:adjLst><dgm:adjLst/>"
                                   "</dgm:adjLst></dgm:shape></dgm:layoutNode>"),
       kFutMalformed},
      {"other root", "<dgm:colorsDef" + dgmtest::Declarations() + "><dgm:layoutNode/></dgm:colorsDef>",
       kFutXmlEnd},
      {"cut off", "<dgm:layoutDef" + dgmtest::Declarations() + "><dgm:layoutNode><dgm:forEach>",
       kFutXmlEnd},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram d;
    Fresh(&d);
    EXPECT_EQ(ReadLayout(c.xml, &d, state.get()), c.status) << c.name;
    // The flag says that a complete tree was read, so it must stay clear after a failure even when
    // parts of the tree are already in the diagram.
    EXPECT_FALSE(d.flags & kOa12DgmLayoutTree) << c.name;
    Oa12DestroyDiagram(&d);
  }
}

// The tree may be 64 elements deep; one more, and nesting 100,000 deep,
// answer 9 without exhausting the stack, and destroy frees what was read.
TEST(DgmLayoutPart, DepthCap) {
  // Writes open depth times and then close depth times, so the result is well formed for matching
  // tags.
  auto nest = [](int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  const std::string node = "<dgm:layoutNode>", endNode = "</dgm:layoutNode>";
  // One repetition adds four tree elements, so 25000 of them inside the outer node go 100000 deep
  // and run into the cap through a mix of kinds.
  const std::string mixed = "<dgm:forEach><dgm:choose><dgm:if><dgm:layoutNode>";
  const std::string endMixed = "</dgm:layoutNode></dgm:if></dgm:choose></dgm:forEach>";
  // The root node counts as the first level and a forEach counts like a node: one node with 63
  // forEach is 64 deep and passes, with 64 it is 65 deep and fails.
  struct Case {
    const char* name;
    std::string xml;
    uint16_t status;
  } cases[] = {
      {"64 nodes", LayoutPart(nest(64, node, endNode)), 0},
      {"65 nodes", LayoutPart(nest(65, node, endNode)), kFutMalformed},
      {"node and 63 forEach", LayoutPart(node + nest(63, "<dgm:forEach>", "</dgm:forEach>") +
                                         endNode),
       0},
      {"node and 64 forEach", LayoutPart(node + nest(64, "<dgm:forEach>", "</dgm:forEach>") +
                                         endNode),
       kFutMalformed},
      {"100000 nodes", LayoutPart(nest(100000, node, endNode)), kFutMalformed},
      {"mixed 100000", LayoutPart(node + nest(25000, mixed, endMixed) + endNode), kFutMalformed},
  };
  for (const Case& c : cases) {
    HeapBalance balance;
    State state;
    Oa12Diagram d;
    Fresh(&d);
    EXPECT_EQ(ReadLayout(c.xml, &d, state.get()), c.status) << c.name;
    EXPECT_EQ((d.flags & kOa12DgmLayoutTree) != 0, c.status == 0) << c.name;
    Oa12DestroyDiagram(&d);
  }
}

// Every allocation of a layout read fails in turn: the read answers 0 with
// the whole tree, or a lack-of-memory status; a value list that cannot grow
// ends quietly. Nothing is left on the heap.
TEST(DgmLayoutPart, AllocationFailures) {
  // Holds at least one of each of the ten child kinds, together with parameters, adjust values and
  // value lists, so that their allocations all get their turn to fail.
  const std::string xml = LayoutPart(
      "<dgm:layoutNode name=\"n\"><dgm:alg type=\"lin\"><dgm:param type=\"linDir\" "
      "val=\"fromT\"/></dgm:alg><dgm:shape type=\"ellipse\" r:blip=\"rId1\"><dgm:adjLst>"
      "<dgm:adj idx=\"1\" val=\"2\"/></dgm:adjLst></dgm:shape><dgm:presOf axis=\"desOrSelf\"/>"
      "<dgm:constrLst><dgm:constr type=\"h\"/></dgm:constrLst><dgm:ruleLst><dgm:rule/>"
      "</dgm:ruleLst><dgm:forEach axis=\"ch ch\" cnt=\"1 2 3\"><dgm:layoutNode/></dgm:forEach>"
      "<dgm:choose><dgm:if func=\"cnt\" val=\"1\" st=\"1\"/><dgm:else/></dgm:choose>"
      "</dgm:layoutNode>");
  // Reads the part once with allocation number failAt failing, or none for 0, and reports on
  // request how many allocations the read made.
  auto run = [&](uint64_t failAt, uint64_t* allocations) {
    State state;
    Oa12Diagram d;
    Fresh(&d);
    // This package has no relationships, so rId1 leads nowhere; the run without failures below
    // still expects status 0.
    dgmtest::Package pkg({{"d/layout.xml", xml}});
    PKGFile* part = pkg.Open(u"d/layout.xml");
    EXPECT_NE(part, nullptr);
    UTXMLREADER reader;
    memset(&reader, 0, sizeof reader);
    // Set only now, because the state and the package allocate too: number 1 has to be the first
    // allocation of the read itself.
    HeapTestFailAt(failAt);
    // The counter runs on across reads, so the number for one read is a difference.
    const uint64_t before = HeapTestCount();
    const uint16_t s = Oa12ParseDgmLayoutPart(&reader, &d, part, state.get());
    if (allocations) *allocations = HeapTestCount() - before;
    // Switched off before the checks and the clean-up, so that a failure still pending cannot hit
    // them.
    HeapTestFailAt(0);
    EXPECT_EQ(state->tagStack.top, -1) << failAt;
    EXPECT_EQ((d.flags & kOa12DgmLayoutTree) != 0, s == 0) << failAt;
    Oa12DestroyDiagram(&d);
    return s;
  };
  uint64_t allocations = 0;
  {
    HeapBalance balance;
    // The undisturbed run supplies the upper bound for the loop below. It has a scope of its own,
    // so its heap balance is settled before the failing runs start.
    ASSERT_EQ(run(0, &allocations), 0);
  }
  // Makes sure that the loop has something to do; with a count of 0 it would pass without a single
  // failing run.
  ASSERT_GT(allocations, 10u);
  // Allocations are numbered from 1, so the last number is included. The state and the diagram are
  // built anew in each run, which keeps one failure from affecting the next.
  for (uint64_t failAt = 1; failAt <= allocations; ++failAt) {
    HeapBalance balance;
    const uint16_t s = run(failAt, nullptr);
    EXPECT_TRUE(s == 0 || Oa12ReadIsNoMemory(s) || s == kFutNoMemory) << failAt << " " << s;
  }
}

}  // namespace
