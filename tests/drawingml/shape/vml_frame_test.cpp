// Legacy drawings of graphic frames through stand-ins of the VML family's
// lookup and reading calls (weak: the family's own replace them when it is
// linked, and the tests then skip): the shape looked up by spid, a shape
// that is not found, and the reading loop of the content output, which ends
// when the drawing is done, when a call fails, when a call makes no
// progress, and after its cap.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shape_fixture.h"

using namespace shapetest;

namespace {

struct VmlScript {
  int lookups = 0;
  int preps = 0;
  int reads = 0;
  uint16_t prepStatus = 0;
  int doneAfter = -1;       // reads until done; -1 never
  uint16_t readStatus = 0;  // answered by every read
  bool advance = true;      // each read moves the reader on
  uint64_t position = 0;
  // Positions are answered only while a test drives the loop, so that the
  // stand-in never stands beside the family's own reading calls.
  bool tracking = false;
};
VmlScript g_vml;

}  // namespace

typedef struct VMLShapeEntry VMLShapeEntry;

extern "C" {
__attribute__((weak)) uint16_t VMLFileGetDrawingInfo(VMLHandle*, uint32_t* shapeIndex, VMLShapeEntry**,
                                                     uint16_t, const char16_t* id) {
  ++g_vml.lookups;
  const std::u16string spid(id);
  if (spid == u"_x0000_s7") {
    *shapeIndex = 7;
    return 0;
  }
  return spid == u"bad" ? 15 : 25;
}
__attribute__((weak)) uint16_t VMLFilePrepDrawing(VMLHandle*, int32_t, uint16_t mode) {
  ++g_vml.preps;
  EXPECT_EQ(mode, 2);
  return g_vml.prepStatus;
}
__attribute__((weak)) uint16_t VMLFileReadDrawing(VMLHandle*, uint32_t shapeIndex, uint16_t cacheIndex,
                                                  void* callback, void* context, uint32_t* done) {
  ++g_vml.reads;
  EXPECT_EQ(shapeIndex, 7u);
  EXPECT_EQ(cacheIndex, 3);
  EXPECT_EQ(callback, nullptr);
  EXPECT_EQ(context, nullptr);
  if (g_vml.advance) ++g_vml.position;
  if (g_vml.doneAfter >= 0 && g_vml.reads >= g_vml.doneAfter) *done = 1;
  return g_vml.readStatus;
}
__attribute__((weak)) uint16_t VMLFileGetReadPosition(VMLHandle*, uint16_t, uint64_t* position) {
  if (!g_vml.tracking) return 15;
  *position = g_vml.position;
  return 0;
}
}

namespace {

bool StandIns() {
  g_vml = VmlScript{};
  uint32_t index = 0;
  VMLFileGetDrawingInfo(nullptr, &index, nullptr, 0, u"probe");
  return g_vml.lookups == 1;
}

const char kCompat[] = "http://schemas.openxmlformats.org/drawingml/2006/compatibility";

std::string Frame(const std::string& spid) {
  return std::string("<a:graphic><a:graphicData uri=\"") + kCompat + "\"><com:legacyDrawing xmlns:com=\"" +
         kCompat + "\" spid=\"" + spid + "\"/></a:graphicData></a:graphic>";
}

}  // namespace

TEST(VmlFrames, LegacyDrawingLooksUpItsShape) {
  if (!StandIns()) GTEST_SKIP() << "the VML family is linked in: its stand-ins are not used";
  HeapBalance heap;
  State state;
  int handle = 0;
  Oa12SetVmlInfo(reinterpret_cast<VMLHandle*>(&handle), 3, state.get());
  struct Case {
    const char* spid;
    uint16_t status;
    bool record;
  } cases[] = {
      {"_x0000_s7", 0, true},
      {"_x0000_s9", 0, false},  // not found: no drawing, the frame reads on
      {"bad", 15, false},       // any other failure is the frame's
  };
  for (const Case& c : cases) {
    Oa12Shape shape{};
    EXPECT_EQ(ReadElement(Frame(c.spid), "graphic", &shape, state.get(), Oa12ParseGRAPHIC), c.status) << c.spid;
    EXPECT_EQ(shape.kind, kOa12KindLegacy);
    ASSERT_EQ(shape.graphicData != nullptr, c.record) << c.spid;
    if (c.record) {
      const auto* ref = static_cast<const Oa12LegacyDrawingRef*>(shape.graphicData);
      EXPECT_EQ(ref->shapeIndex, 7u);
      EXPECT_EQ(ref->cacheIndex, 3);
    }
    Oa12DestroyShape(&shape);
  }
  // Without a VML handle nothing is looked up.
  Oa12SetVmlInfo(nullptr, 3, state.get());
  g_vml.lookups = 0;
  Oa12Shape shape{};
  EXPECT_EQ(ReadElement(Frame("_x0000_s7"), "graphic", &shape, state.get(), Oa12ParseGRAPHIC), 0);
  EXPECT_EQ(g_vml.lookups, 0);
  EXPECT_EQ(shape.graphicData, nullptr);
}

TEST(VmlFrames, ReadingLoopAlwaysEnds) {
  if (!StandIns()) GTEST_SKIP() << "the VML family is linked in: its stand-ins are not used";
  HeapBalance heap;
  struct Case {
    const char* what;
    uint16_t prepStatus;
    int doneAfter;
    uint16_t readStatus;
    bool advance;
    int reads;
  } cases[] = {
      {"done after three calls", 0, 3, 0, true, 3},
      {"a failing prepare reads nothing", 15, 3, 0, true, 0},
      {"a failing read ends it", 0, -1, 15, true, 1},
      {"a call without progress ends it", 0, -1, 0, false, 1},
      {"a part that never finishes stops at the cap", 0, -1, 0, true, 1 << 16},
  };
  for (const Case& c : cases) {
    State state;
    int handle = 0;
    Oa12SetVmlInfo(reinterpret_cast<VMLHandle*>(&handle), 3, state.get());
    Oa12Shape shape{};
    shape.kind = kOa12KindLegacy;
    auto* ref = static_cast<Oa12LegacyDrawingRef*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12LegacyDrawingRef)));
    ref->shapeIndex = 7;
    ref->cacheIndex = 3;
    shape.graphicData = ref;
    g_vml = VmlScript{};
    g_vml.prepStatus = c.prepStatus;
    g_vml.doneAfter = c.doneAfter;
    g_vml.readStatus = c.readStatus;
    g_vml.advance = c.advance;
    g_vml.tracking = true;
    Oa12OutputShapeContent(&shape, state.get(), &state->host);
    EXPECT_EQ(g_vml.preps, 1) << c.what;
    EXPECT_EQ(g_vml.reads, c.reads) << c.what;
    // Without a VML handle the drawing is not read at all.
    Oa12SetVmlInfo(nullptr, 3, state.get());
    g_vml.preps = 0;
    Oa12OutputShapeContent(&shape, state.get(), &state->host);
    EXPECT_EQ(g_vml.preps, 0) << c.what;
    Oa12DestroyShape(&shape);
  }
  g_vml = VmlScript{};
}
