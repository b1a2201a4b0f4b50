// The output of a diagram's drawing: it goes out while the frame shape is
// being output, as the drawing's own shapes inside a transform that places
// the drawing in the frame and the transforms of the groups that hold
// them.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "oa12diagram.h"
#include "oa12shaperead.h"

namespace {

// Sends a diagram's drawing to the host as records: an optional background, a transform to the
// frame's corner around all the shapes in list order, and an optional outline. Before each shape,
// Oa12OutputDgmGroups closes the groups whose index range has ended and opens those that hold the
// shape, so the open transforms follow the group nesting. The current shape, frame and output flag
// in the state are saved at the start and put back at the end.
constexpr uint32_t kFrameEntry = 0x4000000C;  // places the drawing at the frame's corner
constexpr uint32_t kGroupEntry = 60;          // maps a group's child coordinates

// Three entries are the most a group needs: scale, flip and turn. Only the first count entries are
// sent.
struct TransformRecord {
  HostTransformHeader header;
  HostTransformEntry entries[3];
};

void PutTransform(TransformRecord* record, uint32_t count, const HostFunctionTable* table) {
  record->header.size = sizeof(HostTransformHeader);
  record->header.count = count;
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTransform,
                static_cast<uint32_t>(sizeof(HostTransformHeader) + count * sizeof(HostTransformEntry)),
                record);
}

// The right and bottom sums are formed in 64 bits, so a large offset plus extent does not overflow
// a signed 32-bit addition.
void SetBox(HostTransformHeader* h, const Oa12Xfrm& x) {
  h->left = x.x;
  h->top = x.y;
  h->right = static_cast<int32_t>(static_cast<int64_t>(x.x) + x.cx);
  h->bottom = static_cast<int32_t>(static_cast<int64_t>(x.y) + x.cy);
}

// A group's scale on one axis as a 16-bit ratio: extent over child extent,
// both halved until neither is above 32767; a part of 0 is taken as 1.
void Ratio(int32_t extent, int32_t childExtent, int32_t* num, int32_t* den) {
  // Halving both keeps their proportion, apart from truncation: 100000 over 50000 becomes 25000
  // over 12500. The denominator never ends as 0, which Shift relies on when it divides.
  int32_t n = extent, d = childExtent;
  while (n > 32767 || d > 32767) {
    n /= 2;
    d /= 2;
  }
  *num = n ? n : 1;
  *den = d ? d : 1;
}

// The numerator takes the high half: 25000 over 12500 packs to 0x61A830D4.
uint32_t Pack(int32_t num, int32_t den) {
  return (static_cast<uint32_t>(num) & 0xFFFF) << 16 | (static_cast<uint32_t>(den) & 0xFFFF);
}

// offset - trunc(child offset * num / den), in 64 bits.
int32_t Shift(int32_t offset, int32_t childOffset, int32_t num, int32_t den) {
  // With offset 1000, child offset 300 and ratio 2/1 the shift is 400, so child coordinate 300
  // lands on 300 * 2 + 400 = 1000, the group's own corner.
  const int64_t scaled = static_cast<int64_t>(childOffset) * num / den;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(offset) - scaled));
}

void PutGroup(const Oa12Group& g, const HostFunctionTable* table) {
  TransformRecord record;
  memset(&record, 0, sizeof record);
  const Oa12Xfrm& x = g.xfrm;
  SetBox(&record.header, x);
  int32_t numX, denX, numY, denY;
  Ratio(x.cx, x.chCx, &numX, &denX);
  Ratio(x.cy, x.chCy, &numY, &denY);
  uint32_t n = 0;
  HostTransformEntry& scale = record.entries[n++];
  scale.kind = kGroupEntry;
  scale.zero1 = static_cast<uint32_t>(Shift(x.x, x.chX, numX, denX));  // dx
  scale.zero2 = static_cast<uint32_t>(Shift(x.y, x.chY, numY, denY));  // dy
  scale.hFactor = Pack(numX, denX);
  scale.vFactor = Pack(numY, denY);
  // Flip and turn share the centre of the group's box in its parent's coordinates, not in the
  // child coordinates that the scale entry starts from.
  const int32_t cx = static_cast<int32_t>(static_cast<int64_t>(x.x) + x.cx / 2);
  const int32_t cy = static_cast<int32_t>(static_cast<int64_t>(x.y) + x.cy / 2);
  if (x.flips & (kOa12FlipH | kOa12FlipV)) {
    HostTransformEntry& flip = record.entries[n++];
    flip.kind = ((x.flips & kOa12FlipH) ? kHostXfrmFlipH : 0) | ((x.flips & kOa12FlipV) ? kHostXfrmFlipV : 0);
    flip.centerX = cx;
    flip.centerY = cy;
    if (x.flips & kOa12FlipH) flip.hFactor = kHostXfrmFlipFactor;
    if (x.flips & kOa12FlipV) flip.vFactor = kHostXfrmFlipFactor;
  }
  if (x.rot != 0) {
    HostTransformEntry& turn = record.entries[n++];
    turn.kind = kHostXfrmRotate;
    turn.centerX = cx;
    turn.centerY = cy;
    turn.angle = static_cast<uint32_t>(Oa12HostAngle(x.rot));
  }
  PutTransform(&record, n, table);
}

void PutRectangle(const int32_t rect[4], const HostFunctionTable* table) {
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecRectangle, 16u, rect);
}

}  // namespace

// The result is the innermost open group, to be passed back as current for the next shape; 0 is
// the root, for which no transform is put here. Indices must come in rising order, since a group
// passed by is not looked at again.
int32_t Oa12OutputDgmGroups(const Oa12List* groups, int32_t current, int32_t index,
                            const HostFunctionTable* table) {
  if (!groups || !groups->block || current < 0 || current >= groups->count) return current;
  const int32_t passed = current;
  while (current > 0) {
    const Oa12Group* g = OA12_LIST_AT(groups, const Oa12Group, current);
    if (index > g->last) {
      FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTransformEnd, 0u, nullptr);
      // Parents come before their groups; anything else ends at the root.
      current = g->parent >= 0 && g->parent < current ? g->parent : 0;
    } else if (index < g->first) {
      return passed;
    } else {
      break;
    }
  }
  // Relies on parents preceding their groups and on rising first indices, so the scan can stop at
  // the first group still ahead. If group 1 spans shapes 0-3 and its children 2 and 3 span 1-2 and
  // 3-3, shape 3 closes group 2, stays in group 1 and opens group 3.
  for (int32_t j = passed + 1; j < groups->count; ++j) {
    const Oa12Group* g = OA12_LIST_AT(groups, const Oa12Group, j);
    if (g->parent < 0) continue;  // a further shape tree: the frame stands for it
    if (index < g->first) break;
    if (index > g->last) continue;
    PutGroup(*g, table);
    current = j;
  }
  return current;
}

uint32_t Oa12OutputDgmDrawing(Oa12Diagram* diagram, Oa12State* state,
                              const HostFunctionTable* table) {
  if (!diagram || !state || !table) return 0;
  Oa12Shape* const shape = Oa12GetCurrentShape(state);
  const Oa12OutputFrame frame = state->saved.frame;
  const uint16_t outputFlag = state->saved.outputFlag;
  state->saved.outputFlag = kOa12OutputIdle;

  const Oa12Xfrm& fx = frame.xfrm;
  const int32_t rect[4] = {fx.x, fx.y, static_cast<int32_t>(static_cast<int64_t>(fx.x) + fx.cx),
                           static_cast<int32_t>(static_cast<int64_t>(fx.y) + fx.cy)};
  // The rectangle is already in the frame's coordinates, so background and outline go out outside
  // the drawing's transform, which would shift them a second time.
  if (diagram->flags & kOa12DgmBackground) {
    Oa12Line none;
    memset(&none, 0, sizeof none);
    Oa12OutputLine(&none, state, table);
    Oa12OutputFill(&diagram->background, state, table);
    PutRectangle(rect, table);
  }

  TransformRecord record;
  memset(&record, 0, sizeof record);
  record.header.left = rect[0];
  record.header.top = rect[1];
  record.header.right = rect[2];
  record.header.bottom = rect[3];
  record.entries[0].kind = kFrameEntry;
  record.entries[0].zero1 = static_cast<uint32_t>(rect[0]);  // dx
  record.entries[0].zero2 = static_cast<uint32_t>(rect[1]);  // dy
  PutTransform(&record, 1, table);

  int32_t current = 0;
  const int32_t count = diagram->shapes.block ? diagram->shapes.count : 0;
  for (int32_t i = 0; i < count; ++i) {
    // Runs for hidden shapes too, because group ranges count list positions, not visible shapes.
    current = Oa12OutputDgmGroups(&diagram->groups, current, i, table);
    Oa12Shape* s = OA12_LIST_AT(&diagram->shapes, Oa12Shape, i);
    if (!(s->flags & kOa12ShapeHidden)) Oa12OutputShape(nullptr, s, state);
  }
  // An index past the last shape closes the groups still open. This must precede the frame's own
  // end record, as end records carry no data to say which transform they close.
  Oa12OutputDgmGroups(&diagram->groups, current, count, table);
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecTransformEnd, 0u, nullptr);

  if (diagram->flags & kOa12DgmOutline) {
    Oa12Fill none;
    memset(&none, 0, sizeof none);
    Oa12OutputLine(&diagram->outline, state, table);
    Oa12OutputFill(&none, state, table);
    PutRectangle(rect, table);
  }

  Oa12SetCurrentShape(shape, state);
  state->saved.frame = frame;
  state->saved.outputFlag = outputFlag;
  return 0;
}
