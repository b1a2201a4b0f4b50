// Default adjust values of the preset shapes, merged with the values a shape
// gives into the frame of the guide list.
#include "fut/geometry/preset_tables.h"
#include "oa12geometry.h"

FUT_EXPORT void Oa12GetPresetAdjustDefaults(uint32_t presetId, const Oa12PresetAdjusts* given,
                                            double frame[12]) {
  if (frame == nullptr) return;
  const uint32_t row =
      (presetId >= kOa12PresetFirst && presetId <= kOa12PresetLast) ? futgeom::kPresetAdjustRowOf[presetId] : 0;
  const int32_t* defaults = futgeom::kPresetAdjustRows[row];
  for (int k = 0; k < 8; ++k) {
    const bool present = given != nullptr && given->slot[k].present != 0;
    frame[4 + k] = static_cast<double>(present ? given->slot[k].value : defaults[k]);
  }
}
