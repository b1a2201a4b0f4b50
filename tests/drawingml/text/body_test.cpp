// Text body readers: body properties, paragraphs, runs, fields, line
// breaks, text in chunks, list styles, txSp, nesting and memory failures.
#include <gtest/gtest.h>

#include <string>

#include "text_fixture.h"

namespace {

using texttest::HeapBalance;
using texttest::ParaAt;
using texttest::RunAt;
using texttest::RunText;
using texttest::Snippet;

// Reads a txBody snippet into body.
uint16_t ReadBody(Snippet& doc, Oa12TextBody* body, uint32_t withDefaults = 1) {
  // The status goes straight back to the caller. A failed read leaves in the body whatever was
  // read up to then, so callers destroy the body whatever the status is.
  return Oa12ParseTXBODY(doc.reader(), body, withDefaults, doc.state());
}

// Sizes are kept in twentieths of a point, so sz divides by 5: the default 360 stands for sz 1800,
// or 18 points. The default tab of 1440 is one inch in the same unit. Line spacing 0x800000F0 is
// 240 with the top bit set.
TEST(TextBody, EmptyParagraphHasNoTextButItsDefaults) {
  HeapBalance balance;
  Snippet doc("<a:txBody><a:bodyPr/><a:lstStyle/><a:p/></a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body), 0);
  EXPECT_TRUE(doc.Consumed());
  ASSERT_EQ(body.paras.count, 1);
  EXPECT_EQ(body.flags & kOa12BodyHasText, 0u);
  const Oa12Para* p = ParaAt(&body, 0);
  EXPECT_EQ(p->hasText, 0u);
  EXPECT_EQ(p->props.format.alignment, 1u);
  EXPECT_EQ(p->props.format.lineSpacing, 0x800000F0u);
  EXPECT_EQ(p->props.format.defaultTab, 1440u);
  // A default fills the value but leaves its presence bit clear, so a later inheritance step still
  // sees the property as missing and can replace it.
  EXPECT_EQ(p->props.format.present, 0u);
  EXPECT_EQ(p->props.defaults.size, 360u);
  EXPECT_EQ(p->props.defaults.fill.color.value, kOa12SchemeBit | kOa12SchemeTx1);
  // Body defaults without presence bits.
  EXPECT_EQ(body.anchor, 2u);
  EXPECT_EQ(body.lIns, 91440);
  EXPECT_EQ(body.tIns, 45720);
  // The comparison is exact: an empty lstStyle still sets its flag, while a bodyPr without
  // attributes and the default insets set none.
  EXPECT_EQ(body.flags, (uint32_t)kOa12BodyListStyle);
  Oa12DestroyTextBody(&body);
}

// With the defaults switched off, a value that the XML doesn't give stays zero: anchor is 0 where
// the defaults would make it 2.
TEST(TextBody, WithoutDefaultsNothingIsSet) {
  HeapBalance balance;
  Snippet doc("<a:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body, 0), 0);
  EXPECT_EQ(body.anchor, 0u);
  EXPECT_EQ(ParaAt(&body, 0)->props.format.alignment, 0u);
  EXPECT_EQ(RunAt(ParaAt(&body, 0), 0)->props.size, 0u);
  Oa12DestroyTextBody(&body);
}

TEST(TextBody, FirstAndLastParagraphSpacing) {
  // The string also closes txBody, because the loop below builds just the opening part with and
  // without spcFirstLastPara. Both paragraphs give the same spacing, so a difference between them
  // comes from their position.
  const char* kParas =
      "<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:spcAft><a:spcPts val=\"600\"/>"
      "</a:spcAft></a:pPr><a:r><a:t>one</a:t></a:r></a:p>"
      "<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:spcAft><a:spcPts val=\"600\"/>"
      "</a:spcAft></a:pPr><a:r><a:t>two</a:t></a:r></a:p></a:txBody>";
  for (bool keep : {false, true}) {
    HeapBalance balance;
    Snippet doc(std::string("<a:txBody><a:bodyPr") + (keep ? " spcFirstLastPara=\"1\"" : "") + "/>" +
                kParas);
    Oa12TextBody body = {};
    ASSERT_EQ(ReadBody(doc, &body), 0);
    ASSERT_EQ(body.paras.count, 2);
    const Oa12ParaFormat& first = ParaAt(&body, 0)->props.format;
    const Oa12ParaFormat& last = ParaAt(&body, 1)->props.format;
    // Here 600 hundredths of a point become 120 twentieths (600 / 5). Without spcFirstLastPara the
    // space before the first paragraph is replaced by the bare percent bit, a percentage of zero.
    // The inner spacings stay at 120 either way.
    EXPECT_EQ(first.spaceBefore, keep ? 120u : kOa12Percent) << keep;
    EXPECT_EQ(first.spaceAfter, 120u);
    EXPECT_EQ(last.spaceBefore, 120u);
    EXPECT_EQ(last.spaceAfter, keep ? 120u : kOa12Percent) << keep;
    // The presence bit survives even where the space was dropped. Inheritance takes only what the
    // child lacks, so a list style can't bring the dropped space back.
    EXPECT_TRUE(first.present & kOa12ParaSpaceBefore);
    EXPECT_TRUE(last.present & kOa12ParaSpaceAfter);
    EXPECT_TRUE(body.flags & kOa12BodyHasText);
    Oa12DestroyTextBody(&body);
  }
}

// One row of the bodyPr table: attrs is pasted into the start tag and children between the tags.
// The check gets the finished body as const; std::function gives the generic lambdas in the table
// one common type.
struct BodyPrCase {
  const char* name;
  const char* attrs;
  const char* children;
  std::function<void(const Oa12TextBody&)> check;
};

// Most rows compare flags as a whole and not bit by bit, so a row also fails when the reader sets
// a flag that the XML gave no cause for. The body is read with defaults, which set no flags
// themselves.
const BodyPrCase kBodyPrCases[] = {
    {"numCol1Ignored", "numCol=\"1\"", "", [](auto& b) { EXPECT_EQ(b.flags & kOa12BodyColumns, 0u); }},
    {"numCol17Ignored", "numCol=\"17\"", "", [](auto& b) { EXPECT_EQ(b.flags & kOa12BodyColumns, 0u); }},
    {"numCol2Kept", "numCol=\"2\"", "",
     [](auto& b) {
       // Column counts from 2 to 16 are taken. The rows for 1 and 17 sit just outside both ends
       // and leave the column flag clear.
       EXPECT_EQ(b.numCol, 2u);
       EXPECT_TRUE(b.flags & kOa12BodyColumns);
     }},
    {"numCol16Kept", "numCol=\"16\"", "", [](auto& b) { EXPECT_EQ(b.numCol, 16u); }},
    {"anchorAndCentre", "anchor=\"b\" anchorCtr=\"1\"", "",
     [](auto& b) {
       EXPECT_EQ(b.anchor, 3u);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyAnchor | kOa12BodyAnchorCtr));
     }},
    // Files write "just"; "justify" is read as well. Boolean words count.
    {"anchorJustAndCentreTrue", "anchor=\"just\" anchorCtr=\"true\"", "",
     [](auto& b) {
       EXPECT_EQ(b.anchor, 4u);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyAnchor | kOa12BodyAnchorCtr));
     }},
    {"anchorJustifyCentreFalse", "anchor=\"justify\" anchorCtr=\"false\" spcFirstLastPara=\"true\"", "",
     [](auto& b) {
       EXPECT_EQ(b.anchor, 4u);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyAnchor | kOa12BodySpcFirstLast));
     }},
    {"unknownAnchorKeepsDefault", "anchor=\"middle\"", "",
     [](auto& b) {
       // An unknown anchor word still sets the presence bit and leaves the default 2 in place. An
       // unknown vert word, in a row further down, sets no bit at all.
       EXPECT_EQ(b.anchor, 2u);
       EXPECT_EQ(b.flags, (uint32_t)kOa12BodyAnchor);
     }},
    {"insets", "lIns=\"0\" rIns=\"-12700\" tIns=\"99999999999\" bIns=\"5\"", "",
     [](auto& b) {
       // Zero is a given value and sets its flag like the others. A negative inset is kept as it
       // is, and 99999999999 doesn't fit in 32 bits, so it stops at INT32_MAX instead of wrapping.
       EXPECT_EQ(b.lIns, 0);
       EXPECT_EQ(b.rIns, -12700);
       EXPECT_EQ(b.tIns, INT32_MAX);
       EXPECT_EQ(b.bIns, 5);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyLIns | kOa12BodyRIns | kOa12BodyTIns | kOa12BodyBIns));
     }},
    {"wrapAndVert", "wrap=\"none\" vert=\"vert270\"", "",
     [](auto& b) {
       EXPECT_EQ(b.vert, 5u);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyNoWrap | kOa12BodyVert));
     }},
    {"unknownVertGivesNothing", "vert=\"diagonal\"", "", [](auto& b) { EXPECT_EQ(b.flags, 0u); }},
    {"autofitClamped", "", "<a:normAutofit fontScale=\"500\" lnSpcReduction=\"20000\"/>",
     [](auto& b) {
       // A fontScale of 500 is raised to the lower limit 1000. The line spacing reduction is
       // scaled so that 100 percent is 240: 20000 * 240 / 100000 = 48.
       EXPECT_EQ(b.fontScale, 1000);
       EXPECT_EQ(b.lnSpcReduction, 48);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyFontScale | kOa12BodyLnSpcReduction));
     }},
    {"autofitHugeClamped", "", "<a:normAutofit fontScale=\"9999999999\" lnSpcReduction=\"9999999999\"/>",
     [](auto& b) {
       // These are the upper limits. Scaled back, 31680 / 240 = 132, so the reduction stops at
       // 13200000 thousandths of a percent before it is converted.
       EXPECT_EQ(b.fontScale, 100000);
       EXPECT_EQ(b.lnSpcReduction, 31680);
     }},
    {"scene3dIsEffect", "", "<a:scene3d><a:camera prst=\"orthographicFront\"/></a:scene3d>",
     [](auto& b) { EXPECT_EQ(b.flags, (uint32_t)kOa12BodyEffects); }},
    {"rotationSaturates", "rot=\"2147483647\"", "",
     [](auto& b) { EXPECT_EQ(b.xfrm.rot, INT32_MAX); }},
    // The first of a repeated attribute counts; attributes of another
    // namespace and unknown ones are passed over.
    {"firstOfRepeatedAttributesCounts",
     "x:anchor=\"b\" anchor=\"ctr\" compatLnSpc=\"1\" anchor=\"b\" wrap=\"none\" wrap=\"square\" lIns=\"7\" lIns=\"9\"",
     "",
     [](auto& b) {
       // The x:anchor value is passed over, then ctr gives 1; had the later b counted, the anchor
       // would be 3. In the same way wrap none wins over square, and lIns stays 7.
       EXPECT_EQ(b.anchor, 1u);
       EXPECT_EQ(b.lIns, 7);
       EXPECT_EQ(b.flags, (uint32_t)(kOa12BodyAnchor | kOa12BodyNoWrap | kOa12BodyLIns));
     }},
    {"foreignAttributesGiveNothing", "x:lIns=\"7\" x:vert=\"vert\" x:numCol=\"3\" rtlCol=\"1\"", "",
     [](auto& b) { EXPECT_EQ(b.flags, 0u); }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BodyPrCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BodyPrCase& c, std::ostream* os) { *os << c.name; }

class BodyPr : public ::testing::TestWithParam<BodyPrCase> {};

TEST_P(BodyPr, ReadsAsTabled) {
  // Declared before the document, so it is destroyed after it and its scope takes in all that the
  // test allocates and frees.
  HeapBalance balance;
  const BodyPrCase& c = GetParam();
  // A second bodyPr with a rotation shows that rotations add up.
  const bool rot = std::string(c.attrs).find("rot") != std::string::npos;
  // The test for rot is a plain substring search in attrs, so a new row whose attributes contain
  // these letters gets the second bodyPr too. In the rotation row the sum is 4294967294, which
  // must stop at INT32_MAX.
  Snippet doc(std::string("<a:txBody><a:bodyPr ") + c.attrs + ">" + c.children + "</a:bodyPr>" +
              (rot ? "<a:bodyPr rot=\"2147483647\"/>" : "") + "</a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body), 0);
  EXPECT_TRUE(doc.Consumed());
  c.check(body);
  Oa12DestroyTextBody(&body);
}

// Row names become test names: each must be unique and made of letters, digits and underscores, or
// GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Table, BodyPr, ::testing::ValuesIn(kBodyPrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two sibling bodyPr elements are accepted, unlike one inside another. In units of 1/60000 degree,
// 5400000 is a quarter turn, so the sum 10800000 is a half turn.
TEST(TextBody, TwoBodyPrRotationsAddUp) {
  HeapBalance balance;
  Snippet doc("<a:txBody><a:bodyPr rot=\"5400000\"/><a:bodyPr rot=\"5400000\"/></a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body), 0);
  EXPECT_EQ(body.xfrm.rot, 10800000);
  Oa12DestroyTextBody(&body);
}

TEST(TextBody, RunsBreaksAndFields) {
  HeapBalance balance;
  Snippet doc(
      "<a:txBody><a:bodyPr/><a:p>"
      "<a:r><a:rPr lang=\"en-US\" sz=\"1200\" u=\"sng\"/><a:t>Hello &amp; &lt;world&gt;</a:t></a:r>"
      "<a:br><a:rPr sz=\"800\"/></a:br>"
      "<a:fld id=\"{1}\" type=\"slidenum\"><a:rPr b=\"1\"/></a:fld>"
      "<a:r><a:rPr u=\"sng\"><a:effectLst/></a:rPr></a:r>"
      "<a:fld type=\"datetime13\"><a:t>12:00</a:t></a:fld>"
      "<a:endParaRPr sz=\"1400\"/></a:p>"
      "<a:p><a:fld type=\"unknown\"/></a:p></a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body), 0);
  EXPECT_TRUE(doc.Consumed());
  ASSERT_EQ(body.paras.count, 2);
  Oa12Para* p = ParaAt(&body, 0);
  // Text runs, breaks and fields share one list in document order, which makes five here. The
  // endParaRPr element is no run: its size lands in endProps, checked below as 1400 / 5 = 280.
  ASSERT_EQ(p->runs.count, 5);
  EXPECT_EQ(RunText(RunAt(p, 0)), u"Hello & <world>");
  EXPECT_EQ(RunAt(p, 0)->props.size, 240u);
  EXPECT_TRUE(RunAt(p, 0)->props.values & kOa12CharValueUnderline);
  // A break is a run of kind 1 with character properties of its own; a field is an ordinary run of
  // kind 0 that is told apart by its fieldType.
  EXPECT_EQ(RunAt(p, 1)->kind, 1u);
  EXPECT_EQ(RunAt(p, 1)->props.size, 160u);
  EXPECT_EQ(RunAt(p, 2)->fieldType, 1u);
  EXPECT_EQ(RunAt(p, 2)->kind, 0u);
  EXPECT_TRUE(RunAt(p, 2)->props.values & kOa12CharValueBold);
  // A run without text has its underline turned off (its presence stays).
  EXPECT_EQ(RunAt(p, 3)->props.values & kOa12CharValueUnderline, 0u);
  EXPECT_TRUE(RunAt(p, 3)->props.present & kOa12CharUnderline);
  EXPECT_EQ(RunAt(p, 4)->fieldType, 15u);
  EXPECT_EQ(RunText(RunAt(p, 4)), u"12:00");
  EXPECT_EQ(p->endProps.size, 280u);
  EXPECT_EQ(p->hasText, 1u);
  // An empty effectLst in one run is enough to mark the paragraph, and through it the body, as
  // having effects.
  EXPECT_EQ(p->hasEffects, 1u);
  // An unknown field without text doesn't count as text, while the next test shows that a slide
  // number field does.
  EXPECT_EQ(ParaAt(&body, 1)->hasText, 0u);
  EXPECT_EQ(body.flags & (kOa12BodyHasText | kOa12BodyEffects), kOa12BodyHasText | kOa12BodyEffects);
  Oa12DestroyTextBody(&body);
}

TEST(TextBody, SlideNumberFieldWithoutTextIsText) {
  HeapBalance balance;
  Snippet doc("<a:txBody><a:p><a:fld type=\"slidenum\"/></a:p></a:txBody>");
  Oa12TextBody body = {};
  ASSERT_EQ(ReadBody(doc, &body), 0);
  EXPECT_EQ(ParaAt(&body, 0)->hasText, 1u);
  EXPECT_TRUE(body.flags & kOa12BodyHasText);
  Oa12DestroyTextBody(&body);
}

// Text of n units where entities, a character outside the basic plane and
// a CR LF fall on the 512-unit chunk boundaries of the reader.
TEST(TextBody, TextArrivesInChunksExactly) {
  // Lengths count UTF-16 units. After 511 plain units the first half of a surrogate pair is unit
  // 512 and the second half opens the next chunk; after 1023 the same happens one chunk later. The
  // CR LF pair must come out as a single line feed, and an entity inside CDATA must stay
  // undecoded.
  struct {
    const char* name;
    int before;           // plain units before the special one
    const char* special;  // as written
    std::u16string decoded;
  } cases[] = {
      {"plain1500", 1500, "", u""},
      {"entityAtBoundary", 511, "&amp;", u"&"},
      {"entityAfterBoundary", 512, "&#x263A;", u"\u263A"},
      {"surrogatePairSplit", 511, "&#x1F600;", u"\U0001F600"},
      {"literalSurrogatePairSplit", 1023, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"crlfAtBoundary", 511, "\r\n", u"\n"},
      {"cdataAcrossBoundary", 500, "<![CDATA[<b>&amp;</b>]]>", u"<b>&amp;</b>"},
      {"commentInside", 510, "<!-- x -->&gt;", u">"},
      {"exactly512", 512, "", u""},
      {"exactly1024", 1024, "", u""},
  };
  for (const auto& c : cases) {
    HeapBalance balance;
    std::string plain, after = "tail";
    std::u16string expected;
    for (int i = 0; i < c.before; ++i) {
      // The running alphabet makes chunks differ: 512 isn't a multiple of 26, so a chunk that is
      // lost, doubled or swapped shifts the letters and the comparison fails.
      plain += static_cast<char>('a' + i % 26);
      expected += static_cast<char16_t>('a' + i % 26);
    }
    expected += c.decoded;
    if (*c.special) expected += u"tail";
    // The tail shows that reading goes on correctly after the special piece. Rows without one get
    // no tail, so that their text ends exactly where the row says, for example right on a chunk
    // boundary.
    Snippet doc("<a:r><a:t>" + plain + c.special + (*c.special ? after : "") + "</a:t></a:r>");
    Oa12Run run = {};
    ASSERT_EQ(Oa12ParseR(doc.reader(), &run, 0, doc.state()), 0) << c.name;
    EXPECT_TRUE(doc.Consumed()) << c.name;
    EXPECT_EQ(RunText(&run), expected) << c.name;
    Oa12DestroyArray(&run.text);
  }
}

TEST(TextBody, TextOf1500UnitsGrowsInThreeChunks) {
  HeapBalance balance;
  Snippet doc("<a:t>" + std::string(1500, 'x') + "</a:t>");
  Oa12Run run = {};
  // The count is taken after the snippet is built, so only allocations made by the text reader are
  // measured.
  const uint64_t before = HeapTestCount();
  ASSERT_EQ(Oa12ParseT(doc.reader(), &run, doc.state()), 0);
  EXPECT_EQ(HeapTestCount() - before, 3u);  // 512, 1024, 1500
  EXPECT_EQ(run.text.count, 1500);
  Oa12DestroyArray(&run.text);
}

// A 5 MB run: its text array grows geometrically, so reading it piece by
// piece stays linear wherever realloc copies (as under ASan).
TEST(TextBody, FiveMegabyteRunReadsWhole) {
  HeapBalance balance;
  std::string plain(5u << 20, 'r');
  // One odd letter far inside the text must come out at its own index; a piece lost or doubled
  // ahead of it would move it.
  plain[12345] = 's';
  Snippet doc("<a:t>" + plain + "</a:t>");
  Oa12Run run = {};
  ASSERT_EQ(Oa12ParseT(doc.reader(), &run, doc.state()), 0);
  ASSERT_EQ(run.text.count, static_cast<int32_t>(plain.size()));
  const std::u16string text = RunText(&run);
  EXPECT_EQ(text[12345], u's');
  EXPECT_EQ(text.find_first_not_of(u'r', 12346), std::u16string::npos);
  Oa12DestroyArray(&run.text);
}

TEST(TextBody, TextGrowthFailureKeepsWhatWasRead) {
  HeapBalance balance;
  Snippet doc("<a:t>" + std::string(1500, 'y') + "</a:t>");
  Oa12Run run = {};
  // The first allocation holds the first 512 units and the second is the growth to 1024. Failing
  // the second leaves exactly one chunk in the run, which the caller still has to free.
  HeapTestFailAt(2);
  EXPECT_EQ(Oa12ParseT(doc.reader(), &run, doc.state()), kFutNoMemoryStack);
  HeapTestFailAt(0);
  EXPECT_EQ(run.text.count, 512);
  Oa12DestroyArray(&run.text);
}

TEST(TextBody, NestingIsMalformed) {
  // Each row but the last puts an element where it is already open, or a run inside a break; a
  // txBody under another prefix counts as nested as well. The last row closes the paragraph while
  // its run is still open.
  const char* cases[] = {
      "<a:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p><a:txBody/></a:txBody>",
      "<a:txBody><p:txBody/></a:txBody>",
      "<a:txBody><a:bodyPr><a:bodyPr/></a:bodyPr></a:txBody>",
      "<a:txBody><a:p><a:p/></a:p></a:txBody>",
      "<a:txBody><a:p><a:r><a:r/></a:r></a:p></a:txBody>",
      "<a:txBody><a:p><a:br><a:r/></a:br></a:p></a:txBody>",
      "<a:txBody><a:p><a:fld><a:fld/></a:fld></a:p></a:txBody>",
      "<a:txBody><a:lstStyle><a:lstStyle/></a:lstStyle></a:txBody>",
      "<a:txBody><a:p><a:r></a:p></a:txBody>",
  };
  for (const char* xml : cases) {
    HeapBalance balance;
    Snippet doc(xml);
    Oa12TextBody body = {};
    EXPECT_EQ(ReadBody(doc, &body), kFutMalformed) << xml;
    Oa12DestroyTextBody(&body);
  }
}

TEST(TextBody, ChartAndDiagramBodiesEndAtTheirOwnTag) {
  const char* cases[] = {
      "<dgm:t><a:bodyPr/><a:p><a:r><a:t>node</a:t></a:r></a:p></dgm:t>",
      "<p:txBody><a:bodyPr/><a:p><a:r><a:t>node</a:t></a:r></a:p></p:txBody>",
  };
  for (const char* xml : cases) {
    HeapBalance balance;
    Snippet doc(xml);
    // The start tag must first be recognised as a text body. Consumed then shows that the reader
    // stopped at the end tag of that same element, whatever its prefix and name.
    ASSERT_TRUE(Oa12IsTextBodyTag(&doc.tag())) << xml;
    Oa12TextBody body = {};
    ASSERT_EQ(ReadBody(doc, &body), 0) << xml;
    EXPECT_TRUE(doc.Consumed()) << xml;
    EXPECT_EQ(RunText(RunAt(ParaAt(&body, 0), 0)), u"node");
    Oa12DestroyTextBody(&body);
  }
}

// Every allocation of a body read fails once in turn: the reader answers
// 30 or 0xFF9A (or the status of a colour, font or fill reader), keeps what
// it read, and destroying the body frees everything.
TEST(TextBody, EveryAllocationFailureIsReportedAndLeavesNothing) {
  // The XML touches many kinds of allocation: tab stops, a font name, a gradient, runs and
  // paragraphs. The 600 letters exceed one 512-unit chunk, so growth of a text array is among the
  // failures too.
  const std::string xml =
      "<a:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:tabLst><a:tab pos=\"1\"/></a:tabLst>"
      "<a:defRPr><a:latin typeface=\"Calibri\"/></a:defRPr></a:lvl1pPr></a:lstStyle>"
      "<a:p><a:pPr><a:tabLst><a:tab pos=\"1\"/><a:tab pos=\"2\"/></a:tabLst></a:pPr>"
      "<a:r><a:rPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
      "</a:gsLst></a:gradFill></a:rPr><a:t>" + std::string(600, 'z') + "</a:t></a:r>"
      "<a:br/><a:fld type=\"slidenum\"><a:t>1</a:t></a:fld></a:p><a:p><a:r><a:t>b</a:t></a:r></a:p>"
      "</a:txBody>";
  int failures = 0;
  for (uint64_t n = 1;; ++n) {
    HeapBalance balance;
    // The document is built before the failure is armed, so that the failure strikes in the body
    // read and not in the setup.
    Snippet doc(xml);
    Oa12TextBody body = {};
    HeapTestFailAt(n);
    const uint64_t before = HeapTestCount();
    const uint16_t s = ReadBody(doc, &body);
    const uint64_t used = HeapTestCount() - before;
    HeapTestFailAt(0);
    Oa12DestroyTextBody(&body);
    // Fewer allocations than n means that the armed failure was never reached: the read was
    // complete and must succeed, and the loop ends. In earlier rounds the status must be nonzero.
    if (used < n) {
      EXPECT_EQ(s, 0) << n;
      break;
    }
    ++failures;
    EXPECT_NE(s, 0) << "allocation " << n << " of " << used << " failed silently";
  }
  // A lower bound keeps the test from passing with nothing tested, as it would if the loop ended
  // in its first rounds.
  EXPECT_GT(failures, 8);
}

TEST(TextBody, ListStyleLevelsAndAFiltersOwnStyleElement) {
  HeapBalance balance;
  // The same levels are read from a lstStyle and from a titleStyle of another prefix. defPPr fills
  // level 0 and lvlNpPr fills level N. The x:lvl4pPr is foreign, so level 4 must stay empty.
  for (const char* xml :
       {"<a:lstStyle><a:defPPr algn=\"r\"/><a:lvl3pPr><a:defRPr sz=\"1000\"/></a:lvl3pPr>"
        "<a:lvl9pPr/><x:lvl4pPr marL=\"5\"/></a:lstStyle>",
        "<p:titleStyle><a:defPPr algn=\"r\"/><a:lvl3pPr><a:defRPr sz=\"1000\"/></a:lvl3pPr>"
        "<a:lvl9pPr/><x:lvl4pPr marL=\"5\"/></p:titleStyle>"}) {
    Snippet doc(xml);
    Oa12ListStyle style = {};
    ASSERT_EQ(Oa12ParseStyleList(doc.reader(), &style, doc.state()), 0) << xml;
    EXPECT_TRUE(doc.Consumed()) << xml;
    EXPECT_EQ(style.present, 1u);
    EXPECT_EQ(style.levels[0].hasContent, 1u);
    EXPECT_EQ(style.levels[0].format.alignment, 2u);
    EXPECT_EQ(style.levels[3].level, 3u);
    EXPECT_EQ(style.levels[3].defaults.size, 200u);
    EXPECT_EQ(style.levels[3].hasContent, 1u);
    EXPECT_EQ(style.levels[9].level, 9u);
    // An empty lvl9pPr gets its level number but isn't marked as having content, whereas the
    // single algn attribute was enough for level 0.
    EXPECT_EQ(style.levels[9].hasContent, 0u);
    EXPECT_EQ(style.levels[4].format.present, 0u);
    Oa12DestroyStyleList(&style);
  }
}

TEST(TextBody, TxSpTakesTheFirstTransformAndTheFirstBody) {
  HeapBalance balance;
  struct {
    const char* xml;
    bool fromShape;
  } cases[] = {
      {"<a:txSp><a:useSpRect/><a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm>"
       "<a:txBody><a:p><a:r><a:t>a</a:t></a:r></a:p></a:txBody>"
       "<a:txBody><a:p><a:r><a:t>b</a:t></a:r></a:p></a:txBody></a:txSp>",
       true},
      {"<a:txSp><a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm><a:useSpRect/>"
       "<a:txBody><a:p><a:r><a:t>a</a:t></a:r></a:p></a:txBody></a:txSp>",
       false},
  };
  for (const auto& c : cases) {
    Snippet doc(c.xml);
    Oa12Shape shape = {};
    // A marker value: it turns up in the text body only if the transform was copied from the
    // shape, as useSpRect asks. Whichever of useSpRect and xfrm comes first decides, and the later
    // one changes nothing.
    shape.xfrm.x = 777;
    ASSERT_EQ(Oa12ParseTXSP(doc.reader(), &shape, doc.state()), 0) << c.xml;
    EXPECT_TRUE(doc.Consumed());
    EXPECT_TRUE(shape.textBody.flags & kOa12BodyXfrm);
    EXPECT_TRUE(shape.flags & kOa12ShapeTextBody);
    EXPECT_EQ(shape.textBody.xfrm.x, c.fromShape ? 777 : 1) << c.xml;
    // The second txBody of the first row is read past and adds no paragraph, yet the whole element
    // is still consumed.
    ASSERT_EQ(shape.textBody.paras.count, 1);
    EXPECT_EQ(RunText(RunAt(ParaAt(&shape.textBody, 0), 0)), u"a");
    Oa12DestroyShape(&shape);
  }
}

}  // namespace
