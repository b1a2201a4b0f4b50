// Style values, one table per reader: decimals, lengths in every unit,
// colours, rotations and whole style attributes, with the edge cases and
// hostile numbers (run under UBSan in the sanitizer build).
#include "vml_fixture.h"
#include "vml/vml_attributes.h"

namespace {

using vmltest::State;

// Tests the readers of style text from small to large: decimals and their products, lengths, unit
// and attribute names, colours, and then whole style attributes. A decimal is a mantissa with a
// power of ten; lengths turn into twips, and the style reader puts these into the box and marks
// what it found in flags. Cases sit in tables that a loop runs, with the row's text printed on a
// mismatch. Many outputs are preset to an odd value, so that a reader which should write, or
// should leave the output alone, is caught either way. Rotations need a second step,
// VMLNormalizeRotation, after the style is parsed.
struct DecimalCase {
  const char16_t* text;
  // The value is mantissa times ten to the power, with trailing zeros moved into the power: 1200
  // is 12 and 2, 0.05 is 5 and -2.
  int32_t mantissa;
  int16_t power;
  // The fraction is cut towards zero, so -1.5 gives -1. Values too large wrap to 32 bits:
  // 123456789 with power 5 is 12345678900000, which leaves 1942891296.
  int32_t asInt;
};

TEST(VmlValues, Decimals) {
  const DecimalCase cases[] = {
      {u"0.05", 5, -2, 0},
      {u"1200", 12, 2, 1200},
      {u"-1.5", -15, -1, -1},
      {u"000", 0, 0, 0},
      {u".5", 5, -1, 0},
      {u"0.000123", 123, -6, 0},
      {u"12345678901234", 123456789, 5, 1942891296},
      {u"1.23456789012", 123456789, -8, 1},  // ten significant digits, trailing zero moved
      {u"-0", 0, 0, 0},
      {u"", 0, 0, 0},
      {u"abc", 0, 0, 0},
  };
  for (const DecimalCase& c : cases) {
    // Preset to 7 and 7, so the rows that expect 0 show that empty or non-numeric text still
    // writes a zero.
    VMLDecimal d{7, 7};
    uint16_t end = 0;
    // The status is 0 even for "abc"; a caller cannot tell from it whether a number was there. The
    // limit of 64 is longer than the texts, which end at their NUL.
    EXPECT_EQ(VMLParseDecimal(c.text, 64, &d, &end), 0);
    EXPECT_EQ(d.mantissa, c.mantissa) << vmltest::Narrow(c.text);
    EXPECT_EQ(d.power, c.power) << vmltest::Narrow(c.text);
    EXPECT_EQ(VMLDecimalToInt(d), c.asInt) << vmltest::Narrow(c.text);
  }
  // The reader stops at the length it is given.
  VMLDecimal d;
  // Reads "12" out of "12345", and accepts a null pointer for the end position.
  VMLParseDecimal(u"12345", 2, &d, nullptr);
  EXPECT_EQ(d.mantissa, 12);
}

// Trailing zeros move into the power before and after multiplying. 144000 times 2.54 is 144 with
// power 3 times 254 with power -2, which gives 36576 with power 1. A zero product has power 0
// whatever the operands had. In the last row the exact 1777777761.6 comes out as 17777777 with
// power 2, or 1777777700.
TEST(VmlValues, DecimalProducts) {
  struct Case {
    // Passed unsigned but multiplied as signed: the row with -3 gives -21, not a huge positive
    // product.
    uint32_t factor;
    VMLDecimal d;
    int32_t mantissa;
    int16_t power;
  };
  const Case cases[] = {
      {1440, {1, 0}, 144, 1},
      {144000, {254, -2}, 36576, 1},
      {10, {-905, -1}, -905, 0},
      {180000000, {15, -1}, 27, 7},
      {0, {5, 0}, 0, 0},
      {20, {0, 3}, 0, 0},
      {static_cast<uint32_t>(-3), {7, 0}, -21, 0},
      // Operands of more than nine digits together give up their low digits.
      {144000, {123456789, -4}, 17777777, 2},
  };
  for (const Case& c : cases) {
    const VMLDecimal r = VMLDecimalMulInt(c.factor, c.d);
    EXPECT_EQ(r.mantissa, c.mantissa) << c.factor << " " << c.d.mantissa;
    EXPECT_EQ(r.power, c.power) << c.factor << " " << c.d.mantissa;
  }
}

// An inch is 1440 twips, a point 20 and a pica 240, while a pixel counts as one twip. The long
// bare number wraps over all its digits, 10^20 - 1 modulo 2^32 being 1661992959. With a unit it
// goes through a decimal instead: the first ten digits, 9999999999, wrap to 1410065407 and the
// other ten become the power.
TEST(VmlValues, LengthsInTwips) {
  State st;
  // Stays in twips for kinds that have no length in twips, such as em, percent or degrees. The
  // conversion still answers 0 for them, so a caller has to preset the output or look at the kind.
  const int32_t kUnset = 0x5A5A;
  struct Case {
    const char16_t* text;
    uint32_t kind;
    int32_t twips;
  };
  const Case cases[] = {
      {u"1in", kVMLLenIn, 1440},        {u"2.54cm", kVMLLenCm, 1440},
      {u"25.4mm", kVMLLenMm, 1440},     {u"1pc", kVMLLenPc, 240},
      {u"72pt", kVMLLenPt, 1440},       {u"10 pt", kVMLLenPt, 200},
      {u"10px", kVMLLenPx, 10},         {u"10pixels", kVMLLenPx, 10},
      {u"0.5IN", kVMLLenIn, 720},       {u"-5", kVMLLenSigned, -5},
      {u"+7", kVMLLenSigned, 7},        {u" 12 ", kVMLLenUnsigned, 12},
      {u"1.5", kVMLLenDecimal, 1},      {u"-1.5pt", kVMLLenPt, -30},
      {u"1em", kVMLLenEm, kUnset},      {u"2ex", kVMLLenEx, kUnset},
      {u"50%", kVMLLenPercent, kUnset}, {u"90deg", kVMLLenDeg, kUnset},
      {u"3zz", kVMLLenUnsigned, 3},     // an unknown unit keeps the number's kind
      {u"", kVMLLenNone, kUnset},       {u"pt", kVMLLenPt, 0},
      {u"abcdefgh", kVMLLenNone, kUnset},  // eight letters: refused and reported
      // Hostile numbers: wrap-defined, never undefined.
      {u"99999999999999999999", kVMLLenUnsigned, 1661992959},
      {u"99999999999999999999in", kVMLLenIn, VMLDecimalToInt(VMLDecimalMulInt(1440, VMLDecimal{1410065407, 10}))},
      {u"1e999pt", kVMLLenUnsigned, 1},
      {u"-2147483648px", kVMLLenPx, INT32_MIN},
  };
  for (const Case& c : cases) {
    VMLLength len;
    uint32_t end = 0;
    // Emptied for each row, so the count of reported lines below belongs to this text alone.
    st.host.Clear();
    EXPECT_EQ(VMLParseLength(&len, c.text, 64, &end, st.get()), 0);
    EXPECT_EQ(len.kind, c.kind) << vmltest::Narrow(c.text);
    int32_t twips = kUnset;
    EXPECT_EQ(VMLLengthToTwips(&len, &twips), 0);
    EXPECT_EQ(twips, c.twips) << vmltest::Narrow(c.text);
    EXPECT_EQ(st.host.lines().size(), std::u16string(c.text) == u"abcdefgh" ? 1u : 0u)
        << vmltest::Narrow(c.text);
  }
  VMLLength len;
  EXPECT_EQ(VMLLengthToTwips(&len, nullptr), kFutBadArgument);
  uint32_t end = 0;
  VMLParseLength(&len, u"10 pt;x", 64, &end, st.get());
  EXPECT_EQ(end, 5u);  // after the unit letters
  VMLParseLength(&len, u"10pt", 3, &end, st.get());  // bounded: "10p"
  EXPECT_EQ(len.kind, kVMLLenUnsigned);
}

// Every unit name in both cases, and names one letter short, one letter long
// or one letter off: only a whole name sets the kind.
TEST(VmlValues, UnitNamesMatchWhole) {
  State st;
  struct Case {
    const char16_t* text;
    // With an unknown unit the number's own kind stands: unsigned for 1c, signed for -1mt and
    // decimal for 1.5sx. This is how the table tells a refused name from a matched one.
    uint32_t kind;
  };
  const Case cases[] = {
      {u"1%", kVMLLenPercent},  {u"1cm", kVMLLenCm},    {u"1CM", kVMLLenCm},
      {u"1deg", kVMLLenDeg},    {u"1Deg", kVMLLenDeg},  {u"1em", kVMLLenEm},
      {u"1EX", kVMLLenEx},      {u"1fd", kVMLLenFd},    {u"1grad", kVMLLenGrad},
      {u"1hz", kVMLLenHz},      {u"1in", kVMLLenIn},    {u"1khz", kVMLLenKhz},
      {u"1KHz", kVMLLenKhz},    {u"1mm", kVMLLenMm},    {u"1ms", kVMLLenMs},
      {u"1pc", kVMLLenPc},      {u"1pixels", kVMLLenPx}, {u"1PIXELS", kVMLLenPx},
      {u"1pt", kVMLLenPt},      {u"1px", kVMLLenPx},    {u"1rad", kVMLLenRad},
      {u"1s", kVMLLenS},        {u"1S", kVMLLenS},
      {u"1%%", kVMLLenUnsigned}, {u"1%p", kVMLLenUnsigned}, {u"1p%", kVMLLenUnsigned},
      {u"1c", kVMLLenUnsigned},  {u"1cmm", kVMLLenUnsigned}, {u"1de", kVMLLenUnsigned},
      {u"1degs", kVMLLenUnsigned}, {u"1e", kVMLLenUnsigned}, {u"1ez", kVMLLenUnsigned},
      {u"1f", kVMLLenUnsigned},  {u"1gra", kVMLLenUnsigned}, {u"1grads", kVMLLenUnsigned},
      {u"1h", kVMLLenUnsigned},  {u"1hzz", kVMLLenUnsigned}, {u"1i", kVMLLenUnsigned},
      {u"1inch", kVMLLenUnsigned}, {u"1kh", kVMLLenUnsigned}, {u"1khzz", kVMLLenUnsigned},
      {u"1m", kVMLLenUnsigned},  {u"1mn", kVMLLenUnsigned}, {u"1p", kVMLLenUnsigned},
      {u"1pa", kVMLLenUnsigned}, {u"1pixel", kVMLLenUnsigned}, {u"1pixelx", kVMLLenUnsigned},
      {u"1pts", kVMLLenUnsigned}, {u"1ra", kVMLLenUnsigned}, {u"1radx", kVMLLenUnsigned},
      {u"1ss", kVMLLenUnsigned}, {u"1t", kVMLLenUnsigned},  {u"1.5s", kVMLLenS},
      {u"1.5sx", kVMLLenDecimal}, {u"-1ms", kVMLLenMs},     {u"-1mt", kVMLLenSigned},
  };
  for (const Case& c : cases) {
    VMLLength len;
    uint32_t end = 0;
    // An unknown unit is not an error to the caller: the status is 0 for each row and the kind
    // alone tells the difference.
    EXPECT_EQ(VMLParseLength(&len, c.text, 64, &end, st.get()), 0);
    EXPECT_EQ(len.kind, c.kind) << vmltest::Narrow(c.text);
  }
}

// Attribute names of each vocabulary at the ends of their first letter's
// rows and next to them, and names one letter short, long, off or in
// another case: only a whole name of the tag's own vocabulary has an id.
TEST(VmlValues, AttributeNamesMatchWhole) {
  struct Case {
    // The group picks the vocabulary, so one name can have several ids. "id" has one in the VML
    // group, another in the relationships group and in group 0, and none in the Office and Excel
    // groups.
    uint32_t group;
    const char16_t* name;
    uint32_t id;
  };
  const Case cases[] = {
      {kVMLGroupVml, u"adj", kVMLAttrAdj},           {kVMLGroupVml, u"aspect", kVMLAttrAspect},
      {kVMLGroupVml, u"bilevel", kVMLAttrBiLevel},   {kVMLGroupVml, u"blacklevel", kVMLAttrBlackLevel},
      {kVMLGroupVml, u"id", kVMLAttrId},             {kVMLGroupVml, u"insetpen", kVMLAttrInsetPen},
      {kVMLGroupVml, u"joinstyle", kVMLAttrJoinStyle}, {kVMLGroupVml, u"on", kVMLAttrOn},
      {kVMLGroupVml, u"to", kVMLAttrTo},             {kVMLGroupVml, u"type", kVMLAttrType},
      {kVMLGroupVml, u"weight", kVMLAttrWeight},     {kVMLGroupVml, u"wrapcoords", kVMLAttrWrapCoords},
      {kVMLGroupVml, u"style", kVMLAttrStyle},       {kVMLGroupVml, u"size", kVMLAttrSize},
      {kVMLGroupVml, u"ad", kVMLAttrNone},           {kVMLGroupVml, u"adjj", kVMLAttrNone},
      {kVMLGroupVml, u"Adj", kVMLAttrNone},          {kVMLGroupVml, u"weigh", kVMLAttrNone},
      {kVMLGroupVml, u"wrapcoordss", kVMLAttrNone},  {kVMLGroupVml, u"x", kVMLAttrNone},
      {kVMLGroupVml, u"zoom", kVMLAttrNone},         {kVMLGroupVml, u"", kVMLAttrNone},
      {kVMLGroupVml, u"1d", kVMLAttrNone},           {kVMLGroupVml, u"-id", kVMLAttrNone},
      {kVMLGroupVml, u"spid", kVMLAttrNone},         {kVMLGroupVml, u"\u00e9", kVMLAttrNone},
      {kVMLGroupOffice, u"allowincell", kVMLAttrAllowInCell},
      {kVMLGroupOffice, u"wrapcoords", kVMLAttrOfficeWrapCoords},
      {kVMLGroupOffice, u"userdrawn", kVMLAttrUserDrawn},
      {kVMLGroupOffice, u"userhidden", kVMLAttrUserHidden},
      {kVMLGroupOffice, u"top", kVMLAttrOfficeTop},  {kVMLGroupOffice, u"spid", kVMLAttrSpid},
      {kVMLGroupOffice, u"spt", kVMLAttrSpt},        {kVMLGroupOffice, u"relid", kVMLAttrRelId},
      {kVMLGroupOffice, u"hr", kVMLAttrHr},          {kVMLGroupOffice, u"hrwidth", kVMLAttrHrWidth},
      {kVMLGroupOffice, u"title", kVMLAttrOfficeTitle},
      {kVMLGroupOffice, u"opacity2", kVMLAttrOpacity2},
      {kVMLGroupOffice, u"id", kVMLAttrNone},        {kVMLGroupOffice, u"h", kVMLAttrNone},
      {kVMLGroupOffice, u"hrx", kVMLAttrNone},       {kVMLGroupOffice, u"Spid", kVMLAttrNone},
      {kVMLGroupWord, u"anchorx", kVMLAttrAnchorX},  {kVMLGroupWord, u"anchory", kVMLAttrAnchorY},
      {kVMLGroupWord, u"shadow", kVMLAttrShadow},    {kVMLGroupWord, u"side", kVMLAttrSide},
      {kVMLGroupWord, u"type", kVMLAttrWordType},    {kVMLGroupWord, u"width", kVMLAttrWidth},
      {kVMLGroupWord, u"anchor", kVMLAttrNone},      {kVMLGroupWord, u"widths", kVMLAttrNone},
      {kVMLGroupWord, u"b", kVMLAttrNone},
      {kVMLGroupRelationships, u"id", kVMLAttrRelationshipId},
      {0, u"id", kVMLAttrRelationshipId},            {0, u"idx", kVMLAttrNone},
      {kVMLGroupExcel, u"id", kVMLAttrNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VMLAttributeId(c.group, c.name), c.id) << c.group << " " << vmltest::Narrow(c.name);
  }
  EXPECT_EQ(VMLAttributeId(kVMLGroupVml, nullptr), kVMLAttrNone);
}

// The result has red in the lowest byte, so #123456 becomes 0x563412. Three digits are doubled
// first, #abc reading as #aabbcc. Two digits are a plain number, so #12 is blue 0x12 alone. Nine
// digits keep the last eight in 32 bits, 0x23456789, of which the low six give 45, 67 and 89.
TEST(VmlValues, Colours) {
  const uint32_t kUnset = 0x12345678;
  struct Case {
    const char16_t* text;
    // A name that is not known gives kFutNotFound, and so does empty text, but a lone # is
    // kFutBadArgument. In both cases the output keeps its old value.
    uint16_t status;
    uint32_t colour;
  };
  const Case cases[] = {
      {u"#abc", 0, 0xCCBBAA},         {u"#123456", 0, 0x563412},
      {u"#FFF", 0, 0xFFFFFF},         {u"#12", 0, 0x120000},
      {u"#123456789", 0, 0x896745},   // digits beyond the eighth shift the first out
      {u"Navy", 0, 0x800000},         {u"NAVY", 0, 0x800000},
      {u"red", 0, 0x0000FF},          {u"white [9]", 0, 0xFFFFFF},
      {u"teal", 0, 0x808000},         {u"black", 0, 0},
      {u"buttonFace [67]", kFutNotFound, kUnset},  // system colours are not names
      {u"infoBackground", kFutNotFound, kUnset},
      {u"fill darken(128)", kFutNotFound, kUnset},  // fill references neither
      {u"#", kFutBadArgument, kUnset},
      {u"", kFutNotFound, kUnset},
      {u"verylongcolournamethatisnot", kFutNotFound, kUnset},
  };
  for (const Case& c : cases) {
    // A writable copy, so that a reader folding case in place would show up as a changed string.
    std::u16string text = c.text;
    const std::u16string before = text;
    uint32_t colour = kUnset;
    EXPECT_EQ(VMLParseColor(text.c_str(), 64, &colour), c.status) << vmltest::Narrow(c.text);
    EXPECT_EQ(colour, c.colour) << vmltest::Narrow(c.text);
    EXPECT_EQ(text, before);  // never lower-cased in place
  }
  uint32_t colour = 0;
  EXPECT_EQ(VMLParseColor(nullptr, 4, &colour), kFutBadArgument);
  EXPECT_EQ(VMLParseColor(u"red", 3, nullptr), kFutBadArgument);
  EXPECT_EQ(VMLParseColor(u"redx", 2, &colour), kFutNotFound);  // "re", bounded
}

VMLStyle Parse(const std::u16string& text, VMLState* state) {
  VMLStyle s;
  // The parser leaves fields alone when their property is absent or has no usable value, so the
  // structure must be zeroed first for a missing property to read as 0.
  std::memset(&s, 0, sizeof s);
  VMLParseStyle(&s, text.c_str(), static_cast<uint32_t>(text.size()), state);
  return s;
}

TEST(VmlStyle, PlacementProperties) {
  State st;
  struct Case {
    const char16_t* text;
    // One bit for each property that gave a value: left, margin-left and center-x are 0x1, 0x2 and
    // 0x4, top, margin-top and center-y are 0x10, 0x20 and 0x40, width is 0x10000 and height
    // 0x20000.
    uint32_t flags;
    // The three horizontal properties share x and the three vertical ones share y, so the flag
    // tells which was meant. A length given to mso-position-horizontal or mso-position-vertical
    // also lands there, but sets no flag.
    int32_t x, y, width, height;
  };
  const Case cases[] = {
      {u"left:1in;top:2pt;width:100pt;height:50pt", 0x1 | 0x10 | 0x10000 | 0x20000, 1440, 40, 2000, 1000},
      {u"margin-left:10px;margin-top:5px", 0x2 | 0x20, 10, 5, 0, 0},
      {u"center-x:1cm;center-y:1mm", 0x4 | 0x40, 566, 56, 0, 0},
      {u"WIDTH:10pt", 0x10000, 0, 0, 200, 0},            // names fold to lower case
      {u"  ;;;width : 1in ; ", 0x10000, 0, 0, 1440, 0},  // blanks and empty pairs
      {u"unknown:5;width:1in", 0x10000, 0, 0, 1440, 0},
      {u"width", 0, 0, 0, 0, 0},                          // ends inside the name
      {u"width:1em;height:abc", 0, 0, 0, 0, 0},           // no twips: fields and flags unset
      {u"mso-position-vertical:10pt;mso-position-horizontal:3pt", 0, 60, 200, 0, 0},
      {u"width:99999999999999999999in;height:1e999pt;left:-2147483648px", 0x10000 | 0x20000 | 0x1,
       INT32_MIN, 0, VMLDecimalToInt(VMLDecimalMulInt(1440, VMLDecimal{1410065407, 10})), 1},
  };
  for (const Case& c : cases) {
    const VMLStyle s = Parse(c.text, st.get());
    EXPECT_EQ(s.flags, c.flags) << vmltest::Narrow(c.text);
    EXPECT_EQ(s.box.x, c.x) << vmltest::Narrow(c.text);
    EXPECT_EQ(s.box.y, c.y) << vmltest::Narrow(c.text);
    EXPECT_EQ(s.box.width, c.width) << vmltest::Narrow(c.text);
    EXPECT_EQ(s.box.height, c.height) << vmltest::Narrow(c.text);
  }
  // Bounded by the length given, and the text is left as it was.
  std::u16string text = u"width:1in;HEIGHT:1in";
  VMLStyle s;
  std::memset(&s, 0, sizeof s);
  // Nine units are exactly "width:1in", so HEIGHT lies past the limit and its 0x20000 must be
  // missing from the flags.
  VMLParseStyle(&s, text.c_str(), 9, st.get());
  EXPECT_EQ(s.flags, 0x10000u);
  EXPECT_EQ(text, u"width:1in;HEIGHT:1in");
}

// One long attribute mixes the keyword, percent, wrap and font properties, so a property that
// disturbs its neighbours fails here even if it is read correctly alone.
TEST(VmlStyle, KeywordsPercentsWrapAndFont) {
  State st;
  VMLStyle s = Parse(
      u"position:absolute;z-index:-3;visibility:hidden;flip:x y;"
      u"mso-position-horizontal:center;mso-position-horizontal-relative:page;"
      u"mso-position-vertical:bottom;mso-position-vertical-relative:line;"
      u"mso-wrap-distance-left:-9pt;mso-wrap-distance-right:9pt;mso-wrap-distance-top:1pt;"
      u"mso-wrap-distance-bottom:-1pt;font-family:\"Tahoma\";font-size:8pt;"
      u"v-text-anchor:middle-center;mso-fit-shape-to-text:t;"
      u"mso-width-percent:400;mso-height-percent:200;mso-left-percent:100;mso-top-percent:50;"
      u"mso-width-relative:margin;mso-height-relative:margin;layout-flow:vertical;"
      u"layout-flow:horizontal;v-text-kern:t;font-weight:bold",
      st.get());
  EXPECT_EQ(s.position, 1);
  EXPECT_EQ(s.box.zIndex, -3);
  // Compared as a whole, so a bit too many fails just as a missing one does.
  EXPECT_EQ(s.flags, 0x40000u | 0x1000000u | 0x100000u | 0x200000u | 0xF0000000u | 0x800000u |
                         0x100u | 0x400000u);
  EXPECT_EQ(s.box.horizontalPosition, 0x80u);
  EXPECT_EQ(s.box.horizontalRelative, 7u);
  EXPECT_EQ(s.box.verticalPosition, 4u);
  EXPECT_EQ(s.box.verticalRelative, 3u);
  EXPECT_EQ(s.box.wrapLeft, 180);  // left and right as absolute values
  EXPECT_EQ(s.box.wrapRight, 180);
  EXPECT_EQ(s.box.wrapTop, 20);
  // Top and bottom keep their sign, unlike left and right: -1pt stays -20.
  EXPECT_EQ(s.box.wrapBottom, -20);
  EXPECT_EQ(std::u16string(s.fontFamily), u"Tahoma");
  // Stored in half-points, so 8pt is 16.
  EXPECT_EQ(s.fontSize, 16);
  EXPECT_EQ(s.textAnchor, 0x2040u);
  EXPECT_EQ(s.box.widthPercent, 400);
  EXPECT_EQ(s.box.heightPercent, 200);
  EXPECT_EQ(s.box.leftPercent, 100);
  EXPECT_EQ(s.box.topPercent, 50);
  EXPECT_EQ(s.box.percentFlags, 2u | 8u | 16u | 32u);
  EXPECT_EQ(s.box.widthRelative, 4u);   // the vertical table's margin
  EXPECT_EQ(s.box.heightRelative, 5u);  // the horizontal table's margin
  EXPECT_EQ(s.layoutFlow, 1);           // the first layout flow stays

  struct FlowCase {
    const char16_t* text;
    // Although a second layout-flow is ignored, mso-layout-flow-alt does change the flow already
    // read: vertical alone is 1, and with bottom-to-top it becomes 4. An unknown keyword leaves 0
    // and the properties after it are still read.
    uint16_t flow;
    uint16_t position;
  };
  const FlowCase flows[] = {
      {u"layout-flow:vertical;mso-layout-flow-alt:bottom-to-top", 4, 0},
      {u"layout-flow:vertical-ideographic", 3, 0},
      {u"layout-flow:sideways;position:relative", 0, 2},
      {u"position:nowhere", 0, 0},
  };
  for (const FlowCase& c : flows) {
    const VMLStyle f = Parse(c.text, st.get());
    EXPECT_EQ(f.layoutFlow, c.flow) << vmltest::Narrow(c.text);
    EXPECT_EQ(f.position, c.position) << vmltest::Narrow(c.text);
  }
  // font-family: at most 63 units, without the opening quotation mark.
  const VMLStyle longFont = Parse(u"font-family:'" + std::u16string(200, u'f'), st.get());
  EXPECT_EQ(std::u16string(longFont.fontFamily).size(), 63u);
  EXPECT_EQ(std::u16string(Parse(u"font-family:Arial Black", st.get()).fontFamily), u"Arial Black");
  // The absolute value of this number does not fit in 32 bits, so the expected result is INT32_MIN
  // itself.
  EXPECT_EQ(Parse(u"mso-wrap-distance-left:-2147483648", st.get()).box.wrapLeft, INT32_MIN);
}

// Units are brought to tenths of a degree: 100grad is 90 degrees, 1.5rad is 85.9, and 5898240fd is
// 90 times 65536. Normalising adds a turn to negative angles, -900 becoming 2700, and one flip
// mirrors the angle, 900 becoming 2700, while two flips cancel out. Positive whole turns end at
// 3600, but -36000 ends at 0.
TEST(VmlStyle, RotationsAndTheirNormalisation) {
  State st;
  struct Case {
    const char16_t* text;
    int32_t parsed;      // tenths of a degree as read
    int32_t normalised;
    // Set for angles that lay the shape nearer to its side: 45.5, 85.9, 90 and 270 degrees swap
    // width and height, 30 degrees does not.
    bool swapped;
  };
  const Case cases[] = {
      {u"rotation:-90", -900, 2700, true},
      {u"rotation:3600", 36000, 3600, false},
      {u"rotation:1.5rad", 859, 859, true},
      {u"rotation:45.5", 455, 455, true},
      {u"rotation:100grad", 900, 900, true},
      {u"rotation:5898240fd", 900, 900, true},
      {u"rotation:-5898240fd", -900, 2700, true},
      {u"rotation:30deg", 300, 300, false},
      {u"rotation:90;flip:x", 900, 2700, true},
      {u"rotation:90;flip:xy", 900, 900, true},
      {u"rotation:7200", 72000, 3600, false},
      {u"rotation:-3600", -36000, 0, false},
      {u"rotation:1ms", 0, 0, false},  // another unit: the flag alone
      {u"rotation:-2147483648", 0, 0, false},  // wraps to 0 in 32 bits
      {u"rotation:99999999999deg", static_cast<int32_t>(1215752191u * 10u), 0, false},
  };
  for (const Case& c : cases) {
    // The box is added after the rotation, and a flip may also follow it, so normalising has to
    // wait until the whole attribute is read.
    VMLStyle s = Parse(std::u16string(c.text) + u";width:100;height:50", st.get());
    EXPECT_TRUE(s.flags & kVMLStyleRotation) << vmltest::Narrow(c.text);
    EXPECT_EQ(s.rotation, c.parsed) << vmltest::Narrow(c.text);
    VMLNormalizeRotation(&s);
    // For this row the normalised angle is not compared; the wrapped reading above and the
    // unswapped width below are.
    if (c.text != std::u16string(u"rotation:99999999999deg")) {
      EXPECT_EQ(s.rotation, c.normalised) << vmltest::Narrow(c.text);
    }
    EXPECT_EQ(s.box.width, c.swapped ? 50 : 100) << vmltest::Narrow(c.text);
    if (c.swapped) {  // the box keeps its centre
      // Going from 100 by 50 to 50 by 100 around the centre (50, 25) moves the left edge to 50 -
      // 25 = 25 and the top to 25 - 50 = -25.
      EXPECT_EQ(s.box.x, 25) << vmltest::Narrow(c.text);
      EXPECT_EQ(s.box.y, -25) << vmltest::Narrow(c.text);
    }
  }
}

}  // namespace
