// The conversion of a computed coordinate to a 32-bit integer.
#ifndef FUT_GEOMETRY_INT32_CONVERT_H
#define FUT_GEOMETRY_INT32_CONVERT_H

#include <stdint.h>

namespace futgeom {

// Truncates toward zero; a value outside the signed 32-bit range, or NaN,
// becomes INT32_MIN (what the processor's conversion gives for them).
inline int32_t TruncateToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace futgeom

#endif  // FUT_GEOMETRY_INT32_CONVERT_H
