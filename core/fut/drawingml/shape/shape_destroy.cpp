// Destroying shapes, shape lists and group lists.

#include <string.h>

#include "drawingml/shape/shape_destroy.h"
#include "drawingml/shared/destroy_fields.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_destroy.h"
#include "oa12shape.h"

namespace {

// Frees the commands and points of each path, then the path block; the
// words are left as they are.
void FreePaths(Oa12List* paths) {
  if (!paths->block) return;
  for (int32_t i = 0; i < paths->count; ++i) {
    Oa12Path* path = OA12_LIST_AT(paths, Oa12Path, i);
    if (path->commands.block) Oa12HeapFree(path->commands.block);
    if (path->points.block) Oa12HeapFree(path->points.block);
  }
  Oa12HeapFree(paths->block);
}

// The graphic-data record after the destroyer of its kind. A record hung on
// a shape of another kind owns nothing that is known here: its block alone
// is freed.
void DestroyGraphicData(Oa12Shape* shape) {
  if (!shape->graphicData) return;
  switch (shape->kind) {
    case kOa12KindChart:
      Oa12DestroyChart(shape);
      break;
    case kOa12KindTable:
      Oa12DestroyTable(static_cast<Oa12Table*>(shape->graphicData));
      break;
    case kOa12KindDiagram:
      Oa12DestroyDiagram(static_cast<Oa12Diagram*>(shape->graphicData));
      break;
    default:  // a legacy-drawing reference owns nothing
      break;
  }
  Oa12HeapFree(shape->graphicData);
  shape->graphicData = nullptr;
}

}  // namespace

// Frees what the shape owns, in the record's order, and leaves its words as
// they are: the record is zeroed or its block freed next, so nothing is
// cleared field by field. The fields before the text body are tested for
// blocks together first; most shapes own none of them.
void Oa12DestroyShapeOwned(Oa12Shape* shape) {
  if (Oa12BlockBits(shape->fill.block) | Oa12BlockBits(shape->line.fill.block) |
      Oa12BlockBits(shape->hyperlink.block) | Oa12BlockBits(shape->pictureFill.block) |
      Oa12BlockBits(shape->adjusts.block) | Oa12BlockBits(shape->paths.block)) {
    if (shape->fill.block) Oa12DestroyFill(&shape->fill);
    if (shape->line.fill.block) Oa12DestroyFill(&shape->line.fill);
    if (shape->hyperlink.block) Oa12HeapFree(shape->hyperlink.block);
    if (shape->pictureFill.block) Oa12DestroyFill(&shape->pictureFill);
    if (shape->adjusts.block) Oa12HeapFree(shape->adjusts.block);
    FreePaths(&shape->paths);
  }
  Oa12FreeTextBodyBlocks(&shape->textBody);
  if (shape->media.block) Oa12HeapFree(shape->media.block);
  if (shape->description.text) Oa12HeapFree(shape->description.text);
  if (shape->name.text) Oa12HeapFree(shape->name.text);
  DestroyGraphicData(shape);
}

void Oa12DestroyShape(Oa12Shape* shape) {
  if (!shape) return;
  Oa12DestroyShapeOwned(shape);
  memset(shape, 0, sizeof *shape);
}

void Oa12DestroyShapeList(Oa12List* list) {
  if (!list) return;
  if (list->block) {
    // The block is freed next, so its records are not cleared one by one.
    for (int32_t i = 0; i < list->count; ++i) Oa12DestroyShapeOwned(OA12_LIST_AT(list, Oa12Shape, i));
  }
  Oa12DestroyArray(list);
}

void Oa12DestroyGroupList(Oa12List* list) {
  if (!list) return;
  if (list->block) {
    for (int32_t i = 0; i < list->count; ++i) {
      Oa12Group* group = OA12_LIST_AT(list, Oa12Group, i);
      for (FUTBlock& block : group->blocks) FUTFreeImp(&block.handle, &block.pointer);
      Oa12DestroyFill(&group->fill);
    }
  }
  Oa12DestroyArray(list);
}
