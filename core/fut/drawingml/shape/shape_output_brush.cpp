// Brushes: solid, pattern, gradient and picture fills, and the fill output.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "drawingml/shape/shape_output_paint.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

// A whole scheme value, bit and index together, so that it compares equal to a gradient stop's
// colour value that stands for the fill's own colour.
const uint32_t kPlaceholderColor = kOa12SchemeBit + kOa12SchemePhClr;

// A missing block leaves the brush as the caller reset it, and a preset without bitmap rows falls
// back to a solid brush in the foreground colour. Otherwise the 8 x 8 bitmap is defined first,
// because the host answers the id the brush refers to.
void PatternBrush(Oa12Brush* brush, const Oa12Fill* fill, Oa12State* state,
                  const HostFunctionTable* table) {
  const auto* p = static_cast<const Oa12PatternBlock*>(fill->block);
  if (!p) return;
  const uint32_t fg = Oa12ShapeColor(&p->foreground, state);
  const uint8_t* rows = p->preset ? Oa12PatternRows(p->preset) : nullptr;
  if (!rows) {
    brush->style = kOa12BrushSolid;
    brush->color = fg;
    return;
  }
  HostPatternBitmap bitmap = {};
  bitmap.one = 1;
  bitmap.width = 8;
  bitmap.height = 8;
  bitmap.two = 2;
  bitmap.one2 = 1;
  bitmap.one3 = 1;
  for (int i = 0; i < 8; ++i) bitmap.rows[i] = rows[i];
  FUT_HOST_CALL(table, HostDefineBrush, 1, sizeof bitmap, 1, &bitmap, &brush->hostId);
  brush->style = kOa12BrushPattern;
  brush->color = fg;
  const uint32_t bg = Oa12ShapeColor(&p->background, state);
  // The brush itself carries only the foreground, so both colours go out as attributes of their
  // own, ahead of the brush attribute that Oa12OutputFill puts last.
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrPatternFg, 4, &fg);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrPatternBg, 4, &bg);
}

// The host gets the gradient record, then one call per stop, then the closing call, in that order.
// The style is set last, so a gradient without stops stays kOa12BrushNone.
void GradientBrush(Oa12Brush* brush, const Oa12Fill* fill, Oa12State* state,
                   const HostFunctionTable* table) {
  const auto* g = static_cast<const Oa12GradientBlock*>(fill->block);
  if (!g || !g->stops.block || g->stops.count < 1) return;
  HostGradient record = {};
  const bool backwards = g->path == kOa12GradPathCircle || g->path == kOa12GradPathRect;
  if (backwards) {
    record.type = g->path == kOa12GradPathCircle ? 1 : 2;
    // Thousandths of a percent rounded to whole percent: 50000 gives 50 and 33500 gives 34. The
    // sum is made in 64 bits so that adding 500 cannot overflow.
    record.focusX = static_cast<uint32_t>((static_cast<int64_t>(g->fillToRect[0]) + 500) / 1000);
    record.focusY = static_cast<uint32_t>((static_cast<int64_t>(g->fillToRect[1]) + 500) / 1000);
  }
  // The angle comes in 60000ths of a degree and is turned by half a circle: 5400000 is 90 degrees
  // and goes out as 270.
  record.angle = static_cast<uint32_t>(g->angle / 60000 + 180);
  FUT_HOST_CALL(table, HostPutGradient, 178, &record, &brush->hostId);
  const int32_t n = g->stops.count;
  for (int32_t k = 0; k < n; ++k) {
    // Circle and rect paths are walked from the last stop with mirrored positions, so ascending
    // stops still go out ascending: 0, 30000, 100000 become 0, 70, 100.
    const Oa12GradientStop* stop = OA12_LIST_AT(&g->stops, Oa12GradientStop, backwards ? n - 1 - k : k);
    int32_t position = stop->position / 1000;
    if (backwards) position = 100 - position;
    // Works on a copy: the stored stop keeps its placeholder, and only the value is replaced, so
    // the stop's own modifiers still apply to the fill's colour.
    Oa12Color c = stop->color;
    if (c.value == kPlaceholderColor) c.value = fill->color.value;
    FUT_HOST_CALL(table, HostSetExtAttribute, 179, static_cast<uint32_t>(position),
                  Oa12ShapeColor(&c, state), 0);
  }
  FUT_HOST_CALL(table, HostSetExtAttribute, 180, 0, 0, 0);
  brush->style = kOa12BrushGradient;
}

// Draws the picture as an object of its own and lets the brush name it by id. The size comes from
// state->currentShape, so without a current shape there is no brush.
void PictureBrush(Oa12Brush* brush, const Oa12Fill* fill, Oa12State* state,
                  const HostFunctionTable* table) {
  const auto* picture = static_cast<const Oa12PictureBlock*>(fill->block);
  const Oa12Shape* shape = state->currentShape;
  if (!picture || !shape) return;
  const bool linked = picture->linkLength > 0 && (picture->linkTarget || picture->linkTargetView);
  if (picture->imageLength == 0 && !linked) return;
  int32_t cx = shape->xfrm.cx, cy = shape->xfrm.cy;
  if (!shape->twips) {
    cx = Oa12EmuToTwips(cx);
    cy = Oa12EmuToTwips(cy);
  }
  Oa12PictureSize size;
  Oa12PictureSizes(picture, cx, cy, &size);
  const bool tiled = (picture->flags & kOa12PicTile) != 0;
  HostPictureTiling tiling = {};
  tiling.mode = tiled ? 3 : 48;
  tiling.width = tiled ? 0 : size.fullWidth;
  tiling.height = tiled ? 0 : size.fullHeight;
  tiling.tileX = picture->tileX;
  tiling.tileY = picture->tileY;
  const uint32_t reference = Oa12PictureReference(picture, state, table);
  HostGraphicObject object;
  Oa12PictureObject(size, tiled, 24, reference, &object);
  Oa12PictureEffects(picture, false, (fill->flags & kOa12FillHasColor) ? &fill->color : nullptr,
                     state, table);
  // Kept in a local so that begin, end and brush->hostId name the same object; Oa12CompleteObject
  // is called only after the last use.
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjDrawing, id, nullptr);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrPictureTiling, sizeof tiling, &tiling);
  FUT_HOST_CALL(table, HostPutGraphicObject, &object);
  FUT_HOST_CALL(table, HostEndObject, kOa12ObjDrawing, id);
  brush->style = kOa12BrushPicture;
  brush->hostId = id;
  Oa12CompleteObject(state);
}

// Turns opacity into its opposite on a byte scale: alpha 100000 gives 0, 0 gives 255, and 50000 is
// cut to 127 and gives 128.
uint32_t Transparency(int32_t alpha) {
  return 255u - static_cast<uint32_t>(static_cast<int64_t>(alpha * 255.0 / 100000.0));
}

}  // namespace

Oa12Brush* Oa12SetupFillBrush(Oa12Brush* brush, const Oa12Fill* fill, Oa12State* state,
                              const HostFunctionTable* table) {
  // Reset first, because the helpers below return early on missing data and rely on these values
  // being in place.
  brush->style = kOa12BrushNone;
  brush->color = 0;
  brush->hostId = 0;
  brush->transparency = 0;
  switch (fill->kind) {
    case kOa12FillSolid:
      brush->style = kOa12BrushSolid;
      brush->color = Oa12ShapeColor(&fill->color, state);
      break;
    case kOa12FillPattern:
      PatternBrush(brush, fill, state, table);
      break;
    case kOa12FillGradient:
      GradientBrush(brush, fill, state, table);
      break;
    case kOa12FillPicture:
      PictureBrush(brush, fill, state, table);
      break;
    default:
      break;
  }
  if (fill->color.flags & kOa12ColorAlpha) brush->transparency = Transparency(fill->color.alpha);
  if (fill->kind == kOa12FillPicture && fill->block) {
    const auto* picture = static_cast<const Oa12PictureBlock*>(fill->block);
    // The picture's own amount scales the fill's alpha, which counts as 100000 when not given, and
    // replaces the transparency set above. Alpha 50000 with amount 40000 makes 20000, hence 255 -
    // 51 = 204.
    if (picture->flags & kOa12PicAlphaAmount) {
      const int32_t a = (fill->color.flags & kOa12ColorAlpha) ? fill->color.alpha : 100000;
      const auto scaled = static_cast<int32_t>(static_cast<int64_t>(
          static_cast<double>(a) * picture->alphaAmount / 100000.0));
      brush->transparency = Transparency(scaled);
    }
  }
  return brush;
}

// The brush is sent for a shape without a fill too, as kOa12BrushNone.
void Oa12OutputFill(const Oa12Fill* fill, Oa12State* state, const HostFunctionTable* table) {
  Oa12Brush brush;
  Oa12SetupFillBrush(&brush, fill, state, table);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrBrush, sizeof brush, &brush);
}
