// Legacy presentation text: fonts of the text-information part declared to
// the host, and text parts sent with their paragraph and character runs;
// hostile records end with a status in bounded time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_check.h"
#include "legacy_writer.h"
#include "msbin.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

using namespace legacytest;

// What one call into the library gave: its return value and everything the recording host was
// sent.
struct Result {
  uint32_t status;
  std::string trace;
};

// Each scheme colour carries its index in the low digits, so a trace shows which entry was picked:
// 0xC0C003 is entry 3.
MSBINLegacyDocTextInfo Info(uint16_t fontCount = 5) {
  MSBINLegacyDocTextInfo info{};
  info.fontCount = fontCount;
  for (uint32_t i = 0; i < 8; ++i) info.schemeColors[i] = 0xC0C000u + i;
  return info;
}

// Sends one text part to a fresh host, so each trace holds the calls of this run alone.
Result RunText(const std::string& part, const MSBINLegacyDocTextInfo& info) {
  zavhost::RecordingHost host;
  HIOFILE mem = nullptr;
  EXPECT_EQ(IOOpenMemory(&mem, part.data(), part.size(), 0) & 0xFFFF, 0u);
  const uint32_t s = MSBINOutputTextDataImp(mem, &info, reinterpret_cast<const VMLState*>(host.table()),
                                            host.context1(), host.context2());
  mem->Close(mem);
  return {s, host.Trace()};
}

// Like RunText for the font reader. The info is the caller's, because the call fills in its font
// count, and each run also checks that the host's paired calls were closed.
Result RunInfo(const std::string& part, MSBINLegacyDocTextInfo* info) {
  zavhost::RecordingHost host;
  HIOFILE mem = nullptr;
  EXPECT_EQ(IOOpenMemory(&mem, part.data(), part.size(), 0) & 0xFFFF, 0u);
  const uint32_t s = MSBINCreateLegacyDocTextInfoImp(mem, info, host.table(), host.context1(), host.context2());
  mem->Close(mem);
  EXPECT_PAIRS_CLOSED(host);
  return {s, host.Trace()};
}

// A plain substring search: pieces such as "code=9 " need their closing space, or they would match
// code=98 as well.
bool Has(const std::string& trace, const std::string& piece) { return trace.find(piece) != std::string::npos; }

// Paragraph and character mask bits.
constexpr uint32_t kPfAlign = 1u << 11, kPfLine = 1u << 12, kPfBefore = 1u << 13, kPfAfter = 1u << 14,
                   kPfTabs = 1u << 20, kPfFontAlign = 1u << 16;
// The three style bits share one 16-bit field. kCfLate gathers the four fields written after all
// the others, 12 bytes in all; the tests leave their values at 0, so they matter only for the
// reading position.
constexpr uint32_t kCfStyle = 0x7, kCfFont = 1u << 16, kCfSize = 1u << 17, kCfColor = 1u << 18,
                   kCfPosition = 1u << 19, kCfOldEastAsian = 1u << 21, kCfAnsi = 1u << 22,
                   kCfSymbol = 1u << 23, kCfLate = (1u << 20) | (1u << 24) | (1u << 25) | (1u << 26);

TEST(LegacyDocTextInfo, DeclaresTheFontsOfTheCollection) {
  // Starts from a count of 0, so the 3 below can only come from the collection.
  MSBINLegacyDocTextInfo info = Info(0);
  const std::u16string longName(32, u'W');  // fills the field, no NUL
  // The unrelated record in front checks that the reader steps over it to reach the container.
  auto r = RunInfo(Record(1000, "xx") + TextInfoPart({u"Arial", u"Times New Roman", longName}), &info);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(info.fontCount, 3);
  EXPECT_EQ(info.schemeColors[7], 0xC0C007u) << "the filter's colours are left alone";
  EXPECT_GOLDEN(r.trace, "tests/legacytext/golden/font_table.trace",
                "A text-information part with a collection of three fonts: ids 0x10000000 to\n"
                "0x10000002 in one font table; the 32-unit name without NUL goes out with its\n"
                "first 31 units.");
}

// With both stream and info null the answer is 15, so the info is checked before the stream. A
// null stream alone gives 9 when creating the info but 0 when sending text.
TEST(LegacyDocTextInfo, ArgumentsAndDestroy) {
  MSBINLegacyDocTextInfo info = Info();
  zavhost::RecordingHost host;
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(nullptr, nullptr, host.table(), nullptr, nullptr), 15u);
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(nullptr, &info, host.table(), nullptr, nullptr), 9u);
  EXPECT_EQ(MSBINOutputTextDataImp(nullptr, nullptr, reinterpret_cast<const VMLState*>(host.table()), nullptr,
                                   nullptr),
            15u);
  EXPECT_EQ(MSBINOutputTextDataImp(nullptr, &info, reinterpret_cast<const VMLState*>(host.table()), nullptr,
                                   nullptr),
            0u);
  // None of the four calls above may reach the host.
  EXPECT_TRUE(host.lines().empty());
  MSBINDestroyLegacyDocTextInfo(nullptr);
  MSBINDestroyLegacyDocTextInfo(&info);
  const MSBINLegacyDocTextInfo zero{};
  // Info() filled the structure with non-zero values, so this shows that destroying clears every
  // byte of it.
  EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
}

TEST(LegacyText, GoldenTraceOfRunsWithEveryMaskBit) {
  // The paragraph runs split the five units as 3 + 2, the character runs as 2 + 3, so the two
  // kinds change at different places. Negative values are written as 16-bit two's complement:
  // 0xFF9C is -100 and 0xFF38 is -200.
  const std::string runs =
      ParaRun(3, 0, 0xFu | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | kPfAlign | kPfLine | kPfBefore |
                        kPfAfter | (0xFu << 8) | (1u << 15) | kPfTabs | kPfFontAlign | (7u << 17) | (1u << 21),
              {{0xFu, 0xF}, {kPfAlign, 2}, {kPfLine, 0xFF9C}, {kPfBefore, 50}, {kPfAfter, 0xFF38}},
              {{100, 0}, {200, 1}, {300, 2}, {-1, 3}, {500, 9}}) +
      ParaRun(2, 1, kPfBefore, {{kPfBefore, 20}});
  // The second run sits directly behind the first one's fields. Were one of those read with the
  // wrong width, its size 10 and position -30 (0xFFE2) would come out wrong.
  const std::string chars =
      CharRun(2, kCfStyle | kCfFont | kCfSize | kCfColor | kCfPosition | kCfOldEastAsian | kCfAnsi | kCfSymbol |
                     kCfLate,
              {{0xFFFFu, 5}, {1u << 16, 9}, {1u << 21, 2}, {1u << 22, 3}, {1u << 23, 1}, {1u << 17, 24},
               {1u << 18, 0xFE123456}, {1u << 19, 30}}) +
      CharRun(3, kCfSize | kCfColor | kCfPosition, {{1u << 17, 10}, {1u << 18, 0x03000000}, {1u << 19, 0xFFE2}});
  auto r = RunText(TextPart(TextChars(u"Ab\rc\t") + StyleText(runs, chars)), Info());
  EXPECT_EQ(r.status, 0u);
  EXPECT_GOLDEN(r.trace, "tests/legacytext/golden/every_mask_bit.trace",
                "Text A b CR c TAB. Paragraph run 1 (3 units) sets every mask bit: alignment 2\n"
                "(host 2), line spacing -100 (14,3,100), space before 50 (98,2,120), space\n"
                "after -200 (99,1,200) and five tab stops (kinds 1 3 2 4 with '.' and 1).\n"
                "Character run 1 (2 units) sets every bit, 20 and 24-26 included: style 5\n"
                "(bold, underline), font 9 of 5 (0x10000004), East Asian font 3 sent for\n"
                "scripts 1 4 2 with 136, symbol font 1, size 24 (480), position 30 (144,\n"
                "superscript), colour 0xFE123456 as 0x123456. Character run 2 is read from\n"
                "the right place after it: size 10, scheme colour 3, position -30 (60, sub).");
}

TEST(LegacyText, GoldenTraceOfMasterRuns) {
  // A master record holds only counts and levels, and no character runs; a
  // master record after a full style record does not replace its runs.
  auto r = RunText(TextPart(TextBytes("ab\xE9" "d") + MasterText(MasterRun(2, 0) + MasterRun(2, 1))), Info());
  EXPECT_EQ(r.status, 0u);
  EXPECT_GOLDEN(r.trace, "tests/legacytext/golden/master_runs.trace",
                "8-bit text a b U+00E9 d under two master runs of two units: defaults for\n"
                "each paragraph (alignment 1, spacings 0, no line spacing) and no character\n"
                "attributes at all.");
  // The master run would reset the spacing to 0 had it replaced the style record. Instead the
  // space before of 10 arrives as 24 (times 2.4) and the size of 12 as 240 (times 20).
  auto later = RunText(TextPart(TextChars(u"abcd") + StyleText(ParaRun(4, 0, kPfBefore, {{kPfBefore, 10}}),
                                                                CharRun(4, kCfSize, {{1u << 17, 12}})) +
                                MasterText(MasterRun(1, 0))),
                       Info());
  EXPECT_TRUE(Has(later.trace, "code=98 a=2 b=24 c=0")) << later.trace;
  EXPECT_TRUE(Has(later.trace, "code=9 a=240")) << later.trace;
}

// Returns the text from the first match of start up to the end of that line, without the newline;
// empty when there is no match.
std::string Line(const std::string& trace, const std::string& start) {
  size_t p = trace.find(start);
  if (p == std::string::npos) return "";
  return trace.substr(p, trace.find('\n', p) - p);
}

TEST(LegacyText, AttributeCases) {
  struct Case {
    const char* what;
    // Run bytes for the four units of "abcd"; an empty chars string leaves the style record
    // without character runs.
    std::string para;
    std::string chars;
    uint16_t fontCount;
    // Pieces the trace must contain, in no particular order; those in absent must not occur
    // anywhere in it.
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // A run without fields still takes its 10 bytes of count, level and mask, and covers the whole
  // text, so the character runs start right behind it.
  const std::string plainPara = ParaRun(4, 0, 0);
  // Positive spacing is scaled by 2.4 and cut to a whole number (50 gives 120, 7 gives 16) and is
  // capped at 32767; negative spacing goes out without its sign and with a=1. Position is a
  // percentage of the sent size: 24 is sent as 480, and 30 percent of that is 144. In the huge
  // case 1310700 * 32768 exceeds 32 bits before the division by 100 gives 429490176. Font 9 of 5
  // becomes the last font, 0xFFFF becomes font 0, and other negative references select nothing.
  const Case cases[] = {
      {"space before -200", ParaRun(4, 0, kPfBefore, {{kPfBefore, 0xFF38}}), "", 5, {"code=98 a=1 b=200 c=0"}, {}},
      {"space before 50", ParaRun(4, 0, kPfBefore, {{kPfBefore, 50}}), "", 5, {"code=98 a=2 b=120 c=0"}, {}},
      {"space 32767 clamps", ParaRun(4, 0, kPfAfter, {{kPfAfter, 32767}}), "", 5, {"code=99 a=2 b=32767 c=0"}, {}},
      {"line spacing 0", ParaRun(4, 0, kPfLine), "", 5, {"code=13 "}, {"code=14 "}},
      {"line spacing 80", ParaRun(4, 0, kPfLine, {{kPfLine, 80}}), "", 5, {"code=14 a=4 b=192 c=0"}, {}},
      {"alignments", ParaRun(1, 0, kPfAlign, {{kPfAlign, 3}}) + ParaRun(1, 0, kPfAlign, {{kPfAlign, 5}}) +
           ParaRun(2, 0, kPfAlign, {{kPfAlign, 77}}), "", 5,
       {"code=12 a=4 ", "code=12 a=3 ", "code=12 a=1 "}, {"code=12 a=2 "}},
      {"short bullet masks read 8 bytes", ParaRun(1, 0, 0x2021, {{0xFu, 1}, {1u << 5, 0xAABBCCDD}, {kPfBefore, 5}}) +
           ParaRun(3, 0, kPfAfter, {{kPfAfter, 0xFF9C}}), "", 5,
       {"code=98 a=2 b=12 c=0", "code=99 a=1 b=100 c=0"}, {}},
      {"two tab stops before the font alignment",
       ParaRun(1, 0, kPfTabs | kPfFontAlign, {}, {{10, 0}, {20, 1}}) + ParaRun(3, 0, kPfBefore, {{kPfBefore, 7}}),
       "", 5, {"rec={1 0 0 10}", "rec={3 0 0 20}", "code=98 a=2 b=16 c=0"}, {}},
      {"size 24 position 30", plainPara, CharRun(4, kCfSize | kCfPosition, {{1u << 17, 24}, {1u << 19, 30}}), 5,
       {"code=9 a=480 ", "code=94 a=0 b=144 ", "code=8 a=11 b=1 "}, {}},
      {"no position", plainPara, CharRun(4, 0), 5,
       {"code=94 a=0 b=0 ", "code=94 a=1 b=0 ", "code=8 a=11 b=0 ", "code=8 a=10 b=0 "}, {}},
      {"huge position product", plainPara,
       CharRun(4, kCfSize | kCfPosition, {{1u << 17, 65535}, {1u << 19, 0x8000}}), 5,
       {"code=9 a=1310700 ", "code=94 a=1 b=429490176 "}, {}},
      {"font past the count", plainPara, CharRun(4, kCfFont, {{1u << 16, 9}}), 5,
       {"HostSelectFont font=0x10000004"}, {}},
      {"font 0xFFFF is font 0", plainPara, CharRun(4, kCfFont, {{1u << 16, 0xFFFF}}), 5,
       {"HostSelectFont font=0x10000000"}, {}},
      {"negative font reference", plainPara, CharRun(4, kCfFont | kCfSymbol, {{1u << 16, 0x8001}, {1u << 23, 0xFFFE}}),
       5, {"code=9 "}, {"HostSelectFont", "HostSetScriptFont"}},
      {"no fonts", plainPara, CharRun(4, kCfFont | kCfAnsi, {{1u << 16, 1}, {1u << 22, 2}}), 0, {"code=9 "},
       {"HostSelectFont", "HostSetScriptFont"}},
      {"old East Asian 0 with font 0 is none", plainPara,
       CharRun(4, kCfFont | kCfOldEastAsian, {{1u << 16, 0}, {1u << 21, 0}}), 5,
       {"font=0x10000000 script=2 "}, {"code=136 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = RunText(TextPart(TextChars(u"abcd") + StyleText(c.para, c.chars)), Info(c.fontCount));
    EXPECT_EQ(r.status, 0u);
    // Prints the whole trace on a mismatch, since the missing piece alone does not show what was
    // sent instead.
    for (const auto& p : c.present) EXPECT_TRUE(Has(r.trace, p)) << p << "\n" << r.trace;
    for (const auto& p : c.absent) EXPECT_FALSE(Has(r.trace, p)) << p << "\n" << r.trace;
  }
}

// The top byte of a colour decides how the rest is read, and each case checks the one colour line
// that results.
TEST(LegacyText, ColourCases) {
  struct Case {
    uint32_t colour;
    // When false the run has an empty mask, which shows the colour used when none is given: scheme
    // entry 1.
    bool present;
    const char* sent;
  };
  // Top byte 3 picks scheme entry 3 whatever the lower bytes hold. Top byte 8 takes the index from
  // below: 2 picks entry 2, while 9, 0x4D and 0xFF lie outside the eight entries and fall back to
  // entry 1. With 9 or 0xFE on top the low 24 bits are the colour itself.
  const Case cases[] = {
      {0x03000000, true, "colour=0xC0C003"}, {0x03FFFFFF, true, "colour=0xC0C003"},
      {0xFE123456, true, "colour=0x123456"}, {0x09ABCDEF, true, "colour=0xABCDEF"},
      {0x08000002, true, "colour=0xC0C002"}, {0x0800004D, true, "colour=0xC0C001"},
      {0x08000009, true, "colour=0xC0C001"}, {0x080000FF, true, "colour=0xC0C001"},
      {0, false, "colour=0xC0C001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    auto chars = c.present ? CharRun(1, kCfColor, {{1u << 18, c.colour}}) : CharRun(1, 0);
    auto r = RunText(TextPart(TextChars(u"a") + StyleText(ParaRun(1, 0, 0), chars)), Info());
    // Compares the whole line, so a missing call, which makes Line return an empty string, fails
    // too.
    EXPECT_EQ(Line(r.trace, "#103"), std::string("#103 HostSetTextColor a=0 ") + c.sent);
  }
}

// Text goes out in pieces of at most 2048 units: 5000 units make 2048 + 2048 + 904.
TEST(LegacyText, CharactersAndBuffering) {
  std::u16string text(5000, u'x');
  auto r = RunText(TextPart(TextChars(text)), Info());
  std::vector<std::string> counts;
  // 19 is the length of "HostPutChars count=", so the piece cut out is the number up to the next
  // space. The ++p steps off the match, or the search would find it again.
  for (size_t p = 0; (p = r.trace.find("HostPutChars count=", p)) != std::string::npos; ++p)
    counts.push_back(r.trace.substr(p + 19, r.trace.find(' ', p + 19) - p - 19));
  EXPECT_EQ(counts, (std::vector<std::string>{"2048", "2048", "904"}));
  EXPECT_FALSE(Has(r.trace, "HostSetAttribute")) << "no style record, no attributes";

  // A surrogate pair that a full buffer would cut goes out whole in the next
  // piece; a lone high surrogate at the end of a buffer does not wait.
  const struct {
    std::u16string text;
    std::vector<std::string> counts;
  } pairs[] = {
      {std::u16string(2047, u'x') + u"\U0001F600y", {"2047", "3"}},
      {std::u16string(2046, u'x') + u"\U0001F600y", {"2048", "1"}},
      {std::u16string(2047, u'x') + u"\xD83Dy", {"2048", "1"}},
  };
  // 2047 units and a pair would put the cut between the halves, so 2047 go first and the pair
  // follows with the y, 3 units. After 2046 units the pair just fits: 2048, then 1. The lone high
  // surrogate stays in the full buffer, leaving only the y.
  for (const auto& c : pairs) {
    auto p = RunText(TextPart(TextChars(c.text)), Info());
    std::vector<std::string> got;
    for (size_t at = 0; (at = p.trace.find("HostPutChars count=", at)) != std::string::npos; ++at)
      got.push_back(p.trace.substr(at + 19, p.trace.find(' ', at + 19) - at - 19));
    EXPECT_EQ(got, c.counts);
    // The low half of the pair showing up by itself would mean that the pair was split.
    EXPECT_EQ(p.trace.find("\\uDE00"), std::string::npos);
  }

  // The NUL is appended as a character, because a literal converted to a string would end there.
  // It vanishes without ending the piece, so d and e go out together, while tab, line feed and
  // vertical tab each send the collected text first and then a call of their own.
  auto ctl = RunText(TextPart(TextChars(std::u16string(u"a\tb\nc\vd") + u'\0' + u"e")), Info());
  EXPECT_EQ(ctl.trace,
            "#3 HostPutChars count=1 charset=0x14B00000 text=\"a\"\n"
            "#7 HostPutSpecialChar code=1\n"
            "#3 HostPutChars count=1 charset=0x14B00000 text=\"b\"\n"
            "#10 HostPutBreak code=1 b=0 -> 0\n"
            "#3 HostPutChars count=1 charset=0x14B00000 text=\"c\"\n"
            "#7 HostPutSpecialChar code=5\n"
            "#3 HostPutChars count=2 charset=0x14B00000 text=\"de\"\n");
}

// Hostile parts: each ends with a status, sends no more than its bytes can
// hold, and finishes in bounded time (the test timeout) and memory (ASan).
TEST(LegacyText, HostileRecords) {
  struct Case {
    const char* what;
    // An empty string marks the case whose part is built inside the loop.
    std::string part;
  };
  const std::string para = ParaRun(2, 0, 0);
  // Each part claims more than it holds or gives the reader nothing to advance by. The 60 zero
  // bytes are six paragraph runs of count 0; the tab case announces 65535 stops but holds the
  // bytes of one; the cut character run sets all mask bits with a single byte behind them.
  const Case cases[] = {
      {"text past the stream", Header(4000, 1000) + "ab"},
      {"length 0x7FFFFFFF", Header(4008, 0x7FFFFFFF) + "abcd"},
      {"length 0xFFFFFFFF", Header(4000, 0xFFFFFFFF) + "abcd"},
      {"type and length 0", Header(0, 0) + TextChars(u"hidden")},
      {"child past its container", Container(4130, "") + Header(4000, 4) + "ab"},
      {"container deeper than the walk keeps", std::string()},
      {"runs that make no progress", TextChars(u"abc") + StyleText(std::string(60, '\0'), "")},
      {"paragraph counts past the text", TextChars(u"abc") + StyleText(ParaRun(0xFFFFFFFF, 0, 0) + para, "")},
      {"65535 tab stops", TextChars(u"abc") + Record(4001, U32(3) + U16(0) + U32(kPfTabs) + U16(0xFFFF) + U32(7))},
      {"char runs cut short", TextChars(u"abc") + StyleText(para, U32(1) + U32(0xFFFFFFFF) + "\x01")},
      {"negative font references", TextChars(u"ab") +
                                       StyleText(para, CharRun(2, kCfFont | kCfAnsi | kCfSymbol,
                                                               {{1u << 16, 0xFFFE}, {1u << 22, 0x9000},
                                                                {1u << 23, 0x8000}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string part = c.part;
    if (part.empty()) {  // 40 nested containers around a text atom
      part = TextChars(u"deep");
      for (int i = 0; i < 40; ++i) part = Container(4130, part);
    }
    auto r = RunText(part, Info());
    EXPECT_EQ(r.status, 0u);
    // Ties the output to the bytes really present instead of the counts they claim: a part of 10
    // bytes may cause at most 2400 characters of trace.
    EXPECT_LE(r.trace.size(), 400 + 200 * part.size()) << r.trace.substr(0, 400);
    MSBINLegacyDocTextInfo info = Info();
    // The font reader gets the same parts and has to end with status 0 as well, with its paired
    // calls closed.
    EXPECT_EQ(RunInfo(part, &info).status, 0u);
  }
  // The text past the stream, the 0-0 header and the child past its
  // container send nothing; a zero-length record of another type is walked
  // through.
  EXPECT_EQ(RunText(cases[0].part, Info()).trace, "");
  // These checks pick cases by position, so a case added before them shifts the indices.
  EXPECT_EQ(RunText(cases[3].part, Info()).trace, "");
  EXPECT_EQ(RunText(cases[4].part, Info()).trace, "");
  EXPECT_EQ(RunText(Record(5000, "") + TextChars(u"z"), Info()).trace,
            "#3 HostPutChars count=1 charset=0x14B00000 text=\"z\"\n");
}

// Cuts both kinds of part after each byte, so the end of the stream falls inside every header, run
// and field once.
TEST(LegacyText, EveryPrefixOfValidParts) {
  const std::string text =
      TextPart(TextChars(u"Ab\rc") +
               StyleText(ParaRun(4, 0, kPfTabs | kPfBefore, {{kPfBefore, 3}}, {{10, 1}}),
                         CharRun(4, kCfFont | kCfSize | kCfColor | kCfLate, {{1u << 16, 1}, {1u << 17, 12}})));
  const std::string info = TextInfoPart({u"A", u"B"});
  // The range takes in both the empty part and the complete one.
  for (size_t n = 0; n <= text.size(); ++n) {
    auto r = RunText(text.substr(0, n), Info());
    ASSERT_EQ(r.status, 0u) << n;
  }
  for (size_t n = 0; n <= info.size(); ++n) {
    // The count starts at 0, so a prefix that declares nothing can be told from one that does.
    MSBINLegacyDocTextInfo i = Info(0);
    ASSERT_EQ(RunInfo(info.substr(0, n), &i).status, 0u) << n;
    // No prefix counts a font, even with just the last byte missing: by then the outermost
    // container is already shorter than its header says. The whole part gives 2.
    EXPECT_EQ(i.fontCount, n == info.size() ? 2 : 0) << n;
  }
}

// The count is a 16-bit field. 65,537 entities would wrap it to 1, so the reader has to stop at
// 65,535.
TEST(LegacyDocTextInfo, FontCountStopsAtTheFieldMaximum) {
  std::string body;
  const std::string entity = FontEntity(u"F");
  // Room for 65,537 entities of 76 bytes each, about 5 MB, reserved once to spare the repeated
  // copying.
  body.reserve(entity.size() * 0x10001);
  for (uint32_t i = 0; i < 0x10001; ++i) body += entity;
  MSBINLegacyDocTextInfo info = Info(0);
  zavhost::RecordingHost host;
  // Here the environment container stands at the top level, without the outer container that
  // TextInfoPart adds, and its fonts are still found.
  const std::string part = Container(1010, Container(2005, body));
  HIOFILE mem = nullptr;
  ASSERT_EQ(IOOpenMemory(&mem, part.data(), part.size(), 0) & 0xFFFF, 0u);
  EXPECT_EQ(MSBINCreateLegacyDocTextInfoImp(mem, &info, host.table(), nullptr, nullptr), 0u);
  mem->Close(mem);
  EXPECT_EQ(info.fontCount, 0xFFFF);
  // One host line for each font that was counted and two more for the table as a whole; the two
  // surplus entities send nothing.
  EXPECT_EQ(host.lines().size(), 0xFFFFu + 2);
}

}  // namespace
