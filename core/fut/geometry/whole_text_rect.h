// The text rectangle of a preset whose text box is the whole frame (most
// shapes: rectangles, and every id outside the presets), in integers. The
// guide evaluation gives the same values through doubles, which hold these
// whole numbers exactly; the text output calls this directly and so builds
// no adjust list for such a shape.
#ifndef FUT_GEOMETRY_WHOLE_TEXT_RECT_H
#define FUT_GEOMETRY_WHOLE_TEXT_RECT_H

#include <stdint.h>

#include "fut/geometry/preset_tables.h"

namespace futgeom {

// Whether the text box is the whole frame: asked for (wholeBox 1), an id
// outside the presets, or a preset whose row says so.
inline bool TextBoxIsWholeFrame(uint32_t presetId, uint16_t wholeBox) {
  return wholeBox == 1 || presetId < kOa12PresetFirst || presetId > kOa12PresetLast ||
         kPresetTextRects[presetId].wholeBox != 0;
}

// A sum that leaves 32 bits becomes INT32_MIN, as TruncateToInt32 makes it.
inline int32_t SaturateToInt32(int64_t v) {
  return v < INT32_MIN || v > INT32_MAX ? INT32_MIN : static_cast<int32_t>(v);
}

// The whole frame rect (left, top, right, bottom) turned by textAngle (90,
// 180 or 270; any other value leaves it unturned), in place. Differences and
// halves in 64 bits, as the guide path takes them.
inline void WholeFrameTextRect(uint32_t textAngle, int32_t rect[4]) {
  const int64_t L = rect[0], T = rect[1], R = rect[2], B = rect[3];
  const int64_t w = R >= L ? R - L : L - R;
  const int64_t h = B >= T ? B - T : T - B;
  switch (textAngle) {
    case 90: {
      const int64_t x0 = L + (R - L) / 2 + (B - T) / 2, y0 = T - (R - L) / 2 + (B - T) / 2;
      rect[0] = SaturateToInt32(x0 - h);
      rect[1] = SaturateToInt32(y0);
      rect[2] = SaturateToInt32(x0);
      rect[3] = SaturateToInt32(y0 + w);
      break;
    }
    case 180:
      rect[0] = SaturateToInt32(R - w);
      rect[1] = SaturateToInt32(B - h);
      break;
    case 270: {
      const int64_t x0 = L + (R - L) / 2 - (B - T) / 2, y0 = T + (R - L) / 2 + (B - T) / 2;
      rect[0] = SaturateToInt32(x0);
      rect[1] = SaturateToInt32(y0 - w);
      rect[2] = SaturateToInt32(x0 + h);
      rect[3] = SaturateToInt32(y0);
      break;
    }
    default:
      rect[2] = SaturateToInt32(L + w);
      rect[3] = SaturateToInt32(T + h);
      break;
  }
}

}  // namespace futgeom

#endif  // FUT_GEOMETRY_WHOLE_TEXT_RECT_H
