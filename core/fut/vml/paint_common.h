// paint_common.h: what the pen, brush and image handlers share: the walk
// over a start tag's attributes by group and local name, and a saturating
// conversion of doubles read from attribute values.
#ifndef FUT_VML_PAINT_COMMON_H
#define FUT_VML_PAINT_COMMON_H

#include <cmath>
#include <cstdint>
#include <string_view>

#include "vml_attributes.h"
#include "vml_internal.h"

// The group that VMLWalkNamedAttributes reports for a relationship id (r:id with
// the relationships namespace registered or not).
constexpr uint32_t kVMLAttrRelationship = 0xFFFFFFFFu;

struct VMLNamedAttribute {
  uint32_t group;              // kVMLGroupVml, kVMLGroupOffice, kVMLAttrRelationship, other
  std::u16string_view name;    // local name
  const char16_t* value;
  uint32_t units;              // of the value, without the NUL
};

// Calls f(const VMLNamedAttribute&) for every attribute of the current
// start tag; 0 when the walk ended normally, 18 when the reader answered
// anything but "no more attributes".
template <class F>
uint16_t VMLWalkNamedAttributes(UTXMLREADER* reader, F&& f) {
  return VMLWalkEachAttribute(
      reader, [&](uint32_t group, const char16_t* name, const char16_t* value, uint32_t length) {
        VMLNamedAttribute a{group, std::u16string_view(name), value,
                            VMLTextLength(value, length ? length - 1 : 0)};
        if (a.name == u"id" && (group == kVMLGroupRelationships || group == 0))
          a.group = kVMLAttrRelationship;
        f(a);
        return true;
      });
}

// A double truncated toward zero into 64 bits; NaN gives 0, values beyond
// the range saturate.
inline int64_t VMLTruncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Reads an opacity scaled to 0..255: a double, divided by 65535 when an
// "f" follows it; values outside (0, 1] and values followed by "%" count
// as percent. Not truncated: the stroke takes it, the fill 255 minus it,
// each truncated and & 255.
double VMLReadOpacity(const VMLNamedAttribute& a);

// The four groups of five words 0, 0, 1, 0, 0 from byte 60 that every
// VML picture record carries.
void VMLSetPictureGroups(HostGraphicObject* g);

#endif
