// Table-driven trigonometry and square root.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "fut_base.h"

namespace {

struct AngleCase {
  int32_t angle;
  int16_t expected;
};

TEST(BaseTrig, CosineAndSine) {
  const AngleCase cosines[] = {{900, 0},     {1800, -10000}, {-900, 0},    {3599, 9998}, {0, 10000},
                               {-3599, 9998}, {9, 10000},    {2700, 0},    {1200, -5000}, {INT32_MIN, 1045}};
  for (const AngleCase& c : cosines) EXPECT_EQ(FUTcos(c.angle), c.expected) << "cos " << c.angle;
  const AngleCase sines[] = {{2700, -10000}, {450, 7071}, {0, 0}, {900, 10000}, {1800, 0}, {3600, 0},
                             {-900, -10000}, {2100, -5000}};
  for (const AngleCase& c : sines) EXPECT_EQ(FUTsin(c.angle), c.expected) << "sin " << c.angle;
}

// The cosine table is floor(cos(d) * 10000); checked entry by entry.
TEST(BaseTrig, CosineTableIsTheFloorOfTheCosine) {
  for (int d = 0; d <= 90; ++d) {
    long double exact = std::cos(static_cast<long double>(d) * 3.14159265358979323846264338L / 180.0L) * 10000.0L;
    int expected = d == 90 ? 0 : static_cast<int>(std::floor(exact + 1e-9L));
    EXPECT_EQ(FUTcos(d * 10), expected) << "degree " << d;
    EXPECT_EQ(FUTsin((90 - d) * 10), expected) << "degree " << d;
  }
}

TEST(BaseTrig, ArcTangent) {
  struct Case {
    int32_t y, x, expected;
  } cases[] = {
      {0, 5, 1},          {1000, 1000, 46}, {5, 0, 90},    {-5, 0, 270},       {0, 0, 90},
      {-1, -1, 226},      {1, -1000, 179},  {0, -5, 179},  {-1, 1000, 359},    {1000000, 1, 90},
      {57286, 1000, 89},  {57287, 1000, 89}, {1732, 1000, 60},
      {INT32_MIN, INT32_MIN, 226},  // magnitudes beyond int32 do not overflow
      {INT32_MAX, INT32_MIN, 134},
  };
  for (const Case& c : cases) EXPECT_EQ(FUTatan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
}

TEST(BaseTrig, ArcCosineAndArcSine) {
  struct Case {
    int32_t num, den;
    int16_t acos, asin;
  } cases[] = {
      {1, 1, 1, 89},       // an exact cosine value yields the next degree
      {1, 2, 61, 29},      {0, 1, 91, -1},  {0, 0, 91, -1},  // denominator 0 counts as 1
      {-1, -1, 181, 269},  // quadrant 3: ratio positive
      {-1, 1, 89, 181},    {1, -1, -91, 361},  // opposite signs: the search ends at 91
      {7071, 10000, 46, 44},
      {INT32_MIN, -1, 271, 179},      // quadrant 3; the product wraps to 0
      {134217728, -1, -91, 361},      // the product wraps to INT32_MIN; no trap on / -1
      {INT32_MAX, INT32_MAX, 91, -1},  // the product wraps to -10000
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FUTacos(c.num, c.den), c.acos) << "acos " << c.num << "/" << c.den;
    EXPECT_EQ(FUTasin(c.num, c.den), c.asin) << "asin " << c.num << "/" << c.den;
  }
}

TEST(BaseTrig, SquareRoot) {
  struct Case {
    double v, expected;
  } cases[] = {
      {1, 0.99991926},       // odd digit counts go through 31623
      {10000, 99.991926},    {100, 9.9991926}, {1e10, 99991.926}, {4294967295.0, 65490},
      {2, 1.41418056},       {25, 5.0},        {0.5, 0},          {0, 0},
      {-4, 0},               {1e300, 0}};
  for (const Case& c : cases) {
    double got = FUTsqrt(c.v);
    if (c.v == 1e300) {
      EXPECT_NEAR(got / std::sqrt(c.v), 1.0, 1e-2) << c.v;  // the table's coarseness
    } else {
      EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-6 + 1e-12) << c.v;
    }
  }
}

// The plain loop never ends on +infinity and stalls on NaN; both return.
TEST(BaseTrig, SquareRootOfInfinityAndNaNReturns) {
  EXPECT_EQ(FUTsqrt(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(FUTsqrt(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(FUTsqrt(-std::numeric_limits<double>::infinity()), 0.0);
}

TEST(BaseTrig, Pow10) {
  EXPECT_EQ(FUTPow10(0), 1.0);
  EXPECT_EQ(FUTPow10(3), 1000.0);
  EXPECT_EQ(FUTPow10(8), 1e8);
  EXPECT_EQ(FUTPow10(17), 1e17);
  EXPECT_DOUBLE_EQ(FUTPow10(-2), 0.01);
  EXPECT_EQ(FUTPow10(400), std::numeric_limits<double>::infinity());
  EXPECT_EQ(FUTPow10(-400), 0.0);
  EXPECT_EQ(FUTPow10(INT32_MAX), std::numeric_limits<double>::infinity());
  EXPECT_EQ(FUTPow10(INT32_MIN), 0.0);
}

}  // namespace
