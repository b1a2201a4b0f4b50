// Images and the drawing object: v:imagedata into the current shape's
// picture record, image relations as host data references, the picture of
// a shape that ends, and the drawing object that stands for a finished
// stand-alone drawing in the host's document.
#include <cmath>
#include <cstring>

#include "package/pkg_local.h"
#include "paint_common.h"
#include "vml_read.h"
#include "vml_text.h"

namespace {

// These bases are ORed with a counter or a shape's serial, so object number 5 becomes 0x300005.
// The three ranges stay apart as long as that number is below 0x100000.
constexpr uint32_t kObjectIdBase = 0x300000;
constexpr uint32_t kDrawingIdBase = 0x100000;
constexpr uint32_t kPictureIdBase = 0x200000;
constexpr uint32_t kMaxTargetUnits = 512;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Stands in the contrast field until a gain is read. It is not sent as it is, because bit 2 of the
// effects is still clear then.
constexpr int32_t kNoContrast = 0x10000;

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

int32_t Saturate(__int128 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// factor x d / divisor, truncated, in 128 bits and saturated to 32.
int32_t Scaled(int64_t factor, VMLDecimal d, int64_t divisor) {
  __int128 num = static_cast<__int128>(factor) * d.mantissa;
  __int128 den = divisor;
  for (int p = 0; p < d.power && num != 0; ++p) {
    // The bound is tested before each multiplication, since 2^100 times 10 still fits in 128 bits.
    // Even divided by 65536, a number this large lies outside 32 bits, so saturating early gives
    // the same answer.
    if (num > (static_cast<__int128>(1) << 100) || num < -(static_cast<__int128>(1) << 100)) {
      return num > 0 ? INT32_MAX : INT32_MIN;
    }
    num *= 10;
  }
  // A negative power scales the divisor instead, so the only truncation is the one at the final
  // division. Factor 400 with 25 x 10^-2 and divisor 1 gives 400 * 25 / 100 = 100.
  for (int p = 0; p > d.power && p > -30; --p) den *= 10;
  if (d.power <= -30) return 0;
  return Saturate(num / den);
}

// A number of an image attribute: its decimal, whether it had a fraction
// and whether "f" or "F" follows it; false when no digit was read.
struct Number {
  VMLDecimal d{0, 0};
  bool fraction = false;
  bool fixed = false;  // 65536ths
};
// The fraction mark depends on the point alone, so "1.0" counts as a fraction although its value
// is whole. The callers choose the unit of the number by these marks, so each passes a fresh
// Number.
bool ReadNumber(const VMLNamedAttribute& a, Number* n) {
  uint16_t end = 0;
  if (VMLParseDecimal(a.value, a.units, &n->d, &end) != 0) return false;
  bool digit = false;
  for (uint32_t i = 0; i < end && i < a.units; ++i) {
    if (a.value[i] == '.') n->fraction = true;
    if (a.value[i] >= '0' && a.value[i] <= '9') digit = true;
  }
  n->fixed = end < a.units && (a.value[end] == 'f' || a.value[end] == 'F');
  return digit;
}

// A crop amount of an image with that coordinate size.
int32_t Crop(const Number& n, int32_t size) {
  // The suffix is tested first, so it decides even when there is a point as well. With a size of
  // 400, "16384f" gives 400 * 16384 / 65536 = 100 and "0.25" also gives 100, while a plain "100"
  // is taken as 100 coordinate units whatever the size.
  if (n.fixed) return Scaled(size, n.d, 65536);
  if (n.fraction) return Scaled(size, n.d, 1);
  return Scaled(1, n.d, 1);
}

double Value(VMLDecimal d) { return d.mantissa * std::pow(10.0, d.power); }

// The OLE relationship of a shape entry as an image relation, or false
// when the entry's relationship was never described.
bool OleRelation(const VMLShapeEntry* e, VMLImageRel* rel) {
  if (!(e->flags & kVMLShapeOle) || e->oleTarget == 0) return false;
  *rel = VMLImageRel{e->oleId, e->oleTarget, e->oleExternal};
  return true;
}

void Reference(VMLState* s, uint32_t* id, uint32_t property, uint32_t value, uint32_t value2) {
  *id = kNone;
  // The id is preset to none, so it has a defined value even if the host writes nothing to it. The
  // property belongs to the reference that is open, so it must be set between the begin and the
  // end.
  FUT_HOST_CALL(&s->host, HostBeginReference, id);
  FUT_HOST_CALL(&s->host, HostSetReferenceProperty, property, value, value2);
  FUT_HOST_CALL(&s->host, HostEndReference);
}

}  // namespace

// Opens an archive member by its path and returns null for every failure, without saying which. On
// success the caller owns the handle and has to close it.
HIOFILE VMLOpenMember(const char16_t* target, uint32_t units, VMLState* s) {
  if (!target || units >= kMaxTargetUnits || !s || !s->archive || !s->archive->Open) return nullptr;
  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = s->archive;
  spec.index = kIOZipIndexByPath;
  // Member names are UTF-8, as the package layer writes them.
  if (PkgEncodeMemberPath(target, units, spec.path, sizeof spec.path) != 0) return nullptr;
  HIOFILE member = nullptr;
  const uint32_t os = s->archive->Open(s->archive, &member, kIOTypeZipMember, &spec, 0);
  if (FutStatusWord(os) != 0 || !member) {
    // An open that reports an error can still have handed back a member, which would leak if it
    // were not closed here.
    if (member && member->Close) member->Close(member);
    return nullptr;
  }
  return member;
}

uint32_t VMLBeginDrawingGraphic(HostGraphicObject* g, VMLState* s) {
  const VMLDrawInfo* info = s->drawInfo;
  const VMLShapeEntry* e = VMLCurrentShape(s);
  const uint32_t serial = e ? e->serial : 0;
  uint32_t reference = kNone;
  // The host gets the drawing as a reference by number: serial 7 is passed as 0x100007, and a
  // missing current shape counts as serial 0.
  Reference(s, &reference, kOa12RefEmbeddedDrawing, serial | kDrawingIdBase, kOa12DrawingKindVml);
  std::memset(g, 0, sizeof *g);
  g->size = sizeof *g;
  g->kind = 1;
  // Full and visible size are equal because a drawing starts without a crop.
  g->fullHeight = g->visibleHeight = U(info->position.height);
  g->fullWidth = g->visibleWidth = U(info->position.width);
  VMLSetPictureGroups(g);
  g->word16 = 1654;
  g->referenceId = reference;
  g->mediaReferenceId = kNone;
  return reference;
}

// Turns an image relation into a host reference: a linked path for an external target, a byte
// range of the package for a member. A member that cannot be opened, or has no usable range,
// returns 0 and leaves *id untouched, so callers preset *id and test it rather than the status.
uint16_t VMLOutputImageObject(VMLImageRel* rel, uint32_t* id, VMLState* s) {
  if (!id || !rel || !s) return kFutBadArgument;
  const char16_t* target = VMLPoolString(rel->target, s);
  const uint32_t units = VMLTextLength(target, 0xFFFFFFFFu);
  if (rel->external) {
    uint32_t sid = kNone;
    FUT_HOST_CALL(&s->host, HostRegisterString, target, kOa12Charset, units, &sid);
    Reference(s, id, kOa12RefLinkPath, sid, 0);
    return 0;
  }
  // Tested here although VMLOpenMember has the same limit, because there it would only give a null
  // handle, which counts as success below.
  if (units >= kMaxTargetUnits) return 18;
  HIOFILE member = VMLOpenMember(target, units, s);
  if (!member) return 0;
  IOByteRange range;
  std::memset(&range, 0, sizeof range);
  const bool known = member->GetInfo &&
                     FutStatusWord(member->GetInfo(member, kIOInfoByteRange, &range)) == 0;
  // Only a range whose last byte lies above its first, within 32 bits.
  if (known && range.last > range.first && range.first <= UINT32_MAX &&
      range.last - range.first < UINT32_MAX) {
    *id = kNone;
    FUT_HOST_CALL(&s->host, HostBeginReference, id);
    if (s->locatorId != kNone) {
      FUT_HOST_CALL(&s->host, HostSetReferenceProperty, kOa12RefLocator, s->locatorId, 0u);
    }
    // Both ends of the range are inclusive, so bytes 100 to 199 give a length of 100. The check
    // above keeps the added 1 from wrapping to 0.
    FUT_HOST_CALL(&s->host, HostSetReferenceProperty,
                  s->encrypted ? kOa12RefRangeEncrypted : kOa12RefRange,
                  static_cast<uint32_t>(range.first),
                  static_cast<uint32_t>(range.last - range.first + 1));
    if (range.compressed != 0) {
      FUT_HOST_CALL(&s->host, HostSetReferenceProperty, kOa12RefExtraRange, range.compressed, 0u);
    }
    FUT_HOST_CALL(&s->host, HostEndReference);
  }
  // The member was opened only to learn where its bytes lie. The reference carries the position
  // and length, so the handle is not needed any longer.
  if (member->Close) member->Close(member);
  return 0;
}

uint16_t VMLHandleImageData(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s || (tag->flags & kO12TagEnd)) return 0;
  VMLShapeBlock& b = s->shape;
  HostGraphicObject& g = b.picture;
  // Each v:imagedata start tag begins with an empty record, so no crop, effect or title of an
  // earlier one carries over.
  std::memset(&g, 0, sizeof g);
  g.referenceId = kNone;
  g.nameId = kNone;
  // As an unsigned name id, -1 is 0xFFFFFFFF, the same value as kNone.
  b.titleId = -1;
  b.contrast = kNoContrast;
  b.brightness = 0;
  b.effects = 0;

  uint32_t idLength = 0;
  const char16_t* rid = VMLRelationshipId(reader, &idLength);
  const VMLImageRel* found = rid ? VMLFindImageRel(rid, idLength, s) : nullptr;
  if (!found) return 0;
  // Copied because the table entry is const and VMLOutputImageObject takes a pointer to a mutable
  // relation.
  VMLImageRel rel = *found;
  const uint16_t os = VMLOutputImageObject(&rel, &g.referenceId, s);
  if (os != 0) return os;

  const VMLFrame* f = s->topFrame;
  const int32_t coordWidth = f ? f->coordWidth : 0;
  const int32_t coordHeight = f ? f->coordHeight : 0;
  const bool forShape = (s->readingFlags & kVMLReadShapeTypeContent) != 0;
  const uint16_t walk = VMLWalkNamedAttributes(reader, [&](const VMLNamedAttribute& a) {
    const std::u16string_view n = a.name;
    if (a.group == kVMLGroupOffice && n == u"title") {
      if (forShape || a.units < 1) return;
      uint32_t sid = kNone;
      FUT_HOST_CALL(&s->host, HostRegisterString, a.value, kOa12Charset, a.units, &sid);
      b.titleId = static_cast<int32_t>(sid);
      return;
    }
    if (a.group != kVMLGroupVml) return;
    Number v;
    if (n == u"croptop" || n == u"cropbottom" || n == u"cropleft" || n == u"cropright") {
      if (!ReadNumber(a, &v)) return;
      const bool vertical = n == u"croptop" || n == u"cropbottom";
      // Top and bottom are fractions of the height, left and right of the width. Without a frame
      // both sizes are 0, and only plain numbers can give a crop.
      const uint32_t crop = U(Crop(v, vertical ? coordHeight : coordWidth));
      if (n == u"croptop") g.cropTop = crop;
      else if (n == u"cropbottom") g.cropBottom = crop;
      else if (n == u"cropleft") g.cropLeft = crop;
      else g.cropRight = crop;
    } else if (n == u"blacklevel") {
      if (!ReadNumber(a, &v)) return;
      if (v.fixed) {
        // Half of 65536 is already full brightness, so "16384f" gives 16384 * 100 / 32768 = 50,
        // and 32768 or more gives 100.
        const int32_t x = Scaled(1, v.d, 1);
        b.brightness = x >= 32768 ? 100 : x > -32768 ? Scaled(x, VMLDecimal{100, 0}, 32768) : -100;
      } else if (v.fraction) {
        const double x = Value(v.d);
        // The same scale for a fraction: 0.25 gives 50, and anything from 0.5 up gives 100.
        b.brightness = x >= 0.5 ? 100 : x < -0.5 ? -100 : static_cast<int32_t>(VMLTruncate(x * 200));
      } else {
        return;  // a plain integer sets nothing
      }
      b.effects |= 1;
    } else if (n == u"gain") {
      if (!ReadNumber(a, &v)) return;
      int64_t gain = Scaled(1, v.d, 1);
      // Above 50 times 65536 the quotient below becomes 0, which makes the contrast exactly 100.
      if (gain > 3276800) gain = INT32_MAX;
      // A gain of 65536 is neutral and gives 0. Twice that, 131072, gives 100 - 50 = 50, and half
      // of it, 32768, gives -50. The division is reached only with a gain above 65536, so never
      // with zero.
      b.contrast = static_cast<int32_t>(gain > 0x10000 ? 100 - 6553600 / gain
                                                       : (gain - 0x10000) * 100 / 0x10000);
      b.effects |= 2;
    }
  });
  if (walk != 0) return walk;
  if (g.referenceId == kNone) return 0;

  // This flag tells VMLOutputShapePicture that a picture is waiting. It is set only after the walk
  // succeeded and a reference exists.
  b.flags |= 2;
  g.size = sizeof g;
  if (f && (f->flip & 1)) g.flags |= kHostGraphicFlipH;
  if (f && (f->flip & 2)) g.flags |= kHostGraphicFlipV;
  g.kind = 1;
  g.fullHeight = U(coordHeight);
  g.fullWidth = U(coordWidth);
  // The subtraction is unsigned, so a negative crop, stored as its two's complement, enlarges the
  // visible part. A height of 400 with crops of 100 and 50 leaves 250.
  g.visibleHeight = U(coordHeight) - g.cropBottom - g.cropTop;
  g.visibleWidth = U(coordWidth) - g.cropRight - g.cropLeft;
  VMLSetPictureGroups(&g);
  g.word140 = 72;
  g.mediaReferenceId = kNone;
  g.altTextId = b.altId;
  g.nameId = U(b.titleId);

  if (b.effects) {
    VMLDrawInfo* info = s->drawInfo;
    // The effects become a host object of their own, which the picture names by this id. Without
    // effects the field keeps the 0 from the clearing above.
    g.reserved172 = info->objectNumber | kObjectIdBase;
    ++info->objectNumber;
    FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjImageEffects, g.reserved172, nullptr);
    if (b.effects & 1) {
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrBrightness, 4u, &b.brightness);
    }
    if (b.effects & 2) {
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrContrast, 4u, &b.contrast);
    }
    FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjImageEffects, g.reserved172);
  }

  const VMLShapeEntry* e = VMLCurrentShape(s);
  VMLImageRel ole;
  // Only mode 2 attaches the OLE data to the shape's own picture. In the other modes
  // VMLOutputShapePicture stores the image in the shape entry and VMLOutputDrawingObject adds the
  // data.
  if (s->drawInfo->mode == 2 && e && OleRelation(e, &ole)) {
    const uint16_t r = VMLOutputImageObject(&ole, &g.mediaReferenceId, s);
    g.kind |= 4;
    g.flags |= 2;
    if (r != 0) return r;
  }
  return 0;
}

uint16_t VMLOutputShapePicture(VMLState* s) {
  if (!s || !(s->shape.flags & 2)) return 0;
  // Cleared before anything else is decided, so a picture is handled at most once, even when a
  // hidden frame drops it.
  s->shape.flags &= ~2u;
  VMLFrame* f = s->topFrame;
  if (f && (f->flags & 2)) return 0;
  HostGraphicObject& g = s->shape.picture;
  // Within text the picture goes out as a bare graphic object, with no placement and no enclosing
  // object.
  if (s->readingFlags & kVMLReadSendingText) {
    FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
    return 0;
  }
  VMLShapeEntry* e = VMLCurrentShape(s);
  if (s->drawInfo->mode != 2 && e && (e->flags & kVMLShapeOle)) {
    // Kept for the drawing object, which stands for the OLE object.
    e->oleImageId = static_cast<int32_t>(g.referenceId);
    e->oleEffectsId = static_cast<int32_t>(g.reserved172);
    // The order is left, top, right, bottom, so that the crop can be scaled as two x, y points.
    // VMLOutputDrawingObject reads it back by the same indexes.
    int32_t crop[4] = {static_cast<int32_t>(g.cropLeft), static_cast<int32_t>(g.cropTop),
                       static_cast<int32_t>(g.cropRight), static_cast<int32_t>(g.cropBottom)};
    VMLScalePoints(f, crop, 2);
    std::memcpy(e->oleCrop, crop, sizeof crop);
    return 0;
  }
  HostPlacement place;
  std::memset(&place, 0, sizeof place);
  place.one = 1;
  place.two = 2;
  place.left = f ? f->originX : 0;
  place.top = f ? f->originY : 0;
  place.word72 = 24;
  place.width = f ? f->coordWidth : 0;
  place.height = f ? f->coordHeight : 0;
  VMLDrawInfo* info = s->drawInfo;
  // Placement, begin and end must all carry this id, so the counter moves on only after the object
  // is closed.
  const uint32_t id = info->objectNumber | kObjectIdBase;
  FUT_HOST_CALL(&s->host, HostPlaceObject, 0u, id, &place);
  FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjPicture, id, nullptr);
  FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
  FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjPicture, id);
  ++info->objectNumber;
  return 0;
}

uint16_t VMLOutputDrawingObject(VMLState* s) {
  if (!s) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  VMLShapeEntry* e = VMLCurrentShape(s);
  const uint32_t serial = e ? e->serial : 0;
  HostGraphicObject g;
  VMLBeginDrawingGraphic(&g, s);
  g.altTextId = info->altTextId;
  // A failed OLE reference is remembered, not returned at once, so that the drawing is still sent
  // and an opened hyperlink is closed.
  uint16_t status = 0;
  if (e && (e->flags & kVMLShapeOle)) {
    g.flags |= 2;
    g.kind = 5;
    g.cropTop = U(e->oleCrop[1]);
    g.cropLeft = U(e->oleCrop[0]);
    g.cropBottom = U(e->oleCrop[3]);
    g.cropRight = U(e->oleCrop[2]);
    g.word16 = 0;
    g.word140 = 64;
    // Replaces the reference to the embedded drawing with the image that VMLOutputShapePicture
    // kept for this shape.
    g.referenceId = U(e->oleImageId);
    g.reserved172 = U(e->oleEffectsId);
    VMLImageRel ole;
    if (OleRelation(e, &ole)) status = VMLOutputImageObject(&ole, &g.mediaReferenceId, s);
  } else {
    // The text-fitted height is the drawing record's flag 4.
    const bool grows = (info->drawing.flags & 4) && info->drawingFlags >= kVMLDrawPlainRect;
    // The two values differ only in bit 0x200.
    g.word140 = grows ? 554 : 42;
  }

  // The hyperlink takes the object number at its opening, so that the
  // anchored picture inside it has an id of its own.
  uint32_t link = kNone;
  if (info->hyperlinkRef != 0) {
    link = info->objectNumber | kObjectIdBase;
    ++info->objectNumber;
    FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjHyperlink, link, &info->hyperlinkFlags);
  }
  // Without a known root the graphic goes out unplaced. Otherwise hostKind 0 anchors it and
  // hostKind 1 places it on a sheet; for other kinds no graphic is sent.
  if (!(info->drawingFlags & kVMLDrawRootKnown)) {
    FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
  } else if (s->hostKind == 0) {
    const uint32_t id = info->objectNumber | kObjectIdBase;
    FUT_HOST_CALL(&s->host, HostPlaceAnchoredObject, 0x100000u, id, &info->drawing);
    FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjWordVmlImage, id, nullptr);
    FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
    ++info->objectNumber;
    FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjWordVmlImage, id);
  } else if (s->hostKind == 1) {
    uint8_t place[188];
    VMLSheetPlacement(info->drawing, place);
    // This id comes from the shape's serial, so the object counter is not advanced on this path.
    const uint32_t id = serial | kPictureIdBase;
    FUT_HOST_CALL(&s->host, HostPlaceObject, 0u, id, place);
    FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjPicture, id, nullptr);
    FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
    FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjPicture, id);
  }
  if (link != kNone) FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjHyperlink, link);
  return status;
}
