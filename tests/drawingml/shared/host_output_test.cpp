// The host output conventions, as golden traces of the recording host:
// text in host chunks, error 30 without a character buffer, object ids from
// the state's counter, and data references.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/dml_fixture.h"
#include "drawingml/shared/host_output.h"
#include "host_check.h"
#include "oa12.h"
#include "recording_host.h"

namespace {

using zavhost::RecordingHost;

struct StateFixture {
  RecordingHost host;
  std::unique_ptr<Oa12State> state;
  StateFixture() : state(std::make_unique<Oa12State>()) {
    std::memset(state.get(), 0, sizeof(Oa12State));
    EXPECT_EQ(Oa12InitFunc(state.get(), 1, host.table(), host.context1(), host.context2()), 0);
  }
  ~StateFixture() { Oa12DeInit(state.get()); }
};

std::u16string Letters(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
  return s;
}

// The counts of the HostPutChars lines of a trace, in order.
std::vector<std::string> PutCharsCounts(const RecordingHost& host) {
  std::vector<std::string> counts;
  for (const std::string& line : host.lines()) {
    if (line.find("HostPutChars") == std::string::npos) continue;
    counts.push_back(line);
  }
  return counts;
}

TEST(DmlHostOutput, TextGoesInChunksOfAtMost2048Units) {
  struct Case { size_t length; size_t calls; };
  const Case cases[] = {{0, 0}, {1, 1}, {2047, 1}, {2048, 1}, {2049, 2}, {4096, 2}, {5000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    RecordingHost host;
    Oa12TextWriter writer;
    Oa12TextBegin(&writer, host.table());
    const std::u16string text = Letters(c.length);
    // Handed over in uneven pieces: the chunks do not depend on them.
    size_t at = 0;
    for (size_t piece = 1; at < text.size(); piece = piece * 3 + 1) {
      const size_t take = std::min(piece, text.size() - at);
      Oa12TextPut(&writer, text.data() + at, static_cast<uint32_t>(take));
      at += take;
    }
    Oa12TextFlush(&writer);
    EXPECT_EQ(PutCharsCounts(host).size(), c.calls);
  }
}

// A character outside the basic plane that a full chunk would cut goes out
// whole at the start of the next piece: no piece ends between the two units
// of a surrogate pair (a host converting each piece would lose the
// character). A lone high surrogate is still sent; the writer, which cannot
// see the unit after a full buffer, holds it back for the next piece.
TEST(DmlHostOutput, NoPieceEndsInsideASurrogatePair) {
  const std::u16string pair = u"\U0001F600", lone = u"\xD83D";
  struct Case {
    std::u16string text;
    std::vector<size_t> writer, buffers;  // units of each piece
  } cases[] = {
      {Letters(2047) + pair + u"z", {2047, 3}, {2047, 3}},
      {Letters(2046) + pair + u"z", {2048, 1}, {2048, 1}},
      {Letters(2048) + pair, {2048, 2}, {2048, 2}},
      {Letters(4095) + pair + Letters(10), {2048, 2047, 12}, {2048, 2047, 12}},
      {Letters(2047) + lone, {2047, 1}, {2048}},
      {Letters(2047) + lone + u"z", {2047, 2}, {2048, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    for (int viaBuffers = 0; viaBuffers < 2; ++viaBuffers) {
      RecordingHost host;
      if (viaBuffers) {
        Oa12PutTextThroughBuffer(host.table(), c.text.data(), static_cast<uint32_t>(c.text.size()));
      } else {
        Oa12TextWriter writer;
        Oa12TextBegin(&writer, host.table());
        for (size_t at = 0; at < c.text.size(); at += 1000) {
          const size_t take = std::min<size_t>(1000, c.text.size() - at);
          Oa12TextPut(&writer, c.text.data() + at, static_cast<uint32_t>(take));
        }
        Oa12TextFlush(&writer);
      }
      std::vector<size_t> pieces;
      std::string joined;
      for (const std::string& line : host.lines()) {
        if (line.find(viaBuffers ? "HostCommitCharBuffer" : "HostPutChars") == std::string::npos) continue;
        pieces.push_back(std::stoul(line.substr(line.find("count=") + 6)));
        joined += line.substr(line.find("text=\"") + 6);
        joined.pop_back();  // the closing quote
      }
      EXPECT_EQ(pieces, viaBuffers ? c.buffers : c.writer) << viaBuffers;
      const bool isLone = c.text.find(lone + u"z") != std::u16string::npos || c.text.back() == lone[0];
      EXPECT_EQ(joined.find("\\uD83D") != std::string::npos, isLone) << viaBuffers;
      EXPECT_EQ(joined.find("\\uDE00"), std::string::npos) << viaBuffers;
    }
  }
}

TEST(DmlHostOutput, GoldenTextChunksAndSpecialCharacters) {
  RecordingHost host;
  Oa12TextWriter writer;
  Oa12TextBegin(&writer, host.table());
  const std::u16string text = Letters(5000);
  Oa12TextPut(&writer, text.data(), 5000);
  Oa12TextFlush(&writer);
  Oa12TextPut(&writer, u"ab", 2);
  Oa12TextPutSpecial(&writer, 9);
  Oa12TextPutSpecial(&writer, 11);
  Oa12TextPut(&writer, u"c", 1);
  Oa12TextFlush(&writer);
  // Only the counts and charsets matter here; the 5000 letters are cut.
  std::string trace;
  for (std::string line : host.lines()) {
    if (line.size() > 120) line = line.substr(0, 120) + "...";
    trace += line + "\n";
  }
  EXPECT_GOLDEN(trace, "tests/drawingml/shared/golden/text_chunks.trace",
                "5000 letters go as HostPutChars of 2048, 2048 and 904 units with charset\n"
                "0x14B00000; then \"ab\" is flushed before the tab special (9), a second special\n"
                "follows with nothing to flush, and \"c\" goes at the end. Long lines are cut.");
}

TEST(DmlHostOutput, GoldenTextThroughHostBuffers) {
  RecordingHost host;
  const std::u16string text = Letters(3000);
  Oa12PutTextThroughBuffer(host.table(), text.data(), 3000);
  host.script.giveCharBuffer = false;
  Oa12PutTextThroughBuffer(host.table(), u"dropped", 7);
  Oa12PutTextThroughBuffer(host.table(), nullptr, 0);
  EXPECT_GOLDEN(host.Trace(), "tests/drawingml/shared/golden/text_buffers.trace",
                "3000 units through host buffers: a buffer of 2048 units committed with charset\n"
                "0x14B00000, then one of 952. Then the host withholds its buffer: error 30 is\n"
                "reported once and the text is dropped. An empty text asks for nothing.");
}

TEST(DmlHostOutput, GoldenObjectIdsAndReferences) {
  StateFixture f;
  Oa12State* state = f.state.get();
  Oa12SetPackageLocatorId(77, state);
  const HostFunctionTable* table = &state->host;

  // A picture with image effects: the effects object takes the counter
  // first, the picture the next value.
  uint32_t effects = Oa12BeginObject(state, kOa12ObjImageEffects, nullptr);
  Oa12EndObject(state, kOa12ObjImageEffects, effects);
  Oa12CompleteObject(state);
  HostReference ref;
  Oa12BeginReference(table, &ref);
  Oa12ReferenceLocator(state);
  Oa12ReferenceRange(state, 1000, 345);
  const uint32_t refId = Oa12EndReference(table, &ref);
  uint32_t picture = Oa12BeginObject(state, kOa12ObjPicture, nullptr);
  Oa12EndObject(state, kOa12ObjPicture, picture);
  Oa12CompleteObject(state);
  EXPECT_EQ(effects, 0x10000u);
  EXPECT_EQ(picture, 0x10001u);
  EXPECT_EQ(refId, 1u);
  EXPECT_EQ(state->objectCounter, 0x10002u);

  // A host that leaves the record alone: the reference id is 0xFFFFFFFF.
  // No locator set: property 1 is not sent; an encrypted package sends 256.
  f.host.script.writeIds = false;
  Oa12SetPackageLocatorId(0xFFFFFFFF, state);
  Oa12SetEncrypted(1, state);
  Oa12BeginReference(table, &ref);
  Oa12ReferenceLocator(state);
  Oa12ReferenceRange(state, 5, 6);
  EXPECT_EQ(Oa12EndReference(table, &ref), 0xFFFFFFFFu);
  // A hyperlink object with that reference id, ended with 0xFFFFFFFF.
  const uint32_t data[3] = {0, ref.id, 0};
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjHyperlink, ref.id, data);
  Oa12EndObject(state, kOa12ObjHyperlink, kOa12HyperlinkEndId);

  EXPECT_GOLDEN(f.host.Trace(), "tests/drawingml/shared/golden/objects_references.trace",
                "Object ids from the state's counter: image effects 0x10000, then its picture\n"
                "0x10001, each raised after its end. A reference: the record preset to\n"
                "0xFFFFFFFF, the locator (77) and the byte range (property 8), the host writes\n"
                "id 1. Then a host that writes no id, no locator set, an encrypted package\n"
                "(property 256): the hyperlink object that follows carries reference 0xFFFFFFFF.");
  EXPECT_PAIRS_CLOSED(f.host);
}

TEST(DmlHostOutput, Units) {
  struct Twips { int32_t emu; int32_t twips; };
  const Twips twips[] = {{0, 0},          {316, 0},         {317, 1},         {635, 1},
                         {12700, 20},     {914400, 1440},   {-317, 0},        {-318, 0},
                         {-953, -1},      {-954, -1},       {INT32_MAX, 3381864},
                         {INT32_MIN, -3381863}};
  for (const Twips& t : twips) EXPECT_EQ(Oa12EmuToTwips(t.emu), t.twips) << t.emu;
  struct Angle { int32_t rot; int32_t host; };
  const Angle angles[] = {{0, 3600}, {5400000, 2700}, {16200000, 900}, {21600000, 0}, {5999, 3600}};
  for (const Angle& a : angles) EXPECT_EQ(Oa12HostAngle(a.rot), a.host) << a.rot;
}

}  // namespace
