// The state's theme lists (append, find by name), fill-style entries, and
// the colour-map reader.

#include "drawingml/shared/list_grow.h"
#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"

namespace {

bool SameName(const Oa12Theme& theme, const char16_t* name) {
  if (!name) name = u"";
  for (int i = 0; i < 256; ++i) {
    if (theme.name[i] != name[i]) return false;
    if (name[i] == 0) return true;
  }
  return true;
}

int32_t Find(const Oa12List& list, const char16_t* name) {
  if (!list.block) return -1;
  for (int32_t i = 0; i < list.count; ++i) {
    if (SameName(*OA12_LIST_AT(&list, const Oa12Theme, i), name)) return i;
  }
  return -1;
}

}  // namespace

int32_t Oa12FindTheme(const char16_t* name, Oa12State* state) {
  return state ? Find(state->themes, name) : -1;
}

int32_t Oa12FindThemeOverride(const char16_t* name, Oa12State* state) {
  return state ? Find(state->themeOverrides, name) : -1;
}

uint16_t Oa12AddTheme(Oa12List* themes) {
  void* entry = nullptr;
  return Oa12ListAppend(themes, sizeof(Oa12Theme), kFutNoMemoryList, &entry);
}

uint16_t Oa12AddFillStyle(Oa12List* fills) {
  void* entry = nullptr;
  return Oa12ListAppend(fills, sizeof(Oa12Fill), kFutNoMemoryStack, &entry);
}

uint16_t Oa12ParseColorMap(UTXMLREADER* reader, Oa12ColorMap* map, Oa12State* state) {
  if (!reader || !map || !state) return 0;
  // Every attribute whose name and value are both scheme names maps the
  // name's entry to the theme colour of the value, in document order.
  uint16_t failure = 0;
  for (;;) {
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    const uint16_t got =
        FutStatusWord(UTXMLGetNextAttribute(reader, nullptr, &name, &value, nullptr, nullptr));
    if (got != 0) {
      if (Oa12ReadIsNoMemory(got)) failure = got;
      break;
    }
    uint64_t to = 0, from = 0;
    if (!name || !value) continue;
    if (UTXMLFindStringInMap(name, kOa12SchemeMap, kOa12SchemeMapRows, &to) != 0) continue;
    if (UTXMLFindStringInMap(value, kOa12SchemeMap, kOa12SchemeMapRows, &from) != 0) continue;
    Oa12GetThemeColor(static_cast<uint32_t>(from), &map->colors[to].value, state);
  }
  // The four base slots always take the theme's own colours.
  static const uint32_t kBase[4] = {kOa12SchemeLt1, kOa12SchemeLt2, kOa12SchemeDk1,
                                    kOa12SchemeDk2};
  for (uint32_t i : kBase) Oa12GetThemeColor(i, &map->colors[i].value, state);
  return failure;
}
