// User shapes: the chart-drawing part of a chart, its shapes anchored in
// fractions of the chart frame or by a position and size, sent through the
// shape output inside the chart's object, with group transforms pushed and
// popped around the members of each group.

#include <math.h>
#include <string.h>

#include "charts/chart_series.h"
#include "charts/chart_values.h"
#include "heap.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "oa12textread.h"

// Used in this file only.
static uint16_t Oa12ParseChartUserShape(Oa12ChartAnchor* anchor, const O12TagRecord* tag, UTXMLREADER* reader,
                                        Oa12ChartCtx* ctx);
// The definitions further down omit static; these earlier declarations are what keep them private
// to the file.
static uint16_t Oa12ParseChartGrpSpPr(Oa12ChartAnchor* anchor, const O12TagRecord* tag, UTXMLREADER* reader,
                                      Oa12ChartCtx* ctx);
static uint16_t Oa12OutputChartGroupTransform(uint16_t* entry, const Oa12Xfrm* xfrm, Oa12ChartCtx* ctx);

namespace {

constexpr uint32_t kRecTransformPush = 782, kRecTransformPop = 783;
// Bit of a group's stack entry, set when its push record is sent, so that closing the group knows
// whether a pop is due.
constexpr uint16_t kEntryPushed = 0x1;
// Bits of a step's flags, naming the operations whose fields the step fills; a step left at 0 is
// not counted.
constexpr uint32_t kStepRotation = 0x2, kStepMoveX = 0x4, kStepMoveY = 0x8, kStepScaleX = 0x10,
                   kStepScaleY = 0x20;
// The layout Oa12MakeRatio returns: -1 as a signed 16-bit numerator in the high half, 1 as
// denominator in the low half.
constexpr uint32_t kFlipRatio = 0xFFFF0001u;  // -1/1
constexpr uint32_t kNumberUnits = 511;

// A twip is 635 EMU; adding 318 first rounds a non-negative length to the nearest twip: 951 gives
// 1269 / 635 = 1, 952 gives 1270 / 635 = 2. The 64-bit sum cannot overflow.
int32_t TwipsOf(int32_t emu) { return Oa12SaturateI32((static_cast<int64_t>(emu) + 318) / 635); }

// Runs a DrawingML element reader with its start tag pushed on the state's
// tag stack; the stack is put back afterwards.
template <typename F>
uint16_t WithPushed(Oa12ChartCtx* ctx, const O12TagRecord& t, F read) {
  return Oa12WithChartTagPushed(t, ctx->state, read);
}

// The element's text (at most 511 units) as a double; false when it is not
// a number.
bool ReadNumber(UTXMLREADER* reader, double* out) {
  char16_t text[kNumberUnits + 1];
  uint32_t got = 0;
  // A failed read counts as empty text, so the result is false and the caller keeps the place it
  // had.
  if (UTXMLReadContent(reader, 0, text, kNumberUnits, &got) != 0) got = 0;
  if (got > kNumberUnits) got = kNumberUnits;
  text[got] = 0;
  return got > 0 && UTXMLGetDouble(text, out, nullptr) == 0;
}

// A decimal attribute of the chart-drawing group as a 64-bit number.
bool Attr64(UTXMLREADER* reader, const char* name, int64_t* out) {
  const char16_t* v = nullptr;
  if (UTXMLGetAttribute(reader, kOa12GroupChartDrawing, name, &v, nullptr) != 0 || !v) return false;
  bool negative = false;
  if (*v == u'-') {
    negative = true;
    ++v;
  }
  // At least one digit is required: an empty value, a lone minus or a leading plus is refused and
  // *out stays untouched.
  if (*v < u'0' || *v > u'9') return false;
  int64_t n = 0;
  // Above (INT64_MAX - 9) / 10 another digit could overflow, so n sticks at INT64_MAX instead. The
  // first non-digit ends the number: "12ab" reads as 12.
  for (; *v >= u'0' && *v <= u'9'; ++v) n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + (*v - u'0');
  *out = negative ? -n : n;
  return true;
}

uint16_t* Stack(Oa12ChartAnchor* a) { return static_cast<uint16_t*>(a->stack.pointer); }

// One more open group: entry 0 (no transform pushed yet).
uint16_t PushGroup(Oa12ChartAnchor* a) {
  // Room is added four entries at a time. Capacity and depth change after the allocation has
  // succeeded, so a failure leaves both counts as they were.
  if (a->depth == a->capacity) {
    const uint32_t next = a->capacity + 4u;
    if (FUTAllocImp(&a->stack.handle, &a->stack.pointer, next * sizeof(uint16_t)) != 0) return kFutNoMemoryStack;
    a->capacity = static_cast<uint16_t>(next);
  }
  Stack(a)[a->depth++] = 0;
  return 0;
}

// Closes the innermost group: its transform is popped when one was pushed.
void PopGroup(Oa12ChartAnchor* a, Oa12ChartCtx* ctx) {
  // An end tag with no open group is ignored, which keeps depth from wrapping below zero.
  if (a->depth == 0) return;
  if (Stack(a)[a->depth - 1] & kEntryPushed) FUT_HOST_CALL(ctx->table, HostPutGraphicsRecord, kRecTransformPop, 0, nullptr);
  --a->depth;
}

// Outside groups a shape takes the anchor's place (twips, handed over in
// EMU); inside them it keeps its own transform in its group's coordinates.
void Place(Oa12Shape* shape, const Oa12ChartAnchor* a) {
  if (a->depth == 0) {
    shape->xfrm.x = Oa12SaturateI32(static_cast<int64_t>(a->x) * 635);
    shape->xfrm.y = Oa12SaturateI32(static_cast<int64_t>(a->y) * 635);
    shape->xfrm.cx = Oa12SaturateI32(static_cast<int64_t>(a->width) * 635);
    shape->xfrm.cy = Oa12SaturateI32(static_cast<int64_t>(a->height) * 635);
    shape->flags |= kOa12ShapeXfrm;
  }
  // The outermost group's frame is sent in twips, so shapes inside groups are marked; outside
  // groups the place set above is in EMU and the mark is cleared.
  shape->twips = a->depth ? 1 : 0;
}

// Ends the shape's life: its contents are destroyed once output, so callers must not destroy or
// reuse them after this.
void Send(Oa12Shape* shape, Oa12ChartCtx* ctx) {
  Oa12OutputShape(nullptr, shape, ctx->state);
  Oa12DestroyShape(shape);
}

}  // namespace

// Packs a fraction into two signed 16-bit halves, halving both terms together until they fit,
// which keeps the quotient roughly the same. 100000 / 50000 becomes 50000 / 25000, then 25000 /
// 12500, still 2. The 64-bit copies make every int32 input valid.
uint32_t Oa12MakeRatio(int32_t numerator, int32_t denominator) {
  int64_t n = numerator, d = denominator;
  while (n > 32767 || n < -32767 || d > 32767 || d < -32767) {
    n /= 2;
    d /= 2;
  }
  // Halving, or a zero argument, can leave 0; 1 takes its place so that the packed ratio has no
  // zero term.
  if (n == 0) n = 1;
  if (d == 0) d = 1;
  return (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(n))) << 16) |
         static_cast<uint16_t>(static_cast<int16_t>(d));
}

// Builds up to three steps in a fixed order: the child frame onto the group's frame, then flips,
// then rotation, the last two about the centre of the group's frame. They go out as one push
// record, and the bit set in entry makes PopGroup send the matching pop.
uint16_t Oa12OutputChartGroupTransform(uint16_t* entry, const Oa12Xfrm* xfrm, Oa12ChartCtx* ctx) {
  if (!entry || !xfrm || !ctx) return 0;
  struct Step {
    uint32_t flags;
    int32_t centreX, centreY, moveX, moveY;
    uint32_t ratioX, ratioY, zero1, zero2, angle;
  };
  struct {
    uint32_t size;
    int32_t left, top, right, bottom;
    uint32_t steps, zero;
    Step step[3];
  } r;
  static_assert(sizeof(Step) == 40, "transform step is 40 bytes");
  memset(&r, 0, sizeof r);
  const int64_t ox = xfrm->x, oy = xfrm->y, cx = xfrm->cx, cy = xfrm->cy;
  // The size of the header alone, up to the first step; the length handed to the host adds 40
  // bytes for each step in use.
  r.size = 28;
  r.left = xfrm->x;
  r.top = xfrm->y;
  r.right = Oa12SaturateI32(ox + cx);
  r.bottom = Oa12SaturateI32(oy + cy);
  // The child frame scaled and moved onto the group's frame; a zero child
  // extent means no scaling.
  Step& move = r.step[r.steps];
  // Scaling also shifts the child origin, so the move is measured from the scaled origin. With x
  // 50, cx 400, chX 100 and chCx 200 the ratio is 2, chx becomes 200 and the move is 50 - 200 =
  // -150: child 100 lands on 50, child 300 on 450.
  int64_t chx = xfrm->chX, chy = xfrm->chY;
  if (xfrm->chCx != xfrm->cx && xfrm->chCx != 0) {
    move.flags |= kStepScaleX;
    move.ratioX = Oa12MakeRatio(xfrm->cx, xfrm->chCx);
    chx = Oa12SaturateI32(static_cast<double>(cx) * static_cast<double>(xfrm->chX) / xfrm->chCx);
  }
  if (xfrm->chCy != xfrm->cy && xfrm->chCy != 0) {
    move.flags |= kStepScaleY;
    move.ratioY = Oa12MakeRatio(xfrm->cy, xfrm->chCy);
    chy = Oa12SaturateI32(static_cast<double>(cy) * static_cast<double>(xfrm->chY) / xfrm->chCy);
  }
  move.moveX = Oa12SaturateI32(ox - chx);
  move.moveY = Oa12SaturateI32(oy - chy);
  if (move.moveX) move.flags |= kStepMoveX;
  if (move.moveY) move.flags |= kStepMoveY;
  // An identity mapping is not counted, and the flip step then reuses its slot, which is still all
  // zero.
  if (move.flags) ++r.steps;
  const int32_t centreX = Oa12SaturateI32(ox + cx / 2), centreY = Oa12SaturateI32(oy + cy / 2);
  Step& flip = r.step[r.steps];
  if (xfrm->flips & kOa12FlipH) {
    flip.flags |= kStepScaleX;
    flip.ratioX = kFlipRatio;
  }
  if (xfrm->flips & kOa12FlipV) {
    flip.flags |= kStepScaleY;
    flip.ratioY = kFlipRatio;
  }
  if (flip.flags) {
    flip.centreX = centreX;
    flip.centreY = centreY;
    ++r.steps;
  }
  if (xfrm->rot != 0) {
    Step& turn = r.step[r.steps++];
    turn.flags = kStepRotation;
    turn.centreX = centreX;
    turn.centreY = centreY;
    // rot is in 60000ths of a degree, the angle in tenths, taken as 360 degrees minus the
    // rotation: 5400000 (90 degrees) gives 3600 - 900 = 2700.
    turn.angle = static_cast<uint32_t>(3600 - xfrm->rot / 6000);
  }
  // Nothing to transform: the entry stays unmarked, so no pop follows for this group.
  if (r.steps == 0) return 0;
  *entry |= kEntryPushed;
  FUT_HOST_CALL(ctx->table, HostPutGraphicsRecord, kRecTransformPush, 28 + 40 * r.steps, &r);
  return 0;
}

// Reads a group's properties up to their end tag and sends the transform found there. It relies on
// PushGroup having run for the group, since the result is noted in the innermost stack entry.
uint16_t Oa12ParseChartGrpSpPr(Oa12ChartAnchor* anchor, const O12TagRecord* tag, UTXMLREADER* reader,
                               Oa12ChartCtx* ctx) {
  if (!anchor || !tag || !reader || !ctx) return kFutBadArgument;
  for (;;) {
    O12TagRecord t;
    uint16_t s = Oa12NextChartTag(reader, &t);
    if (s) return s;
    if (t.identity == tag->identity && t.id == tag->id) {
      if (t.flags & kO12TagEnd) return 0;
      continue;
    }
    if (t.flags & kO12TagEnd) continue;
    if (t.group == kOa12GroupMain && t.id == kOa12TagXfrm && anchor->depth > 0) {
      Oa12Xfrm x;
      memset(&x, 0, sizeof x);
      s = WithPushed(ctx, t, [&] { return Oa12ParseXFRM(reader, &x, ctx->state); });
      if (s) return s;
      // Only the group's own frame is converted; the child frame keeps its units, so the scale
      // step also carries the change of unit. Deeper groups are already in their parent's child
      // coordinates.
      if (anchor->depth == 1) {  // a group of the anchor itself: its frame in twips
        x.x = TwipsOf(x.x);
        x.y = TwipsOf(x.y);
        x.cx = TwipsOf(x.cx);
        x.cy = TwipsOf(x.cy);
      }
      uint16_t& entry = Stack(anchor)[anchor->depth - 1];
      // One transform per group: a second xfrm is passed over.
      if (!(entry & kEntryPushed)) Oa12OutputChartGroupTransform(&entry, &x, ctx);
      continue;
    }
    s = Oa12SkipChartElement(&t, reader);
    if (s) return s;
  }
}

uint16_t Oa12ParseChartUserShape(Oa12ChartAnchor* anchor, const O12TagRecord* tag, UTXMLREADER* reader,
                                 Oa12ChartCtx* ctx) {
  if (!anchor || !tag || !reader || !ctx) return kFutBadArgument;
  Oa12Shape* shape = &anchor->shape;
  // Cleared without a destroy because every earlier use of this shape ended in Send or
  // Oa12DestroyShape, so it owns nothing here.
  memset(shape, 0, sizeof *shape);
  ctx->state->currentShape = shape;
  uint16_t s = 0;
  for (;;) {
    O12TagRecord t;
    s = Oa12NextChartTag(reader, &t);
    if (s) break;
    if (t.identity == tag->identity && t.id == tag->id && (t.flags & kO12TagEnd)) break;
    if (t.flags & kO12TagEnd) continue;
    if (t.group == kOa12GroupChartDrawing && t.id == kOa12CdTagSpPr) {
      s = WithPushed(ctx, t, [&] { return Oa12ParseSPPR(reader, shape, ctx->state); });
    } else if (t.group == kOa12GroupChartDrawing && t.id == kOa12CdTagStyle) {
      s = WithPushed(ctx, t, [&] { return Oa12ParseSTYLE(reader, shape, ctx->state); });
    } else if (t.group == kOa12GroupChartDrawing && t.id == kOa12CdTagTxBody) {
      s = WithPushed(ctx, t, [&] { return Oa12ParseTXBODY(reader, &shape->textBody, 1, ctx->state); });
      shape->flags |= kOa12ShapeTextBody;
    } else {
      s = Oa12SkipChartElement(&t, reader);
    }
    if (s) break;
  }
  // A shape is sent only after its end tag was reached. A part that ends inside it counts as a
  // failure here, and the half-read shape is freed instead.
  if (!s) {
    Place(shape, anchor);
    Send(shape, ctx);
  } else {
    Oa12DestroyShape(shape);
  }
  // The shape's contents are gone on both paths, so the state must not keep pointing at it.
  ctx->state->currentShape = nullptr;
  return s;
}

uint16_t Oa12ParseChartUserShapes(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!reader || !ctx || !ctx->chart) return kFutBadArgument;
  Oa12Chart* chart = ctx->chart;
  const int32_t* f = chart->frameRect;
  // Widths are taken in 64 bits because the difference of two int32 edges may not fit in 32.
  const int64_t fw = static_cast<int64_t>(f[2]) - f[0], fh = static_cast<int64_t>(f[3]) - f[1];
  Oa12ChartAnchor a;
  memset(&a, 0, sizeof a);
  bool inTo = false;
  uint16_t s = 0;
  for (;;) {
    O12TagRecord t;
    s = Oa12NextChartTag(reader, &t);
    if (s) break;
    const bool end = (t.flags & kO12TagEnd) != 0;
    if (t.group == kOa12GroupChart) {
      if (!end && t.id != kOa12ChTagUserShapes) s = Oa12SkipChartElement(&t, reader);
      if (s) break;
      continue;
    }
    // Tags of other groups are passed over one at a time, not skipped with their content.
    if (t.group != kOa12GroupChartDrawing) continue;
    switch (t.id) {
      case kOa12CdTagRelSizeAnchor: case kOa12CdTagAbsSizeAnchor:
        // Each anchor starts from an empty place, so nothing carries over from the one before.
        if (!end) a.x = a.y = a.width = a.height = 0;
        break;
      case kOa12CdTagFrom:
        if (end) chart->outputFlags &= ~kOa12ChartInFrom;
        else chart->outputFlags |= kOa12ChartInFrom;
        break;
      case kOa12CdTagTo:
        inTo = !end;
        break;
      case kOa12CdTagX: case kOa12CdTagY: {
        double v = 0;
        if (end || !ReadNumber(reader, &v)) break;
        const bool isX = t.id == kOa12CdTagX;
        const double span = static_cast<double>(isX ? fw : fh);
        if (chart->outputFlags & kOa12ChartInFrom) {
          // A fraction of the frame becomes a position in chart coordinates: with a frame from
          // 1000 to 5000, x = 0.25 gives 1000 + 4000 * 0.25 = 2000.
          const int32_t at = Oa12SaturateI32(static_cast<int64_t>(isX ? f[0] : f[1]) + Oa12SaturateI32(span * v));
          (isX ? a.x : a.y) = at;
        } else if (inTo) {
          const int64_t to = Oa12SaturateI32(span * v);
          (isX ? a.width : a.height) = Oa12SaturateI32(to - (isX ? a.x : a.y));
        }
        break;
      }
      case kOa12CdTagExt: {
        int64_t v = 0;
        if (end) break;
        // An unreadable or absent attribute leaves that extent as it was. This division drops the
        // remainder, unlike TwipsOf.
        if (Attr64(reader, "cx", &v)) a.width = Oa12SaturateI32(v / 635);
        if (Attr64(reader, "cy", &v)) a.height = Oa12SaturateI32(v / 635);
        break;
      }
      case kOa12CdTagSp: case kOa12CdTagCxnSp:
        if (!end) s = Oa12ParseChartUserShape(&a, &t, reader, ctx);
        break;
      case kOa12CdTagPic:
        if (!end) {
          // A picture uses a local shape, so it has to be freed here when reading fails; Send does
          // it otherwise.
          Oa12Shape shape;
          memset(&shape, 0, sizeof shape);
          s = WithPushed(ctx, t, [&] { return Oa12ParsePIC(reader, &shape, ctx->state); });
          if (!s) {
            Place(&shape, &a);
            Send(&shape, ctx);
          } else {
            Oa12DestroyShape(&shape);
          }
        }
        break;
      case kOa12CdTagGrpSp:
        // Every group pushes one entry, so that each end pops its own; groups
        // nested deeper than the cap are skipped whole.
        if (end) PopGroup(&a, ctx);
        else if (a.depth >= kOa12ChartMaxGroupDepth) s = Oa12SkipChartElement(&t, reader);
        else s = PushGroup(&a);
        break;
      case kOa12CdTagGrpSpPr:
        if (!end) s = Oa12ParseChartGrpSpPr(&a, &t, reader, ctx);
        break;
      default:
        if (!end) s = Oa12SkipChartElement(&t, reader);
        break;
    }
    if (s) break;
  }
  // A part that ends inside groups still closes their transforms.
  while (a.depth) PopGroup(&a, ctx);
  // Clears the flag for a part that ended inside a from element, as it lives in the chart and
  // would outlast this call.
  chart->outputFlags &= ~kOa12ChartInFrom;
  FUTFreeImp(&a.stack.handle, &a.stack.pointer);
  // The loop is left only with a non-zero status, so the end of the XML is the normal way out and
  // is reported as success.
  return s == kFutXmlEnd ? 0 : s;
}
