// Style references: fillRef and lnRef complete a fill or an outline from the
// fill, background-fill and line style lists of the current theme override
// (when it has a format scheme) or the current theme.
//
// The chosen style entry is taken as a view: a shallow copy whose block
// stays the theme's. Inheriting from it deep-copies what the target lacks;
// the view itself is never destroyed, so nothing of the theme is freed
// through a shape.

#include "drawingml/shared/read_steps.h"
#include "drawingml/state/state_internal.h"
#include "oa12paint.h"
#include "oa12tags.h"

namespace {

// Entry i of a style list chosen from the override or the theme; NULL when
// neither has it.
template <typename T>
const T* StyleAt(Oa12State* state, Oa12List Oa12Theme::*list, int64_t i) {
  if (i < 0) return nullptr;
  const Oa12Theme* over = Oa12StateOverride(state);
  if (over && (over->flags & kOa12ThemeFormatScheme)) {
    const Oa12List& l = over->*list;
    if (l.block && i < l.count) return OA12_LIST_AT(&l, const T, i);
  }
  const Oa12Theme* theme = Oa12StateTheme(state);
  if (theme) {
    const Oa12List& l = theme->*list;
    if (l.block && i < l.count) return OA12_LIST_AT(&l, const T, i);
  }
  return nullptr;
}

// The children of a reference: a colour element replaces the colour (and
// sets hasColor); a nested reference (ownId) is malformed.
uint16_t ReadChildren(UTXMLREADER* reader, uint32_t ownId, Oa12Fill* fill, Oa12State* state) {
  bool got = false;
  const uint16_t s = Oa12ReadColorChildren(reader, ownId, &fill->color, &got, state);
  if (got) fill->flags |= kOa12FillHasColor;
  return s;
}

}  // namespace

uint16_t Oa12ParseFILLREF(UTXMLREADER* reader, Oa12Fill* target, Oa12State* state) {
  if (!reader || !target || !state) [[unlikely]] return kFutNullArgument;
  Oa12Fill view{};
  int32_t idx = 0;
  bool chosen = false;
  uint16_t failure = 0;
  const bool given = Oa12PaintInt(reader, kOa12GroupMain, "idx", &idx, &failure);
  if (failure) [[unlikely]] return failure;
  if (given) {
    const Oa12Fill* style = nullptr;
    if (idx == 0 || idx == 1000) {
      view.kind = kOa12FillNone;
      chosen = true;
    } else if (idx >= 1 && idx <= 999) {
      style = StyleAt<Oa12Fill>(state, &Oa12Theme::fillStyles, idx - 1);
    } else if (idx >= 1001) {
      style = StyleAt<Oa12Fill>(state, &Oa12Theme::bgFillStyles, static_cast<int64_t>(idx) - 1001);
    }
    if (style) {
      view = *style;
      chosen = true;
    }
    // A negative index or a style that is not there: the reference is
    // passed over whole and the target stays as it was.
    if (!chosen) return Oa12ReadSkip(reader, state);
  }
  const uint16_t s = ReadChildren(reader, kOa12TagFillRef, &view, state);
  if (chosen) Oa12InheritFill(target, &view);
  return s;
}

uint16_t Oa12ParseLNREF(UTXMLREADER* reader, Oa12Line* target, Oa12State* state) {
  if (!reader || !target || !state) [[unlikely]] return kFutNullArgument;
  Oa12Line view{};
  int32_t idx = 0;
  bool chosen = false;
  uint16_t failure = 0;
  const bool given = Oa12PaintInt(reader, kOa12GroupMain, "idx", &idx, &failure);
  if (failure) [[unlikely]] return failure;
  if (given) {
    const Oa12Line* style =
        idx >= 1 ? StyleAt<Oa12Line>(state, &Oa12Theme::lineStyles, idx - 1) : nullptr;
    if (!style) return Oa12ReadSkip(reader, state);
    view = *style;
    chosen = true;
  }
  const uint16_t s = ReadChildren(reader, kOa12TagLnRef, &view.fill, state);
  if (chosen) Oa12InheritLine(target, &view);
  return s;
}
