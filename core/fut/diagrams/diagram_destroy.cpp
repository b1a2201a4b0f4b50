// Freeing what a diagram record owns.

#include <string.h>

#include "drawingml/shape/shape_destroy.h"
#include "drawingml/shared/list_grow.h"
#include "oa12diagram.h"
#include "oa12paint.h"

namespace {

// Frees the heap data that hangs off a diagram record, working from the inside out: entries give
// up what they own while the block that holds them still exists, and Oa12DestroyList then takes
// the list. The list functions accept null and pass over the entry walk when there is no block.
void DestroyColorList(Oa12DgmColorList* list) {
  Oa12HeapFree(list->colors);
  // Pointer and count go to zero together, so the list reads as empty instead of as a count over
  // freed memory.
  memset(list, 0, sizeof *list);
}

}  // namespace

void Oa12DestroyDgmPoints(Oa12List* points) {
  if (!points) return;
  if (points->block) {
    // The block is freed next, so the shapes are not cleared one by one.
    for (int32_t i = 0; i < points->count; ++i)
      Oa12DestroyShapeOwned(&OA12_LIST_AT(points, Oa12DgmPoint, i)->shape);
  }
  Oa12DestroyList(points);
}

void Oa12DestroyDgmColorLabels(Oa12List* labels) {
  if (!labels) return;
  if (labels->block) {
    for (int32_t i = 0; i < labels->count; ++i) {
      Oa12DgmColorLabel* label = OA12_LIST_AT(labels, Oa12DgmColorLabel, i);
      DestroyColorList(&label->fillColors);
      DestroyColorList(&label->lineColors);
    }
  }
  Oa12DestroyList(labels);
}

void Oa12DestroyDgmStyleLabels(Oa12List* labels) {
  if (!labels) return;
  if (labels->block) {
    for (int32_t i = 0; i < labels->count; ++i) {
      Oa12DgmStyleLabel* label = OA12_LIST_AT(labels, Oa12DgmStyleLabel, i);
      Oa12DestroyLine(&label->line);
      Oa12DestroyFill(&label->fill);
    }
  }
  Oa12DestroyList(labels);
}

// Frees what the members own, not the Oa12Diagram itself, which stays with the caller. The root
// node is embedded in the record, so only its children are destroyed.
void Oa12DestroyDiagram(Oa12Diagram* diagram) {
  if (!diagram) return;
  Oa12DestroyFill(&diagram->background);
  Oa12DestroyLine(&diagram->outline);
  Oa12DestroyDgmPoints(&diagram->points);
  Oa12DestroyList(&diagram->connections);
  Oa12DestroyDgmColorLabels(&diagram->colorLabels);
  Oa12DestroyDgmStyleLabels(&diagram->styleLabels);
  Oa12DestroyDgmLayoutChildren(&diagram->rootNode.children);
  Oa12DestroyGroupList(&diagram->groups);
  Oa12DestroyShapeList(&diagram->shapes);
}
