// Shape properties (spPr), the transform (xfrm) and the effect list.

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/shape/shape_read_links.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

// Reads a shape's direct formatting: transform, geometry, fill, line and soft edge. Oa12ParseSPPR
// walks the child tags and hands each to a reader that fills one part of the shape. The bits in
// shape->flags, and kind for the geometry, record what is already present, so the first element of
// a sort counts and later ones are skipped. Those bits must be right, since the style reader and
// the inheritance from a parent shape test them before adding their own values.
const uint32_t kSpPrGroups[] = {kOa12GroupFilter,  kOa12GroupMain,          kOa12GroupChart,
                                kOa12GroupPicture, kOa12GroupFilter2,       kOa12GroupDiagram,
                                kOa12GroupChartDrawing, kOa12GroupDiagramDrawing};
const uint32_t kXfrmGroups[] = {kOa12GroupFilter, kOa12GroupMain, kOa12GroupFilter2,
                                kOa12GroupChartDrawing, kOa12GroupDiagramDrawing};

// Angles are in 60000ths of a degree: 360 * 60000 = 21600000.
const int32_t kFullTurn = 21600000;

// effectLst: the soft-edge radius (twips, no rounding term).
uint16_t ReadEffects(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    if (loop.IsMain(kOa12TagEffectLst)) [[unlikely]] return 9;
    if (loop.IsMain(kOa12TagSoftEdge)) {
      int32_t rad = 0;
      uint16_t failure = 0;
      // The radius comes in EMU, 635 to a twip: 12700 gives 20, while 634 divides to 0 and does
      // not set the soft-edge flag. The attribute has to be read before Skip moves the reader past
      // this tag.
      if (Oa12ShapeDec(reader, kOa12GroupMain, "rad", &rad, &failure) && rad >= 1) {
        shape->softEdgeRadius = static_cast<uint32_t>(rad / 635);
        if (shape->softEdgeRadius != 0) shape->softEdgeFlags = 1;
      }
      if (failure) [[unlikely]] return failure;
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

// One of the four fill elements into the shape's fill.
uint16_t ReadFill(UTXMLREADER* reader, const O12TagRecord& tag, Oa12Shape* shape,
                  Oa12State* state) {
  // The caller has already matched the tag to one of the four fills, so met is only there to
  // satisfy the call. The fill flag is set after success only.
  int met = 0;
  const uint16_t s =
      Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills, &shape->fill, state, &met);
  if (s) [[unlikely]] return s;
  shape->flags |= kOa12ShapeFill;
  return 0;
}

}  // namespace

// The pair is two adjacent integers, x and then y. An absent attribute leaves its integer as it
// was, and negative offsets are kept.
uint16_t Oa12ParseOFF(UTXMLREADER* reader, int32_t* pair) {
  uint16_t failure = 0;
  Oa12ShapeDec(reader, kOa12GroupMain, "x", &pair[0], &failure);
  Oa12ShapeDec(reader, kOa12GroupMain, "y", &pair[1], &failure);
  return failure;
}

// Works like Oa12ParseOFF, but a negative size becomes 0. An absent size is not touched.
uint16_t Oa12ParseEXT(UTXMLREADER* reader, int32_t* pair) {
  uint16_t failure = 0;
  if (Oa12ShapeDec(reader, kOa12GroupMain, "cx", &pair[0], &failure) && pair[0] < 0) pair[0] = 0;
  if (Oa12ShapeDec(reader, kOa12GroupMain, "cy", &pair[1], &failure) && pair[1] < 0) pair[1] = 0;
  return failure;
}

uint16_t Oa12ParseXFRM(UTXMLREADER* reader, Oa12Xfrm* xfrm, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  uint32_t g = kOa12GroupMain;
  // The attributes are looked up in the element's own group when that is a known one, because the
  // transform also occurs in chart and diagram drawings.
  if (Oa12GroupIn(loop.ownGroup(), kXfrmGroups, 5)) g = loop.ownGroup();
  int32_t r = 0;
  uint16_t failure = 0;
  if (Oa12ShapeDec(reader, g, "rot", &r, &failure)) {
    // Brings the angle into 0 to 21600000. For -5400000 q is 0 and the result is 16200000; for
    // 27000000 q is 1 and the result is 5400000. Exactly one full turn stays 21600000, and
    // negative multiples of it end there too.
    const int32_t q = r / kFullTurn;
    if (r < 0)
      r = r - q * kFullTurn + kFullTurn;
    else if (r > kFullTurn)
      r = r - q * kFullTurn;
    xfrm->rot = r;
  }
  // The flip bits are only added here, so the record must come in with them clear if an absent
  // attribute is to mean no flip.
  if (Oa12ReadIsTrue(Oa12ShapeAttr(reader, g, "flipH", nullptr, &failure)))
    xfrm->flips |= kOa12FlipH;
  if (Oa12ReadIsTrue(Oa12ShapeAttr(reader, g, "flipV", nullptr, &failure)))
    xfrm->flips |= kOa12FlipV;
  if (failure) [[unlikely]] return failure;
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.id == loop.ownId() && Oa12GroupIn(tag.group, kXfrmGroups, 5)) [[unlikely]] return 9;
    if (tag.group == kOa12GroupMain) {
      uint16_t s = 0;
      bool read = true;
      // Each case passes the address of the first field of a pair and the reader also writes the
      // field after it, so the order of the fields in Oa12Xfrm matters.
      switch (tag.id) {
        case kOa12TagOff: s = Oa12ParseOFF(reader, &xfrm->x); break;
        case kOa12TagExt: s = Oa12ParseEXT(reader, &xfrm->cx); break;
        case kOa12TagChOff: s = Oa12ParseOFF(reader, &xfrm->chX); break;
        case kOa12TagChExt: s = Oa12ParseEXT(reader, &xfrm->chCx); break;
        default: read = false; break;
      }
      if (s) [[unlikely]] return s;
      if (read) continue;  // attributes only: the end tag comes to this loop
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseSPPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.id == loop.ownId() && Oa12GroupIn(tag.group, kSpPrGroups, 8)) [[unlikely]] return 9;
    uint16_t s = 0;
    bool read = false;
    // Worked out again for each child, because an earlier sibling may have set the fill: of a
    // solidFill followed by a gradFill, the second is skipped.
    const bool fillOpen = !(shape->flags & (kOa12ShapeFill | kOa12ShapeGroupFill));
    if (tag.group == kOa12GroupMain) {
      switch (tag.id) {
        case kOa12TagXfrm:
          // Leaving the switch with read still false sends a repeated element to the Skip below;
          // the later cases rely on the same path.
          if (shape->flags & kOa12ShapeXfrm) break;
          s = Oa12ParseXFRM(reader, &shape->xfrm, state);
          if (!s) shape->flags |= kOa12ShapeXfrm;
          read = true;
          break;
        case kOa12TagPrstGeom:
          if (shape->kind != kOa12KindNone) break;
          s = Oa12ParsePRSTGEOM(reader, shape, state);
          read = true;
          break;
        case kOa12TagCustGeom:
          if (shape->kind != kOa12KindNone) break;
          s = Oa12ParseCUSTGEOM(reader, shape, state);
          read = true;
          break;
        case kOa12TagSolidFill:
        case kOa12TagGradFill:
        case kOa12TagPattFill:
        case kOa12TagBlipFill:
          if (!fillOpen) break;
          s = ReadFill(reader, tag, shape, state);
          read = true;
          break;
        case kOa12TagNoFill:
          if (!fillOpen) break;
          // Any earlier fill content is released before the kind is changed. Setting the fill flag
          // makes "no fill" an explicit choice, which neither a style's fillRef nor a parent's
          // fill replaces.
          Oa12DestroyFill(&shape->fill);
          shape->fill.kind = kOa12FillNone;
          shape->flags |= kOa12ShapeFill;
          break;  // its content and end tag are skipped below
        case kOa12TagGrpFill:
          if (!fillOpen) break;
          // Only the flag is recorded and the fill record stays as it is; the flag also keeps
          // Oa12ParseSTYLE from reading a fillRef.
          shape->flags |= kOa12ShapeGroupFill;
          break;
        case kOa12TagLn:
          if (shape->flags & kOa12ShapeLine) break;
          s = Oa12ParseLine(reader, &shape->line, state);
          if (!s) shape->flags |= kOa12ShapeLine;
          read = true;
          break;
        case kOa12TagEffectLst:
          if (shape->flags & kOa12ShapeEffects) break;
          s = ReadEffects(reader, shape, state);
          if (!s) shape->flags |= kOa12ShapeEffects;
          read = true;
          break;
        default:
          break;
      }
    }
    if (s) [[unlikely]] return s;
    // A child that a reader has taken must not be skipped as well, or the skip would run on into
    // the elements after it.
    if (!read && !loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}
