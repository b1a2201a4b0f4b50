// The list-style chain of presentation text (textstyles.h).
#include "textstyles.h"

#include "oa12textread.h"

TextStyleKind StyleKindOf(const std::u16string& type) {
  if (type == u"title" || type == u"ctrTitle") return kTextTitle;
  if (type == u"dt" || type == u"ftr" || type == u"hdr" || type == u"sldNum") return kTextOther;
  return kTextBody;
}

namespace {

// Whether inheriting from a level can change anything: a level without
// presence bits, bullet flags, tabs or a font-reference colour gives nothing.
bool GivesChar(const Oa12CharProps& props) {
  return props.present != 0 || (props.fonts.flags & kOa12FontRefColor) != 0;
}

bool Gives(const Oa12ParaProps& level) {
  const Oa12ParaFormat& f = level.format;
  return f.present != 0 || f.bullet.flags != 0 || (f.tabs.block && f.tabs.count > 0) ||
         GivesChar(level.defaults);
}

void InheritLevel(Oa12ParaProps* props, const Oa12ParaProps& level) {
  if (!Gives(level)) return;
  Oa12InheritParaProps(&props->format, &level.format);
  Oa12InheritBulletProps(&props->format, &level.format);
  Oa12InheritCharProps(&props->defaults, &level.defaults);
}

}  // namespace

void ApplyListStyles(Oa12TextBody* body, const Oa12ListStyle* const* chain, int count) {
  if (!body || !body->paras.block) return;
  for (int32_t i = 0; i < body->paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, i);
    // Outline levels 1..9 name lvl1pPr..lvl9pPr; a paragraph without one
    // stands at the first level.
    const uint32_t level = para->props.level >= 1 && para->props.level <= 9 ? para->props.level : 1;
    for (int c = 0; c < count; ++c)
      if (chain[c]) InheritLevel(&para->props, chain[c]->levels[level]);
    for (int c = 0; c < count; ++c)
      if (chain[c]) InheritLevel(&para->props, chain[c]->levels[0]);
    const Oa12CharProps& defaults = para->props.defaults;
    if (!GivesChar(defaults)) continue;
    if (para->runs.block) {
      for (int32_t k = 0; k < para->runs.count; ++k)
        Oa12InheritCharProps(&OA12_LIST_AT(&para->runs, Oa12Run, k)->props, &defaults);
    }
    Oa12InheritCharProps(&para->endProps, &defaults);
  }
}
