// Destroying a theme's style lists.

#include "drawingml/shared/list_grow.h"
#include "oa12theme.h"

// Frees a theme's fill, line and background fill lists, destroying the entries before the arrays
// that hold them, and clears the flags.
void Oa12DestroyTheme(Oa12Theme* theme) {
  if (!theme) return;
  Oa12DestroyFillList(&theme->fillStyles);
  if (theme->lineStyles.block) {
    for (int32_t i = 0; i < theme->lineStyles.count; ++i)
      Oa12DestroyLine(OA12_LIST_AT(&theme->lineStyles, Oa12Line, i));
  }
  Oa12DestroyArray(&theme->lineStyles);
  Oa12DestroyFillList(&theme->bgFillStyles);
  theme->flags = 0;
}
