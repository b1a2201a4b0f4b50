// Theme fonts and the typeface cache: every typeface name met gets one host
// font id, taken from the state's object counter, and is declared to the
// host once.

#include <string.h>

#include "drawingml/shared/read_steps.h"
#include "drawingml/state/state_internal.h"
#include "heap.h"
#include "oa12host.h"
#include "oa12paint.h"

namespace {

// The theme that resolves "+mj-.." and "+mn-.." references: the current
// override when it has a font scheme, else the current theme.
const Oa12Theme* FontTheme(const Oa12State* state) {
  const Oa12Theme* over = Oa12StateOverride(state);
  // The choice is made for the theme as a whole: once the override has a font scheme, a font it
  // lacks is not looked up in the current theme.
  if (over && (over->flags & kOa12ThemeFontScheme)) return over;
  return Oa12StateTheme(state);
}

// Steps 5 and 6 of the typeface procedure: a cached id, or a new cache
// entry declared to the host.
uint16_t FontIdOf(const char16_t* name, uint32_t length, uint32_t* fontId, Oa12State* state) {
  const uint32_t found = Oa12FindFont(&state->fonts, name, length);
  // Zero means the name is not cached. If the counter was put back to 12 and the cached font has
  // id 12, the counter moves on to 13.
  if (found) {
    // A counter put back by a restore must not hand this id out again.
    if (found == state->objectCounter) state->objectCounter += 1;
    *fontId = found;
    return 0;
  }
  // Keeps the byte count of the copy, terminator included, within 32 bits.
  if (length >= UINT32_MAX / 2 - 1) return kFutNoMemoryStack;
  char16_t* copy = static_cast<char16_t*>(
      HeapAlloc(GetProcessHeap(), 0, (static_cast<size_t>(length) + 1) * sizeof(char16_t)));
  if (!copy) return kFutNoMemoryStack;
  // The name is copied before the cache grows, so a failure on either step leaves no nameless
  // entry behind; only the copy has to be freed.
  const uint16_t s = Oa12AddFont(&state->fonts);
  if (s) {
    HeapFree(GetProcessHeap(), 0, copy);
    return s;
  }
  memcpy(copy, name, static_cast<size_t>(length) * sizeof(char16_t));
  copy[length] = 0;
  // The entry is looked up after Oa12AddFont, which may have moved the array.
  Oa12FontEntry* entry = &state->fonts.entries[state->fonts.count - 1];
  // The counter moves past the id at once, so the next object taken from it gets a different one.
  entry->fontId = state->objectCounter++;
  entry->length = length;
  entry->name = copy;
  // Reached only for a new entry, which is what keeps the declaration to one per name. The host is
  // handed the cache's own copy of the text, not the reader's attribute.
  if (state->host.HostDeclareFont) {
    state->host.HostDeclareFont(entry->fontId, 1, entry->name, length, kOa12Charset,
                                state->host.context1, state->host.context2);
  }
  *fontId = entry->fontId;
  return 0;
}

// Counts UTF-16 units, not characters, and leaves out the terminator.
uint32_t Length(const char16_t* text) {
  uint32_t n = 0;
  while (text[n] && n < UINT32_MAX - 1) ++n;
  return n;
}

}  // namespace

uint32_t Oa12FindFont(const Oa12FontCache* cache, const char16_t* name, uint32_t length) {
  if (!cache || !cache->entries || !name) return 0;
  for (int32_t i = 0; i < cache->count; ++i) {
    const Oa12FontEntry& e = cache->entries[i];
    // The lengths are compared first, so memcmp stays inside both names. The match is exact, so
    // "Arial" and "arial" get separate entries.
    if (e.length == length && e.name &&
        memcmp(e.name, name, static_cast<size_t>(length) * sizeof(char16_t)) == 0)
      return e.fontId;
  }
  return 0;
}

// Adds one zeroed entry at the end, which the caller fills in. Until then it has no name and
// Oa12FindFont passes over it.
uint16_t Oa12AddFont(Oa12FontCache* cache) {
  if (!cache) return kFutNullArgument;
  const int32_t count = cache->entries ? cache->count : 0;
  if (count < 0 || count == INT32_MAX) return kFutNoMemoryStack;
  const size_t bytes = (static_cast<size_t>(count) + 1) * sizeof(Oa12FontEntry);
  void* grown = cache->entries ? HeapReAlloc(GetProcessHeap(), 0, cache->entries, bytes)
                               : HeapAlloc(GetProcessHeap(), 0, bytes);
  // The old pointer is still in the cache at this point, and a failed HeapReAlloc leaves that
  // block valid, so the cache is unchanged.
  if (!grown) return kFutNoMemoryStack;
  cache->entries = static_cast<Oa12FontEntry*>(grown);
  memset(&cache->entries[count], 0, sizeof(Oa12FontEntry));
  cache->count = count + 1;
  return 0;
}

uint16_t Oa12ParseFontFace(UTXMLREADER* reader, uint32_t* fontId, Oa12State* state) {
  if (!reader || !fontId || !state) return kFutNullArgument;
  *fontId = 0;
  uint16_t failure = 0;
  const char16_t* face = Oa12PaintAttr(reader, kOa12GroupMain, "typeface", &failure);
  // A missing typeface leaves the font id 0 and is an error only if reading the attribute failed.
  if (!face) return failure;
  const Oa12Theme* theme = FontTheme(state);
  if (theme) {
    static const struct {
      const char* name;
      bool major;
      int script;
    } kRefs[6] = {{"+mj-lt", true, 0}, {"+mj-ea", true, 1}, {"+mj-cs", true, 2},
                  {"+mn-lt", false, 0}, {"+mn-ea", false, 1}, {"+mn-cs", false, 2}};
    for (const auto& ref : kRefs) {
      // Only an exact match counts as a reference. Other text, and any text when there is no
      // theme, goes on to FontIdOf as an ordinary name.
      if (!Oa12ReadTextIs(face, ref.name)) continue;
      const Oa12FontRef& f = ref.major ? theme->majorFont : theme->minorFont;
      *fontId = ref.script == 0 ? f.latin : ref.script == 1 ? f.eastAsian : f.complexScript;
      return 0;
    }
  }
  const uint32_t length = Length(face);
  if (length == 0) return 0;
  return FontIdOf(face, length, fontId, state);
}

uint16_t Oa12ParseFontScript(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state) {
  if (!reader || !fonts || !state) return kFutNullArgument;
  // The script map {Hang 1, Hans 2, Hant 3, Jpan 4}: only Jpan is kept.
  uint16_t failure = 0;
  if (!Oa12ReadTextIs(Oa12PaintAttr(reader, kOa12GroupMain, "script", &failure), "Jpan"))
    return failure;
  const char16_t* face = Oa12PaintAttr(reader, kOa12GroupMain, "typeface", &failure);
  if (!face) return failure;
  const uint32_t length = Length(face);
  if (length == 0) return 0;
  uint32_t id = 0;
  const uint16_t s = FontIdOf(face, length, &id, state);
  // Written only on success, so a failure keeps the script font that was there before.
  if (!s) fonts->script = id;
  return s;
}

// Takes which as 1 for the major and 2 for the minor font, and script as 1 latin, 2 eastAsian, 3
// complexScript, one higher than the script numbers in Oa12ParseFontFace. Once fontId is known not
// to be null, each failure leaves 0xFFFFFFFF in it, which a caller can tell from font id 0.
uint16_t Oa12GetThemeFont(uint32_t which, uint32_t script, uint32_t* fontId, Oa12State* state) {
  if (!fontId) return kFutNullArgument;
  *fontId = 0xFFFFFFFFu;
  if (!state) return kFutNullArgument;
  const Oa12Theme* over = Oa12StateOverride(state);
  const Oa12Theme* theme =
      over && (over->flags & kOa12ThemeFontScheme) ? over : Oa12StateTheme(state);
  if (!theme) return kFutBadArgument;
  if ((which != 1 && which != 2) || script < 1 || script > 3) return kFutBadArgument;
  const Oa12FontRef& f = which == 1 ? theme->majorFont : theme->minorFont;
  *fontId = script == 1 ? f.latin : script == 2 ? f.eastAsian : f.complexScript;
  return 0;
}
