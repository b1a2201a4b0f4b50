// The text rectangle of a preset shape: the preset's guides evaluated on the
// frame box, then turned by the text angle and placed on the frame.
#include <stdint.h>

#include "fut/geometry/int32_convert.h"
#include "fut/geometry/preset_edges.h"
#include "fut/geometry/preset_tables.h"
#include "fut/geometry/whole_text_rect.h"
#include "oa12geometry.h"

namespace {

using futgeom::TruncateToInt32;

void computeTextRect(uint32_t presetId, uint32_t textAngle, uint16_t wholeBox,
                     const Oa12PresetAdjusts* adjusts, int32_t rect[4]) {
  // The guides are built only for a preset whose text box is not the whole
  // frame (most shapes are rectangles, whose text box is).
  if (futgeom::TextBoxIsWholeFrame(presetId, wholeBox)) {
    futgeom::WholeFrameTextRect(textAngle, rect);
    return;
  }
  // Coordinates come from files: differences and halves in 64 bits.
  const int64_t L = rect[0], T = rect[1], R = rect[2], B = rect[3];
  const double w = static_cast<double>(R >= L ? R - L : L - R);
  const double h = static_cast<double>(B >= T ? B - T : T - B);

  const futgeom::PresetTextRect& row = futgeom::kPresetTextRects[presetId];
  double frame[12] = {0, h, 0, w, 0, 0, 0, 0, 0, 0, 0, 0};
  Oa12GetPresetAdjustDefaults(presetId, adjusts, frame);
  // In place where it can be (every preset so far), else through a list.
  const futgeom::PresetGuide* guides = &futgeom::kPresetGuides[row.firstGuide];
  double edges[4];
  if (!futgeom::PresetEdgesInPlace(guides, row.guideCount, row.edges, frame, edges))
    futgeom::PresetEdgesByGuideList(guides, row.guideCount, row.edges, frame, edges);
  const double el = edges[0], et = edges[1], er = edges[2], eb = edges[3];

  const int64_t hw = (R - L) / 2, hh = (B - T) / 2;
  int32_t out[4];
  switch (textAngle) {
    case 90: {
      const double x0 = static_cast<double>(L + hw + hh), y0 = static_cast<double>(T - hw + hh);
      out[0] = TruncateToInt32(x0 - eb);
      out[1] = TruncateToInt32(y0 + el);
      out[2] = TruncateToInt32(x0 - et);
      out[3] = TruncateToInt32(y0 + er);
      break;
    }
    case 180:
      out[0] = TruncateToInt32(static_cast<double>(R) - er);
      out[1] = TruncateToInt32(static_cast<double>(B) - eb);
      out[2] = TruncateToInt32(static_cast<double>(R) - el);
      out[3] = TruncateToInt32(static_cast<double>(B) - et);
      break;
    case 270: {
      const double x0 = static_cast<double>(L + hw - hh), y0 = static_cast<double>(T + hw + hh);
      out[0] = TruncateToInt32(x0 + et);
      out[1] = TruncateToInt32(y0 - er);
      out[2] = TruncateToInt32(x0 + eb);
      out[3] = TruncateToInt32(y0 - el);
      break;
    }
    default:
      out[0] = TruncateToInt32(static_cast<double>(L) + el);
      out[1] = TruncateToInt32(static_cast<double>(T) + et);
      out[2] = TruncateToInt32(static_cast<double>(L) + er);
      out[3] = TruncateToInt32(static_cast<double>(T) + eb);
      break;
  }
  for (int i = 0; i < 4; ++i) rect[i] = out[i];
}

}  // namespace

FUT_EXPORT void Oa12CalcPresetTextRect(uint32_t presetId, uint32_t textAngle, uint16_t wholeBox,
                                       uint32_t vertMode, const Oa12PresetAdjusts* adjusts,
                                       int32_t rect[4]) {
  (void)vertMode;
  if (rect == nullptr) return;
  // Nothing may cross the C interface: an allocation or length failure of
  // the guide engine leaves rect as it came in.
  try {
    computeTextRect(presetId, textAngle, wholeBox, adjusts, rect);
  } catch (...) {
  }
}
