// Colours: every colour example of the colour rules as one table (literal
// colours, every modifier, system and preset colours, scheme colours through
// the theme and through a colour map), the HSL conversions, the queries'
// failures, and the value maps.
#include <gtest/gtest.h>

#include <string>

#include "paint_fixture.h"

namespace {

using painttest::Doc;
using painttest::HeapBalance;
using painttest::Reader;
using painttest::State;

// The colour slots of the test theme. The values are written RRGGBB, while resolved colours have
// red in the low byte, so accent2 C0504D is expected as 0x4D50C0. dk1 and lt1 are system colours,
// which takes the scheme cases through that path as well.
const char* const kScheme =
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>";

// What a case loads before its colour is read: nothing, the theme from kScheme, or that theme with
// a colour map on top.
enum Setup { kNone, kTheme, kThemeAndMap };

// One row of the table. The name also becomes the test's name, so it must be unique and hold only
// letters, digits and underscores. The xml must begin with <a: because the test cuts the element
// name out of it.
struct Case {
  const char* name;
  Setup setup;
  const char* xml;     // one colour element
  uint32_t expected;   // resolved 0x00BBGGRR
};

// Examples of the colour rules, and one case per modifier.
const Case kCases[] = {
    {"hslNoAttributesIsWhite", kNone, "<a:hslClr/>", 0xFFFFFF},
    {"hslLumHalfIsMidGrey", kNone, "<a:hslClr lum=\"50000\"/>", 0x7F7F7F},
    {"hslPureRed", kNone, "<a:hslClr hue=\"0\" sat=\"100000\" lum=\"50000\"/>", 0x0000FF},
    {"scrgbTable", kNone, "<a:scrgbClr r=\"100000\" g=\"50000\" b=\"0\"/>", 0x00BAFF},
    {"scrgbClamped", kNone, "<a:scrgbClr r=\"900000\" g=\"-5\" b=\"1000\"/>", 0x1F00FF},
    {"srgbLiteral", kNone, "<a:srgbClr val=\"336699\"/>", 0x996633},
    {"tintHalfOnRedInLinearLight", kNone,
     "<a:srgbClr val=\"FF0000\"><a:tint val=\"50000\"/></a:srgbClr>", 0xBBBBFF},
    {"tintZeroIsWhite", kNone, "<a:srgbClr val=\"336699\"><a:tint val=\"0\"/></a:srgbClr>",
     0xFFFFFF},
    {"shadeZeroIsBlack", kNone, "<a:srgbClr val=\"336699\"><a:shade val=\"0\"/></a:srgbClr>",
     0x000000},
    {"shadeFullKeepsWhite", kNone,
     "<a:srgbClr val=\"FFFFFF\"><a:shade val=\"100000\"/></a:srgbClr>", 0xFFFFFF},
    {"alphaIsNotApplied", kNone, "<a:srgbClr val=\"336699\"><a:alpha val=\"10\"/></a:srgbClr>",
     0x996633},
    {"hueOffStopsAt360Degrees", kNone,
     "<a:srgbClr val=\"00FF00\"><a:hueOff val=\"21600000\"/></a:srgbClr>", 0x0000FF},
    {"hueModHalvesGreenToYellow", kNone,
     "<a:srgbClr val=\"00FF00\"><a:hueMod val=\"50000\"/></a:srgbClr>", 0x00FFFF},
    {"lumModHalvesWhite", kNone, "<a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"50000\"/></a:srgbClr>",
     0x7F7F7F},
    {"lumOffRaisesBlack", kNone, "<a:srgbClr val=\"000000\"><a:lumOff val=\"50000\"/></a:srgbClr>",
     0x7F7F7F},
    {"satModZeroGreysRed", kNone, "<a:srgbClr val=\"FF0000\"><a:satMod val=\"0\"/></a:srgbClr>",
     0x7F7F7F},
    {"satOffOnGreyGoesThroughHsl", kNone,
     "<a:srgbClr val=\"808080\"><a:satOff val=\"-100000\"/></a:srgbClr>", 0x7F7F7F},
    {"hugeModifiersSaturate", kNone,
     "<a:srgbClr val=\"FF0000\"><a:lumMod val=\"99999999999\"/><a:hueMod val=\"2147483647\"/>"
     "</a:srgbClr>",
     0xFFFFFF},
    {"modifierWithoutValIgnored", kNone, "<a:srgbClr val=\"FF0000\"><a:tint/></a:srgbClr>",
     0x0000FF},
    {"repeatedModifierLastWins", kNone,
     "<a:srgbClr val=\"336699\"><a:shade val=\"50\"/><a:shade val=\"100000\"/></a:srgbClr>",
     0x996633},
    {"whitespaceUnknownAndExtensionsSkipped", kNone,
     "<a:srgbClr val=\"FF0000\">\n  <a:extLst><a:ext uri=\"x\"><b:q xmlns:b=\"urn:b\"/></a:ext>"
     "</a:extLst> <a:unknownThing/> <x:y xmlns:x=\"urn:x\"><a:tint val=\"0\"/></x:y>\n"
     "<a:tint val=\"50000\"/></a:srgbClr>",
     0xBBBBFF},
    {"sysWindow", kNone, "<a:sysClr val=\"window\" lastClr=\"000000\"/>", 0xFFFFFF},
    {"sysWindowTextIsBlackWhateverLastClr", kNone,
     "<a:sysClr val=\"windowText\" lastClr=\"FFFFFF\"/>", 0x000000},
    {"presetAliceBlue", kNone, "<a:prstClr val=\"aliceBlue\"/>", 0xFFF8F0},
    {"presetDkSeaGreen", kNone, "<a:prstClr val=\"dkSeaGreen\"/>", 0x8BBC8F},
    {"presetLtGoldenrodYellow", kNone, "<a:prstClr val=\"ltGoldenrodYellow\"/>", 0x78FAFA},
    {"presetYellowGreen", kNone, "<a:prstClr val=\"yellowGreen\"/>", 0x32CD9A},
    {"schemeThroughTheme", kTheme, "<a:schemeClr val=\"accent2\"/>", 0x4D50C0},
    {"schemeTx1IsDk1", kTheme, "<a:schemeClr val=\"tx1\"/>", 0x000000},
    {"schemeBg2IsLt2", kTheme, "<a:schemeClr val=\"bg2\"/>", 0xE1ECEE},
    {"schemeWithOwnModifier", kTheme,
     "<a:schemeClr val=\"bg1\"><a:lumMod val=\"50000\"/></a:schemeClr>", 0x7F7F7F},
    {"schemeBg1ThroughDarkMap", kThemeAndMap, "<a:schemeClr val=\"bg1\"/>", 0x000000},
    {"schemeTx1ThroughDarkMap", kThemeAndMap, "<a:schemeClr val=\"tx1\"/>", 0xFFFFFF},
    {"schemeDk1StaysThemeDk1InMap", kThemeAndMap, "<a:schemeClr val=\"dk1\"/>", 0x000000},
    {"schemeAccent1ThroughMap", kThemeAndMap, "<a:schemeClr val=\"accent1\"/>", 0xBD814F},
};

class PaintColorTable : public ::testing::TestWithParam<Case> {};

TEST_P(PaintColorTable, ResolvesToTheExpectedColour) {
  const Case& c = GetParam();
  // Declared first and so destroyed last, after the state and the readers have gone.
  HeapBalance balance;
  State state;
  Oa12ColorMap map{};
  if (c.setup != kNone) {
    ASSERT_EQ(painttest::LoadTheme(painttest::ThemeXml(kScheme, "", ""), u"t", state.get()), 0);
  }
  if (c.setup == kThemeAndMap) {
    // A dark map: bg1 points to dk1 and tx1 to lt1. So bg1 resolves to black and tx1 to white, the
    // reverse of the cases with the theme alone, while dk1 named directly still means the theme's
    // dk1.
    Reader mapReader(Doc("<a:clrMap bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" "
                         "accent1=\"accent1\" hlink=\"hlink\" folHlink=\"folHlink\"/>"));
    ASSERT_TRUE(mapReader.ok());
    mapReader.Enter("clrMap", state.get());
    EXPECT_EQ(Oa12ParseColorMap(mapReader.get(), &map, state.get()), 0);
    Oa12SetColorMap(&map, state.get());
  }
  Reader reader(Doc(c.xml));
  ASSERT_TRUE(reader.ok());
  // Takes the element name out of the xml: it starts after the three characters <a: and ends at
  // the first blank, slash or bracket. Both <a:srgbClr val=...> and <a:hslClr/> come out right.
  const O12TagRecord tag = reader.Enter(
      std::string(c.xml).substr(3, std::string(c.xml).find_first_of(" />") - 3).c_str(),
      state.get());
  Oa12Color colour{};
  ASSERT_EQ(Oa12ParseColorType(reader.get(), tag.id, &colour, state.get()), 0);
  // -1 is the empty stack: the colour element must have been read to its end and taken off, so
  // that a caller can go on with the next element.
  EXPECT_EQ(state->tagStack.top, -1);
  // Resolving: a scheme value through the map (or theme), then the record's
  // own modifiers.
  Oa12Color copy = colour;
  // Only the value is replaced; the flags and modifiers read with the element stay in the record.
  // They are applied afterwards to the colour found: bg1 with lumMod 50% becomes FFFFFF and then
  // 7F7F7F. A literal colour has no scheme bit and skips this step.
  if (copy.value & kOa12SchemeBit) Oa12GetMapColor(copy.value, &copy.value, state.get());
  EXPECT_EQ(Oa12CalculateColor(&copy), c.expected) << std::hex << Oa12CalculateColor(&copy);
}

// The generator returns the case name as it is, so a failing case can be picked out by name.
INSTANTIATE_TEST_SUITE_P(Examples, PaintColorTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(PaintColor, ReaderFlagsValuesAndFailures) {
  HeapBalance balance;
  State state;
  // Each row gives the status and what must stand in flags and value afterwards. phClr leaves
  // 0x8000000E, the scheme bit with index 14, for a later lookup. Five hex digits give status 15.
  // A colour inside a colour, and an element that is never closed, give 9, and by then the outer
  // value has already been stored.
  struct {
    const char* xml;
    const char* name;
    uint16_t status;
    uint32_t flags;
    uint32_t value;
  } cases[] = {
      // Only the flags are cleared; an unknown name leaves the caller's value.
      {"<a:prstClr val=\"notAColour\"/>", "prstClr", 0, 0, 0x123456},
      {"<a:schemeClr val=\"accent9\"/>", "schemeClr", 0, 0, 0x123456},
      {"<a:sysClr val=\"btnFace\" lastClr=\"F0F0F0\"/>", "sysClr", 0, 0, 0x123456},
      {"<a:schemeClr val=\"phClr\"><a:lumOff val=\"-250\"/></a:schemeClr>", "schemeClr", 0,
       0x80000040u, 0x8000000Eu},
      {"<a:srgbClr val=\"12345\"/>", "srgbClr", 15, 0, 0x123456},
      {"<a:srgbClr val=\"FF0000\"><a:schemeClr val=\"tx1\"/></a:srgbClr>", "srgbClr", 9, 0,
       0x0000FF},
      {"<a:srgbClr val=\"FF0000\"><a:tint val=\"7\"/>", "srgbClr", 9, 1, 0x0000FF},
  };
  for (const auto& c : cases) {
    Reader reader(Doc(c.xml));
    const O12TagRecord tag = reader.Enter(c.name, state.get());
    Oa12Color colour{};
    // Filled with recognisable values beforehand, so the rows can tell a field the reader wrote
    // from one it left alone.
    colour.flags = 0xFFFF;
    colour.value = 0x123456;
    EXPECT_EQ(Oa12ParseColorType(reader.get(), tag.id, &colour, state.get()), c.status) << c.xml;
    EXPECT_EQ(colour.flags, c.flags) << c.xml;
    EXPECT_EQ(colour.value, c.value) << c.xml;
  }
  // Modifier units: hueOff in tenths of a degree, the others in tenths of a
  // percent, clamped where the rules say so.
  Reader reader(Doc("<a:srgbClr val=\"000000\"><a:tint val=\"200000\"/><a:shade val=\"-4\"/>"
                    "<a:alpha val=\"50000\"/><a:hueMod val=\"-100\"/><a:hueOff val=\"-60000\"/>"
                    "<a:lumMod val=\"75000\"/><a:lumOff val=\"-12345\"/><a:satMod val=\"12399\"/>"
                    "<a:satOff val=\"50\"/></a:srgbClr>"));
  const O12TagRecord tag = reader.Enter("srgbClr", state.get());
  Oa12Color c{};
  ASSERT_EQ(Oa12ParseColorType(reader.get(), tag.id, &c, state.get()), 0);
  // Each of the nine modifiers sets its bit, even where the stored number came out as 0. The top
  // bit goes with the HSL modifiers: in the table above, lumOff alone gave 0x80000040 and tint
  // alone gave 1.
  EXPECT_EQ(c.flags, 0x800001FFu);
  // 200000 is cut to 100000, and the negative shade and hueMod become 0. Tint, shade and alpha
  // keep the thousandths of a percent they are written in.
  EXPECT_EQ(c.tint, 100000);
  EXPECT_EQ(c.shade, 0);
  EXPECT_EQ(c.alpha, 50000);
  EXPECT_EQ(c.hueMod, 0);
  // The file counts 60000 to a degree, so -60000 is minus one degree, or -10 tenths. Offsets may
  // be negative, unlike hueMod above.
  EXPECT_EQ(c.hueOff, -10);
  EXPECT_EQ(c.lumMod, 750);
  // Division by 100 drops the remainder toward zero: -12345 gives -123, not -124, 12399 gives 123,
  // and 50 gives 0.
  EXPECT_EQ(c.lumOff, -123);
  EXPECT_EQ(c.satMod, 123);
  EXPECT_EQ(c.satOff, 0);
}

TEST(PaintColor, HslConversions) {
  // Started at 1 so that the zeros expected below must really have been written. Hue is in tenths
  // of a degree, saturation and luminance in tenths of a percent.
  uint32_t h = 1, s = 1, l = 1;
  Oa12ConvertRGBtoHSL(0x0000FF, &h, &s, &l);  // red
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(s, 1000u);
  EXPECT_EQ(l, 500u);
  Oa12ConvertRGBtoHSL(0xFF0000, &h, &s, &l);  // blue
  EXPECT_EQ(h, 2400u);
  // Red is one of the two highest channels, and green minus blue is negative, so the hue first
  // comes out at -60 degrees. Adding a full turn gives 300, that is 3000.
  Oa12ConvertRGBtoHSL(0xFF00FF, &h, &s, &l);  // magenta: negative hue wraps
  EXPECT_EQ(h, 3000u);
  Oa12ConvertRGBtoHSL(0xFFFFFF, &h, &s, &l);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(l, 1000u);
  uint32_t untouched = 77;
  // With one of the three results missing, the hue is not written either.
  Oa12ConvertRGBtoHSL(0x123456, &untouched, nullptr, &l);
  EXPECT_EQ(untouched, 77u);

  // Half of 255 is 127.5 and the fraction is dropped, which is why mid grey is 7F here and in the
  // table, not 80.
  EXPECT_EQ(Oa12ConvertHSLtoRGB(0, 0, 500), 0x7F7F7Fu);
  EXPECT_EQ(Oa12ConvertHSLtoRGB(1200, 1000, 500), 0x00FF00u);
  EXPECT_EQ(Oa12ConvertHSLtoRGB(2400, 1000, 500), 0xFF0000u);
  // A full turn of 3600 is accepted and gives the same red as hue 0.
  EXPECT_EQ(Oa12ConvertHSLtoRGB(3600, 1000, 500), 0x0000FFu);
  // Out-of-range arguments stay inside the byte of each channel.
  EXPECT_EQ(Oa12ConvertHSLtoRGB(0xFFFFFFFFu, 0xFFFFFFFFu, -5), 0x000000u);
  EXPECT_EQ(Oa12ConvertHSLtoRGB(0, 0, 99999), 0xFFFFFFu);
  // Every byte survives a round trip through the integer HSL within one step.
  for (uint32_t rgb : {0x4F81BDu, 0xC0504Du, 0x9BBB59u, 0x1F497Du, 0xEEECE1u, 0x010203u}) {
    // The three numbers hold only tenths, so the way back cannot be exact. The loop takes one byte
    // at a time and accepts a difference of up to 3 in each channel.
    Oa12ConvertRGBtoHSL(rgb, &h, &s, &l);
    const uint32_t back = Oa12ConvertHSLtoRGB(h, s, static_cast<int32_t>(l));
    for (int i = 0; i < 3; ++i) {
      const int a = (rgb >> (8 * i)) & 0xFF, b = (back >> (8 * i)) & 0xFF;
      EXPECT_LE(std::abs(a - b), 3) << std::hex << rgb << " -> " << back;
    }
  }
}

TEST(PaintColor, GammaFlagWorksOnEncodedComponents) {
  Oa12Color c{};
  c.value = 0x0000FF;
  // With the gamma flag the 50% tint mixes the stored bytes directly, so green and blue rise from
  // 0 to 7F. Without the flag the mixing is done in linear light, and the same tint on red gives
  // BB in the table above.
  c.flags = kOa12ColorTint | kOa12ColorGamma;
  c.tint = 50000;
  EXPECT_EQ(Oa12CalculateColor(&c), 0x7F7FFFu);
  // Caller-built records outside the ranges clamp instead of wrapping.
  c.flags = kOa12ColorTint;
  // A tint of 100000 leaves the colour as it is, so 300000 cut to that limit must give plain red
  // again. The same holds for the shade of 200000 below.
  c.tint = 300000;
  EXPECT_EQ(Oa12CalculateColor(&c), 0x0000FFu);
  c.flags = kOa12ColorShade;
  c.shade = 200000;
  EXPECT_EQ(Oa12CalculateColor(&c), 0x0000FFu);
  c.flags = kOa12ColorHsl | kOa12ColorLumOff | kOa12ColorHueOff;
  // The offset pushes luminance to its upper limit, where the colour is white whatever the hue, so
  // the extreme hueOff must do no more than not overflow.
  c.lumOff = INT32_MAX;
  c.hueOff = INT32_MIN;
  EXPECT_EQ(Oa12CalculateColor(&c), 0xFFFFFFu);
}

TEST(PaintColor, QueriesFailWithoutThemeOrForBadIndexes) {
  HeapBalance balance;
  State state;
  uint32_t out = 0;
  // Status 9 means there is no map or theme to ask, and 15 further down an index out of range. In
  // both cases out is set to 0xFFFFFFFF, so a caller must not count on its old value surviving.
  EXPECT_EQ(Oa12GetMapColor(0x80000000u, &out, state.get()), 9);  // no map, no theme
  EXPECT_EQ(out, 0xFFFFFFFFu);
  EXPECT_EQ(Oa12GetThemeColor(3, &out, state.get()), 9);
  Oa12ColorMap map{};
  // Slot 5 alone gets a colour. The map can then answer before any theme is loaded, and the scheme
  // bit in 0x80000005 is taken off before the index is used.
  map.colors[5].value = 0x00AA00;
  Oa12SetColorMap(&map, state.get());
  out = 0;
  // The scheme names have the indexes 0 to 16, phClr being 14 and tx2 the last, so 17 is the first
  // one out of range.
  EXPECT_EQ(Oa12GetMapColor(17, &out, state.get()), 15);
  EXPECT_EQ(out, 0xFFFFFFFFu);
  EXPECT_EQ(Oa12GetMapColor(0x80000005u, &out, state.get()), 0);
  EXPECT_EQ(out, 0x00AA00u);

  ASSERT_EQ(painttest::LoadTheme(painttest::ThemeXml(kScheme, "", ""), u"t", state.get()), 0);
  EXPECT_EQ(Oa12GetThemeColor(0x80000011u, &out, state.get()), 15);
  EXPECT_EQ(out, 0xFFFFFFFFu);
  // Index 1 is accent2, the second name in the sorted scheme map, hence C0504D with its bytes
  // reversed.
  EXPECT_EQ(Oa12GetThemeColor(0x80000001u, &out, state.get()), 0);
  EXPECT_EQ(out, 0x4D50C0u);
  // An override index that names no override is checked and not used; an
  // override with a colour scheme answers before the theme.
  Oa12SetCurrentThemeOverride(5, state.get());
  EXPECT_EQ(Oa12GetThemeColor(1, &out, state.get()), 0);
  EXPECT_EQ(out, 0x4D50C0u);
  Reader over(std::string("<a:themeOverride xmlns:a=\"") + painttest::kNsA +
              "\"><a:clrScheme name=\"o\"><a:accent2><a:srgbClr val=\"010203\"/></a:accent2>"
              "</a:clrScheme></a:themeOverride>");
  // The tag stack is emptied first, because the override is a document of its own and has to start
  // from the outermost level.
  O12TagStackReset(&state->tagStack);
  ASSERT_EQ(Oa12ParseThemeOverride(over.get(), u"o", state.get()), 0);
  // The override just read is now the current one, at index 0. The lookup of accent2 therefore
  // gives 010203 from the override in place of the theme's colour.
  EXPECT_EQ(Oa12GetCurrentThemeOverride(state.get()), 0);
  EXPECT_EQ(Oa12GetThemeColor(1, &out, state.get()), 0);
  EXPECT_EQ(out, 0x030201u);
  EXPECT_EQ(Oa12FindThemeOverride(u"o", state.get()), 0);
  // The name t belongs to the theme. Overrides are searched by their own names, and -1 means none
  // was found.
  EXPECT_EQ(Oa12FindThemeOverride(u"t", state.get()), -1);
}

TEST(PaintColor, ValueMapsAreSortedAndComplete) {
  // Compares neighbours strictly, so a repeated name fails as well as a wrong order. A new row
  // must go in at its sorted place.
  auto sorted = [](const UTXMLMAPENTRY* rows, unsigned n) {
    for (unsigned i = 1; i < n; ++i)
      if (std::string(rows[i - 1].name) >= rows[i].name) return false;
    return true;
  };
  EXPECT_TRUE(sorted(kOa12SchemeMap, kOa12SchemeMapRows));
  EXPECT_TRUE(sorted(kOa12PresetColorMap, kOa12PresetColorRows));
  EXPECT_TRUE(sorted(kOa12PresetPatternMap, kOa12PresetPatternRows));
  EXPECT_TRUE(sorted(kOa12DashMap, kOa12DashMapRows));
  EXPECT_TRUE(sorted(kOa12LineEndMap, kOa12LineEndMapRows));
  // Here the row number is the id, so adding a scheme name in the middle would shift the indexes
  // that the other tests write out, such as 1 for accent2. Pattern and dash ids start at 1
  // instead.
  for (unsigned i = 0; i < kOa12SchemeMapRows; ++i) EXPECT_EQ(kOa12SchemeMap[i].id, i);
  for (unsigned i = 0; i < kOa12PresetPatternRows; ++i) EXPECT_EQ(kOa12PresetPatternMap[i].id, i + 1);
  for (unsigned i = 0; i < kOa12DashMapRows; ++i) EXPECT_EQ(kOa12DashMap[i].id, i + 1);
  // Indexed by whole percent. These entries are the ones behind the scrgb cases: r of 1000 is 1%
  // and gives 31, or 0x1F, and 50000 is 50% and gives 186, or 0xBA.
  EXPECT_EQ(kOa12ScRgbTable[1], 31);
  EXPECT_EQ(kOa12ScRgbTable[50], 186);
  EXPECT_EQ(kOa12ScRgbTable[100], 255);
  // Strictly rising over all 101 entries, so two different percentages never give the same byte.
  for (unsigned p = 1; p <= 100; ++p) EXPECT_GT(kOa12ScRgbTable[p], kOa12ScRgbTable[p - 1]);
}

}  // namespace

// A value the XML reader cannot decode for want of memory is reported, not
// read as absent: at every allocation failure the reader either answers an
// out-of-memory status or has read the whole colour. The padded values (past
// the reader's 16384-unit text chunk) make decoding them allocate.
TEST(PaintColor, AttributeLostToMemoryIsReported) {
  // Blanks in front of a number do not change what it means, so the padded attributes still read
  // as 7200000, which is 120 degrees, and 50000.
  const std::string pad(20000, ' ');
  const std::string xml = Doc("<a:hslClr hue=\"" + pad + "7200000\" sat=\"100000\" lum=\"50000\">"
                              "<a:lumMod val=\"" + pad + "50000\"/></a:hslClr>");
  // The record from a run without failures. Later runs that report success are compared with it,
  // and that same run tells how many allocations there are to fail.
  Oa12Color clean{};
  uint64_t allocations = 0;
  {
    State state;
    Reader reader(xml);
    const O12TagRecord tag = reader.Enter("hslClr", state.get());
    // Read after Enter, so that only the allocations made while the colour is parsed are counted.
    // The loop below arms the failure at the same point for the same reason.
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12ParseColorType(reader.get(), tag.id, &clean, state.get()), 0);
    allocations = HeapTestCount() - before;
  }
  // Shows that the padded lumMod was really decoded, 50000 / 100 = 500. With a reference that
  // lacked it, the comparison below would prove nothing.
  ASSERT_EQ(clean.lumMod, 500);
  ASSERT_NE(clean.value, 0u);
  int reported = 0;
  // Fails each allocation of the parse once, with a new state and reader each time, so a failed
  // round leaves nothing behind for the next.
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    State state;
    Reader reader(xml);
    const O12TagRecord tag = reader.Enter("hslClr", state.get());
    Oa12Color colour{};
    HeapTestFailAt(n);
    const uint16_t s = Oa12ParseColorType(reader.get(), tag.id, &colour, state.get());
    // Switched off at once, so the comparison and the destructors at the end of the round run with
    // normal memory.
    HeapTestFailAt(0);
    if (s == 0) {
      // A success despite the failed allocation is accepted only if the record equals the
      // reference byte for byte. A lost attribute would leave a different value or a missing flag.
      EXPECT_EQ(std::memcmp(&colour, &clean, sizeof colour), 0) << "allocation " << n;
      continue;
    }
    // Two statuses stand for lack of memory and both are accepted here, but only kFutNoMemory
    // counts towards the minimum below.
    EXPECT_TRUE(s == kFutNoMemory || s == kFutNoMemoryStack) << "allocation " << n << ": " << s;
    if (s == kFutNoMemory) ++reported;
  }
  // At least the two padded values were lost and reported.
  EXPECT_GE(reported, 2);
}
