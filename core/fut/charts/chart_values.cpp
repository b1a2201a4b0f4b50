// The val attribute of chart elements, read as text, boolean, number or
// double, and the saturating conversion of doubles to 32 bits.

#include <math.h>

#include "charts/chart_values.h"

namespace {

const UTXMLMAPENTRY kBooleans[] = {{0, "0"}, {1, "1"}, {0, "false"}, {0, "off"}, {1, "on"}, {1, "true"}};

}  // namespace

const char16_t* Oa12ChartVal(UTXMLREADER* reader) {
  const char16_t* v = nullptr;
  if (UTXMLGetAttribute(reader, kOa12GroupChart, "val", &v, nullptr) != 0) return nullptr;
  return v;
}

bool Oa12ChartValIs(UTXMLREADER* reader, const char* text) {
  const char16_t* v = Oa12ChartVal(reader);
  if (!v) return false;
  // The loop stops at text's terminator and the return then asks that val ends there too, so
  // "edges" does not equal "edge". A shorter val fails on its own zero.
  for (; *text; ++text, ++v)
    if (*v != static_cast<unsigned char>(*text)) return false;
  return *v == 0;
}

bool Oa12ChartBoolVal(UTXMLREADER* reader) {
  const char16_t* v = Oa12ChartVal(reader);
  uint64_t id = 1;
  // A failed lookup sets id to 1 again, so the result does not depend on what the lookup left in
  // it.
  if (v && UTXMLFindStringInMap(v, kBooleans, 6, &id) != 0) id = 1;
  return id != 0;
}

bool Oa12ChartUVal(UTXMLREADER* reader, uint32_t* out) {
  const char16_t* v = Oa12ChartVal(reader);
  return v && UTXMLGetDecDWord(v, out, nullptr) == 0;
}

bool Oa12ChartDVal(UTXMLREADER* reader, double* out) {
  const char16_t* v = Oa12ChartVal(reader);
  return v && *v && UTXMLGetDouble(v, out, nullptr) == 0;
}

int32_t Oa12SaturateI32(double value) {
  // NaN fails both limit tests and would reach the cast, which is undefined for values outside
  // int32_t. 3e9 gives 2147483647, -2.7 gives -2.
  if (isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}
