// chart_values.h: the val attribute of chart elements as the chart readers
// and writers take it (library-internal).
#ifndef ZAV_CHARTS_CHART_VALUES_H
#define ZAV_CHARTS_CHART_VALUES_H

#include <stdint.h>

#include "charts/chart_internal.h"

// The val attribute of the current start tag, or NULL.
const char16_t* Oa12ChartVal(UTXMLREADER* reader);
// val equals text exactly.
bool Oa12ChartValIs(UTXMLREADER* reader, const char* text);
// A boolean val: "0", "false", "off" false; absent or any other value true.
bool Oa12ChartBoolVal(UTXMLREADER* reader);
// val as an unsigned 32-bit number (wrapping as the reader converts).
bool Oa12ChartUVal(UTXMLREADER* reader, uint32_t* out);
// val as a double (a non-empty value that parses).
bool Oa12ChartDVal(UTXMLREADER* reader, double* out);
// A double to 32 bits: truncated toward zero, saturating at the limits; NaN
// gives 0.
int32_t Oa12SaturateI32(double value);
inline int32_t Oa12SaturateI32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

#endif
