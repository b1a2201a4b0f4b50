// Pens, line ends and the line output.

#include "drawingml/shape/shape_output_paint.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

// Preset dashes by the dash map's ids (1 dash .. 11 sysDot; 7 solid).
uint32_t DashStyle(uint32_t dash) {
  switch (dash) {
    case 1: return kOa12PenDash;        // dash
    case 2: return kOa12PenDashDot;     // dashDot
    case 3: return kOa12PenDot;         // dot
    case 4: return kOa12PenDash;        // lgDash
    case 5: return kOa12PenDashDot;     // lgDashDot
    case 6: return kOa12PenDashDotDot;  // lgDashDotDot
    case 7: return kOa12PenSolid;       // solid
    case 8: return kOa12PenDash;        // sysDash
    case 9: return kOa12PenDashDot;     // sysDashDot
    case 10: return kOa12PenDashDotDot; // sysDashDotDot
    case 11: return kOa12PenDot;        // sysDot
    default: return kOa12PenNone;       // no dash value
  }
}

// The end style of a line-end type (1 arrow .. 6 triangle; 0 not given).
uint32_t EndStyle(uint32_t type) {
  switch (type) {
    case 1: return 2;  // arrow
    case 2: return 4;  // diamond
    case 4: return 5;  // oval
    case 5: return 3;  // stealth
    case 6: return 1;  // triangle
    default: return 0; // none, not given
  }
}

uint32_t EndSize(uint32_t code, uint32_t width) {
  if (code == 1) return 5 * width;
  if (code == 3) return 5 * width / 4;
  return 5 * width / 2;
}

// The pen of a line: Oa12GetLinePen's work, inlined into the line output,
// which sends the pen of every shape.
inline __attribute__((always_inline)) void LinePen(Oa12Pen* pen, const Oa12Line* line, Oa12State* state) {
  pen->style = DashStyle(line->dash);
  if (line->join == 1) pen->style |= kOa12PenBevelJoin;
  if (line->join == 2) pen->style |= kOa12PenMiterJoin;
  if (line->cap == 1) pen->style |= kOa12PenFlatCap;
  if (line->cap == 3) pen->style |= kOa12PenSquareCap;
  const uint32_t width = (line->present & kOa12LineWidth) ? line->width : 1;
  pen->width = width;
  pen->width2 = width;
  pen->color = 0;
  const Oa12Fill& fill = line->fill;
  bool coloured = false;
  switch (fill.kind) {
    case kOa12FillSolid:
      pen->color = Oa12ShapeColor(&fill.color, state);
      coloured = true;
      break;
    case kOa12FillGradient: {
      const auto* g = static_cast<const Oa12GradientBlock*>(fill.block);
      if (!g || !g->stops.block || g->stops.count < 1) break;
      const Oa12GradientStop* stop = OA12_LIST_AT(&g->stops, Oa12GradientStop, 0);
      for (int32_t i = 0; i < g->stops.count; ++i) {
        const Oa12GradientStop* s = OA12_LIST_AT(&g->stops, Oa12GradientStop, i);
        if (!Oa12ShapeColorClear(&s->color)) {
          stop = s;
          break;
        }
      }
      pen->color = Oa12ShapeColor(&stop->color, state);
      coloured = true;
      break;
    }
    case kOa12FillPattern: {
      const auto* p = static_cast<const Oa12PatternBlock*>(fill.block);
      if (!p || p->preset == 0) break;
      pen->color = Oa12ShapeColor(&p->foreground, state);
      coloured = true;
      break;
    }
    default:
      break;
  }
  if (!coloured) {
    pen->style = kOa12PenNone;
    pen->color = 0;
  }
  if (Oa12ShapeColorClear(&fill.color)) pen->style = kOa12PenNone;
}

// The record of one end of a line of width w. Inlined into the line output,
// which sends both ends of every line.
inline __attribute__((always_inline)) HostLineEnd LineEndRecord(const Oa12LineEnd& end,
                                                                 uint32_t w) {
  uint32_t length = EndSize(end.length, w);
  uint32_t width = EndSize(end.width, w);
  while (width > 65535) {
    width /= 2;
    length /= 2;
  }
  while (length > 65535) {
    width /= 2;
    length /= 2;
  }
  if (width == 0) width = 1;
  if (length == 0) length = 1;
  HostLineEnd record = {};
  record.style = EndStyle(end.type);
  record.fixed = kHostLineEndFixed;
  record.size = (width << 16) | length;
  record.flags = 0x202;
  if (record.style == 4 || record.style == 5 || record.style == 3 || record.style == 1)
    record.flags |= 0x4;
  return record;
}

}  // namespace

Oa12Pen* Oa12GetLinePen(Oa12Pen* pen, const Oa12Line* line, Oa12State* state) {
  LinePen(pen, line, state);
  return pen;
}

void Oa12OutputLineEnd(uint32_t code, const Oa12Line* line, const HostFunctionTable* table) {
  const HostLineEnd record =
      LineEndRecord(code == kOa12AttrLineTail ? line->tail : line->head, line->width);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, code, sizeof record, &record);
}

void Oa12OutputLine(const Oa12Line* line, Oa12State* state, const HostFunctionTable* table) {
  Oa12Pen pen;
  LinePen(&pen, line, state);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrPen, sizeof pen, &pen);
  const HostLineEnd head = LineEndRecord(line->head, line->width);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrLineHead, sizeof head, &head);
  // Most lines have the same ends (none given), whose records are the same.
  const bool same = line->tail.type == line->head.type && line->tail.length == line->head.length &&
                    line->tail.width == line->head.width;
  const HostLineEnd tail = same ? head : LineEndRecord(line->tail, line->width);
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, kOa12AttrLineTail, sizeof tail, &tail);
}
