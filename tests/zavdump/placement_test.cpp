// Where zavdump places drawing objects: children of groups that flip and
// turn (their frame, flips and rotation composed with every group around
// them), shapes held by spreadsheet anchors (absolute position and size,
// one-cell size), and word-processing drawings (extent, anchor offsets,
// simple position), lengths beyond 32 bits held at the limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/zipbuild.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::Deck;
using zavdumptest::RunZavdump;
using zavdumptest::Section;
using zavdumptest::TempFile;

const std::string kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// EMU per twip: the fixtures' lengths are whole twips.
std::string N(int twips) { return std::to_string(static_cast<int64_t>(twips) * 635); }

std::string Xfrm(const std::string& attrs, int x, int y, int cx, int cy) {
  return "<a:xfrm" + attrs + "><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" +
         N(cy) + "\"/></a:xfrm>";
}

std::string Rect(const std::string& prefix, int id, const std::string& xfrm) {
  return "<" + prefix + ":sp><" + prefix + ":nvSpPr><" + prefix + ":cNvPr id=\"" + std::to_string(id) +
         "\" name=\"r\"/><" + prefix + ":cNvSpPr/></" + prefix + ":nvSpPr><" + prefix + ":spPr>" + xfrm +
         "<a:prstGeom prst=\"rect\"/></" + prefix + ":spPr></" + prefix + ":sp>";
}

// A group of the given frame over the child space (chX, chY, chCx, chCy),
// with its xfrm attributes (flips, rot).
std::string Group(const std::string& attrs, int x, int y, int cx, int cy, int chX, int chY, int chCx, int chCy,
                  const std::string& inner) {
  return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"90\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr><a:xfrm" + attrs + "><a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) +
         "\" cy=\"" + N(cy) + "\"/><a:chOff x=\"" + N(chX) + "\" y=\"" + N(chY) + "\"/><a:chExt cx=\"" + N(chCx) +
         "\" cy=\"" + N(chCy) + "\"/></a:xfrm></p:grpSpPr>" + inner + "</p:grpSp>";
}

std::vector<int32_t> Words(const std::string& hex) {
  std::vector<int32_t> v;
  for (size_t k = 0; k + 8 <= hex.size(); k += 8) {
    uint32_t word = 0;
    for (int b = 3; b >= 0; --b) word = word << 8 | std::stoul(hex.substr(k + static_cast<size_t>(b) * 2, 2), nullptr, 16);
    v.push_back(static_cast<int32_t>(word));
  }
  return v;
}

// What the trace shows of each shape of a part, by shape id: the frame of
// its rectangle record (left, top, right, bottom in twips) and the steps of
// its transform record (16 flip horizontally, 32 vertically, and the angle
// of a rotation, tenths of a degree counter-clockwise).
struct Placed {
  int id = -1;
  std::vector<int32_t> frame;
  std::vector<int32_t> steps;
};

std::vector<Placed> Placement(const std::vector<std::string>& section) {
  std::vector<Placed> out;
  const std::string marker = "#62 HostBeginObject code=0x005C0010 id=";
  for (const std::string& line : section) {
    if (line.rfind(marker, 0) == 0) {
      out.push_back({std::atoi(line.c_str() + marker.size()), {}, {}});
      continue;
    }
    const size_t data = line.find(" data=");
    if (out.empty() || data == std::string::npos) continue;
    const std::vector<int32_t> w = Words(line.substr(data + 6));
    if (line.rfind("#51 HostPutGraphicsRecord code=777 ", 0) == 0 && out.back().frame.empty()) {
      out.back().frame = w;
    } else if (line.rfind("#51 HostPutGraphicsRecord code=782 ", 0) == 0 && w.size() >= 7) {
      for (int32_t i = 0; i < w[5] && w.size() >= 17 + 10 * static_cast<size_t>(i); ++i) {
        const int32_t kind = w[7 + 10 * i];
        out.back().steps.push_back(kind == 2 ? w[16 + 10 * i] : kind);
      }
    }
  }
  return out;
}

void ExpectPlaced(const std::vector<Placed>& got, const std::vector<Placed>& want, const std::string& trace) {
  ASSERT_EQ(got.size(), want.size()) << trace;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("shape " + std::to_string(want[i].id));
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].frame, want[i].frame);
    EXPECT_EQ(got[i].steps, want[i].steps);
  }
}

TEST(ZavdumpPlacement, GroupsThatFlipOrTurnFlipAndTurnTheirChildren) {
  // Each group: frame (1000, 1000) 2000 x 1000 twips over a child space of
  // the same size; the child (100, 200) 300 x 100, its centre at (1250,
  // 1250) on the page before the group's own flips and rotation, which go
  // about the group's centre (2000, 1500).
  const std::string child = Rect("p", 2, Xfrm("", 100, 200, 300, 100));
  const std::string turned = Rect("p", 3, Xfrm(" rot=\"1800000\"", 100, 200, 300, 100));
  // Nested: the outer group mirrors (0, 0) 4000 x 2000; the inner one,
  // turned a quarter, halves its child space onto (1000, 500) 1000 x 500;
  // its child (0, 0) 400 x 200 is flipped vertically.
  const std::string nested =
      Group(" flipH=\"1\"", 0, 0, 4000, 2000, 0, 0, 4000, 2000,
            Group(" rot=\"5400000\"", 1000, 500, 1000, 500, 0, 0, 2000, 1000,
                  Rect("p", 5, Xfrm(" flipV=\"1\"", 0, 0, 400, 200))));
  Deck deck;
  deck.slides = {Group(" flipH=\"1\"", 1000, 1000, 2000, 1000, 0, 0, 2000, 1000, child) +
                 Group(" rot=\"5400000\"", 1000, 1000, 2000, 1000, 0, 0, 2000, 1000, child) +
                 Group(" flipV=\"1\"", 1000, 1000, 2000, 1000, 0, 0, 2000, 1000, turned) + nested +
                 Group("", 1000, 1000, 2000, 1000, 0, 0, 1000, 500, turned)};
  TempFile doc(zavtest::BuildZip(deck.Members()));
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectPlaced(Placement(Section(r.out, "ppt/slides/slide1.xml")),
               {
                   // mirrored about x = 2000: centre (2750, 1250)
                   {2, {2600, 1200, 2900, 1300}, {16}},
                   // a quarter turn clockwise about (2000, 1500): centre (2250, 750)
                   {2, {2100, 700, 2400, 800}, {2700}},
                   // mirrored about y = 1500: centre (1250, 1750); 30 degrees
                   // under one flip turn the other way: 330 clockwise
                   {3, {1100, 1700, 1400, 1800}, {32, 300}},
                   // halved and turned to centre (1700, 350), mirrored to
                   // (2300, 350); both flips, and the quarter turn under the
                   // outer flip counts backwards: 270 clockwise
                   {5, {2200, 300, 2400, 400}, {16, 32, 900}},
                   // a group that only scales keeps the child's own rotation
                   {3, {1200, 1400, 1800, 1600}, {3300}},
               },
               r.out);
}

std::string Rels(const std::vector<std::pair<std::string, std::string>>& rels) {
  std::string x = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, typeAndTarget] : rels) {
    const size_t blank = typeAndTarget.find(' ');
    x += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         typeAndTarget.substr(0, blank) + "\" Target=\"" + typeAndTarget.substr(blank + 1) + "\"/>";
  }
  return x + "</Relationships>";
}

TEST(ZavdumpPlacement, SpreadsheetAnchorsPlaceTheShapesTheyHold) {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string cell = "<xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>0</xdr:rowOff>";
  const std::string zero = Xfrm("", 0, 0, 0, 0);
  const std::string drawing =
      "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + kNsA + "\">"
      // the anchor's position and size, whatever the shape's own transform says
      "<xdr:absoluteAnchor><xdr:pos x=\"" + N(100) + "\" y=\"" + N(200) + "\"/><xdr:ext cx=\"" + N(300) +
      "\" cy=\"" + N(400) + "\"/>" + Rect("xdr", 2, zero) + "<xdr:clientData/></xdr:absoluteAnchor>"
      // the anchor's size; the cell's place is the sheet's
      "<xdr:oneCellAnchor><xdr:from>" + cell + "</xdr:from><xdr:ext cx=\"" + N(500) + "\" cy=\"" + N(600) + "\"/>" +
      Rect("xdr", 3, Xfrm("", 10, 20, 0, 0)) + "<xdr:clientData/></xdr:oneCellAnchor>"
      // cells only: the shape's own transform
      "<xdr:twoCellAnchor><xdr:from>" + cell + "</xdr:from><xdr:to>" + cell + "</xdr:to>" +
      Rect("xdr", 4, Xfrm("", 30, 40, 50, 60)) + "<xdr:clientData/></xdr:twoCellAnchor>"
      // lengths beyond 32 bits stand at the limits
      "<xdr:absoluteAnchor><xdr:pos x=\"2147483647\" y=\"-99999999999\"/><xdr:ext cx=\"99999999999\" cy=\"635\"/>" +
      Rect("xdr", 5, zero) + "<xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";
  const std::string bytes = zavtest::BuildZip({
      {"_rels/.rels", Rels({{"rId1", "officeDocument xl/workbook.xml"}})},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
      {"xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheet worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", Rels({{"rId1", "drawing ../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", drawing},
  });
  TempFile doc(bytes);
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // (2147483647 + 318) / 635 = 3381864; (-2147483648 + 318) / 635 = -3381863.
  ExpectPlaced(Placement(Section(r.out, "xl/drawings/drawing1.xml")),
               {
                   {2, {100, 200, 400, 600}, {}},
                   {3, {10, 20, 510, 620}, {}},
                   {4, {30, 40, 80, 100}, {}},
                   {5, {3381864, -3381863, 3381864 + 3381864, -3381862}, {}},
               },
               r.out);
}

TEST(ZavdumpPlacement, WordDrawingsTakeTheirExtentAndAnchorOffsets) {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
  const std::string pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
  // A picture frame whose own transform differs from the drawing's extent.
  auto graphic = [&](int id) {
    return "<a:graphic xmlns:a=\"" + kNsA + "\"><a:graphicData uri=\"" + pic + "\"><pic:pic xmlns:pic=\"" + pic +
           "\"><pic:nvPicPr><pic:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:spPr>" + Xfrm("", 0, 0, 310, 190) + "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic>";
  };
  auto extent = [&](int cx, int cy) { return "<wp:extent cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\"/>"; };
  auto position = [&](const char* axis, const char* from, const std::string& inner) {
    return std::string("<wp:position") + axis + " relativeFrom=\"" + from + "\">" + inner + "</wp:position" + axis + ">";
  };
  auto offset = [&](const std::string& v) { return "<wp:posOffset>" + v + "</wp:posOffset>"; };
  auto docPr = [&](int id) { return "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"d\"/>"; };
  auto drawing = [&](const std::string& inner) { return "<w:p><w:r><w:drawing>" + inner + "</w:drawing></w:r></w:p>"; };
  const std::string body =
      drawing("<wp:inline>" + extent(300, 200) + docPr(1) + graphic(11) + "</wp:inline>") +
      drawing("<wp:anchor simplePos=\"0\"><wp:simplePos x=\"0\" y=\"0\"/>" +
              position("H", "column", offset(N(1000))) + position("V", "paragraph", offset(N(-500))) +
              extent(400, 300) + "<wp:wrapSquare wrapText=\"bothSides\"/>" + docPr(2) + graphic(12) + "</wp:anchor>") +
      drawing("<wp:anchor simplePos=\"1\"><wp:simplePos x=\"" + N(50) + "\" y=\"" + N(60) + "\"/>" +
              position("H", "page", offset(N(9999))) + position("V", "page", offset(N(9999))) + extent(100, 100) +
              docPr(3) + graphic(13) + "</wp:anchor>") +
      drawing("<wp:anchor><wp:simplePos x=\"0\" y=\"0\"/>" + position("H", "margin", "<wp:align>center</wp:align>") +
              position("V", "page", offset(" " + N(70) + " ")) + extent(100, 100) + docPr(4) + graphic(14) +
              "</wp:anchor>") +
      drawing("<wp:anchor><wp:simplePos x=\"0\" y=\"0\"/>" + position("H", "page", offset("2147483648")) +
              position("V", "page", offset("-99999999999")) + extent(100, 100) + docPr(5) + graphic(15) +
              "</wp:anchor>");
  const std::string bytes = zavtest::BuildZip({
      {"_rels/.rels", Rels({{"rId1", "officeDocument word/document.xml"}})},
      {"word/document.xml",
       "<w:document xmlns:w=\"" + w + "\" xmlns:wp=\"" + wp + "\"><w:body>" + body + "</w:body></w:document>"},
  });
  TempFile doc(bytes);
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectPlaced(Placement(Section(r.out, "word/document.xml")),
               {
                   {1, {0, 0, 300, 200}, {}},             // in the text: the extent's size
                   // both offsets, from their edges ((-317500 + 318) / 635 = -499)
                   {2, {1000, -499, 1400, -199}, {}},
                   {3, {50, 60, 150, 160}, {}},           // the simple position wins
                   {4, {0, 70, 100, 170}, {}},            // an aligned axis needs the page
                   {5, {3381864, -3381863, 3381964, -3381763}, {}},  // held at the limits
               },
               r.out);
}

}  // namespace
