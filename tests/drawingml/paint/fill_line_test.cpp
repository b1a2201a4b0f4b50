// Fills and lines: the readers' rules and edge cases, pictures against a
// real package part, and copy / inherit / destroy round-trips that free
// every block once (run under the sanitizers in the ASan build).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/zipbuild.h"
#include "paint_fixture.h"
#include "pkg.h"

namespace {

using painttest::HeapBalance;
using painttest::ReadElement;
using painttest::Reader;
using painttest::State;

// Short XML snippets go through the fill and line readers, and the resulting structs are compared
// field by field. The three cast helpers give typed access to a fill's block, whose real type
// depends on the fill's kind, so the kind has to be known before one is used. Tests often reuse
// one Oa12Fill or Oa12Line for several reads, relying on a reader to free the block that is
// already there, and destroy it at the end. A HeapBalance declared ahead of the State watches over
// the blocks. Status 9 is what the readers return for malformed nesting.
const Oa12GradientBlock* Grad(const Oa12Fill& f) {
  return static_cast<const Oa12GradientBlock*>(f.block);
}
const Oa12PatternBlock* Patt(const Oa12Fill& f) {
  return static_cast<const Oa12PatternBlock*>(f.block);
}
const Oa12PictureBlock* Pic(const Oa12Fill& f) {
  return static_cast<const Oa12PictureBlock*>(f.block);
}

// Covers how path and lin combine, how angles are brought into range, how stop positions are
// clamped, and which nestings fail.
TEST(PaintFill, GradientRules) {
  HeapBalance balance;
  State state;
  // A known path beats a later lin, while an unknown one such as star leaves lin in force. Angles
  // from 0 to 21600000, a full turn, stay as they are; larger ones are reduced, and negative ones
  // become their remainder plus a full turn, so -21600000 gives 21600000. The huge negative value
  // is first limited to -2147483648, whose remainder -9083648 plus 21600000 is 12516352.
  struct {
    const char* xml;
    uint32_t path;
    int32_t angle;
    int stops;
  } cases[] = {
      {"<a:gradFill><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"-5\" r=\"50000\" "
       "b=\"50000\"/></a:path><a:lin ang=\"5400000\"/></a:gradFill>", kOa12GradPathCircle, 0, 0},
      {"<a:gradFill><a:lin ang=\"-5400000\"/></a:gradFill>", kOa12GradPathLinear, 16200000, 0},
      {"<a:gradFill><a:lin ang=\"21600000\"/></a:gradFill>", kOa12GradPathLinear, 21600000, 0},
      {"<a:gradFill><a:lin ang=\"27000000\"/></a:gradFill>", kOa12GradPathLinear, 5400000, 0},
      {"<a:gradFill><a:lin ang=\"-21600000\"/></a:gradFill>", kOa12GradPathLinear, 21600000, 0},
      {"<a:gradFill><a:lin ang=\"-99999999999\"/></a:gradFill>", kOa12GradPathLinear, 12516352, 0},
      {"<a:gradFill><a:path path=\"shape\"/></a:gradFill>", kOa12GradPathRect, 0, 0},
      {"<a:gradFill><a:path path=\"star\"/><a:lin ang=\"60000\"/></a:gradFill>",
       kOa12GradPathLinear, 60000, 0},
      {"<a:gradFill>\n <a:gsLst> <a:gs pos=\"200000\"> <a:srgbClr val=\"FF0000\"/> <a:extLst/> </a:gs>"
       " <a:gs pos=\"-3\"><a:srgbClr val=\"00FF00\"/></a:gs> <a:unknown/> </a:gsLst>\n"
       " <a:tileRect/> <a:extLst><a:ext uri=\"u\"/></a:extLst></a:gradFill>", 0, 0, 2},
  };
  for (const auto& c : cases) {
    Oa12Fill fill{};
    ASSERT_EQ(ReadElement(c.xml, "gradFill", &fill, state.get(), Oa12ParseGRADFILL), 0) << c.xml;
    EXPECT_EQ(fill.kind, kOa12FillGradient);
    ASSERT_NE(fill.block, nullptr);
    EXPECT_EQ(Grad(fill)->path, c.path) << c.xml;
    EXPECT_EQ(Grad(fill)->angle, c.angle) << c.xml;
    EXPECT_EQ(Grad(fill)->stops.count, c.stops) << c.xml;
    Oa12DestroyFill(&fill);
  }
  Oa12Fill fill{};
  // The rows are picked by position, 0 for the fillToRect and 8 for the stop list, so a row
  // inserted before them shifts these indexes.
  ASSERT_EQ(ReadElement(cases[0].xml, "gradFill", &fill, state.get(), Oa12ParseGRADFILL), 0);
  EXPECT_EQ(Grad(fill)->fillToRect[0], 50000);
  // Rectangle edges are stored in the order l, t, r, b and may be negative; -5 is not clamped.
  EXPECT_EQ(Grad(fill)->fillToRect[1], -5);
  Oa12DestroyFill(&fill);
  ASSERT_EQ(ReadElement(cases[8].xml, "gradFill", &fill, state.get(), Oa12ParseGRADFILL), 0);
  // Positions are clamped to 0..100000, so 200000 becomes 100000 and -3 becomes 0. The stops stay
  // in document order and are not sorted by position.
  EXPECT_EQ(OA12_LIST_AT(&Grad(fill)->stops, Oa12GradientStop, 0)->position, 100000);
  EXPECT_EQ(OA12_LIST_AT(&Grad(fill)->stops, Oa12GradientStop, 1)->position, 0);
  EXPECT_EQ(OA12_LIST_AT(&Grad(fill)->stops, Oa12GradientStop, 1)->color.value, 0x00FF00u);
  Oa12DestroyFill(&fill);
  // A gradient keeps its first 64 stops; the later ones are still read (a
  // nested gs among them fails the fill) and what follows the list is read.
  for (int nested : {0, 1}) {
    std::string xml = "<a:gradFill><a:gsLst>";
    // Stop i has position i and a colour whose blue byte is i, so each kept stop can be
    // recognised. The nested gs sits in stop 80, well past the 64 that are kept.
    for (int i = 0; i < 100; ++i) {
      char colour[8];
      std::snprintf(colour, sizeof colour, "%06X", i);
      xml += "<a:gs pos=\"" + std::to_string(i) + "\"><a:srgbClr val=\"" + colour + "\"/>" +
             (nested && i == 80 ? "<a:gs/>" : "") + "</a:gs>";
    }
    xml += "</a:gsLst><a:lin ang=\"60000\"/></a:gradFill>";
    Oa12Fill f{};
    const uint16_t s = ReadElement(xml.c_str(), "gradFill", &f, state.get(), Oa12ParseGRADFILL);
    if (nested) {
      EXPECT_EQ(s, 9) << "a nested gs after the kept stops";
    } else {
      ASSERT_EQ(s, 0);
      EXPECT_EQ(Grad(f)->stops.count, 64);
      // The count check above is not fatal, so the second bound keeps the loop from reading past a
      // shorter list.
      for (int32_t i = 0; i < 64 && i < Grad(f)->stops.count; ++i) {
        EXPECT_EQ(OA12_LIST_AT(&Grad(f)->stops, Oa12GradientStop, i)->position, i);
        // Blue is the third byte of the stored colour: stop 63 is written 00003F and read as
        // 0x3F0000.
        EXPECT_EQ(OA12_LIST_AT(&Grad(f)->stops, Oa12GradientStop, i)->color.value, static_cast<uint32_t>(i) << 16);
      }
      EXPECT_EQ(Grad(f)->angle, 60000) << "the list's end is found";
    }
    // Runs after the failing read too, since a failed fill may already hold a block.
    Oa12DestroyFill(&f);
  }
  // Each snippet nests an element directly or indirectly inside another of the same name, which
  // the reader refuses instead of skipping as it does an unknown child.
  for (const char* bad : {"<a:gradFill><a:gsLst><a:gs><a:gs/></a:gs></a:gsLst></a:gradFill>",
                          "<a:gradFill><a:gsLst><a:gsLst/></a:gsLst></a:gradFill>",
                          "<a:gradFill><a:gradFill/></a:gradFill>",
                          "<a:gradFill><a:path><a:path/></a:path></a:gradFill>"}) {
    Oa12Fill f{};
    EXPECT_EQ(ReadElement(bad, "gradFill", &f, state.get(), Oa12ParseGRADFILL), 9) << bad;
    Oa12DestroyFill(&f);
  }
}

TEST(PaintFill, SolidPatternNoFillAndWrapper) {
  HeapBalance balance;
  State state;
  Oa12Fill fill{};
  // An empty solidFill still sets the kind; only the missing kOa12FillHasColor flag shows that it
  // has no colour.
  ASSERT_EQ(ReadElement("<a:solidFill/>", "solidFill", &fill, state.get(), Oa12ParseSOLIDFILL), 0);
  EXPECT_EQ(fill.kind, kOa12FillSolid);
  EXPECT_EQ(fill.flags, 0u);
  ASSERT_EQ(ReadElement("<a:solidFill> <a:extLst/> <a:srgbClr val=\"010203\"/><a:prstClr "
                        "val=\"red\"/></a:solidFill>",
                        "solidFill", &fill, state.get(), Oa12ParseSOLIDFILL),
            0);
  EXPECT_EQ(fill.flags, kOa12FillHasColor);
  // The last of several colours wins: 010203 would give 0x030201, but the red that follows gives
  // 0x0000FF.
  EXPECT_EQ(fill.color.value, 0x0000FFu);
  EXPECT_EQ(ReadElement("<a:solidFill><a:solidFill/></a:solidFill>", "solidFill", &fill,
                        state.get(), Oa12ParseSOLIDFILL),
            9);

  // pattFill without children: tx1 on bg1; an unknown preset is 0.
  ASSERT_EQ(ReadElement("<a:pattFill prst=\"zigZag\"/>", "pattFill", &fill, state.get(),
                        Oa12ParsePATTFILL),
            0);
  EXPECT_EQ(Patt(fill)->preset, 54u);
  // A theme colour is kept as a reference, with the top bit set and the scheme index below it: tx1
  // is index 15 and bg1 index 6. It is not resolved while reading.
  EXPECT_EQ(Patt(fill)->foreground.value, 0x8000000Fu);
  EXPECT_EQ(Patt(fill)->background.value, 0x80000006u);
  ASSERT_EQ(ReadElement("<a:pattFill prst=\"nope\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
                        "<a:bgClr><a:extLst/><a:schemeClr val=\"accent3\"/></a:bgClr></a:pattFill>",
                        "pattFill", &fill, state.get(), Oa12ParsePATTFILL),
            0);
  EXPECT_EQ(Patt(fill)->preset, 0u);
  EXPECT_EQ(Patt(fill)->foreground.value, 0x0000FFu);
  // accent3 is the third scheme slot, hence index 2. The extLst ahead of it is passed over.
  EXPECT_EQ(Patt(fill)->background.value, 0x80000002u);
  EXPECT_EQ(ReadElement("<a:pattFill><a:fgClr><a:fgClr/></a:fgClr></a:pattFill>", "pattFill",
                        &fill, state.get(), Oa12ParsePATTFILL),
            9);
  // A reader on a fill that holds a block frees it first (the heap balance
  // shows it); noFill too.
  EXPECT_EQ(Oa12ParseNOFILL(&fill), 0);
  EXPECT_EQ(fill.kind, kOa12FillNone);
  EXPECT_EQ(fill.block, nullptr);

  // The table-style wrapper: one fill inside; noFill; nested fill.
  ASSERT_EQ(ReadElement("<a:fill><a:pattFill prst=\"pct5\"/></a:fill>", "fill", &fill,
                        state.get(), Oa12ParseFILL),
            0);
  // The wrapper leaves no kind of its own; the fill takes the kind of the element inside.
  EXPECT_EQ(fill.kind, kOa12FillPattern);
  ASSERT_EQ(ReadElement("<a:fill><a:noFill/></a:fill>", "fill", &fill, state.get(), Oa12ParseFILL),
            0);
  EXPECT_EQ(fill.kind, kOa12FillNone);
  EXPECT_EQ(ReadElement("<a:fill><a:fill/></a:fill>", "fill", &fill, state.get(), Oa12ParseFILL),
            9);
  Oa12DestroyFill(&fill);
}

// One blipFill carries many effects at once with values out of range, then smaller snippets show
// which effects are dropped and which nestings fail.
TEST(PaintFill, PictureEffects) {
  HeapBalance balance;
  State state;
  Oa12Fill fill{};
  ASSERT_EQ(ReadElement(
                "<a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip><a:alphaModFix amt=\"-4\"/>"
                "<a:biLevel thresh=\"250000\"/><a:grayscl/><a:lum bright=\"-250000\" contrast=\"40000\"/>"
                "<a:clrChange><a:clrFrom><a:srgbClr val=\"FF0000\"/></a:clrFrom><a:clrTo>"
                "<a:srgbClr val=\"FF0000\"><a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>"
                "<a:duotone><a:srgbClr val=\"000000\"/><a:schemeClr val=\"bg1\"/>"
                "<a:prstClr val=\"red\"/></a:duotone><a:extLst><a:ext uri=\"u\"><q:x "
                "xmlns:q=\"urn:q\"/></a:ext></a:extLst></a:blip><a:srcRect l=\"1000\" b=\"-20\"/>"
                "<a:stretch><a:fillRect r=\"7\"/></a:stretch><a:tile tx=\"12700\" ty=\"-635\" "
                "sx=\"5\"/></a:blipFill>",
                "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
            0);
  EXPECT_EQ(fill.kind, kOa12FillPicture);
  EXPECT_EQ(fill.flags, kOa12FillRotWithShape);
  // This pointer is good only until the next read into the same fill, which frees the block.
  const Oa12PictureBlock* p = Pic(fill);
  // The comparison is exact, so a bit set for something that the XML does not contain fails as
  // well as a missing one.
  EXPECT_EQ(p->flags, 0x7DFu);
  EXPECT_EQ(p->alphaAmount, 0);
  // Out-of-range amounts are clamped, not refused: the alpha of -4 becomes 0 and the threshold of
  // 250000 ends at 1000.
  EXPECT_EQ(p->biLevelThreshold, 1000);
  // Brightness and contrast are kept in whole percent: 40000 becomes 40, and -250000 stops at
  // -100.
  EXPECT_EQ(p->brightness, -100);
  EXPECT_EQ(p->contrast, 40);
  // A clrChange counts as a transparent colour when both sides are the same colour and the target
  // has alpha 0, as with the red here.
  EXPECT_EQ(p->transparentColor.value, 0x0000FFu);
  // Only the first two duotone colours are kept; the third, red, does not replace bg1, which is
  // scheme index 6.
  EXPECT_EQ(p->duotone[1].value, 0x80000006u);
  EXPECT_EQ(p->srcRect[0], 1000);
  EXPECT_EQ(p->srcRect[3], -20);
  EXPECT_EQ(p->fillRect[2], 7);
  // Offsets go from EMU to twips at 635 EMU each, with 318 added for rounding: (12700 + 318) / 635
  // is 20.
  EXPECT_EQ(p->tileX, 20);
  EXPECT_EQ(p->tileY, 0);  // (-635 + 318) / 635 truncates toward zero
  // A change from red to blue is dropped; a duotone of one colour sets
  // nothing; a nested blip is malformed.
  ASSERT_EQ(ReadElement("<a:blipFill><a:blip><a:clrChange><a:clrFrom><a:srgbClr val=\"FF0000\"/>"
                        "</a:clrFrom><a:clrTo><a:srgbClr val=\"0000FF\"><a:alpha val=\"0\"/>"
                        "</a:srgbClr></a:clrTo></a:clrChange><a:duotone><a:srgbClr val=\"000000\"/>"
                        "</a:duotone></a:blip></a:blipFill>",
                        "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
            0);
  // The fill still held the block with the effects of the first read, so zero also shows that no
  // bits carry over into the new block.
  EXPECT_EQ(Pic(fill)->flags, 0u);
  EXPECT_EQ(ReadElement("<a:blipFill><a:blip><a:blip/></a:blip></a:blipFill>", "blipFill", &fill,
                        state.get(), Oa12ParseBLIPFILL),
            9);
  EXPECT_EQ(ReadElement("<a:blipFill><a:stretch><a:stretch/></a:stretch></a:blipFill>",
                        "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
            9);
  // A failure inside clrFrom is ignored; the change is then dropped.
  ASSERT_EQ(ReadElement("<a:blipFill><a:blip><a:clrChange><a:clrFrom><a:srgbClr val=\"bad\"/>"
                        "</a:clrFrom></a:clrChange></a:blip></a:blipFill>",
                        "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
            0);
  Oa12DestroyFill(&fill);
}

// Builds a small package in memory so that r:embed and r:link are resolved through real
// relationship parts.
TEST(PaintFill, PictureReferencesThroughThePackage) {
  HeapBalance balance;
  // A part with an embedded image and an external link.
  zavtest::ZipBuilder zip;
  zip.Add("[Content_Types].xml", "<Types/>");
  zip.Add("_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"t\" Target=\"ppt/slide1.xml\"/></Relationships>");
  zip.Add("ppt/slide1.xml", "<s/>");
  // These relationships belong to the slide, so their targets are relative to ppt/, and the ids in
  // the blips are looked up here and not in the root relationships.
  zip.Add("ppt/_rels/slide1.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId2\" Type=\"i\" Target=\"media/image1.png\"/>"
          "<Relationship Id=\"rId3\" Type=\"i\" Target=\"http://example.com/a.png\" "
          "TargetMode=\"External\"/></Relationships>");
  // Stored without compression, so the image bytes stand unchanged in the archive and the offset
  // can be checked against it below.
  zip.Add("ppt/media/image1.png", std::string(300, 'p'), zavtest::ZipBuilder::kStored);
  const std::string bytes = zip.Finish();
  HIOFILE file = nullptr;
  ASSERT_EQ(IOOpenMemory(&file, bytes.data(), bytes.size(), 0), 0u);
  PKGFile* pkg = nullptr;
  ASSERT_EQ(FutStatusWord(PKGInit(file, &pkg)), 0);
  PKGFile* slide = nullptr;
  // The slide is reached through the package's root relationship rId1, and the handle obtained is
  // the one given to the state for the lookups.
  ASSERT_EQ(FutStatusWord(PKGOpenFileByRelId(&slide, u"rId1", pkg)), 0);
  {
    // The inner scope ends the state before the slide, package and file that it works with are
    // closed.
    State state;
    Oa12SetPkgFile(slide, state.get());
    Oa12Fill fill{};
    // embed wins over link.
    ASSERT_EQ(ReadElement("<a:blipFill><a:blip r:embed=\"rId2\" r:link=\"rId3\"/></a:blipFill>",
                          "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
              0);
    EXPECT_EQ(Pic(fill)->imageLength, 300u);
    EXPECT_EQ(Pic(fill)->linkLength, 0u);
    // The offset counts from the start of the whole archive, not from the start of the image part.
    EXPECT_EQ(bytes.substr(Pic(fill)->imageOffset, 300), std::string(300, 'p'));
    // Two blips with links: the second replaces the first's copy.
    ASSERT_EQ(ReadElement("<a:blipFill><a:blip r:link=\"rId3\"/><a:blip r:link=\"rId3\"/>"
                          "</a:blipFill>",
                          "blipFill", &fill, state.get(), Oa12ParseBLIPFILL),
              0);
    EXPECT_EQ(std::u16string(Pic(fill)->linkTarget), u"http://example.com/a.png");
    // The view points at the fill's own string here, so it must not be freed as a second block.
    EXPECT_EQ(Pic(fill)->linkTargetView, Pic(fill)->linkTarget);
    // The length counts characters without the terminating null.
    EXPECT_EQ(Pic(fill)->linkLength, 24u);
    Oa12Fill copy{};
    Oa12CopyFill(&copy, &fill);
    // A copied fill needs its own string; with a shared one, the two destroy calls below would
    // free it twice.
    EXPECT_NE(Pic(copy)->linkTarget, Pic(fill)->linkTarget);
    EXPECT_EQ(std::u16string(Pic(copy)->linkTargetView), u"http://example.com/a.png");
    Oa12DestroyFill(&copy);
    Oa12DestroyFill(&fill);
  }
  // Closed in the reverse order of opening: the slide part, then the package, then the file
  // beneath it.
  PKGDeinit(slide);
  PKGDeinit(pkg);
  file->Close(file);
}

// Each row gives a line element and the expected width in twips, cap, dash and presence bits; the
// block after the table reuses one line for repeated and failing reads.
TEST(PaintLine, ReaderRules) {
  HeapBalance balance;
  State state;
  // Width is w / 635 limited to 0..31680, so 12700 gives 20, and 20 is also the default without w.
  // An unknown cap leaves its presence bit clear, while an unknown prstDash keeps dash 7 but sets
  // the bit. custDash sets nothing.
  struct {
    const char* xml;
    uint32_t width, cap, dash, present;
  } cases[] = {
      {"<a:ln w=\"12700\"/>", 20, 0, 7, 0x2},
      {"<a:ln w=\"-5\"/>", 0, 0, 7, 0x2},
      {"<a:ln w=\"20116800\"/>", 31680, 0, 7, 0x2},
      {"<a:ln w=\"99999999999\"/>", 31680, 0, 7, 0x2},
      {"<a:ln cap=\"rnd\"/>", 20, 2, 7, 0x8},
      {"<a:ln cap=\"odd\"/>", 20, 0, 7, 0},
      {"<a:ln><a:prstDash val=\"sysDot\"/><a:prstDash val=\"dash\"/></a:ln>", 20, 0, 11, 0x1},
      {"<a:ln><a:prstDash val=\"fancy\"/></a:ln>", 20, 0, 7, 0x1},
      {"<a:lnL>\n <a:noFill/> <a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       " <a:custDash><a:ds d=\"1\" sp=\"2\"/></a:custDash> <a:extLst/> </a:lnL>", 20, 0, 7, 0x40},
      {"<a:lnB><a:miter lim=\"800000\"/><a:bevel/><a:headEnd type=\"triangle\" len=\"lg\"/>"
       "<a:tailEnd w=\"sm\" len=\"med\"/></a:lnB>", 20, 0, 7, 0x34},
      // A line end's attributes: the first of a repeated name counts, those
      // of another namespace are passed over.
      {"<a:ln><a:headEnd xmlns:x=\"urn:other\" x:type=\"oval\" x:w=\"lg\" type=\"arrow\" len=\"sm\""
       " type=\"oval\" len=\"lg\"/></a:ln>", 20, 0, 7, 0x10},
  };
  for (const auto& c : cases) {
    Oa12Line line{};
    // rfind with position 0 tests only the start of the string. The longer names are tested first
    // because all rows begin with <a:ln.
    const char* name = std::string(c.xml).rfind("<a:lnL", 0) == 0   ? "lnL"
                       : std::string(c.xml).rfind("<a:lnB", 0) == 0 ? "lnB"
                                                                    : "ln";
    ASSERT_EQ(ReadElement(c.xml, name, &line, state.get(), Oa12ParseLine), 0) << c.xml;
    EXPECT_EQ(line.width, c.width) << c.xml;
    EXPECT_EQ(line.cap, c.cap) << c.xml;
    EXPECT_EQ(line.dash, c.dash) << c.xml;
    EXPECT_EQ(line.present, c.present) << c.xml;
    if (c.present == 0x40) {
      EXPECT_EQ(line.fill.kind, kOa12FillNone) << "the first fill wins";
    }
    // The presence bits pick out the row to check, which works while no two rows with different
    // details share a value. 0x34 is the lnB row, with its join and both line ends.
    if (c.present == 0x34) {
      EXPECT_EQ(line.join, 2u);
      EXPECT_EQ(line.head.type, 6u);
      EXPECT_EQ(line.head.length, 1u);
      // A line end without a w attribute gets width 2, while sm gives 3 for the tail.
      EXPECT_EQ(line.head.width, 2u);
      EXPECT_EQ(line.tail.type, 0u);
      EXPECT_EQ(line.tail.width, 3u);
    }
    if (c.present == 0x10) {
      // Had the prefixed or the repeated attributes counted, type would be 4 for oval instead of 1
      // for arrow.
      EXPECT_EQ(line.head.type, 1u);
      EXPECT_EQ(line.head.length, 3u);
      EXPECT_EQ(line.head.width, 2u);
    }
    Oa12DestroyLine(&line);
  }
  // A second read without "w" keeps the width bit but resets the width.
  Oa12Line line{};
  ASSERT_EQ(ReadElement("<a:ln w=\"50800\"/>", "ln", &line, state.get(), Oa12ParseLine), 0);
  ASSERT_EQ(ReadElement("<a:ln/>", "ln", &line, state.get(), Oa12ParseLine), 0);
  EXPECT_EQ(line.width, 20u);
  EXPECT_EQ(line.present, kOa12LineWidth);
  // A line element is refused inside another at any depth shown here, as a direct child and within
  // tailEnd, even when the two names differ.
  for (const char* bad : {"<a:ln><a:lnR/></a:ln>", "<a:ln><a:tailEnd><a:ln/></a:tailEnd></a:ln>"}) {
    EXPECT_EQ(ReadElement(bad, "ln", &line, state.get(), Oa12ParseLine), 9) << bad;
  }
  Oa12DestroyLine(&line);
}

// Fills of every kind with every block part, for the round trips.
void MakeFills(Oa12Fill fills[5], State& state) {
  // The three arrays run in parallel, so an entry needs its element name and reader at the same
  // index. The round-trip test also picks by position: 2 is the pattern and 3 the solid fill.
  const char* const kXml[5] = {
      "<a:blipFill rotWithShape=\"1\"><a:blip><a:duotone><a:srgbClr val=\"000000\"/>"
      "<a:srgbClr val=\"FFFFFF\"/></a:duotone></a:blip><a:srcRect l=\"5\"/></a:blipFill>",
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"50000\">"
      "<a:srgbClr val=\"00FF00\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
      "</a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"1\" t=\"2\" r=\"3\" b=\"4\"/></a:path>"
      "</a:gradFill>",
      "<a:pattFill prst=\"dkVert\"><a:fgClr><a:srgbClr val=\"123456\"/></a:fgClr></a:pattFill>",
      "<a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill>",
      "<a:gradFill><a:lin ang=\"5\"/></a:gradFill>",
  };
  const char* const kNames[5] = {"blipFill", "gradFill", "pattFill", "solidFill", "gradFill"};
  uint16_t (*const kReaders[5])(UTXMLREADER*, Oa12Fill*, Oa12State*) = {
      Oa12ParseBLIPFILL, Oa12ParseGRADFILL, Oa12ParsePATTFILL, Oa12ParseSOLIDFILL,
      Oa12ParseGRADFILL};
  for (int i = 0; i < 5; ++i) {
    // The caller's array is not initialised, and a reader frees the block that a fill already
    // holds, so each slot is zeroed before its read.
    fills[i] = Oa12Fill{};
    ASSERT_EQ(ReadElement(kXml[i], kNames[i], &fills[i], state.get(), kReaders[i]), 0);
  }
}

// Copies must own everything they point at, and inheritance must fill gaps only. Both are checked
// by destroying source and result separately.
TEST(PaintFillLine, CopyInheritDestroyRoundTrips) {
  HeapBalance balance;
  State state;
  Oa12Fill fills[5];
  MakeFills(fills, state);
  for (int i = 0; i < 5; ++i) {
    // Copy into a destination that holds another kind's block: the old
    // block is freed, the new one equals the source but is its own.
    Oa12Fill copy{};
    // Seeds the destination with the next fill, wrapping from 4 to 0. Neighbours in the array
    // differ in kind, so the second copy has to change kind; at index 3 a gradient block gives way
    // to a solid fill without one.
    Oa12CopyFill(&copy, &fills[(i + 1) % 5]);
    Oa12CopyFill(&copy, &fills[i]);
    EXPECT_EQ(copy.kind, fills[i].kind);
    EXPECT_EQ(copy.flags, fills[i].flags);
    EXPECT_EQ(copy.color.value, fills[i].color.value);
    EXPECT_EQ(copy.block == nullptr, fills[i].block == nullptr);
    if (fills[i].block) {
      EXPECT_NE(copy.block, fills[i].block);
    }
    if (copy.kind == kOa12FillGradient) {
      EXPECT_EQ(Grad(copy)->path, Grad(fills[i])->path);
      EXPECT_EQ(Grad(copy)->fillToRect[3], Grad(fills[i])->fillToRect[3]);
      ASSERT_EQ(Grad(copy)->stops.count, Grad(fills[i])->stops.count);
      if (Grad(copy)->stops.count) {
        // The stop list is a separate allocation inside the gradient block, so copying the block
        // alone would leave both fills with the same list.
        EXPECT_NE(Grad(copy)->stops.block, Grad(fills[i])->stops.block);
      }
    }
    // Inherit into an empty child, then into one that has its own kind.
    Oa12Fill child{};
    Oa12InheritFill(&child, &copy);
    EXPECT_EQ(child.kind, copy.kind);
    // Rotation with the shape is not inherited. The picture fill at index 0 has the flag set, so
    // it is the case that tests this.
    EXPECT_EQ(child.flags & kOa12FillRotWithShape, 0u);
    if (copy.kind == kOa12FillGradient && Grad(copy)->stops.count == 0) {
      // No stops: an empty zero-filled block.
      ASSERT_NE(child.block, nullptr);
      EXPECT_EQ(Grad(child)->path, 0u);
    }
    Oa12Fill own{};
    // noFill is a choice and not a gap, so the child keeps it and receives no block from the
    // parent.
    own.kind = kOa12FillNone;
    Oa12InheritFill(&own, &copy);
    EXPECT_EQ(own.kind, kOa12FillNone);
    EXPECT_EQ(own.block, nullptr);
    Oa12CopyFill(&copy, &copy);  // self copy changes nothing
    Oa12DestroyFill(&child);
    Oa12DestroyFill(&own);
    Oa12DestroyFill(&copy);
  }
  // Lines: copy keeps presence bits; inherit copies only what is missing.
  Oa12Line parent{};
  ASSERT_EQ(ReadElement("<a:ln w=\"38100\" cap=\"sq\"><a:gradFill><a:gsLst><a:gs pos=\"0\">"
                        "<a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill><a:round/>"
                        "<a:prstDash val=\"dot\"/><a:headEnd type=\"oval\"/><a:tailEnd "
                        "type=\"arrow\"/></a:ln>",
                        "ln", &parent, state.get(), Oa12ParseLine),
            0);
  Oa12Line copy{};
  // Gives the destination a pattern block without setting its presence bit; Oa12CopyLine still has
  // to free it.
  Oa12CopyFill(&copy.fill, &fills[2]);
  copy.dash = 3;
  Oa12CopyLine(&copy, &parent);
  EXPECT_EQ(copy.present, parent.present);
  // 38100 EMU / 635 gives 60 twips.
  EXPECT_EQ(copy.width, 60u);
  EXPECT_NE(copy.fill.block, parent.fill.block);
  Oa12Line child{};
  Oa12CopyFill(&child.fill, &fills[3]);
  // The presence bits say what the child owns. Fill and width are marked here, so only the other
  // properties may come from the parent.
  child.present = kOa12LineFill | kOa12LineWidth;
  child.width = 5;
  Oa12InheritLine(&child, &copy);
  EXPECT_EQ(child.width, 5u);
  EXPECT_EQ(child.fill.kind, kOa12FillSolid);
  EXPECT_EQ(child.dash, 3u);
  EXPECT_EQ(child.cap, 3u);
  EXPECT_EQ(child.join, 3u);
  EXPECT_EQ(child.head.type, 4u);
  EXPECT_EQ(child.tail.type, 1u);
  // Inherited properties are marked present too, so the child now has the parent's full set of
  // bits.
  EXPECT_EQ(child.present, copy.present);
  Oa12Line empty{};
  Oa12InheritLine(&empty, &copy);  // the fill is deep-copied
  EXPECT_NE(empty.fill.block, copy.fill.block);
  EXPECT_EQ(empty.fill.kind, kOa12FillGradient);
  // Each line owns its fill, so the four can be destroyed in any order.
  Oa12DestroyLine(&empty);
  Oa12DestroyLine(&child);
  Oa12DestroyLine(&copy);
  Oa12DestroyLine(&parent);
  for (Oa12Fill& f : fills) Oa12DestroyFill(&f);
}

// Makes one allocation fail at a time, first in the reader and then in the copy, and checks that
// what was built so far can still be destroyed.
TEST(PaintFillLine, AllocationFailuresLeaveNothing) {
  const char* const kXml =
      "<a:ln><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"1\"/></a:gsLst></a:gradFill></a:ln>";
  // The balance is made anew in each round, so a leak is tied to a single n.
  for (uint64_t n = 1; n <= 6; ++n) {
    HeapBalance balance;
    State state;
    Oa12Line line{};
    Reader reader(painttest::Doc(kXml));
    reader.Enter("ln", state.get());
    // Armed only after the state, the reader and the opening tag are set up, so that the count
    // starts with the line reader's own allocations; 0 switches it off before other code
    // allocates.
    HeapTestFailAt(n);
    const uint16_t s = Oa12ParseLine(reader.get(), &line, state.get());
    HeapTestFailAt(0);
    // Status 0 is allowed because n may exceed the number of allocations that the read makes.
    EXPECT_TRUE(s == 0 || s == kFutNoMemoryStack || s == kFutNoMemory || s == kFutMalformed) << s;
    // Copies under failure: a block that cannot be had leaves none.
    Oa12Line copy{};
    HeapTestFailAt(1);
    // The source may itself be incomplete after the failed read, and copying it must still work.
    Oa12CopyLine(&copy, &line);
    HeapTestFailAt(0);
    Oa12DestroyLine(&copy);
    HeapTestFailAt(2);
    Oa12CopyLine(&copy, &line);
    HeapTestFailAt(0);
    // Destroying the copy after each attempt lets the same variable serve the next one and frees
    // whatever a partial copy obtained.
    Oa12DestroyLine(&copy);
    Oa12DestroyLine(&line);
  }
}

}  // namespace
