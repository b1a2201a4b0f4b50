// Shape readers: transform, geometry, non-visual and shape properties,
// pictures, hyperlinks, style references and graphic data, each over small
// snippets; the package-backed cases build a package in memory.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12adjust.h"
#include "oa12paint.h"
#include "pkg.h"
#include "shape_fixture.h"
#include "common/zipbuild.h"

using namespace shapetest;

namespace {

// Fixes the element name and the reader function for the transform tests, so a case passes just
// its snippet and gets back the reader's status word: 0 for a good read, 9 for a malformed one.
uint16_t ReadXfrm(const std::string& body, Oa12Xfrm* x, Oa12State* s) {
  return ReadElement(body, "xfrm", x, s, Oa12ParseXFRM);
}

// Same shortcut for a whole shape-properties element. The shape is filled in place, so the caller
// has to destroy it afterwards if the read hung any lists or strings on it, also when the status
// is not 0.
uint16_t ReadSpPr(const std::string& body, Oa12Shape* shape, Oa12State* s) {
  return ReadElement(body, "spPr", shape, s, Oa12ParseSPPR);
}

}  // namespace

// Angles are in 60000ths of a degree, so a full turn is 21600000. The reader folds an angle by
// whole turns into 1 to 21600000 and keeps a plain 0: -5400000 + 21600000 = 16200000, 43200005 -
// 43200000 = 5, and -21600001 needs two turns to reach 21599999. A full turn in either direction
// stays 21600000 and is not folded to 0.
TEST(ShapeReaders, RotationFlipsAndExtents) {
  // Stands first in the test because locals are destroyed in reverse order: the state and whatever
  // it owns are gone before the heap balance ends. Keep this order when adding locals.
  HeapBalance heap;
  State state;
  struct Case {
    const char* rot;
    int32_t want;
  } cases[] = {{"-5400000", 16200000}, {"21600000", 21600000}, {"21600001", 1},
               {"0", 0},               {"-21600000", 21600000}, {"43200005", 5},
               {"-21600001", 21599999}};
  for (const Case& c : cases) {
    // A fresh zeroed struct for each angle, so that a value left by the case before cannot pass
    // for the one expected now.
    Oa12Xfrm x{};
    ASSERT_EQ(ReadXfrm(std::string("<a:xfrm rot=\"") + c.rot + "\"/>", &x, state.get()), 0);
    EXPECT_EQ(x.rot, c.want) << c.rot;
  }
  Oa12Xfrm x{};
  // A seed that no attribute in the snippet supplies. If the reader wrote a default for the
  // missing cy, the 77 would turn to 0 and the difference would show.
  x.cy = 77;
  // The offset and the extent treat a minus sign differently: x="-10" is kept as it is, while
  // cx="-5" becomes 0. A position may lie left of the origin, but a size below zero has no
  // meaning.
  ASSERT_EQ(ReadXfrm("<a:xfrm flipH=\"1\" flipV=\"true\"><a:off x=\"-10\" y=\"20\"/>"
                     "<a:ext cx=\"-5\"/><a:chOff x=\"1\" y=\"2\"/><a:chExt cx=\"3\" cy=\"4\"/></a:xfrm>",
                     &x, state.get()),
            0);
  EXPECT_EQ(x.flips, kOa12FlipH | kOa12FlipV);  // "1" and "true" both flip
  EXPECT_EQ(x.x, -10);
  EXPECT_EQ(x.y, 20);
  EXPECT_EQ(x.cx, 0);   // negative extent read as 0
  EXPECT_EQ(x.cy, 77);  // absent attribute leaves the field
  EXPECT_EQ(x.chX, 1);
  EXPECT_EQ(x.chCy, 4);
  // The schema's boolean words: "1"/"true" flip, "0"/"false" and any other
  // word do not.
  struct Word {
    const char* value;
    bool flips;
  } words[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}, {"yes", false}, {"", false}};
  for (const Word& w : words) {
    Oa12Xfrm f{};
    // Only flipV is written, so the whole flags word can be compared: a true word has to give that
    // one bit and nothing else, and a false or unknown word leaves the word 0 without failing the
    // read.
    ASSERT_EQ(ReadXfrm(std::string("<a:xfrm flipV=\"") + w.value + "\"/>", &f, state.get()), 0);
    EXPECT_EQ(f.flips, w.flips ? static_cast<uint32_t>(kOa12FlipV) : 0u) << w.value;
  }
  // A nested own element is malformed.
  Oa12Xfrm y{};
  // Status 9 is the answer this file expects wherever an element is nested directly in itself or
  // in another element that cannot hold it.
  EXPECT_EQ(ReadXfrm("<a:xfrm><a:xfrm/></a:xfrm>", &y, state.get()), 9);
}

// Ids number the presets from 1 in the byte order of their names, where capitals sort before small
// letters: noSmoking (130) precedes nonIsoscelesTrapezoid (131) because S is 0x53 and n is 0x6E. A
// name put into the map therefore shifts the ids after it. Id 0 means no preset, and host codes do
// not follow the id order.
TEST(ShapeReaders, PresetIdsFollowByteOrderOfNames) {
  struct Case {
    const char16_t* name;
    // Several ids may share one code: line, lineInv and straightConnector1 all give 773, so a host
    // code cannot be turned back into an id.
    uint32_t id, code;
  } cases[] = {{u"accentBorderCallout1", 1, 890}, {u"arc", 19, 800},       {u"ellipse", 64, 771},
               {u"line", 121, 773},               {u"lineInv", 122, 773},  {u"noSmoking", 130, 911},
               {u"nonIsoscelesTrapezoid", 131, 1001}, {u"rect", 143, 777}, {u"roundRect", 153, 784},
               {u"pieWedge", 137, 774},           {u"straightConnector1", 171, 773},
               {u"wedgeRoundRectCallout", 187, 901}, {u"Rect", 0, 0},        {u"", 0, 0}};
  for (const Case& c : cases) {
    // The comparison is exact in case: "Rect" and the empty name give id 0, and id 0 in turn gives
    // code 0, so a failed lookup can be passed on to the second function without a check between
    // them.
    EXPECT_EQ(Oa12PresetId(c.name), c.id);
    EXPECT_EQ(Oa12PresetHostCode(c.id), c.code);
  }
  // Every preset has a code in the host's range.
  for (uint32_t id = 1; id <= 187; ++id) {
    EXPECT_GE(Oa12PresetHostCode(id), 771u);
    EXPECT_LE(Oa12PresetHostCode(id), 1006u);
  }
  // One past the last id, 187, which belongs to wedgeRoundRectCallout. The code lookup has to
  // answer 0 there and not read beyond its rows.
  EXPECT_EQ(Oa12PresetHostCode(188), 0u);
  // Every name of the map reads as its own row, and only the whole name
  // does: the most common one (rect) is tried first, so its near misses
  // must fall through to the search.
  for (const UTXMLMAPENTRY& row : PresetShapeTypeMap) {
    // The map holds its names as single bytes, while the lookup takes 16-bit units; building the
    // string from a pointer range widens them one by one.
    std::u16string name(row.name, row.name + strlen(row.name));
    EXPECT_EQ(Oa12PresetId(name.c_str()), row.id) << row.name;
    EXPECT_EQ(Oa12PresetId((name + u"x").c_str()), 0u) << row.name;
    // Turns for example t (0x74) into 0x174. A lookup that cut the units down to bytes before
    // comparing would still find the name, so this catches a narrowing that the plain misses
    // cannot. It needs a name that is not empty.
    name.back() = static_cast<char16_t>(name.back() + 0x100);  // same low byte
    EXPECT_EQ(Oa12PresetId(name.c_str()), 0u) << row.name;
  }
  // Misses around the name with the short cut: a shorter prefix, a blank after or before it, a
  // wrong case, a longer word and a single letter.
  for (const char16_t* miss : {u"rec", u"rect ", u" rect", u"recT", u"rectangle", u"r"})
    EXPECT_EQ(Oa12PresetId(miss), 0u);
  EXPECT_EQ(Oa12PresetId(nullptr), 0u);
  // The adjust names: adj and adj1 share the first slot; hf and vf are not mapped.
  EXPECT_EQ(Oa12AdjustNameIndex(u"adj"), 1u);
  // A numbered name gives its number plus one: adj1 gives 2 and adj8 gives 9, while plain adj has
  // 1 to itself. 0 is kept for names that are not mapped, and adj9 is already one of those.
  EXPECT_EQ(Oa12AdjustNameIndex(u"adj1"), 2u);
  EXPECT_EQ(Oa12AdjustNameIndex(u"adj8"), 9u);
  EXPECT_EQ(Oa12AdjustNameIndex(u"hf"), 0u);
  EXPECT_EQ(Oa12AdjustNameIndex(u"vf"), 0u);
  EXPECT_EQ(Oa12AdjustNameIndex(u"adj9"), 0u);
}

// Each gd adds an entry in document order, whether or not its name is mapped or its formula can be
// read. The list index therefore matches the position in avLst, and a bad entry shows as nameIndex
// 0 or value 0 instead of a gap.
TEST(ShapeReaders, PresetGeometryAndAdjustValues) {
  HeapBalance heap;
  State state;
  Oa12Shape shape{};
  ASSERT_EQ(ReadElement("<a:prstGeom prst=\"wedgeRectCallout\"><a:avLst>"
                        "<a:gd name=\"adj1\" fmla=\"val 50000\"/>"
                        "<a:gd name=\"adj2\" fmla=\"val -20833\"/>"
                        "<a:gd name=\"hf\" fmla=\"val 7\"/>"
                        "<a:gd name=\"adj3\" fmla=\"*/ 1 2 3\"/>"
                        "<a:gd name=\"adj4\" fmla=\"val\"/>"
                        "<a:gd name=\"adj\" fmla=\"val  12\"/>"
                        "</a:avLst></a:prstGeom>",
                        "prstGeom", &shape, state.get(), Oa12ParsePRSTGEOM),
            0);
  EXPECT_EQ(shape.kind, Oa12PresetId(u"wedgeRectCallout"));
  // Six gd elements give six entries, the odd ones included. This is an ASSERT because the lines
  // below index the array directly.
  ASSERT_EQ(shape.adjusts.count, 6);
  const Oa12Adjust* a = static_cast<const Oa12Adjust*>(shape.adjusts.items);
  EXPECT_EQ(a[0].nameIndex, 2u);
  EXPECT_EQ(a[0].value, 50000);
  EXPECT_EQ(a[1].value, -20833);
  EXPECT_EQ(a[2].nameIndex, 0u);  // hf: unmapped
  EXPECT_EQ(a[3].value, 0);       // another operator gives 0
  EXPECT_EQ(a[4].value, 0);       // too short
  EXPECT_EQ(a[5].nameIndex, 1u);
  EXPECT_EQ(a[5].value, 0);       // "val " then a blank: no digits
  // An unknown preset name leaves the kind.
  Oa12Shape other{};
  // A start value other than 0, so that a kind left alone can be told from one reset to 0. An
  // unknown preset is no error either: the status stays 0.
  other.kind = 5;
  ASSERT_EQ(ReadElement("<a:prstGeom prst=\"noSuchShape\"/>", "prstGeom", &other, state.get(),
                        Oa12ParsePRSTGEOM),
            0);
  EXPECT_EQ(other.kind, 5u);
  Oa12DestroyShape(&shape);
}

// A path that breaks a rule is still kept in the list, with valid set to 0, and the element as a
// whole reads on with status 0. Only bad nesting ends the read. Code that draws the paths has to
// look at the valid word of each one.
TEST(ShapeReaders, CustomPathsValidity) {
  HeapBalance heap;
  State state;
  Oa12Shape shape{};
  ASSERT_EQ(ReadElement(
                "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"g\" fmla=\"val 1\"/></a:gdLst><a:pathLst>"
                "<a:path w=\"100\" h=\"200\" fill=\"none\" stroke=\"0\">"
                "<a:moveTo><a:pt x=\"1\" y=\"2\"/></a:moveTo><a:lnTo><a:pt x=\"3\" y=\"4\"/></a:lnTo>"
                "<a:lnTo><a:pt x=\"5\" y=\"6\"/></a:lnTo><a:close/></a:path>"
                "<a:path><a:arcTo wR=\"10\" hR=\"20\" stAng=\"5400000\"/></a:path>"
                "<a:path><a:arcTo wR=\"10\" hR=\"20\" stAng=\"5400000\" swAng=\"5400000\"/>"
                "<a:quadBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/></a:quadBezTo>"
                "<a:cubicBezTo><a:pt/><a:pt/></a:cubicBezTo></a:path>"
                "</a:pathLst></a:custGeom>",
                "custGeom", &shape, state.get(), Oa12ParseCUSTGEOM),
            0);
  // The custom kind comes with a read that went through; the malformed case further down leaves
  // the kind at 0.
  EXPECT_EQ(shape.kind, kOa12KindCustom);
  ASSERT_EQ(shape.paths.count, 3);
  const Oa12Path* p = static_cast<const Oa12Path*>(shape.paths.items);
  EXPECT_EQ(p[0].valid, 1u);
  EXPECT_EQ(p[0].w, 100);
  // The fill="none" of the first path reads as 5, and a path without the attribute gets 6.
  // Likewise stroke="0" gives 0, and a missing stroke gives 1, so a path is stroked unless it says
  // otherwise.
  EXPECT_EQ(p[0].fillMode, 5u);
  EXPECT_EQ(p[0].stroke, 0u);
  // moveTo, two lnTo and close make four commands, but close brings no point, so there are three
  // points. The two lists cannot be walked with one index.
  EXPECT_EQ(p[0].commands.count, 4);
  EXPECT_EQ(p[0].points.count, 3);
  EXPECT_EQ(p[1].valid, 0u);  // arcTo without swAng
  EXPECT_EQ(p[1].fillMode, 6u);
  EXPECT_EQ(p[1].stroke, 1u);
  EXPECT_EQ(p[2].valid, 0u);  // a cubic curve of two points
  // An arcTo stores its numbers as entries of the point list: first the radii, with wR = 10 in x,
  // then the start and end angles. Angles become tenths of a degree, 5400000 / 6000 = 900, and are
  // counted the other way round from 3600. The start is thus 2700 and the end, one sweep of 900
  // further, is 1800.
  const Oa12PathPoint* pts = static_cast<const Oa12PathPoint*>(p[2].points.items);
  // The arc alone accounts for two entries; the curves after it may add more, so only the lower
  // bound matters for the indexing below.
  ASSERT_GE(p[2].points.count, 2);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[1].x, 2700);  // 3600 - 900
  EXPECT_EQ(pts[1].y, 1800);  // 3600 - 900 - 900
  // A point command inside a point command is malformed, and the path still
  // gets its valid word.
  Oa12Shape bad{};
  EXPECT_EQ(ReadElement("<a:custGeom><a:pathLst><a:path><a:moveTo><a:lnTo/></a:moveTo></a:path>"
                        "</a:pathLst></a:custGeom>",
                        "custGeom", &bad, state.get(), Oa12ParseCUSTGEOM),
            9);
  EXPECT_EQ(bad.kind, 0u);
  // The path was already in the list when the nested command stopped the read. The shape therefore
  // owns memory in spite of status 9 and has to be destroyed like one that was read in full.
  ASSERT_EQ(bad.paths.count, 1);
  EXPECT_EQ(static_cast<const Oa12Path*>(bad.paths.items)->valid, 0u);
  Oa12DestroyShape(&bad);
  Oa12DestroyShape(&shape);
  // A point's coordinates: the first of a repeated name counts, those of
  // another namespace are passed over, a missing one stays 0.
  Oa12Shape point{};
  // XML itself forbids a repeated attribute, yet this reader takes the snippet with status 0, so
  // which value wins has to be fixed: x is 1, not 5, and y is 2, not 7. The x:x="9" in front shows
  // that names are matched together with their namespace.
  ASSERT_EQ(ReadElement("<a:custGeom><a:pathLst><a:path xmlns:x=\"urn:other\"><a:moveTo><a:pt x:x=\"9\""
                        " y=\"2\" x=\"1\" y=\"7\" x=\"5\"/></a:moveTo><a:lnTo><a:pt x:y=\"4\" x=\"3\"/>"
                        "</a:lnTo></a:path></a:pathLst></a:custGeom>",
                        "custGeom", &point, state.get(), Oa12ParseCUSTGEOM),
            0);
  ASSERT_EQ(point.paths.count, 1);
  const Oa12Path* path = static_cast<const Oa12Path*>(point.paths.items);
  ASSERT_EQ(path->points.count, 2);
  const Oa12PathPoint* at = static_cast<const Oa12PathPoint*>(path->points.items);
  EXPECT_EQ(at[0].x, 1);
  EXPECT_EQ(at[0].y, 2);
  EXPECT_EQ(at[1].x, 3);
  // The point has only a y of the other namespace. Its 4 must not stand in for the missing plain
  // y.
  EXPECT_EQ(at[1].y, 0);
  Oa12DestroyShape(&point);
}

// The name also decides whether the shape counts as a text box: "TextBox 3", "TextBox" and "Text
// Box 12" do, "Text Bo" does not. The id is read up to the first character that is not a digit, so
// "12x" gives 12, and a missing id gives 0.
TEST(ShapeReaders, NonVisualProperties) {
  HeapBalance heap;
  State state;
  struct Case {
    const char* attrs;
    int32_t id;
    // Lengths are in characters without the closing zero, so "TextBox 3" has 9. The row with name
    // "X" and description "c" expects 0 for both: a text of a single character is not kept.
    uint32_t textBox, hidden, nameLength, descrLength;
  } cases[] = {
      {"id=\"4\" name=\"TextBox 3\"", 4, 1, 0, 9, 0},
      {"id=\"5\" name=\"Text Box 12\" hidden=\"1\"", 5, 1, 1, 11, 0},
      {"id=\"-7\" name=\"Text Bo\" hidden=\"true\" descr=\"ab\"", -7, 0, 1, 7, 2},
      {"id=\"12x\" name=\"X\" descr=\"c\" hidden=\"0\"", 12, 0, 0, 0, 0},
      {"name=\"TextBox\"", 0, 1, 0, 7, 0},
  };
  for (const Case& c : cases) {
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement(std::string("<p:cNvPr ") + c.attrs + "/>", "cNvPr", &shape, state.get(),
                          Oa12ParseCNVPR),
              0);
    EXPECT_EQ(shape.id, c.id) << c.attrs;
    EXPECT_EQ(shape.textBox, c.textBox) << c.attrs;
    // The shape keeps this as one bit among its flags, so the test reduces both sides to a boolean
    // before comparing them.
    EXPECT_EQ((shape.flags & kOa12ShapeHidden) != 0, c.hidden != 0) << c.attrs;
    EXPECT_EQ(shape.name.length, c.nameLength) << c.attrs;
    // The pointer and the length go together: a name that was not kept leaves a null pointer, not
    // an empty string. Code that uses the name has to allow for null.
    EXPECT_EQ(shape.name.text != nullptr, c.nameLength != 0) << c.attrs;
    EXPECT_EQ(shape.description.length, c.descrLength) << c.attrs;
    // Inside the loop, since each case hangs its own strings on its own shape.
    Oa12DestroyShape(&shape);
  }
  Oa12Shape shape{};
  // The explicit txBox attribute sets the same field that the name sets in cNvPr, so a shape can
  // become a text box by either way.
  ASSERT_EQ(ReadElement("<p:cNvSpPr txBox=\"1\"/>", "cNvSpPr", &shape, state.get(), Oa12ParseCNVSPPR), 0);
  EXPECT_EQ(shape.textBox, 1u);
}

// Each property appears twice with different values, and the second must leave no trace: rot stays
// 60000, the kind stays rect (143) and not ellipse (64), and the noFill after the solid fill is
// passed over. An element with no reader here, scene3d, does not disturb the read.
TEST(ShapeReaders, ShapePropertiesTakeTheFirstOfEach) {
  HeapBalance heap;
  State state;
  Oa12Shape shape{};
  ASSERT_EQ(ReadSpPr("<p:spPr><a:xfrm rot=\"60000\"><a:off x=\"1\" y=\"2\"/></a:xfrm>"
                     "<a:xfrm rot=\"120000\"/>"
                     "<a:prstGeom prst=\"rect\"/><a:prstGeom prst=\"ellipse\"/>"
                     "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:noFill/>"
                     "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"
                     "<a:ln w=\"25400\"><a:noFill/></a:ln>"
                     "<a:effectLst><a:softEdge rad=\"6985\"/><a:glow/></a:effectLst>"
                     "<a:effectLst><a:softEdge rad=\"63500\"/></a:effectLst>"
                     "<a:scene3d/></p:spPr>",
                     &shape, state.get()),
            0);
  EXPECT_EQ(shape.xfrm.rot, 60000);
  EXPECT_EQ(shape.kind, 143u);
  EXPECT_EQ(shape.fill.kind, static_cast<uint32_t>(kOa12FillSolid));
  // The hex text is red, green, blue, but the stored number has red in its low byte, so FF0000
  // becomes 0x0000FF.
  EXPECT_EQ(shape.fill.color.value, 0x0000FFu);
  // Widths are stored in units of 635 EMU, a twentieth of a point: 12700 / 635 = 20. The second
  // line would have given 25400 / 635 = 40.
  EXPECT_EQ(shape.line.width, 20u);
  EXPECT_EQ(shape.line.fill.kind, static_cast<uint32_t>(kOa12FillSolid));
  EXPECT_EQ(shape.softEdgeRadius, 11u);  // 6985 / 635, no rounding term
  EXPECT_EQ(shape.softEdgeFlags, 1u);
  // The whole word is compared, so a stray flag would show too. The geometry has no flag among
  // these; that it was read is seen from the kind, which is no longer 0.
  EXPECT_EQ(shape.flags, static_cast<uint32_t>(kOa12ShapeXfrm | kOa12ShapeFill | kOa12ShapeLine |
                                               kOa12ShapeEffects));
  Oa12DestroyShape(&shape);
  // Group fill shuts out later fills; a nested effect list is malformed.
  Oa12Shape g{};
  ASSERT_EQ(ReadSpPr("<p:spPr><a:grpFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></p:spPr>",
                     &g, state.get()),
            0);
  // Group fill has a flag of its own and does not set the ordinary fill flag. Code that asks
  // whether a fill was given has to look at both, since the fill itself stays at kind 0.
  EXPECT_EQ(g.flags, static_cast<uint32_t>(kOa12ShapeGroupFill));
  EXPECT_EQ(g.fill.kind, 0u);
  Oa12Shape n{};
  EXPECT_EQ(ReadSpPr("<p:spPr><a:effectLst><a:effectLst/></a:effectLst></p:spPr>", &n, state.get()), 9);
  Oa12DestroyShape(&n);
}

// The callback is given the action text and writes the link's target into a buffer. It is asked
// only if an r:id attribute is present, even an empty one, and if the action goes on after its
// first eight letters.
TEST(ShapeReaders, HyperlinkActionsGoToTheCallback) {
  HeapBalance heap;
  State state;
  struct Seen {
    int calls = 0;
    std::u16string action;
  } seen;
  // A lambda without captures converts to a plain function pointer, so it cannot reach the test's
  // locals. The counter and the action come back through the context pointer, which the reader
  // hands on inside the info record.
  Oa12SetHyperlinkCallback(
      [](uint32_t code, char16_t* buffer, const void* info) -> uint16_t {
        auto* i = static_cast<const Oa12HyperlinkCallbackInfo*>(info);
        auto* s = static_cast<Seen*>(i->context);
        ++s->calls;
        s->action = i->action;
        EXPECT_EQ(code, 3u);
        // The buffer starts out empty. A callback that writes nothing thus leaves an empty string
        // and not leftover text.
        EXPECT_EQ(buffer[0], 0);
        const char16_t target[] = u"slide7";
        // Seven units: the six characters of the target and its closing zero.
        for (int k = 0; k < 7; ++k) buffer[k] = target[k];
        return 0;
      },
      &seen, state.get());
  struct Case {
    const char* attrs;
    int calls;
    uint32_t mode;
  } cases[] = {
      {"r:id=\"\" action=\"ppaction://hlinksldjump\"", 1, kOa12LinkInternal},
      {"r:id=\"\" action=\"ppaction\"", 0, kOa12LinkNone},  // the eight letters only
      {"action=\"ppaction://hlinkshowjump?jump=nextslide\"", 0, kOa12LinkNone},  // no id
      {"r:id=\"rId4\" action=\"ppaction://x\"", 1, kOa12LinkInternal},  // no package part
  };
  for (const Case& c : cases) {
    // The record is shared by all cases, so the count starts again for each one.
    seen.calls = 0;
    Oa12Hyperlink link{};
    ASSERT_EQ(ReadElement(std::string("<a:hlinkClick ") + c.attrs + "/>", "hlinkClick", &link,
                          state.get(), Oa12ParseHLINKCLICK),
              0);
    // Attributes only: the end tag is left to the caller.
    EXPECT_EQ(seen.calls, c.calls) << c.attrs;
    EXPECT_EQ(link.mode, c.mode) << c.attrs;
    // Only a link that was made has a target; in the other cases the mode is the whole answer.
    if (c.mode == kOa12LinkInternal) {
      EXPECT_EQ(std::u16string(link.target, link.length), u"slide7");
    }
    Oa12Hyperlink copy = link;
    (void)copy;
    // A link read on its own hangs on no shape, so no shape destroyer frees it. The caller
    // releases its block, and the target is not freed separately.
    HeapFree(GetProcessHeap(), 0, link.block);
  }
}

namespace {

// A package with one slide whose relationships name an external hyperlink,
// an internal one, and a media part; rId9 is named by no relationship.
std::string SlidePackage() {
  // The relationship files carry the wiring. The package's own one names the slide as rId1, and
  // the slide's one, found by the slide's name inside a _rels folder, holds the ids that the tests
  // look up. Its targets are relative to ppt/. The slide2.xml named by rId3 is not among the
  // entries, so that link has to be read without opening its target.
  zavtest::ZipBuilder z;
  z.Add("[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
  z.Add("_rels/.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"ppt/slide1.xml\"/>"
        "</Relationships>");
  z.Add("ppt/slide1.xml", "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
  z.Add("ppt/_rels/slide1.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/a\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"slide2.xml\"/>"
        "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/video\" Target=\"media/clip.mp4\"/>"
        "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/video\" Target=\"https://example.com/v.mp4\" TargetMode=\"External\"/>"
        "</Relationships>");
  // Stored without compression, so the clip lies in the archive as 300 plain bytes. That is the
  // range length the media test expects.
  z.Add("ppt/media/clip.mp4", std::string(300, 'v'), zavtest::ZipBuilder::kStored);
  return z.Finish();
}

// Holds an opened package for one test. The constructor goes from the memory file to the package
// and then to the slide, and it stops at the first failure, leaving the later pointers null. As
// the slide comes last, a test need only check that slide is not null.
struct Package {
  explicit Package(const std::string& zip) : bytes(zip) {
    if (IOOpenMemory(&file, bytes.data(), bytes.size(), 0) != 0) return;
    if (PKGInit(file, &package) != 0) return;
    PKGOpenFileByRelId(&slide, u"rId1", package);
  }
  // Goes back in the reverse order of opening, since the slide was opened from the package and the
  // package from the file.
  ~Package() {
    PKGCloseFile(slide);
    PKGDeinit(package);
    if (file) file->Close(file);
  }
  // The file is opened over this member's own buffer, so the copy has to live as long as the file
  // does. Opening over the constructor's argument would leave the file pointing at a temporary.
  std::string bytes;
  HIOFILE file = nullptr;
  PKGFile* package = nullptr;
  PKGFile* slide = nullptr;
};

}  // namespace

// The package is declared before the state, so the state, which is given the slide's pointer, is
// destroyed first. The other order would leave it holding a closed slide for a moment.
TEST(ShapeReaders, HyperlinksAndMediaFromThePackage) {
  HeapBalance heap;
  Package pkg(SlidePackage());
  ASSERT_NE(pkg.slide, nullptr);
  State state;
  Oa12SetPkgFile(pkg.slide, state.get());
  struct Case {
    const char* id;
    uint32_t mode;
    // Null means that the target is not compared; for rId3 only the mode is fixed.
    const char16_t* target;
  } cases[] = {{"rId2", kOa12LinkExternal, u"https://example.com/a"},
               {"rId3", kOa12LinkInternal, nullptr},
               // A relationship the package lacks: no hyperlink, and the shape reads on.
               {"rId9", kOa12LinkNone, nullptr}};
  for (const Case& c : cases) {
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement(std::string("<p:cNvPr id=\"2\" name=\"Link\"><a:hlinkClick r:id=\"") + c.id +
                              "\"><a:snd/></a:hlinkClick></p:cNvPr>",
                          "cNvPr", &shape, state.get(), Oa12ParseCNVPR),
              0)
        << c.id;
    // The flag is expected for rId9 as well, where no link came out. It tells that the element was
    // met, so code that follows the link has to look at the mode and not at this flag alone.
    EXPECT_TRUE(shape.flags & kOa12ShapeHyperlink);
    EXPECT_EQ(shape.hyperlink.mode, c.mode) << c.id;
    if (c.target) {
      EXPECT_EQ(std::u16string(shape.hyperlink.target, shape.hyperlink.length), c.target);
    }
    Oa12DestroyShape(&shape);
  }
  // The video: its range and target; a missing one leaves the media empty.
  Oa12Media media{};
  ASSERT_EQ(ReadElement("<a:videoFile r:link=\"rId5\"/>", "videoFile", &media, state.get(),
                        Oa12ParseVIDEOFILE),
            0);
  EXPECT_EQ(media.rangeLength, 300u);
  // A ZIP entry has its local header in front of its data, so the range of a stored part cannot
  // begin at 0.
  EXPECT_GT(media.rangeStart, 0u);
  EXPECT_EQ(media.relNumber, 0);  // the link begins with a letter
  EXPECT_EQ(media.targetMode, 0u);
  ASSERT_NE(media.target, nullptr);
  // The target carries a closing zero that targetLength does not count.
  EXPECT_EQ(media.target[media.targetLength], 0);
  HeapFree(GetProcessHeap(), 0, media.block);
  Oa12Media missing{};
  ASSERT_EQ(ReadElement("<a:videoFile r:link=\"rId9\"/>", "videoFile", &missing, state.get(),
                        Oa12ParseVIDEOFILE),
            0);
  // A relationship that is not found is no error: status 0, and a record without target or range.
  // Callers have to test the target before using it.
  EXPECT_EQ(missing.target, nullptr);
  EXPECT_EQ(missing.rangeLength, 0u);
  // A linked video: the external target with mode 1 and no package range.
  Oa12Media linked{};
  ASSERT_EQ(ReadElement("<a:videoFile r:link=\"rId6\"/>", "videoFile", &linked, state.get(),
                        Oa12ParseVIDEOFILE),
            0);
  EXPECT_EQ(linked.targetMode, static_cast<uint32_t>(kOa12LinkExternal));
  ASSERT_NE(linked.target, nullptr);
  EXPECT_EQ(std::u16string(linked.target, linked.targetLength), u"https://example.com/v.mp4");
  // An external video has no bytes in the archive, so only the target counts. Length 0 together
  // with a target is what tells it from the clip stored inside.
  EXPECT_EQ(linked.rangeLength, 0u);
  HeapFree(GetProcessHeap(), 0, linked.block);
}

namespace {

struct Offered {
  std::vector<std::string> names;
};

// Notes the name attribute of each element offered to it. It finds its list through the state's
// elementContext, the pointer given to Oa12SetCallback, since the arg parameter is null here. It
// does not read past the element, and so the elements inside are met by the reader and offered as
// well.
uint16_t RecordElement(uint32_t code, void* arg, const void* info) {
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(arg, nullptr);
  auto* i = static_cast<const Oa12ElementCallbackInfo*>(info);
  auto* offered = static_cast<Offered*>(i->state->elementContext);
  const char16_t* v = nullptr;
  UTXMLGetAttribute(i->reader, kOa12GroupFilter, "name", &v, nullptr);
  std::string n;
  // v keeps its null when the element has no name, and the loop then ends at once and records an
  // empty name. The cast drops the high byte, which does no harm to the plain ASCII names used
  // here.
  for (; v && *v; ++v) n += static_cast<char>(*v);
  offered->names.push_back(n);
  return 0;
}

}  // namespace

// The URI is compared whole and exact in case. One letter less or more, a closing slash, https in
// place of http or the bare host each give no kind. The picture URI gives none either, though its
// content is read, because the kind then comes from the picture's own geometry.
TEST(ShapeReaders, GraphicDataUriNamesTheKindOnlyInFull) {
  HeapBalance heap;
  State state;
  const std::string host = "http://schemas.openxmlformats.org/";
  const struct {
    std::string uri;
    uint32_t kind;
  } cases[] = {
      {host + "drawingml/2006/table", kOa12KindTable},
      {host + "drawingml/2006/3/table", kOa12KindTable},
      {host + "drawingml/2006/chart", kOa12KindChart},
      {host + "drawingml/2006/3/chart", kOa12KindChart},
      {host + "drawingml/2006/diagram", kOa12KindDiagram},
      {host + "presentationml/2006/ole", kOa12KindLegacy},
      {host + "presentationml/2006/3/ole", kOa12KindLegacy},
      {host + "officeDocument/2006/relationships/oleObject", kOa12KindLegacy},
      {host + "drawingml/2006/compatibility", kOa12KindLegacy},
      {host + "drawingml/2006/picture", kOa12KindNone},
      // Near misses name no kind.
      {host, kOa12KindNone},
      {"http://schemas.openxmlformats.org", kOa12KindNone},
      {"", kOa12KindNone},
      {host + "drawingml/2006/tabl", kOa12KindNone},
      {host + "drawingml/2006/tables", kOa12KindNone},
      {host + "drawingml/2006/Diagram", kOa12KindNone},
      {"https://schemas.openxmlformats.org/drawingml/2006/table", kOa12KindNone},
      {"http://schemas.openxmlformats.org/drawingml/2006/table/", kOa12KindNone},
      {"drawingml/2006/table", kOa12KindNone},
  };
  for (const auto& c : cases) {
    const std::string body = "<a:graphic><a:graphicData uri=\"" + c.uri + "\"/></a:graphic>";
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement(body, "graphic", &shape, state.get(), Oa12ParseGRAPHIC), 0) << body;
    EXPECT_EQ(shape.kind, c.kind) << body;
    // Needed even though these frames are empty: the chart URI by itself already hangs a record on
    // the shape.
    Oa12DestroyShape(&shape);
  }
}

// Follows which elements reach the callback. In the OLE case the order is c1, inner, c2, direct:
// inner comes up because the callback leaves c1 unread, and the a:ln beside it is not offered. The
// one in the Fallback must not appear at all.
TEST(ShapeReaders, GraphicDataKindsAndFilterElements) {
  HeapBalance heap;
  State state;
  Offered offered;
  Oa12SetCallback(RecordElement, &offered, state.get());
  struct Case {
    const char* body;
    uint32_t kind;
    std::vector<std::string> offered;
  } cases[] = {
      // An unknown uri leaves the kind and its content is read past.
      {"<a:graphic><a:graphicData uri=\"urn:other\"><p:oleObj name=\"x\"/></a:graphicData></a:graphic>", 0, {}},
      // A second graphicData does not change the kind.
      {"<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"
       "<a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj name=\"y\"/></a:graphicData></a:graphic>",
       kOa12KindDiagram, {}},
      // OLE frames: both Choices offer their filter elements, the Fallback is never read.
      {"<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
       "<mc:AlternateContent><mc:Choice Requires=\"v\"><p:oleObj name=\"c1\"><p:oleObj name=\"inner\"/></p:oleObj><a:ln/></mc:Choice>"
       "<mc:Choice><p:oleObj name=\"c2\"/></mc:Choice><mc:Fallback><p:oleObj name=\"f\"/></mc:Fallback>"
       "</mc:AlternateContent><p:oleObj name=\"direct\"/></a:graphicData></a:graphic>",
       kOa12KindLegacy, {"c1", "inner", "c2", "direct"}},
      // The picture namespace reads on; a pic inside fills the shape.
      {"<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
       "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"9\" name=\"Picture 9\"/><pic:cNvPicPr/></pic:nvPicPr>"
       "<pic:spPr><a:xfrm><a:ext cx=\"635\" cy=\"1270\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
       "</a:graphicData></a:graphic>",
       143, {}},
      {"<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphicData></a:graphic>",
       kOa12KindChart, {}},
  };
  for (const Case& c : cases) {
    // The list belongs to the whole test, so it is emptied before each read.
    offered.names.clear();
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement(c.body, "graphic", &shape, state.get(), Oa12ParseGRAPHIC), 0) << c.body;
    EXPECT_EQ(shape.kind, c.kind) << c.body;
    EXPECT_EQ(offered.names, c.offered) << c.body;
    // The state knows the current shape only while a frame is being read. Were it not cleared, it
    // would go on pointing at a local that ends with this loop pass. The same has to hold after a
    // read that the callback broke off.
    EXPECT_EQ(Oa12GetCurrentShape(state.get()), nullptr);
    Oa12DestroyShape(&shape);
  }
  // A non-zero answer of the callback ends the reader with it.
  Oa12SetCallback([](uint32_t, void*, const void*) -> uint16_t { return 77; }, nullptr, state.get());
  Oa12Shape shape{};
  EXPECT_EQ(ReadElement("<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
                        "<p:oleObj/></a:graphicData></a:graphic>",
                        "graphic", &shape, state.get(), Oa12ParseGRAPHIC),
            77);
  EXPECT_EQ(Oa12GetCurrentShape(state.get()), nullptr);
  // A nested graphicData is malformed.
  Oa12Shape nested{};
  EXPECT_EQ(ReadElement("<a:graphic><a:graphicData><a:graphicData/></a:graphicData></a:graphic>",
                        "graphic", &nested, state.get(), Oa12ParseGRAPHIC),
            9);
}

// A picture fills the same shape fields as any other shape, id, description and geometry, and adds
// its flag. The unknown p:extra at the end is skipped, and the embedded image id is no error
// although no package was set.
TEST(ShapeReaders, PictureAndStyle) {
  HeapBalance heap;
  State state;
  Oa12Shape shape{};
  ASSERT_EQ(ReadElement("<pic:pic><pic:nvPicPr><pic:cNvPr id=\"3\" name=\"Image\" descr=\"A cat\"/>"
                        "<pic:cNvPicPr/></pic:nvPicPr>"
                        "<pic:blipFill><a:blip r:embed=\"rId1\"/><a:stretch/></pic:blipFill>"
                        "<pic:spPr><a:prstGeom prst=\"ellipse\"/></pic:spPr><p:extra/></pic:pic>",
                        "pic", &shape, state.get(), Oa12ParsePIC),
            0);
  EXPECT_EQ(shape.id, 3);
  EXPECT_EQ(shape.description.length, 5u);
  EXPECT_EQ(shape.kind, 64u);
  EXPECT_TRUE(shape.flags & kOa12ShapePicture);
  Oa12DestroyShape(&shape);
  // fontRef "minor" without a theme is skipped, colour included; lnRef is
  // read also when a line was given.
  Oa12Shape styled{};
  // Stands for a fill that the shape's own properties gave earlier. Only the flag is set, so if
  // fillRef were read after all, the fill kind would change from 0 and show it.
  styled.flags = kOa12ShapeFill;
  ASSERT_EQ(ReadElement("<p:style><a:lnRef idx=\"1\"><a:srgbClr val=\"112233\"/></a:lnRef>"
                        "<a:fillRef idx=\"2\"><a:srgbClr val=\"445566\"/></a:fillRef>"
                        "<a:fontRef idx=\"minor\"><a:srgbClr val=\"778899\"/></a:fontRef></p:style>",
                        "style", &styled, state.get(), Oa12ParseSTYLE),
            0);
  EXPECT_TRUE(styled.flags & kOa12ShapeFontRef);  // read, though it gave nothing
  EXPECT_EQ(styled.fontRef.flags, 0u);
  EXPECT_EQ(styled.fontRef.color.value, 0u);
  EXPECT_EQ(styled.fill.kind, 0u);  // the fill was given: fillRef skipped
  Oa12DestroyShape(&styled);
  Oa12FontRef fonts{};
  // Without an idx there is no font to look up, and the colour is taken by itself. This is the
  // counterpart of the "minor" case above, where the colour is dropped together with the font.
  ASSERT_EQ(ReadElement("<a:fontRef><a:schemeClr val=\"accent2\"/></a:fontRef>", "fontRef", &fonts,
                        state.get(), Oa12ParseFONTREF),
            0);
  EXPECT_EQ(fonts.flags, static_cast<uint32_t>(kOa12FontRefColor));
  // A theme colour is not resolved while reading. The value is a marker bit plus the scheme index,
  // so code that takes it for red, green and blue has to test that bit first.
  EXPECT_EQ(fonts.color.value, kOa12SchemeBit + kOa12SchemeAccent2);
}

// The child gives only a line, so the other parts come from the parent as wholes, and their flags
// are set on the child too. After that a property that was inherited can no longer be told from
// its own by the flags.
TEST(ShapeReaders, InheritTakesOnlyWhatTheChildLacks) {
  HeapBalance heap;
  State state;
  Oa12Shape parent{};
  ASSERT_EQ(ReadSpPr("<p:spPr><a:xfrm flipH=\"1\" rot=\"60000\"><a:off x=\"5\" y=\"6\"/></a:xfrm>"
                     "<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
                     "<a:ln w=\"635\"/></p:spPr>",
                     &parent, state.get()),
            0);
  Oa12Shape child{};
  ASSERT_EQ(ReadSpPr("<p:spPr><a:ln w=\"1270\"/></p:spPr>", &child, state.get()), 0);
  Oa12InheritShapeProps(&child, &parent);
  EXPECT_EQ(child.kind, 64u);
  EXPECT_EQ(child.xfrm.x, 5);
  EXPECT_EQ(child.xfrm.rot, 60000);
  EXPECT_EQ(child.xfrm.flips, 0u);  // flips are not inherited
  EXPECT_EQ(child.fill.kind, static_cast<uint32_t>(kOa12FillSolid));
  // 1270 / 635 = 2. The parent's line would have given 635 / 635 = 1.
  EXPECT_EQ(child.line.width, 2u);  // its own line stays
  EXPECT_EQ(child.flags & (kOa12ShapeXfrm | kOa12ShapeFill | kOa12ShapeLine),
            static_cast<uint32_t>(kOa12ShapeXfrm | kOa12ShapeFill | kOa12ShapeLine));
  Oa12DestroyShape(&child);
  Oa12DestroyShape(&parent);
}

// A child without geometry takes the parent's preset kind with its adjust
// values (a placeholder over a layout's rounded rectangle gets that corner);
// a child with its own geometry keeps its own values, or the defaults.
TEST(ShapeReaders, InheritedPresetKindBringsItsAdjustValues) {
  HeapBalance heap;
  State state;
  Oa12Shape parent{};
  ASSERT_EQ(ReadSpPr("<p:spPr><a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/>"
                     "</a:avLst></a:prstGeom></p:spPr>",
                     &parent, state.get()),
            0);
  struct Case {
    const char* name;
    const char* spPr;
    uint32_t kind;
    std::vector<int32_t> adjusts;
  } cases[] = {
      {"noGeometry", "<p:spPr/>", parent.kind, {50000}},
      {"ownPresetWithoutValues", "<p:spPr><a:prstGeom prst=\"ellipse\"/></p:spPr>", 64, {}},
      {"ownPresetOwnValue",
       "<p:spPr><a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 1000\"/></a:avLst>"
       "</a:prstGeom></p:spPr>",
       parent.kind, {1000}},
  };
  for (const Case& c : cases) {
    Oa12Shape child{};
    ASSERT_EQ(ReadSpPr(c.spPr, &child, state.get()), 0) << c.name;
    // The child needs its own copy of the adjust list. It is destroyed at the end of each pass
    // while the parent goes on to serve the next case, so a shared list would be freed too early
    // and then again.
    Oa12InheritShapeProps(&child, &parent);
    EXPECT_EQ(child.kind, c.kind) << c.name;
    std::vector<int32_t> got;
    for (int32_t i = 0; i < child.adjusts.count; ++i) got.push_back(OA12_LIST_AT(&child.adjusts, Oa12Adjust, i)->value);
    // Comparing the vectors checks the count and the values together. For the ellipse an empty
    // list is wanted: the parent's 50000 belongs to the rounded rectangle and must not come along
    // with another kind.
    EXPECT_EQ(got, c.adjusts) << c.name;
    Oa12DestroyShape(&child);
  }
  Oa12DestroyShape(&parent);
}

// Every allocation of a full shape read fails in turn: the reader answers
// a status or succeeds, and what it built is freed by the destroyer.
TEST(ShapeReaders, OutOfMemoryAtEveryAllocation) {
  // Brings together the parts a shape has to allocate for: name, description, link target, paths
  // with their commands and points, and gradient stops. A new reader that allocates should get an
  // element here.
  const std::string body =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"1\" name=\"Shape one\" descr=\"described\">"
      "<a:hlinkClick r:id=\"\" action=\"ppaction://x\"/></p:cNvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm><a:off x=\"1\" y=\"1\"/></a:xfrm><a:custGeom><a:pathLst><a:path>"
      "<a:moveTo><a:pt x=\"1\" y=\"2\"/></a:moveTo><a:arcTo wR=\"1\" hR=\"1\" stAng=\"0\" swAng=\"60000\"/>"
      "</a:path></a:pathLst></a:custGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
      "</a:gsLst></a:gradFill><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></p:spPr></p:sp>";
  int reached = 0;  // the first n whose failure the read never reached
  // Ends at the first n that the read no longer gets to. The bound of 400 keeps the loop finite;
  // if it were met, reached would stay 0 and the last check would fail.
  for (uint64_t n = 1; n < 400 && !reached; ++n) {
    HeapBalance heap;
    State state;
    Oa12SetHyperlinkCallback(
        [](uint32_t, char16_t* b, const void*) -> uint16_t {
          b[0] = u'x';
          return 0;
        },
        nullptr, state.get());
    // Built before the failure is armed, so that only the allocations of the two readers are
    // counted and made to fail.
    Reader reader(Doc(body));
    ASSERT_TRUE(reader.ok());
    reader.Enter("cNvPr", state.get());
    Oa12Shape shape{};
    HeapTestFailAt(n);
    uint16_t s = Oa12ParseCNVPR(reader.get(), &shape, state.get());
    // The second reader goes on with the same shape, but only after the first succeeded; after a
    // failure the position in the document is no longer certain.
    if (!s) {
      reader.Enter("spPr", state.get());
      s = Oa12ParseSPPR(reader.get(), &shape, state.get());
    }
    const uint64_t attempted = HeapTestCount();
    // Switched off before the checks and the clean-up, so that nothing outside the two readers
    // meets the planned failure.
    HeapTestFailAt(0);
    // With 20 allocations in all, n = 21 counts only 20 attempts. The failure was then not
    // triggered, and this pass has to be a full, good read.
    if (attempted < n) {
      reached = static_cast<int>(n);
      EXPECT_EQ(s, 0);  // nothing failed: the read succeeds
      EXPECT_EQ(shape.paths.count, 1);
    }
    // Runs for each n, so it also meets shapes that were broken off half built. The readers must
    // therefore leave pointers and counts in a state the destroyer can walk at any point of
    // failure.
    Oa12DestroyShape(&shape);
  }
  // Guards against a test that passes without testing anything: a value above 5 means that at
  // least five allocations were made to fail.
  EXPECT_GT(reached, 5);
}

// Graphic-data records hang only under their own kind and only while the
// shape has none: crafted frames keep no record of another kind, and the
// element after the frame is still read where it lies.
extern "C" uint16_t Oa12ParseTBL(UTXMLREADER*, Oa12Table*, Oa12State*) __attribute__((weak));

TEST(ShapeReaders, GraphicDataRecordsOnlyUnderTheirKind) {
  HeapBalance heap;
  State state;
  // The weak declaration above has a null address when no table reader is linked in. The first two
  // cases then expect no record, and the same test holds for both builds.
  const bool tables = Oa12ParseTBL != nullptr;
  const std::string kTable = "http://schemas.openxmlformats.org/drawingml/2006/table";
  const std::string kChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string kCompat = "http://schemas.openxmlformats.org/drawingml/2006/compatibility";
  const std::string tbl = "<a:tbl><a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid></a:tbl>";
  const std::string legacy =
      "<com:legacyDrawing xmlns:com=\"" + kCompat + "\" spid=\"_x0000_s1025\"/>";
  struct Case {
    std::string body;
    uint32_t kind;
    bool record;  // a record hangs (when its family is linked)
  } cases[] = {
      {"<a:graphicData uri=\"" + kTable + "\">" + tbl + "</a:graphicData>", kOa12KindTable, tables},
      {"<a:graphicData uri=\"" + kTable + "\">" + tbl + tbl + "</a:graphicData>", kOa12KindTable, tables},
      // The chart URI itself makes the chart record; the a:tbl under it is skipped.
      {"<a:graphicData uri=\"" + kChart + "\">" + tbl + "</a:graphicData>", kOa12KindChart, true},
      {"<a:graphicData>" + tbl + "</a:graphicData>", kOa12KindNone, false},
      {"<a:graphicData uri=\"" + kTable + "\">" + legacy + "</a:graphicData>", kOa12KindTable, false},
      // No VML handle: nothing is looked up, the frame reads on.
      {"<a:graphicData uri=\"" + kCompat + "\">" + legacy + tbl + "</a:graphicData>", kOa12KindLegacy, false},
  };
  // With two tables in one frame the first makes the record and the second is read past, and the
  // status stays 0. If the second replaced the first without freeing it, the first would be lost.
  for (const Case& c : cases) {
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement("<a:graphic>" + c.body + "</a:graphic><p:sp/>", "graphic", &shape,
                          state.get(), Oa12ParseGRAPHIC),
              0)
        << c.body;
    EXPECT_EQ(shape.kind, c.kind) << c.body;
    EXPECT_EQ(shape.graphicData != nullptr, c.record) << c.body;
    Oa12DestroyShape(&shape);
  }
  // The element after a frame comes next from the reader.
  Reader reader(Doc("<a:graphic><a:graphicData uri=\"" + kChart + "\">" + tbl +
                    "</a:graphicData></a:graphic><p:sp/>"));
  Oa12Shape shape{};
  reader.Enter("graphic", state.get());
  ASSERT_EQ(Oa12ParseGRAPHIC(reader.get(), &shape, state.get()), 0);
  O12TagRecord next{};
  const char16_t* name = nullptr;
  // Reading a tag may answer with 0 or with the tag status; both count as success here. What
  // matters is that the next tag is p:sp, which shows that the frame's reader consumed its own end
  // tag and no more.
  const uint16_t read = FutStatusWord(UTXMLReadNextTag(reader.get(), &next, &name));
  ASSERT_TRUE(read == 0 || read == kFutXmlTag) << read;
  EXPECT_EQ(next.group, static_cast<uint32_t>(kOa12GroupFilter));
  EXPECT_EQ(next.id, 2u);  // p:sp
  Oa12DestroyShape(&shape);
}

// The hyperlink callback's buffer holds 256 units: a callback that fills it
// whole gives a target of 256 units; a non-zero answer or an empty buffer
// gives no hyperlink.
TEST(ShapeReaders, HyperlinkCallbackBufferAndAnswers) {
  HeapBalance heap;
  State state;
  // One record serves both sides: the callback takes status and fill from it through the context,
  // and the checks below take mode and length.
  struct Answer {
    uint16_t status;
    int fill;  // units written
    uint32_t mode, length;
  } answers[] = {
      {0, 256, kOa12LinkInternal, 256}, {0, 3, kOa12LinkInternal, 3}, {0, 0, kOa12LinkNone, 0},
      {5, 256, kOa12LinkNone, 0},
  };
  for (const Answer& a : answers) {
    Oa12SetHyperlinkCallback(
        [](uint32_t, char16_t* buffer, const void* info) -> uint16_t {
          const auto* answer =
              static_cast<const Answer*>(static_cast<const Oa12HyperlinkCallbackInfo*>(info)->context);
          // Writes no closing zero. With 256 units the buffer is full and has none, so the reader
          // has to bound the length by the buffer's size. With 3 units the length comes out as 3
          // only because the rest of the buffer was zero before the call.
          for (int k = 0; k < answer->fill; ++k) buffer[k] = u'x';
          return answer->status;
        },
        const_cast<Answer*>(&a), state.get());
    Oa12Hyperlink link{};
    ASSERT_EQ(ReadElement("<a:hlinkClick r:id=\"\" action=\"ppaction://macro\"/>", "hlinkClick", &link,
                          state.get(), Oa12ParseHLINKCLICK),
              0);
    EXPECT_EQ(link.mode, a.mode) << a.fill;
    // The last row fills the whole buffer and still expects 0: the status is looked at before the
    // text, and a refused answer leaves nothing behind.
    EXPECT_EQ(link.length, a.length) << a.fill;
    HeapFree(GetProcessHeap(), 0, link.block);
  }
}

// AlternateContent: a nested one is malformed; a callback that reads its
// element whole and one that returns at once both leave the reader on the
// element after it.
TEST(ShapeReaders, AlternateContentNestingAndCallbacks) {
  HeapBalance heap;
  State state;
  // When the callback returns at once, the three calls are for a, for the p:sp inside it and for
  // b. When it reads its element whole, the p:sp goes by with a, and two remain. The Fallback adds
  // to neither count.
  const std::string body =
      "<mc:AlternateContent><mc:Choice><p:oleObj name=\"a\"><p:sp/></p:oleObj></mc:Choice>"
      "<mc:Choice><p:oleObj name=\"b\"/></mc:Choice><mc:Fallback><p:oleObj/></mc:Fallback>"
      "</mc:AlternateContent>";
  struct Case {
    Oa12ElementCallback callback;
    int calls;  // elements offered
  } cases[] = {
      // Returns at once: the element's content is met by the Choice loop (p:sp skipped).
      {[](uint32_t, void*, const void* info) -> uint16_t {
         ++*static_cast<int*>(static_cast<const Oa12ElementCallbackInfo*>(info)->state->elementContext);
         return 0;
       },
       3},
      // Reads the element whole.
      {[](uint32_t, void*, const void* info) -> uint16_t {
         auto* i = static_cast<const Oa12ElementCallbackInfo*>(info);
         ++*static_cast<int*>(i->state->elementContext);
         // Skips with the state's own tag stack, so that reader and state agree on where they are
         // when the callback returns. The status is the low 16 bits of the result, the width a
         // callback can answer with.
         return static_cast<uint16_t>(O12SkipTag(i->reader, &i->state->tagStack) & 0xFFFF);
       },
       2},
  };
  for (const Case& c : cases) {
    int calls = 0;
    Oa12SetCallback(c.callback, &calls, state.get());
    Oa12Shape shape{};
    ASSERT_EQ(ReadElement(body, "AlternateContent", &shape, state.get(), Oa12ParseAlternateContent), 0);
    EXPECT_EQ(calls, c.calls);
    Oa12DestroyShape(&shape);
  }
  // The context last set points at calls, a local of the finished loop. Clearing both keeps the
  // next read from reaching it.
  Oa12SetCallback(nullptr, nullptr, state.get());
  Oa12Shape nested{};
  EXPECT_EQ(ReadElement("<mc:AlternateContent><mc:AlternateContent/></mc:AlternateContent>", "AlternateContent",
                        &nested, state.get(), Oa12ParseAlternateContent),
            9);
}
