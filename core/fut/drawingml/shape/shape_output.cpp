// Sending one shape: marker, hyperlink, pen, line ends, brush, transform,
// content, media, picture and text body.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "drawingml/shape/shape_output_paint.h"
#include "drawingml/shape/shape_read_links.h"
#include "oa12shaperead.h"

namespace {

// The hyperlink object is opened for an external click hyperlink with a
// target; deciding it from the shape (not from what an earlier call did)
// lets a resumed output close it exactly once.
bool OpensHyperlink(const Oa12Shape* shape) {
  return (shape->flags & kOa12ShapeHyperlink) && shape->hyperlink.mode == kOa12LinkExternal &&
         shape->hyperlink.target && shape->hyperlink.length > 0;
}

uint32_t MarkerId(const Oa12Shape* shape) {
  return (shape->filterWords[0] << 16) | static_cast<uint32_t>(shape->id);
}

void OutputMedia(const Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  const Oa12Media& media = shape->media;
  if (media.targetMode == kOa12LinkExternal && media.target && media.targetLength > 0) {
    uint32_t id = kOa12NoReference;
    FUT_HOST_CALL(table, HostRegisterString, media.target, kOa12Charset, media.targetLength, &id);
    // The host writes the media's reference id into the record: the media's
    // own host reference word.
    auto* record = reinterpret_cast<HostReference*>(const_cast<uint32_t*>(&media.hostRefId));
    Oa12BeginReference(table, record);
    Oa12ReferenceProperty(table, kOa12RefLinkPath, id, 0);
    Oa12EndReference(table, record);
  } else if (media.targetMode == kOa12LinkInternal && media.targetLength > 0 &&
             media.rangeLength > 0) {
    HostReference record;
    Oa12BeginReference(table, &record);
    Oa12ReferenceRange(state, media.rangeStart, media.rangeLength);
    if (media.flags & kOa12MediaRangeFlag)
      Oa12ReferenceProperty(table, kOa12RefExtraRange, media.extraCode, 0);
    Oa12EndReference(table, &record);
  }
}

// The transform record of a frame in twips that is turned, flipped, or an
// OLE frame. Kept out of line: most shapes have none.
__attribute__((noinline)) void PutTransform(const Oa12Xfrm& x, bool ole,
                                            const HostFunctionTable* table) {
  const bool flipH = (x.flips & kOa12FlipH) != 0, flipV = (x.flips & kOa12FlipV) != 0;
  struct {
    HostTransformHeader header;
    HostTransformEntry entries[3];
  } record;
  memset(&record, 0, sizeof record);
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(x.x) + x.cx / 2));
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(x.y) + x.cy / 2));
  uint32_t n = 0;
  if (flipH) {
    record.entries[n].kind = kHostXfrmFlipH;
    record.entries[n].hFactor = kHostXfrmFlipFactor;
    record.entries[n].centerX = cx;
    record.entries[n++].centerY = cy;
  }
  if (flipV) {
    record.entries[n].kind = kHostXfrmFlipV;
    record.entries[n].vFactor = kHostXfrmFlipFactor;
    record.entries[n].centerX = cx;
    record.entries[n++].centerY = cy;
  }
  if (ole) {
    record.entries[n].kind = kHostXfrmOleEnd;
    record.entries[n].centerX = cx;
    record.entries[n++].centerY = cy;
  } else if (x.rot != 0) {
    record.entries[n].kind = kHostXfrmRotate;
    record.entries[n].centerX = cx;
    record.entries[n].centerY = cy;
    record.entries[n++].angle = static_cast<uint32_t>(Oa12HostAngle(x.rot));
  }
  record.header.size = sizeof(HostTransformHeader);
  record.header.left = x.x;
  record.header.top = x.y;
  record.header.right = static_cast<int32_t>(static_cast<int64_t>(x.x) + x.cx);
  record.header.bottom = static_cast<int32_t>(static_cast<int64_t>(x.y) + x.cy);
  record.header.count = n;
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTransform,
                static_cast<uint32_t>(sizeof(HostTransformHeader) + n * sizeof(HostTransformEntry)),
                &record);
}

}  // namespace

Oa12Xfrm Oa12TwipsXfrm(const Oa12Shape* shape) {
  Oa12Xfrm x = shape->xfrm;
  if (!shape->twips) {
    x.x = Oa12EmuToTwips(x.x);
    x.y = Oa12EmuToTwips(x.y);
    x.cx = Oa12EmuToTwips(x.cx);
    x.cy = Oa12EmuToTwips(x.cy);
  }
  return x;
}

namespace {

// Oa12OutputTransform's work, inlined into the shape output.
inline __attribute__((always_inline)) void Transform(Oa12Shape* shape, Oa12State* state,
                                                     const HostFunctionTable* table) {
  Oa12OutputFrame& frame = state->saved.frame;
  frame.kind = shape->kind;
  frame.flags = shape->flags;
  // Copied whole, then the frame's lengths converted in place (as
  // Oa12TwipsXfrm converts them).
  Oa12Xfrm& x = frame.xfrm;
  memcpy(&x, &shape->xfrm, sizeof x);
  if (!shape->twips) {
    x.x = Oa12EmuToTwips(x.x);
    x.y = Oa12EmuToTwips(x.y);
    x.cx = Oa12EmuToTwips(x.cx);
    x.cy = Oa12EmuToTwips(x.cy);
  }
  if (shape->kind == kOa12KindLegacy || (x.flips & (kOa12FlipH | kOa12FlipV)) != 0 || x.rot != 0)
    PutTransform(x, shape->kind == kOa12KindLegacy, table);
  if (shape->kind == kOa12KindChart) Oa12BeginChartObject(shape, state, table);
}

}  // namespace

void Oa12OutputTransform(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  Transform(shape, state, table);
}

void Oa12OutputShape(uint32_t* done, Oa12Shape* shape, Oa12State* state) {
  if (done) *done = 0;
  if (!shape || !state) return;
  const HostFunctionTable* table = &state->host;
  state->currentShape = shape;
  const bool fresh = state->saved.outputFlag == kOa12OutputIdle;
  const uint32_t marker = MarkerId(shape);
  // The marker frames the whole shape: opened with a new shape, closed once
  // it is complete, so that it nests with the objects inside it across a
  // stop.
  if (state->shapeMarker && fresh)
    FUT_HOST_CALL(table, HostBeginObject, kOa12ObjShapeMarker, marker, shape);
  if (fresh) {
    if (OpensHyperlink(shape)) Oa12OutputHyperlink(&shape->hyperlink, state, table);
    Oa12OutputLine(&shape->line, state, table);
    Oa12OutputFill(&shape->fill, state, table);
    if (shape->kind != kOa12KindNone) Transform(shape, state, table);
  }
  state->saved.outputFlag = kOa12OutputBusy;
  if (shape->kind != kOa12KindNone) {
    const uint32_t options = state->saved.options;
    if (!done) state->saved.options |= kOa12OptionNoChartBreaks;
    Oa12OutputShapeContent(shape, state, table);
    state->saved.options = options;
  }
  if (state->saved.outputFlag == kOa12OutputBusy) {
    if (shape->kind != kOa12KindNone) {
      if (shape->kind == kOa12KindChart) Oa12OutputChartPlacement(shape, state, table);
      const Oa12OutputFrame& frame = state->saved.frame;
      if (shape->kind == kOa12KindLegacy || frame.xfrm.flips != 0 || frame.xfrm.rot != 0)
        FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTransformEnd, 0, nullptr);
    }
    if (shape->flags & kOa12ShapeMedia) OutputMedia(shape, state, table);
    if (shape->flags & kOa12ShapePicture) Oa12OutputPicture(shape, state, table);
    if (shape->flags & kOa12ShapeTextBody)
      Oa12OutputTextBody(shape, state, table);
    if (OpensHyperlink(shape))
      FUT_HOST_CALL(table, HostEndObject, kOa12ObjHyperlink, kOa12HyperlinkEndId);
    state->saved.outputFlag = kOa12OutputIdle;
    if (done) *done = 1;
    if (state->shapeMarker) FUT_HOST_CALL(table, HostEndObject, kOa12ObjShapeMarker, marker);
  }
  state->currentShape = nullptr;
}
