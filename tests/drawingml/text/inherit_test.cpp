// Inheritance of paragraph, bullet and character properties: presence bits
// decide, the first source applied wins, copies are owned by the child;
// inheritance through the ten levels of a list style read from XML; the
// defaults of fresh records.
#include <gtest/gtest.h>

#include <string>

#include "common/dml_fixture.h"
#include "text_fixture.h"

namespace {

using texttest::HeapBalance;
using texttest::Snippet;

// The parent states bold as present but off. The child must take over the presence bit and also
// lose its own stray value bit, or it would turn bold by inheriting.
TEST(TextInherit, BoldOffIsInheritedAsAValue) {
  Oa12CharProps child = {}, parent = {};
  child.values = kOa12CharValueBold;  // a value without presence is not a value
  parent.present = kOa12CharBold;
  Oa12InheritCharProps(&child, &parent);
  EXPECT_EQ(child.present, (uint32_t)kOa12CharBold);
  EXPECT_EQ(child.values & kOa12CharValueBold, 0u);
}

TEST(TextInherit, CharPropsTakeOnlyWhatTheChildLacks) {
  HeapBalance balance;
  Oa12CharProps child = {}, parent = {};
  // The child states italic as present with its value bit clear, so italic is off by its own
  // choice, although the parent turns it on.
  child.present = kOa12CharSize | kOa12CharItalic;
  child.size = 200;
  parent.present = kOa12CharSize | kOa12CharItalic | kOa12CharUnderline | kOa12CharBaseline |
                   kOa12CharStrike | kOa12CharCaps | kOa12CharSpacing | kOa12CharLatin |
                   kOa12CharEastAsian | kOa12CharComplex | kOa12CharSymbol | kOa12CharScript |
                   kOa12CharFill | kOa12CharHyperlink | kOa12CharEffects;
  parent.values = kOa12CharValueItalic | kOa12CharValueUnderline | kOa12CharValueNoFill |
                  kOa12CharValueRtl;
  parent.size = 480;
  parent.baseline = -250;
  parent.strike = 12;
  parent.caps = 9;
  parent.spacing = -10;
  parent.language = 2;
  // Fonts are given as distinct numbers, so that a font copied into the wrong slot would show up
  // in the checks.
  parent.fonts = {kOa12FontRefColor, 11, 12, 13, 14, 15, {}};
  parent.fonts.color.value = 0x123456;
  dmltest::MakeGradientFill(&parent.fill, 2);
  dmltest::SetHyperlink(&parent.hyperlink, u"#x", kOa12LinkInternal);
  Oa12InheritCharProps(&child, &parent);
  EXPECT_EQ(child.size, 200u);
  EXPECT_EQ(child.values, (uint32_t)kOa12CharValueUnderline);  // italic kept off; no-fill, rtl not taken
  EXPECT_EQ(child.baseline, -250);
  EXPECT_EQ(child.strike, 12u);
  EXPECT_EQ(child.caps, 9u);
  EXPECT_EQ(child.spacing, -10);
  // The language isn't carried over: the child keeps 0 although the parent has 2.
  EXPECT_EQ(child.language, 0u);
  EXPECT_EQ(child.fonts.latin, 11u);
  EXPECT_EQ(child.fonts.script, 15u);
  EXPECT_EQ(child.fonts.color.value, 0x123456u);
  EXPECT_EQ(child.fonts.flags, (uint32_t)kOa12FontRefColor);
  // The child ends with the parent's presence bits except the hyperlink. Its own two bits are
  // among the parent's, so nothing else has to be added. The hyperlink stays behind with its
  // storage.
  EXPECT_EQ(child.present, parent.present & ~static_cast<uint32_t>(kOa12CharHyperlink));
  EXPECT_EQ(child.hyperlink.block, nullptr);
  ASSERT_EQ(child.fill.kind, (uint32_t)kOa12FillGradient);
  EXPECT_NE(child.fill.block, parent.fill.block);  // a deep copy of its own
  // Child and parent each own their gradient, so both are freed; a shared block would be freed
  // twice here.
  Oa12DestroyFill(&child.fill);
  Oa12DestroyFill(&parent.fill);
  Oa12DestroyHyperlink(&parent.hyperlink);
}

TEST(TextInherit, TabStopsAreCopiedOnlyIntoAChildWithout) {
  HeapBalance balance;
  Oa12ParaFormat parent = {}, own = {}, bare = {};
  // Grow appends two stops and hands back the last one, so 99 belongs to index 1, where the copy
  // is checked below.
  dmltest::Grow<Oa12TabStop>(&parent.tabs, 2)->position = 99;
  parent.present = kOa12ParaTabs;
  dmltest::Grow<Oa12TabStop>(&own.tabs, 1)->position = 5;
  own.present = kOa12ParaTabs;
  // The child already has tabs, so its list is kept whole: the parent's two stops are neither
  // merged nor appended.
  Oa12InheritParaProps(&own, &parent);
  Oa12InheritParaProps(&bare, &parent);
  ASSERT_EQ(own.tabs.count, 1);
  EXPECT_EQ(OA12_LIST_AT(&own.tabs, Oa12TabStop, 0)->position, 5);
  ASSERT_EQ(bare.tabs.count, 2);
  EXPECT_NE(bare.tabs.block, parent.tabs.block);
  EXPECT_EQ(OA12_LIST_AT(&bare.tabs, Oa12TabStop, 1)->position, 99);
  EXPECT_EQ(bare.present, (uint32_t)kOa12ParaTabs);
  // When the copy cannot be allocated the child stays without tabs.
  Oa12ParaFormat failed = {};
  HeapTestFailAt(1);
  Oa12InheritParaProps(&failed, &parent);
  HeapTestFailAt(0);
  // The presence bit must stay clear along with the empty list. If it were set, the child would
  // claim tab stops of its own and a later source could no longer supply them.
  EXPECT_EQ(failed.tabs.count, 0);
  EXPECT_EQ(failed.present, 0u);
  Oa12DestroyArray(&parent.tabs);
  Oa12DestroyArray(&own.tabs);
  Oa12DestroyArray(&bare.tabs);
}

TEST(TextInherit, BulletsTakeKindAndEachPropertyIndependently) {
  Oa12ParaFormat parent = {};
  parent.present = kOa12ParaBullet;
  // The colour has both its own bit and the follows-text bit, and the parent also holds a colour
  // value, to show which of them reaches the child.
  parent.bullet.flags = kOa12BulletKind | kOa12BulletColor | kOa12BulletColorFollowsText |
                        kOa12BulletFont | kOa12BulletSize;
  parent.bullet.kind = 1;
  parent.bullet.scheme = 13;
  parent.bullet.startAt = 4;
  parent.bullet.ch = u'x';
  parent.bullet.font = 9;
  parent.bullet.size = 50000 | kOa12Percent;
  parent.bullet.color.value = 0xFF;

  Oa12ParaFormat child = {};
  // The child states a bullet font but has neither the paragraph's bullet bit nor a kind, so the
  // kind comes from the parent while the font 3 stays.
  child.bullet.flags = kOa12BulletFont;
  child.bullet.font = 3;
  Oa12InheritBulletProps(&child, &parent);
  EXPECT_EQ(child.present, (uint32_t)kOa12ParaBullet);
  // Kind 1 is automatic numbering, so its scheme and start number travel with the kind, and the
  // character stays 0.
  EXPECT_EQ(child.bullet.kind, 1u);
  EXPECT_EQ(child.bullet.scheme, 13u);
  EXPECT_EQ(child.bullet.startAt, 4);
  EXPECT_EQ(child.bullet.ch, 0);  // only a character bullet takes the character
  EXPECT_EQ(child.bullet.font, 3u);
  EXPECT_EQ(child.bullet.size, 50000u | kOa12Percent);
  EXPECT_EQ(child.bullet.color.value, 0u);  // follows the text: only the bit
  EXPECT_EQ(child.bullet.flags, (uint32_t)(kOa12BulletKind | kOa12BulletFont | kOa12BulletSize |
                                           kOa12BulletColor) | kOa12BulletColorFollowsText);

  // A child with its own bullet keeps its kind; a parent bullet bit without
  // a kind marks the child as having a bullet.
  Oa12ParaFormat own = {};
  // Kind 0 with its flag set is a decision of the child and not a missing value, so the parent's
  // kind 1 must not replace it.
  own.present = kOa12ParaBullet;
  own.bullet.flags = kOa12BulletKind;
  own.bullet.kind = 0;
  Oa12InheritBulletProps(&own, &parent);
  EXPECT_EQ(own.bullet.kind, 0u);
  Oa12ParaFormat kindless = {}, target = {};
  kindless.present = kOa12ParaBullet;
  Oa12InheritBulletProps(&target, &kindless);
  EXPECT_EQ(target.present, (uint32_t)kOa12ParaBullet);
  EXPECT_EQ(target.bullet.flags, 0u);
}

TEST(TextInherit, ParaPropsFirstSourceWins) {
  Oa12ParaFormat child = {}, near = {}, far = {};
  // The two sources overlap in alignment and line spacing with different values, and the remaining
  // properties come only from the far one.
  near.present = kOa12ParaAlign | kOa12ParaLineSpacing;
  near.alignment = 3;
  near.lineSpacing = 100;
  far.present = kOa12ParaAlign | kOa12ParaMarL | kOa12ParaMarR | kOa12ParaIndent | kOa12ParaDefTab |
                kOa12ParaSpaceBefore | kOa12ParaSpaceAfter | kOa12ParaLineSpacing | kOa12ParaRtl |
                kOa12ParaBullet;
  far.alignment = 2;
  far.marL = 1;
  far.marR = 2;
  far.indent = -3;
  far.defaultTab = 4;
  far.spaceBefore = 5;
  far.spaceAfter = 6;
  far.lineSpacing = 7;
  // The order of the two calls is the order of precedence. Once near has set a presence bit, far
  // can't change that value: alignment stays 3 and not 2, line spacing 100 and not 7.
  Oa12InheritParaProps(&child, &near);
  Oa12InheritParaProps(&child, &far);
  EXPECT_EQ(child.alignment, 3u);
  EXPECT_EQ(child.lineSpacing, 100u);
  EXPECT_EQ(child.marL, 1);
  EXPECT_EQ(child.marR, 2);
  EXPECT_EQ(child.indent, -3);
  EXPECT_EQ(child.defaultTab, 4u);
  EXPECT_EQ(child.spaceBefore, 5u);
  EXPECT_EQ(child.spaceAfter, 6u);
  // Right-to-left and bullets are not paragraph properties to inherit here.
  EXPECT_EQ(child.present & (kOa12ParaRtl | kOa12ParaBullet), 0u);
}

// Ten levels, each giving one property of its own (and one that every
// later level also gives): completing each level from the one before it
// carries every property down to level 9 from the nearest level that has it.
TEST(TextInherit, ThroughAllTenListStyleLevels) {
  HeapBalance balance;
  Snippet doc(
      "<a:lstStyle>"
      "<a:defPPr algn=\"r\"><a:defRPr sz=\"1000\"/></a:defPPr>"
      "<a:lvl1pPr marL=\"635\"><a:defRPr sz=\"1100\" b=\"1\"/></a:lvl1pPr>"
      "<a:lvl2pPr marR=\"1270\"><a:defRPr sz=\"1200\" i=\"1\"/></a:lvl2pPr>"
      "<a:lvl3pPr indent=\"-1905\"><a:defRPr sz=\"1300\" u=\"sng\"/></a:lvl3pPr>"
      "<a:lvl4pPr defTabSz=\"2540\"><a:defRPr sz=\"1400\" strike=\"sngStrike\"/></a:lvl4pPr>"
      "<a:lvl5pPr><a:lnSpc><a:spcPct val=\"50000\"/></a:lnSpc><a:defRPr sz=\"1500\" cap=\"all\"/>"
      "</a:lvl5pPr>"
      "<a:lvl6pPr><a:spcBef><a:spcPts val=\"500\"/></a:spcBef><a:defRPr sz=\"1600\" spc=\"50\"/>"
      "</a:lvl6pPr>"
      "<a:lvl7pPr><a:spcAft><a:spcPts val=\"700\"/></a:spcAft><a:defRPr sz=\"1700\" baseline=\"30000\"/>"
      "</a:lvl7pPr>"
      "<a:lvl8pPr><a:buAutoNum type=\"alphaLcPeriod\" startAt=\"3\"/><a:buSzPct val=\"50000\"/>"
      "<a:defRPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:defRPr>"
      "</a:lvl8pPr>"
      "<a:lvl9pPr><a:tabLst><a:tab pos=\"6350\"/></a:tabLst><a:defRPr sz=\"1900\"/></a:lvl9pPr>"
      "</a:lstStyle>");
  Oa12ListStyle style = {};
  ASSERT_EQ(Oa12ParseStyleList(doc.reader(), &style, doc.state()), 0);
  // Checks the levels as they were read, before the loop below fills them from one another.
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(style.levels[k].level, static_cast<uint32_t>(k));
    EXPECT_EQ(style.levels[k].hasContent, 1u) << k;
  }
  // The loop has to run upwards: level k - 1 must already be complete when level k takes from it.
  // Running downwards, a property of level 0 would get no further than level 1.
  for (int k = 1; k < 10; ++k) {
    Oa12InheritParaProps(&style.levels[k].format, &style.levels[k - 1].format);
    Oa12InheritBulletProps(&style.levels[k].format, &style.levels[k - 1].format);
    Oa12InheritCharProps(&style.levels[k].defaults, &style.levels[k - 1].defaults);
  }
  const Oa12ParaProps& last = style.levels[9];
  EXPECT_EQ(last.format.alignment, 2u);
  // Lengths are divided by 635, the number of EMU in a twentieth of a point: 635 gives 1 for marL,
  // 1270 gives 2 for marR and 2540 gives 4 for the default tab.
  EXPECT_EQ(last.format.marL, 1);
  EXPECT_EQ(last.format.marR, 2);
  EXPECT_EQ(last.format.indent, -2);  // (-1905 + 318) / 635 toward zero
  EXPECT_EQ(last.format.defaultTab, 4u);
  // A percentage is scaled so that 100 percent is 240: 50000 gives 120, marked with the percent
  // bit. Point values divide by 5 instead, so 500 gives 100 and 700 gives 140.
  EXPECT_EQ(last.format.lineSpacing, 120u | kOa12Percent);
  EXPECT_EQ(last.format.spaceBefore, 100u);
  EXPECT_EQ(last.format.spaceAfter, 140u);
  EXPECT_EQ(last.format.bullet.kind, 1u);
  EXPECT_EQ(last.format.bullet.scheme, 3u);
  EXPECT_EQ(last.format.bullet.startAt, 3);
  EXPECT_EQ(last.format.bullet.size, 50000u | kOa12Percent);
  ASSERT_EQ(last.format.tabs.count, 1);
  EXPECT_EQ(last.defaults.size, 380u);  // its own, not a parent's
  // Bold, italic and underline come from levels 1, 2 and 3, one from each, so all three together
  // show that values add up along the chain.
  EXPECT_EQ(last.defaults.values, (uint32_t)(kOa12CharValueBold | kOa12CharValueItalic |
                                             kOa12CharValueUnderline));
  EXPECT_EQ(last.defaults.strike, 12u);
  EXPECT_EQ(last.defaults.caps, 9u);
  // Character spacing divides by 5, so 50 gives 10, while the baseline divides by 100, so 30000
  // gives 300.
  EXPECT_EQ(last.defaults.spacing, 10);
  EXPECT_EQ(last.defaults.baseline, 300);
  EXPECT_EQ(last.defaults.fill.kind, (uint32_t)kOa12FillSolid);
  // Level 5 took levels 0..4 but nothing of the levels after it.
  EXPECT_EQ(style.levels[5].defaults.values & kOa12CharValueUnderline, kOa12CharValueUnderline);
  // Space before first appears at level 6 and the bullet at level 8, so both must still be missing
  // at level 5.
  EXPECT_EQ(style.levels[5].format.present & kOa12ParaSpaceBefore, 0u);
  EXPECT_EQ(style.levels[5].format.bullet.flags, 0u);
  Oa12DestroyStyleList(&style);
}

TEST(TextInherit, DefaultCharPropsFromTheShapeStyleOrTheTheme) {
  HeapBalance balance;
  Snippet doc("<a:rPr/>");
  Oa12State* state = doc.state();

  // No theme: only the text colour.
  Oa12CharProps bare = {};
  // The text colour is set as a value with neither a fill kind nor a presence bit, so a real fill
  // found later still counts as the first one.
  Oa12SetDefaultCharProps(&bare, state);
  EXPECT_EQ(bare.size, 360u);
  EXPECT_EQ(bare.present, 0u);
  EXPECT_EQ(bare.fill.kind, 0u);
  EXPECT_EQ(bare.fill.color.value, kOa12SchemeBit | kOa12SchemeTx1);

  // A theme and an override without font scheme: the theme's minor font.
  Oa12Theme* theme = dmltest::Grow<Oa12Theme>(&state->themes);
  theme->minorFont.latin = 21;
  theme->minorFont.eastAsian = 22;
  Oa12Theme* override = dmltest::Grow<Oa12Theme>(&state->themeOverrides);
  override->minorFont.latin = 31;
  // Theme and override are chosen by index into their lists. The override already holds latin font
  // 31, but without its font scheme flag that font is ignored.
  state->currentTheme = 0;
  state->currentThemeOverride = 0;
  Oa12CharProps themed = {};
  Oa12SetDefaultCharProps(&themed, state);
  EXPECT_EQ(themed.fonts.latin, 21u);
  EXPECT_EQ(themed.fonts.eastAsian, 22u);
  EXPECT_EQ(themed.present, 0u);
  // The flag alone makes the override count: the same call now gives 31 instead of 21.
  OA12_LIST_AT(&state->themeOverrides, Oa12Theme, 0)->flags = kOa12ThemeFontScheme;
  Oa12SetDefaultCharProps(&themed, state);
  EXPECT_EQ(themed.fonts.latin, 31u);
  state->currentThemeOverride = 5;  // out of range: the theme again
  Oa12SetDefaultCharProps(&themed, state);
  EXPECT_EQ(themed.fonts.latin, 21u);

  // The current shape's style font reference, with its colour.
  Oa12Shape shape = {};
  // The shape has a style font reference with its own colour, which now supplies the defaults
  // although a theme is still selected.
  shape.flags = kOa12ShapeFontRef;
  shape.fontRef.flags = kOa12FontRefColor;
  shape.fontRef.latin = 7;
  shape.fontRef.script = 8;
  shape.fontRef.color.value = 0xABCDEF;
  state->currentShape = &shape;
  Oa12CharProps styled = {};
  Oa12SetDefaultCharProps(&styled, state);
  // Unlike theme fonts, fonts from the shape style do set presence bits, so they hold against
  // later sources. The slots left at 0 get no bit, and the reference colour becomes a solid fill.
  EXPECT_EQ(styled.present, (uint32_t)(kOa12CharLatin | kOa12CharScript | kOa12CharFill));
  EXPECT_EQ(styled.fill.kind, (uint32_t)kOa12FillSolid);
  EXPECT_EQ(styled.fill.color.value, 0xABCDEFu);
  EXPECT_EQ(styled.fonts.script, 8u);
  // The shape is a local declared after the document, so it is destroyed first. The pointer is
  // cleared so that the state doesn't keep the address of a dead object, and the theme indexes go
  // back to -1, meaning none.
  state->currentShape = nullptr;
  state->currentTheme = -1;
  state->currentThemeOverride = -1;
}

}  // namespace
