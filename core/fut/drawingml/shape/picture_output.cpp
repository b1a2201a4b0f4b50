// What pictures and picture brushes share at output: colours, the data
// reference, sizes and crops, image effects.

#include "drawingml/shape/shape_output_paint.h"

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The full size along one axis: frame * 100000 / (100000 - a - b), unless
// the divisor is 0.
int64_t Enlarged(int32_t frame, int32_t a, int32_t b) {
  // Crops are in 1/100000 of the full size. A frame of 1000 with 25000 cut from both sides leaves
  // a divisor of 50000 and gives 2000.
  const int64_t divisor = INT64_C(100000) - a - b;
  if (divisor == 0) return frame;
  return static_cast<int64_t>(frame) * 100000 / divisor;
}

const uint32_t kPlaceholderColor = kOa12SchemeBit + kOa12SchemePhClr;

}  // namespace

uint32_t Oa12ShapeColor(const Oa12Color* colour, Oa12State* state) {
  uint32_t value = colour->value;
  if (value & kOa12SchemeBit) {
    // This value stands if the map lookup writes nothing.
    value = 0xFFFFFFFFu;
    Oa12GetMapColor(colour->value, &value, state);
  }
  // A colour without modifiers is its value, as Oa12CalculateColor answers
  // it (most colours have none).
  if (!(colour->flags & (kOa12ColorHsl | kOa12ColorTint | kOa12ColorShade))) return value;
  // The modifiers are applied to a copy, so the stored colour keeps its scheme reference and can
  // be resolved again with another map.
  Oa12Color c = *colour;
  c.value = value;
  return Oa12CalculateColor(&c);
}

bool Oa12ShapeColorClear(const Oa12Color* colour) {
  // An alpha of 0 counts only with its flag set; without the flag the colour is not clear.
  return (colour->flags & kOa12ColorAlpha) && colour->alpha == 0;
}

uint32_t Oa12PictureReference(const Oa12PictureBlock* picture, Oa12State* state,
                              const HostFunctionTable* table) {
  HostReference record;
  if (picture->imageLength == 0) {
    // A linked picture: the path before the first '#', the anchor after it.
    const char16_t* target = picture->linkTarget ? picture->linkTarget : picture->linkTargetView;
    const uint32_t n = target ? picture->linkLength : 0;
    // Without a '#', hash ends equal to n and the whole text is the path. For "a.png#x" n is 7 and
    // hash is 5: the path takes 5 units and the anchor 7 - 5 - 1 = 1. A text that starts with '#'
    // has no path.
    uint32_t hash = 0;
    while (hash < n && target[hash] != u'#') ++hash;
    uint32_t a = 0, b = 0;
    if (hash > 0) {
      FUT_HOST_CALL(table, HostRegisterString, target, kOa12Charset, hash, &a);
    }
    if (hash < n) {
      FUT_HOST_CALL(table, HostRegisterString, target + hash + 1, kOa12Charset, n - hash - 1, &b);
    }
    Oa12BeginReference(table, &record);
    // An id still 0 means that no string was registered for this part, and its property is left
    // out.
    if (a != 0) Oa12ReferenceProperty(table, kOa12RefLinkPath, a, 0);
    if (b != 0) Oa12ReferenceProperty(table, kOa12RefLinkAnchor, b, 0);
    return Oa12EndReference(table, &record);
  }
  Oa12BeginReference(table, &record);
  // An embedded image is given as a range in the file, and the locator goes into the reference
  // before that range.
  Oa12ReferenceLocator(state);
  Oa12ReferenceRange(state, picture->imageOffset, picture->imageLength);
  if (picture->flags & kOa12PicRangeFlag) Oa12ReferenceProperty(table, kOa12RefExtraRange, 14, 0);
  return Oa12EndReference(table, &record);
}

void Oa12PictureSizes(const Oa12PictureBlock* picture, int32_t cx, int32_t cy,
                      Oa12PictureSize* size) {
  int64_t w = cx, h = cy;
  const bool crop = (picture->flags & kOa12PicSrcRect) != 0;
  if (crop) {
    // srcRect holds left, top, right, bottom, so entries 0 and 2 act on the width and 1 and 3 on
    // the height. The frame is the part left after cropping: a cx of 3000 with 25000 off each side
    // gives a full width of 6000, crops of 1500 and a visible width of 3000.
    w = Enlarged(cx, picture->srcRect[0], picture->srcRect[2]);
    h = Enlarged(cy, picture->srcRect[1], picture->srcRect[3]);
  }
  // The full size is kept to 32 bits before the crops are taken from it, so
  // that no product below leaves 64 bits.
  w = Saturate(w);
  h = Saturate(h);
  int64_t top = 0, left = 0, bottom = 0, right = 0;
  if (crop) {
    top = picture->srcRect[1] * h / 100000;
    left = picture->srcRect[0] * w / 100000;
    bottom = picture->srcRect[3] * h / 100000;
    right = picture->srcRect[2] * w / 100000;
  }
  size->fullWidth = Saturate(w);
  size->fullHeight = Saturate(h);
  size->cropTop = Saturate(top);
  size->cropLeft = Saturate(left);
  size->cropBottom = Saturate(bottom);
  size->cropRight = Saturate(right);
  // The visible size is worked out from rounded values and can differ slightly from the frame. A
  // height of 10 with 30000 off top and bottom gives 25 in full, crops of 7 each, and 11 visible.
  size->visibleHeight = Saturate(h - bottom - top);
  size->visibleWidth = Saturate(w - right - left);
}

void Oa12PictureObject(const Oa12PictureSize& size, bool tiled, uint32_t word140,
                       uint32_t reference, HostGraphicObject* object) {
  memset(object, 0, sizeof *object);
  object->size = sizeof *object;
  object->kind = 1;
  // A tiled picture leaves both full sizes at 0, while its crops and visible sizes are still
  // filled in.
  if (!tiled) {
    object->fullHeight = static_cast<uint32_t>(size.fullHeight);
    object->fullWidth = static_cast<uint32_t>(size.fullWidth);
  }
  object->cropTop = static_cast<uint32_t>(size.cropTop);
  object->cropLeft = static_cast<uint32_t>(size.cropLeft);
  object->cropBottom = static_cast<uint32_t>(size.cropBottom);
  object->cropRight = static_cast<uint32_t>(size.cropRight);
  object->visibleHeight = static_cast<uint32_t>(size.visibleHeight);
  object->visibleWidth = static_cast<uint32_t>(size.visibleWidth);
  object->word140 = word140;
  object->referenceId = reference;
}

void Oa12PictureEffects(const Oa12PictureBlock* picture, bool softEdge,
                        const Oa12Color* placeholder, Oa12State* state,
                        const HostFunctionTable* table) {
  const uint32_t any = kOa12PicBrightness | kOa12PicContrast | kOa12PicGrayscale |
                       kOa12PicBiLevel | kOa12PicDuotone;
  // Without effects no object is written. A soft edge alone still opens and closes one, though no
  // attribute is put into it here.
  if (!(picture->flags & any) && !softEdge) return;
  // The begin and end calls must name the same id, so the counter is read once and
  // Oa12CompleteObject is called only after the end.
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjImageEffects, id, nullptr);
  if (picture->flags & kOa12PicGrayscale)
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrGrayscale, 0, nullptr);
  if (picture->flags & kOa12PicBrightness)
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrBrightness, 4, &picture->brightness);
  if (picture->flags & kOa12PicContrast)
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrContrast, 4, &picture->contrast);
  if (picture->flags & kOa12PicBiLevel)
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrBiLevel, 4, &picture->biLevelThreshold);
  if (picture->flags & kOa12PicDuotone) {
    uint32_t colours[2];
    for (int i = 0; i < 2; ++i) {
      Oa12Color c = picture->duotone[i];
      // Only the value is replaced, in a copy; the duotone colour's own modifiers then act on the
      // placeholder's colour. With a null placeholder the scheme value is resolved as it stands.
      if (placeholder && c.value == kPlaceholderColor) c.value = placeholder->value;
      colours[i] = Oa12ShapeColor(&c, state);
    }
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrDuotone, 8, colours);
  }
  FUT_HOST_CALL(table, HostEndObject, kOa12ObjImageEffects, id);
  Oa12CompleteObject(state);
}

namespace {

// A string for the host: its id, or none (0xFFFFFFFF) without text.
uint32_t Registered(const Oa12String& s, const HostFunctionTable* table) {
  uint32_t id = 0xFFFFFFFFu;
  if (s.text && s.length > 0)
    FUT_HOST_CALL(table, HostRegisterString, s.text, kOa12Charset, s.length, &id);
  return id;
}

// A quarter turn, or up to one degree above it: the picture's box turns too.
bool QuarterTurn(int32_t rot) {
  // Angles count 60000 to the degree, so 90 degrees is 5400000. An angle of 5430000 (90.5 degrees)
  // turns the box; 5399999 does not.
  return (rot >= 5400000 && rot <= 5459999) || (rot >= 16200000 && rot <= 16259999);
}

}  // namespace

void Oa12OutputPicture(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  if (!shape || !state || shape->pictureFill.kind != kOa12FillPicture) return;
  const auto* picture = static_cast<const Oa12PictureBlock*>(shape->pictureFill.block);
  if (!picture) return;
  const bool linked = picture->linkLength > 0 && (picture->linkTarget || picture->linkTargetView);
  // A picture needs either embedded bytes or a link with a length and a target; otherwise nothing
  // is written.
  if (picture->imageLength == 0 && !linked) return;
  const Oa12Xfrm f = Oa12TwipsXfrm(shape);
  HostPlacement place = {};
  place.one = 1;
  place.two = 2;
  place.word72 = 24;
  place.left = f.x;
  place.top = f.y;
  place.width = f.cx;
  place.height = f.cy;
  if (QuarterTurn(f.rot)) {
    // Centred on the frame's centre; halves taken apart as the frame's are.
    place.width = f.cy;
    place.height = f.cx;
    // With x 100, y 100, cx 400 and cy 200 the box becomes left 200, top 0, width 200 and height
    // 400; the centre stays at 300, 200.
    place.left = Saturate(static_cast<int64_t>(f.x) + f.cx / 2 - f.cy / 2);
    place.top = Saturate(static_cast<int64_t>(f.y) + f.cy / 2 - f.cx / 2);
  }
  Oa12PictureSize size;
  // Crops and sizes use the unturned frame, even when the placement above has swapped its sides.
  Oa12PictureSizes(picture, f.cx, f.cy, &size);
  const uint32_t reference = Oa12PictureReference(picture, state, table);

  HostGraphicObject object;
  Oa12PictureObject(size, (picture->flags & kOa12PicTile) != 0, 72, reference, &object);
  // This assignment has to come before the other flags, which are all added to it.
  object.flags = kHostGraphicAlways;
  if (shape->flags & kOa12ShapeMedia) {
    object.kind = 5;
    object.mediaReferenceId = shape->media.hostRefId;
  }
  // The same set of flags as in Oa12PictureEffects; an effect added to one must be added to the
  // other.
  const uint32_t effects = kOa12PicBrightness | kOa12PicContrast | kOa12PicGrayscale |
                           kOa12PicBiLevel | kOa12PicDuotone;
  const bool softEdge = (shape->softEdgeFlags & 1) != 0;
  if (picture->flags & kOa12PicTransparent) {
    object.flags |= kHostGraphicTransparent;
    // Set when transparency is the only change to the picture, with no other effect and no soft
    // edge.
    if (!(picture->flags & effects) && !softEdge) object.flags |= kHostGraphicTransparentOnly;
    object.transparentColor = Oa12ShapeColor(&picture->transparentColor, state);
  }
  // Without a name this is 0xFFFFFFFF. Missing alternative text works differently: the id stays 0
  // and its flag is not set.
  object.nameId = Registered(shape->name, table);
  if (shape->description.text && shape->description.length > 0) {
    object.altTextId = Registered(shape->description, table);
    object.flags |= kHostGraphicAltText;
  } else if (state->defaultAltStringId != 0) {
    object.altTextId = state->defaultAltStringId;
    object.flags |= kHostGraphicAltText;
  }
  if (f.rot != 0) {
    const int32_t r = Oa12HostAngle(f.rot);
    object.rotation = static_cast<uint32_t>(r);
    // The flags mark exact quarter turns in the host's angle; any other angle is carried by
    // rotation alone.
    if (r == 900) object.flags |= kHostGraphicRot90;
    if (r == 1800) object.flags |= kHostGraphicRot180;
    if (r == 2700) object.flags |= kHostGraphicRot270;
  }
  if (f.flips & kOa12FlipH) object.flags |= kHostGraphicFlipH;
  if (f.flips & kOa12FlipV) object.flags |= kHostGraphicFlipV;

  // The effects form an object of their own and must be complete before the picture starts. The
  // counter is therefore read after this call, not before it.
  Oa12PictureEffects(picture, softEdge, nullptr, state, table);
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjPicture, id, nullptr);
  FUT_HOST_CALL(table, HostPutGraphicObject, &object);
  FUT_HOST_CALL(table, HostEndObject, kOa12ObjPicture, id);
  // Placement comes after the picture object is closed and names it by the same id, so the
  // counter's object is completed last.
  FUT_HOST_CALL(table, HostPlaceObject, 0, id, &place);
  Oa12CompleteObject(state);
}
