// Preset text rectangles over random preset ids, boxes, adjust values, text
// angles and whole-box flags: no crash, no undefined behaviour, and the
// invariants that hold for every input; the preset's edges computed in place
// are bit for bit those of the guide list.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fut/geometry/preset_edges.h"
#include "fut/geometry/preset_tables.h"
#include "oa12geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Mostly ids around the preset range, sometimes any 32-bit value.
  const uint32_t id = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 190)
                                       : in.ConsumeIntegral<uint32_t>();
  static const uint32_t kAngles[] = {0, 90, 180, 270};
  const uint32_t angle = in.ConsumeBool() ? kAngles[in.ConsumeIntegralInRange<int>(0, 3)]
                                          : in.ConsumeIntegral<uint32_t>();
  const uint16_t wholeBox = in.ConsumeIntegral<uint16_t>();
  int32_t rect[4];
  for (int32_t& v : rect) {
    v = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-20000000, 20000000)
                         : in.ConsumeIntegral<int32_t>();
  }
  Oa12PresetAdjusts adjusts;
  for (Oa12PresetAdjust& s : adjusts.slot) {
    s.present = in.ConsumeIntegral<uint8_t>() & 3;
    s.value = in.ConsumeIntegral<int32_t>();
  }
  const int32_t box[4] = {rect[0], rect[1], rect[2], rect[3]};
  Oa12CalcPresetTextRect(id, angle, wholeBox, 2, &adjusts, rect);
  // A box of zero size gives its corner for every preset and angle.
  if (box[0] == box[2] && box[1] == box[3]) {
    for (int i = 0; i < 4; ++i) {
      if (rect[i] != box[i & 1]) abort();
    }
  }
  // The in-place edges against the list's, for the box as the rectangle
  // code measures it.
  if (id >= kOa12PresetFirst && id <= kOa12PresetLast && !futgeom::kPresetTextRects[id].wholeBox) {
    const futgeom::PresetTextRect& row = futgeom::kPresetTextRects[id];
    const int64_t w = static_cast<int64_t>(box[2]) - box[0], h = static_cast<int64_t>(box[3]) - box[1];
    double frame[12] = {0, static_cast<double>(h < 0 ? -h : h), 0, static_cast<double>(w < 0 ? -w : w)};
    Oa12GetPresetAdjustDefaults(id, &adjusts, frame);
    const futgeom::PresetGuide* guides = &futgeom::kPresetGuides[row.firstGuide];
    double quick[4], listed[4];
    if (futgeom::PresetEdgesInPlace(guides, row.guideCount, row.edges, frame, quick)) {
      futgeom::PresetEdgesByGuideList(guides, row.guideCount, row.edges, frame, listed);
      if (memcmp(quick, listed, sizeof quick) != 0) abort();
    }
  }
  return 0;
}
