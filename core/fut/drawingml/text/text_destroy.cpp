// Destroying text bodies, list styles and paragraph properties.

#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_destroy.h"
#include "oa12text.h"

namespace {

void DestroyCharProps(Oa12CharProps* props) {
  Oa12DestroyFill(&props->fill);
  Oa12DestroyHyperlink(&props->hyperlink);
}

}  // namespace

void Oa12DestroyParaProps(Oa12ParaProps* props) {
  if (!props) return;
  Oa12DestroyArray(&props->format.tabs);
  DestroyCharProps(&props->defaults);
  props->format.present = 0;
  props->defaults.present = 0;
  props->hasContent = 0;
}

void Oa12DestroyStyleList(Oa12ListStyle* style) {
  if (!style) return;
  for (Oa12ParaProps& level : style->levels) Oa12DestroyParaProps(&level);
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
      Oa12DestroyParaProps(&para->props);
      DestroyCharProps(&para->endProps);
      if (para->runs.block) {
        for (int32_t r = 0; r < para->runs.count; ++r) {
          Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
          DestroyCharProps(&run->props);
          Oa12DestroyArray(&run->text);
        }
      }
      Oa12DestroyArray(&para->runs);
    }
  }
  Oa12DestroyArray(&body->paras);
  body->flags = 0;
}
