// Allocation failures inside the guide engine: the list stays valid and owns
// what it entered, and Oa12CalcPresetTextRect asks for no allocation.
// This program replaces the global allocator with one that can be told to
// fail, so it is built apart from the other geometry tests.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../common/failing_new.h"
#include "fut/geometry/oa12guides/oa12guides.h"
#include "fut/geometry/preset_edges.h"
#include "fut/geometry/preset_tables.h"
#include "oa12geometry.h"

namespace {

uint32_t PresetId(const char* name) {
  for (const UTXMLMAPENTRY& row : PresetShapeTypeMap) {
    if (std::strcmp(row.name, name) == 0) return static_cast<uint32_t>(row.id);
  }
  return 0;
}

// The presets' text rectangles are computed in place: with every allocation
// failing they come out as they do otherwise. The guide list that stands
// behind the in-place evaluation fails cleanly at each of its allocations
// (the rectangle is written only after it has given every edge).
TEST(GeometryOutOfMemory, TextRectIsAllOrNothing) {
  const std::array<int32_t, 4> box = {100, 200, 10100, 5200};
  Oa12PresetAdjusts none = {};
  for (const char* preset : {"can", "star5", "gear9"}) {
    std::array<int32_t, 4> good = box;
    Oa12CalcPresetTextRect(PresetId(preset), 90, 0, 2, &none, good.data());
    ASSERT_NE(good, box);
    std::array<int32_t, 4> rect = box;
    g_failed = false;
    g_failAfter = 0;
    Oa12CalcPresetTextRect(PresetId(preset), 90, 0, 2, &none, rect.data());
    g_failAfter = -1;
    EXPECT_FALSE(g_failed) << preset << ": an allocation was asked for";
    EXPECT_EQ(rect, good) << preset;

    const futgeom::PresetTextRect& row = futgeom::kPresetTextRects[PresetId(preset)];
    const futgeom::PresetGuide* guides = &futgeom::kPresetGuides[row.firstGuide];
    double frame[12] = {0, 5000, 0, 10000};
    Oa12GetPresetAdjustDefaults(PresetId(preset), &none, frame);
    double inPlace[4];
    ASSERT_TRUE(futgeom::PresetEdgesInPlace(guides, row.guideCount, row.edges, frame, inPlace));
    int failures = 0;
    for (long n = 0;; ++n) {
      double edges[4] = {0, 0, 0, 0};
      bool threw = false;
      g_failed = false;
      g_failAfter = n;
      try {
        futgeom::PresetEdgesByGuideList(guides, row.guideCount, row.edges, frame, edges);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      g_failAfter = -1;
      EXPECT_EQ(threw, g_failed) << preset << " failing allocation " << n;
      if (!g_failed) {
        for (int e = 0; e < 4; ++e) EXPECT_EQ(edges[e], inPlace[e]) << preset << " edge " << e;
        break;
      }
      ++failures;
    }
    EXPECT_GT(failures, 10) << preset;
  }
}

TEST(GeometryOutOfMemory, ListStaysValidAfterAFailedAdd) {
  for (long n = 0; n < 12; ++n) {
    gd::gdShapeGuideList list;
    const double frame[12] = {0, 50, 0, 100};
    list.setFrame(frame);
    const size_t before = list.guides().size();
    g_failed = false;
    g_failAfter = n;
    try {
      list.addGuide("g", "+- w hd2 17");
    } catch (const std::bad_alloc&) {
    }
    g_failAfter = -1;
    if (!g_failed) break;
    EXPECT_GE(list.guides().size(), before);
    // The list goes on working after the failure.
    gd::gdShapeGuide* again = list.addGuide("h", "+- w hd2 17");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->evaluate(false, 0), 108);
  }
}

}  // namespace
