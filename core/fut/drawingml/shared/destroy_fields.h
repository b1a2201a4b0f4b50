// destroy_fields.h: the destroyers of fills, hyperlinks and lists for fields
// of large records (library-internal). The out-of-line destroyer is called
// only when there is a block to free; without one, the fields it would clear
// are cleared in line. Most fills, links and lists of a shape or a list-style
// level own nothing.
#ifndef ZAV_DRAWINGML_DESTROY_FIELDS_H
#define ZAV_DRAWINGML_DESTROY_FIELDS_H

#include <stdint.h>
#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "oa12fill.h"

// A block pointer as bits, to test several fields for blocks with one
// branch: the or of them is non-zero when any holds a block.
inline uintptr_t Oa12BlockBits(const void* block) { return reinterpret_cast<uintptr_t>(block); }

// As Oa12DestroyFill.
inline void Oa12DestroyFillField(Oa12Fill* fill) {
  if (fill->block) {
    Oa12DestroyFill(fill);
    return;
  }
  fill->kind = kOa12FillNotGiven;
  fill->flags = 0;
}

// As Oa12DestroyHyperlink.
inline void Oa12DestroyLinkField(Oa12Hyperlink* link) {
  if (link->block) {
    Oa12DestroyHyperlink(link);
    return;
  }
  memset(link, 0, sizeof *link);
}

// As Oa12DestroyArray.
inline void Oa12DestroyArrayField(Oa12List* list) {
  if (list->block) {
    Oa12DestroyArray(list);
    return;
  }
  list->count = 0;
  list->items = nullptr;
}

// As Oa12DestroyList.
inline void Oa12DestroyListField(Oa12List* list) {
  Oa12DestroyArrayField(list);
  list->word = 0;
}

#endif
