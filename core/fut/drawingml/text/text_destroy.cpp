// Destroying text bodies, list styles and paragraph properties.

#include "drawingml/shared/destroy_fields.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_destroy.h"
#include "oa12text.h"

namespace {

void DestroyCharProps(Oa12CharProps* props) {
  Oa12DestroyFillField(&props->fill);
  Oa12DestroyLinkField(&props->hyperlink);
}

void DestroyLevel(Oa12ParaProps* props) {
  Oa12DestroyArrayField(&props->format.tabs);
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
  Oa12DestroyTextParas(body);
}

void Oa12DestroyTextParas(Oa12TextBody* body) {
  if (body->paras.block) {
    for (int32_t p = 0; p < body->paras.count; ++p) {
      Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, p);
      DestroyLevel(&para->props);
      DestroyCharProps(&para->endProps);
      if (para->runs.block) {
        for (int32_t r = 0; r < para->runs.count; ++r) {
          Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
          DestroyCharProps(&run->props);
          Oa12DestroyArrayField(&run->text);
        }
      }
      Oa12DestroyArrayField(&para->runs);
    }
  }
  Oa12DestroyArrayField(&body->paras);
  body->flags = 0;
}
