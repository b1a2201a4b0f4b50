// Frames, placement and transforms: the frame stack of open shape-like
// elements, the placement of a frame by its style and coordinate system, the
// drawing header of a top-level shape, the transform record that maps a
// frame's coordinates into its parent's, and the 32-bit scaling helpers.
#include <cstring>

#include "vml_internal.h"
#include "vml_read.h"
#include "vml_text.h"

namespace {

constexpr uint16_t kFrameStep = 4;
constexpr uint32_t kObjectDrawing = 0xA0150000u;
constexpr uint32_t kTransformPush = 782;
constexpr uint32_t kTransformPop = 783;
constexpr uint32_t kCharset = 0x14B00000u;
constexpr uint32_t kAttributeTextBegin = 1024;
constexpr uint32_t kAttributeTextEnd = 1025;
constexpr uint32_t kRecordTextFrameEnd = 805;

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }

VMLFrame* Frames(VMLState* s) { return static_cast<VMLFrame*>(s->frames.pointer); }

// Derives the top pointers from the count and the store. It has to run after each change of
// either, because growing the store can leave the old pointers stale; with no frame open they are
// null.
void SetTop(VMLState* s) {
  const uint16_t n = s->drawInfo->frameCount;
  s->frameBase = Frames(s);
  s->topFrame = n && s->frameBase ? &s->frameBase[n - 1] : nullptr;
  s->topPlacement = s->topFrame ? &s->topFrame->x : nullptr;
}

// The header, the drawing record and the transform record each ask this, so that they agree on
// whether the height follows the text.
bool FitsText(VMLState* s) {
  const VMLShapeEntry* e = VMLCurrentShape(s);
  return (s->drawInfo->drawingFlags & kVMLDrawPlainRect) && e && (e->flags & kVMLShapeFitText);
}

// (size, coordinate size) halved together until both are below 32768; 0
// becomes 1; packed as size << 16 | coordinate size.
uint32_t ScalePair(int32_t size, int32_t coord) {
  uint32_t a = U(size), b = U(coord);
  // Halving both sides keeps their ratio while making each fit its half of the word: 40000 and
  // 20000 become 20000 and 10000. Low bits may be lost.
  while (a >= 32768 || b >= 32768) {
    a >>= 1;
    b >>= 1;
  }
  if (a == 0) a = 1;
  if (b == 0) b = 1;
  return a << 16 | b;
}

// Per mille of the page's extent between its margins, when positive.
bool PerMille(int32_t page, int32_t margin1, int32_t margin2, int32_t permille, int32_t* out) {
  // A page of 12240 with margins of 1440 leaves 9360, and 500 per mille of that is 4680. When
  // nothing positive results, *out is not touched, so the caller keeps the size it already had.
  const int64_t avail = static_cast<int64_t>(page) - margin1 - margin2;
  if (avail <= 0) return false;
  const int64_t v = avail * static_cast<uint32_t>(permille) / 1000;
  if (v <= 0) return false;
  *out = I(static_cast<uint32_t>(v));
  return true;
}


// The text box of the shape, read from its bookmark. What the content's own
// shapes do to the current-shape block and the frame stack is undone, so
// that the shape ends as it was.
void ReadShapeTextbox(UTXMLREADER* reader, VMLState* s) {
  VMLShapeBlock kept = s->shape;
  const uint16_t frames = s->drawInfo->frameCount;
  UTXMLBOOKMARK back;
  // The reader is in the middle of the enclosing shape, so its position is saved here and put back
  // once the text has been read.
  UTXMLGetStateInfo(reader, &back);
  if (UTXMLRestoreStateInfoEx(reader, &s->shape.textBox) == 0) VMLReadTextboxContent(reader, s);
  UTXMLRestoreStateInfo(reader, &back);
  // Frames left open by the content are closed with their transform pops before the outer shape
  // goes on.
  VMLPopFramesTo(frames, s);
  s->shape = kept;
  s->drawInfo->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawInFont);
}

// The picture, text path and text of a shape that ends, before its frame is
// popped. Text is read at one level only: a shape inside text-box content
// (text already being sent) reads no text box or legacy text of its own.
void EndShapeContent(UTXMLREADER* reader, VMLState* s) {
  // A hidden shape sends no picture, text path or text, yet its content flags are still cleared
  // below.
  const bool hidden = s->topFrame && (s->topFrame->flags & 2);
  VMLShapeBlock& b = s->shape;
  if (b.flags & kVMLBlockImage) {
    if (!hidden) VMLOutputShapePicture(s);
    b.flags &= ~kVMLBlockImage;
  }
  if (b.flags & kVMLBlockTextPath) {
    b.flags &= ~kVMLBlockTextPath;
    if (!hidden && reader) VMLOutputTextPath(reader, s);
  }
  // The flag is set around the whole text output, so a nested shape that ends meanwhile comes
  // through here without sending text. A text box takes precedence over legacy text data when both
  // are present.
  if (!hidden && reader && !(s->readingFlags & kVMLReadSendingText)) {
    s->readingFlags |= kVMLReadSendingText;
    if (b.flags & kVMLBlockTextBox) {
      ReadShapeTextbox(reader, s);
    } else if (b.flags & kVMLBlockTextData) {
      VMLOutputTextboxFrame(nullptr, s);
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttributeTextBegin, 0u, nullptr);
      VMLOutputCommentTextData(reader, s);
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttributeTextEnd, 0u, nullptr);
      FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, kRecordTextFrameEnd, 0u, nullptr);
    }
    s->readingFlags &= ~static_cast<uint32_t>(kVMLReadSendingText);
  }
  // ReadShapeTextbox restores the saved block with its old flags, so these have to be cleared
  // after it and not before.
  b.flags &= ~(kVMLBlockTextBox | kVMLBlockTextData);
}

}  // namespace

// Closes frames from the top down to count. A pop record goes out just for frames marked with flag
// 1, the ones whose push VMLOutputTransform sent, which keeps the host's pushes and pops in
// balance.
void VMLPopFramesTo(uint16_t count, VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  while (info->frameCount > count && s->frames.pointer) {
    --info->frameCount;
    if (Frames(s)[info->frameCount].flags & 1) {
      FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, kTransformPop, 0u, nullptr);
    }
  }
  SetTop(s);
}

// Gives a * b / c truncated toward zero, working on magnitudes with the sign added at the end. A
// zero in any argument gives 0, so callers need no check for a zero divisor.
int32_t VMLMulDiv(int32_t a, int32_t b, int32_t c) {
  if (a == 0 || b == 0 || c == 0) return 0;
  if (b == c) return a;
  const bool negative = (a < 0) != (b < 0) ? c > 0 : c < 0;
  auto abs64 = [](int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v); };
  int64_t small = abs64(a), big = abs64(b), div = abs64(c);
  if (small > big) {
    const int64_t t = small;
    small = big;
    big = t;
  }
  // Halves the larger factor and the divisor together until the product fits 31 bits, at some cost
  // in precision. For 100000 * 50000 / 20000, big drops to 25000 and div to 5000, which gives
  // 250000. If the divisor runs out first, the result is the largest magnitude with the right
  // sign.
  while (big > 2147483647 / small) {
    big >>= 1;
    div >>= 1;
    if (div == 0) return negative ? -2147483647 : 2147483647;
  }
  const int64_t r = small * big / div;
  return static_cast<int32_t>(negative ? -r : r);
}

// Maps n points, stored as x, y pairs, from the frame's own coordinates to its parent's. With x
// 100, origin 100, width 2000 and coordinate width 1000, a point at 600 becomes 100 + 1200 - 200 =
// 1100. A frame without a coordinate size leaves the points alone.
uint16_t VMLScalePoints(const VMLFrame* frame, int32_t* points, uint16_t n) {
  if (!frame || !points || frame->coordWidth == 0 || frame->coordHeight == 0) return 0;
  const int32_t offX = VMLMulDiv(frame->originX, frame->width, frame->coordWidth);
  const int32_t offY = VMLMulDiv(frame->originY, frame->height, frame->coordHeight);
  for (uint16_t k = 0; k < n; ++k) {
    int32_t& x = points[2 * k];
    int32_t& y = points[2 * k + 1];
    x = I(U(frame->x) + U(VMLMulDiv(x, frame->width, frame->coordWidth)) - U(offX));
    y = I(U(frame->y) + U(VMLMulDiv(y, frame->height, frame->coordHeight)) - U(offY));
  }
  return 0;
}

// Opens a frame for a shape-like element and, unless the element is a shape type, resets the
// current shape to its defaults. VMLApplyShapeStyle then places the frame and VMLEndShape closes
// it. If the store cannot grow, the count is unchanged and no frame is opened.
uint16_t VMLPushFrame(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!s || !tag) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  if (info->frameCount >= info->frameCapacity || !s->frames.pointer) {
    const uint16_t g = VMLGrowBlock16(&s->frames, &info->frameCapacity, info->frameCount,
                                      kFrameStep, sizeof(VMLFrame), kVMLMaxFrames);
    if (g != 0) return kFutNoMemoryStore;
  }
  // Fetched after the growth above, which may have replaced the store.
  VMLFrame* frames = Frames(s);
  VMLFrame* f = &frames[info->frameCount];
  std::memset(f, 0, sizeof *f);
  // Inside an open drawing a frame starts out covering its parent's whole coordinate space, so
  // whatever its style leaves unset keeps the parent's extent.
  if ((info->drawingFlags & kVMLDrawFrameOpen) && info->frameCount > 0) {
    const VMLFrame& parent = frames[info->frameCount - 1];
    f->originX = f->x = parent.originX;
    f->originY = f->y = parent.originY;
    f->coordWidth = f->width = parent.coordWidth;
    f->coordHeight = f->height = parent.coordHeight;
  }
  // A shape type leaves the block as it is, apart from shapeType below.
  if (tag->id != kVMLTagShapetype) {
    VMLShapeBlock& b = s->shape;
    std::memset(&b, 0, sizeof b);
    b.fillOn = 1;
    b.fillColor = 0xFFFFFF;
    b.fillImageId = -1;
    b.strokeOn = 1;
    b.pen.style = 0x200;
    b.pen.width = 15;
    b.pen.width2 = 15;
    for (VMLLineEnd* end : {&b.lineStart, &b.lineEnd}) {
      end->size = 24;
      end->width = 0x10001;
      end->length = 0x10001;
    }
    b.titleId = -1;
  }
  s->shape.shapeType = kVMLNoIndex;
  ++info->frameCount;
  SetTop(s);
  return 0;
}

// Builds up to three steps, in the order move and scale, flip, rotate, and sends them as one push
// record. A frame that needs none sends nothing and stays unmarked, so no pop follows. Call it
// once per frame: a second push would still get a single pop.
uint16_t VMLOutputTransform(VMLState* s) {
  const VMLFrame* f = s ? s->topFrame : nullptr;
  if (!f) return 0;
  // Seven header words and room for three steps of ten words each, matching the 28 + 40 * n bytes
  // sent below.
  int32_t rec[7 + 30];
  std::memset(rec, 0, sizeof rec);
  int32_t* e = rec + 7;
  uint32_t n = 0;
  // The centre of the placed frame, in the parent's coordinates; flips and rotation turn about it.
  const uint32_t cx = U(f->x) + (U(f->width) >> 1);
  const uint32_t cy = U(f->y) + (U(f->height) >> 1);

  uint32_t flags = 0;
  const int32_t dx = I(U(f->x) - U(f->originX));
  const int32_t dy = I(U(f->y) - U(f->originY));
  if (dx) flags |= 4;
  if (dy) flags |= 8;
  if (f->width != f->coordWidth) flags |= 16;
  if (f->height != f->coordHeight) flags |= FitsText(s) ? 32 | 0x200 : 32;
  if (flags) {
    int32_t* w = e + 10 * n++;
    w[0] = I(flags);
    w[1] = f->originX;
    w[2] = f->originY;
    w[3] = dx;
    w[4] = dy;
    w[5] = I(ScalePair(f->width, f->coordWidth));
    w[6] = I(ScalePair(f->height, f->coordHeight));
  }
  if (f->flip) {
    int32_t* w = e + 10 * n++;
    w[0] = (f->flip & 1 ? 16 : 0) | (f->flip & 2 ? 32 : 0);
    w[1] = I(cx);
    w[2] = I(cy);
    // In the packing of ScalePair, -65535 is -1 in the upper half and 1 in the lower, a scale of
    // -1 to 1.
    if (f->flip & 1) w[5] = -65535;
    if (f->flip & 2) w[6] = -65535;
  }
  if (f->rotation) {
    int32_t* w = e + 10 * n++;
    // The angle is sent negated, and each flip reverses it once more, so a flip on both axes
    // cancels out: a rotation of 30 goes out as -30, or as 30 with a single flip.
    int32_t angle = I(0u - U(f->rotation));
    if (f->flip & 1) angle = I(0u - U(angle));
    if (f->flip & 2) angle = I(0u - U(angle));
    w[0] = 2;
    w[1] = I(cx);
    w[2] = I(cy);
    w[9] = angle;
  }
  if (n == 0) return 0;
  rec[0] = 28;
  rec[1] = f->x;
  rec[2] = f->y;
  rec[3] = I(U(f->x) + U(f->width));
  rec[4] = I(U(f->y) + U(f->height));
  rec[5] = I(n);
  rec[6] = FitsText(s) ? 2 : 0;
  // Tells VMLPopFramesTo and VMLEndShape that this frame owes the host a pop.
  s->topFrame->flags |= 1;
  FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, kTransformPush, 28 + 40 * n, rec);
  return 0;
}

// Starts the host object for a top-level shape and fills the drawing record from its style; a null
// style counts as zeros. VMLApplyShapeStyle calls it when no drawing is open, and the open flag
// set here keeps nested shapes from starting another.
uint16_t VMLBeginFrame(VMLStyle* style, VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  VMLStyle none;
  if (!style) {
    std::memset(&none, 0, sizeof none);
    style = &none;
  }
  info->drawingFlags |= kVMLDrawFrameOpen;
  if (style->flags & kVMLStyleHidden) info->drawingFlags |= kVMLDrawHidden;
  // In this mode the drawing still counts as open, but nothing goes to the host and the drawing
  // record is not filled.
  if (info->mode == 2) return 0;
  const VMLShapeEntry* entry = VMLCurrentShape(s);
  const uint32_t serial = entry ? entry->serial : 0;
  FUT_HOST_CALL(&s->host, HostBeginObject, kObjectDrawing, serial | 0x100000u, nullptr);
  FUT_HOST_CALL(&s->host, HostSetDrawingKind, 6u, 6u, nullptr);
  if (info->verticalGrid[0] == 1 || info->horizontalGrid[0] == 1) {
    FUT_HOST_CALL(&s->host, HostSetAttribute, 253u, info->verticalGrid[0], info->verticalGrid[1],
                  info->verticalGrid[2]);
    FUT_HOST_CALL(&s->host, HostSetAttribute, 254u, info->horizontalGrid[0],
                  info->horizontalGrid[1], info->horizontalGrid[2]);
  }
  // Both calls come before the header and the record, which take their sizes from the adjusted
  // box.
  VMLNormalizeRotation(style);
  VMLEnforceMinSize(&style->box.x);
  const VMLPositionBlock& b = style->box;
  const bool autoHeight = FitsText(s);
  if (autoHeight) s->shape.autoHeight = 1;
  // The first word is the header's own size, 12 words of 4 bytes; the corners follow as left, top,
  // right, bottom.
  const uint32_t header[12] = {48, U(b.x), U(b.y), U(b.x) + U(b.width), U(b.y) + U(b.height), 1440,
                               1440, autoHeight ? 0x10000400u : 0x10000000u, 0, 0, 0xFFFFFF, 0};
  FUT_HOST_CALL(&s->host, HostPutDrawingHeader, header);
  FUT_HOST_CALL(&s->host, HostSetCharset, kCharset);

  VMLDrawingRecord& d = info->drawing;
  std::memset(&d, 0, sizeof d);
  d.one = 1;
  d.anchor[0] = s->hostKind;
  d.width = b.width;
  // With a height that follows the text, the record carries 0 and flag 4 in place of the style's
  // height.
  d.height = autoHeight ? 0 : b.height;
  d.flags = (autoHeight ? 4u : 0u) | 24u;
  d.wrapLeft = style->flags & kVMLStyleWrapLeft ? b.wrapLeft : 180;
  d.wrapRight = style->flags & kVMLStyleWrapRight ? b.wrapRight : 180;
  d.wrapTop = style->flags & kVMLStyleWrapTop ? b.wrapTop : 0;
  d.wrapBottom = style->flags & kVMLStyleWrapBottom ? b.wrapBottom : 0;
  d.zIndex = style->flags & kVMLStyleZIndex ? b.zIndex : 1;
  d.minusOne = -1;

  info->position = b;
  info->altTextId = s->shape.altId;
  info->hyperlinkFlags = s->shape.hyperlinkFlags;
  info->hyperlinkRef = s->shape.hyperlinkRef;
  info->hyperlinkTitle = s->shape.hyperlinkTitle;
  // The alternative text and hyperlink now belong to the drawing; clearing them keeps the shape
  // from carrying them as well.
  s->shape.altId = s->shape.hyperlinkFlags = s->shape.hyperlinkRef = s->shape.hyperlinkTitle = 0;
  const uint32_t xFlags = kVMLStyleLeft | kVMLStyleMarginLeft | kVMLStyleCenterX;
  const uint32_t yFlags = kVMLStyleTop | kVMLStyleMarginTop | kVMLStyleCenterY;
  // An element without positioning, or one with position 2 but no offset or centring on either
  // axis, is treated as inline. The change goes to the copy in info, not to the style.
  if (style->position == 0 || (style->position == 2 && !(style->flags & (xFlags | yFlags)))) {
    info->position.horizontalRelative = 1;  // inline
  }
  info->drawingLeft = b.x;
  info->drawingTop = b.y;
  return 0;
}

// Settles the frame's placement first, then its coordinate system, then the output, since each
// step reads what the one before it stored. Properties without their style flag keep the values
// VMLPushFrame gave them.
uint16_t VMLApplyShapeStyle(VMLStyle* style, uint16_t coordFlags, VMLState* s) {
  VMLFrame* f = s ? s->topFrame : nullptr;
  if (!f) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  if (style) {
    const uint32_t fl = style->flags;
    if (fl & (kVMLStyleLeft | kVMLStyleMarginLeft | kVMLStyleCenterX)) f->x = style->box.x;
    if (fl & (kVMLStyleTop | kVMLStyleMarginTop | kVMLStyleCenterY)) f->y = style->box.y;
    if (fl & kVMLStyleWidth) f->width = style->box.width;
    if (fl & kVMLStyleHeight) f->height = style->box.height;
    if (fl & kVMLStyleRotation) f->rotation = style->rotation;
    if (fl & kVMLStyleFlipX) f->flip |= 1;
    if (fl & kVMLStyleFlipY) f->flip |= 2;
    if (fl & kVMLStyleTextAnchor) {
      s->shape.flags |= 8;
      s->shape.textAnchor = style->textAnchor;
    }
    if (fl & kVMLStyleHidden) f->flags |= 2;
    const VMLPositionBlock& b = style->box;
    // A percentage replaces the absolute size set above, provided the area between the margins is
    // positive.
    if ((b.percentFlags & 16) && b.heightRelative == 5) {
      PerMille(info->pageHeight, info->marginTop, info->marginBottom, b.heightPercent, &f->height);
    }
    if ((b.percentFlags & 32) && b.widthRelative == 4) {
      PerMille(info->pageWidth, info->marginLeft, info->marginRight, b.widthPercent, &f->width);
    }
  }
  // Bit 2 of coordFlags says that a coordinate size was given, bit 1 an origin. With neither, the
  // frame's coordinates equal its placement, so VMLOutputTransform finds nothing to move or scale.
  // A size without an origin puts the origin at 0, 0.
  if (coordFlags & 2) {
    if (f->coordHeight == 0) f->coordHeight = f->height;
    if (!(coordFlags & 1)) f->originX = f->originY = 0;
  } else {
    f->coordWidth = f->width;
    f->coordHeight = f->height;
    if (!(coordFlags & 1)) {
      f->originX = f->x;
      f->originY = f->y;
    }
  }
  // Starts as the shape's whole coordinate space, in its own units; VMLEndShape converts it to the
  // parent's.
  s->shape.bounds[0] = f->originX;
  s->shape.bounds[1] = f->originY;
  s->shape.bounds[2] = I(U(f->originX) + U(f->coordWidth));
  s->shape.bounds[3] = I(U(f->originY) + U(f->coordHeight));
  // The drawing header has to reach the host before the transform record that belongs to it.
  if (!(info->drawingFlags & kVMLDrawFrameOpen)) VMLBeginFrame(style, s);
  return VMLOutputTransform(s);
}

uint16_t VMLEndShape(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!s || !tag) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  // Content goes out while the frame is still on the stack, because its hidden flag is read there
  // and its transform must still apply.
  if (tag->id != kVMLTagShapetype) EndShapeContent(reader, s);
  if (info->frameCount > 0 && s->frames.pointer) {
    // Copied because the frame is still needed for scaling the bounds after the count has dropped.
    VMLFrame popped = Frames(s)[info->frameCount - 1];
    --info->frameCount;
    if (popped.flags & 1) FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, kTransformPop, 0u, nullptr);
    if (info->frameCount > 0) {
      // The shape's bounds, from its own coordinates into its parent's.
      VMLScalePoints(&popped, s->shape.bounds, 2);
    }
    SetTop(s);
  }
  // The break is sent only when the shape was not read inside another one, and the host's answer
  // is kept in breakAnswer.
  if (!(s->readingFlags & kVMLReadInShape)) {
    info->breakAnswer = static_cast<uint16_t>(FUT_HOST_CALL(&s->host, HostPutBreak, 11u, 0u));
  }
  return 0;
}
