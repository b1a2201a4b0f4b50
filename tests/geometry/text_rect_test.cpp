// Preset text rectangles: the published examples at the four text angles,
// the invariants over every id, and the integer conversion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "fut/geometry/int32_convert.h"
#include "oa12geometry.h"

namespace {

using Rect = std::array<int32_t, 4>;

// An unknown name is recorded as a non-fatal failure and the test goes on with id 0, which takes
// the turned-box path checked further down, so a misspelt name in a table shows up under its own
// message.
uint32_t PresetId(const char* name) {
  for (const UTXMLMAPENTRY& row : PresetShapeTypeMap) {
    if (std::strcmp(row.name, name) == 0) return static_cast<uint32_t>(row.id);
  }
  ADD_FAILURE() << "no preset " << name;
  return 0;
}

// The box comes in by value because Oa12CalcPresetTextRect reads it and writes the result through
// the same four integers; the caller's constant stays usable for comparison. Without adjusts an
// all-zero set is passed, so no slot is marked present and the preset's defaults apply. The null
// pointer itself is tried separately in NullArgumentsAreHarmless.
Rect TextRect(uint32_t id, uint32_t angle, Rect box, uint16_t wholeBox = 0,
              const Oa12PresetAdjusts* adjusts = nullptr) {
  Oa12PresetAdjusts none = {};
  Oa12CalcPresetTextRect(id, angle, wholeBox, 2, adjusts ? adjusts : &none, box.data());
  return box;
}

// The box turned as the text angle turns it, for the whole-box cases.
Rect TurnedBox(uint32_t angle, Rect r) {
  // The subtractions are done in 64 bits because R - L can reach 4294967295, which no 32-bit
  // signed value holds.
  const int64_t L = r[0], T = r[1], R = r[2], B = r[3];
  // The sizes are absolute but the halves below keep their sign, which matters for reversed boxes.
  // {500, 500, 100, 100} has w = 400 and hw = -200, and at angle 0 it gives {500, 500, 900, 900}:
  // the size is laid out from the first corner and the edges are not swapped.
  const int64_t w = R >= L ? R - L : L - R, h = B >= T ? B - T : T - B;
  const int64_t hw = (R - L) / 2, hh = (B - T) / 2;
  switch (angle) {
    case 90: {
      // The width and height change places around the box's centre (L + hw, T + hh). For {1000,
      // 2000, 5000, 4000}, x0 = 1000 + 2000 + 1000 = 4000 and y0 = 2000 - 2000 + 1000 = 1000,
      // giving {2000, 1000, 4000, 5000}.
      const int64_t x0 = L + hw + hh, y0 = T - hw + hh;
      return {int32_t(x0 - h), int32_t(y0), int32_t(x0), int32_t(y0 + w)};
    }
    case 180:
      return {int32_t(R - w), int32_t(B - h), int32_t(R), int32_t(B)};
    case 270: {
      const int64_t x0 = L + hw - hh, y0 = T + hw + hh;
      return {int32_t(x0), int32_t(y0 - w), int32_t(x0 + h), int32_t(y0)};
    }
    default:
      return {int32_t(L), int32_t(T), int32_t(L + w), int32_t(T + h)};
  }
}

TEST(GeometryTextRect, PublishedExamples) {
  const struct {
    const char* preset;
    // An angle that is no quarter turn is treated as 0: the 45 row for "can" expects the same
    // rectangle as its 0 row.
    uint32_t angle;
    Rect box;
    // The insets turn with the text. "can" at 0 lies 125 below the top and 62.5 above the bottom.
    // At 90 the turned box is {350, -50, 850, 950}; the 125 now comes off the right (725) and the
    // 62.5 goes onto the left (412.5, cut to 412).
    Rect expected;
  } cases[] = {
      {"rect", 0, {1000, 2000, 5000, 4000}, {1000, 2000, 5000, 4000}},
      {"rect", 180, {1000, 2000, 5000, 4000}, {1000, 2000, 5000, 4000}},
      {"rect", 90, {1000, 2000, 5000, 4000}, {2000, 1000, 4000, 5000}},
      {"rect", 270, {1000, 2000, 5000, 4000}, {2000, 1000, 4000, 5000}},
      {"flowChartDocument", 0, {1000, 2000, 5000, 4000}, {1000, 2000, 5000, 3603}},
      {"flowChartDocument", 90, {1000, 2000, 5000, 4000}, {2396, 1000, 4000, 5000}},
      {"flowChartDocument", 180, {1000, 2000, 5000, 4000}, {1000, 2396, 5000, 4000}},
      {"flowChartDocument", 270, {1000, 2000, 5000, 4000}, {2000, 1000, 3603, 5000}},
      {"can", 0, {100, 200, 1100, 700}, {100, 325, 1100, 637}},
      {"can", 90, {100, 200, 1100, 700}, {412, -50, 725, 950}},
      {"can", 180, {100, 200, 1100, 700}, {100, 262, 1100, 575}},
      {"can", 270, {100, 200, 1100, 700}, {475, -50, 787, 950}},
      {"can", 45, {100, 200, 1100, 700}, {100, 325, 1100, 637}},
      {"can", 90, {100, 200, 1101, 701}, {411, -50, 724, 951}},
      {"octagon", 0, {0, 0, 1000, 500}, {73, 73, 926, 426}},
      {"ellipse", 0, {0, 0, 1000, 500}, {146, 73, 853, 426}},
      {"star5", 0, {0, 0, 1000, 500}, {309, 190, 690, 381}},
      {"leftRightArrowCallout", 0, {0, 0, 1000, 500}, {259, 0, 740, 500}},
      {"upDownArrowCallout", 0, {0, 0, 1000, 500}, {0, 129, 1000, 370}},
      // Negative sums truncate toward zero: -50 + w/4 = -49.5 gives -49, -50 + 1.5 gives -48.
      {"flowChartMerge", 0, {-50, 0, -48, 10}, {-49, 0, -48, 5}},
      // The 64-bit halves: hw = 2147483647 and y0 + w lies past the range.
      {"rect", 90, {INT32_MIN, 0, INT32_MAX, 10}, {-6, -2147483642, 4, INT32_MIN}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextRect(PresetId(c.preset), c.angle, c.box), c.expected) << c.preset << " " << c.angle;
  }
}

TEST(GeometryTextRect, WholeBoxFlagAndUnknownIdsGiveTheTurnedBox) {
  // An even-sized box, one with an odd height (1001, so its half is truncated) and one reversed on
  // both axes.
  const Rect boxes[] = {{100, 200, 1100, 700}, {-300, 50, 20, 1051}, {500, 500, 100, 100}};
  for (const Rect& box : boxes) {
    for (uint32_t angle : {0u, 90u, 180u, 270u}) {
      for (uint32_t id = 0; id <= 188; ++id) {
        EXPECT_EQ(TextRect(id, angle, box, 1), TurnedBox(angle, box)) << id << " " << angle;
      }
      // The ids with the top bit set are negative when read as signed, so an upper bound checked
      // on a signed value would let them through to a table lookup.
      for (uint32_t id : {0u, 188u, 0x80000001u, 0x80000002u, 0xFFFFFFFFu}) {
        EXPECT_EQ(TextRect(id, angle, box), TurnedBox(angle, box)) << id << " " << angle;
      }
    }
  }
  // wholeBox values other than 1 take the preset's rectangle.
  const Rect box = {100, 200, 1100, 700};
  EXPECT_EQ(TextRect(PresetId("can"), 0, box, 2), TextRect(PresetId("can"), 0, box, 0));
  // Guards the comparison above, which would also hold if both calls had returned the whole box.
  EXPECT_NE(TextRect(PresetId("can"), 0, box, 2), box);
}

// Whole-box rectangles whose turned edges fall outside 32 bits take
// INT32_MIN there, as a preset's computed edges do; INT32_MIN itself is an
// edge that stays.
TEST(GeometryTextRect, WholeBoxEdgesOutsideTheRangeGiveTheMinimum) {
  const Rect reversed = {INT32_MAX, 0, INT32_MIN, 10};
  const Rect wide = {INT32_MIN, -5, INT32_MAX, INT32_MAX};
  // The results are written out because TurnedBox narrows with plain casts and cannot produce the
  // INT32_MIN substitute. For reversed at 0 the right edge is 2147483647 + 4294967295, out of
  // range. For wide at 180 the left edge is 2147483647 - 4294967295, exactly INT32_MIN and a true
  // edge.
  const struct {
    Rect box;
    uint32_t angle;
    Rect expected;
  } cases[] = {
      {reversed, 0, {INT32_MAX, 0, INT32_MIN, 10}},
      {reversed, 90, {-5, INT32_MIN, 5, INT32_MIN}},
      {reversed, 180, {INT32_MIN, 0, INT32_MIN, 10}},
      {reversed, 270, {-5, INT32_MIN, 5, -2147483642}},
      {wide, 0, {INT32_MIN, -5, INT32_MAX, INT32_MAX}},
      {wide, 90, {-1073741827, -1073741826, 1073741825, INT32_MIN}},
      {wide, 180, {INT32_MIN, -5, INT32_MAX, INT32_MAX}},
      {wide, 270, {-1073741827, -1073741827, 1073741825, INT32_MIN}},
  };
  for (const auto& c : cases) {
    // A preset whose text fills its box and ids without a preset must agree with the flag set on
    // "can", checked below.
    for (uint32_t id : {PresetId("rect"), 0u, 0xFFFFFFFFu}) {
      EXPECT_EQ(TextRect(id, c.angle, c.box, 0), c.expected) << id << " " << c.angle;
    }
    EXPECT_EQ(TextRect(PresetId("can"), c.angle, c.box, 1), c.expected) << c.angle;
  }
}

// With no width or height every edge must fall on the corner, for each id and quarter turn; an
// edge spoiled by a division by the zero size would not equal it.
TEST(GeometryTextRect, ZeroBoxGivesItsCorner) {
  const Rect box = {100, 200, 100, 200};
  for (uint32_t id = 0; id <= 188; ++id) {
    for (uint32_t angle : {0u, 90u, 180u, 270u}) {
      EXPECT_EQ(TextRect(id, angle, box), box) << id << " " << angle;
    }
  }
}

TEST(GeometryTextRect, PentagonIgnoresAdjustValues) {
  const Rect box = {0, 0, 1000, 500};
  const Rect plain = TextRect(PresetId("pentagon"), 0, box);
  Oa12PresetAdjusts given = {};
  // Each slot is marked present and given a value, so an equal result means the values were not
  // used rather than not supplied.
  for (auto& s : given.slot) s = {1, 77777};
  EXPECT_EQ(TextRect(PresetId("pentagon"), 0, box, 0, &given), plain);
  // Where a preset reads its adjust values they change the rectangle.
  EXPECT_NE(TextRect(PresetId("can"), 0, box, 0, &given), TextRect(PresetId("can"), 0, box));
}

TEST(GeometryTextRect, NullArgumentsAreHarmless) {
  // With no rectangle there is nothing to compare; the call only has to return.
  Oa12CalcPresetTextRect(PresetId("can"), 0, 0, 2, nullptr, nullptr);
  Rect box = {100, 200, 1100, 700};
  Oa12CalcPresetTextRect(PresetId("can"), 0, 0, 2, nullptr, box.data());
  EXPECT_EQ(box, (Rect{100, 325, 1100, 637}));
}

TEST(GeometryTextRect, Int32ConversionTruncatesOrGivesTheMinimum) {
  const struct {
    // The range applies after truncation: 2147483647.9 still fits, 2147483648.0 does not.
    // INT32_MIN is therefore both a real result (-2147483648.9) and the answer for out-of-range
    // values, infinities and NaN.
    double in;
    int32_t out;
  } cases[] = {
      {-49.5, -49},
      {49.9, 49},
      {-0.0, 0},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1e300, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(futgeom::TruncateToInt32(c.in), c.out) << c.in;
}

}  // namespace
