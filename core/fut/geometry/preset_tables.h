// The constant preset data of the shape geometry: default adjust rows, text
// rectangle rows and guide lists, generated from the preset shape
// definitions by gen/gen_presets.py into preset_tables_gen.cpp.
#ifndef FUT_GEOMETRY_PRESET_TABLES_H
#define FUT_GEOMETRY_PRESET_TABLES_H

#include <stdint.h>

#include "oa12adjust.h"

namespace futgeom {

// One shape guide of a preset: its name and formula text.
struct PresetGuide {
  const char* name;
  const char* formula;
};

// The text rectangle of one preset: whether it is the whole box, the slice
// of kPresetGuides that builds it, and its left, top, right, bottom names.
struct PresetTextRect {
  uint8_t wholeBox;
  uint16_t firstGuide;
  uint16_t guideCount;
  const char* edges[4];
};

// Default adj1..adj8 rows; row 0 is the fallback (25000, then zeros).
extern const int32_t kPresetAdjustRows[][8];
// Row of kPresetAdjustRows for each preset id 0..187 (0: fallback).
extern const uint8_t kPresetAdjustRowOf[kOa12PresetCount + 1];
// Every guide list, presets in id order.
extern const PresetGuide kPresetGuides[];
// By preset id 0..187; row 0 (the whole box) serves ids outside 1..187.
extern const PresetTextRect kPresetTextRects[kOa12PresetCount + 1];

}  // namespace futgeom

#endif  // FUT_GEOMETRY_PRESET_TABLES_H
