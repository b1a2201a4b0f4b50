// The VML state: set-up and tear-down (with every allocation failing in
// turn), null handles, the tag maps through the real reader, the setters,
// and the save points of the frame stack.
#include "vml_fixture.h"

namespace {

using vmltest::HeapBalance;
using vmltest::State;

// Sets a VML state up, feeds it through the setters, queries it, saves and restores its frames and
// tears it down again. Calls go through a VMLHandle: VMLInitImp gives it a state and VMLDeinit
// takes the state away, while the state points back to the handle and to the caller's VMLDrawInfo.
// The frame stack is split between the two, with the block of frames in the state and its count
// and capacity in the VMLDrawInfo, so save and restore have to keep both in step. Tests that make
// allocations fail arm the heap hook after their own set-up and disarm it before clean-up.
TEST(VmlState, InitKeepsItsArgumentsAndDeinitFreesEverything) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  VMLHandle handle;
  VMLDrawInfo info;
  std::memset(&handle, 0xAB, sizeof handle);
  std::memset(&info, 0, sizeof info);
  info.verticalGrid[0] = 7;
  info.horizontalGrid[2] = 9;
  int c1 = 0, c2 = 0;
  ASSERT_EQ(VMLInitImp(&handle, &info, 1, host.table(), &c1, &c2), 0);
  VMLState* s = handle.state;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(handle.drawingRecord, nullptr);
  EXPECT_EQ(handle.leftPercent | handle.topPercent | handle.flags, 0u);
  EXPECT_EQ(s->host.HostPutBreak, host.table()->HostPutBreak);
  EXPECT_EQ(s->host.context1, &c1);
  EXPECT_EQ(s->host.context2, &c2);
  EXPECT_EQ(s->handle, &handle);
  EXPECT_EQ(s->drawInfo, &info);
  EXPECT_EQ(s->hostKind, 1);
  EXPECT_EQ(s->locatorId, 0xFFFFFFFFu);
  EXPECT_EQ(s->currentShape, -1);
  EXPECT_EQ(s->store.count, 1);  // the frame stack's variable
  EXPECT_EQ(info.verticalGrid[0] | info.horizontalGrid[2], 0u);
  EXPECT_EQ(s->self.pointer, s);
  VMLDeinit(&handle);
  EXPECT_EQ(handle.state, nullptr);
  VMLDeinit(&handle);  // nothing left to free
}

// A null handle and a handle without a state take the same path through the loop, so each function
// has to test the handle before it looks at handle->state.
TEST(VmlState, NullHandlesAndStatesAnswer15) {
  VMLDrawInfo info{};
  VMLHandle empty{};
  EXPECT_EQ(VMLInitImp(nullptr, &info, 0, nullptr, nullptr, nullptr), kFutBadArgument);
  EXPECT_EQ(VMLInitImp(&empty, nullptr, 0, nullptr, nullptr, nullptr), kFutBadArgument);
  uint32_t n = 5;
  const VMLWString** ids = nullptr;
  uint32_t* from = nullptr;
  uint16_t index = 1;
  VMLShapeEntry* entry = nullptr;
  for (VMLHandle* h : {static_cast<VMLHandle*>(nullptr), &empty}) {
    EXPECT_EQ(VMLGetShapeCnt(h, 0, &n), kFutBadArgument);
    EXPECT_EQ(VMLGetControlCnt(h, 0, &n), kFutBadArgument);
    EXPECT_EQ(VMLGetControlLocation(h, 0, 0, &from, &from), kFutBadArgument);
    EXPECT_EQ(VMLGetShapeIds(h, 0, &ids), kFutBadArgument);
    EXPECT_EQ(VMLSaveData(h, 1), kFutBadArgument);
    EXPECT_EQ(VMLRestoreData(h, 1), kFutBadArgument);
    EXPECT_EQ(VMLFileCache(h, &index, nullptr, nullptr), kFutBadArgument);
    // index starts at 1, so the first pass shows that a refused call still overwrites its output
    // with kVMLNoIndex.
    EXPECT_EQ(index, kVMLNoIndex);
    EXPECT_EQ(VMLFileGetDrawingInfo(h, &n, &entry, 0, u"a"), kFutBadArgument);
    // n starts at 5 and ends as all ones, so a refused query does not leave a stale count behind.
    EXPECT_EQ(n, 0xFFFFFFFFu);
    EXPECT_EQ(VMLFileGetCommentInfo(h, &n, &entry, 0, 0), kFutBadArgument);
    EXPECT_EQ(VMLFileSetDrawingOLE(h, 0, 0, u"rId1", 5, nullptr), kFutBadArgument);
    // The setters and VMLDeinit have no status checked here; with no state to write to, they must
    // simply return.
    VMLSetEncrypted(h, 1);
    VMLSetPackageLocatorId(h, 1);
    VMLSetLegacyDocTextInfo(h, nullptr);
    VMLSetVerticalGrid(h, 1, 2, 3);
    VMLSetHorizontalGrid(h, 1, 2, 3);
    VMLDeinit(h);
  }
  EXPECT_EQ(n, 0xFFFFFFFFu);
  EXPECT_EQ(VMLAddTagMaps(nullptr), kFutBadArgument);
}

TEST(VmlState, SettersReachStateAndDrawInfo) {
  State st;
  ASSERT_EQ(st.status, 0);
  // An address of the right type that the test compares and does not follow; the setter has to
  // store it as it is.
  auto* legacy = reinterpret_cast<MSBINLegacyDocTextInfo*>(&st);
  VMLSetEncrypted(&st.handle, 1);
  VMLSetPackageLocatorId(&st.handle, 42);
  VMLSetLegacyDocTextInfo(&st.handle, legacy);
  // The three numbers land in slots 0, 1 and 2 in the order given: 1 and 30 are read back from
  // slots 0 and 2 here, and 40 from slot 1 of the horizontal grid.
  VMLSetVerticalGrid(&st.handle, 1, 20, 30);
  VMLSetHorizontalGrid(&st.handle, 2, 40, 50);
  EXPECT_EQ(st.get()->encrypted, 1u);
  EXPECT_EQ(st.get()->locatorId, 42u);
  EXPECT_EQ(st.get()->legacyText, legacy);
  EXPECT_EQ(st.info.verticalGrid[0], 1u);
  EXPECT_EQ(st.info.verticalGrid[2], 30u);
  EXPECT_EQ(st.info.horizontalGrid[1], 40u);
}

TEST(VmlState, QueriesCheckTheCacheIndex) {
  State st;
  // One cached part makes index 0 the sole valid one, so 1 is the first index past the end and
  // 0xFFFF the largest a uint16_t can hold.
  vmltest::AddInlinePart(st.get(), u"word/document.xml");
  uint32_t n = 7;
  EXPECT_EQ(VMLGetShapeCnt(&st.handle, 0, &n), 0);
  // n was 7, so the 0 was written by the query: a part without shapes is a success with a count of
  // 0, not an error.
  EXPECT_EQ(n, 0u);
  for (uint16_t bad : {uint16_t{1}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(VMLGetShapeCnt(&st.handle, bad, &n), kFutBadArgument);
    EXPECT_EQ(VMLGetControlCnt(&st.handle, bad, &n), kFutBadArgument);
  }
  const VMLWString** ids = nullptr;
  EXPECT_EQ(VMLGetShapeIds(&st.handle, 0, &ids), kFutNotFound);  // no shapes: nothing handed out
  EXPECT_EQ(ids, nullptr);
  uint32_t* from = nullptr;
  EXPECT_EQ(VMLGetControlLocation(&st.handle, 0, 0, &from, &from), kFutBadArgument);
}

// Round n makes allocation n fail and runs the whole sequence on a new handle. If the sequence
// needs 12 allocations, rounds 1 to 12 each break a different one, and round 13 gets through
// untouched, must succeed and ends the loop.
TEST(VmlState, LifecycleSurvivesEveryAllocationFailure) {
  // Built once outside the loop, so the package's own allocations are neither made to fail nor
  // part of a round's balance.
  vmltest::VmlPackage pkg(vmltest::Xml("<v:shape id=\"a\"/>"));
  ASSERT_TRUE(pkg.ok());
  for (uint64_t n = 1;; ++n) {
    HeapBalance balance;
    zavhost::RecordingHost host;
    VMLHandle handle{};
    VMLDrawInfo info{};
    HeapTestFailAt(n);
    const uint64_t before = HeapTestCount();
    uint16_t s = VMLInitImp(&handle, &info, 1, host.table(), nullptr, nullptr);
    uint16_t index = kVMLNoIndex;
    // Each step runs only if the one before it succeeded; after a failure the handle goes straight
    // to VMLDeinit in whatever state it was left.
    if (s == 0) s = VMLFileCache(&handle, &index, pkg.file(), pkg.vml());
    if (s == 0) {
      EXPECT_EQ(index, 0);
      s = VMLSaveData(&handle, 1);
    }
    // Taken before VMLDeinit, so that heap calls made during tear-down cannot count as reaching
    // the failure.
    const bool reached = HeapTestCount() - before >= n;
    HeapTestFailAt(0);
    VMLDeinit(&handle);
    if (!reached) {
      EXPECT_EQ(s, 0) << n;
      break;
    }
    // Keeps a sequence whose allocations never run out from looping for ever; fewer than 500 are
    // allowed for.
    ASSERT_LT(n, 500u);
  }
}

TEST(VmlTagMaps, TheRealReaderSeesEveryVocabulary) {
  vmltest::Reader r(vmltest::Xml(
      "<v:shape/><v:Action/><v:VMLFrame/><v:textpath/><o:OLEObject/><o:skew/>"
      "<w10:wrap/><w10:anchorlock/><x:Accel/><x:Checked/><x:ClientData/><x:WidthMin/>"
      "<p:iscomment/><p:textdata/><v:nosuch/>"));
  ASSERT_TRUE(r.ok());
  struct Expect {
    // identity and group belong to the vocabulary and id to the name within it. The last row,
    // v:nosuch, shows the split: it has the v identity and group but id 0, while the root has 0 in
    // all three.
    uint32_t identity, group, id;
  };
  const Expect expected[] = {
      {0, 0, 0},  // the root
      {0xd0000, 0xa0000, 22},    {0xd0000, 0xa0000, 1},      {0xd0000, 0xa0000, 27},
      {0xd0000, 0xa0000, 26},    {0xf0000, 0xc0000, 0x2016}, {0xf0000, 0xc0000, 0x2002},
      {0xe0000, 0xb0000, 0x1005}, {0xe0000, 0xb0000, 0x1006}, {0x110000, 0xe0000, 0x3001},
      {0x110000, 0xe0000, 0x300B}, {0x110000, 0xe0000, 0x300C}, {0x110000, 0xe0000, 0x3044},
      {0x120000, 0xf0000, 0x4001}, {0x120000, 0xf0000, 0x4002}, {0xd0000, 0xa0000, 0},
  };
  size_t i = 0;
  O12TagRecord tag;
  while (UTXMLReadNextTag(r.get(), &tag, nullptr) == 0) {
    // End tags are skipped, so i counts elements: the root and its 15 children match the 16 rows
    // in document order.
    if (tag.flags & kO12TagEnd) continue;
    // Stops the test before an unexpected extra tag would read past the table; the check after the
    // loop catches a tag that is missing.
    ASSERT_LT(i, sizeof expected / sizeof expected[0]);
    EXPECT_EQ(tag.identity, expected[i].identity) << i;
    EXPECT_EQ(tag.group, expected[i].group) << i;
    EXPECT_EQ(tag.id, expected[i].id) << i;
    ++i;
  }
  EXPECT_EQ(i, sizeof expected / sizeof expected[0]);
}

TEST(VmlTagMaps, AnswerZeroWhenARegistrationFails) {
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  HIOFILE stream = nullptr;
  const std::string xml = vmltest::Xml("");
  ASSERT_EQ(IOOpenMemory(&stream, xml.data(), xml.size(), 0), 0u);
  ASSERT_EQ(UTXMLInit(&reader, stream), 0u);
  // Armed after the stream and the reader exist, so the failing allocations are those of the
  // registrations. The answer is 0 here, unlike the kFutBadArgument given for a null reader.
  HeapTestFailFrom(1);
  EXPECT_EQ(VMLAddTagMaps(&reader), 0);
  HeapTestFailAt(0);
  // The reader was set up on the stream, so it goes first and the stream is closed after it.
  UTXMLDeInit(&reader);
  stream->Close(stream);
}

// Frames as a filter's reading pass leaves them: count frames in a block of
// capacity frames.
void SetFrames(VMLState* s, uint16_t count, uint16_t capacity, int32_t tag) {
  // A failed ASSERT leaves this helper alone and the calling test goes on; the macro also needs
  // the function to return void.
  ASSERT_EQ(FUTAllocImp(&s->frames.handle, &s->frames.pointer, capacity * sizeof(VMLFrame)), 0u);
  auto* frames = static_cast<VMLFrame*>(s->frames.pointer);
  // Fills by capacity, not count, because a test may ask for a count above the block. Frame i gets
  // tag + i, so with tag 200 the third frame reads 202 and shows which block it came from.
  for (uint16_t i = 0; i < capacity; ++i) frames[i].originX = tag + i;
  s->drawInfo->frameCount = count;
  s->drawInfo->frameCapacity = capacity;
}

TEST(VmlSavePoints, RestoreBringsBackTheFramesSavedUnderTheKey) {
  HeapBalance balance;
  State st;
  VMLState* s = st.get();
  SetFrames(s, 2, 4, 100);
  EXPECT_EQ(VMLSaveData(&st.handle, 3), 0);
  EXPECT_EQ(st.info.frameCapacity, 2);  // the next push must grow a restored block
  // The current frames now start at 200, so a restore under key 3 that gives 100 and 101 proves
  // that the second save did not replace the first.
  SetFrames(s, 3, 4, 200);
  EXPECT_EQ(VMLSaveData(&st.handle, 3), 0);  // same key: the first snapshot stays
  EXPECT_EQ(VMLSaveData(&st.handle, 5), 0);

  st.info.frameCount = 2;  // the filter restores its own VMLDrawInfo
  EXPECT_EQ(VMLRestoreData(&st.handle, 3), 0);
  ASSERT_NE(s->frames.pointer, nullptr);
  EXPECT_EQ(s->frames.handle, s->frames.pointer);
  const auto* frames = static_cast<const VMLFrame*>(s->frames.pointer);
  EXPECT_EQ(frames[0].originX, 100);
  EXPECT_EQ(frames[1].originX, 101);
  EXPECT_EQ(st.info.frameCount, 2);
  EXPECT_EQ(st.info.frameCapacity, 2);

  // Key 5 was saved with three frames, and a count left at 2 would not cover the third one checked
  // below.
  st.info.frameCount = 3;
  EXPECT_EQ(VMLRestoreData(&st.handle, 5), 0);
  EXPECT_EQ(static_cast<const VMLFrame*>(s->frames.pointer)[2].originX, 202);
  EXPECT_EQ(st.info.frameCapacity, 3);
}

TEST(VmlSavePoints, StaleFrameCountsAreCutToTheBlock) {
  HeapBalance balance;
  State st;
  VMLState* s = st.get();
  // A key with no snapshot gives no block: count and capacity 0.
  SetFrames(s, 2, 2, 10);
  // An unknown key is a success and not an error, but it must also drop the frames that were
  // current.
  EXPECT_EQ(VMLRestoreData(&st.handle, 9), 0);
  EXPECT_EQ(s->frames.pointer, nullptr);
  EXPECT_EQ(st.info.frameCount, 0);
  EXPECT_EQ(st.info.frameCapacity, 0);

  // A filter's count above the block that is saved: only the block's
  // frames are saved and the count is cut to them.
  SetFrames(s, 6, 2, 20);
  EXPECT_EQ(VMLSaveData(&st.handle, 2), 0);
  EXPECT_EQ(st.info.frameCount, 2);
  EXPECT_EQ(st.info.frameCapacity, 2);

  // A filter's count above the block that comes back: cut to the block,
  // the capacity taken from the block's size.
  st.info.frameCount = 9;
  st.info.frameCapacity = 40;
  EXPECT_EQ(VMLRestoreData(&st.handle, 2), 0);
  EXPECT_EQ(st.info.frameCount, 2);
  EXPECT_EQ(st.info.frameCapacity, 2);
  // The saved frames held 20 and 21, so the second one has come back whole.
  EXPECT_EQ(static_cast<const VMLFrame*>(s->frames.pointer)[1].originX, 21);
}

}  // namespace
