// Attribute values lost to memory: a fill, line, picture, style-reference,
// colour-scheme or colour-map reader whose attribute value the XML reader
// cannot decode for want of memory answers that status instead of reading
// the value as absent and reporting success.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "heap.h"
#include "oa12tags.h"
#include "paint_fixture.h"

namespace {

using painttest::Doc;
using painttest::HeapBalance;
using painttest::Reader;
using painttest::State;

// Values longer than the reader's 16384-unit text chunk: decoding them
// allocates. Numbers keep their value behind leading zeros.
const std::string kZeros(20000, '0');
const std::string kLong(20000, 'x');

std::string Ints(std::initializer_list<int64_t> values) {
  std::string out;
  char buffer[24];
  for (int64_t v : values) {
    std::snprintf(buffer, sizeof buffer, "%lld,", static_cast<long long>(v));
    out += buffer;
  }
  return out;
}

std::string ColorDigest(const Oa12Color& c) {
  return Ints({c.flags, c.value, c.tint, c.shade, c.alpha, c.hueMod, c.hueOff, c.lumMod, c.lumOff,
               c.satMod, c.satOff});
}

std::string FillDigest(const Oa12Fill& fill) {
  std::string out = Ints({fill.kind, fill.flags}) + ColorDigest(fill.color);
  if (!fill.block) return out;
  if (fill.kind == kOa12FillGradient) {
    const auto* g = static_cast<const Oa12GradientBlock*>(fill.block);
    out += Ints({g->path, g->flags, g->angle, g->fillToRect[0], g->fillToRect[1], g->fillToRect[2],
                 g->fillToRect[3], g->stops.count});
    for (int32_t i = 0; g->stops.block && i < g->stops.count; ++i) {
      const Oa12GradientStop* stop = OA12_LIST_AT(&g->stops, const Oa12GradientStop, i);
      out += Ints({stop->position}) + ColorDigest(stop->color);
    }
  } else if (fill.kind == kOa12FillPattern) {
    const auto* p = static_cast<const Oa12PatternBlock*>(fill.block);
    out += Ints({p->preset}) + ColorDigest(p->foreground) + ColorDigest(p->background);
  } else if (fill.kind == kOa12FillPicture) {
    const auto* p = static_cast<const Oa12PictureBlock*>(fill.block);
    out += Ints({p->flags, p->srcRect[0], p->srcRect[1], p->srcRect[2], p->srcRect[3],
                 p->fillRect[0], p->fillRect[1], p->fillRect[2], p->fillRect[3], p->tileX, p->tileY,
                 p->alphaAmount, p->brightness, p->contrast, p->biLevelThreshold}) +
           ColorDigest(p->transparentColor);
  }
  return out;
}

std::string LineDigest(const Oa12Line& line) {
  return Ints({line.dash, line.present, line.width, line.join, line.cap, line.head.type,
               line.head.length, line.head.width, line.tail.type, line.tail.length,
               line.tail.width}) +
         FillDigest(line.fill);
}

void Destroy(Oa12Fill* fill) { Oa12DestroyFill(fill); }
void Destroy(Oa12Line* line) { Oa12DestroyLine(line); }
void Destroy(Oa12ColorMap*) {}
std::string Digest(const Oa12Fill& fill) { return FillDigest(fill); }
std::string Digest(const Oa12Line& line) { return LineDigest(line); }
std::string Digest(const Oa12ColorMap& map) {
  std::string out;
  for (const Oa12Color& c : map.colors) out += ColorDigest(c);
  return out;
}

// Reads element name of body with read, failing each allocation the clean
// read made in turn (see dmlreader::ExpectLossReported).
template <typename Rec, typename Read>
void ExpectLossReported(const std::string& body, const char* name, Read read, int reported) {
  dmlreader::ExpectLossReported<Rec, Reader>(
      Doc(body), name, read, [](const Rec& r) { return Digest(r); },
      [](Rec* r) { Destroy(r); }, reported, {kFutNoMemory, kFutNoMemoryStack});
}

TEST(PaintMemory, GradientFillValueLostIsReported) {
  ExpectLossReported<Oa12Fill>(
      "<a:gradFill rotWithShape=\"" + kLong + "\"><a:gsLst><a:gs pos=\"" + kZeros +
          "40000\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:lin ang=\"" + kZeros +
          "5400000\" scaled=\"" + kLong + "\"/></a:gradFill>",
      "gradFill", Oa12ParseGRADFILL, 5);
  ExpectLossReported<Oa12Fill>(
      "<a:gradFill><a:path path=\"" + kLong + "\"><a:fillToRect l=\"" + kZeros + "50000\" t=\"" +
          kZeros + "50000\"/></a:path></a:gradFill>",
      "gradFill", Oa12ParseGRADFILL, 3);
}

TEST(PaintMemory, PatternFillValueLostIsReported) {
  ExpectLossReported<Oa12Fill>("<a:pattFill prst=\"" + kLong +
                                   "\"><a:fgClr><a:srgbClr val=\"00FF00\"/></a:fgClr></a:pattFill>",
                               "pattFill", Oa12ParsePATTFILL, 2);
}

// The blip's effects, the crop, stretch and tile rectangles, and a colour
// change whose colour carries the lost value (the colour-change reader reads
// on past a bad colour, but not past one lost to memory).
TEST(PaintMemory, PictureFillValueLostIsReported) {
  ExpectLossReported<Oa12Fill>(
      "<a:blipFill><a:blip><a:alphaModFix amt=\"" + kZeros + "60000\"/><a:biLevel thresh=\"" +
          kZeros + "25000\"/><a:lum bright=\"" + kZeros + "20000\" contrast=\"-" + kZeros +
          "30000\"/></a:blip><a:srcRect l=\"" + kZeros + "1000\"/><a:stretch><a:fillRect r=\"" +
          kZeros + "2000\"/></a:stretch><a:tile tx=\"" + kZeros + "12700\"/></a:blipFill>",
      "blipFill", Oa12ParseBLIPFILL, 7);
  ExpectLossReported<Oa12Fill>(
      "<a:blipFill><a:blip><a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom>"
      "<a:clrTo><a:srgbClr val=\"FFFFFF\"><a:alpha val=\"" + kZeros +
          "0\"/></a:srgbClr></a:clrTo></a:clrChange></a:blip></a:blipFill>",
      "blipFill", Oa12ParseBLIPFILL, 2);
  // rotWithShape is looked for among all attributes: a long one before it
  // that cannot be decoded must not read as the end of the attributes.
  ExpectLossReported<Oa12Fill>("<a:blipFill dpi=\"" + kLong + "\" rotWithShape=\"1\"/>",
                               "blipFill", Oa12ParseBLIPFILL, 2);
}

TEST(PaintMemory, LineValueLostIsReported) {
  ExpectLossReported<Oa12Line>(
      "<a:ln w=\"" + kZeros + "12700\" cap=\"" + kLong + "\"><a:prstDash val=\"" + kLong +
          "\"/><a:headEnd type=\"" + kLong + "\" len=\"" + kLong + "\"/><a:tailEnd w=\"" + kLong +
          "\"/></a:ln>",
      "ln", Oa12ParseLine, 6);
}

TEST(PaintMemory, StyleReferenceIndexLostIsReported) {
  // No theme: index 1 names no style, so the reference is passed over; read
  // as absent, its colour would be taken instead.
  ExpectLossReported<Oa12Fill>("<a:fillRef idx=\"" + kZeros +
                                   "1\"><a:srgbClr val=\"00FF00\"/></a:fillRef>",
                               "fillRef", Oa12ParseFILLREF, 1);
  ExpectLossReported<Oa12Line>("<a:lnRef idx=\"" + kZeros +
                                   "2\"><a:srgbClr val=\"00FF00\"/></a:lnRef>",
                               "lnRef", Oa12ParseLNREF, 1);
}

TEST(PaintMemory, ColorMapValueLostIsReported) {
  ExpectLossReported<Oa12ColorMap>("<a:clrMap x=\"" + kLong + "\" bg1=\"dk2\" tx1=\"lt2\"/>",
                                   "clrMap", Oa12ParseColorMap, 2);
}

// The colour-scheme reader reads on past a bad slot colour, but not past one
// whose value was lost to memory: the theme read answers the status.
TEST(PaintMemory, ColorSchemeValueLostIsReported) {
  const std::string xml = painttest::ThemeXml(
      "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"" +
          kZeros + "75000\"/></a:srgbClr></a:lt1>",
      "", "");
  uint64_t allocations = 0;
  Oa12Color clean{};
  {
    HeapBalance balance;
    State state;
    Reader reader(xml);
    ASSERT_TRUE(reader.ok());
    O12TagStackReset(&state->tagStack);
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12ParseTheme(reader.get(), u"theme1", state.get()), 0);
    allocations = HeapTestCount() - before;
    ASSERT_EQ(state->themes.count, 1);
    clean = OA12_LIST_AT(&state->themes, Oa12Theme, 0)->colors[kOa12SchemeLt1];
    ASSERT_EQ(clean.lumMod, 750);
  }
  int reported = 0;
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    State state;
    Reader reader(xml);
    O12TagStackReset(&state->tagStack);
    HeapTestFailAt(n);
    const uint16_t s = Oa12ParseTheme(reader.get(), u"theme1", state.get());
    HeapTestFailAt(0);
    if (s == 0) {
      ASSERT_EQ(state->themes.count, 1);
      const Oa12Color& got = OA12_LIST_AT(&state->themes, Oa12Theme, 0)->colors[kOa12SchemeLt1];
      EXPECT_EQ(ColorDigest(got), ColorDigest(clean)) << "allocation " << n << " lost a value";
    } else {
      EXPECT_TRUE(s == kFutNoMemory || s == kFutNoMemoryStack || s == kFutNoMemoryList)
          << n << ": " << s;
      if (s == kFutNoMemory) ++reported;
    }
  }
  EXPECT_GE(reported, 5);
}

}  // namespace
