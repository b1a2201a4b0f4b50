// Legacy drawings of graphic frames through the VML family: the shape looked
// up by spid in a cached VML part, a shape that is not found, and the reading
// loop of the content output, which ends when the drawing is done, when a
// call fails (a part cut short), and after its cap.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shape_fixture.h"
#include "vml/vml_fixture.h"

using namespace shapetest;

namespace {

const char kCompat[] = "http://schemas.openxmlformats.org/drawingml/2006/compatibility";

std::string Frame(const std::string& spid) {
  return std::string("<a:graphic><a:graphicData uri=\"") + kCompat + "\"><com:legacyDrawing xmlns:com=\"" +
         kCompat + "\" spid=\"" + spid + "\"/></a:graphicData></a:graphic>";
}

const char kRect[] = "<v:rect style=\"width:10;height:10\"/>";

// A VML part of shapes id="_x0000_s<n>" (the group holding its rectangles
// is the last), cached on a VML state over a recording host.
struct VmlPart {
  explicit VmlPart(const std::string& body) : pkg(body) {
    EXPECT_TRUE(pkg.ok());
    EXPECT_EQ(VMLFileCache(&vml.handle, &cache, pkg.file(), pkg.vml()), 0);
  }
  // Rectangles the VML host was sent.
  size_t Rects() const {
    size_t n = 0;
    for (const std::string& l : vml.host.lines()) n += l.find("code=777") != std::string::npos;
    return n;
  }
  vmltest::State vml;
  vmltest::VmlPackage pkg;
  uint16_t cache = kVMLNoIndex;
};

std::string Group(const std::string& id, size_t rects, bool closed = true) {
  std::string g = "<v:group id=\"" + id + "\" style=\"position:absolute;width:100;height:100\">";
  for (size_t i = 0; i < rects; ++i) g += kRect;
  return closed ? g + "</v:group>" : g;
}

}  // namespace

TEST(VmlFrames, LegacyDrawingLooksUpItsShape) {
  HeapBalance heap;
  VmlPart part(vmltest::Xml("<v:rect id=\"_x0000_s5\"/><v:rect id=\"_x0000_s7\"/>"));
  State state;
  Oa12SetVmlInfo(&part.vml.handle, part.cache, state.get());
  struct Case {
    const char* spid;
    uint16_t status;
    bool record;
    uint32_t index;
  } cases[] = {
      {"_x0000_s7", 0, true, 1},
      {"_x0000_s5", 0, true, 0},
      {"_x0000_s9", 0, false, 0},  // not found: no drawing, the frame reads on
  };
  for (const Case& c : cases) {
    Oa12Shape shape{};
    EXPECT_EQ(ReadElement(Frame(c.spid), "graphic", &shape, state.get(), Oa12ParseGRAPHIC), c.status) << c.spid;
    EXPECT_EQ(shape.kind, kOa12KindLegacy);
    ASSERT_EQ(shape.graphicData != nullptr, c.record) << c.spid;
    if (c.record) {
      const auto* ref = static_cast<const Oa12LegacyDrawingRef*>(shape.graphicData);
      EXPECT_EQ(ref->shapeIndex, c.index) << c.spid;
      EXPECT_EQ(ref->cacheIndex, part.cache);
    }
    Oa12DestroyShape(&shape);
  }
  // A cache index the VML state does not hold is the frame's failure.
  Oa12SetVmlInfo(&part.vml.handle, static_cast<uint16_t>(part.cache + 1), state.get());
  Oa12Shape bad{};
  EXPECT_EQ(ReadElement(Frame("_x0000_s7"), "graphic", &bad, state.get(), Oa12ParseGRAPHIC), kFutBadArgument);
  Oa12DestroyShape(&bad);
  // Without a VML handle nothing is looked up.
  Oa12SetVmlInfo(nullptr, part.cache, state.get());
  Oa12Shape shape{};
  EXPECT_EQ(ReadElement(Frame("_x0000_s7"), "graphic", &shape, state.get(), Oa12ParseGRAPHIC), 0);
  EXPECT_EQ(shape.graphicData, nullptr);
}

// The content output reads the drawing call after call; with a host that
// breaks after every shape each call sends one rectangle more.
TEST(VmlFrames, ReadingLoopAlwaysEnds) {
  HeapBalance heap;
  const size_t kCap = size_t{1} << 16;
  struct Case {
    const char* what;
    std::string part;
    uint32_t shapeIndex;
    size_t rects;
  } cases[] = {
      {"a group read to its end", Group("_x0000_s1", 3), 0, 3},
      {"a failing prepare reads nothing", Group("_x0000_s1", 3), 0xFFFFFFFFu, 0},
      {"a part cut short ends at its end", Group("_x0000_s1", 3, false), 0, 3},
      {"a drawing that never finishes stops at the cap", Group("_x0000_s1", kCap + 10), 0, kCap},
  };
  for (const Case& c : cases) {
    VmlPart part(vmltest::Xml(c.part));
    part.vml.host.script.breakAnswers.assign(kCap + 20, 1);
    State state;
    Oa12SetVmlInfo(&part.vml.handle, part.cache, state.get());
    Oa12Shape shape{};
    shape.kind = kOa12KindLegacy;
    auto* ref = static_cast<Oa12LegacyDrawingRef*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12LegacyDrawingRef)));
    ASSERT_NE(ref, nullptr);
    ref->shapeIndex = c.shapeIndex;
    ref->cacheIndex = part.cache;
    shape.graphicData = ref;
    Oa12OutputShapeContent(&shape, state.get(), &state->host);
    EXPECT_EQ(part.Rects(), c.rects) << c.what;
    // Without a VML handle the drawing is not read at all.
    Oa12SetVmlInfo(nullptr, part.cache, state.get());
    const size_t lines = part.vml.host.lines().size();
    Oa12OutputShapeContent(&shape, state.get(), &state->host);
    EXPECT_EQ(part.vml.host.lines().size(), lines) << c.what;
    Oa12DestroyShape(&shape);
  }
}
