// Paragraphs: spacing with the body's line-spacing reduction, margins and
// tab stops, bullets completed from the first run, their objects and list
// levels, and the end-of-paragraph properties.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host_check.h"
#include "textout_fixture.h"

namespace {

using textout::AddRun;
using textout::Calls;
using textout::Has;
using textout::Only;
using textout::TextFixture;

// One paragraph format and the body's line-spacing reduction, with the spacing calls they must
// produce. Percentages and the reduction count in 240ths of a line, so 240 is a full line and 48
// is 20%; values without kOa12Percent are twips.
struct SpacingCase {
  const char* name;
  // When false the state has no current shape, and so no body to take a reduction from.
  bool shape;
  uint32_t bodyFlags;
  int32_t reduction;
  uint32_t spaceBefore, lineSpacing;
  std::vector<std::string> expected;  // the 98 and 14 calls, in order
};

TEST(TextOutPara, SpacingWithLineSpacingReduction) {
  const uint32_t pct = kOa12Percent;
  // A percentage loses the reduction directly, 240 - 48 = 192, while twips are scaled, 360 x (240
  // - 48) / 240 = 288. The unit also picks the code in a: 2 or 1 for attribute 98, 4 or 3 for
  // attribute 14. In the last row 2147483647 x 239 / 240 = 2138535798, which needs a 64-bit
  // product.
  const std::vector<SpacingCase> cases = {
      {"50% less 20%", true, kOa12BodyLnSpcReduction, 48, pct | 120, pct | 240,
       {"HostSetAttribute code=98 a=2 b=72 c=0", "HostSetAttribute code=14 a=4 b=192 c=0"}},
      {"12 points less 20%", true, kOa12BodyLnSpcReduction, 48, 240, 360,
       {"HostSetAttribute code=98 a=1 b=192 c=0", "HostSetAttribute code=14 a=3 b=288 c=0"}},
      {"lines below the reduction are not sent", true, kOa12BodyLnSpcReduction, 48, pct | 40, pct | 47,
       {}},
      {"flag clear: no reduction", true, 0, 48, 240, pct | 240,
       {"HostSetAttribute code=98 a=1 b=240 c=0", "HostSetAttribute code=14 a=4 b=240 c=0"}},
      {"no current shape: no reduction", false, kOa12BodyLnSpcReduction, 48, 240, pct | 240,
       {"HostSetAttribute code=98 a=1 b=240 c=0", "HostSetAttribute code=14 a=4 b=240 c=0"}},
      // A reduction beyond one line is held at one line: twips go to 0,
      // never negative.
      {"reduction beyond a line", true, kOa12BodyLnSpcReduction, 31680, 240, 0x7FFFFFFF,
       {"HostSetAttribute code=98 a=1 b=0 c=0", "HostSetAttribute code=14 a=3 b=0 c=0"}},
      {"largest twips value", true, kOa12BodyLnSpcReduction, 1, 0x7FFFFFFF, pct | 0x7FFFFFFF,
       {"HostSetAttribute code=98 a=1 b=2138535798 c=0", "HostSetAttribute code=14 a=4 b=2147483646 c=0"}},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    f.body().flags = c.bodyFlags;
    f.body().lnSpcReduction = c.reduction;
    // The body keeps its flag and its reduction here; taking the shape out of the state alone must
    // be enough to switch the reduction off.
    if (!c.shape) f.state->currentShape = nullptr;
    Oa12ParaFormat format{};
    format.spaceBefore = c.spaceBefore;
    format.lineSpacing = c.lineSpacing;
    Oa12OutputParaProps(&format, f.state.get(), f.table());
    // The count is checked apart from the texts, because the loop below proves only that the
    // expected calls are there. In the row that expects none, this line is the whole test.
    EXPECT_EQ(Only(f.host, {"#142 HostSetAttribute code=98 ", "#142 HostSetAttribute code=14 "}).size(),
              c.expected.size());
    const auto calls = Calls(f.host);
    for (const std::string& e : c.expected) EXPECT_TRUE(Has(calls, e)) << e;
  }
}

// Alignment, margins (first line never negative), default tab, right to
// left, then the tab stops with the left margin as a stop of its own.
TEST(TextOutPara, MarginsAndTabStops) {
  TextFixture f;
  // Shows up in the stops that come from the format: 257 is 0x100 + 1, 259 is 0x100 + 3. The stop
  // made from the left margin does not carry it and goes out as plain 1.
  f.state->tabFlags = 0x100;
  Oa12ParaFormat format{};
  format.present = kOa12ParaRtl;
  format.alignment = 3;
  format.marL = 720;
  format.marR = 10;
  // The first line would start at 720 - 1000 = -280, left of the edge, and so is sent as 0.
  format.indent = -1000;
  format.defaultTab = 1440;
  // The percentage flag with a value of 0 is still sent as a percentage (a=2, b=0), whereas the
  // untouched space before goes out as 0 twips (a=1).
  format.spaceAfter = kOa12Percent;
  format.lineSpacing = kOa12Percent | 240;
  const struct {
    int32_t pos;
    uint32_t algn;
  } stops[] = {{360, 4}, {1000, 1}, {2000, 2}, {3000, 5}, {4000, 0}};
  // The alignment numbers are not those of the host: 4 becomes 1, 1 becomes 3, 2 becomes 4, 5
  // becomes 2 and 0 becomes 1. The positions straddle the margin of 720, so its own stop must be
  // put in between 360 and 1000 and not at an end.
  for (const auto& s : stops) {
    Oa12TabStop* t = dmltest::Grow<Oa12TabStop>(&format.tabs);
    t->position = s.pos;
    t->alignment = s.algn;
  }
  Oa12OutputParaProps(&format, f.state.get(), f.table());
  const std::vector<std::string> expected = {
      "HostSetAttribute code=12 a=3 b=0 c=0",
      "HostSetAttribute code=97 a=0 b=0 c=720",
      "HostSetAttribute code=97 a=1 b=0 c=10",
      "HostSetAttribute code=97 a=2 b=0 c=0",
      "HostSetAttribute code=88 a=1440 b=0 c=0",
      "HostSetAttribute code=98 a=1 b=0 c=0",
      "HostSetAttribute code=99 a=2 b=0 c=0",
      "HostSetAttribute code=14 a=4 b=240 c=0",
      "HostSetAttribute code=172 a=1 b=0 c=0",
      "HostSetAttribute code=21 a=0 b=0 c=0",
      "HostPutTabStop rec={257 0 0 360}",
      "HostPutTabStop rec={1 0 0 720}",
      "HostPutTabStop rec={259 0 0 1000}",
      "HostPutTabStop rec={260 46 0 2000}",
      "HostPutTabStop rec={258 0 0 3000}",
      "HostPutTabStop rec={257 0 0 4000}",
      "HostSetAttribute code=23 a=0 b=0 c=0"};
  // Compares the complete list, so an extra call or a changed order fails too. The tab stops have
  // to stand between attributes 21 and 23.
  EXPECT_EQ(Calls(f.host), expected);
  // The format is a local of this test, which therefore frees the stops it added. The array is
  // empty afterwards, and the calls below rely on that.
  Oa12DestroyArray(&format.tabs);

  // No stops: the margin alone; no margin either: no tab codes at all.
  f.host.Clear();
  Oa12OutputParaProps(&format, f.state.get(), f.table());
  EXPECT_EQ(Only(f.host, {"#9 ", "#142 HostSetAttribute code=21", "#142 HostSetAttribute code=23"}),
            (std::vector<std::string>{"#142 HostSetAttribute code=21 a=0 b=0 c=0", "#9 HostPutTabStop rec={1 0 0 720}",
                                      "#142 HostSetAttribute code=23 a=0 b=0 c=0"}));
  // With neither stops nor a margin, the opening and closing attributes 21 and 23 must disappear
  // along with the stops.
  format.marL = 0;
  f.host.Clear();
  Oa12OutputParaProps(&format, f.state.get(), f.table());
  EXPECT_TRUE(Only(f.host, {"#9 ", "#142 HostSetAttribute code=21", "#142 HostSetAttribute code=23"}).empty());
}

// Run sizes and the expected size are in twips, 360 being 18 points. A bullet size is either twips
// or, with kOa12Percent, thousandths of a percent of the run's size, and the font scale uses the
// same thousandths.
struct BulletSizeCase {
  const char* name;
  uint32_t bulletSize;
  uint32_t runSize;
  int32_t fontScale;  // 0: none
  uint32_t expected;
};

// The bullet's size from the first run with text: a percentage of its size
// (64-bit product, clamped to the twips range), then the body's font scale.
TEST(TextOutPara, BulletSizeFromTheFirstRun) {
  // The percentage comes first and the scale second: 360 x 150% = 540, then 50% of that is 270. A
  // size in twips skips the first step, 400 x 50% = 200. The last row would come to about 9 x
  // 10^13 and is held at 0x7FFFFFFF.
  const BulletSizeCase cases[] = {
      {"150% of 18 points", kOa12Percent | 150000, 360, 0, 540},
      {"no size takes the run's", 0, 300, 0, 300},
      {"twips kept, then scaled", 400, 360, 50000, 200},
      {"150% scaled to 50%", kOa12Percent | 150000, 360, 50000, 270},
      {"huge percentage clamped", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0x7FFFFFFFu},
  };
  for (const BulletSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    // The scale takes effect through its flag, so value and flag are set together; 0 in the table
    // leaves both alone.
    if (c.fontScale) {
      f.body().flags |= kOa12BodyFontScale;
      f.body().fontScale = c.fontScale;
    }
    Oa12Para* para = f.AddPara();
    para->props.format.bullet.kind = 3;
    para->props.format.bullet.ch = u'*';
    para->props.format.bullet.size = c.bulletSize;
    // Were this empty run used, the 150% row would give 1498 instead of 540.
    AddRun(para, u"", 999);  // no text: not the run the bullet follows
    AddRun(para, u"text", c.runSize);
    Oa12OutputBullet(para, f.state.get(), f.table());
    // The result is written back into the paragraph's bullet, not just sent, so the caller sees
    // the completed size after the call.
    EXPECT_EQ(para->props.format.bullet.size, c.expected);
    EXPECT_TRUE(Has(Calls(f.host), "HostSetAttribute code=9 a=" + std::to_string(static_cast<int32_t>(c.expected)) +
                                       " b=0 c=0"));
  }
}

// Font and colour completed in place: latin font of the run, its fill
// colour, else its font-reference colour, else black; a colour that
// follows the text is not sent.
TEST(TextOutPara, BulletFontAndColourCompleted) {
  // runFill and runFontRef say which colours the run offers. The first row offers both, to show
  // that the fill comes before the font reference.
  struct Case {
    const char* name;
    uint32_t bulletFlags;
    bool runFill, runFontRef;
    const char* colourCall;  // nullptr: no HostSetTextColor
    uint32_t value;
  };
  const Case cases[] = {
      {"run fill colour", 0, true, true, "HostSetTextColor a=0 colour=0x102030", 0x102030},
      {"font-reference colour", 0, false, true, "HostSetTextColor a=0 colour=0x405060", 0x405060},
      {"black", 0, false, false, "HostSetTextColor a=0 colour=0x0", 0},
      {"follows the text", kOa12BulletColor | kOa12BulletColorFollowsText, true, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    Oa12Para* para = f.AddPara();
    // A reference into the paragraph, so the checks after the call read the values that
    // Oa12OutputBullet filled in.
    Oa12Bullet& b = para->props.format.bullet;
    b.kind = 3;
    b.ch = u'-';
    b.flags = c.bulletFlags;
    Oa12Run* run = AddRun(para, u"t", 360);
    run->props.fonts.latin = 42;
    if (c.runFill) {
      // Kind and flag are both set, describing a solid fill that really carries a colour.
      run->props.fill.kind = kOa12FillSolid;
      run->props.fill.flags = kOa12FillHasColor;
      run->props.fill.color.value = 0x102030;
    }
    if (c.runFontRef) {
      run->props.fonts.flags = kOa12FontRefColor;
      run->props.fonts.color.value = 0x405060;
    }
    Oa12OutputBullet(para, f.state.get(), f.table());
    const auto calls = Calls(f.host);
    EXPECT_EQ(b.font, 42u);
    EXPECT_TRUE(Has(calls, "HostSelectFont font=42"));
    // The colour flag must be set afterwards in every row, even where nothing was found and black
    // was filled in, so a completed bullet counts as having a colour.
    EXPECT_TRUE(b.flags & kOa12BulletColor);
    if (c.colourCall) {
      EXPECT_EQ(b.color.value, c.value);
      EXPECT_TRUE(Has(calls, c.colourCall));
    } else {
      // Looks for any HostSetTextColor call, whatever its colour: a bullet that follows the text
      // must not send one, although this run has a fill colour on offer.
      EXPECT_TRUE(Only(f.host, {"#103 "}).empty());
    }
  }
}

// A bullet that has size, font and colour takes nothing from the run; a
// paragraph without text or without a bullet only closes the list level
// when one is open.
TEST(TextOutPara, BulletCompleteOrAbsent) {
  TextFixture f;
  Oa12Para* para = f.AddPara();
  Oa12Bullet& b = para->props.format.bullet;
  b.kind = 3;
  b.ch = u'>';
  b.size = 100;
  b.font = 7;
  b.flags = kOa12BulletColor;
  b.color.value = 0x0000FF;
  // The run offers size 360 and font 42, both different from the bullet's own 100 and 7, so a
  // value wrongly taken over would be noticed.
  Oa12Run* run = AddRun(para, u"t", 360);
  run->props.fonts.latin = 42;
  Oa12OutputBullet(para, f.state.get(), f.table());
  EXPECT_EQ(b.size, 100u);
  EXPECT_EQ(b.font, 7u);
  EXPECT_TRUE(Has(Calls(f.host), "HostSetTextColor a=0 colour=0xFF"));

  // Built outside the fixture, with hasText set but no bullet. With the mask at 0 there is no
  // level to close, so not one call may be made.
  Oa12Para none{};
  none.hasText = 1;
  none.props.level = 2;
  f.state->listLevelMask = 0;
  f.host.Clear();
  Oa12OutputBullet(&none, f.state.get(), f.table());
  EXPECT_TRUE(f.host.lines().empty());
  // Any open level is enough: the mask is 1, yet the call that closes carries the paragraph's own
  // level, 2.
  f.state->listLevelMask = 1;
  Oa12OutputBullet(&none, f.state.get(), f.table());
  EXPECT_EQ(Calls(f.host), (std::vector<std::string>{"HostSetAttribute code=93 a=10 b=2 c=0"}));
}

// Automatic numbers: the affixes of each scheme around the number marker and
// the number style in the list-level record.
TEST(TextOutPara, NumberSchemes) {
  // A null affix means that no characters may be sent on that side of the number marker.
  struct Case {
    uint32_t scheme;
    const char* before;
    const char* after;
    uint32_t style;
  };
  // Scheme 99 stands for a number without an entry of its own: it gives the bare marker and style
  // 10, the same as 7, 10, 23 and 41.
  const Case cases[] = {
      {1, "(", ")", 0x20002}, {2, nullptr, ")", 0x20002}, {3, nullptr, ".", 0x20002},
      {4, "(", ")", 0x10002}, {6, nullptr, ".", 0x10002}, {7, nullptr, nullptr, 10},
      {9, nullptr, ".", 10},  {10, nullptr, nullptr, 10}, {11, "(", ")", 1},
      {13, nullptr, ".", 1},  {14, nullptr, nullptr, 1},  {18, nullptr, ".", 21},
      {19, nullptr, nullptr, 21}, {20, nullptr, ".", 21}, {21, nullptr, nullptr, 21},
      {22, nullptr, ".", 13}, {23, nullptr, nullptr, 10}, {30, "(", ")", 0x20003},
      {32, nullptr, ".", 0x20003}, {33, "(", ")", 0x10003}, {34, nullptr, ")", 0x10003},
      {35, nullptr, ".", 0x10003}, {41, nullptr, nullptr, 10}, {99, nullptr, nullptr, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    TextFixture f;
    Oa12Para* para = f.AddPara();
    para->props.level = 1;
    Oa12Bullet& b = para->props.format.bullet;
    b.kind = 1;
    b.scheme = c.scheme;
    // Unlike the level of 1, so that the start value can be told apart in the list-level record,
    // where it is the second field.
    b.startAt = 3;
    AddRun(para, u"t");
    Oa12OutputBullet(para, f.state.get(), f.table());
    // The expected order is affix, marker, affix. Attribute 31 is the marker and carries the level
    // in b.
    std::vector<std::string> inner;
    if (c.before) inner.push_back(std::string("HostPutChars count=1 charset=0x14B00000 text=\"") + c.before + "\"");
    inner.push_back("HostSetAttribute code=31 a=10 b=1 c=0");
    if (c.after) inner.push_back(std::string("HostPutChars count=1 charset=0x14B00000 text=\"") + c.after + "\"");
    // Keeps the character calls and the marker and drops the rest, so the exact comparison also
    // catches an affix that should not be there.
    std::vector<std::string> got;
    for (const std::string& call : Calls(f.host))
      if (call.rfind("HostPutChars", 0) == 0 || call.rfind("HostSetAttribute code=31", 0) == 0) got.push_back(call);
    EXPECT_EQ(got, inner);
    char style[16];
    // Follows the way the recording host prints numbers, decimal below 65536 and hexadecimal from
    // there on: style 10 reads 10, while 0x20002 stays in hexadecimal.
    std::snprintf(style, sizeof style, c.style < 65536 ? "%u" : "0x%X", c.style);
    const std::string level =
        std::string("HostDefineListLevel a=10 level=1 rec={0 3 1 0 0 0 0x10000 0 ") + style + "}";
    EXPECT_TRUE(Has(Calls(f.host), level)) << level;
  }
}

// A whole body of bullet paragraphs, as the host sees it (golden trace).
TEST(TextOutPara, BulletBodyGolden) {
  TextFixture f;
  f.shape.twips = 1;
  f.shape.kind = kOa12PresetRect;
  f.shape.xfrm.cx = 2880;
  f.shape.xfrm.cy = 1440;
  f.body().anchor = 2;
  // What differs between the paragraphs; the rest of the format is the same for all five and is
  // set in the loop.
  struct ParaSpec {
    uint32_t level, kind, scheme;
    char16_t ch;
    uint32_t font;
    const char16_t* text;
  };
  // The order matters: two numbers at one level, then a deeper bullet, then a plain paragraph that
  // interrupts the list, then a number at level 1 again, which has to open that level anew.
  const ParaSpec paras[] = {
      {1, 1, 1, 0, 0, u"first"},    // alphaLcParenBoth
      {1, 1, 1, 0, 0, u"second"},
      {2, 3, 0, u'\u2022', 9, u"dot"},
      {0, 0, 0, 0, 0, u"plain"},    // no bullet: level closed
      {1, 1, 13, 0, 0, u"numbered"},  // arabicPeriod
  };
  for (const ParaSpec& p : paras) {
    Oa12Para* para = f.AddPara();
    para->props.level = p.level;
    para->props.format.alignment = 1;
    para->props.format.defaultTab = 1440;
    para->props.format.lineSpacing = kOa12Percent | 240;
    Oa12Bullet& b = para->props.format.bullet;
    b.kind = p.kind;
    b.scheme = p.scheme;
    b.startAt = 1;
    b.ch = p.ch;
    b.font = p.font;
    // 100% of the run's size. The character bullet keeps size 0 and so takes the run's size by the
    // other route.
    if (p.kind == 1) b.size = kOa12Percent | 100000;
    AddRun(para, p.text);
  }
  f.host.Clear();
  Oa12OutputTextBody(&f.shape, f.state.get(), f.table());
  EXPECT_GOLDEN(f.host.Trace(), "tests/drawingml/text/output/golden/bullets.trace",
                "A rect text body of five paragraphs in twips (2880 x 1440, zero insets, top\n"
                "anchor: frame flags 0x8010). 1 and 2: alphaLcParenBoth at level 1, each\n"
                "bullet object (0xA0120000, ids 0x10000 and 0x10001, ended with 0xFFFFFFFF)\n"
                "holds size 360 (100% of the run), black, \"(\", the marker (31, 10, 1, 0)\n"
                "and \")\"; list level record {0 1 1 0 0 0 id 0 0x20002} and level 1 opened\n"
                "(93, 10, 1, 1). 3: a U+2022 bullet in font 9 at level 2. 4: no bullet:\n"
                "(93, 10, 0, 0) only. 5: arabicPeriod \".\" after the marker, style 1. Each\n"
                "paragraph ends with break 1; at the end levels 1 and 2 are closed (93, 10,\n"
                "level, 0), then attribute 1025 and record 805.");
  EXPECT_PAIRS_CLOSED(f.host);
  // Every level opened on the way has been closed by the end of the body, so nothing carries over
  // into the next one.
  EXPECT_EQ(f.state->listLevelMask, 0u);
  // Four of the five paragraphs have a bullet and take an object id each; the plain one takes
  // none.
  EXPECT_EQ(f.state->objectCounter, kOa12FirstObjectId + 4);
}

// Paragraph end: the default size when there is no run, the end size and
// fonts when their ids are not 0.
TEST(TextOutPara, EndProperties) {
  TextFixture f;
  // Has neither runs nor a bullet, so what is sent at the end comes from the defaults and the end
  // properties alone.
  Oa12Para para{};
  para.props.defaults.size = 280;
  // Size 300 is announced by its flag, whereas the fonts below have no flag and count because
  // their ids are not 0.
  para.endProps.present = kOa12CharSize;
  para.endProps.size = 300;
  para.endProps.fonts.latin = 1;
  para.endProps.fonts.eastAsian = 2;
  para.endProps.fonts.complexScript = 3;
  para.endProps.fonts.symbol = 4;
  Oa12OutputPara(&para, f.state.get(), f.table());
  const auto calls = Calls(f.host);
  // Compares the last six calls, leaving out the paragraph properties sent before them. The
  // default size 280 comes before the end size 300, so the end size is the one left in force. The
  // latin font is selected directly; the other three go through HostSetScriptFont with scripts 1,
  // 4 and 5.
  const std::vector<std::string> tail(calls.end() - 6, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "HostSetAttribute code=9 a=280 b=0 c=0", "HostSetAttribute code=9 a=300 b=0 c=0",
                      "HostSelectFont font=1", "HostSetScriptFont a=119 font=2 script=1 d=0",
                      "HostSetScriptFont a=119 font=3 script=4 d=0",
                      "HostSetScriptFont a=119 font=4 script=5 d=0"}));
}

}  // namespace
