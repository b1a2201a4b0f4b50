// Paragraph and character property readers: tables of pPr, list-level and
// rPr snippets against the values and presence bits they give; nesting and
// memory failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "text_fixture.h"

namespace {

using texttest::HeapBalance;
using texttest::Snippet;

// One row of the paragraph table: a snippet and the check of what it leaves in properties that
// started as zeros.
struct ParaCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  const char* xml;  // a:pPr or a list-style level
  std::function<void(const Oa12ParaProps&)> check;
};

// The level is stored as lvl + 1, which leaves 0 for a level that is absent or out of range: lvl 8
// gives 9, while 9 and -1 both give 0. Most checks compare the presence bits for equality, so a
// stray bit fails as much as a lacking one.
const ParaCase kParaCases[] = {
    {"lvl0GivesLevel1", "<a:pPr lvl=\"0\"/>", [](auto& p) { EXPECT_EQ(p.level, 1u); }},
    {"lvl8GivesLevel9", "<a:pPr lvl=\"8\"/>", [](auto& p) { EXPECT_EQ(p.level, 9u); }},
    {"lvl9GivesLevel0", "<a:pPr lvl=\"9\"/>", [](auto& p) { EXPECT_EQ(p.level, 0u); }},
    {"lvlNegativeGivesLevel0", "<a:pPr lvl=\"-1\"/>", [](auto& p) { EXPECT_EQ(p.level, 0u); }},
    {"algnDistIsLeft", "<a:pPr algn=\"dist\"/>",
     [](auto& p) {
       // The value dist is read as 1 and still counts as given: the presence bit is set.
       EXPECT_EQ(p.format.alignment, 1u);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaAlign);
     }},
    {"algnValues", "<a:pPr algn=\"ctr\"/>", [](auto& p) { EXPECT_EQ(p.format.alignment, 3u); }},
    {"algnJust", "<a:pPr algn=\"just\"/>", [](auto& p) { EXPECT_EQ(p.format.alignment, 4u); }},
    {"marginsToTwips", "<a:pPr marL=\"457200\" marR=\"-5\" indent=\"-342900\"/>",
     [](auto& p) {
       // 457200 / 635 is exactly 720. The indent would be exactly -540, but 318 is added whatever
       // the sign, so -342582 / 635 is cut to -539. A right margin of -5 ends as 0 and still sets
       // its bit.
       EXPECT_EQ(p.format.marL, 720);
       EXPECT_EQ(p.format.marR, 0);
       EXPECT_EQ(p.format.indent, -539);  // (-342900 + 318) / 635 toward zero
       EXPECT_EQ(p.format.present, (uint32_t)(kOa12ParaMarL | kOa12ParaMarR | kOa12ParaIndent));
     }},
    {"hugeMarginsSaturate",
     "<a:pPr marL=\"99999999999999999999\" indent=\"-99999999999999999999\"/>",
     [](auto& p) {
       // The limit is 80640 twips (51206400 EMU) on either side. These twenty-digit numbers do not
       // fit in 64 bits, so the number reader has to saturate too. In the next case, adding 318 to
       // 2147483647 in 32 bits would overflow.
       EXPECT_EQ(p.format.marL, 80640);
       EXPECT_EQ(p.format.indent, -80640);
     }},
    {"marginAtInt32LimitDoesNotWrap", "<a:pPr marL=\"2147483647\"/>",
     [](auto& p) { EXPECT_EQ(p.format.marL, 80640); }},
    {"rtlSetsValueBit", "<a:pPr rtl=\"1\"/>",
     [](auto& p) { EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaRtl); }},
    {"buSzPctClampedLow", "<a:pPr><a:buSzPct val=\"10000\"/></a:pPr>",
     [](auto& p) {
       // A bullet percentage stays in thousandths of a percent, marked by kOa12Percent. 10000 is
       // raised to the lowest size, 25000. Sizes in points are stored as twips without the mark.
       EXPECT_EQ(p.format.bullet.size, 25000u | kOa12Percent);
       EXPECT_EQ(p.format.bullet.flags, (uint32_t)kOa12BulletSize);
     }},
    {"buSzPctWithoutValGivesNothing", "<a:pPr><a:buSzPct/></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.bullet.flags, 0u); }},
    {"buSzPtsClampedLow", "<a:pPr><a:buSzPts val=\"50\"/></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.bullet.size, 20u); }},
    {"buSzPtsClampedHigh", "<a:pPr><a:buSzPts val=\"9999999999\"/></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.bullet.size, 80000u); }},
    {"firstBulletSizeWins", "<a:pPr><a:buSzTx/><a:buSzPts val=\"1000\"/></a:pPr>",
     [](auto& p) {
       // buSzTx sets both flags and leaves the size at 0. The later buSzPts would have given 200
       // twips, but the bullet size is already decided.
       EXPECT_EQ(p.format.bullet.flags, (uint32_t)(kOa12BulletSize | kOa12BulletSizeFollowsText));
       EXPECT_EQ(p.format.bullet.size, 0u);
     }},
    {"spcPctWithoutValIsOneLine", "<a:pPr><a:lnSpc><a:spcPct/></a:lnSpc></a:pPr>",
     [](auto& p) {
       // Spacing percentages are stored in 240ths of a line with the top bit set: 100000 * 3 /
       // 1250 = 240, or 0xF0. The clamped case below stops at 13200000, which gives 31680, or 132
       // lines.
       EXPECT_EQ(p.format.lineSpacing, 0x800000F0u);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaLineSpacing);
     }},
    {"spcPtsWithoutValIs240Twips", "<a:pPr><a:spcBef><a:spcPts/></a:spcBef></a:pPr>",
     [](auto& p) {
       // The same 240 as for one line, but here without the percent bit it means twips, that is 12
       // points.
       EXPECT_EQ(p.format.spaceBefore, 240u);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaSpaceBefore);
     }},
    {"spacingClampedAndLaterChildWins",
     "<a:pPr><a:spcAft><a:spcPts val=\"600\"/><a:spcPct val=\"99999999999\"/></a:spcAft></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.spaceAfter, (13200000u * 3 / 1250) | kOa12Percent); }},
    {"buCharWithoutCharLeavesKind", "<a:pPr><a:buChar/></a:pPr>",
     [](auto& p) {
       // The presence bit tells that a bullet element was met, while the kind flag tells that it
       // gave a usable kind. Code that reads the kind has to test the flag.
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaBullet);
       EXPECT_EQ(p.format.bullet.flags & kOa12BulletKind, 0u);
     }},
    {"buCharThenAutoNum", "<a:pPr><a:buChar char=\"&#x2013;x\"/><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>",
     [](auto& p) {
       // The first bullet kind wins, so buAutoNum leaves the scheme at 0. Of the two characters in
       // char, the first alone is kept.
       EXPECT_EQ(p.format.bullet.kind, 3u);
       EXPECT_EQ(p.format.bullet.ch, 0x2013);
       EXPECT_EQ(p.format.bullet.scheme, 0u);
     }},
    {"buAutoNumStartAtClamped", "<a:pPr><a:buAutoNum type=\"romanUcPeriod\" startAt=\"99999\"/></a:pPr>",
     [](auto& p) {
       // Kind 1 is an automatic number. The scheme is the type's 1-based place in kOa12AutoNumMap,
       // an order the sorted-map test below also checks.
       EXPECT_EQ(p.format.bullet.kind, 1u);
       EXPECT_EQ(p.format.bullet.scheme, 35u);
       EXPECT_EQ(p.format.bullet.startAt, 32767);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaBullet);
     }},
    {"buAutoNumUnknownTypeKeepsKind", "<a:pPr><a:buAutoNum type=\"klingon\" startAt=\"0\"/></a:pPr>",
     [](auto& p) {
       // An unknown type sets no flag, yet startAt is still read, and its 0 is raised to 1.
       EXPECT_EQ(p.format.bullet.flags, 0u);
       EXPECT_EQ(p.format.bullet.startAt, 1);
     }},
    {"buBlipIsRoundBulletInTextFont",
     "<a:pPr><a:buBlip><a:blip><a:extLst/></a:blip></a:buBlip><a:buNone/></a:pPr>",
     [](auto& p) {
       // The picture is not kept: the bullet becomes the character 0x2022 in the text's font. It
       // counts as the bullet's kind, so the later buNone changes nothing.
       EXPECT_EQ(p.format.bullet.kind, 3u);
       EXPECT_EQ(p.format.bullet.ch, 0x2022);
       EXPECT_EQ(p.format.bullet.flags,
                 (uint32_t)(kOa12BulletKind | kOa12BulletFont | kOa12BulletFontFollowsText));
     }},
    {"buNone", "<a:pPr><a:buNone/><a:buChar char=\"*\"/></a:pPr>",
     [](auto& p) {
       // Kind 0 with the kind flag set is an explicit "no bullet". Without the flag, the same 0
       // would mean that no kind was given.
       EXPECT_EQ(p.format.bullet.kind, 0u);
       EXPECT_EQ(p.format.bullet.flags, (uint32_t)kOa12BulletKind);
     }},
    {"buClrAndFollowers",
     "<a:pPr><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr><a:buClrTx/><a:buFontTx/></a:pPr>",
     [](auto& p) {
       // Colour and font are decided apart from each other. buClrTx comes after buClr and is
       // passed over, so no flag for a colour that follows the text appears, while buFontTx is the
       // first font element and counts.
       EXPECT_EQ(p.format.bullet.flags,
                 (uint32_t)(kOa12BulletColor | kOa12BulletFont | kOa12BulletFontFollowsText));
       // The XML writes red first, but the stored value holds red in its low byte, so FF0000
       // becomes 0x0000FF.
       EXPECT_EQ(p.format.bullet.color.value, 0x0000FFu);
     }},
    {"tabStops",
     "<a:pPr><a:tabLst><a:tab pos=\"914400\" algn=\"r\"/><a:tab pos=\"635\"/><a:tab algn=\"x\"/>"
     "<a:tab algn=\"dec\"/><a:tab algn=\"ctr\"/></a:tabLst></a:pPr>",
     [](auto& p) {
       // An assertion, because the lines below index five stops.
       ASSERT_EQ(p.format.tabs.count, 5);
       const Oa12TabStop* t = static_cast<const Oa12TabStop*>(p.format.tabs.items);
       EXPECT_EQ(t[0].position, 1440);
       EXPECT_EQ(t[0].alignment, 5u);
       EXPECT_EQ(t[1].position, 1);
       // A missing algn leaves 0, while the unknown "x" of the next stop gives 4. Tab codes are
       // not those of paragraphs: ctr is 1 here and 3 in format.alignment.
       EXPECT_EQ(t[1].alignment, 0u);
       EXPECT_EQ(t[2].alignment, 4u);
       EXPECT_EQ(t[3].alignment, 2u);
       EXPECT_EQ(t[4].alignment, 1u);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaTabs);
     }},
    {"defRPrInsidePPr", "<a:pPr><a:defRPr sz=\"2400\" b=\"1\"/></a:pPr>",
     [](auto& p) {
       // Character defaults go to p.defaults, apart from the paragraph's format, with the size in
       // twips: 2400 / 5 = 480.
       EXPECT_EQ(p.defaults.size, 480u);
       EXPECT_EQ(p.defaults.present, (uint32_t)(kOa12CharSize | kOa12CharBold));
     }},
    {"pPrReadsNoDefTabSz", "<a:pPr defTabSz=\"914400\"/>",
     [](auto& p) { EXPECT_EQ(p.format.present, 0u); }},
    {"levelReadsDefTabSz", "<a:lvl1pPr defTabSz=\"914400\" lvl=\"3\" rtl=\"1\"/>",
     [](auto& p) {
       // 914400 / 635 = 1440. The two cases after the next one give 3381864, which is 2147483647 /
       // 635: a negative size lands on the largest value and not on 0.
       EXPECT_EQ(p.format.defaultTab, 1440u);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaDefTab);
       EXPECT_EQ(p.level, 0u);
     }},
    {"levelNegativeDefTabSzIsLargest", "<a:lvl1pPr defTabSz=\"-1\"/>",
     [](auto& p) { EXPECT_EQ(p.format.defaultTab, 3381864u); }},
    {"levelHugeDefTabSzIsLargest", "<a:defPPr defTabSz=\"99999999999999\"/>",
     [](auto& p) { EXPECT_EQ(p.format.defaultTab, 3381864u); }},
    {"childrenOfAttributeOnlyElementsAreSkipped",
     "<a:pPr><a:buChar char=\"o\"><a:lnSpc><a:spcPts val=\"100\"/></a:lnSpc></a:buChar></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaBullet); }},
    {"foreignChildrenAreSkipped", "<a:pPr><x:lnSpc><a:spcPts val=\"100\"/></x:lnSpc></a:pPr>",
     [](auto& p) { EXPECT_EQ(p.format.present, 0u); }},
    // The first of a repeated attribute counts; attributes of another
    // namespace, unknown ones and those of the other element kind (lvl and
    // rtl belong to pPr, defTabSz to a level) are passed over.
    {"firstOfRepeatedAttributesCounts",
     "<a:pPr x:algn=\"r\" algn=\"ctr\" eaLnBrk=\"0\" algn=\"r\" lvl=\"2\" lvl=\"5\" marL=\"635\" marL=\"1270\"/>",
     [](auto& p) {
       // The numbers tell which copy was read: the second lvl would give level 6 and the second
       // marL 2 twips. lvl has no presence bit of its own, so a level other than 0 is the sign
       // that it was given.
       EXPECT_EQ(p.format.alignment, 3u);
       EXPECT_EQ(p.level, 3u);
       EXPECT_EQ(p.format.marL, 1);
       EXPECT_EQ(p.format.present, (uint32_t)(kOa12ParaAlign | kOa12ParaMarL));
     }},
    {"pPrPassesOverDefTabSz", "<a:pPr defTabSz=\"635\" x:marL=\"635\" x:lvl=\"3\"/>",
     [](auto& p) {
       EXPECT_EQ(p.level, 0u);
       EXPECT_EQ(p.format.present, 0u);
     }},
    {"levelPassesOverLvlAndRtl", "<a:lvl2pPr lvl=\"3\" rtl=\"1\" indent=\"635\" x:defTabSz=\"635\"/>",
     [](auto& p) {
       EXPECT_EQ(p.level, 0u);
       EXPECT_EQ(p.format.indent, 1);
       EXPECT_EQ(p.format.present, (uint32_t)kOa12ParaIndent);
     }},
};

// GoogleTest finds this overload by the argument's type and prints the case's name on a failure.
// Without it, the struct would be printed as raw bytes.
void PrintTo(const ParaCase& c, std::ostream* os) { *os << c.name; }

class ParaProps : public ::testing::TestWithParam<ParaCase> {};

TEST_P(ParaProps, ReadsAsTabled) {
  // Declared first and so destroyed last, after the snippet has released its reader and state.
  HeapBalance balance;
  const ParaCase& c = GetParam();
  Snippet doc(c.xml);
  Oa12ParaProps props = {};
  // The element picks the reader: pPr has its own, and the lvl1pPr to defPPr rows go to the level
  // reader. The two accept different attributes.
  const bool level = doc.tag().id != kOa12TagPPr;
  const uint16_t s = level ? Oa12ParseStyleLevel(doc.reader(), &props, doc.state())
                           : Oa12ParsePPR(doc.reader(), &props, doc.state());
  EXPECT_EQ(s, 0);
  // A correct result is not enough: the reader must also leave the tag stack empty and stop right
  // before the root's end tag, or its caller would go on from the wrong place.
  EXPECT_TRUE(doc.Consumed());
  c.check(props);
  // Frees what the properties own, such as the tab list, before the heap balance ends.
  Oa12DestroyParaProps(&props);
}

INSTANTIATE_TEST_SUITE_P(Table, ParaProps, ::testing::ValuesIn(kParaCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CharCase {
  const char* name;
  const char* xml;  // a:rPr
  std::function<void(const Oa12CharProps&)> check;
};

// Two sets of bits are checked: present tells which properties were given, and values tells which
// of the on/off ones are on. Given but off is therefore distinct from not given.
const CharCase kCharCases[] = {
    {"size1000Is200Twips", "<a:rPr sz=\"1000\"/>",
     [](auto& p) {
       // Hundredths of a point become twips by dividing by 5: 1000 / 5 = 200. The result is held
       // between 20 and 80000, so 50 gives 20 and not 10, and a negative size comes out at the
       // upper end.
       EXPECT_EQ(p.size, 200u);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharSize);
     }},
    {"size50Is20", "<a:rPr sz=\"50\"/>", [](auto& p) { EXPECT_EQ(p.size, 20u); }},
    {"negativeSizeIsLargest", "<a:rPr sz=\"-500\"/>", [](auto& p) { EXPECT_EQ(p.size, 80000u); }},
    {"hugeSizeIsLargest", "<a:rPr sz=\"999999999999\"/>", [](auto& p) { EXPECT_EQ(p.size, 80000u); }},
    {"underlineSng", "<a:rPr u=\"sng\"/>",
     [](auto& p) {
       EXPECT_EQ(p.values, (uint32_t)kOa12CharValueUnderline);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharUnderline);
     }},
    {"underlineNone", "<a:rPr u=\"none\"/>",
     [](auto& p) {
       // The value none is a choice, so its presence bit is set with the value bit clear. The
       // unknown word in the next case leaves both clear.
       EXPECT_EQ(p.values, 0u);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharUnderline);
     }},
    {"underlineUnknown", "<a:rPr u=\"squiggle\"/>",
     [](auto& p) {
       EXPECT_EQ(p.values, 0u);
       EXPECT_EQ(p.present, 0u);
     }},
    {"boldItalicWords", "<a:rPr b=\"true\" i=\"false\"/>",
     [](auto& p) {
       EXPECT_EQ(p.values, (uint32_t)kOa12CharValueBold);
       EXPECT_EQ(p.present, (uint32_t)(kOa12CharBold | kOa12CharItalic));
     }},
    {"boldOtherWordIsGivenNotOn", "<a:rPr b=\"yes\"/>",
     [](auto& p) {
       // Unlike an unknown underline, an unknown word for bold still counts as given, and it reads
       // as off.
       EXPECT_EQ(p.values, 0u);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharBold);
     }},
    {"boldItalic", "<a:rPr b=\"1\" i=\"0\"/>",
     [](auto& p) {
       EXPECT_EQ(p.values, (uint32_t)kOa12CharValueBold);
       EXPECT_EQ(p.present, (uint32_t)(kOa12CharBold | kOa12CharItalic));
     }},
    {"strikeAndCaps", "<a:rPr strike=\"dblStrike\" cap=\"small\"/>",
     [](auto& p) {
       EXPECT_EQ(p.strike, 40u);
       EXPECT_EQ(p.caps, 6u);
       EXPECT_EQ(p.present, (uint32_t)(kOa12CharStrike | kOa12CharCaps));
     }},
    {"spacingClamped", "<a:rPr spc=\"-9999999999\"/>",
     [](auto& p) {
       // The lower limit mirrors the largest size, but the sign is kept, unlike with sz.
       EXPECT_EQ(p.spacing, -80000);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharSpacing);
     }},
    {"baselinePerMille", "<a:rPr baseline=\"30000\"/>",
     [](auto& p) {
       // Thousandths of a percent become per mille: 30000 / 100 = 300. In the next case the number
       // saturates at INT32_MIN before the division, hence INT32_MIN / 100.
       EXPECT_EQ(p.baseline, 300);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharBaseline);
     }},
    {"hugeBaselineSaturates", "<a:rPr baseline=\"-99999999999999\"/>",
     [](auto& p) { EXPECT_EQ(p.baseline, INT32_MIN / 100); }},
    {"hebrewSetsRtl", "<a:rPr lang=\"he-IL\"/>",
     [](auto& p) {
       // The language alone turns on the right-to-left value; the snippet has no attribute for it.
       EXPECT_EQ(p.language, 5u);
       EXPECT_EQ(p.values, (uint32_t)kOa12CharValueRtl);
     }},
    {"languageOther", "<a:rPr lang=\"en-US\" altLang=\"ja-JP\"/>",
     [](auto& p) { EXPECT_EQ(p.language, 0u); }},
    {"foreignAttributeIgnored", "<a:rPr x:sz=\"1000\"/>", [](auto& p) { EXPECT_EQ(p.present, 0u); }},
    {"fonts", "<a:rPr><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:sym typeface=\"Wingdings\"/></a:rPr>",
     [](auto& p) {
       // The empty ea typeface counts as not given, so its bit is absent.
       EXPECT_EQ(p.present, (uint32_t)(kOa12CharLatin | kOa12CharSymbol));
       EXPECT_NE(p.fonts.latin, 0u);
       EXPECT_NE(p.fonts.symbol, p.fonts.latin);
     }},
    {"solidFill", "<a:rPr><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:rPr>",
     [](auto& p) {
       EXPECT_EQ(p.fill.kind, (uint32_t)kOa12FillSolid);
       EXPECT_EQ(p.present, (uint32_t)kOa12CharFill);
     }},
    {"gradFillIsEffect",
     "<a:rPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst>"
     "</a:gradFill></a:rPr>",
     [](auto& p) {
       // A gradient is both a fill and an effect, where the solid fill above sets the fill bit
       // alone.
       EXPECT_EQ(p.fill.kind, (uint32_t)kOa12FillGradient);
       EXPECT_EQ(p.present, (uint32_t)(kOa12CharFill | kOa12CharEffects));
     }},
    {"noFillIsAValue", "<a:rPr><a:noFill/></a:rPr>",
     [](auto& p) {
       // The only trace of noFill is its value bit. Code that looks at present alone would take
       // the run for one with no fill given.
       EXPECT_EQ(p.values, (uint32_t)kOa12CharValueNoFill);
       EXPECT_EQ(p.present, 0u);
     }},
    {"outlineIsEffect", "<a:rPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></a:rPr>",
     [](auto& p) {
       EXPECT_EQ(p.present, (uint32_t)kOa12CharEffects);
       // The solidFill inside the outline belongs to the line and must not become the text's own
       // fill.
       EXPECT_EQ(p.fill.kind, 0u);
     }},
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

class CharProps : public ::testing::TestWithParam<CharCase> {};

TEST_P(CharProps, ReadsAsTabled) {
  HeapBalance balance;
  const CharCase& c = GetParam();
  Snippet doc(c.xml);
  Oa12CharProps props = {};
  EXPECT_EQ(Oa12ParseRPR(doc.reader(), &props, doc.state()), 0);
  EXPECT_TRUE(doc.Consumed());
  c.check(props);
  // The test owns what the reader stored, so the fill and the hyperlink are released here, after
  // the check has looked at them.
  Oa12DestroyFill(&props.fill);
  Oa12DestroyHyperlink(&props.hyperlink);
}

INSTANTIATE_TEST_SUITE_P(Table, CharProps, ::testing::ValuesIn(kCharCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every language of the map reads through rPr's lang (the reader passes
// over names that cannot be in the map before it looks one up); names that
// only start like a mapped one, or differ in case, give none.
TEST(TextProps, LangGivesEachMappedLanguageAndNoOther) {
  std::vector<std::pair<std::string, uint32_t>> cases;
  // The expected ids come from the map itself, so a row added later is tested without a change
  // here.
  for (uint32_t i = 0; i < kOa12LanguageRows; ++i) cases.emplace_back(kOa12LanguageMap[i].name, kOa12LanguageMap[i].id);
  for (const char* other : {"en-US", "he", "zh-Hans-CN", "ja-jp", "Ko-KR", "", "x-IL", "i"})
    cases.emplace_back(other, 0u);
  for (const auto& [name, id] : cases) {
    HeapBalance balance;
    Snippet doc(("<a:rPr lang=\"" + name + "\"/>").c_str());
    Oa12CharProps props = {};
    EXPECT_EQ(Oa12ParseRPR(doc.reader(), &props, doc.state()), 0) << name;
    EXPECT_EQ(props.language, id) << name;
    // Of all the mapped languages, id 5 alone turns on right-to-left.
    EXPECT_EQ(props.values, id == 5u ? (uint32_t)kOa12CharValueRtl : 0u) << name;
  }
}

// Related elements count as one kind: endParaRPr or rPr inside another run-property element,
// defPPr inside a level, or one spacing element inside another. The last row closes the parent
// while its child is still open.
TEST(TextProps, NestedElementsOfTheirOwnKindAreMalformed) {
  struct {
    const char* xml;
    int reader;  // 0 pPr, 1 level, 2 rPr
  } cases[] = {
      {"<a:pPr><a:pPr/></a:pPr>", 0},
      {"<a:lvl2pPr><a:defPPr/></a:lvl2pPr>", 1},
      {"<a:rPr><a:endParaRPr/></a:rPr>", 2},
      {"<a:pPr><a:defRPr><a:rPr/></a:defRPr></a:pPr>", 0},
      {"<a:pPr><a:lnSpc><a:spcBef/></a:lnSpc></a:pPr>", 0},
      {"<a:pPr><a:tabLst><a:tabLst/></a:tabLst></a:pPr>", 0},
      {"<a:pPr><a:buClr><a:buClr/></a:buClr></a:pPr>", 0},
      {"<a:pPr><a:lnSpc></a:pPr>", 0},
  };
  for (const auto& c : cases) {
    HeapBalance balance;
    Snippet doc(c.xml);
    Oa12ParaProps props = {};
    // The run reader fills props.defaults, so a single destroy call below serves all three
    // readers.
    uint16_t s = c.reader == 0   ? Oa12ParsePPR(doc.reader(), &props, doc.state())
                 : c.reader == 1 ? Oa12ParseStyleLevel(doc.reader(), &props, doc.state())
                                 : Oa12ParseRPR(doc.reader(), &props.defaults, doc.state());
    EXPECT_EQ(s, kFutMalformed) << c.xml;
    // A failed read may leave properties partly filled, and they must still be fit to destroy
    // without a leak.
    Oa12DestroyParaProps(&props);
  }
}

// The snippet closes neither pPr nor tabLst, so the root's end tag arrives while both are open.
// The stop read before the error stays in the list, and the caller has to free it.
TEST(TextProps, AnUnclosedChildMeetsItsParentsEndTag) {
  HeapBalance balance;
  Snippet doc("<a:pPr><a:tabLst><a:tab pos=\"1\"/>");
  Oa12ParaProps props = {};
  EXPECT_EQ(Oa12ParsePPR(doc.reader(), &props, doc.state()), kFutMalformed);
  EXPECT_EQ(props.format.tabs.count, 1);
  Oa12DestroyParaProps(&props);
}

// A list keeps its first 64 tab stops, in order; the rest are read and
// dropped (each inheriting paragraph copies and sends the list).
TEST(TextProps, TabListKeepsItsFirst64Stops) {
  HeapBalance balance;
  std::string xml = "<a:pPr><a:tabLst>";
  // Stop i lies at 635 * i EMU, which is i twips, so a position also tells which stop was kept.
  for (int i = 1; i <= 100; ++i) xml += "<a:tab pos=\"" + std::to_string(635 * i) + "\"/>";
  xml += "</a:tabLst><a:defRPr sz=\"1200\"/></a:pPr>";
  Snippet doc(xml.c_str());
  Oa12ParaProps props = {};
  EXPECT_EQ(Oa12ParsePPR(doc.reader(), &props, doc.state()), 0);
  ASSERT_EQ(props.format.tabs.count, 64);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(OA12_LIST_AT(&props.format.tabs, Oa12TabStop, i)->position, i + 1);
  EXPECT_TRUE(props.format.present & kOa12ParaTabs);
  EXPECT_EQ(props.defaults.size, 240u) << "the properties after the list are read";
  Oa12DestroyParaProps(&props);
}

// Each allocation of a tab list read fails in turn: the reader answers 30
// and the list keeps the stops appended before, in order.
TEST(TextProps, TabGrowthFailureKeepsTheOldEntries) {
  const char* xml = "<a:tabLst><a:tab pos=\"635\"/><a:tab pos=\"1270\"/><a:tab pos=\"1905\"/></a:tabLst>";
  int failures = 0;
  // Pass n lets the nth allocation of the read fail. The loop ends at the first pass whose read
  // needs fewer than n allocations, since no failure was reached there.
  for (uint64_t n = 1;; ++n) {
    HeapBalance balance;
    Snippet doc(xml);
    Oa12List tabs = {};
    // Armed after the snippet is built, so the failure falls in the tab-list read and not in the
    // fixture's own set-up.
    HeapTestFailAt(n);
    const uint64_t before = HeapTestCount();
    const uint16_t s = Oa12ParseTABLST(doc.reader(), &tabs, doc.state());
    const uint64_t used = HeapTestCount() - before;
    // Disarmed before the checks and the clean-up, which must not meet the planned failure.
    HeapTestFailAt(0);
    if (used < n) {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(tabs.count, 3);
      Oa12DestroyArray(&tabs);
      break;
    }
    ++failures;
    // Position i + 1 at index i shows that the kept stops are an unbroken run from the first. At
    // least one of the three must be missing, or nothing would have failed.
    if (s == kFutNoMemoryList) {
      for (int32_t i = 0; i < tabs.count; ++i) {
        EXPECT_EQ(OA12_LIST_AT(&tabs, Oa12TabStop, i)->position, i + 1);
      }
      EXPECT_LT(tabs.count, 3);
    } else {
      EXPECT_NE(s, 0) << n << " count " << tabs.count << " first " << (tabs.count ? OA12_LIST_AT(&tabs, Oa12TabStop, 0)->position : -1);
    }
    Oa12DestroyArray(&tabs);
  }
  // Guards against an empty success: were the failures not taking effect, the first pass would end
  // the loop with no failure tested.
  EXPECT_GE(failures, 3);
}

TEST(TextProps, ValueMapsAreSortedForTheBinarySearch) {
  struct {
    const UTXMLMAPENTRY* map;
    uint32_t rows;
  } maps[] = {{kOa12FieldTypeMap, kOa12FieldTypeRows}, {kOa12CharAttrMap, kOa12CharAttrRows},
              {kOa12UnderlineMap, kOa12UnderlineRows}, {kOa12LanguageMap, kOa12LanguageRows},
              {kOa12AutoNumMap, kOa12AutoNumRows},     {kOa12VertMap, kOa12VertRows}};
  for (const auto& m : maps) {
    for (uint32_t i = 1; i < m.rows; ++i) {
      // Strictly less, so a repeated name fails as well as a misplaced one. The order is by bytes,
      // in which datetime10 comes before a datetime2.
      EXPECT_LT(std::string(m.map[i - 1].name), std::string(m.map[i].name));
    }
    for (uint32_t i = 0; i < m.rows; ++i) {
      // The maps hold plain char names while the lookup takes UTF-16, so each name is widened one
      // character at a time, which is right for ASCII names.
      std::u16string name(m.map[i].name, m.map[i].name + std::strlen(m.map[i].name));
      EXPECT_EQ(Oa12TextLookup(name.c_str(), m.map, m.rows), m.map[i].id) << m.map[i].name;
    }
  }
  // Scheme ids follow the names' order; field types as the table gives them.
  for (uint32_t i = 0; i < kOa12AutoNumRows; ++i) EXPECT_EQ(kOa12AutoNumMap[i].id, i + 1);
  EXPECT_EQ(Oa12TextLookup(u"datetime10", kOa12FieldTypeMap, kOa12FieldTypeRows), 12u);
  EXPECT_EQ(Oa12TextLookup(u"slidenum", kOa12FieldTypeMap, kOa12FieldTypeRows), 1u);
}

}  // namespace
