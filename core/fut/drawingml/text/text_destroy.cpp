// Destroying text bodies, list styles and paragraph properties.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "oa12text.h"

namespace {

// The fill, hyperlink and array destroyers are called only for a block that
// is there; without one, the fields they would clear are cleared here. Most
// of the ten levels of a list style own nothing.
inline void DestroyFillField(Oa12Fill* fill) {
  if (fill->block) {
    Oa12DestroyFill(fill);
    return;
  }
  fill->kind = kOa12FillNotGiven;
  fill->flags = 0;
}

inline void DestroyLinkField(Oa12Hyperlink* link) {
  if (link->block) {
    Oa12DestroyHyperlink(link);
    return;
  }
  memset(link, 0, sizeof *link);
}

inline void DestroyArrayField(Oa12List* list) {
  if (list->block) {
    Oa12DestroyArray(list);
    return;
  }
  list->count = 0;
  list->items = nullptr;
}

void DestroyCharProps(Oa12CharProps* props) {
  DestroyFillField(&props->fill);
  DestroyLinkField(&props->hyperlink);
}

void DestroyLevel(Oa12ParaProps* props) {
  DestroyArrayField(&props->format.tabs);
  DestroyCharProps(&props->defaults);
  props->format.present = 0;
  props->defaults.present = 0;
  props->hasContent = 0;
}

}  // namespace

void Oa12DestroyParaProps(Oa12ParaProps* props) {
  if (!props) return;
  DestroyLevel(props);
}

void Oa12DestroyStyleList(Oa12ListStyle* style) {
  if (!style) return;
  for (Oa12ParaProps& level : style->levels) DestroyLevel(&level);
  style->present = 0;
}

void Oa12DestroyTextBody(Oa12TextBody* body) {
  if (!body) return;
  Oa12DestroyStyleList(&body->listStyle);
  if (body->paras.block) {
    for (int32_t p = 0; p < body->paras.count; ++p) {
      Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, p);
      DestroyLevel(&para->props);
      DestroyCharProps(&para->endProps);
      if (para->runs.block) {
        for (int32_t r = 0; r < para->runs.count; ++r) {
          Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
          DestroyCharProps(&run->props);
          DestroyArrayField(&run->text);
        }
      }
      DestroyArrayField(&para->runs);
    }
  }
  DestroyArrayField(&body->paras);
  body->flags = 0;
}
