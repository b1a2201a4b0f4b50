// The DrawingML state: set-up, tear-down, setters and getters.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "drawingml/state/related_parts.h"
#include "drawingml/state/state_internal.h"
#include "oa12host.h"
#include "pkg.h"

namespace {

// Answers null for -1, the index that stands for no theme, and for a list without a block,
// whatever its count says.
const Oa12Theme* ThemeAt(const Oa12List& list, int32_t index) {
  if (index < 0 || !list.block || index >= list.count) return nullptr;
  return OA12_LIST_AT(&list, const Oa12Theme, index);
}

// Each theme's own contents go first, while the block and count are still there; Oa12DestroyArray
// then frees the block and zeroes the count but leaves the list's word alone.
void DestroyThemes(Oa12List* list) {
  if (list->block) {
    for (int32_t i = 0; i < list->count; ++i) Oa12DestroyTheme(OA12_LIST_AT(list, Oa12Theme, i));
  }
  Oa12DestroyArray(list);
}

// 0xFFFF marks a variable that has no index in the store.
void ClearStore(Oa12State* state) {
  memset(&state->store, 0, sizeof state->store);
  for (uint16_t& var : state->vars) var = 0xFFFF;
}

}  // namespace

// The answer points into the list's block, so it holds only until that block is moved or freed.
const Oa12Theme* Oa12StateTheme(const Oa12State* state) {
  return state ? ThemeAt(state->themes, state->currentTheme) : nullptr;
}

const Oa12Theme* Oa12StateOverride(const Oa12State* state) {
  return state ? ThemeAt(state->themeOverrides, state->currentThemeOverride) : nullptr;
}

// Themes, fonts, parts and table style entries are neither freed nor emptied here, so a state that
// holds any must pass through Oa12DeInit first.
uint16_t Oa12InitFunc(Oa12State* state, uint16_t formatId, const HostFunctionTable* table,
                      void* context1, void* context2) {
  if (!state) return kFutBadArgument;
  if (table) {
    memcpy(&state->host, table, sizeof state->host);
  } else {
    memset(&state->host, 0, sizeof state->host);
  }
  // Set after the table is copied, so these two replace the contexts that came with it.
  state->host.context1 = context1;
  state->host.context2 = context2;
  state->formatId = formatId;

  state->currentTheme = -1;
  state->currentThemeOverride = -1;
  // This also zeroes the options and the open-part counter, so options must be set after this
  // call, and the first Oa12OpenPart starts at slot 0.
  memset(&state->saved, 0, sizeof state->saved);

  // Every variable must exist with its own handle: a variable that failed
  // would hand out the next one's index, and two chart blocks would share a
  // save handle. On any failure the store is torn down and left empty.
  uint16_t status = FutStatusWord(FUTInitDynamicStore(&state->store));
  for (uint16_t& var : state->vars) var = 0xFFFF;
  for (unsigned i = 0; status == 0 && i < kOa12VarCount; ++i) {
    uint16_t index = 0xFFFF;
    status = FutStatusWord(FUTCreateDynamicVar(&state->store, &index));
    if (status == 0) state->vars[i] = index;
  }
  // The failure is kept for the return, while the remaining fields still get their starting
  // values.
  if (status) {
    FUTDeinitDynamicStore(&state->store);
    ClearStore(state);
  }

  state->listLevelMask = 0;
  state->defaultAltStringId = 0;
  state->colorMap = nullptr;
  state->currentShape = nullptr;
  state->pkgFile = nullptr;
  state->objectCounter = kOa12FirstObjectId;
  state->slideNumber = 0;
  // Oa12ReadStep pushes at top + 1, so -1 puts the first tag in entry 0.
  state->tagStack.top = -1;
  state->vmlCacheIndex = kOa12NoVmlCache;
  state->tableStyles.word = 0xFFFFFFFFu;  // default table style index -1
  state->packageLocatorId = kOa12NoLocator;
  state->elementCallback = nullptr;
  state->elementContext = nullptr;
  state->hyperlinkCallback = nullptr;
  state->hyperlinkContext = nullptr;
  return status;
}

// The open-part counter in the saved block keeps its value while the slot count drops to 0.
// Oa12OpenPart refuses a counter above the slot count, so Oa12InitFunc must run before the state
// is used again.
void Oa12DeInit(Oa12State* state) {
  if (!state) return;

  // Each name is a heap block of its own and is reached only through the array, so the names go
  // before it.
  if (state->fonts.entries) {
    for (int32_t i = 0; i < state->fonts.count; ++i) Oa12HeapFree(state->fonts.entries[i].name);
  }
  Oa12HeapFree(state->fonts.entries);
  state->fonts.entries = nullptr;
  state->fonts.count = 0;

  DestroyThemes(&state->themes);
  DestroyThemes(&state->themeOverrides);
  state->currentTheme = -1;
  state->currentThemeOverride = -1;

  Oa12FreeParts(state);

  FUTDeinitDynamicStore(&state->store);
  ClearStore(state);

  if (state->tableStyles.block) {
    for (int32_t i = 0; i < state->tableStyles.count; ++i)
      Oa12DestroyTableStyle(OA12_LIST_AT(&state->tableStyles, Oa12TableStyle, i));
  }
  Oa12DestroyArray(&state->tableStyles);
  state->tableStyles.word = 0xFFFFFFFFu;

  // Zeroing alone would leave top at 0, which means one tag is held; -1 means empty.
  O12DestroyTagStack(&state->tagStack);
  memset(&state->tagStack, 0, sizeof state->tagStack);
  state->tagStack.top = -1;
}

void Oa12SetAppVersion(uint32_t version, Oa12State* state) { state->appVersion = version; }

void Oa12SetCallback(Oa12ElementCallback callback, void* context, Oa12State* state) {
  state->elementCallback = callback;
  state->elementContext = context;
}

void Oa12SetColorMap(Oa12ColorMap* map, Oa12State* state) { state->colorMap = map; }

void Oa12SetCurrentShape(Oa12Shape* shape, Oa12State* state) { state->currentShape = shape; }

// A refused index, -1 included, leaves the current theme as it was.
uint16_t Oa12SetCurrentTheme(int32_t index, Oa12State* state) {
  if (!ThemeAt(state->themes, index)) return kFutBadArgument;
  state->currentTheme = index;
  return 0;
}

// Taken unchecked, unlike the theme index: -1 or an index outside the list makes Oa12StateOverride
// answer null.
void Oa12SetCurrentThemeOverride(int32_t index, Oa12State* state) {
  state->currentThemeOverride = index;
}

void Oa12SetDefaultAltStringId(uint32_t id, Oa12State* state) { state->defaultAltStringId = id; }

void Oa12SetEncrypted(uint32_t flag, Oa12State* state) { state->encrypted = flag; }

void Oa12SetHyperlinkCallback(Oa12HyperlinkCallback callback, void* context, Oa12State* state) {
  state->hyperlinkCallback = callback;
  state->hyperlinkContext = context;
}

// Any nonzero set turns the bits on. With options 5, bits 4 and set 0, 5 & ~4 leaves 1. The
// options sit in the saved block, so Oa12RestoreState brings back the earlier ones.
void Oa12SetOptions(uint32_t bits, uint32_t set, Oa12State* state) {
  if (set) {
    state->saved.options |= bits;
  } else {
    state->saved.options &= ~bits;
  }
}

void Oa12SetPackageLocatorId(uint32_t id, Oa12State* state) { state->packageLocatorId = id; }

// Only the pointer is kept, and Oa12DeInit does not close the part.
void Oa12SetPkgFile(PKGFile* part, Oa12State* state) { state->pkgFile = part; }

void Oa12SetSlideNumber(uint32_t number, Oa12State* state) { state->slideNumber = number; }

void Oa12SetTabFlags(uint16_t flags, Oa12State* state) { state->tabFlags = flags; }

void Oa12SetVmlInfo(VMLHandle* handle, uint16_t cacheIndex, Oa12State* state) {
  state->vmlHandle = handle;
  state->vmlCacheIndex = cacheIndex;
}

Oa12Shape* Oa12GetCurrentShape(Oa12State* state) { return state->currentShape; }

int32_t Oa12GetCurrentTheme(Oa12State* state) { return state->currentTheme; }

int32_t Oa12GetCurrentThemeOverride(Oa12State* state) { return state->currentThemeOverride; }

uint32_t Oa12GetDefaultAltStringId(Oa12State* state) { return state->defaultAltStringId; }

PKGFile* Oa12GetPkgFile(Oa12State* state) { return state->pkgFile; }
