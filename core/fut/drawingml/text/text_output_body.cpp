// The text body of a shape and its text frame: the text rectangle of the
// shape's geometry with the body's insets, anchoring, rotation and vertical
// text, then the paragraphs, each closed by the paragraph break.

#include <stdint.h>
#include <string.h>

#include "drawingml/shared/host_output.h"
#include "drawingml/text/text_output_internal.h"
#include "fut/geometry/whole_text_rect.h"
#include "oa12geometry.h"
#include "oa12textout.h"

namespace {

// Body flags set by the diagram readers (not by the text-body reader).
constexpr uint32_t kBodyDiagramWrap = 0x2000;   // the drawing reader: wrap in the diagram's way
constexpr uint32_t kBodyDiagramTurned = 0x4000; // the corrections turned the text

// Content roles of the filter's shapes that the text output looks at.
constexpr uint32_t kRoleTextBodyObject = 7;     // body wrapped in a text-body object, kind 16
constexpr uint32_t kRoleTextBodyObject2 = 8;    // the same, kind 8
constexpr uint32_t kRoleTextA = 4;              // frame flag kHostTextFrameTextRole
constexpr uint32_t kRoleTextB = 16;

// Horizontal writing: the vertical-text mode when the body gives none.
constexpr uint32_t kVertHorz = 2;
constexpr uint32_t kVert270 = 5;

// Half a turn in 60000ths of a degree, added for a vertical flip.
constexpr int64_t kHalfTurn = 10800000;

// Host text-body record kinds for roles 7 and 8.
constexpr uint32_t kTextBodyRecordSize = 84;

int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int64_t EmuToTwips64(int64_t emu) { return (emu + 318) / 635; }

// The middle of a transform's box (offset + extent / 2, truncated).
void Middle(const Oa12Xfrm& x, int64_t* cx, int64_t* cy) {
  *cx = static_cast<int64_t>(x.x) + x.cx / 2;
  *cy = static_cast<int64_t>(x.y) + x.cy / 2;
}

uint32_t FrameFlags(const Oa12Shape& shape) {
  const Oa12TextBody& body = shape.textBody;
  uint32_t flags = 0;
  if (body.anchor == 1)
    flags |= kHostTextFrameMiddle;
  else if (body.anchor == 3)
    flags |= kHostTextFrameBottom;
  else
    flags |= kHostTextFrameTop;
  if (body.flags & kOa12BodyAnchorCtr) flags |= kHostTextFrameAnchorCtr;
  if (body.flags & kOa12BodyNoWrap)
    flags |= kHostTextFrameNoWrap;
  else if (body.flags & kBodyDiagramWrap)
    flags |= kHostTextFrameDiagramWrap;
  if (shape.contentRole == kRoleTextA || shape.contentRole == kRoleTextB)
    flags |= kHostTextFrameTextRole;
  if (body.flags & kOa12BodyEffects) flags |= kHostTextFrameEffects;
  flags |= (body.flags & kBodyDiagramTurned) ? kHostTextFrameCorrected : kHostTextFrameDefault;
  return flags;
}

}  // namespace

namespace {

// The preset rectangle of a text box that is not the whole frame: the
// shape's adjust values, then the guides. Out of line: most shapes are
// rectangles.
__attribute__((noinline)) void PresetTextRect(const Oa12Shape* shape, uint32_t textAngle,
                                              uint16_t wholeBox, uint32_t vertMode, int32_t rect[4]) {
  // Adjust values in list order: adj and adj1 share slot 1, adj2..adj8 take
  // slots 2..8; a later entry overwrites an earlier one.
  Oa12PresetAdjusts adjusts;
  memset(&adjusts, 0, sizeof adjusts);
  const Oa12List& list = shape->adjusts;
  for (int32_t i = 0; list.items && i < list.count; ++i) {
    const Oa12Adjust* a = OA12_LIST_AT(&list, const Oa12Adjust, i);
    if (a->nameIndex < kOa12AdjustNameAdj || a->nameIndex > kOa12AdjustNameAdj8) continue;
    const uint32_t slot = a->nameIndex <= kOa12AdjustNameAdj1 ? 0 : a->nameIndex - kOa12AdjustNameAdj1;
    adjusts.slot[slot].present = 1;
    adjusts.slot[slot].value = a->value;
  }
  Oa12CalcPresetTextRect(shape->kind, textAngle, wholeBox, vertMode, &adjusts, rect);
}

// Oa12GetTextRect without the argument checks; a whole-frame text box needs
// no adjust values.
inline void TextRect(const Oa12Shape* shape, const Oa12Xfrm& transform, uint32_t textAngle,
                     uint16_t wholeBox, uint32_t vertMode, int32_t rect[4]) {
  rect[0] = transform.x;
  rect[1] = transform.y;
  rect[2] = Clamp32(static_cast<int64_t>(transform.x) + transform.cx);
  rect[3] = Clamp32(static_cast<int64_t>(transform.y) + transform.cy);
  if (futgeom::TextBoxIsWholeFrame(shape->kind, wholeBox))
    futgeom::WholeFrameTextRect(textAngle, rect);
  else
    PresetTextRect(shape, textAngle, wholeBox, vertMode, rect);
}

// Insets applied as pairs, only where the box is wider (taller) than both
// together.
inline void ApplyInsets(int64_t lIns, int64_t tIns, int64_t rIns, int64_t bIns, int64_t* left, int64_t* top,
                        int64_t* right, int64_t* bottom) {
  if (*right - *left > lIns + rIns) {
    *left += lIns;
    *right -= rIns;
  }
  if (*bottom - *top > tIns + bIns) {
    *top += tIns;
    *bottom -= bIns;
  }
}

// Any frame: the body's own transform, turned, flipped or vertical text, or
// a box already in twips.
__attribute__((noinline)) void FullFrame(const Oa12Shape* shape, HostTextFrame* frame) {
  const Oa12TextBody& body = shape->textBody;
  const bool vertGiven = (body.flags & kOa12BodyVert) && body.vert != 0 && body.vert != kVertHorz;
  const uint32_t vertMode = vertGiven ? body.vert : kVertHorz;

  // Rectangle, rotation (60000ths of a degree, clockwise) and centre, in the
  // unit of the shape's transform. Sums of file values are kept in 64 bits.
  int32_t r32[4] = {0, 0, 0, 0};
  int64_t rotation = 0;
  int64_t cx = 0, cy = 0;
  if (body.flags & kOa12BodyXfrm) {
    TextRect(shape, body.xfrm, static_cast<uint32_t>(body.textAngle), body.wholeBox, vertMode, r32);
    rotation = body.xfrm.rot;
    if (rotation != 0 || vertMode != kVertHorz) Middle(body.centred == 1 ? shape->xfrm : body.xfrm, &cx, &cy);
    if (body.xfrm.flips & kOa12FlipV) {
      rotation += kHalfTurn;
      Middle(body.xfrm, &cx, &cy);
    }
  } else {
    TextRect(shape, shape->xfrm, 0, body.wholeBox, kVertHorz, r32);
    if (shape->xfrm.rot != 0 || body.xfrm.rot != 0 || vertGiven) {
      rotation = static_cast<int64_t>(body.xfrm.rot) + shape->xfrm.rot;
      Middle(shape->xfrm, &cx, &cy);
    }
    if (shape->xfrm.flips & kOa12FlipV) {
      rotation += kHalfTurn;
      Middle(shape->xfrm, &cx, &cy);
    }
  }
  int64_t left = r32[0], top = r32[1], right = r32[2], bottom = r32[3];

  // Insets (EMU): a box already in twips compares and takes them in twips.
  int64_t lIns = body.lIns, rIns = body.rIns, tIns = body.tIns, bIns = body.bIns;
  if (shape->twips) {
    lIns = EmuToTwips64(lIns);
    rIns = EmuToTwips64(rIns);
    tIns = EmuToTwips64(tIns);
    bIns = EmuToTwips64(bIns);
  }
  ApplyInsets(lIns, tIns, rIns, bIns, &left, &top, &right, &bottom);
  if (!shape->twips) {
    left = EmuToTwips64(left);
    top = EmuToTwips64(top);
    right = EmuToTwips64(right);
    bottom = EmuToTwips64(bottom);
    cx = EmuToTwips64(cx);
    cy = EmuToTwips64(cy);
  }
  rotation /= 6000;  // tenths of a degree, as the frame record takes them

  // Vertical text: the box is turned a quarter about its centre.
  if (vertGiven) {
    const int64_t w = right - left, h = bottom - top;
    left = cx - (h + 1) / 2;
    right = cx + (h + 1) / 2;
    top = cy - (w + 1) / 2;
    bottom = cy + (w + 1) / 2;
    rotation += vertMode == kVert270 ? 2700 : 900;
  }

  frame->left = Clamp32(left);
  frame->top = Clamp32(top);
  frame->right = Clamp32(right);
  frame->bottom = Clamp32(bottom);
  frame->rotation = static_cast<uint32_t>(Clamp32(rotation));
  frame->centerX = Clamp32(cx);
  frame->centerY = Clamp32(cy);
}

// The frame of most shapes: the shape's own box in EMU, neither turned nor
// flipped upside down, horizontal text: FullFrame's steps for rotation 0
// and centre 0. A sum of two 32-bit values in EMU is within 32 bits once in
// twips, so nothing is clamped.
void PlainFrame(const Oa12Shape* shape, HostTextFrame* frame) {
  const Oa12TextBody& body = shape->textBody;
  int32_t r32[4];
  TextRect(shape, shape->xfrm, 0, body.wholeBox, kVertHorz, r32);
  int64_t left = r32[0], top = r32[1], right = r32[2], bottom = r32[3];
  ApplyInsets(body.lIns, body.tIns, body.rIns, body.bIns, &left, &top, &right, &bottom);
  frame->left = static_cast<int32_t>(EmuToTwips64(left));
  frame->top = static_cast<int32_t>(EmuToTwips64(top));
  frame->right = static_cast<int32_t>(EmuToTwips64(right));
  frame->bottom = static_cast<int32_t>(EmuToTwips64(bottom));
}

}  // namespace

void Oa12GetTextRect(const Oa12Shape* shape, const Oa12Xfrm* transform, uint32_t textAngle,
                     uint16_t wholeBox, uint32_t vertMode, int32_t rect[4]) {
  if (!shape || !transform || !rect) return;
  TextRect(shape, *transform, textAngle, wholeBox, vertMode, rect);
}

namespace {

// Oa12OutputTextFrame for a shape and table given; inlined into the text
// body output, which sends the frame of every body.
inline void TextFrame(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  if (state) state->listLevelMask = 0;
  const Oa12TextBody& body = shape->textBody;
  HostTextFrame frame;
  memset(&frame, 0, sizeof frame);
  const bool vertGiven = (body.flags & kOa12BodyVert) && body.vert != 0 && body.vert != kVertHorz;
  if (!(body.flags & kOa12BodyXfrm) && !vertGiven && !shape->twips && shape->xfrm.rot == 0 &&
      body.xfrm.rot == 0 && !(shape->xfrm.flips & kOa12FlipV))
    PlainFrame(shape, &frame);
  else
    FullFrame(shape, &frame);
  frame.flags = FrameFlags(*shape);
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTextFrameBegin, sizeof frame, &frame);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrTextBlockBegin, 0, nullptr);
}

}  // namespace

void Oa12OutputTextFrame(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  if (!shape || !table) return;
  TextFrame(shape, state, table);
}

void Oa12OutputTextBody(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  if (!shape || !state || !table) return;
  Oa12TextBody& body = shape->textBody;
  if (body.paras.count <= 0 || !body.paras.items || !(body.flags & kOa12BodyHasText)) return;

  const uint32_t id = state->objectCounter;
  TextFrame(shape, state, table);

  const bool wrapped =
      shape->contentRole == kRoleTextBodyObject || shape->contentRole == kRoleTextBodyObject2;
  if (wrapped) {
    const bool seven = shape->contentRole == kRoleTextBodyObject;
    uint8_t record[kTextBodyRecordSize];
    memset(record, 0, sizeof record);
    FUT_HOST_CALL(table, HostPutTextBodyRecord, seven ? 16u : 8u, seven ? 1u : 2u, record);
    FUT_HOST_CALL(table, HostPutTextBodyLink, 0u, id, seven ? 1u : 2u);
    FUT_HOST_CALL(table, HostBeginObject, kOa12ObjTextBody, id, nullptr);
    state->objectCounter += 1;
  }

  for (int32_t i = 0; i < body.paras.count; ++i) {
    Oa12OutputPara(OA12_LIST_AT(&body.paras, Oa12Para, i), state, table);
    FUT_HOST_CALL(table, HostPutBreak, kOa12BreakParagraph, 0u);
  }

  if (wrapped) FUT_HOST_CALL(table, HostEndObject, kOa12ObjTextBody, id);

  // Close the list levels the bullets opened, lowest first.
  const uint32_t levels = (1u << kOa12ListLevels) - 1;
  for (uint32_t open = state->listLevelMask & levels; open != 0; open &= open - 1) {
    const uint32_t level = static_cast<uint32_t>(__builtin_ctz(open));
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrListLevel, kOa12ListKind, level, 0u);
  }
  state->listLevelMask = 0;

  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrTextBlockEnd, 0, nullptr);
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTextFrameEnd, 0, nullptr);
}
