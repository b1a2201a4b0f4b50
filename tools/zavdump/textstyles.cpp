// The list-style chain of presentation text (textstyles.h).
#include "textstyles.h"

#include "oa12textread.h"

TextStyleKind StyleKindOf(const std::u16string& type) {
  if (type == u"title" || type == u"ctrTitle") return kTextTitle;
  if (type == u"dt" || type == u"ftr" || type == u"hdr" || type == u"sldNum") return kTextOther;
  return kTextBody;
}

namespace {

// What inheriting from a level can change: a level without presence bits,
// bullet flags, tabs or a font-reference colour gives nothing, and each of
// the three inheritances is made only when its part of the level gives
// something.
bool GivesChar(const Oa12CharProps& props) {
  return props.present != 0 || (props.fonts.flags & kOa12FontRefColor) != 0;
}

void InheritLevel(Oa12ParaProps* props, const Oa12ParaProps& level) {
  const Oa12ParaFormat& f = level.format;
  if (f.present != 0 || (f.tabs.block && f.tabs.count > 0)) Oa12InheritParaProps(&props->format, &f);
  if ((f.present & kOa12ParaBullet) || (f.bullet.flags & (kOa12BulletColor | kOa12BulletFont | kOa12BulletSize)))
    Oa12InheritBulletProps(&props->format, &f);
  if (GivesChar(level.defaults)) Oa12InheritCharProps(&props->defaults, &level.defaults);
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
