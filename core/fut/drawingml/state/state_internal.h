// state_internal.h: checked access to the state's current theme and theme
// override. The override index is stored unchecked by its setter, so every
// use goes through these.
#ifndef ZAV_DRAWINGML_STATE_INTERNAL_H
#define ZAV_DRAWINGML_STATE_INTERNAL_H

#include "oa12state.h"

// The current theme, or NULL when none is current or the index lies outside
// the themes read.
const Oa12Theme* Oa12StateTheme(const Oa12State* state);
// The current theme override, or NULL when none is current or the index lies
// outside the overrides read.
const Oa12Theme* Oa12StateOverride(const Oa12State* state);

#endif
