// Runs: text in host chunks with tab and line-break specials, trailing
// spaces of the wrapping filter, fields in place of their cached text, and
// character attributes switched on and off again.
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

// The unit at index i is the letter i % 26, so a chunk's first letters show where in the text it
// starts. Index 2048 gives 2048 % 26 = 20, a 'u', and index 4096 gives 14, an 'o', which is why
// the chunks expected for 5000 units begin with "abc", "uvw" and "opq".
std::u16string Letters(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
  return s;
}

// The text lines of a trace: the chunks as "count:text" (text cut to 12
// bytes), specials as "special N", underline-off as "u0".
std::vector<std::string> TextEvents(const zavhost::RecordingHost& host) {
  // Lines that match none of the three branches are dropped, so attribute calls other than
  // underline-off don't disturb the comparison. The order of the kept lines is the order of the
  // host calls.
  std::vector<std::string> out;
  for (const std::string& line : host.lines()) {
    // With a start position of 0, rfind can match only at the beginning of the line, so this is a
    // prefix test.
    if (line.rfind("#3 HostPutChars count=", 0) == 0) {
      const size_t c = line.find("count=") + 6;
      const std::string count = line.substr(c, line.find(' ', c) - c);
      const std::string text = line.substr(line.find("text=") + 5);
      out.push_back(count + ":" + text.substr(0, 12));
    } else if (line.rfind("#7 HostPutSpecialChar code=", 0) == 0) {
      // 27 is the length of the prefix matched above, so what remains is the code alone.
      out.push_back("special " + line.substr(27));
    } else if (line == "#142 HostSetAttribute code=8 a=4 b=0 c=0") {
      out.push_back("u0");
    }
  }
  return out;
}

// One row of the segmentation table. The format goes to the fixture's constructor, bodyFlags are
// added to the text body, and noShape takes away the state's current shape before the run is sent.
struct SegmentCase {
  const char* name;
  std::u16string text;
  uint16_t format;
  uint32_t bodyFlags;
  bool noShape;
  std::vector<std::string> expected;
};

// The expected lists fix the splitting rules: at most 2048 units in a chunk, special 1 for a tab,
// special 5 for a CR LF pair, and no empty chunk between two specials. Under format 2262 with a
// wrapping body, the spaces that end the run are cut off and sent as their own chunk after
// underline is switched off. Spaces followed by a tab or by letters stay in their chunk, and
// having no current shape counts as wrapping.
TEST(TextOutRun, SegmentsIntoChunksAndSpecials) {
  // In the surrogate rows the 2048th unit is a high surrogate. The first chunk then stops at 2047
  // units and the surrogate opens the next one, so a pair is never split between chunks; this
  // holds even when a tab follows instead of a low surrogate. Counts are in UTF-16 units while the
  // text is shown as UTF-8, so U+1F600 appears as count 2 with four bytes.
  const std::vector<SegmentCase> cases = {
      {"tab and CR LF", u"a\tb\r\nc", 1, 0, false,
       {"1:\"a\"", "special 1", "1:\"b\"", "special 5", "1:\"c\""}},
      {"lone CR and LF are text", u"a\rb\nc", 1, 0, false, {"5:\"a\\u000Db\\u0"}},
      {"CR LF at the end", u"ab\r\n", 1, 0, false, {"2:\"ab\"", "special 5"}},
      {"tab only", u"\t\t", 1, 0, false, {"special 1", "special 1"}},
      {"5000 units", Letters(5000), 1, 0, false, {"2048:\"abcdefghijk", "2048:\"uvwxyzabcde", "904:\"opqrstuvwxy"}},
      {"exactly one chunk", Letters(2048), 1, 0, false, {"2048:\"abcdefghijk"}},
      {"trailing spaces, format 2262, wrapping", u"ab  ", 2262, 0, false, {"2:\"ab\"", "u0", "2:\"  \""}},
      {"trailing spaces, no current shape wraps", u"ab  ", 2262, 0, true, {"2:\"ab\"", "u0", "2:\"  \""}},
      {"only spaces after a tab, 2262", u"x\t  ", 2262, 0, false, {"1:\"x\"", "special 1", "u0", "2:\"  \""}},
      {"trailing spaces, body does not wrap", u"ab  ", 2262, kOa12BodyNoWrap, false, {"4:\"ab  \""}},
      {"trailing spaces, other format", u"ab  ", 1, 0, false, {"4:\"ab  \""}},
      {"inner spaces only", u"a  b", 2262, 0, false, {"4:\"a  b\""}},
      {"spaces before a tab stay, 2262", u"a \tb", 2262, 0, false, {"2:\"a \"", "special 1", "1:\"b\""}},
      {"one unit short of a chunk", Letters(2047), 1, 0, false, {"2047:\"abcdefghijk"}},
      {"a chunk and a unit, then a tab", Letters(2049) + u"\tz", 1, 0, false,
       {"2048:\"abcdefghijk", "1:\"u\"", "special 1", "1:\"z\""}},
      {"a pair across the chunk's end, then a tab", Letters(2047) + u"\U0001F600\tz", 1, 0, false,
       {"2047:\"abcdefghijk", "2:\"\xF0\x9F\x98\x80\"", "special 1", "1:\"z\""}},
      {"a chunk ending in a high surrogate, then a tab", Letters(2047) + u"\xD83D\tz", 1, 0, false,
       {"2047:\"abcdefghijk", "1:\"\\uD83D\"", "special 1", "1:\"z\""}},
      {"trailing spaces after a full chunk, 2262", Letters(2050) + u"  ", 2262, 0, false,
       {"2048:\"abcdefghijk", "2:\"uv\"", "u0", "2:\"  \""}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f(c.format);
    f.body().flags |= c.bodyFlags;
    // Only the state's pointer is cleared. The shape is still a member of the fixture, so AddPara
    // below keeps working through body() and the destructor still frees the paragraphs.
    if (c.noShape) f.state->currentShape = nullptr;
    Oa12Para* para = f.AddPara();
    Oa12Run* run = AddRun(para, c.text, 0);
    // Dropping what was recorded so far leaves only the calls of the function under test in the
    // trace.
    f.host.Clear();
    Oa12OutputRun(run, f.state.get(), f.table());
    EXPECT_EQ(TextEvents(f.host), c.expected);
  }
}

// Tabs, CR LF pairs and lone CRs at every position of a 40-unit run, alone
// and in pairs, against the run cut by hand: the text is scanned in blocks,
// so a special at a block's first or last unit, or a CR LF pair across two
// blocks, must still be found.
TEST(TextOutRun, SpecialsFoundAtEveryPosition) {
  // The events as counts and specials: "n" for a chunk of n units.
  auto counts = [](const std::vector<std::string>& events) {
    std::vector<std::string> out;
    // A chunk event such as 2:"ab" is cut at its colon to "2". A special has no colon, so find
    // returns npos and substr keeps the whole event.
    for (const std::string& e : events) out.push_back(e.substr(0, e.find(':')));
    return out;
  };
  // A plain unit-by-unit model of the split, to compare with the block-wise scan. It has no chunk
  // limit and no surrogate rule, so it fits only short texts like the 40-unit ones below. A CR
  // without a following LF counts as an ordinary unit of the piece.
  auto expected = [](const std::u16string& text) {
    std::vector<std::string> out;
    size_t piece = 0;
    auto flush = [&] {
      // An empty piece gives no event, so a special at the start, at the end or right after
      // another one adds no "0".
      if (piece) out.push_back(std::to_string(piece));
      piece = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\t') {
        flush();
        out.push_back("special 1");
      } else if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        flush();
        out.push_back("special 5");
        // Skips the LF of the pair, which would otherwise be counted as a unit of the next piece.
        ++i;
      } else {
        ++piece;
      }
    }
    flush();
    return out;
  };
  std::vector<std::u16string> texts;
  for (size_t p = 0; p < 40; ++p) {
    std::u16string t = Letters(40);
    t[p] = u'\t';
    texts.push_back(t);
    // The text is rebuilt for each variant, since the tab written above would otherwise remain at
    // p.
    t = Letters(40);
    t[p] = u'\r';  // lone, or followed by LF below
    texts.push_back(t);
    if (p + 1 < 40) {
      // t still has its CR at p, so adding the LF turns it into a pair. The lone-CR text was
      // copied by push_back and keeps its letter at p + 1. Position 39 has no room for an LF and
      // is tested only with a lone CR.
      t[p + 1] = u'\n';
      texts.push_back(t);
    }
    // The second special lies right after the first, or at a distance of 7, 8 or 9 units. For p =
    // 0 this gives tabs at 1, 7 and 9, and a CR LF pair at 8 and 9.
    for (size_t q : {p + 1, p + 7, p + 8, p + 9}) {
      if (q >= 40) continue;
      t = Letters(40);
      t[p] = u'\t';
      t[q] = q % 2 ? u'\t' : u'\r';
      // An even q below 40 is at most 38, so the LF fits and the second special is either a tab or
      // a complete CR LF pair, not a lone CR.
      if (q + 1 < 40 && q % 2 == 0) t[q + 1] = u'\n';
      texts.push_back(t);
    }
  }
  for (size_t k = 0; k < texts.size(); ++k) {
    // The texts have no names, so a failure is identified by the index into texts.
    SCOPED_TRACE(k);
    TextFixture f(1);
    Oa12Run* run = AddRun(f.AddPara(), texts[k], 0);
    f.host.Clear();
    Oa12OutputRun(run, f.state.get(), f.table());
    EXPECT_EQ(counts(TextEvents(f.host)), expected(texts[k]));
  }
}

// The expected lines keep their "#N " prefix, because the test filters the trace by it. A
// fieldType of 0 stands for a run that is not a field.
struct FieldCase {
  const char* name;
  uint32_t fieldType;
  std::vector<std::string> expected;
};

// A field goes out as its value and never with its cached text; a run of no
// computed kind sends its text.
TEST(TextOutRun, FieldsSendTheirValueInPlaceOfTheirText) {
  // In these rows datetimeN has the type N + 2, so datetime8 is 10 and datetime13 is 15, while 16
  // falls back to the cached text. A slide number is no special: a buffer of its digit count is
  // requested from the host and then committed, for example 2 units for "12".
  const std::vector<FieldCase> cases = {
      {"slidenum", 1, {"#5 HostGetCharBuffer count=2 -> buffer",
                       "#6 HostCommitCharBuffer count=2 charset=0x14B00000 text=\"12\""}},
      {"datetime", 2, {"#7 HostPutSpecialChar code=9"}},
      {"datetime1", 3, {"#7 HostPutSpecialChar code=9"}},
      {"datetime8", 10, {"#7 HostPutSpecialChar code=9", "#7 HostPutSpecialChar code=6",
                         "#7 HostPutSpecialChar code=10"}},
      {"datetime9", 11, {"#7 HostPutSpecialChar code=9", "#7 HostPutSpecialChar code=6",
                         "#7 HostPutSpecialChar code=10"}},
      {"datetime10", 12, {"#7 HostPutSpecialChar code=10"}},
      {"datetime13", 15, {"#7 HostPutSpecialChar code=10"}},
      {"no computed kind", 0, {"#3 HostPutChars count=6 charset=0x14B00000 text=\"cached\""}},
      {"kind outside the map", 16, {"#3 HostPutChars count=6 charset=0x14B00000 text=\"cached\""}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    f.state->slideNumber = 12;
    Oa12Para* para = f.AddPara();
    Oa12Run* run = AddRun(para, u"cached", 0);
    run->fieldType = c.fieldType;
    f.host.Clear();
    Oa12OutputRun(run, f.state.get(), f.table());
    // Position 3 is in the filter so that cached text sent along with the value would fail the
    // test, and 25 so that a reported error would. The blank after each number keeps "#5 " from
    // also matching "#51 ".
    EXPECT_EQ(Only(f.host, {"#3 ", "#5 ", "#6 ", "#7 ", "#25 "}), c.expected);
  }
}

TEST(TextOutRun, SlideNumberWithoutHostBufferReportsError30) {
  TextFixture f;
  // The largest 32-bit value has ten digits, hence the count of 10 requested below.
  f.state->slideNumber = 4294967295u;
  f.host.script.giveCharBuffer = false;
  Oa12Para* para = f.AddPara();
  Oa12Run* run = AddRun(para, u"", 0);
  run->fieldType = 1;
  f.host.Clear();
  Oa12OutputRun(run, f.state.get(), f.table());
  // When the host gives no buffer, nothing is committed and no text is sent in its place; error 30
  // is the only further call among the filtered positions.
  EXPECT_EQ(Only(f.host, {"#3 ", "#5 ", "#6 ", "#25 "}),
            (std::vector<std::string>{"#5 HostGetCharBuffer count=10 -> null", "#25 HostReportError code=30"}));
  // Sending the same run again with the same state shows that the failed attempt doesn't keep a
  // later one from succeeding.
  f.host.script.giveCharBuffer = true;
  f.host.Clear();
  Oa12OutputRun(run, f.state.get(), f.table());
  EXPECT_TRUE(Has(Calls(f.host), "HostCommitCharBuffer count=10 charset=0x14B00000 text=\"4294967295\""));
}

// The break comes from the run's kind, not from its text, which is empty. It sends the same
// special as a CR LF pair inside a text run.
TEST(TextOutRun, LineBreakRunSendsSpecial5) {
  TextFixture f;
  Oa12Para* para = f.AddPara();
  Oa12Run* run = AddRun(para, u"", 0);
  run->kind = 1;
  f.host.Clear();
  Oa12OutputRun(run, f.state.get(), f.table());
  EXPECT_EQ(Only(f.host, {"#3 ", "#7 "}), (std::vector<std::string>{"#7 HostPutSpecialChar code=5"}));
}

// Attributes switched on by the run are switched off by its end, and a run
// without any colour information still sets colour 0.
TEST(TextOutRun, CharacterAttributesOnAndOff) {
  TextFixture f;
  Oa12CharProps p{};
  // Italic is marked present without its value bit and so is switched off explicitly. Underline
  // and no fill are the reverse: only their value bits are set, and that is enough to switch them
  // on.
  p.present = kOa12CharBold | kOa12CharItalic | kOa12CharStrike | kOa12CharCaps | kOa12CharSpacing |
              kOa12CharBaseline | kOa12CharSize;
  p.values = kOa12CharValueBold | kOa12CharValueUnderline | kOa12CharValueNoFill;
  // The strike and caps values are themselves the attribute numbers sent to the host, here a=40
  // and a=9.
  p.strike = 40;
  p.caps = 9;
  // Negative spacing goes out as its magnitude with a=2, so -25 becomes b=25; positive spacing
  // uses a=1.
  p.spacing = -25;
  // The baseline is in thousandths of the size: 300 x 200 / 1000 gives the offset 60 expected with
  // code 94.
  p.baseline = 300;
  p.size = 200;
  p.fonts.latin = 3;
  p.fonts.complexScript = 5;
  Oa12OutputCharProps(&p, f.state.get(), f.table());
  // The whole list is compared, so the order of the calls matters and an additional call would
  // fail the test. The Latin font goes out twice, once as the selected font and once as script
  // font 2.
  const std::vector<std::string> on = {
      "HostSetAttribute code=8 a=2 b=1 c=0",  "HostSetAttribute code=8 a=3 b=0 c=0",
      "HostSetAttribute code=8 a=4 b=1 c=0",  "HostSetAttribute code=8 a=40 b=1 c=0",
      "HostSetAttribute code=8 a=7 b=1 c=0",  "HostSetAttribute code=8 a=9 b=1 c=0",
      "HostSetExtAttribute code=62 a=2 b=25 c=0", "HostSetAttribute code=8 a=11 b=1 c=0",
      "HostSetAttribute code=94 a=0 b=60 c=0", "HostSetTextColor a=0 colour=0x0",
      "HostSelectFont font=3",                "HostSetScriptFont a=119 font=3 script=2 d=0",
      "HostSetScriptFont a=119 font=5 script=4 d=0", "HostSetAttribute code=9 a=200 b=0 c=0"};
  EXPECT_EQ(Calls(f.host), on);
  f.host.Clear();
  Oa12EndRunProps(&p, f.state.get(), f.table());
  // Italic is missing because it was never switched on. Colour, fonts and size have no closing
  // call either. The baseline is undone in reverse, with the offset set to 0 before attribute 11
  // goes off.
  const std::vector<std::string> off = {
      "HostSetAttribute code=8 a=2 b=0 c=0",  "HostSetAttribute code=8 a=4 b=0 c=0",
      "HostSetAttribute code=8 a=40 b=0 c=0", "HostSetAttribute code=8 a=7 b=0 c=0",
      "HostSetAttribute code=8 a=9 b=0 c=0",  "HostSetExtAttribute code=62 a=1 b=0 c=0",
      "HostSetAttribute code=94 a=0 b=0 c=0", "HostSetAttribute code=8 a=11 b=0 c=0"};
  EXPECT_EQ(Calls(f.host), off);
}

// The end of a run switches off each attribute that its properties switch
// on, when it is the only one.
TEST(TextOutRun, EachAttributeAloneIsSwitchedOff) {
  // Most rows need a value to get a closing call, but the present bit alone is enough for spacing
  // and for a hyperlink, which shares the underline attribute. The sign of the baseline picks
  // attribute 11 or 10, and a=0 or a=1 for code 94.
  const struct {
    const char* name;
    void (*set)(Oa12CharProps*);
    std::vector<std::string> off;
  } cases[] = {
      {"nothing", [](Oa12CharProps*) {}, {}},
      {"bold", [](Oa12CharProps* p) { p->values = kOa12CharValueBold; }, {"HostSetAttribute code=8 a=2 b=0 c=0"}},
      {"italic", [](Oa12CharProps* p) { p->values = kOa12CharValueItalic; }, {"HostSetAttribute code=8 a=3 b=0 c=0"}},
      {"underline", [](Oa12CharProps* p) { p->values = kOa12CharValueUnderline; },
       {"HostSetAttribute code=8 a=4 b=0 c=0"}},
      {"hyperlink", [](Oa12CharProps* p) { p->present = kOa12CharHyperlink; }, {"HostSetAttribute code=8 a=4 b=0 c=0"}},
      {"strike", [](Oa12CharProps* p) { p->strike = 12; }, {"HostSetAttribute code=8 a=12 b=0 c=0"}},
      {"no fill", [](Oa12CharProps* p) { p->values = kOa12CharValueNoFill; }, {"HostSetAttribute code=8 a=7 b=0 c=0"}},
      {"caps", [](Oa12CharProps* p) { p->caps = 9; }, {"HostSetAttribute code=8 a=9 b=0 c=0"}},
      {"spacing", [](Oa12CharProps* p) { p->present = kOa12CharSpacing; }, {"HostSetExtAttribute code=62 a=1 b=0 c=0"}},
      {"superscript", [](Oa12CharProps* p) { p->baseline = 30; },
       {"HostSetAttribute code=94 a=0 b=0 c=0", "HostSetAttribute code=8 a=11 b=0 c=0"}},
      {"subscript", [](Oa12CharProps* p) { p->baseline = -30; },
       {"HostSetAttribute code=94 a=1 b=0 c=0", "HostSetAttribute code=8 a=10 b=0 c=0"}},
      // Given off: nothing was switched on, so nothing is switched off.
      {"bold, italic, strike, no fill, baseline given off",
       [](Oa12CharProps* p) {
         p->present = kOa12CharBold | kOa12CharItalic | kOa12CharStrike | kOa12CharNoFillGiven | kOa12CharBaseline;
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    Oa12CharProps p{};
    c.set(&p);
    f.host.Clear();
    // Called without Oa12OutputCharProps before it: the closing calls are derived from the
    // properties alone, so the same properties must be passed at both ends of a run.
    Oa12EndRunProps(&p, f.state.get(), f.table());
    EXPECT_EQ(Calls(f.host), c.off);
  }
}

// Unlike the exact lists above, a row names only the calls it is about; others, such as the
// colour, may be sent as well. The setter also gets the state, for rows that install a colour map.
struct PropsCase {
  const char* name;
  void (*set)(Oa12CharProps*, Oa12State*);
  std::vector<std::string> expected;  // calls that must be among those sent
};

TEST(TextOutRun, CharacterAttributeTable) {
  // Strike given off clears both 12 and 40, and baseline 0 clears both 11 and 10, since a zero
  // value doesn't tell which one was on. INT_MIN has no positive counterpart in 32 bits, so that
  // spacing goes out unchanged with a=2. The huge baseline gives 2147483648 x 80000 / 1000, far
  // above INT_MAX, and is clamped to it.
  const std::vector<PropsCase> cases = {
      {"bold given off", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharBold; },
       {"HostSetAttribute code=8 a=2 b=0 c=0"}},
      {"italic given off", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharItalic; },
       {"HostSetAttribute code=8 a=3 b=0 c=0"}},
      {"bold value alone", [](Oa12CharProps* p, Oa12State*) { p->values = kOa12CharValueBold; },
       {"HostSetAttribute code=8 a=2 b=1 c=0"}},
      {"italic value alone", [](Oa12CharProps* p, Oa12State*) { p->values = kOa12CharValueItalic; },
       {"HostSetAttribute code=8 a=3 b=1 c=0"}},
      {"underline value alone", [](Oa12CharProps* p, Oa12State*) { p->values = kOa12CharValueUnderline; },
       {"HostSetAttribute code=8 a=4 b=1 c=0"}},
      {"no fill value alone", [](Oa12CharProps* p, Oa12State*) { p->values = kOa12CharValueNoFill; },
       {"HostSetAttribute code=8 a=7 b=1 c=0"}},
      {"double strike alone", [](Oa12CharProps* p, Oa12State*) { p->strike = 40; },
       {"HostSetAttribute code=8 a=40 b=1 c=0"}},
      {"caps alone", [](Oa12CharProps* p, Oa12State*) { p->caps = 6; },
       {"HostSetAttribute code=8 a=6 b=1 c=0"}},
      {"superscript alone", [](Oa12CharProps* p, Oa12State*) { p->baseline = 1; p->size = 1000; },
       {"HostSetAttribute code=8 a=11 b=1 c=0", "HostSetAttribute code=94 a=0 b=1 c=0"}},
      {"hyperlink underlines", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharHyperlink; },
       {"HostSetAttribute code=8 a=4 b=1 c=0"}},
      {"underline given off", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharUnderline; },
       {"HostSetAttribute code=8 a=4 b=0 c=0"}},
      {"strike given off", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharStrike; },
       {"HostSetAttribute code=8 a=12 b=0 c=0", "HostSetAttribute code=8 a=40 b=0 c=0"}},
      {"no fill given off", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharNoFillGiven; },
       {"HostSetAttribute code=8 a=7 b=0 c=0"}},
      {"spacing wider", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharSpacing; p->spacing = 40; },
       {"HostSetExtAttribute code=62 a=1 b=40 c=0"}},
      {"spacing of INT_MIN", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharSpacing; p->spacing = INT_MIN; },
       {"HostSetExtAttribute code=62 a=2 b=-2147483648 c=0"}},
      {"subscript", [](Oa12CharProps* p, Oa12State*) { p->baseline = -250; p->size = 400; },
       {"HostSetAttribute code=8 a=10 b=1 c=0", "HostSetAttribute code=94 a=1 b=100 c=0"}},
      {"baseline 0 given", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharBaseline; },
       {"HostSetAttribute code=8 a=11 b=0 c=0", "HostSetAttribute code=8 a=10 b=0 c=0"}},
      // size x baseline in 64 bits, clamped to the twips range.
      {"huge baseline product", [](Oa12CharProps* p, Oa12State*) { p->baseline = INT_MIN; p->size = 80000; },
       {"HostSetAttribute code=94 a=1 b=2147483647 c=0"}},
      {"solid literal colour", [](Oa12CharProps* p, Oa12State*) { p->fill.kind = kOa12FillSolid; p->fill.color.value = 0x123456; },
       {"HostSetTextColor a=0 colour=0x123456"}},
      {"scheme colour through the map",
       [](Oa12CharProps* p, Oa12State* s) {
         // Static, because the colours are looked up in Oa12OutputCharProps, after this setter has
         // returned.
         static Oa12ColorMap map;
         map.colors[kOa12SchemeAccent2].value = 0x00AA00;
         Oa12SetColorMap(&map, s);
         p->fill.kind = kOa12FillSolid;
         // The scheme bit marks the value as an index into the map instead of a literal colour, so
         // the entry 0x00AA00 is what reaches the host.
         p->fill.color.value = kOa12SchemeBit | kOa12SchemeAccent2;
       },
       {"HostSetTextColor a=0 colour=0xAA00"}},
      {"hyperlink colour from the map",
       [](Oa12CharProps* p, Oa12State* s) {
         static Oa12ColorMap map;
         map.colors[kOa12SchemeHlink].value = 0x0000FF;
         Oa12SetColorMap(&map, s);
         p->present = kOa12CharHyperlink;
         p->fill.kind = kOa12FillSolid;
         // A literal fill colour that must lose: for a hyperlink the map's entry is sent instead.
         p->fill.color.value = 0x111111;
       },
       {"HostSetTextColor a=0 colour=0xFF"}},
      {"hyperlink without map or theme", [](Oa12CharProps* p, Oa12State*) { p->present = kOa12CharHyperlink; },
       {"HostSetTextColor a=0 colour=0xFFFFFFFF"}},
      {"gradient without stops gives 0", [](Oa12CharProps* p, Oa12State*) { dmltest::MakeGradientFill(&p->fill, 0); },
       {"HostSetTextColor a=0 colour=0x0"}},
      {"east-asian script font for ja-JP",
       [](Oa12CharProps* p, Oa12State*) { p->language = 2; p->fonts.script = 8; },
       {"HostSetScriptFont a=119 font=8 script=1 d=0"}},
      {"symbol font", [](Oa12CharProps* p, Oa12State*) { p->fonts.symbol = 6; },
       {"HostSetScriptFont a=119 font=6 script=5 d=0"}},
  };
  for (const PropsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    Oa12CharProps p{};
    c.set(&p, f.state.get());
    f.host.Clear();
    Oa12OutputCharProps(&p, f.state.get(), f.table());
    const auto calls = Calls(f.host);
    for (const std::string& e : c.expected) EXPECT_TRUE(Has(calls, e)) << e;
    // p is a local that the fixture doesn't own, so the block made by the gradient row has to be
    // freed here.
    Oa12DestroyFill(&p.fill);
    // Takes the static map out of the state before the fixture's destructor runs Oa12DeInit on it.
    f.state->colorMap = nullptr;
  }
}

// The size is scaled by the current body's font scale, rounded; with no
// current shape (chart and diagram text) it goes as it is.
TEST(TextOutRun, FontScaleOfTheCurrentBody) {
  // The scale is in thousandths of a percent, so 62500 is 62.5% and turns size 200 into 125. Size
  // 205 at 90000 gives 184.5, which is rounded to 185. The result is clamped to the range 0 to
  // INT_MAX.
  struct Case {
    const char* name;
    bool shape;
    uint32_t flags;
    int32_t scale;
    uint32_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"62.5%", true, kOa12BodyFontScale, 62500, 200, "HostSetAttribute code=9 a=125 b=0 c=0"},
      {"rounded half up", true, kOa12BodyFontScale, 90000, 205, "HostSetAttribute code=9 a=185 b=0 c=0"},
      {"flag clear", true, 0, 62500, 200, "HostSetAttribute code=9 a=200 b=0 c=0"},
      {"no current shape", false, kOa12BodyFontScale, 62500, 200, "HostSetAttribute code=9 a=200 b=0 c=0"},
      {"negative scale clamps to 0", true, kOa12BodyFontScale, -100000, 200, "HostSetAttribute code=9 a=0 b=0 c=0"},
      {"huge size and scale clamp", true, kOa12BodyFontScale, INT_MAX, 0xFFFFFFFFu,
       "HostSetAttribute code=9 a=2147483647 b=0 c=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    // Assigned, not added, so the "flag clear" row really has no flags, and its scale must then be
    // ignored.
    f.body().flags = c.flags;
    f.body().fontScale = c.scale;
    if (!c.shape) f.state->currentShape = nullptr;
    Oa12CharProps p{};
    p.size = c.size;
    Oa12OutputCharProps(&p, f.state.get(), f.table());
    EXPECT_TRUE(Has(Calls(f.host), c.expected));
  }
}

// A hyperlinked run: the object opened before the attributes and closed
// after them; an empty target opens nothing and closes nothing.
TEST(TextOutRun, HyperlinkObjectAroundTheRun) {
  TextFixture f;
  Oa12Para* para = f.AddPara();
  Oa12Run* run = AddRun(para, u"link", 0);
  dmltest::SetHyperlink(&run->props.hyperlink, u"https://example.com/", kOa12LinkExternal);
  // Set by hand next to the link itself, since this bit is what gives the run its hyperlink
  // underline and colour.
  run->props.present |= kOa12CharHyperlink;
  f.host.Clear();
  Oa12OutputRun(run, f.state.get(), f.table());
  const auto calls = Calls(f.host);
  // An assertion that ends the test, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().rfind("HostRegisterString", 0), 0u);
  EXPECT_TRUE(Has(calls, "HostSetReferenceProperty property=128 value=1 value2=0"));
  EXPECT_EQ(calls.back(), "HostEndObject code=0x8003000C id=-1");
  EXPECT_PAIRS_CLOSED(f.host);

  Oa12Run* plain = AddRun(para, u"x", 0);
  // The mode alone asks for a link, but without a target none of the three filtered calls may
  // appear.
  plain->props.hyperlink.mode = kOa12LinkInternal;  // empty target
  f.host.Clear();
  Oa12OutputRun(plain, f.state.get(), f.table());
  EXPECT_TRUE(Only(f.host, {"#62 ", "#63 ", "#111 "}).empty());
}

TEST(TextOutRun, GetRunColor) {
  TextFixture f;
  Oa12CharProps p{};
  // A value that none of the fills below contains, so an unchanged result can be told from a
  // written one. The caller's colour serves as the default when the properties give none.
  uint32_t colour = 0xABCDEF;
  Oa12GetRunColor(&colour, &p, f.state.get());  // no fill: unchanged
  EXPECT_EQ(colour, 0xABCDEFu);
  Oa12GetRunColor(&colour, nullptr, f.state.get());
  Oa12GetRunColor(&colour, &p, nullptr);
  EXPECT_EQ(colour, 0xABCDEFu);

  dmltest::MakePatternFill(&p.fill);
  static_cast<Oa12PatternBlock*>(p.fill.block)->foreground.value = 0x0A0B0C;
  Oa12GetRunColor(&colour, &p, f.state.get());  // a pattern fill without a pattern
  EXPECT_EQ(colour, 0xABCDEFu);
  // The foreground was already set, but it counts only once the preset is not 0.
  static_cast<Oa12PatternBlock*>(p.fill.block)->preset = 1;
  Oa12GetRunColor(&colour, &p, f.state.get());
  EXPECT_EQ(colour, 0x0A0B0Cu);
  // Frees the pattern block before the same fill is reused for the gradient, which would otherwise
  // overwrite the only pointer to it.
  Oa12DestroyFill(&p.fill);

  dmltest::MakeGradientFill(&p.fill, 2);
  auto* g = static_cast<Oa12GradientBlock*>(p.fill.block);
  // The two stops differ so that the result shows which one is used: the first stands for the
  // whole gradient.
  OA12_LIST_AT(&g->stops, Oa12GradientStop, 0)->color.value = 0x000102;
  OA12_LIST_AT(&g->stops, Oa12GradientStop, 1)->color.value = 0xFFFFFF;
  Oa12GetRunColor(&colour, &p, f.state.get());
  EXPECT_EQ(colour, 0x000102u);
  Oa12DestroyFill(&p.fill);

  // A failed hyperlink lookup still writes a result, 0xFFFFFFFF, whereas a missing fill leaves the
  // caller's colour alone.
  p.present = kOa12CharHyperlink;  // no map, no theme: the failed lookup
  Oa12GetRunColor(&colour, &p, f.state.get());
  EXPECT_EQ(colour, 0xFFFFFFFFu);
}

// Sends a single unit with just the host table, without a run or a state. The count of 1 is in
// UTF-16 units, although the bullet takes three bytes in the UTF-8 trace.
TEST(TextOutRun, OutputChar) {
  TextFixture f;
  Oa12OutputChar(u'\u2022', f.table());
  EXPECT_EQ(Calls(f.host), (std::vector<std::string>{"HostPutChars count=1 charset=0x14B00000 text=\"\u2022\""}));
}

}  // namespace
