// The recording host itself: the lines it writes, its scripted answers and
// the begin/end pair checker.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host.h"
#include "host_check.h"
#include "recording_host.h"

namespace {

using zavhost::RecordingHost;

// A few calls of each kind, made through the table as the library makes them.
void ScriptedCalls(RecordingHost& h) {
  // The calls build on each other: the string id handed out below is used by the reference
  // property, and the object begun first is ended near the end with the same two values, so that
  // the pairs close. A change to the order or the arguments changes the golden trace.
  HostFunctionTable* t = h.table();
  const unsigned char shapeHead[16] = {1, 0, 0, 0, 2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 1, 0};
  FUT_HOST_CALL(t, HostBeginObject, 0x005C0010u, 0x00020001u, shapeHead);
  // Out-words start at a value the host does not hand out here, so an id written by the host
  // stands out from one left alone.
  uint32_t stringId = 0xFFFFFFFFu;
  FUT_HOST_CALL(t, HostRegisterString, u"h\u00e9llo \"x\"", 0x14B00000u, 9u, &stringId);
  uint32_t ref[3] = {0xFFFFFFFFu, 0, 0};
  FUT_HOST_CALL(t, HostBeginReference, ref);
  FUT_HOST_CALL(t, HostSetReferenceProperty, 512u, stringId, 0u);
  FUT_HOST_CALL(t, HostEndReference);
  char16_t* buffer = nullptr;
  FUT_HOST_CALL(t, HostGetCharBuffer, &buffer, 2u);
  // Four bytes are the two UTF-16 units asked for and then committed. The check keeps the script
  // running on a host that gives no buffer.
  if (buffer) std::memcpy(buffer, u"42", 4);
  FUT_HOST_CALL(t, HostCommitCharBuffer, 2u, 0x14B00000u);
  // The switch stays off when the function returns. A second run on the same host would get no
  // buffer the first time either, and its trace would differ, so each test runs this once per
  // host.
  h.script.giveCharBuffer = false;
  FUT_HOST_CALL(t, HostGetCharBuffer, &buffer, 2u);
  FUT_HOST_CALL(t, HostReportError, 30u);
  // Three calls against the two answers the tests script, so the last one meets an exhausted
  // script.
  for (int i = 0; i < 3; ++i) FUT_HOST_CALL(t, HostPutBreak, 1u, 0u);
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, u'\t', 0xDC00};  // pair, control, lone surrogate
  FUT_HOST_CALL(t, HostPutChars, text, 5u, 0x14B00000u);
  const uint32_t bitmap[11] = {1, 8, 8, 2, 1, 1, 0x00550055u, 0x00AA00AAu, 0x00550055u, 0x00AA00AAu, 0};
  uint32_t brush = 0, gradient = 0;
  FUT_HOST_CALL(t, HostDefineBrush, 1u, 44u, 1u, bitmap, &brush);
  const uint32_t grad[5] = {1, 50, 50, 270, 0};
  FUT_HOST_CALL(t, HostPutGradient, 178u, grad, &gradient);
  FUT_HOST_CALL(t, HostSetAttribute, 62u, 2u, static_cast<uint32_t>(-120), 0u);
  double real = 2.5;
  FUT_HOST_CALL(t, HostPutValue, 4u, 0u, &real);
  FUT_HOST_CALL(t, HostEndObject, 0x005C0010u, 0x00020001u);
  // A position the library does not call, and a call with foreign contexts.
  reinterpret_cast<uint64_t (*)()>(*reinterpret_cast<void**>(t))();
  t->HostSetCharset(0x14B00000u, nullptr, nullptr);
}

TEST(BaseRecorder, GoldenOfScriptedCalls) {
  RecordingHost h;
  h.script.breakAnswers = {0, 1};
  ScriptedCalls(h);
  EXPECT_GOLDEN(h.Trace(), "tests/base/golden/recorder.trace",
                "The recording host's own lines for a few scripted calls: ids count from 1 per kind\n"
                "(string 1, reference 1 written into the record's first word, brush 1, gradient 1),\n"
                "the char buffer given then withheld, break answers 0, 1 then 0 once the script is\n"
                "used up, UTF-16 quoted as UTF-8 with escapes, records as words, an untyped slot,\n"
                "and a call carrying the wrong contexts flagged.");
  EXPECT_PAIRS_CLOSED(h);
  // The out-parameters went back to the caller as the trace says.
  EXPECT_NE(h.Trace().find("#64 HostRegisterString"), std::string::npos);
}

// The context is the address of the vector given to SetLineSink, which must outlive the host's
// calls.
void Collect(void* context, const std::string& line) {
  static_cast<std::vector<std::string>*>(context)->push_back(line);
}

// A line sink receives exactly the lines a keeping host keeps, as they are
// made, and nothing is kept meanwhile.
TEST(BaseRecorder, SinkStreamsTheLinesItWouldKeep) {
  std::vector<std::string> kept, streamed;
  {
    // This host has no sink and keeps its lines, which serve as the reference for the streaming
    // host below. Both get the same break answers, because the answers appear in the trace.
    RecordingHost h;
    h.script.breakAnswers = {0, 1};
    ScriptedCalls(h);
    kept = h.lines();
  }
  RecordingHost h;
  h.script.breakAnswers = {0, 1};
  h.SetLineSink(Collect, &streamed);
  // A single call first proves that a line reaches the sink at once and is not held back until
  // later calls or the end.
  FUT_HOST_CALL(h.table(), HostSetTextStyle, 3u);
  ASSERT_EQ(streamed.size(), 1u);  // out before the next call is made
  streamed.clear();
  // Clear sets the counters back, so the ids and line numbers of the scripted calls match those of
  // the fresh host above. The sink stays installed, as the lines that arrive afterwards show.
  h.Clear();
  ScriptedCalls(h);
  EXPECT_EQ(streamed, kept);
  EXPECT_TRUE(h.lines().empty());
  EXPECT_TRUE(h.pairs().empty());
  // The count goes on although no line is kept, so it cannot be taken from the size of lines().
  EXPECT_EQ(h.lineCount(), kept.size());
  // With pairs() empty, the verdict has to come from a check that ran along with the calls.
  EXPECT_EQ(zavhost::CheckPairs(h), "");
}

// After Clear the next string id is 1 again and the single scripted answer 7 is given a second
// time. The script is thus rewound as well as kept, since a used-up script answers 0.
TEST(BaseRecorder, ClearRestartsCountersButKeepsTheScript) {
  RecordingHost h;
  h.script.breakAnswers = {7};
  uint32_t id = 0;
  FUT_HOST_CALL(h.table(), HostRegisterString, u"a", 0u, 1u, &id);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(FUT_HOST_CALL(h.table(), HostPutBreak, 1u, 0u), 7u);
  h.Clear();
  EXPECT_TRUE(h.lines().empty());
  FUT_HOST_CALL(h.table(), HostRegisterString, u"a", 0u, 1u, &id);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(FUT_HOST_CALL(h.table(), HostPutBreak, 1u, 0u), 7u);
  // With writeIds off the host must leave the out-word alone, so the 99 set below has to survive
  // the call.
  h.script.writeIds = false;
  id = 99;
  FUT_HOST_CALL(h.table(), HostRegisterString, u"a", 0u, 1u, &id);
  EXPECT_EQ(id, 99u);
}

TEST(BaseRecorder, EveryPositionIsSetAndNamed) {
  RecordingHost h;
  void* slots[kHostPositionCount];
  // Copying the table into an array of pointers lets the loop reach positions by number. This
  // holds only while the table consists of kHostPositionCount function pointers and nothing else.
  std::memcpy(slots, h.table(), sizeof slots);
  for (unsigned i = 0; i < kHostPositionCount; ++i) EXPECT_NE(slots[i], nullptr) << i;
  EXPECT_STREQ(zavhost::PositionName(kHostPutBreak), "HostPutBreak");
  // Positions without a name of their own are called "Slot" and their number.
  EXPECT_STREQ(zavhost::PositionName(0), "Slot0");
  EXPECT_STREQ(zavhost::PositionName(149), "Slot149");
}

// Each case is a short run of calls with the verdict expected of CheckPairs: sound, crossed,
// unclosed or unopened. Objects, references and lists share a single nesting order, so an end must
// match the innermost open begin whatever its kind.
TEST(BaseRecorder, PairChecker) {
  using Calls = std::function<void(HostFunctionTable*)>;
  // The lambdas capture this word by reference and the host writes the reference's id into it, so
  // it has to live as long as the table of cases.
  uint32_t ref[1];
  struct Case {
    const char* name;
    Calls calls;
    const char* problem;  // "" when sound, else a word of the report
  } cases[] = {
      {"nested object and reference",
       [&](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginObject, 0xA0150000u, 5u, nullptr);
         FUT_HOST_CALL(t, HostBeginReference, ref);
         FUT_HOST_CALL(t, HostEndReference);
         FUT_HOST_CALL(t, HostEndObject, 0xA0150000u, 5u);
       },
       ""},
      {"end with id -1 matches",
       [](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginObject, 0x8003000Cu, 3u, nullptr);
         // An end with id 0xFFFFFFFF closes the open object of id 3. Any other difference counts
         // as crossed, as the case "wrong id" shows with 1 and 2.
         FUT_HOST_CALL(t, HostEndObject, 0x8003000Cu, 0xFFFFFFFFu);
       },
       ""},
      {"crossed objects",
       [](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginObject, 0xA0150000u, 1u, nullptr);
         FUT_HOST_CALL(t, HostBeginObject, 0xA0090000u, 2u, nullptr);
         // The object of kind 0xA0090000 is still open inside this one, so this end meets the
         // wrong innermost begin. The counts of begins and ends agree, so counting alone would not
         // find the fault.
         FUT_HOST_CALL(t, HostEndObject, 0xA0150000u, 1u);
         FUT_HOST_CALL(t, HostEndObject, 0xA0090000u, 2u);
       },
       "crossed"},
      {"object ended inside a reference",
       [&](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginObject, 0xA0150000u, 1u, nullptr);
         FUT_HOST_CALL(t, HostBeginReference, ref);
         // The reference begun last is still open here. Checking objects and references separately
         // would find both sound.
         FUT_HOST_CALL(t, HostEndObject, 0xA0150000u, 1u);
         FUT_HOST_CALL(t, HostEndReference);
       },
       "crossed"},
      {"wrong id", [](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginObject, 0xA0150000u, 1u, nullptr);
         FUT_HOST_CALL(t, HostEndObject, 0xA0150000u, 2u);
       },
       "crossed"},
      {"unclosed table", [](HostFunctionTable* t) { FUT_HOST_CALL(t, HostBeginTable, nullptr); }, "unclosed"},
      {"unclosed font table and reference",
       [&](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginFontTable);
         FUT_HOST_CALL(t, HostBeginReference, ref);
       },
       "unclosed"},
      {"end without begin", [](HostFunctionTable* t) { FUT_HOST_CALL(t, HostEndReference); }, "unopened"},
      {"colour list inside alpha list",
       [](HostFunctionTable* t) {
         FUT_HOST_CALL(t, HostBeginAlphaList);
         FUT_HOST_CALL(t, HostBeginColorList);
         // The colour list is innermost here, so the two kinds of list are checked against each
         // other too.
         FUT_HOST_CALL(t, HostEndAlphaList);
         FUT_HOST_CALL(t, HostEndColorList);
       },
       "crossed"},
  };
  for (const Case& c : cases) {
    // The running check of a streamed trace answers word for word what the
    // check of the kept lines answers, line numbers included.
    std::string streamedProblem;
    {
      std::vector<std::string> streamed;
      RecordingHost s;
      // The sink has to be in place before the calls, or the host would keep their lines and the
      // streamed check would not be exercised.
      s.SetLineSink(Collect, &streamed);
      // The host overwrites this word during a run. Resetting it before each of the two runs gives
      // both the same input, and so the same report.
      ref[0] = 0xFFFFFFFFu;
      c.calls(s.table());
      streamedProblem = zavhost::CheckPairs(s);
    }
    RecordingHost h;
    ref[0] = 0xFFFFFFFFu;
    c.calls(h.table());
    std::string problem = zavhost::CheckPairs(h);
    EXPECT_EQ(streamedProblem, problem) << c.name;
    // A sound case must yield an empty report. For the others a single word is looked up, since
    // the full report also carries details such as line numbers. PairsClosed has to agree with
    // CheckPairs either way.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.name;
      EXPECT_TRUE(zavhost::PairsClosed(h)) << c.name;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
      EXPECT_FALSE(zavhost::PairsClosed(h)) << c.name;
    }
  }
}

}  // namespace
