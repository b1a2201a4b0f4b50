// Save points: the state's leading block and the live fields it stands for
// go into and out of the filter's Oa12SavedState; a shape's frame travels in
// the state's output frame, and a chart's data in the dynamic store.

#include <string.h>

#include "oa12chart.h"
#include "oa12shaperead.h"
#include "oa12state.h"

void Oa12SaveState(Oa12SavedState* saved, Oa12State* state) {
  if (!saved || !state) return;
  memcpy(saved, &state->saved, sizeof *saved);
  saved->theme = state->currentTheme;
  saved->themeOverride = state->currentThemeOverride;
  saved->objectCounter = state->objectCounter;
  saved->slideNumber = state->slideNumber;
}

void Oa12RestoreState(const Oa12SavedState* saved, Oa12State* state) {
  if (!saved || !state) return;
  memcpy(&state->saved, saved, sizeof state->saved);
  state->currentTheme = saved->theme;
  state->currentThemeOverride = saved->themeOverride;
  state->objectCounter = saved->objectCounter;
  state->slideNumber = saved->slideNumber;
}

uint16_t Oa12SaveShape(Oa12Shape* shape, uint16_t savePoint, Oa12State* state) {
  if (!shape || !state) return kFutBadArgument;
  state->saved.frame.kind = shape->kind;
  state->saved.frame.flags = shape->flags;
  state->saved.frame.xfrm = shape->xfrm;
  if (shape->kind != kOa12KindChart) return kFutNotAChart;
  return Oa12SaveChart(shape, savePoint, state);
}

uint16_t Oa12RestoreShape(Oa12Shape* shape, uint16_t savePoint, Oa12State* state) {
  if (!shape || !state) return kFutBadArgument;
  // A shape's record belongs to its own kind: restoring another shape's
  // frame over it would give the record a kind it is not.
  if (shape->graphicData && state->saved.frame.kind != shape->kind) return kFutBadArgument;
  shape->kind = state->saved.frame.kind;
  shape->flags = state->saved.frame.flags;
  shape->xfrm = state->saved.frame.xfrm;
  if (shape->kind != kOa12KindChart) return kFutNotFound;
  return Oa12RestoreChart(shape, savePoint, state);
}
