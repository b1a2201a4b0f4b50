// zavdump's drawings over small presentations built here: group children
// placed on the page through every group around them, nesting that never
// reaches the process stack, shapes with a group fill filled as their
// group is, slide numbers from the slide list, parts the
// package refuses reported with exit 1 and absent ones noted, markup
// compatibility without a Fallback, a theme that stops early named in the
// trace, parts of more shapes than their shape block first holds, a
// slide's layout from the first relationship of its type, layouts that no
// slide stands on let go of after they are sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/zipbuild.h"
#include "host_check.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::Deck;
using zavdumptest::Keep;
using zavdumptest::RunZavdump;
using zavdumptest::Section;
using zavdumptest::TempFile;

// EMU per twip: the fixtures' lengths are whole twips.
constexpr int kTwip = 635;

std::string N(int twips) { return std::to_string(twips * kTwip); }

std::string Rect(int id, int x, int y, int cx, int cy) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"r\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
         "<p:spPr><a:xfrm><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:sp>";
}

// A slide layout part holding shapes (in its shape tree, after the tree's
// own group properties), its colours those of its master.
std::string LayoutPart(const std::string& shapes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<p:sldLayout xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
         "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
         shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

// A group whose frame (x, y, cx, cy) shows its child space (chX, chY,
// chCx, chCy); lengths in twips.
std::string Group(int x, int y, int cx, int cy, int chX, int chY, int chCx, int chCy, const std::string& inner) {
  return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"90\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr><a:xfrm><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
         "\"/><a:chOff x=\"" + N(chX) + "\" y=\"" + N(chY) + "\"/><a:chExt cx=\"" + N(chCx) + "\" cy=\"" + N(chCy) +
         "\"/></a:xfrm></p:grpSpPr>" + inner + "</p:grpSp>";
}

// The frame (left, top, right, bottom in twips) that the preset record of
// each shape of a slide section carries, by shape id.
std::vector<std::pair<int, std::vector<int>>> Frames(const std::vector<std::string>& section) {
  std::vector<std::pair<int, std::vector<int>>> out;
  int id = -1;
  for (const std::string& line : section) {
    if (line.rfind("#62 HostBeginObject code=0x005C0010 id=", 0) == 0) {
      id = std::atoi(line.c_str() + std::strlen("#62 HostBeginObject code=0x005C0010 id="));
      continue;
    }
    const size_t data = line.find(" size=16 data=");
    if (id < 0 || line.rfind("#51 HostPutGraphicsRecord code=7", 0) != 0 || data == std::string::npos) continue;
    const std::string hex = line.substr(data + std::strlen(" size=16 data="));
    std::vector<int> v;
    for (int k = 0; k < 4; ++k) {
      uint32_t word = 0;
      for (int b = 3; b >= 0; --b) word = word << 8 | std::stoul(hex.substr(static_cast<size_t>(k * 8 + b * 2), 2), nullptr, 16);
      v.push_back(static_cast<int32_t>(word));
    }
    out.push_back({id, v});
    id = -1;
  }
  return out;
}

TEST(ZavdumpDrawings, GroupChildrenArePlacedThroughEveryGroupAroundThem) {
  // Group 1 doubles its children's coordinates and moves them by
  // (1000, 1000); group 2 inside it halves them again around (100, 100).
  const std::string inner = Rect(3, 100, 100, 2000, 1000);  // in group 2's child space
  Deck deck;
  deck.slides = {Rect(1, 10, 20, 30, 40) +
                 Group(1000, 1000, 4000, 2000, 0, 0, 2000, 1000,
                       Rect(2, 250, 500, 100, 100) + Group(0, 0, 1000, 500, 100, 100, 2000, 1000, inner) +
                           Rect(4, 0, 0, 10, 10)) +
                 Rect(5, 7, 8, 9, 10)};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const struct {
    int id;
    std::vector<int> frame;  // left, top, right, bottom
  } want[] = {
      {1, {10, 20, 40, 60}},          // outside any group: as written
      {2, {1500, 2000, 1700, 2200}},  // group 1: (250, 500) x 2 + (1000, 1000)
      {3, {1000, 1000, 3000, 2000}},  // group 2 then group 1: (100, 100) is group 1's (0, 0)
      {4, {1000, 1000, 1020, 1020}},  // after group 2 closed: group 1 only
      {5, {7, 8, 16, 18}},            // after both closed
  };
  const auto frames = Frames(Section(r.out, "ppt/slides/slide1.xml"));
  ASSERT_EQ(frames.size(), std::size(want)) << r.out;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].first, want[i].id);
    EXPECT_EQ(frames[i].second, want[i].frame) << "shape " << want[i].id;
  }
}

TEST(ZavdumpDrawings, DeepGroupNestingNeverReachesTheStack) {
  // 6000 nested groups (a few hundred kilobytes) around one shape: read
  // with the driver's own group stack, so neither the plain nor the
  // sanitizer build runs out of stack; the shape is still placed.
  std::string open, close;
  for (int i = 0; i < 6000; ++i) {
    open += "<p:grpSp><p:grpSpPr/>";
    close += "</p:grpSp>";
  }
  Deck deck;
  deck.slides = {open + Rect(7, 1, 2, 3, 4) + close};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto frames = Frames(Section(r.out, "ppt/slides/slide1.xml"));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].second, (std::vector<int>{1, 2, 4, 6}));
}

// A shape with the given fill and line elements (and an optional style).
std::string Filled(int id, const std::string& fill, const std::string& style = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"f\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
         "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/></a:xfrm><a:prstGeom prst=\"rect\"/>" +
         fill + "</p:spPr>" + style + "</p:sp>";
}

std::string FilledGroup(const std::string& fill, const std::string& inner) {
  return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"90\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/><a:chOff x=\"0\" y=\"0\"/>"
         "<a:chExt cx=\"635\" cy=\"635\"/></a:xfrm>" + fill + "</p:grpSpPr>" + inner + "</p:grpSp>";
}

// The brush (the hex payload of attribute 275) of each shape of a section,
// by shape id.
std::vector<std::pair<int, std::string>> Brushes(const std::vector<std::string>& section) {
  std::vector<std::pair<int, std::string>> out;
  int id = -1;
  const std::string begin = "#62 HostBeginObject code=0x005C0010 id=", brush = "#52 HostPutGraphicsAttribute code=275 size=16 data=";
  for (const std::string& line : section) {
    if (line.rfind(begin, 0) == 0) id = std::atoi(line.c_str() + begin.size());
    else if (id >= 0 && line.rfind(brush, 0) == 0) out.push_back({id, line.substr(brush.size())}), id = -1;
  }
  return out;
}

TEST(ZavdumpDrawings, AShapeWithAGroupFillIsFilledAsItsGroupIs) {
  const std::string solid1 = "<a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill>";
  const std::string solid2 = "<a:solidFill><a:srgbClr val=\"445566\"/></a:solidFill>";
  const std::string style =
      "<p:style><a:lnRef idx=\"0\"/><a:fillRef idx=\"1\"><a:srgbClr val=\"778899\"/></a:fillRef>"
      "<a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/></p:style>";
  Deck deck;
  deck.slides = {FilledGroup(solid1, Filled(1, "<a:grpFill/>") + Filled(2, "<a:grpFill/>", style) +
                                         FilledGroup("<a:grpFill/>", Filled(3, "<a:grpFill/>")) +
                                         FilledGroup(solid2, Filled(4, "<a:grpFill/>")) + Filled(5, solid2) +
                                         Filled(6, "<a:grpFill/>")) +
                 FilledGroup("", Filled(7, "<a:grpFill/>")) + Filled(8, "<a:grpFill/>")};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Brush, four little-endian words: style (0 solid, 1 none), colour
  // 0x00BBGGRR (so bytes red, green, blue), host id, transparency.
  const std::string first = "00000000112233000000000000000000", second = "00000000445566000000000000000000",
                    none = "01000000000000000000000000000000";
  const std::vector<std::pair<int, std::string>> want = {
      {1, first},   // the group's fill
      {2, first},   // the style's fill reference does not replace it
      {3, first},   // through a group that takes its own group's fill
      {4, second},  // the innermost group's
      {5, second},  // its own fill
      {6, first},   // after the inner groups closed
      {7, none},    // a group without a fill gives none
      {8, none},    // outside any group
  };
  EXPECT_EQ(Brushes(Section(r.out, "ppt/slides/slide1.xml")), want) << r.out;
}

// Slide-number fields show the number of the slide in the presentation's
// slide list, whatever order the relationships come in; on the master the
// state's initial 0.
TEST(ZavdumpDrawings, SlideNumbersFollowTheSlideList) {
  const std::string field =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"n\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"sldNum\" idx=\"12\"/></p:nvPr>"
      "</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>#</a:t></a:fld>"
      "</a:p></p:txBody></p:sp>";
  Deck deck;
  deck.slides = {field, field, field};
  deck.slideIds = {"rId7", "rId12", "rId3"};  // the walk meets them as slide2, slide3, slide1
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GOLDEN(Keep(zavdumptest::Lines(r.out), {"zavdump: slide", "#6 HostCommitCharBuffer"}),
                "tests/zavdump/golden/slide_numbers.trace",
                "Three slides, each with a slide-number field, listed slide1, slide2, slide3 with the\n"
                "relationship ids rId7, rId12, rId3: the walk reaches them in Id order (slide2,\n"
                "slide3, slide1) and each field shows the slide's place in the slide list;\n"
                "the master's field shows 0.");
}

// A placeholder's idx is an unsigned integer: a slide placeholder written
// idx="01" (or with a '+' or blanks) stands on the layout placeholder
// idx="1" as one written idx="1" does; an idx that names no placeholder
// inherits nothing.
TEST(ZavdumpDrawings, PlaceholderIdxMatchesByItsNumber) {
  const std::string layout = LayoutPart(
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
      "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + N(100) + "\" y=\"" + N(200) + "\"/><a:ext cx=\"" +
      N(3000) + "\" cy=\"" + N(400) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:sp>");
  auto frames = [&](const std::string& idx) {
    Deck deck;
    deck.slides = {"<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"s\"/><p:cNvSpPr/><p:nvPr><p:ph idx=\"" + idx +
                   "\"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>"};
    deck.omit = {"ppt/slideLayouts/slideLayout1.xml"};
    deck.extra = {{"ppt/slideLayouts/slideLayout1.xml", layout}};
    TempFile doc(zavtest::BuildZip(deck.Members()));
    const auto r = RunZavdump({doc.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Frames(Section(r.out, "ppt/slides/slide1.xml"));
  };
  const auto want = frames("1");
  ASSERT_EQ(want.size(), 1u);
  EXPECT_EQ(want[0].second, (std::vector<int>{100, 200, 3100, 600})) << "the layout's frame";
  const struct {
    const char* idx;
    bool same;
  } cases[] = {{"01", true}, {"0001", true}, {"+1", true}, {" 1", true}, {"1 ", true},
               {"\t01\n", true}, {"2", false}, {"1x", false}, {"-1", false}, {"+", false}};
  for (const auto& c : cases) {
    if (c.same) EXPECT_EQ(frames(c.idx), want) << '"' << c.idx << '"';
    else EXPECT_NE(frames(c.idx), want) << '"' << c.idx << '"';
  }
}

// A layout's placeholder stands on the master's of its type: layouts and
// masters number their placeholders each on their own, so a layout's body
// idx 12 is not the master's slide number idx 12, and a content placeholder
// (no type, or a kind of content) stands on the master's body. The deck's
// master holds a title, a body idx 1 and a slide number idx 12.
TEST(ZavdumpDrawings, LayoutPlaceholdersStandOnTheMastersOfTheirType) {
  auto ph = [](int id, const std::string& attrs) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"l\"/><p:cNvSpPr/><p:nvPr><p:ph " +
           attrs + "/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>";
  };
  const std::string layout = LayoutPart(
      ph(21, "type=\"body\" idx=\"12\"") + ph(22, "idx=\"7\"") + ph(23, "type=\"pic\" idx=\"30\"") +
      ph(24, "type=\"sldNum\" idx=\"1\"") + ph(25, "type=\"ctrTitle\" idx=\"12\""));
  Deck deck;
  // The slide's idx 12 names the layout's body idx 12 (and through it the
  // master's body), whatever the master's idx 12 is.
  deck.slides = {ph(5, "idx=\"12\"")};
  deck.omit = {"ppt/slideLayouts/slideLayout1.xml"};
  deck.extra = {{"ppt/slideLayouts/slideLayout1.xml", layout}};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Master frames in twips: title (1000, 1000)-(11000, 2000), body
  // (1000, 3000)-(11000, 8000), slide number (10000, 9000)-(12000, 10000).
  const std::vector<int> title{1000, 1000, 11000, 2000}, body{1000, 3000, 11000, 8000},
      number{10000, 9000, 12000, 10000};
  const auto frames = Frames(Section(r.out, "ppt/slideLayouts/slideLayout1.xml"));
  const std::vector<std::pair<int, std::vector<int>>> want{
      {21, body}, {22, body}, {23, body}, {24, number}, {25, title}};
  EXPECT_EQ(frames, want);
  const auto slide = Frames(Section(r.out, "ppt/slides/slide1.xml"));
  EXPECT_EQ(slide, (std::vector<std::pair<int, std::vector<int>>>{{5, body}}));
}

// A slide's placeholder that its layout lacks stands on the master's
// placeholder of its type: its frame and geometry come from there, as its
// text styles do (the deck's layout has no placeholders at all).
TEST(ZavdumpDrawings, APlaceholderItsLayoutLacksStandsOnTheMasters) {
  auto ph = [](int id, const std::string& attrs) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr><p:ph " +
           attrs + "/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>";
  };
  Deck deck;
  deck.slides = {ph(5, "type=\"title\"") + ph(6, "idx=\"40\"") + ph(7, "type=\"sldNum\" idx=\"1\"") +
                 ph(8, "type=\"ftr\" idx=\"3\"")};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The master has no footer: that placeholder has nothing to stand on.
  const std::vector<std::pair<int, std::vector<int>>> want{
      {5, {1000, 1000, 11000, 2000}}, {6, {1000, 3000, 11000, 8000}}, {7, {10000, 9000, 12000, 10000}}};
  EXPECT_EQ(Frames(Section(r.out, "ppt/slides/slide1.xml")), want);
}

// Overwrites the last byte of a member's name in its local header, so that
// the header disagrees with the central directory.
// A slide's layout is the target of the first relationship of the layout
// type in the slide's table (by Id), whatever the relationships before or
// after it: when that one is external, has no target or names a member that
// is not there, the slide has no layout (and so no master to stand on); the
// layout is found as well when the slide reaches it first (the master's
// table does not name it) and when the entry shares its Id with another.
// The slide's title placeholder takes the master's title frame only through
// its layout.
TEST(ZavdumpDrawings, ASlidesLayoutIsTheFirstRelationshipOfItsType) {
  const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  auto rel = [&](const std::string& id, const std::string& type, const std::string& target,
                 const std::string& mode = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"" +
           (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
  };
  auto rels = [](const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           items + "</Relationships>";
  };
  const std::string layout = rel("rId7", "slideLayout", "../slideLayouts/slideLayout1.xml");
  const struct {
    const char* what;
    std::string slideRels;
    bool masterNamesLayout;
    bool inherits;
  } cases[] = {
      {"the only one", layout, true, true},
      {"after another type", rel("rId1", "image", "../media/none.png") + layout, true, true},
      {"reached first from the slide", layout, false, true},
      {"sharing its Id", rel("rId7", "image", "../media/none.png") + layout, true, true},
      {"after a missing one", rel("rId1", "slideLayout", "../slideLayouts/none.xml") + layout, true, false},
      {"after an external one", rel("rId1", "slideLayout", "http://example.com/l.xml", "External") + layout, true,
       false},
      {"after an empty one", rel("rId1", "slideLayout", "") + layout, true, false},
  };
  const std::vector<int> title{1000, 1000, 11000, 2000};
  for (const auto& c : cases) {
    Deck deck;
    deck.slides = {"<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"s\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\"/>"
                   "</p:nvPr></p:nvSpPr><p:spPr/></p:sp>"};
    deck.omit = {"ppt/slides/_rels/slide1.xml.rels"};
    deck.extra = {{"ppt/slides/_rels/slide1.xml.rels", rels(c.slideRels)}};
    if (!c.masterNamesLayout) {
      deck.omit.push_back("ppt/slideMasters/_rels/slideMaster1.xml.rels");
      deck.extra.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels", rels(rel("rId2", "theme", "../theme/theme1.xml"))});
    }
    TempFile doc(zavtest::BuildZip(deck.Members()));
    const auto r = RunZavdump({doc.path()});
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    const auto frames = Frames(Section(r.out, "ppt/slides/slide1.xml"));
    if (c.inherits) {
      EXPECT_EQ(frames, (std::vector<std::pair<int, std::vector<int>>>{{5, title}})) << c.what;
    } else {
      EXPECT_TRUE(frames.empty() || frames[0].second != title) << c.what;
    }
    EXPECT_FALSE(Section(r.out, "ppt/slideLayouts/slideLayout1.xml").empty()) << c.what << ": the layout is read";
  }
}

// Layouts that no slide stands on are sent whole and then let go of, their
// shape block going on to the next part read; the layouts the slides stand
// on (through the first layout relationship of each slide, or as the master
// of another layout) keep their placeholders for them. Four layouts, each
// with a title placeholder of its own frame and a rectangle; the master
// names them in order. The slides' titles take their frames from the right
// layout whichever layouts were let go of before it, also when the walk
// cannot tell a slide's layout (its relationship shares its Id with
// another) and when a layout's master relationship names another layout.
TEST(ZavdumpDrawings, LayoutsNoSlideStandsOnAreSentAndLetGo) {
  const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  auto rel = [&](const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
  };
  auto rels = [](const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           items + "</Relationships>";
  };
  auto title = [](int id, const std::string& xfrm) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"t\"/><p:cNvSpPr/><p:nvPr>"
           "<p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr>" + xfrm + "</p:spPr></p:sp>";
  };
  auto xfrm = [](int x, int y, int cx, int cy) {
    return "<a:xfrm><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
  };
  auto layoutName = [](int k) { return "ppt/slideLayouts/slideLayout" + std::to_string(k) + ".xml"; };
  auto layoutTarget = [](int k) { return "../slideLayouts/slideLayout" + std::to_string(k) + ".xml"; };
  // Layout k: its title at (100 k, 200 k) 300 x 400, a rectangle beside it.
  auto titleFrame = [](int k) { return std::vector<int>{100 * k, 200 * k, 100 * k + 300, 200 * k + 400}; };
  auto layoutFrames = [&](int k) {
    return std::vector<std::pair<int, std::vector<int>>>{{10 * k, titleFrame(k)},
                                                          {10 * k + 1, {k, k, k + 50, k + 60}}};
  };
  const std::string master = "../slideMasters/slideMaster1.xml";
  const std::string image = rel("rId7", "image", "../media/none.png");
  const struct {
    const char* what;
    std::vector<std::string> slideRels;  // of slides 1, 2, ...
    std::vector<int> slideLayouts;       // the layout whose title each slide's title takes
    int layoutOfLayout2;                 // the layout that layout 2 names as its master (0: the master)
  } cases[] = {
      {"the last layout only", {rel("rId1", "slideLayout", layoutTarget(4))}, {4}, 0},
      {"the first and the last",
       {rel("rId1", "slideLayout", layoutTarget(1)), rel("rId1", "slideLayout", layoutTarget(4))},
       {1, 4},
       0},
      {"one the walk cannot tell",
       {image + rel("rId7", "slideLayout", layoutTarget(3)), rel("rId1", "slideLayout", layoutTarget(2))},
       {3, 2},
       0},
      // Layout 2 has no title of its own: its slide's title stands on layout 1's.
      {"a layout as another's master", {rel("rId1", "slideLayout", layoutTarget(2))}, {1}, 1},
  };
  for (const auto& c : cases) {
    Deck deck;
    deck.slides.assign(c.slideRels.size(), title(5, ""));
    deck.omit = {"ppt/slideMasters/_rels/slideMaster1.xml.rels", layoutName(1),
                 "ppt/slideLayouts/_rels/slideLayout1.xml.rels"};
    std::string masterRels = rel("rId20", "theme", "../theme/theme1.xml");
    for (int k = 1; k <= 4; ++k) {
      masterRels += rel("rId" + std::to_string(k), "slideLayout", layoutTarget(k));
      const bool untitled = k == 2 && c.layoutOfLayout2 != 0;
      const std::string shapes = (untitled ? "" : title(10 * k, xfrm(100 * k, 200 * k, 300, 400))) +
                                 Rect(10 * k + 1, k, k, 50, 60);
      deck.extra.push_back({layoutName(k), LayoutPart(shapes)});
      const std::string masterOf = k == 2 && c.layoutOfLayout2 != 0 ? layoutTarget(c.layoutOfLayout2) : master;
      deck.extra.push_back({"ppt/slideLayouts/_rels/slideLayout" + std::to_string(k) + ".xml.rels",
                            rels(rel("rId1", "slideMaster", masterOf))});
    }
    deck.extra.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels", rels(masterRels)});
    for (size_t i = 0; i < c.slideRels.size(); ++i) {
      const std::string n = "ppt/slides/_rels/slide" + std::to_string(i + 1) + ".xml.rels";
      deck.omit.push_back(n);
      deck.extra.push_back({n, rels(c.slideRels[i])});
    }
    TempFile doc(zavtest::BuildZip(deck.Members()));
    const auto r = RunZavdump({doc.path()});
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    for (int k = 1; k <= 4; ++k) {
      auto want = layoutFrames(k);
      if (k == 2 && c.layoutOfLayout2 != 0) want.erase(want.begin());  // the rectangle only
      EXPECT_EQ(Frames(Section(r.out, layoutName(k))), want) << c.what << ": layout " << k;
    }
    for (size_t i = 0; i < c.slideLayouts.size(); ++i) {
      const auto frames = Frames(Section(r.out, "ppt/slides/slide" + std::to_string(i + 1) + ".xml"));
      EXPECT_EQ(frames, (std::vector<std::pair<int, std::vector<int>>>{{5, titleFrame(c.slideLayouts[i])}}))
          << c.what << ": slide " << i + 1;
    }
  }
}

void BreakLocalName(std::string* zip, const zavtest::ZipBuilder& z, const std::string& name) {
  const int64_t data = z.DataOffset(name);
  ASSERT_GT(data, 0);
  (*zip)[static_cast<size_t>(data) - 1] = '_';
}

TEST(ZavdumpDrawings, RefusedPartsFailTheRunAbsentOnesAreNotes) {
  const std::string shape = Rect(2, 1, 1, 1, 1);
  struct Case {
    const char* name;
    bool refuse;  // slide2's local header disagrees with the directory
    bool absent;  // slide3 is named but not in the package
    int exitCode;
  } cases[] = {
      {"refusedAndAbsent", true, true, 1},
      {"absentOnly", false, true, 0},
  };
  for (const Case& c : cases) {
    Deck deck;
    deck.slides = {shape, shape, shape};
    if (c.absent) deck.omit = {"ppt/slides/slide3.xml"};
    zavtest::ZipBuilder z;
    for (const auto& m : deck.Members()) z.Add(m.first, m.second);
    std::string zip = z.Finish();
    if (c.refuse) BreakLocalName(&zip, z, "ppt/slides/slide2.xml");
    TempFile doc(zip);
    const auto r = RunZavdump({doc.path()});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    // What could be read is read.
    EXPECT_NE(r.out.find("zavdump: slide ppt/slides/slide1.xml: 1 shapes"), std::string::npos) << c.name;
    const bool refusedShown = r.out.find("zavdump: slide ppt/slides/slide2.xml (from ppt/presentation.xml): refused, not read (status 0x") != std::string::npos;
    EXPECT_EQ(refusedShown, c.refuse) << c.name << "\n" << r.out;
    EXPECT_EQ(r.err.find("slides/slide2.xml") != std::string::npos, c.refuse) << c.name << "\n" << r.err;
    EXPECT_NE(r.out.find("zavdump: slide ppt/slides/slide3.xml (from ppt/presentation.xml): absent (status 0xFFFA)"),
              std::string::npos)
        << c.name << "\n" << r.out;
    EXPECT_EQ(r.err.find("slide3"), std::string::npos) << c.name << ": an absent part is no failure";
  }
}

}  // namespace

namespace {

std::string Pic(int id, const std::string& blip, const std::string& descr) {
  return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id) +
         "\" descr=\"" + descr + "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>" + blip +
         "<a:srcRect l=\"10000\" r=\"10000\"/><a:stretch/></p:blipFill><p:spPr><a:xfrm><a:off x=\"" + N(100) +
         "\" y=\"" + N(200) + "\"/><a:ext cx=\"" + N(1000) + "\" cy=\"" + N(500) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
}

}  // namespace

TEST(ZavdumpDrawings, PicturesGoOutWithTheirContent) {
  const std::string image(777, '\x5A');
  const std::string frame =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635\" cy=\"635\"/></p:xfrm>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
      "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId9\"/>"
      "</a:graphicData></a:graphic></p:graphicFrame>";
  Deck deck;
  deck.slides = {Pic(4, "<a:blip r:embed=\"rId5\"><a:grayscl/></a:blip>", "Stored") +
                 Pic(5, "<a:blip r:link=\"rId6\"/>", "Linked") + frame};
  deck.omit = {"ppt/slides/_rels/slide1.xml.rels"};
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  deck.extra = {
      {"ppt/slides/_rels/slide1.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
       "<Relationship Id=\"rId5\" Type=\"" + rel + "image\" Target=\"../media/image1.png\"/>"
       "<Relationship Id=\"rId6\" Type=\"" + rel + "image\" Target=\"http://example.com/a.png#frag\" "
       "TargetMode=\"External\"/></Relationships>"}};
  zavtest::ZipBuilder z;
  for (const auto& [name, bytes] : deck.Members()) z.Add(name, bytes);
  z.Add("ppt/media/image1.png", image, zavtest::ZipBuilder::kStored);
  TempFile doc(z.Finish());
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> slide = Section(r.out, "ppt/slides/slide1.xml");
  // The embedded picture's byte range is the member's data in the archive.
  const std::string range = "HostSetReferenceProperty property=8 value=" +
                            std::to_string(z.DataOffset("ppt/media/image1.png")) + " value2=777";
  size_t ranges = 0;
  for (const std::string& line : slide) ranges += line.find(range) != std::string::npos;
  EXPECT_EQ(ranges, 1u) << r.out;
  EXPECT_GOLDEN(Keep(slide, {"zavdump:", "#111 ", "#146 ", "#147 ", "#64 ", "#58 ", "#89 ", "#62 HostBeginObject code=0xA0",
                             "#52 HostPutGraphicsAttribute code=372"}),
                "tests/zavdump/golden/pictures.trace",
                "A slide with an embedded picture (greyscale, cropped 10% left and right: full width\n"
                "1250, crops 125), a linked picture with an anchor, and a diagram frame with no\n"
                "drawing, of which nothing is sent: references, strings, picture objects and\n"
                "placements.");
}

// A slide's shapes are read into records that a slide read before may have
// used: whatever that slide held (fills, lines, links, text with list
// styles, pictures, a shape cut short by an error), the next slide goes out
// exactly as it does after a slide of plain rectangles.
TEST(ZavdumpDrawings, ASlideGoesOutTheSameWhateverSlideCameBefore) {
  const std::string rich =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"11\" name=\"rich\" descr=\"d\"><a:hlinkClick r:id=\"rId9\"/></p:cNvPr>"
      "<p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"" + N(50) + "\" y=\"" + N(60) + "\"/><a:ext cx=\"" +
      N(700) + "\" cy=\"" + N(800) + "\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" "
      "fmla=\"val 30000\"/></a:avLst></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
      "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill><a:ln w=\"25400\">"
      "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></p:spPr>"
      "<p:txBody><a:bodyPr lIns=\"1\" tIns=\"2\" wrap=\"none\"/><a:lstStyle><a:lvl1pPr algn=\"r\" marL=\"100\">"
      "<a:tabLst><a:tab pos=\"914400\" algn=\"l\"/></a:tabLst><a:buChar char=\"-\"/><a:defRPr sz=\"2400\" b=\"1\">"
      "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle>"
      "<a:p><a:pPr lvl=\"1\"/><a:r><a:rPr lang=\"en\" i=\"1\"><a:solidFill><a:srgbClr val=\"654321\"/></a:solidFill>"
      "<a:hlinkClick r:id=\"rId9\"/></a:rPr><a:t>text\ttab</a:t></a:r><a:br/><a:fld id=\"{2}\" type=\"slidenum\">"
      "<a:t>#</a:t></a:fld><a:endParaRPr sz=\"1000\"/></a:p></p:txBody></p:sp>";
  const std::string pic =
      "<p:pic><p:nvPicPr><p:cNvPr id=\"12\" name=\"p\" descr=\"picture\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
      "<p:blipFill><a:blip r:embed=\"rId8\"/><a:srcRect l=\"5000\"/><a:stretch/></p:blipFill><p:spPr/></p:pic>";
  // The part ends here, inside the shape.
  static constexpr char kCut[] = "<!--cut-->";
  const std::string cutShort = rich + "<p:sp><p:nvSpPr><p:cNvPr id=\"13\" name=\"cut\"/><p:cNvSpPr/><p:nvPr/>"
                               "</p:nvSpPr><p:spPr><a:xfrm rot=\"60000\" flipV=\"1\"><a:off x=\"1\" y=\"1\"/><a:ext cx=\"1\" "
                               "cy=\"1\"/></a:xfrm><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill></p:spPr>"
                               "<p:txBody><a:bodyPr/><a:p><a:r><a:t>x" + std::string(kCut);
  const std::string plain = Rect(2, 1, 2, 3, 4) + Rect(3, 5, 6, 7, 8) + Rect(4, 9, 10, 11, 12);
  // The slide after the one given, which itself follows a slide of many
  // shapes (so that even the given slide reads into used records).
  auto next = [&](const std::string& before) {
    Deck deck;
    deck.slides = {plain + plain + plain, before, plain};
    auto members = deck.Members();
    for (auto& m : members) {
      const size_t cut = m.second.find(kCut);
      if (cut != std::string::npos) m.second.resize(cut);
    }
    TempFile doc(zavtest::BuildZip(members));
    return Section(RunZavdump({doc.path()}).out, "ppt/slides/slide3.xml");
  };
  const std::vector<std::string> want = next(plain);
  ASSERT_FALSE(want.empty());
  const struct {
    const char* what;
    std::string before;
  } cases[] = {
      {"shapes owning blocks", rich + pic + rich + rich + pic},
      {"a shape cut short by an error", cutShort},
      {"more shapes than the next slide", rich + plain + pic + plain},
  };
  for (const auto& c : cases) EXPECT_EQ(next(c.before), want) << c.what;
}

// Parts of more shapes than their shape block first has room for: the block
// grows with every record read so far in it, whether the part keeps its
// block (a layout) or hands it on to the next part (slides, the second of
// which reads past the room the first one left zeroed).
TEST(ZavdumpDrawings, PartsOfManyShapesKeepEveryShape) {
  auto rects = [](int first, int count) {
    std::string xml;
    std::vector<std::pair<int, std::vector<int>>> frames;
    for (int i = 0; i < count; ++i) {
      const int id = first + i, x = 10 + i, y = 20 + 2 * i;
      xml += Rect(id, x, y, 30, 40);
      frames.push_back({id, {x, y, x + 30, y + 40}});
    }
    return std::make_pair(xml, frames);
  };
  const auto layoutShapes = rects(300, 40);
  const std::string layout = LayoutPart(layoutShapes.first);
  const auto few = rects(2, 3), many = rects(100, 140), more = rects(400, 150);
  Deck deck;
  deck.slides = {few.first, many.first, more.first};
  deck.omit = {"ppt/slideLayouts/slideLayout1.xml"};
  deck.extra = {{"ppt/slideLayouts/slideLayout1.xml", layout}};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const struct {
    const char* part;
    const std::vector<std::pair<int, std::vector<int>>>& want;
  } cases[] = {
      {"ppt/slideLayouts/slideLayout1.xml", layoutShapes.second},
      {"ppt/slides/slide1.xml", few.second},
      {"ppt/slides/slide2.xml", many.second},
      {"ppt/slides/slide3.xml", more.second},
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(Section(r.out, c.part)), c.want) << c.part;
}

// Markup compatibility in a shape tree: the Fallback is read and the Choice
// passed over; an AlternateContent without a Fallback (a producer writing a
// shape for newer readers only, math in its text) has its first Choice read,
// so that its shapes are not lost. Nesting is bounded: an AlternateContent
// deeper than eight of them passes its Choice over.
TEST(ZavdumpDrawings, AlternateContentWithoutFallbackReadsItsFirstChoice) {
  const std::string ac = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";
  const std::string choice = "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">";
  auto ids = [](const std::string& slide) {
    Deck deck;
    deck.slides = {slide};
    TempFile doc(zavtest::BuildZip(deck.Members()));
    const auto r = RunZavdump({doc.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> out;
    for (const auto& f : Frames(Section(r.out, "ppt/slides/slide1.xml"))) out.push_back(f.first);
    return out;
  };
  auto nest = [&](int levels, const std::string& inner) {
    std::string s = inner;
    for (int i = 0; i < levels; ++i) s = ac + choice + s + "</mc:Choice></mc:AlternateContent>";
    return s;
  };
  const std::string r2 = Rect(2, 1, 1, 1, 1), r3 = Rect(3, 1, 1, 1, 1), r4 = Rect(4, 1, 1, 1, 1);
  const struct {
    const char* what;
    std::string slide;
    std::vector<int> want;
  } cases[] = {
      {"choice and fallback", ac + choice + r2 + "</mc:Choice><mc:Fallback>" + r3 + "</mc:Fallback></mc:AlternateContent>", {3}},
      {"choice alone", ac + choice + r2 + "</mc:Choice></mc:AlternateContent>", {2}},
      {"two choices", ac + choice + r2 + "</mc:Choice>" + choice + r4 + "</mc:Choice></mc:AlternateContent>" + r3, {2, 3}},
      {"empty fallback", ac + choice + r2 + "</mc:Choice><mc:Fallback/></mc:AlternateContent>", {}},
      {"fallback inside the choice only", ac + choice + r2 + "<mc:Fallback/></mc:Choice></mc:AlternateContent>", {2}},
      {"choice of a group", ac + choice + Group(0, 0, 10, 10, 0, 0, 10, 10, r4) + "</mc:Choice></mc:AlternateContent>", {4}},
      {"nested, both without fallback", nest(2, r2) + r3, {2, 3}},
      {"nested in a choice with a fallback",
       ac + choice + nest(1, r2) + "</mc:Choice><mc:Fallback>" + nest(1, r4) + "</mc:Fallback></mc:AlternateContent>", {4}},
      {"eight deep", nest(8, r2), {2}},
      {"nine deep", nest(9, r2) + r3, {3}},
      {"eight thousand deep", nest(8000, r2) + r3, {3}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.slide), c.want) << c.what;
}

// A theme part that stops early (the reader's status is not 0) is named in
// the trace, as table styles are; the slides are read and the run succeeds.
// The text of a member of deck ("" when it has none).
std::string MemberOf(const Deck& deck, const std::string& name) {
  for (const auto& m : deck.Members())
    if (m.first == name) return m.second;
  return "";
}

// zavdump over a deck of one slide holding one shape, with one member
// given as text instead of its own; the slide must go out whole.
zavdumptest::Outcome RunWithMember(const std::string& name, const std::string& text) {
  Deck deck;
  deck.slides = {Rect(2, 1, 1, 1, 1)};
  deck.omit = {name};
  deck.extra = {{name, text}};
  zavtest::ZipBuilder z;
  for (const auto& m : deck.Members()) z.Add(m.first, m.second);
  TempFile doc(z.Finish());
  auto r = RunZavdump({doc.path()});
  EXPECT_NE(r.out.find("zavdump: slide ppt/slides/slide1.xml: 1 shapes"), std::string::npos) << name;
  return r;
}

TEST(ZavdumpDrawings, AThemeThatStopsEarlyIsNamed) {
  Deck whole;
  whole.slides = {Rect(2, 1, 1, 1, 1)};
  const std::string theme = MemberOf(whole, "ppt/theme/theme1.xml");
  ASSERT_FALSE(theme.empty());
  const size_t fontScheme = theme.find("<a:fontScheme");
  ASSERT_NE(fontScheme, std::string::npos);
  struct Case {
    const char* name;
    std::string theme;
    bool named;
  } cases[] = {
      {"whole", theme, false},
      {"cutInsideTheFontScheme", theme.substr(0, fontScheme + 20), true},
      {"rootOnly", theme.substr(0, theme.find("<a:themeElements")), true},
  };
  for (const Case& c : cases) {
    const auto r = RunWithMember("ppt/theme/theme1.xml", c.theme);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
    const bool named = r.out.find("zavdump: theme ppt/theme/theme1.xml: status 0x") != std::string::npos;
    EXPECT_EQ(named, c.named) << c.name << "\n" << r.out;
  }
}

// The presentation part is read for its slide list before the drawing
// parts; among them it is read again only when it holds shapes, which then
// go out as any part's do.
TEST(ZavdumpDrawings, AShapeInThePresentationPartGoesOut) {
  Deck plain;
  plain.slides = {Rect(2, 1, 1, 1, 1)};
  const std::string presentation = MemberOf(plain, "ppt/presentation.xml");
  const size_t size = presentation.find("<p:sldSz");
  ASSERT_NE(size, std::string::npos);
  struct Case {
    const char* name;
    std::string presentation;
    const char* line;  // the presentation part's line in the trace, or null
  } cases[] = {
      {"noShape", presentation, nullptr},
      {"oneShape", presentation.substr(0, size) + Rect(7, 2, 2, 3, 3) + presentation.substr(size),
       "zavdump: part ppt/presentation.xml: 1 shapes"},
  };
  for (const Case& c : cases) {
    const auto r = RunWithMember("ppt/presentation.xml", c.presentation);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
    const bool named = r.out.find("zavdump: part ppt/presentation.xml") != std::string::npos;
    EXPECT_EQ(named, c.line != nullptr) << c.name << "\n" << r.out;
    if (c.line) {
      EXPECT_NE(r.out.find(c.line), std::string::npos) << c.name << "\n" << r.out;
    }
  }
}
