// Default adjust values of the presets and the preset-type map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oa12geometry.h"

namespace {

// Linear search by exact name. A miss records a non-fatal failure and returns 0, which is no
// preset's id, so the calling test runs on and its later comparisons may fail as well.
uint32_t PresetId(const char* name) {
  for (const UTXMLMAPENTRY& row : PresetShapeTypeMap) {
    if (std::strcmp(row.name, name) == 0) return static_cast<uint32_t>(row.id);
  }
  ADD_FAILURE() << "no preset " << name;
  return 0;
}

// adj1..adj8 that Oa12GetPresetAdjustDefaults writes; entries 0..3 must stay.
std::vector<double> Defaults(uint32_t id, const Oa12PresetAdjusts* given = nullptr) {
  double frame[12];
  // An unlikely value in all twelve entries exposes both kinds of error: a write to entries 0..3
  // changes it there, and an adjust entry left unwritten still carries it into the returned row.
  for (double& v : frame) v = -12345.5;
  Oa12GetPresetAdjustDefaults(id, given, frame);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame[i], -12345.5) << "frame entry " << i;
  return std::vector<double>(frame + 4, frame + 12);
}

// Pads the listed values with zeros to eight entries, because unused adjusts are expected to be
// written as 0. Row({16667}) is 16667 and seven zeros; Row({}) is all zeros.
std::vector<double> Row(std::initializer_list<double> values) {
  std::vector<double> row(values);
  row.resize(8, 0.0);
  return row;
}

// Ids are the table index plus one, so index 186 holds id 187. Strictly rising names also rule out
// duplicates.
TEST(GeometryAdjusts, PresetTypeMapIsInByteOrder) {
  for (uint32_t i = 0; i < kOa12PresetCount; ++i) {
    EXPECT_EQ(PresetShapeTypeMap[i].id, i + 1);
    // The first row has no predecessor, and i - 1 would wrap round as unsigned.
    if (i > 0) {
      EXPECT_LT(std::strcmp(PresetShapeTypeMap[i - 1].name, PresetShapeTypeMap[i].name), 0);
    }
  }
  EXPECT_STREQ(PresetShapeTypeMap[0].name, "accentBorderCallout1");
  EXPECT_STREQ(PresetShapeTypeMap[186].name, "wedgeRoundRectCallout");
  // This pair depends on byte order: at the third character 'S' sorts before 'n', whereas an order
  // that ignores case would swap the two.
  EXPECT_EQ(PresetId("noSmoking"), 130u);
  EXPECT_EQ(PresetId("nonIsoscelesTrapezoid"), 131u);
  EXPECT_EQ(PresetId("rect"), static_cast<uint32_t>(kOa12PresetRect));
  EXPECT_EQ(PresetId("ellipse"), static_cast<uint32_t>(kOa12PresetEllipse));
  EXPECT_EQ(PresetId("octagon"), static_cast<uint32_t>(kOa12PresetOctagon));
  EXPECT_EQ(PresetId("pentagon"), static_cast<uint32_t>(kOa12PresetPentagon));
}

TEST(GeometryAdjusts, PublishedDefaultsByPosition) {
  const struct {
    const char* preset;
    std::vector<double> row;
  } cases[] = {
      {"callout3", Row({18750, -8333, 18750, -16667, 100000, -16667, 112963, -8333})},
      {"accentBorderCallout3", Row({18750, -8333, 18750, -16667, 100000, -16667, 112963, -8333})},
      {"borderCallout2", Row({18750, -8333, 18750, -16667, 112500, -46667})},
      {"arc", Row({16200000, 0})},
      {"blockArc", Row({10800000, 0, 25000})},
      {"circularArrow", Row({12500, 1142319, 20457681, 10800000, 12500})},
      {"leftCircularArrow", Row({12500, -1142319, 1142319, 10800000, 12500})},
      {"cloudCallout", Row({-20833, 62500})},
      {"wedgeEllipseCallout", Row({-20833, 62500})},
      {"wedgeRectCallout", Row({-20833, 62500})},
      {"decagon", Row({105146})},
      {"heptagon", Row({102572, 105210})},
      {"hexagon", Row({25000, 115470})},
      {"star5", Row({19098, 105146, 110557})},
      {"star6", Row({28868, 115470})},
      {"star7", Row({34601, 102572, 105210})},
      {"star10", Row({42533, 105146})},
      {"octagon", Row({29289})},
      {"mathNotEqual", Row({23520, 6600000, 11760})},
      {"uturnArrow", Row({25000, 25000, 25000, 43750, 75000})},
      {"snip2DiagRect", Row({0, 16667})},
      {"roundRect", Row({16667})},
      // The fallback row: pentagon, and the presets whose one default is 25000.
      {"pentagon", Row({25000})},
      {"can", Row({25000})},
      {"cube", Row({25000})},
      {"donut", Row({25000})},
      {"parallelogram", Row({25000})},
      {"plus", Row({25000})},
      {"sun", Row({25000})},
      {"trapezoid", Row({25000})},
  };
  // Exact comparison of doubles is sound here because the expected values are whole numbers that a
  // double holds exactly.
  for (const auto& c : cases) EXPECT_EQ(Defaults(PresetId(c.preset)), c.row) << c.preset;
  // Ids outside the presets take the fallback row.
  for (uint32_t id : {0u, 188u, 0x80000002u, 0xFFFFFFFFu}) EXPECT_EQ(Defaults(id), Row({25000})) << id;
}

TEST(GeometryAdjusts, SixtyFourPresetsHaveNoDefaults) {
  const char* const named[] = {"actionButtonHome", "bentConnector2", "chartPlus", "cloud", "diamond",
                               "ellipse", "flowChartProcess", "flowChartTerminator", "funnel",
                               "heart", "line", "pieWedge", "rect", "rtTriangle",
                               "straightConnector1", "squareTabs"};
  // Looking these up by name makes a failure say which preset is wrong; the count below covers the
  // remaining ids.
  for (const char* n : named) EXPECT_EQ(Defaults(PresetId(n)), Row({})) << n;
  int zero = 0;
  // The comparison binds tighter than +=, so each id whose eight defaults are all 0 adds one.
  for (uint32_t id = 1; id <= kOa12PresetLast; ++id) zero += Defaults(id) == Row({});
  EXPECT_EQ(zero, 64);
}

// The present field alone decides whether a slot's value replaces the default, so a given 0 and an
// absent value stay distinct. Clearing the struct between cases marks all slots absent again.
TEST(GeometryAdjusts, GivenValuesWinSlotBySlot) {
  Oa12PresetAdjusts given = {};
  // present 1, value 0: 0 and not the default.
  given.slot[0] = {1, 0};
  EXPECT_EQ(Defaults(PresetId("roundRect"), &given), Row({0}));
  // Any non-zero present counts; the other slots keep their defaults.
  given = {};
  given.slot[1] = {2, -7};
  EXPECT_EQ(Defaults(PresetId("cloudCallout"), &given), Row({-20833, -7}));
  // Only slot 1 is overwritten, so slot 0 is still absent and keeps -20833. The largest unsigned
  // flag value must count as present just as 1 and 2 do.
  given.slot[1] = {0xFFFFFFFFu, 123};
  EXPECT_EQ(Defaults(PresetId("cloudCallout"), &given), Row({-20833, 123}));
  // A value for a slot the preset does not use is written all the same.
  given = {};
  // Slot 4 is the fifth adjust, beyond the two values listed for arc, so 999 lands at index 4 and
  // the zeros between stay.
  given.slot[4] = {1, 999};
  EXPECT_EQ(Defaults(PresetId("arc"), &given), Row({16200000, 0, 0, 0, 999}));
  // A value that is not present is not read.
  given = {};
  given.slot[0] = {0, 777};
  EXPECT_EQ(Defaults(PresetId("octagon"), &given), Row({29289}));
  // Unknown ids merge with the fallback row.
  given = {};
  // The last slot with the lowest 32-bit value checks the end of the row and that the sign
  // survives conversion to double.
  given.slot[7] = {1, INT32_MIN};
  EXPECT_EQ(Defaults(188, &given), Row({25000, 0, 0, 0, 0, 0, 0, -2147483648.0}));
}

}  // namespace
