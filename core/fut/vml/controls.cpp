// Spreadsheet form controls: a check box or radio button is read on its own
// from its shape's bookmark, its glyph is drawn after the control's text,
// and the control goes to the host as a picture object placed on the sheet.
#include <cstring>

#include "oa12host.h"
#include "vml_read.h"
#include "vml_text.h"

namespace {

constexpr uint32_t kAttributePen = 257;
constexpr uint32_t kAttributeBrush = 275;
constexpr uint32_t kRecordEllipse = 771;
constexpr uint32_t kRecordLine = 773;
constexpr uint32_t kRecordRectangle = 777;
constexpr uint32_t kGlyphSize = 175;   // side of the glyph's box, twips
constexpr uint32_t kControlWord140 = 35;

// Coordinate sums go through unsigned so that an overflow wraps; in signed arithmetic it would be
// undefined.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }
// Takes 64 bits so that negating INT32_MIN cannot overflow. A magnitude past 32 bits is held at
// the limit: -2147483648 gives 2147483647.
int32_t Abs(int64_t v) {
  if (v < 0) v = -v;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

void Record(VMLState* s, uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t rec[4] = {a, b, c, d};
  FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, code, 16u, rec);
}

// The glyph's pen (a thin black line) and its brush.
void PenBrush(VMLState* s, uint32_t colour) {
  const uint32_t pen[4] = {0, 1, 1, 0};
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttributePen, 16u, pen);
  const uint32_t brush[4] = {0, colour, 0, 0};
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttributeBrush, 16u, brush);
}

}  // namespace

// Writes 188 bytes, so out must have room for them. Bytes 84 to 99 of the record are left out and
// two averages take 8 bytes in their place, which is why byte 100 of the record lands at 92. A
// change to the layout of VMLDrawingRecord has to be matched by the offsets here.
void VMLSheetPlacement(const VMLDrawingRecord& d, uint8_t* out) {
  const uint8_t* r = reinterpret_cast<const uint8_t*>(&d);
  std::memcpy(out, r, 84);
  // Opposite wrap distances are merged into one average, rounded down: 180 and 91 give 135.
  const uint32_t h = (U(d.wrapLeft) + U(d.wrapRight)) / 2;
  const uint32_t v = (U(d.wrapTop) + U(d.wrapBottom)) / 2;
  std::memcpy(out + 84, &h, 4);
  std::memcpy(out + 88, &v, 4);
  std::memcpy(out + 92, r + 100, 92);
  std::memcpy(out + 184, r + 192, 4);
}

// Draws at the drawing's left and top, which VMLBeginFrame stored, and centres on half the row
// height given to VMLProcessControl. A radio button wins if both kind flags are set; with neither,
// nothing is drawn.
uint16_t VMLOutputControlGlyph(VMLState* s) {
  if (!s) return 0;
  const VMLDrawInfo* info = s->drawInfo;
  const int64_t x = info->drawingLeft, y = info->drawingTop;
  const uint32_t halfRow = info->controlRowHeight >> 1;
  const uint32_t flags = s->shape.flags;
  if (flags & kVMLBlockRadio) {
    PenBrush(s, (flags & kVMLBlockChecked) ? 0u : 0xFFFFFFu);
    const int32_t left = I(U(static_cast<int32_t>(x)) + 50);
    const int32_t top = Abs(y - 100 + halfRow);
    Record(s, kRecordEllipse, left, top, I(U(left) + kGlyphSize), I(U(top) + kGlyphSize));
  } else if (flags & kVMLBlockCheckBox) {
    PenBrush(s, 0xFFFFFFu);
    // With a row height of 300, halfRow is 150 and d is 50, so the box spans y + 50 to y + 225.
    // The absolute value keeps the offset from going negative in rows lower than 200.
    const uint32_t d = U(Abs(static_cast<int64_t>(halfRow) - 100));
    const uint32_t ux = U(static_cast<int32_t>(x)), uy = U(static_cast<int32_t>(y));
    Record(s, kRecordRectangle, I(ux + 50), I(uy + d), I(ux + 225), I(uy + d + kGlyphSize));
    // The tick is two lines that meet at (midX, bottom): one comes down from the left edge, the
    // other rises to the top right corner.
    if (flags & kVMLBlockChecked) {
      const int32_t midX = I(ux + 108), bottom = I(uy + d + kGlyphSize);
      Record(s, kRecordLine, I(ux + 50), I(uy + (d + kGlyphSize) / 2), midX, bottom);
      Record(s, kRecordLine, midX, bottom, I(ux + 225), I(uy + d));
    }
  }
  // Clearing the glyph flags makes a second call for the same control draw nothing.
  s->shape.flags &= ~(kVMLBlockChecked | kVMLBlockCheckBox | kVMLBlockRadio);
  return 0;
}

uint16_t VMLOutputControlObject(VMLState* s) {
  if (!s) return 0;
  VMLDrawInfo* info = s->drawInfo;
  const VMLShapeEntry* entry = VMLCurrentShape(s);
  const uint32_t serial = entry ? entry->serial : 0;

  HostGraphicObject g;
  VMLBeginDrawingGraphic(&g, s);
  g.word140 = kControlWord140;

  // The same id begins, ends and places the object, so the three calls refer to one picture.
  const uint32_t id = serial | 0x200000u;
  FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjPicture, id, nullptr);
  FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
  FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjPicture, id);
  uint8_t placement[188];
  VMLSheetPlacement(info->drawing, placement);
  FUT_HOST_CALL(&s->host, HostPlaceObject, 0u, id, placement);
  s->shape.flags &= ~kVMLBlockControl;
  return 0;
}

// Reads one control by moving the part's reader to the shape's bookmark, then puts the reader back
// where it was. Shape state, callbacks and control arguments are set before the read because the
// element handlers work from them.
FUT_EXPORT uint16_t VMLProcessControl(VMLHandle* handle, uint16_t cacheIndex, uint32_t control,
                                      uint32_t argument, uint32_t rowHeight) {
  VMLState* s = VMLStateOf(handle);
  // A control read from inside a reading call would overwrite the read's state.
  if (!s || (s->readingFlags & kVMLReadActive) || VMLSelectPart(cacheIndex, s) != 0) {
    return kFutBadArgument;
  }
  VMLFileEntry* e = s->currentEntry;
  // The controls table turns a control's number into a shape index, so the number is checked
  // against controlCount before the lookup.
  if (control >= e->controlCount || !e->controls.pointer) return kFutBadArgument;
  // A part cached for inline blocks has no reader of its own.
  if (!e->reader) return kFutBadArgument;
  const uint32_t index = static_cast<const uint32_t*>(e->controls.pointer)[control];
  VMLShapeEntry* entry = VMLShapeAt(index, s);
  if (!entry || !(entry->flags & kVMLShapeCellAnchor)) return kFutNotFound;

  VMLDrawInfo* info = s->drawInfo;
  s->currentShape = static_cast<int32_t>(index);
  s->callback = nullptr;
  s->callbackContext = nullptr;
  info->controlArgument = argument;
  info->controlRowHeight = rowHeight;
  std::memset(&s->shape, 0, sizeof s->shape);
  // Zero is not the empty value for titleId, so the memset alone is not enough; VMLPushFrame does
  // the same.
  s->shape.titleId = -1;

  UTXMLREADER* reader = e->reader;
  UTXMLBOOKMARK back;
  UTXMLGetStateInfo(reader, &back);
  uint16_t status = kFutXmlTag;
  if (UTXMLRestoreStateInfoEx(reader, &entry->start) == 0) {
    s->readingFlags |= kVMLReadActive;
    status = VMLReadDrawingElements(reader, s);
    s->readingFlags &= ~static_cast<uint32_t>(kVMLReadActive);
  }
  UTXMLGetStateInfo(reader, &info->bookmark);
  if (info->rootDepth == 0) {
    VMLOutputControlObject(s);
    // The host gets a pointer into the draw info, not a copy, and the next VMLBeginFrame that
    // fills the record overwrites it.
    handle->drawingRecord = &info->drawing;
    const uint32_t percent = info->position.percentFlags;
    if (percent & 2) {
      handle->flags |= 1;
      handle->topPercent = U(info->position.topPercent);
    }
    if (percent & 8) {
      handle->flags |= 2;
      handle->leftPercent = U(info->position.leftPercent);
    }
  }
  UTXMLRestoreStateInfo(reader, &back);
  return status;
}
