// Completing a shape from a parent shape, and a list-style level from its
// parent level: only what the child lacks is taken.

#include "drawingml/shape/shape_read_links.h"
#include "oa12shaperead.h"

namespace {

// Body properties that the child's text body lacks, value and bit.
void InheritBody(Oa12TextBody* child, const Oa12TextBody* parent) {
  const uint32_t lacks = ~child->flags & parent->flags;
  if (lacks & kOa12BodyAnchor) child->anchor = parent->anchor;
  if (lacks & kOa12BodyVert) child->vert = parent->vert;
  if (lacks & kOa12BodyLIns) child->lIns = parent->lIns;
  if (lacks & kOa12BodyTIns) child->tIns = parent->tIns;
  if (lacks & kOa12BodyRIns) child->rIns = parent->rIns;
  if (lacks & kOa12BodyBIns) child->bIns = parent->bIns;
  child->flags |= lacks & (kOa12BodyAnchor | kOa12BodyVert | kOa12BodyLIns | kOa12BodyTIns |
                           kOa12BodyRIns | kOa12BodyBIns | kOa12BodyAnchorCtr | kOa12BodyNoWrap);
  if (!parent->paras.block || parent->paras.count < 1) return;
  const uint32_t level = OA12_LIST_AT(&parent->paras, Oa12Para, 0)->props.level;
  if (level < 1 || !child->paras.block) return;
  for (int32_t i = 0; i < child->paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&child->paras, Oa12Para, i);
    if (para->props.level == 0) para->props.level = level;
  }
}

// The parent's adjust values go with the preset kind taken from it: a
// placeholder over a rounded rectangle gets that corner, not the default.
// When the list cannot grow the child keeps none (the defaults apply).
void InheritAdjusts(Oa12List* child, const Oa12List* parent) {
  if (child->count > 0 || !parent->block || parent->count <= 0) return;
  for (int32_t i = 0; i < parent->count; ++i) {
    if (Oa12AddAdjust(child) != 0) {
      child->count = 0;
      return;
    }
    *OA12_LIST_AT(child, Oa12Adjust, child->count - 1) = *OA12_LIST_AT(parent, const Oa12Adjust, i);
  }
}

}  // namespace

void Oa12InheritShapeProps(Oa12Shape* child, const Oa12Shape* parent) {
  if (!child || !parent) return;
  if (child->kind == kOa12KindNone && parent->kind != kOa12KindNone) {
    child->kind = parent->kind;
    InheritAdjusts(&child->adjusts, &parent->adjusts);
  }
  if (!(child->flags & kOa12ShapeXfrm) && (parent->flags & kOa12ShapeXfrm)) {
    child->xfrm = parent->xfrm;
    child->xfrm.flips = 0;
    child->flags |= kOa12ShapeXfrm;
  }
  if (!(child->flags & kOa12ShapeFill) && (parent->flags & kOa12ShapeFill)) {
    Oa12CopyFill(&child->fill, &parent->fill);
    child->flags |= kOa12ShapeFill;
  }
  if (!(child->flags & kOa12ShapeLine) && (parent->flags & kOa12ShapeLine)) {
    Oa12CopyLine(&child->line, &parent->line);
    child->flags |= kOa12ShapeLine;
  }
  if ((child->flags & kOa12ShapeTextBody) && (child->textBody.flags & kOa12BodyHasText) &&
      (parent->flags & kOa12ShapeTextBody))
    InheritBody(&child->textBody, &parent->textBody);
}

void Oa12InheritStyle(Oa12ParaProps* level, const Oa12ParaProps* parent) {
  if (!level || !parent) return;
  level->hasContent = 1;
  Oa12InheritParaProps(&level->format, &parent->format);
  Oa12InheritCharProps(&level->defaults, &parent->defaults);
}
