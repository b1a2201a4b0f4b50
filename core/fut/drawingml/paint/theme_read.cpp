// Reading theme and theme-override parts: the colour scheme, the format
// scheme's style lists and the font scheme.

#include <string.h>

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "oa12paint.h"
#include "oa12tags.h"

namespace {

// The scheme index of a colour-scheme slot element, or -1.
int SlotIndex(const O12TagRecord& tag) {
  // The id is compared only within the main group, so an equal id in another group is never taken
  // for a slot.
  if (tag.group != kOa12GroupMain) return -1;
  switch (tag.id) {
    case kOa12TagAccent1: return kOa12SchemeAccent1;
    case kOa12TagAccent2: return kOa12SchemeAccent2;
    case kOa12TagAccent3: return kOa12SchemeAccent3;
    case kOa12TagAccent4: return kOa12SchemeAccent4;
    case kOa12TagAccent5: return kOa12SchemeAccent5;
    case kOa12TagAccent6: return kOa12SchemeAccent6;
    case kOa12TagDk1: return kOa12SchemeDk1;
    case kOa12TagDk2: return kOa12SchemeDk2;
    case kOa12TagLt1: return kOa12SchemeLt1;
    case kOa12TagLt2: return kOa12SchemeLt2;
    case kOa12TagHlink: return kOa12SchemeHlink;
    case kOa12TagFolHlink: return kOa12SchemeFolHlink;
    default: return -1;
  }
}

// Entries are addressed by index and looked up afresh at each use, so no code here holds a theme
// pointer across an append to the list.
Oa12Theme* ThemeAt(Oa12List* list, int32_t index) { return OA12_LIST_AT(list, Oa12Theme, index); }

// Clears the whole field, then copies at most 256 units. A name of 256 units or more fills the
// field without a closing zero; SameName stops at 256 units as well, so such a theme is found by
// its first 256 units.
void CopyName(Oa12Theme* theme, const char16_t* name) {
  memset(theme->name, 0, sizeof theme->name);
  // A null name leaves the field empty, which the find functions match with a null or an empty
  // name.
  if (!name) return;
  for (int i = 0; i < 256 && name[i]; ++i) theme->name[i] = name[i];
}

// The three schemes of a theme's themeElements or of a theme override.
uint16_t ReadScheme(UTXMLREADER* reader, const O12TagRecord& tag, Oa12List* list, int32_t index,
                    Oa12State* state, bool* handled) {
  *handled = true;
  uint16_t s = 0;
  if (Oa12ReadIsMain(tag, kOa12TagClrScheme)) {
    s = Oa12ParseCLRSCHEME(reader, ThemeAt(list, index)->colors, state);
    // The flag is set only after the whole scheme was read. A scheme that fails halfway keeps what
    // it wrote into the theme, but this call does not mark it as present.
    if (!s) ThemeAt(list, index)->flags |= kOa12ThemeColorScheme;
  } else if (Oa12ReadIsMain(tag, kOa12TagFmtScheme)) {
    s = Oa12ParseFMTSCHEME(reader, ThemeAt(list, index), state);
    if (!s) ThemeAt(list, index)->flags |= kOa12ThemeFormatScheme;
  } else if (Oa12ReadIsMain(tag, kOa12TagFontScheme)) {
    s = Oa12ParseFONTSCHEME(reader, ThemeAt(list, index), state);
    if (!s) ThemeAt(list, index)->flags |= kOa12ThemeFontScheme;
  } else {
    *handled = false;
  }
  // An element that is none of the three schemes comes back with status 0 and handled false.
  // Nothing has been read from it then, and the caller has to skip it.
  return s;
}

uint16_t ReadThemeElements(UTXMLREADER* reader, Oa12List* list, int32_t index, Oa12State* state) {
  // Taken while the element's own start tag is on top of the stack. Each step is measured against
  // this depth, so it must be stored before the first step moves the stack.
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    // An end step belongs to a child whose reader left its end tag to this loop; there is nothing
    // to store for it.
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagThemeElements)) [[unlikely]] return kFutMalformed;
    bool handled = false;
    s = ReadScheme(reader, tag, list, index, state, &handled);
    // ReadScheme answers 0 for an element it does not handle, so overwriting s loses no failure.
    if (!handled) s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

// The loop of a theme or override part, from before its root up to the end
// tag of the root element (rootId).
uint16_t ReadPart(UTXMLREADER* reader, const char16_t* name, Oa12State* state, bool override) {
  if (!reader || !state) [[unlikely]] return kFutNullArgument;
  const uint32_t rootId = override ? kOa12TagThemeOverride : kOa12TagTheme;
  Oa12List* list = override ? &state->themeOverrides : &state->themes;
  const int32_t base = state->tagStack.top;
  int32_t index = -1;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    // The root is not on the stack yet, so its level is base + 1: with a top of 4 on entry, the
    // root sits at 5. The other loops start inside their element and pass the top itself.
    uint16_t s = Oa12ReadStep(reader, state, base + 1, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step != kOa12ReadStart) {
      // Both end and done steps arrive here, and only the end tag of the root finishes the part.
      // Any other end tag is one that a reader or a passed-through element left open.
      if (Oa12ReadIsMain(tag, rootId)) return 0;
      continue;
    }
    if (Oa12ReadIsMain(tag, rootId)) {
      // The index is set when the root is met, so a value of 0 or more here means a second root
      // inside the first.
      if (index >= 0) [[unlikely]] return kFutMalformed;
      s = Oa12AddTheme(list);
      if (s) [[unlikely]] return s;
      // The append puts the new entry last: with a count of 3 after it, the index is 2.
      index = list->count - 1;
      CopyName(ThemeAt(list, index), name);
      // The new entry becomes current before its content is read. If a later element fails, the
      // entry stays in the list and stays current, filled as far as reading got.
      if (override) state->currentThemeOverride = index;
      else state->currentTheme = index;
      continue;
    }
    if (!override && Oa12ReadIsMain(tag, kOa12TagThemeElements)) {
      // Before the theme element it is only passed through: its children
      // are met (and skipped) one by one.
      if (index < 0) continue;
      s = ReadThemeElements(reader, list, index, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    if (override && tag.group == kOa12GroupMain &&
        (tag.id == kOa12TagClrScheme || tag.id == kOa12TagFmtScheme ||
         tag.id == kOa12TagFontScheme)) {
      // As with themeElements above, a scheme met before the root is passed through, because there
      // is no entry yet to write to.
      if (index < 0) continue;
      // The condition above lets in just the three tags ReadScheme takes, so handled needs no test
      // afterwards.
      bool handled = false;
      s = ReadScheme(reader, tag, list, index, state, &handled);
      if (s) [[unlikely]] return s;
      continue;
    }
    s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

}  // namespace

// Appends an entry to the state's themes and makes it current; Oa12FindTheme later finds it by
// this name.
uint16_t Oa12ParseTheme(UTXMLREADER* reader, const char16_t* name, Oa12State* state) {
  return ReadPart(reader, name, state, false);
}

// Does the same with the state's separate override list, where the three schemes are taken without
// a themeElements around them.
uint16_t Oa12ParseThemeOverride(UTXMLREADER* reader, const char16_t* name, Oa12State* state) {
  return ReadPart(reader, name, state, true);
}

uint16_t Oa12ParseCLRSCHEME(UTXMLREADER* reader, Oa12Color* colours, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  uint16_t s = 0;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    // Failures leave the loop by break, not return, so that the four copies after it are made on
    // every way out.
    if (s || step == kOa12ReadDone) break;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagClrScheme)) {
      s = kFutMalformed;
      break;
    }
    const int slot = SlotIndex(tag);
    if (slot >= 0) {
      // A bad colour leaves its slot as far as it was read; reading goes on
      // (the end tags it left open are popped by this loop) unless memory
      // ran out.
      s = Oa12ParseThemeColor(reader, &colours[slot], state);
      // Only a lack of memory survives from a slot. Any other failure is cleared here, since s
      // would otherwise be returned if it were still set when the loop ends.
      if (Oa12ReadIsNoMemory(s)) break;
      s = 0;
      continue;
    }
    s = Oa12ReadSkip(reader, state);
    if (s) break;
  }
  // The bg and tx slots have no element in SlotIndex; they repeat lt and dk. They are copied after
  // the loop because the slots may come in any order, and an earlier copy could miss a colour read
  // later.
  colours[kOa12SchemeBg1] = colours[kOa12SchemeLt1];
  colours[kOa12SchemeBg2] = colours[kOa12SchemeLt2];
  colours[kOa12SchemeTx1] = colours[kOa12SchemeDk1];
  colours[kOa12SchemeTx2] = colours[kOa12SchemeDk2];
  return s;
}

uint16_t Oa12ParseThemeColor(UTXMLREADER* reader, Oa12Color* colour, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // A slot element inside a slot ends this colour. Oa12ParseCLRSCHEME drops the status and goes
    // on with the next tag.
    if (SlotIndex(tag) >= 0) [[unlikely]] return kFutMalformed;
    if (Oa12PaintIsColor(&tag)) s = Oa12ParseColorType(reader, tag.id, colour, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseFMTSCHEME(UTXMLREADER* reader, Oa12Theme* theme, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagFmtScheme)) [[unlikely]] return kFutMalformed;
    // The two fill lists share one reader but stay apart in the theme. Nothing empties a list
    // first, so a repeated list element adds its entries after the earlier ones.
    if (Oa12ReadIsMain(tag, kOa12TagFillStyleLst))
      s = Oa12ParseFILLSTYLE(reader, &theme->fillStyles, state);
    else if (Oa12ReadIsMain(tag, kOa12TagBgFillStyleLst))
      s = Oa12ParseFILLSTYLE(reader, &theme->bgFillStyles, state);
    else if (Oa12ReadIsMain(tag, kOa12TagLnStyleLst))
      s = Oa12ParseLNSTYLELST(reader, &theme->lineStyles, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseFILLSTYLE(UTXMLREADER* reader, Oa12List* fills, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // Both names are refused because this loop serves both lists and is not told which one it is
    // in.
    if (Oa12ReadIsMain(tag, kOa12TagFillStyleLst) || Oa12ReadIsMain(tag, kOa12TagBgFillStyleLst))
      return kFutMalformed;
    if (!Oa12IsFillChoice(tag, kOa12TakeFourFills)) {
      // noFill and grpFill add no entry: style indexes count only the four
      // kinds read.
      s = Oa12ReadSkip(reader, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    // The entry is added before its fill is read, so a fill that fails still leaves an entry
    // behind. For solidFill, noFill, gradFill the list gets entries 0 and 1, and the gradient has
    // index 1.
    s = Oa12AddFillStyle(fills);
    if (s) [[unlikely]] return s;
    int met = 0;
    s = Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills,
                           OA12_LIST_AT(fills, Oa12Fill, fills->count - 1), state, &met);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseLNSTYLELST(UTXMLREADER* reader, Oa12List* lines, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagLnStyleLst)) [[unlikely]] return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagLn)) {
      void* entry = nullptr;
      s = Oa12ListAppend(lines, sizeof(Oa12Line), kFutNoMemoryStack, &entry);
      if (s) [[unlikely]] return s;
      // The pointer from the append is used at once, before another line can be appended to this
      // list.
      s = Oa12ParseLine(reader, static_cast<Oa12Line*>(entry), state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseFONTSCHEME(UTXMLREADER* reader, Oa12Theme* theme, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagFontScheme)) [[unlikely]] return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagMajorFont))
      s = Oa12ParseFontCollection(reader, &theme->majorFont, state);
    else if (Oa12ReadIsMain(tag, kOa12TagMinorFont))
      s = Oa12ParseFontCollection(reader, &theme->minorFont, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseFontCollection(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // The same loop reads the major and the minor collection, so either name inside it is
    // malformed.
    if (Oa12ReadIsMain(tag, kOa12TagMajorFont) || Oa12ReadIsMain(tag, kOa12TagMinorFont))
      return kFutMalformed;
    // latin, ea, cs and font are read for their attributes; their end tags
    // are popped by this loop.
    if (Oa12ReadIsMain(tag, kOa12TagLatin)) s = Oa12ParseFontFace(reader, &fonts->latin, state);
    else if (Oa12ReadIsMain(tag, kOa12TagEa))
      s = Oa12ParseFontFace(reader, &fonts->eastAsian, state);
    else if (Oa12ReadIsMain(tag, kOa12TagCs))
      s = Oa12ParseFontFace(reader, &fonts->complexScript, state);
    else if (Oa12ReadIsMain(tag, kOa12TagFont)) s = Oa12ParseFontScript(reader, fonts, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}
