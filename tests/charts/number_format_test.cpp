// Number format codes to host number-format objects: golden token streams
// for the built-in formats and the kinds of code (dates and times,
// conditions, colours, literals, fractions, scientific), and malformed
// codes read exactly to their length with every object closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dml_reader_fixture.h"
#include "host_check.h"
#include "oa12chart.h"

namespace {

using dmlreader::HeapBalance;
using dmlreader::State;

// The code in a heap block of exactly its length (no NUL behind it).
struct ExactText {
  // Keeps the characters without a terminator, so a parser that looks for one instead of using the
  // length reads outside the block. An empty code still gets one element, which gives it a real
  // pointer with length 0.
  explicit ExactText(const std::u16string& code)
      : n(static_cast<uint32_t>(code.size())), data(new char16_t[code.size() ? code.size() : 1]) {
    std::copy(code.begin(), code.end(), data.get());
  }
  uint32_t n;
  std::unique_ptr<char16_t[]> data;
};

// Returns the id of the format object. The text is released on return, so the checks that follow
// can use only what the host has recorded.
int32_t Translate(State& state, const std::u16string& code) {
  ExactText t(code);
  return Oa12OutputNumberFormat(t.n, t.data.get(), state.get(), &state->host);
}

// Encodes each 16-bit unit on its own, for headings and failure messages: U+20AC becomes the bytes
// E2 82 AC. Surrogate pairs are not joined; none of the codes here has one.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    else { out += static_cast<char>(0xE0 | (c >> 12)); out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); out += static_cast<char>(0x80 | (c & 0x3F)); }
  }
  return out;
}

TEST(NumberFormat, GoldenTokenStreams) {
  const std::u16string codes[] = {
      u"General", u"0", u"0.00", u"#,##0", u"#,##0.00", u"0%", u"0.00%", u"0.00E+00",
      u"# ?/?", u"# ?\?/\?\?", u"?\?/100", u"?\?\?/\?\?\?", u"# ?/8", u"mm-dd-yy", u"d-mmm-yy", u"d-mmm",
      u"mmm-yy", u"h:mm AM/PM", u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss", u"m/d/yy h:mm", u"mm:ss",
      u"[h]:mm:ss", u"mmss.0", u"##0.0E+0", u"@", u"#,##0 ;(#,##0)", u"#,##0;[Red]-#,##0",
      u"[>=80]\"high\";[<0.5]\"low\";\"mid\"", u"[$\u20AC-407] #,##0", u"#,##0,,", u"0.0,",
      u"dddd, mmmm d, yyyy", u"yyy", u"mmmmm", u"\"a\\b\"0 \\x_)", u"*-0", u"[Blue][<=100]0;[Cyan]0",
      u"[Color10]0;[Magenta]0;[Green]0;[White]0;[Yellow]0", u"0;-0;0;@",
  };
  std::string all;
  for (const std::u16string& code : codes) {
    HeapBalance balance;
    // A new state for every code starts the object ids afresh, so a section of the golden text
    // does not depend on the codes before it.
    State state;
    const int32_t id = Translate(state, code);
    EXPECT_GE(id, static_cast<int32_t>(kOa12FirstObjectId)) << Utf8(code);
    EXPECT_PAIRS_CLOSED(state.host);
    // The id is written relative to the first object id, so 0 means that the first object sent is
    // the format itself.
    all += "== " + Utf8(code) + " -> " + std::to_string(id - static_cast<int32_t>(kOa12FirstObjectId)) + "\n";
    all += state.host.Trace();
  }
  EXPECT_GOLDEN(all, "tests/charts/golden/number_formats.trace",
                "Number format codes and what the host receives for each: after '== code ->'\n"
                "the format id relative to the first object id; one object 0xA0100000 per\n"
                "section (tokens through HostPutSpecialChar, literal text, colours through\n"
                "HostSetTextColor, scaling attribute 225 with a double); codes with several\n"
                "sections or a condition first send an outer object holding one condition\n"
                "(attribute 128: operator, flag, section id; then the 32-bit value) per section.\n"
                "Token 306 ends a section without AM/PM. E.g. 0.00 = 256 259 256 256 306;\n"
                "#,##0,, scales by 0.000001; [<0.5] reads the value 0; yyy is one 295.");
}

TEST(NumberFormat, EdgeCasesOfThePart) {
  struct Case {
    const char* name;
    std::u16string code;
    std::vector<std::string> expected;  // lines that follow one another in the trace
  };
  // With two sections the outer object 0x10000 names its sections by id, 65537 being 0x10001 and
  // 65538 being 0x10002, and is closed before the first of them opens. The same mm is 299 after
  // hours and 291 before days, so the minutes and the month are told apart by their neighbours.
  const Case cases[] = {
      {"0.00", u"0.00",
       {"HostBeginObject code=0xA0100000 id=0x10000", "code=256", "code=259", "code=256", "code=256",
        "code=306", "HostEndObject code=0xA0100000"}},
      {"two sections", u"0;-0",
       {"HostBeginObject code=0xA0100000 id=0x10000", "code=128 a=5 b=1 c=65537", "HostPutValue",
        "code=128 a=8 b=0 c=65538", "HostPutValue", "HostEndObject code=0xA0100000",
        "HostBeginObject code=0xA0100000 id=0x10001", "code=256"}},
      {"condition value", u"[>=80]0;0", {"code=128 a=5 b=1 c=65537"}},
      {"scaling", u"#,##0,,",
       {"code=257", "code=266", "code=257", "code=257", "code=256", "code=225"}},
      {"hours and minutes", u"hh:mm", {"code=297", "\":\"", "code=299"}},
      {"months and days", u"mm/dd", {"code=291", "\"/\"", "code=289"}},
      {"red", u"[Red]0", {"HostSetTextColor", "0x20000FF", "code=256"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State state;
    Translate(state, c.code);
    const std::string t = state.host.Trace();
    size_t at = 0;
    // The pieces must occur in this order, with other output allowed between them. The search
    // resumes behind each match, so the three "code=256" of 0.00 need three separate tokens.
    for (const std::string& e : c.expected) {
      const size_t found = t.find(e, at);
      // Stopping here matters: adding to npos would wrap the start of the next search.
      ASSERT_NE(found, std::string::npos) << "missing " << e << " in\n" << t;
      at = found + e.size();
    }
  }
}

TEST(NumberFormat, MalformedCodesStayWithinTheirLengthAndNest) {
  // Brackets, quotes and escapes that never close, keywords cut short, empty sections and more
  // sections than usual, then runs of 3000 characters. Each still has to yield a format id and
  // closed objects.
  const std::u16string codes[] = {
      u"[", u"[$", u"[$\u20AC", u"[<", u"[<=", u"[>-", u"[=999999999999999999]0", u"\"", u"\"abc",
      u"\\", u"_", u"*", u"E", u"E+", u"G", u"Gen", u"?", u"?\?/", u"a", u"am", u"A/", u"ab0;0",
      u"0;a;0", u"d", u"DBN", u"m", u"mm", u"m]", u"y", u"yy", u"r", u"h", u"h]", u"s", u",",
      u",,", u",;,", u"0,,x", u";", u";;;;", u"0;0;0;0;0;0", u"[Red", u"[Color", u"[Cy", u"[B",
      u"[h", u"[ss", u"\x01\x7F\u00FFz", u"0;[", u"[>=1]", u"[<0]0;[>0]0;[=0]0;[<>5]0;@",
      std::u16string(3000, u'0'), std::u16string(3000, u'"'), std::u16string(100, u';'),
  };
  for (const std::u16string& code : codes) {
    // Only the first 40 units go into the message, which keeps the 3000-unit codes readable.
    SCOPED_TRACE(Utf8(code.substr(0, 40)));
    HeapBalance balance;
    State state;
    const int32_t id = Translate(state, code);
    EXPECT_GE(id, static_cast<int32_t>(kOa12FirstObjectId));
    EXPECT_PAIRS_CLOSED(state.host);
  }
  State state;
  // The length decides, not the text: with length 0 the "0" behind the pointer is not read as a
  // format, the result is -1 and the host receives nothing.
  EXPECT_EQ(Oa12OutputNumberFormat(0, u"0", state.get(), &state->host), -1);
  EXPECT_TRUE(state.host.lines().empty());
}

TEST(NumberFormat, ACurrencySymbolWithoutAHostBufferIsReported) {
  State state;
  // Has to be set before the translation, which asks the host for the buffer while it sends the
  // currency symbol.
  state.host.script.giveCharBuffer = false;
  Translate(state, u"[$\u20AC-407]0");
  const std::string t = state.host.Trace();
  EXPECT_NE(t.find("HostReportError code=30"), std::string::npos) << t;
  // The digit after the symbol still arrives, so the error does not end the translation, and the
  // object is closed as usual.
  EXPECT_NE(t.find("code=256"), std::string::npos) << t;
  EXPECT_PAIRS_CLOSED(state.host);
}

}  // namespace
