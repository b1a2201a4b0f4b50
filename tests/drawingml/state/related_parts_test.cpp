// The related-part cache and save points: openings taken by order and
// replayed after a restore, slots that stay where they are while the cache
// grows, failures that keep the counter in step, one copy of a part's bytes
// however many frames name it, and the state's save-point round trip.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <string>

#include "common/dml_reader_fixture.h"
#include "common/package_fixture.h"
#include "drawingml/state/related_parts.h"
#include "heap.h"
#include "oa12.h"

namespace {

using dmlreader::HeapBalance;
using dmlreader::State;

constexpr const char* kNsC = "http://schemas.openxmlformats.org/drawingml/2006/chart";

std::string Part(const std::string& root) {
  return "<c:" + root + " xmlns:c=\"" + kNsC + "\"><c:style val=\"2\"/></c:" + root + ">";
}

// A slide whose relationships name five parts, each with its own root name.
std::vector<std::pair<std::string, std::string>> Members() {
  return {{"_rels/.rels", pkgtest::Rels({{"rId1", "slide.xml"}})},
          {"slide.xml", "<slide/>"},
          {"_rels/slide.xml.rels",
           pkgtest::Rels({{"rA", "a.xml"}, {"rB", "b.xml"}, {"rX", "x.xml"}, {"rY", "y.xml"},
                          {"rA2", "a.xml"}})},
          {"a.xml", Part("chartSpace")},
          {"b.xml", Part("userShapes")},
          {"x.xml", Part("legend")},
          {"y.xml", Part("title")}};
}

// The local name of the next tag of a reader ("/name" for an end tag).
std::string NextLocalOf(UTXMLREADER* reader) {
  if (!reader) return "<none>";
  O12TagRecord tag{};
  const char16_t* local = nullptr;
  uint32_t s;
  do s = UTXMLReadNextTag(reader, &tag, &local);
  while (s == kFutXmlText);
  if (s != 0) return "<status " + std::to_string(s) + ">";
  std::string out;
  for (; local && *local; ++local) out += static_cast<char>(*local);
  return (tag.flags & kO12TagEnd) ? "/" + out : out;
}

// The same for a slot's reader.
std::string NextLocal(Oa12State* state, int32_t index) {
  return NextLocalOf(Oa12PartReader(Oa12PartAt(state, index)));
}

TEST(RelatedParts, OpeningsAfterARestoreMeetTheSameSlotsRewound) {
  HeapBalance balance;
  pkgtest::MemoryPackage pkg(Members());
  PKGFile* slide = pkg.Open(u"rId1");
  ASSERT_NE(slide, nullptr);
  State state;
  Oa12SavedState saved{};
  Oa12SaveState(&saved, state.get());
  ASSERT_EQ(saved.openPartCounter, 0);

  int32_t a = -7, b = -7;
  ASSERT_EQ(Oa12OpenPart(&a, u"rA", slide, state.get()), 0);
  ASSERT_EQ(Oa12OpenPart(&b, u"rB", slide, state.get()), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(NextLocal(state.get(), a), "chartSpace");
  EXPECT_EQ(NextLocal(state.get(), a), "style");
  EXPECT_EQ(NextLocal(state.get(), b), "userShapes");
  int32_t missing = -7;
  const uint16_t absent = Oa12OpenPart(&missing, u"rNone", slide, state.get());
  EXPECT_NE(absent, 0);
  EXPECT_EQ(missing, -7) << "the index is set only by an opening that succeeded";
  ASSERT_EQ(state->partCount, 3);

  // Back to the save point: the ids are not looked at and no package call is
  // made (an absent id and no package at all are met with the slots' parts),
  // and each reader stands at its part's start.
  Oa12Part* slots[3] = {Oa12PartAt(state.get(), 0), Oa12PartAt(state.get(), 1),
                        Oa12PartAt(state.get(), 2)};
  PKGFile* parts[2] = {slots[0]->part, slots[1]->part};
  Oa12RestoreState(&saved, state.get());
  int32_t x = -7, y = -7, again = -7;
  ASSERT_EQ(Oa12OpenPart(&x, u"rNone", slide, state.get()), 0);
  ASSERT_EQ(Oa12OpenPart(&y, nullptr, nullptr, state.get()), 0);
  EXPECT_EQ(Oa12OpenPart(&again, u"rA", slide, state.get()), absent) << "the stored status";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Oa12PartAt(state.get(), i), slots[i]);
  EXPECT_EQ(slots[0]->part, parts[0]);
  EXPECT_EQ(slots[1]->part, parts[1]);
  EXPECT_EQ(slots[2]->part, nullptr);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(again, -7);
  EXPECT_EQ(NextLocal(state.get(), x), "chartSpace");
  EXPECT_EQ(NextLocal(state.get(), y), "userShapes");
  EXPECT_EQ(state->partCount, 3);

  // The next opening past the replayed ones adds a slot.
  int32_t c = -7;
  ASSERT_EQ(Oa12OpenPart(&c, u"rY", slide, state.get()), 0);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(NextLocal(state.get(), c), "title");
}

TEST(RelatedParts, AReaderInUseStaysPutWhileTheCacheGrows) {
  HeapBalance balance;
  pkgtest::MemoryPackage pkg(Members());
  PKGFile* slide = pkg.Open(u"rId1");
  ASSERT_NE(slide, nullptr);
  State state;
  HeapTestMoveReallocs(1);
  int32_t a = -1;
  ASSERT_EQ(Oa12OpenPart(&a, u"rA", slide, state.get()), 0);
  UTXMLREADER* inUse = Oa12PartReader(Oa12PartAt(state.get(), a));
  ASSERT_EQ(NextLocalOf(inUse), "chartSpace");
  // The chart scan opens more parts while it reads its own.
  for (const char16_t* id : {u"rB", u"rX", u"rY", u"rB", u"rX", u"rY", u"rB", u"rX", u"rY"}) {
    int32_t i = -1;
    ASSERT_EQ(Oa12OpenPart(&i, id, slide, state.get()), 0);
  }
  const std::string next = NextLocalOf(inUse);
  HeapTestMoveReallocs(0);
  EXPECT_EQ(next, "style");
  EXPECT_EQ(inUse, Oa12PartReader(Oa12PartAt(state.get(), a)));
}

TEST(RelatedParts, ForeignCountersAndLostMemoryKeepTheCounterInStep) {
  pkgtest::MemoryPackage pkg(Members());
  PKGFile* slide = pkg.Open(u"rId1");
  ASSERT_NE(slide, nullptr);
  {
    HeapBalance balance;
    State state;
    int32_t i = -7;
    for (int32_t garbage : {-1, 1, 0x7FFFFFFF}) {
      state->saved.openPartCounter = garbage;
      EXPECT_EQ(Oa12OpenPart(&i, u"rA", slide, state.get()), kFutBadArgument) << garbage;
      EXPECT_EQ(state->saved.openPartCounter, garbage);
    }
    EXPECT_EQ(i, -7);
    EXPECT_EQ(state->partCount, 0);
  }
  // Every allocation of an opening fails in turn: either the cache keeps the
  // slots it had and the counter is put back, or the failure is stored in
  // the new slot; the next opening then meets the slot its number names.
  uint64_t allocations = 0;
  {
    State state;
    int32_t i = -1;
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12OpenPart(&i, u"rA", slide, state.get()), 0);
    allocations = HeapTestCount() - before;
  }
  ASSERT_GT(allocations, 2u);
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    State state;
    int32_t i = -7;
    HeapTestFailAt(n);
    const uint16_t s = Oa12OpenPart(&i, u"rA", slide, state.get());
    HeapTestFailAt(0);
    if (s == 0) {
      EXPECT_EQ(i, 0);
      continue;
    }
    EXPECT_EQ(i, -7) << n;
    EXPECT_EQ(state->saved.openPartCounter, state->partCount) << n;
    int32_t next = -7;
    ASSERT_EQ(Oa12OpenPart(&next, u"rB", slide, state.get()), 0) << n;
    if (state->partCount == 1) {
      EXPECT_EQ(next, 0) << n << ": the counter was put back";
      EXPECT_EQ(NextLocal(state.get(), 0), "userShapes") << n;
    } else {
      EXPECT_EQ(next, 1) << n;
      state->saved.openPartCounter = 0;
      int32_t replay = -7;
      EXPECT_EQ(Oa12OpenPart(&replay, u"rB", slide, state.get()), s)
          << n << ": the failed slot answers its status again";
      EXPECT_EQ(replay, -7) << n;
    }
  }
}

TEST(RelatedParts, FramesNamingOnePartShareOneCopyOfItsBytes) {
  // One large part named by many frames: each opening after the first reads
  // through the first one's reader.
  std::string big = "<c:chartSpace xmlns:c=\"" + std::string(kNsC) + "\">";
  while (big.size() < (4u << 20)) big += "<c:style val=\"2\"/>";
  big += "</c:chartSpace>";
  auto members = Members();
  members.push_back({"big.xml", big});
  members[2].second = pkgtest::Rels({{"rBig", "big.xml"}, {"rA", "a.xml"}});
  HeapBalance balance;
  pkgtest::MemoryPackage pkg(members);
  PKGFile* slide = pkg.Open(u"rId1");
  ASSERT_NE(slide, nullptr);
  State state;
  const size_t start = mallinfo2().uordblks;
  int32_t first = -1;
  ASSERT_EQ(Oa12OpenPart(&first, u"rBig", slide, state.get()), 0);
  const size_t one = mallinfo2().uordblks - start;
  for (int i = 1; i < 20; ++i) {
    int32_t index = -1;
    ASSERT_EQ(Oa12OpenPart(&index, u"rBig", slide, state.get()), 0);
    EXPECT_EQ(Oa12PartReader(Oa12PartAt(state.get(), index)),
              Oa12PartReader(Oa12PartAt(state.get(), first)));
  }
  const size_t twenty = mallinfo2().uordblks - start;
  std::printf("one opening of a 4 MB part: %zu bytes; twenty openings: %zu bytes\n", one, twenty);
  // (A sanitizer's allocator keeps no malloc statistics: then only the shared
  // readers are checked.)
  if (one > 0) { EXPECT_LT(twenty, one + one / 2); }
  // Each slot still rewinds to the start before it is read.
  EXPECT_EQ(NextLocal(state.get(), 5), "chartSpace");
  EXPECT_EQ(NextLocal(state.get(), 5), "style");
  int32_t other = -1;
  ASSERT_EQ(Oa12OpenPart(&other, u"rA", slide, state.get()), 0);
  EXPECT_NE(Oa12PartReader(Oa12PartAt(state.get(), other)),
            Oa12PartReader(Oa12PartAt(state.get(), first)));
  Oa12SavedState saved{};
  Oa12SaveState(&saved, state.get());
  saved.openPartCounter = 5;
  Oa12RestoreState(&saved, state.get());
  int32_t replay = -1;
  ASSERT_EQ(Oa12OpenPart(&replay, nullptr, nullptr, state.get()), 0);
  EXPECT_EQ(NextLocal(state.get(), replay), "chartSpace");
}

TEST(SavePoints, StateRoundTrip) {
  HeapBalance balance;
  State state;
  state->saved.openPartCounter = 0;
  Oa12SetOptions(kOa12OptionCellRefs | kOa12OptionNoChartFill, 1, state.get());
  state->currentTheme = 2;
  state->currentThemeOverride = 1;
  Oa12SetSlideNumber(9, state.get());
  state->objectCounter = 0x10010;
  state->saved.frame.kind = 143;
  state->saved.frame.xfrm.cx = 1440;
  state->saved.outputFlag = kOa12OutputStopped;
  Oa12SavedState saved{};
  Oa12SaveState(&saved, state.get());
  EXPECT_EQ(saved.theme, 2);
  EXPECT_EQ(saved.themeOverride, 1);
  EXPECT_EQ(saved.objectCounter, 0x10010u);
  EXPECT_EQ(saved.slideNumber, 9u);

  // The document moves on.
  Oa12SetOptions(kOa12OptionCellRefs, 0, state.get());
  state->currentTheme = -1;
  state->currentThemeOverride = -1;
  Oa12SetSlideNumber(10, state.get());
  state->objectCounter += 40;
  state->saved.openPartCounter = 3;
  state->saved.frame.kind = 5;
  state->saved.outputFlag = kOa12OutputIdle;

  Oa12RestoreState(&saved, state.get());
  EXPECT_EQ(state->saved.options, kOa12OptionCellRefs | kOa12OptionNoChartFill);
  EXPECT_EQ(Oa12GetCurrentTheme(state.get()), 2);
  EXPECT_EQ(Oa12GetCurrentThemeOverride(state.get()), 1);
  EXPECT_EQ(state->slideNumber, 9u);
  EXPECT_EQ(state->objectCounter, 0x10010u) << "object ids after the restore repeat";
  EXPECT_EQ(state->saved.openPartCounter, 0);
  EXPECT_EQ(state->saved.frame.kind, 143u);
  EXPECT_EQ(state->saved.frame.xfrm.cx, 1440);
  EXPECT_EQ(state->saved.outputFlag, kOa12OutputStopped);
}

}  // namespace
