// The list-style chain of presentation text (textstyles.h).
#include "textstyles.h"

#include "oa12textread.h"

TextStyleKind StyleKindOf(const std::u16string& type) {
  if (type == u"title" || type == u"ctrTitle") return kTextTitle;
  if (type == u"dt" || type == u"ftr" || type == u"hdr" || type == u"sldNum") return kTextOther;
  return kTextBody;
}

namespace {

void InheritLevel(Oa12ParaProps* props, const Oa12ParaProps& level) {
  Oa12InheritParaProps(&props->format, &level.format);
  Oa12InheritBulletProps(&props->format, &level.format);
  Oa12InheritCharProps(&props->defaults, &level.defaults);
}

}  // namespace

void ApplyListStyles(Oa12TextBody* body, const std::vector<const Oa12ListStyle*>& chain) {
  if (!body || !body->paras.block) return;
  for (int32_t i = 0; i < body->paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, i);
    // Outline levels 1..9 name lvl1pPr..lvl9pPr; a paragraph without one
    // stands at the first level.
    const uint32_t level = para->props.level >= 1 && para->props.level <= 9 ? para->props.level : 1;
    for (const Oa12ListStyle* style : chain)
      if (style) InheritLevel(&para->props, style->levels[level]);
    for (const Oa12ListStyle* style : chain)
      if (style) InheritLevel(&para->props, style->levels[0]);
    if (para->runs.block) {
      for (int32_t k = 0; k < para->runs.count; ++k)
        Oa12InheritCharProps(&OA12_LIST_AT(&para->runs, Oa12Run, k)->props, &para->props.defaults);
    }
    Oa12InheritCharProps(&para->endProps, &para->props.defaults);
  }
}
