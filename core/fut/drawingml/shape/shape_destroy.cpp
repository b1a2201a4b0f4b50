// Destroying shapes, shape lists and group lists.

#include <string.h>

#include "drawingml/shape/shape_destroy.h"
#include "drawingml/shared/destroy_fields.h"
#include "oa12shape.h"

namespace {

void DestroyPaths(Oa12List* paths) {
  if (paths->block) {
    for (int32_t i = 0; i < paths->count; ++i) {
      Oa12Path* path = OA12_LIST_AT(paths, Oa12Path, i);
      Oa12DestroyListField(&path->commands);
      Oa12DestroyListField(&path->points);
    }
  }
  Oa12DestroyListField(paths);
}

void DestroyString(Oa12String* s) {
  if (s->text) Oa12HeapFree(s->text);
  s->text = nullptr;
  s->length = 0;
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

// Frees what the shape owns; the record itself is left as it was.
void Oa12DestroyShapeOwned(Oa12Shape* shape) {
  Oa12DestroyFillField(&shape->fill);
  Oa12DestroyFillField(&shape->line.fill);
  Oa12DestroyLinkField(&shape->hyperlink);
  Oa12DestroyFillField(&shape->pictureFill);
  Oa12DestroyListField(&shape->adjusts);
  DestroyPaths(&shape->paths);
  Oa12DestroyTextBody(&shape->textBody);
  if (shape->media.block) Oa12HeapFree(shape->media.block);
  memset(&shape->media, 0, sizeof shape->media);
  DestroyString(&shape->description);
  DestroyString(&shape->name);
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
