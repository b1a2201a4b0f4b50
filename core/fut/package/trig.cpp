// Integer trigonometry in whole degrees and a coarse square root, computed
// from small constant tables instead of the floating-point library.
#include <cmath>

#include "fut_base.h"

namespace {

// floor(cos(d degrees) * 10000) for d = 0 to 90.
constexpr int16_t kCos[91] = {
    10000, 9998, 9993, 9986, 9975, 9961, 9945, 9925, 9902, 9876, 9848, 9816, 9781, 9743, 9702, 9659,
    9612,  9563, 9510, 9455, 9396, 9335, 9271, 9205, 9135, 9063, 8987, 8910, 8829, 8746, 8660, 8571,
    8480,  8386, 8290, 8191, 8090, 7986, 7880, 7771, 7660, 7547, 7431, 7313, 7193, 7071, 6946, 6819,
    6691,  6560, 6427, 6293, 6156, 6018, 5877, 5735, 5591, 5446, 5299, 5150, 5000, 4848, 4694, 4539,
    4383,  4226, 4067, 3907, 3746, 3583, 3420, 3255, 3090, 2923, 2756, 2588, 2419, 2249, 2079, 1908,
    1736,  1564, 1391, 1218, 1045, 871,  697,  523,  348,  174,  0};

// tan(d degrees) * 1000 for d = 0 to 89, as fixed for this library: neither
// rounded nor truncated throughout, so it is kept verbatim, not generated.
constexpr uint16_t kTan[90] = {
    0,    17,   35,   52,   70,   87,   105,  123,  141,  158,  176,   194,   212,   231,   249,
    268,  287,  306,  325,  344,  364,  384,  404,  424,  445,  466,   488,   509,   532,   554,
    577,  601,  625,  649,  674,  700,  726,  753,  781,  810,  839,   869,   900,   932,   966,
    1000, 1035, 1072, 1110, 1150, 1192, 1235, 1280, 1327, 1376, 1428,  1482,  1540,  1600,  1664,
    1732, 1804, 1881, 1962, 2050, 2144, 2246, 2356, 2475, 2605, 2747,  2904,  3078,  3271,  3487,
    3732, 4011, 4331, 4705, 5144, 5671, 6314, 7115, 8144, 9514, 11430, 14300, 19081, 28635, 57286};

// sqrt(500 k) * 100 for k = 0 to 20.
constexpr uint32_t kRoot[21] = {0,    2236, 3162, 3873, 4472, 5000, 5477, 5916, 6324, 6708, 7071,
                                7416, 7746, 8062, 8367, 8660, 8944, 9220, 9487, 9747, 10000};

// Whole degrees 0 to 359 of an angle in tenths of a degree.
int32_t Degrees(int32_t angle) {
  int32_t d = (angle / 10) % 360;
  return d < 0 ? d + 360 : d;
}

uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// First degree 0 to 90 whose cosine entry is below r; 91 when none is.
int32_t ArcIndex(int32_t numerator, int32_t denominator) {
  // numerator * 10000 / denominator in 32-bit arithmetic that wraps; the one
  // quotient that overflows (INT32_MIN / -1) wraps to itself.
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(numerator) * 10000u);
  int32_t r = (denominator == -1) ? static_cast<int32_t>(0u - static_cast<uint32_t>(product))
                                  : product / denominator;
  int32_t a = 0;
  while (a <= 90 && kCos[a] >= r) ++a;
  return a;
}

int32_t Quadrant(int32_t numerator, int32_t denominator) {
  if (denominator >= 1) return numerator >= 0 ? 1 : 2;
  return numerator < 0 ? 3 : 4;
}

}  // namespace

extern "C" {

int16_t FUTcos(int32_t angle) {
  int32_t d = Degrees(angle);
  if (d <= 90) return kCos[d];
  if (d <= 180) return static_cast<int16_t>(-kCos[180 - d]);
  if (d <= 270) return static_cast<int16_t>(-kCos[d - 180]);
  return kCos[360 - d];
}

int16_t FUTsin(int32_t angle) {
  int32_t d = Degrees(angle);
  if (d <= 90) return kCos[90 - d];
  if (d <= 180) return kCos[d - 90];
  if (d <= 270) return static_cast<int16_t>(-kCos[270 - d]);
  return static_cast<int16_t>(-kCos[d - 270]);
}

int32_t FUTatan2(int32_t y, int32_t x) {
  uint32_t ay = Magnitude(y), ax = Magnitude(x);
  if (ay <= ax) {
    while (ax > 1000) {
      ax /= 10;
      ay /= 10;
    }
  } else {
    while (ay > 1000) {
      ax /= 10;
      ay /= 10;
    }
  }
  int32_t a = 90;
  if (ax != 0) {
    uint32_t r = ay * 1000u / ax;  // ay <= 1000 here, so no overflow
    for (int32_t i = 0; i < 90; ++i) {
      if (kTan[i] > r) {
        a = i;
        break;
      }
    }
  }
  if (y >= 0) return x >= 0 ? a : 180 - a;
  return x < 0 ? 180 + a : 360 - a;
}

int16_t FUTacos(int32_t numerator, int32_t denominator) {
  if (denominator == 0) denominator = 1;
  int32_t a = ArcIndex(numerator, denominator);
  switch (Quadrant(numerator, denominator)) {
    case 1: return static_cast<int16_t>(a);
    case 2: return static_cast<int16_t>(180 - a);
    case 3: return static_cast<int16_t>(180 + a);
    default: return static_cast<int16_t>(-a);
  }
}

int16_t FUTasin(int32_t numerator, int32_t denominator) {
  if (denominator == 0) denominator = 1;
  int32_t a = ArcIndex(numerator, denominator);
  switch (Quadrant(numerator, denominator)) {
    case 1: return static_cast<int16_t>(90 - a);
    case 2: return static_cast<int16_t>(90 + a);
    case 3: return static_cast<int16_t>(270 - a);
    default: return static_cast<int16_t>(270 + a);
  }
}

double FUTPow10(int32_t e) {
  uint32_t n = Magnitude(e);
  double v = 1.0;
  // Stop early once the value is infinite: further factors change nothing.
  for (uint32_t g = n / 8; g > 0 && !std::isinf(v); --g)
    for (int i = 0; i < 8; ++i) v *= 10.0;
  for (uint32_t r = n % 8; r > 0; --r) v *= 10.0;
  return e < 0 ? 1.0 / v : v;
}

double FUTsqrt(double v) {
  // +infinity and NaN never come below the limit; they are their own root.
  if (std::isnan(v) || v == HUGE_VAL) return v;
  if (!(v >= 1.0)) return 0.0;  // below 1, negative included
  int32_t k = 0;
  while (v > 4294967295.0) {
    v /= 100.0;
    ++k;
  }
  uint32_t n = static_cast<uint32_t>(v);
  int32_t digits = 0;
  for (uint32_t t = n; t != 0; t /= 10) ++digits;
  // n brought to four digits, exactly: trunc(n * 10^(4 - digits)).
  uint32_t m = n;
  for (int32_t i = digits; i < 4; ++i) m *= 10u;
  for (int32_t i = digits; i > 4; --i) m /= 10u;
  uint32_t j = m / 500u;
  uint32_t s = kRoot[j] + (m % 500u) * (kRoot[j + 1] - kRoot[j]) / 500u;
  double f = (digits % 2 != 0) ? FUTPow10((digits - 1) / 2 - 8) * 31623.0 : FUTPow10(digits / 2 - 4);
  return FUTPow10(k) * s * f;
}

}  // extern "C"
