// Inheritance of paragraph, bullet and character properties, and the
// defaults of fresh records.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "heap.h"
#include "oa12paint.h"
#include "oa12textread.h"

namespace {

// Copies one field where the child lacks its bit and the parent has it.
template <typename T>
void Take(uint32_t* childPresent, uint32_t parentPresent, uint32_t bit, T* child, const T& parent) {
  // The child's bit is set along with the copy, so in a chain of parents the first call that
  // supplies a field settles it. Callers must therefore go from the nearest parent to the
  // farthest.
  if ((*childPresent & bit) || !(parentPresent & bit)) return;
  *child = parent;
  *childPresent |= bit;
}

// Copies an on/off value where the child lacks its presence bit.
void TakeValue(Oa12CharProps* child, const Oa12CharProps* parent, uint32_t bit, uint32_t value) {
  // Presence and value are separate bits. If the parent has bold present but off, the child
  // becomes present and off too, which stops a farther parent from turning bold on.
  if ((child->present & bit) || !(parent->present & bit)) return;
  child->values = (child->values & ~value) | (parent->values & value);
  child->present |= bit;
}

// A new array holding a copy of the parent's tab stops; false when it
// cannot be allocated (the child then stays without tabs).
bool CopyTabs(Oa12List* child, const Oa12List* parent) {
  // The caller has checked that the parent has a block and a count above zero, so the size is
  // never zero here.
  const size_t bytes = static_cast<size_t>(parent->count) * sizeof(Oa12TabStop);
  void* block = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!block) return false;
  memcpy(block, parent->items, bytes);
  // The child's old array goes only after the new block is filled, so a failed allocation leaves
  // the child's list unchanged. The copy gives each list a block of its own to destroy.
  Oa12DestroyArray(child);
  child->block = block;
  child->items = block;
  child->count = parent->count;
  return true;
}

}  // namespace

void Oa12InheritParaProps(Oa12ParaFormat* child, const Oa12ParaFormat* parent) {
  if (!child || !parent) return;
  uint32_t* cp = &child->present;
  const uint32_t pp = parent->present;
  // The parent's tabs are judged by the list itself, not by its kOa12ParaTabs bit. An empty tab
  // list in the parent thus gives nothing, while an empty one in the child, which has the bit set,
  // still blocks inheritance.
  const bool parentTabs = parent->tabs.block && parent->tabs.count > 0;
  if (pp == 0 && !parentTabs) return;  // a parent that gives nothing (most list levels)
  Take(cp, pp, kOa12ParaAlign, &child->alignment, parent->alignment);
  Take(cp, pp, kOa12ParaLineSpacing, &child->lineSpacing, parent->lineSpacing);
  Take(cp, pp, kOa12ParaSpaceBefore, &child->spaceBefore, parent->spaceBefore);
  Take(cp, pp, kOa12ParaSpaceAfter, &child->spaceAfter, parent->spaceAfter);
  Take(cp, pp, kOa12ParaMarL, &child->marL, parent->marL);
  Take(cp, pp, kOa12ParaMarR, &child->marR, parent->marR);
  Take(cp, pp, kOa12ParaIndent, &child->indent, parent->indent);
  Take(cp, pp, kOa12ParaDefTab, &child->defaultTab, parent->defaultTab);
  if (!(*cp & kOa12ParaTabs) && parentTabs) {
    // A failed copy is not reported. The bit stays clear, so a later call with another parent can
    // still supply tabs.
    if (CopyTabs(&child->tabs, &parent->tabs)) *cp |= kOa12ParaTabs;
  }
}

void Oa12InheritBulletProps(Oa12ParaFormat* child, const Oa12ParaFormat* parent) {
  if (!child || !parent) return;
  Oa12Bullet* c = &child->bullet;
  const Oa12Bullet* p = &parent->bullet;
  // Color, font and size have bits of their own in the bullet's flags, so a parent may give them
  // without the paragraph's bullet bit.
  if (!(parent->present & kOa12ParaBullet) &&
      !(p->flags & (kOa12BulletColor | kOa12BulletFont | kOa12BulletSize)))
    return;
  // The kind is settled apart from the look. A child that says buNone has the bullet bit, so it
  // keeps kind 0, yet it can still take the parent's color, font and size below.
  if ((parent->present & kOa12ParaBullet) && !(child->present & kOa12ParaBullet)) {
    if (p->flags & kOa12BulletKind) {
      c->kind = p->kind;
      // Kind 1 is an automatic number and kind 3 a character; only the fields that kind uses are
      // copied.
      if (p->kind == 1) {
        c->scheme = p->scheme;
        c->startAt = p->startAt;
      } else if (p->kind == 3) {
        c->ch = p->ch;
      }
      c->flags |= kOa12BulletKind;
    }
    child->present |= kOa12ParaBullet;
  }
  if (!(c->flags & kOa12BulletColor) && (p->flags & kOa12BulletColor)) {
    // Either the "follows text" mark or an actual color is passed on. Both set kOa12BulletColor,
    // so a farther parent cannot replace the choice. Font and size work the same way.
    if (p->flags & kOa12BulletColorFollowsText) c->flags |= kOa12BulletColorFollowsText;
    else c->color = p->color;
    c->flags |= kOa12BulletColor;
  }
  if (!(c->flags & kOa12BulletFont) && (p->flags & kOa12BulletFont)) {
    if (p->flags & kOa12BulletFontFollowsText) c->flags |= kOa12BulletFontFollowsText;
    else c->font = p->font;
    c->flags |= kOa12BulletFont;
  }
  if (!(c->flags & kOa12BulletSize) && (p->flags & kOa12BulletSize)) {
    if (p->flags & kOa12BulletSizeFollowsText) c->flags |= kOa12BulletSizeFollowsText;
    else c->size = p->size;
    c->flags |= kOa12BulletSize;
  }
}

void Oa12InheritCharProps(Oa12CharProps* child, const Oa12CharProps* parent) {
  if (!child || !parent || child == parent) return;
  uint32_t* cp = &child->present;
  const uint32_t pp = parent->present;
  // The font reference color is marked in fonts.flags, not in present, so a parent with present 0
  // may still have that one thing to give.
  if (pp == 0 && !(parent->fonts.flags & kOa12FontRefColor)) return;  // a parent that gives nothing
  Take(cp, pp, kOa12CharSize, &child->size, parent->size);
  Take(cp, pp, kOa12CharBaseline, &child->baseline, parent->baseline);
  TakeValue(child, parent, kOa12CharBold, kOa12CharValueBold);
  TakeValue(child, parent, kOa12CharItalic, kOa12CharValueItalic);
  TakeValue(child, parent, kOa12CharUnderline, kOa12CharValueUnderline);
  Take(cp, pp, kOa12CharStrike, &child->strike, parent->strike);
  Take(cp, pp, kOa12CharCaps, &child->caps, parent->caps);
  Take(cp, pp, kOa12CharSpacing, &child->spacing, parent->spacing);
  Take(cp, pp, kOa12CharLatin, &child->fonts.latin, parent->fonts.latin);
  Take(cp, pp, kOa12CharEastAsian, &child->fonts.eastAsian, parent->fonts.eastAsian);
  Take(cp, pp, kOa12CharComplex, &child->fonts.complexScript, parent->fonts.complexScript);
  Take(cp, pp, kOa12CharSymbol, &child->fonts.symbol, parent->fonts.symbol);
  Take(cp, pp, kOa12CharScript, &child->fonts.script, parent->fonts.script);
  // Fills have their own copy and destroy functions, so this one does not go through the plain
  // assignment in Take.
  if (!(*cp & kOa12CharFill) && (pp & kOa12CharFill)) {
    Oa12CopyFill(&child->fill, &parent->fill);
    *cp |= kOa12CharFill;
  }
  *cp |= pp & kOa12CharEffects;
  if (!(child->fonts.flags & kOa12FontRefColor) && (parent->fonts.flags & kOa12FontRefColor)) {
    child->fonts.color = parent->fonts.color;
    child->fonts.flags |= kOa12FontRefColor;
  }
}

void Oa12SetDefaultParaProps(Oa12ParaFormat* format) {
  if (!format) return;
  // No presence bits are set, so these defaults give way to any inherited value. 1440 twips is one
  // inch, and 240 with kOa12Percent is 240/240 of a line, single spacing.
  format->alignment = 1;
  format->defaultTab = 1440;
  format->lineSpacing = kOa12Percent | 240;
}

void Oa12SetDefaultCharProps(Oa12CharProps* props, Oa12State* state) {
  if (!props) return;
  // 360 twips is 18 points. It is stored without a presence bit, so an inherited size replaces it.
  props->size = 360;
  if (!state) return;
  const Oa12Shape* shape = state->currentShape;
  // A shape's font reference takes precedence over the theme, which is then not consulted. Only
  // nonzero faces get a presence bit; the others stay open to inheritance.
  if (shape && (shape->flags & kOa12ShapeFontRef)) {
    const Oa12FontRef& ref = shape->fontRef;
    props->fonts = ref;
    if (ref.latin) props->present |= kOa12CharLatin;
    if (ref.eastAsian) props->present |= kOa12CharEastAsian;
    if (ref.complexScript) props->present |= kOa12CharComplex;
    if (ref.symbol) props->present |= kOa12CharSymbol;
    if (ref.script) props->present |= kOa12CharScript;
    if (ref.flags & kOa12FontRefColor) {
      // The old fill is destroyed before its fields are overwritten, so that nothing it holds is
      // lost.
      Oa12DestroyFill(&props->fill);
      props->fill.kind = kOa12FillSolid;
      props->fill.flags |= kOa12FillHasColor;
      props->fill.color = ref.color;
      props->present |= kOa12CharFill;
    }
    return;
  }
  const Oa12Theme* theme = nullptr;
  const int32_t o = state->currentThemeOverride;
  if (o >= 0 && state->themeOverrides.block && o < state->themeOverrides.count) {
    const Oa12Theme* override = OA12_LIST_AT(&state->themeOverrides, Oa12Theme, o);
    // An override counts only if it brings a font scheme; otherwise the current theme is used.
    // Both indexes are checked against their list, so a negative or too large one simply gives no
    // theme.
    if (override->flags & kOa12ThemeFontScheme) theme = override;
  }
  const int32_t t = state->currentTheme;
  if (!theme && t >= 0 && state->themes.block && t < state->themes.count) {
    theme = OA12_LIST_AT(&state->themes, Oa12Theme, t);
  }
  // The theme's faces are a fallback without presence bits, and so is the text color below, which
  // is set even when no theme was found.
  if (theme) props->fonts = theme->minorFont;
  props->fill.color.value = kOa12SchemeBit | kOa12SchemeTx1;
}
