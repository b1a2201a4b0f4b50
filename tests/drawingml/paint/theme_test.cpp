// Themes, theme overrides, colour maps, fonts and style references: the
// theme reader's structure rules, the typeface cache and its declarations to
// the host (golden trace), allocation failure at every step, and fillRef /
// lnRef taking the theme's style entries as views.
#include <gtest/gtest.h>

#include <string>

#include "host_check.h"
#include "paint_fixture.h"

namespace {

using painttest::Doc;
using painttest::HeapBalance;
using painttest::LoadTheme;
using painttest::ReadElement;
using painttest::Reader;
using painttest::State;
using painttest::ThemeXml;

// Five different faces come out of this: Calibri Light, Times New Roman, MS Gothic, Calibri and
// Arial. MS Gothic stands in both collections, the two empty ea faces give no font, and the Hang
// entry is not taken. The tests that count fonts rely on that five.
const std::string kFonts =
    "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"Times New Roman\"/><a:font script=\"Jpan\" typeface=\"MS Gothic\"/>"
    "<a:font script=\"Hang\" typeface=\"Malgun Gothic\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"Arial\"/><a:font script=\"Jpan\" typeface=\"MS Gothic\"/></a:minorFont>";

// Fill styles: noFill (no entry), solid, gradient; line styles: two; one
// background fill.
const std::string kFormat =
    "<a:fillStyleLst><a:noFill/><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"50000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"/>"
    "</a:gs></a:gsLst><a:lin ang=\"16200000\" scaled=\"1\"/></a:gradFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"9525\" cap=\"flat\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:prstDash val=\"solid\"/></a:ln><a:ln w=\"25400\"><a:solidFill>"
    "<a:srgbClr val=\"00FF00\"/></a:solidFill><a:prstDash val=\"dash\"/><a:round/></a:ln>"
    "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
    "</a:effectStyleLst><a:bgFillStyleLst><a:pattFill prst=\"pct5\"/></a:bgFillStyleLst>";

// lt2 and accent2 are left out on purpose of the checks below: the first shows what a derived slot
// gets when its source is missing, the second that a reference colour is kept without looking it
// up in the theme.
const std::string kColours =
    "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2>"
    "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>";

TEST(PaintTheme, ReadsSchemesStylesAndDerivedSlots) {
  // Declared before the state, so C++ destroys it after the state, and what the state releases in
  // its destructor is still part of the accounting.
  HeapBalance balance;
  State state;
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, kFormat, kFonts), u"theme1", state.get()), 0);
  ASSERT_EQ(Oa12GetCurrentTheme(state.get()), 0);
  const Oa12Theme& t = *OA12_LIST_AT(&state->themes, Oa12Theme, 0);
  // The three low bits are all set for a theme whose colour, font and format schemes were all
  // read; the allocation failure test below uses the same value as its sign of a complete read.
  EXPECT_EQ(t.flags, 7u);
  EXPECT_EQ(std::u16string(t.name), u"theme1");
  // Colours are held with red in the low byte, so the text 4F81BD reads back as 0xBD814F. The
  // slots below follow the same order: dk2 1F497D becomes 0x7D491F in tx2.
  EXPECT_EQ(t.colors[kOa12SchemeAccent1].value, 0xBD814Fu);
  // lt2 is missing: bg2 copies it (zero); tx1 is dk1; phClr is never written.
  EXPECT_EQ(t.colors[kOa12SchemeBg2].value, 0u);
  EXPECT_EQ(t.colors[kOa12SchemeTx1].value, t.colors[kOa12SchemeDk1].value);
  EXPECT_EQ(t.colors[kOa12SchemeTx2].value, 0x7D491Fu);
  EXPECT_EQ(t.colors[kOa12SchemeBg1].value, 0xFFFFFFu);
  EXPECT_EQ(t.colors[kOa12SchemePhClr].value, 0u);

  ASSERT_EQ(t.fillStyles.count, 2);  // noFill adds no entry
  EXPECT_EQ(OA12_LIST_AT(&t.fillStyles, Oa12Fill, 0)->kind, kOa12FillSolid);
  const Oa12Fill* grad = OA12_LIST_AT(&t.fillStyles, Oa12Fill, 1);
  ASSERT_EQ(grad->kind, kOa12FillGradient);
  EXPECT_EQ(grad->flags, kOa12FillRotWithShape);
  const auto* gb = static_cast<const Oa12GradientBlock*>(grad->block);
  EXPECT_EQ(gb->path, kOa12GradPathLinear);
  EXPECT_EQ(gb->angle, 16200000);
  EXPECT_EQ(gb->flags, kOa12GradScaled);
  ASSERT_EQ(gb->stops.count, 2);
  EXPECT_EQ(OA12_LIST_AT(&gb->stops, Oa12GradientStop, 1)->position, 100000);
  // The tint stays in the file's own units, 50000 for 50%, and the phClr base is left for whoever
  // applies the style.
  EXPECT_EQ(OA12_LIST_AT(&gb->stops, Oa12GradientStop, 0)->color.tint, 50000);
  ASSERT_EQ(t.lineStyles.count, 2);
  const Oa12Line* l2 = OA12_LIST_AT(&t.lineStyles, Oa12Line, 1);
  // Widths are converted from EMU to twentieths of a point: 25400 / 635 = 40, which is 2 points.
  EXPECT_EQ(l2->width, 40u);
  EXPECT_EQ(l2->dash, 1u);
  EXPECT_EQ(l2->join, 3u);
  // The second line has no cap attribute, so no cap bit appears: present records what the XML
  // gave, not what has a default.
  EXPECT_EQ(l2->present, kOa12LineWidth | kOa12LineFill | kOa12LineDash | kOa12LineJoin);
  // The background list is separate from the fill styles; references reach its first entry as idx
  // 1001, not as idx 3.
  ASSERT_EQ(t.bgFillStyles.count, 1);
  EXPECT_EQ(static_cast<const Oa12PatternBlock*>(OA12_LIST_AT(&t.bgFillStyles, Oa12Fill, 0)->block)
                ->preset,
            33u);

  uint32_t id = 0;
  // The first argument picks the collection (1 major, 2 minor), the second the face within it (1
  // latin, 3 complex script). An argument outside the range answers 15 and, as checked below for
  // collection 3, sets the id to 0xFFFFFFFF rather than leaving the previous one.
  EXPECT_EQ(Oa12GetThemeFont(1, 1, &id, state.get()), 0);
  EXPECT_EQ(id, t.majorFont.latin);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(Oa12GetThemeFont(2, 3, &id, state.get()), 0);
  EXPECT_EQ(id, t.minorFont.complexScript);
  EXPECT_EQ(t.majorFont.eastAsian, 0u);  // an empty typeface has no font
  EXPECT_EQ(t.majorFont.script, t.minorFont.script);  // MS Gothic, once
  EXPECT_EQ(Oa12GetThemeFont(3, 1, &id, state.get()), 15);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(Oa12GetThemeFont(1, 4, &id, state.get()), 15);
}

TEST(PaintTheme, StructureRules) {
  HeapBalance balance;
  State state;
  const std::string a = std::string("xmlns:a=\"") + painttest::kNsA + "\"";
  struct {
    std::string xml;
    // Status 9 is the answer to an element nested in one of its own kind or in a sibling list;
    // input that ends too early, or holds no theme at all, answers kFutXmlEnd.
    uint16_t status;
    // Themes in the list after the read. The entry is added once the theme element is met, before
    // its content is read, so a read that fails inside it still leaves a count of 1; only the
    // document without a theme element leaves 0.
    int themes;
  } cases[] = {
      {"<a:theme " + a + "><a:theme/></a:theme>", 9, 1},
      {"<a:theme " + a + "><a:themeElements><a:themeElements/></a:themeElements></a:theme>", 9, 1},
      {"<a:theme " + a + "><a:themeElements><a:clrScheme><a:clrScheme/></a:clrScheme>"
       "</a:themeElements></a:theme>", 9, 1},
      {"<a:theme " + a + "><a:themeElements><a:fmtScheme><a:fillStyleLst><a:bgFillStyleLst/>"
       "</a:fillStyleLst></a:fmtScheme></a:themeElements></a:theme>", 9, 1},
      {"<a:theme " + a + "><a:themeElements>", kFutXmlEnd, 1},
      {"<x " + a + "/>", kFutXmlEnd, 0},
      // themeElements before theme is passed through: its children skipped.
      {"<a:themeElements " + a + "><a:clrScheme><a:dk1><a:srgbClr val=\"FF0000\"/></a:dk1>"
       "</a:clrScheme></a:themeElements><a:theme " + a + "/>", 0, 1},
      // Whitespace, comments, unknown elements and extension lists anywhere.
      {"<a:theme " + a + ">\n <!-- c --> <a:themeElements> <a:clrScheme> <a:dk1> "
       "<a:srgbClr val=\"FF0000\"> <a:extLst/> </a:srgbClr> </a:dk1> <a:unknown/> </a:clrScheme>"
       " <a:extLst><a:ext uri=\"u\"><q:x xmlns:q=\"urn:q\"/></a:ext></a:extLst>"
       "</a:themeElements> <a:extraClrSchemeLst/> </a:theme>", 0, 1},
  };
  for (const auto& c : cases) {
    // Each case needs its own state, because a failed read leaves its theme in the list and the
    // counts would add up from case to case.
    State s;
    EXPECT_EQ(LoadTheme(c.xml, u"x", s.get()), c.status) << c.xml;
    EXPECT_EQ(s->themes.count, c.themes) << c.xml;
  }
  // A bad colour leaves its slot and reading goes on.
  ASSERT_EQ(LoadTheme(ThemeXml("<a:dk1><a:srgbClr val=\"zz\"/></a:dk1><a:lt1><a:srgbClr "
                               "val=\"00FF00\"/></a:lt1>", "", ""),
                      u"x", state.get()),
            0);
  // bg1 is derived from lt1, so this shows both that the slot after the bad dk1 was read and that
  // the derived slots were still filled in.
  EXPECT_EQ(OA12_LIST_AT(&state->themes, Oa12Theme, 0)->colors[kOa12SchemeBg1].value, 0x00FF00u);
}

TEST(PaintTheme, FindByNameAndSelect) {
  HeapBalance balance;
  State state;
  // With no theme loaded even index 0 is out of range, and the current index is -1.
  EXPECT_EQ(Oa12SetCurrentTheme(0, state.get()), 15);
  EXPECT_EQ(Oa12GetCurrentTheme(state.get()), -1);
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, "", ""), u"shared", state.get()), 0);
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, "", ""), u"other", state.get()), 0);
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, "", ""), u"shared", state.get()), 0);
  // Loading a theme makes it current, so after three loads the index is 2, although its name is
  // the same as that of theme 0.
  EXPECT_EQ(Oa12GetCurrentTheme(state.get()), 2);
  // Of two themes with the same name the search answers the first, index 0, not the current one at
  // 2. A mere prefix such as "share" does not match.
  EXPECT_EQ(Oa12FindTheme(u"shared", state.get()), 0);
  EXPECT_EQ(Oa12FindTheme(u"other", state.get()), 1);
  EXPECT_EQ(Oa12FindTheme(u"share", state.get()), -1);
  EXPECT_EQ(Oa12SetCurrentTheme(1, state.get()), 0);
  // Names are compared over 256 units at most.
  std::u16string longName(300, u'n');
  ASSERT_EQ(LoadTheme(ThemeXml("", "", ""), longName.c_str(), state.get()), 0);
  std::u16string other = longName;
  other[280] = u'x';
  // The two names differ only at unit 280, past the 256 that are compared, so the changed name
  // still finds the fourth theme, index 3.
  EXPECT_EQ(Oa12FindTheme(other.c_str(), state.get()), 3);
}

TEST(PaintTheme, FontsAreDeclaredOnceEachGolden) {
  HeapBalance balance;
  State state;
  // "+mj-lt" before any theme is an ordinary name.
  Reader early(Doc("<a:latin typeface=\"+mj-lt\"/>"));
  // Oa12ParseFontFace reads the element the reader stands on, so Enter has to come before each
  // call.
  early.Enter("latin", state.get());
  uint32_t id = 0;
  ASSERT_EQ(Oa12ParseFontFace(early.get(), &id, state.get()), 0);
  EXPECT_EQ(id, kOa12FirstObjectId);
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, "", kFonts), u"t", state.get()), 0);
  // Runs: a theme reference, the same face twice, two faces that differ only
  // in length, a missing and an empty typeface.
  Reader runs(Doc("<a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"SimSun\"/>"
                  "<a:cs typeface=\"SimSun\"/><a:sym typeface=\"SimSun-ExtB\"/>"
                  "<a:latin/><a:latin typeface=\"\"/>"));
  // In document order, since one reader runs forward through the snippet; the last two latin
  // elements are the ones with a missing and an empty typeface.
  const char* const kNames[] = {"latin", "ea", "cs", "sym", "latin", "latin"};
  std::vector<uint32_t> ids;
  for (const char* n : kNames) {
    runs.Enter(n, state.get());
    ASSERT_EQ(Oa12ParseFontFace(runs.get(), &id, state.get()), 0);
    ids.push_back(id);
  }
  const Oa12Theme& t = *OA12_LIST_AT(&state->themes, Oa12Theme, 0);
  EXPECT_EQ(ids[0], t.minorFont.latin);
  EXPECT_EQ(ids[1], ids[2]);
  EXPECT_NE(ids[2], ids[3]);
  EXPECT_EQ(ids[4], 0u);
  EXPECT_EQ(ids[5], 0u);
  // One for the literal "+mj-lt", five from the theme, then SimSun and SimSun-ExtB: 1 + 5 + 2 = 8.
  // The "+mn-lt" run adds nothing, as it resolves to the theme's minor latin font.
  EXPECT_EQ(state->fonts.count, 8);
  EXPECT_GOLDEN(state.host.Trace(), "tests/drawingml/paint/golden/theme_fonts.trace",
                "Fonts of a theme and of runs declared to the host: each name once, with\n"
                "its id from the object counter (0x10000 up), flag 1, its length without\n"
                "terminator and the character set 0x14B00000. \"+mj-lt\" read before the\n"
                "theme is a literal name; the empty east-asian faces and the Hang script\n"
                "font are not declared; \"MS Gothic\" and \"SimSun\" come once.");
}

// A typeface the XML reader cannot decode for want of memory is reported,
// not read as no typeface (the long name makes decoding it allocate).
TEST(PaintTheme, TypefaceLostToMemoryIsReported) {
  // 20000 characters exceed the XML reader's 16384-unit text chunk; a short name would be decoded
  // without an allocation and leave nothing to fail.
  const std::string xml = Doc("<a:latin typeface=\"" + std::string(20000, 'F') + "\"/>");
  uint64_t allocations = 0;
  uint32_t clean = 0;
  {
    State state;
    Reader reader(xml);
    reader.Enter("latin", state.get());
    // Counted only after the reader is set up and has entered the element, so the number covers
    // the allocations of the parse alone and matches the range the loop below fails one by one.
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12ParseFontFace(reader.get(), &clean, state.get()), 0);
    allocations = HeapTestCount() - before;
  }
  ASSERT_NE(clean, 0u);
  int reported = 0;
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    State state;
    Reader reader(xml);
    reader.Enter("latin", state.get());
    uint32_t id = 0;
    // Armed just before the parse and disarmed right after it, so that neither the setup nor the
    // checks and destructors hit the failure.
    HeapTestFailAt(n);
    const uint16_t s = Oa12ParseFontFace(reader.get(), &id, state.get());
    HeapTestFailAt(0);
    // Success is accepted only with the id of the clean read. An id of 0 here would mean that the
    // lost typeface was taken for a missing one.
    if (s == 0) {
      EXPECT_EQ(id, clean) << "allocation " << n;
      continue;
    }
    if (s == kFutNoMemory) ++reported;
  }
  // Exactly one of the allocations is the decoding of the name, and it answers kFutNoMemory;
  // failures with another status are not counted.
  EXPECT_EQ(reported, 1);
}

TEST(PaintTheme, EveryAllocationFailureIsReportedAndLeavesNothing) {
  const std::string xml = ThemeXml(kColours, kFormat, kFonts);
  uint64_t allocations = 0;
  {
    State state;
    Reader reader(xml);
    O12TagStackReset(&state->tagStack);
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12ParseTheme(reader.get(), u"t", state.get()), 0);
    allocations = HeapTestCount() - before;
  }
  // Keeps the loop from passing without testing much: a theme with this many lists, blocks and
  // fonts has to allocate more than ten times.
  ASSERT_GT(allocations, 10u);
  for (uint64_t n = 1; n <= allocations; ++n) {
    // New for each round, so a partly read theme that leaks is caught at the allocation number
    // that caused it.
    HeapBalance balance;
    State state;
    Reader reader(xml);
    O12TagStackReset(&state->tagStack);
    HeapTestFailAt(n);
    const uint16_t s = Oa12ParseTheme(reader.get(), u"t", state.get());
    HeapTestFailAt(0);
    if (s == 0) {
      // A failure that the reader recovers from: then everything was read.
      const Oa12Theme& t = *OA12_LIST_AT(&state->themes, Oa12Theme, 0);
      EXPECT_EQ(t.flags, 7u) << n;
      // Two fill styles (noFill adds none), two line styles and one background fill.
      EXPECT_EQ(t.fillStyles.count + t.lineStyles.count + t.bgFillStyles.count, 5) << n;
      EXPECT_EQ(state->fonts.count, 5) << n;
      continue;
    }
    // The failure is reported: out of memory, or the malformed nesting that
    // an element left unpushed produces.
    EXPECT_TRUE(s == kFutNoMemoryList || s == kFutNoMemoryStack || s == kFutMalformed ||
                s == kFutNoMemory)
        << "allocation " << n << ": " << s << " themes " << state->themes.count << " fonts "
        << state->fonts.count << " cap " << state->tagStack.capacity << " flags "
        << (state->themes.count ? OA12_LIST_AT(&state->themes, Oa12Theme, 0)->flags : 99);
  }
}

TEST(PaintStyleRef, FillReferences) {
  HeapBalance balance;
  State state;
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, kFormat, ""), u"t", state.get()), 0);
  struct {
    const char* xml;
    // The expected kind after reading into a zeroed record; 0 means that the reference left it
    // untouched.
    uint32_t kind;
    // Whether the reference's own colour was taken. It is taken only along with a style: idx 3
    // lies past the two fill styles, so its accent1 is dropped too. The idx -1 case also passes
    // over its content, which is why the nested fillRef there is no error, unlike the one under
    // idx 1 at the end of this test.
    bool colour;
  } cases[] = {
      {"<a:fillRef idx=\"0\"/>", kOa12FillNone, false},
      {"<a:fillRef idx=\"1000\"/>", kOa12FillNone, false},
      {"<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>", kOa12FillSolid, true},
      {"<a:fillRef idx=\"2\"><a:srgbClr val=\"FF0000\"/></a:fillRef>", kOa12FillGradient, true},
      {"<a:fillRef idx=\"1001\"/>", kOa12FillPattern, false},
      {"<a:fillRef idx=\"3\"><a:schemeClr val=\"accent1\"/></a:fillRef>", 0, false},
      {"<a:fillRef idx=\"1002\"/>", 0, false},
      {"<a:fillRef idx=\"-1\"><a:fillRef/></a:fillRef>", 0, false},
      {"<a:fillRef><a:schemeClr val=\"accent1\"/></a:fillRef>", 0, false},
  };
  for (const auto& c : cases) {
    Oa12Fill target{};
    ASSERT_EQ(ReadElement(c.xml, "fillRef", &target, state.get(), Oa12ParseFILLREF), 0) << c.xml;
    EXPECT_EQ(target.kind, c.kind) << c.xml;
    EXPECT_EQ((target.flags & kOa12FillHasColor) != 0, c.colour) << c.xml;
    // The target owns a copy of the style's block, never the theme's.
    if (target.block) {
      const Oa12Theme& t = *OA12_LIST_AT(&state->themes, Oa12Theme, 0);
      for (int i = 0; i < t.fillStyles.count; ++i)
        EXPECT_NE(target.block, OA12_LIST_AT(&t.fillStyles, Oa12Fill, i)->block);
      for (int i = 0; i < t.bgFillStyles.count; ++i)
        EXPECT_NE(target.block, OA12_LIST_AT(&t.bgFillStyles, Oa12Fill, i)->block);
    }
    // The block is the target's own copy, so each round releases it; the theme's styles stay
    // intact for the next case.
    Oa12DestroyFill(&target);
  }
  // What the target has stays; the reference colour becomes the colour.
  Oa12Fill target{};
  target.kind = kOa12FillSolid;
  ASSERT_EQ(ReadElement("<a:fillRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:fillRef>",
                        "fillRef", &target, state.get(), Oa12ParseFILLREF),
            0);
  EXPECT_EQ(target.kind, kOa12FillSolid);
  EXPECT_EQ(target.block, nullptr);
  // Kept as a scheme reference, the scheme bit plus the slot index, and not resolved to a colour
  // value; the theme here does not even define accent2.
  EXPECT_EQ(target.color.value, kOa12SchemeBit + kOa12SchemeAccent2);
  // A nested reference is malformed, but the style is still inherited.
  Oa12Fill nested{};
  EXPECT_EQ(ReadElement("<a:fillRef idx=\"1\"><a:fillRef/></a:fillRef>", "fillRef", &nested,
                        state.get(), Oa12ParseFILLREF),
            9);
  EXPECT_EQ(nested.kind, kOa12FillSolid);
}

TEST(PaintStyleRef, LineReferencesAndOverrides) {
  HeapBalance balance;
  State state;
  ASSERT_EQ(LoadTheme(ThemeXml(kColours, kFormat, ""), u"t", state.get()), 0);
  // lnRef idx 2 with a colour: the second style with that colour as its
  // fill colour; fields the target had stay.
  Oa12Line target{};
  target.width = 99;
  target.present = kOa12LineWidth;
  ASSERT_EQ(ReadElement("<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef>", "lnRef",
                        &target, state.get(), Oa12ParseLNREF),
            0);
  // The style's width is 40, but the target already had one marked present, so 99 stays. Dash and
  // join were not present and come from the style.
  EXPECT_EQ(target.width, 99u);
  EXPECT_EQ(target.dash, 1u);
  EXPECT_EQ(target.join, 3u);
  EXPECT_EQ(target.fill.kind, kOa12FillSolid);
  // The reference colour replaces the style's own fill colour, 00FF00.
  EXPECT_EQ(target.fill.color.value, kOa12SchemeBit + kOa12SchemeAccent1);
  // Four bits are set: the width the target came with, and the fill, dash and join taken from the
  // style.
  EXPECT_EQ(target.present, 0x47u);
  Oa12DestroyLine(&target);
  for (const char* xml : {"<a:lnRef idx=\"0\"/>", "<a:lnRef idx=\"3\"><a:srgbClr val=\"FF0000\"/></a:lnRef>",
                          "<a:lnRef><a:srgbClr val=\"FF0000\"/></a:lnRef>"}) {
    // None of the three names a style: index 0, index 3 past the two line styles, and no index.
    // The colour is then dropped as well, so the fill stays at kind 0.
    Oa12Line untouched{};
    ASSERT_EQ(ReadElement(xml, "lnRef", &untouched, state.get(), Oa12ParseLNREF), 0) << xml;
    EXPECT_EQ(untouched.present, 0u) << xml;
    EXPECT_EQ(untouched.fill.kind, 0u) << xml;
  }

  // An override with a format scheme supplies the styles it has; an index
  // outside its lists falls back to the theme; a stale index is not used.
  Reader over(std::string("<a:themeOverride xmlns:a=\"") + painttest::kNsA +
              "\"><a:fmtScheme><a:fillStyleLst><a:pattFill prst=\"cross\"/></a:fillStyleLst>"
              "</a:fmtScheme></a:themeOverride>");
  // LoadTheme does this for themes; the override reader is called directly, so the stack has to be
  // emptied here.
  O12TagStackReset(&state->tagStack);
  ASSERT_EQ(Oa12ParseThemeOverride(over.get(), u"o", state.get()), 0);
  Oa12Fill f{};
  ASSERT_EQ(ReadElement("<a:fillRef idx=\"1\"/>", "fillRef", &f, state.get(), Oa12ParseFILLREF), 0);
  EXPECT_EQ(f.kind, kOa12FillPattern);
  // The same record is used for the next read. As a reference keeps what its target already has,
  // the reuse relies on Oa12DestroyFill leaving the record empty; otherwise the pattern kind would
  // remain.
  Oa12DestroyFill(&f);
  ASSERT_EQ(ReadElement("<a:fillRef idx=\"2\"/>", "fillRef", &f, state.get(), Oa12ParseFILLREF), 0);
  // The override has one fill style, so idx 2 is taken from the theme, whose second entry is the
  // gradient.
  EXPECT_EQ(f.kind, kOa12FillGradient);
  Oa12DestroyFill(&f);
  // Only one override was read, so 7 names none. idx 1 then gives the theme's solid fill instead
  // of the override's pattern.
  Oa12SetCurrentThemeOverride(7, state.get());
  ASSERT_EQ(ReadElement("<a:fillRef idx=\"1\"/>", "fillRef", &f, state.get(), Oa12ParseFILLREF), 0);
  EXPECT_EQ(f.kind, kOa12FillSolid);
  Oa12DestroyFill(&f);
}

}  // namespace
