// text_output_internal.h: the host attribute codes of the text output and
// the helpers its files share (library-internal).
#ifndef ZAV_DRAWINGML_TEXT_OUTPUT_INTERNAL_H
#define ZAV_DRAWINGML_TEXT_OUTPUT_INTERNAL_H

#include <stdint.h>

#include "host.h"
#include "oa12base.h"
#include "oa12shape.h"
#include "oa12state.h"

// HostSetAttribute codes.
enum {
  kOa12AttrCharacter = 8,     // (8, attribute id, 1 on / 0 off, 0)
  kOa12AttrSize = 9,          // (9, twips, 0, 0)
  kOa12AttrAlignment = 12,
  kOa12AttrLineSpacing = 14,  // (14, 4 lines / 3 twips, value, 0)
  kOa12AttrTabsBegin = 21,
  kOa12AttrTabsEnd = 23,
  kOa12AttrListMarker = 31,   // (31, 10, level, 0): the number's place in the bullet
  kOa12AttrDefaultTab = 88,
  kOa12AttrListLevel = 93,    // (93, 10, level, 1 open / 0 close)
  kOa12AttrBaselineOffset = 94, // (94, 0 up / 1 down, twips, 0)
  kOa12AttrMargin = 97,       // (97, 0 left / 1 right / 2 first line, 0, twips)
  kOa12AttrSpaceBefore = 98,  // (code, 2 lines / 1 twips, value, 0)
  kOa12AttrSpaceAfter = 99,
  kOa12AttrRightToLeft = 172
};

// Character attribute ids of kOa12AttrCharacter.
enum {
  kOa12CharAttrBold = 2,
  kOa12CharAttrItalic = 3,
  kOa12CharAttrUnderline = 4,
  kOa12CharAttrNoFill = 7,
  kOa12CharAttrSubscript = 10,
  kOa12CharAttrSuperscript = 11,
  kOa12CharAttrStrike = 12,
  kOa12CharAttrDoubleStrike = 40
};

// HostSetExtAttribute code of character spacing: (62, 1 wider / 2 narrower, twips, 0).
enum { kOa12ExtAttrSpacing = 62 };
// HostSetScriptFont kind and scripts.
enum {
  kOa12ScriptFontKind = 119,
  kOa12ScriptEastAsian = 1,
  kOa12ScriptLatin = 2,
  kOa12ScriptComplex = 4,
  kOa12ScriptSymbol = 5
};
// HostPutSpecialChar codes.
enum {
  kOa12SpecialTab = 1,
  kOa12SpecialLineBreak = 5,
  kOa12SpecialTime = 6,
  kOa12SpecialDate = 9,
  kOa12SpecialDateLong = 10
};

// The list kind of every list-level call, and the levels a body may open.
enum { kOa12ListKind = 10, kOa12ListLevels = 10 };

// The body of the state's current shape, or NULL: the chart and diagram
// writers call the paragraph, run and character operations without one.
inline const Oa12TextBody* Oa12CurrentTextBody(const Oa12State* state) {
  return state && state->currentShape ? &state->currentShape->textBody : nullptr;
}

// A size in twips scaled by the current body's font scale (1000ths of a
// percent, rounded), or as it is without one; in 64 bits, clamped to the
// twips range of the size fields.
uint32_t Oa12ScaleTextSize(uint64_t size, const Oa12State* state);
// Clamps a 64-bit twips value to the size fields (bit 31 of a bullet size
// marks a percentage, so twips stay below it).
inline uint32_t Oa12ClampTwips(int64_t v) {
  if (v < 0) return 0;
  return v > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<uint32_t>(v);
}

// A body's line-spacing reduction in 240ths of a line, 0..240 (0 without a
// body or a reduction).
int64_t Oa12LineReduction(const Oa12TextBody* body);
// Space before or after, or line spacing (98, 99, 14): a value in lines
// loses the reduction r and is sent with linesMode only when not negative;
// twips shrink by the same share and go with twipsMode.
void Oa12SendSpacing(const HostFunctionTable* table, uint32_t code, uint32_t value, int64_t r,
                     uint32_t linesMode, uint32_t twipsMode);

// A colour resolved for output: a scheme value replaced through the colour
// map (or the theme without one; a failed lookup leaves 0xFFFFFFFF), then
// the colour's own modifiers applied.
uint32_t Oa12ResolveTextColor(const Oa12Color* colour, Oa12State* state);

#endif
