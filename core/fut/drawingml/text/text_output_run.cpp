// Runs: the run's hyperlink, its character attributes switched on and off,
// line breaks, fields and the text itself in host chunks with tabs and
// line breaks as special characters.

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

#include "drawingml/shape/shape_output_paint.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/text/text_output_internal.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12textout.h"

namespace {

// Field types of Oa12Run.fieldType.
enum {
  kFieldSlideNumber = 1,
  kFieldDateTime = 2,     // datetime, then datetime1..datetime13 = 3..15
  kFieldDateTime8 = 10,
  kFieldDateTime9 = 11,
  kFieldDateTime10 = 12,
  kFieldDateTime13 = 15
};

// The filter whose wrapped text keeps trailing spaces out of the underline.
constexpr uint16_t kFormatTrailingSpaces = 2262;

// A hyperlink object was opened for the run (the shape output opens it only
// for a non-empty target).
bool LinkOpened(const Oa12Hyperlink& link) { return link.mode < 2 && link.length > 0 && link.target; }

void SetChar(const HostFunctionTable* table, uint32_t attribute, uint32_t on) {
  FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrCharacter, attribute, on, 0u);
}

void ScriptFont(const HostFunctionTable* table, uint32_t id, uint32_t script) {
  FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, id, script, 0u);
}

// The slide number as decimal text, through a host character buffer.
void PutSlideNumber(Oa12State* state, const HostFunctionTable* table) {
  char16_t* digits = state->scratch;
  char16_t reversed[10];
  uint32_t n = 0, v = state->slideNumber;
  do {
    reversed[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (uint32_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  Oa12PutTextThroughBuffer(table, digits, n);
}

// One piece of a run's text between two specials (or the run's ends). A
// piece shorter than a host chunk goes to the host straight from the run,
// as the writer would hand it over in one call; a longer one goes through
// the writer, which cuts it into chunks. The writer is empty at the start
// of every piece: each special flushes it.
void PutPiece(Oa12TextWriter* writer, const char16_t* text, uint32_t count) {
  if (count >= kOa12TextChunk)
    Oa12TextPut(writer, text, count);
  else if (count > 0)
    FUT_HOST_CALL(writer->table, HostPutChars, text, count, kOa12Charset);
}

// Trailing spaces of the last piece go out after the underline is switched
// off: the piece up to its trailing spaces, the switch, then the spaces.
void PutTrailingSpaces(const HostFunctionTable* table, const char16_t* text, uint32_t count) {
  uint32_t k = count;
  while (k > 0 && text[k - 1] == u' ') --k;
  if (k > 0) FUT_HOST_CALL(table, HostPutChars, text, k, kOa12Charset);
  SetChar(table, kOa12CharAttrUnderline, 0);
  FUT_HOST_CALL(table, HostPutChars, text + k, count - k, kOa12Charset);
}

// The run's text: tabs and CR LF pairs become specials; at the end, with
// the trailing-spaces filter in a wrapping body, trailing spaces go out
// after the underline is switched off.
void PutRunText(const Oa12Run& run, const Oa12State* state, const HostFunctionTable* table) {
  if (run.text.count <= 0 || !run.text.items) return;
  const char16_t* text = static_cast<const char16_t*>(run.text.items);
  const uint32_t count = static_cast<uint32_t>(run.text.count);
  Oa12TextWriter writer;
  Oa12TextBegin(&writer, table);
  uint32_t start = 0;  // first unit not yet handed on
  const __m128i tab = _mm_set1_epi16(u'\t'), cr = _mm_set1_epi16(u'\r');
  for (uint32_t i = 0; i < count; ++i) {
    // Eight units a step while they hold neither a tab nor a CR.
    while (count - i >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, cr)))) break;
      i += 8;
    }
    if (i >= count) break;
    if (text[i] == u'\t') {
      PutPiece(&writer, text + start, i - start);
      Oa12TextPutSpecial(&writer, kOa12SpecialTab);
      start = i + 1;
    } else if (text[i] == u'\r' && i + 1 < count && text[i + 1] == u'\n') {
      PutPiece(&writer, text + start, i - start);
      Oa12TextPutSpecial(&writer, kOa12SpecialLineBreak);
      start = i + 2;
      ++i;
    }
  }

  const uint32_t rest = count - start;
  bool trailing = false;
  if (state && state->formatId == kFormatTrailingSpaces) {
    const Oa12TextBody* body = Oa12CurrentTextBody(state);
    trailing = !body || !(body->flags & kOa12BodyNoWrap);
  }
  if (rest < kOa12TextChunk) {
    if (trailing && rest > 0 && text[count - 1] == u' ')
      PutTrailingSpaces(table, text + start, rest);
    else
      PutPiece(&writer, text + start, rest);
    return;
  }
  Oa12TextPut(&writer, text + start, rest);
  if (trailing && writer.count > 0 && writer.buffer[writer.count - 1] == u' ') {
    PutTrailingSpaces(table, writer.buffer, writer.count);
    writer.count = 0;
  }
  Oa12TextFlush(&writer);
}

// The colour a run's fill gives, or false when it gives none.
bool FillColor(const Oa12Fill& fill, Oa12Color* colour) {
  switch (fill.kind) {
    case kOa12FillGradient: {
      const Oa12GradientBlock* g = static_cast<const Oa12GradientBlock*>(fill.block);
      if (!g || g->stops.count <= 0 || !g->stops.items) return false;
      *colour = OA12_LIST_AT(&g->stops, const Oa12GradientStop, 0)->color;
      return true;
    }
    case kOa12FillPattern: {
      const Oa12PatternBlock* p = static_cast<const Oa12PatternBlock*>(fill.block);
      if (!p || p->preset == 0) return false;  // a pattern fill with a pattern only
      *colour = p->foreground;
      return true;
    }
    case kOa12FillSolid:
      *colour = fill.color;
      return true;
    default:
      return false;
  }
}

// The hyperlink colour: the colour map's hlink entry, or the theme's
// without a map (0xFFFFFFFF when neither gives one).
uint32_t HyperlinkColor(Oa12State* state) {
  uint32_t colour = 0xFFFFFFFFu;
  Oa12GetMapColor(kOa12SchemeBit | kOa12SchemeHlink, &colour, state);
  return colour;
}

// The value and presence bits that CharToggles looks at (with strike, caps
// and baseline); Oa12EndRunProps switches off what the values switched on.
constexpr uint32_t kCharToggleValues =
    kOa12CharValueBold | kOa12CharValueItalic | kOa12CharValueUnderline | kOa12CharValueNoFill;
constexpr uint32_t kCharTogglePresent = kOa12CharBold | kOa12CharItalic | kOa12CharHyperlink |
                                        kOa12CharUnderline | kOa12CharStrike | kOa12CharNoFillGiven |
                                        kOa12CharSpacing | kOa12CharBaseline;

// Whether the properties switch any character attribute on or off (bold ..
// caps, spacing, raised or lowered text). Oa12EndRunProps has nothing to
// switch off when they do not.
inline bool SetsCharToggles(const Oa12CharProps& props) {
  return (props.values & kCharToggleValues) || (props.present & kCharTogglePresent) || props.strike != 0 ||
         props.caps != 0 || props.baseline != 0;
}

// The character attributes that a run switches on (or off, where given
// off): bold .. caps, spacing, raised or lowered text. Out of line: most
// runs set none of them.
__attribute__((noinline)) void CharToggles(const Oa12CharProps* props, const HostFunctionTable* table) {
  const uint32_t present = props->present, values = props->values;
  if (values & kOa12CharValueBold)
    SetChar(table, kOa12CharAttrBold, 1);
  else if (present & kOa12CharBold)
    SetChar(table, kOa12CharAttrBold, 0);
  if (values & kOa12CharValueItalic)
    SetChar(table, kOa12CharAttrItalic, 1);
  else if (present & kOa12CharItalic)
    SetChar(table, kOa12CharAttrItalic, 0);
  // Hyperlinked runs are always underlined.
  if (values & kOa12CharValueUnderline)
    SetChar(table, kOa12CharAttrUnderline, 1);
  else if (present & (kOa12CharHyperlink | kOa12CharUnderline))
    SetChar(table, kOa12CharAttrUnderline, (present & kOa12CharHyperlink) ? 1 : 0);
  if (props->strike != 0) {
    SetChar(table, props->strike, 1);
  } else if (present & kOa12CharStrike) {
    SetChar(table, kOa12CharAttrStrike, 0);
    SetChar(table, kOa12CharAttrDoubleStrike, 0);
  }
  if (values & kOa12CharValueNoFill)
    SetChar(table, kOa12CharAttrNoFill, 1);
  else if (present & kOa12CharNoFillGiven)
    SetChar(table, kOa12CharAttrNoFill, 0);
  if (props->caps != 0) SetChar(table, props->caps, 1);
  if (present & kOa12CharSpacing) {
    const int64_t spacing = props->spacing;
    if (spacing >= 0)
      FUT_HOST_CALL(table, HostSetExtAttribute, kOa12ExtAttrSpacing, 1u, static_cast<uint32_t>(spacing), 0u);
    else
      FUT_HOST_CALL(table, HostSetExtAttribute, kOa12ExtAttrSpacing, 2u, static_cast<uint32_t>(-spacing), 0u);
  }
  // Raised or lowered text: the offset is a share of the size, in 64 bits.
  if (props->baseline > 0) {
    SetChar(table, kOa12CharAttrSuperscript, 1);
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrBaselineOffset, 0u,
                  Oa12ClampTwips(static_cast<int64_t>(props->size) * props->baseline / 1000), 0u);
  } else if (props->baseline < 0) {
    SetChar(table, kOa12CharAttrSubscript, 1);
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrBaselineOffset, 1u,
                  Oa12ClampTwips(static_cast<int64_t>(props->size) * -static_cast<int64_t>(props->baseline) / 1000),
                  0u);
  } else if (present & kOa12CharBaseline) {
    SetChar(table, kOa12CharAttrSuperscript, 0);
    SetChar(table, kOa12CharAttrSubscript, 0);
  }
}

}  // namespace

uint32_t Oa12ResolveTextColor(const Oa12Color* colour, Oa12State* state) {
  return Oa12ShapeColor(colour, state);
}

void Oa12OutputChar(char16_t character, const HostFunctionTable* table) {
  if (!table) return;
  FUT_HOST_CALL(table, HostPutChars, &character, 1u, kOa12Charset);
}

namespace {

// Oa12OutputCharProps past its checks; toggles is SetsCharToggles(*props).
inline void CharProps(const Oa12CharProps* props, bool toggles, Oa12State* state,
                      const HostFunctionTable* table) {
  const uint32_t present = props->present;
  if (toggles) CharToggles(props, table);

  uint32_t colour = 0;
  if (present & kOa12CharHyperlink) {
    colour = HyperlinkColor(state);
  } else {
    Oa12Color c;
    if (FillColor(props->fill, &c)) colour = Oa12ResolveTextColor(&c, state);
  }
  FUT_HOST_CALL(table, HostSetTextColor, 0u, colour);

  const Oa12FontRef& fonts = props->fonts;
  if (fonts.latin != 0) {
    FUT_HOST_CALL(table, HostSelectFont, fonts.latin);
    ScriptFont(table, fonts.latin, kOa12ScriptLatin);
  }
  if (fonts.eastAsian != 0)
    ScriptFont(table, fonts.eastAsian, kOa12ScriptEastAsian);
  else if (props->language == 2 && fonts.script != 0)  // ja-JP: the Japanese-script font
    ScriptFont(table, fonts.script, kOa12ScriptEastAsian);
  if (fonts.complexScript != 0) ScriptFont(table, fonts.complexScript, kOa12ScriptComplex);
  if (fonts.symbol != 0) ScriptFont(table, fonts.symbol, kOa12ScriptSymbol);

  if (props->size != 0)
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrSize, Oa12ScaleTextSize(props->size, state), 0u, 0u);
}

// What Oa12EndRunProps switches off, once it is known to be something.
void EndToggles(const Oa12CharProps* props, const HostFunctionTable* table) {
  const uint32_t values = props->values;
  if (values & kOa12CharValueBold) SetChar(table, kOa12CharAttrBold, 0);
  if (values & kOa12CharValueItalic) SetChar(table, kOa12CharAttrItalic, 0);
  if ((values & kOa12CharValueUnderline) || (props->present & kOa12CharHyperlink))
    SetChar(table, kOa12CharAttrUnderline, 0);
  if (props->strike != 0) SetChar(table, props->strike, 0);
  if (values & kOa12CharValueNoFill) SetChar(table, kOa12CharAttrNoFill, 0);
  if (props->caps != 0) SetChar(table, props->caps, 0);
  if (props->present & kOa12CharSpacing)
    FUT_HOST_CALL(table, HostSetExtAttribute, kOa12ExtAttrSpacing, 1u, 0u, 0u);
  if (props->baseline > 0) {
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrBaselineOffset, 0u, 0u, 0u);
    SetChar(table, kOa12CharAttrSuperscript, 0);
  } else if (props->baseline < 0) {
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrBaselineOffset, 1u, 0u, 0u);
    SetChar(table, kOa12CharAttrSubscript, 0);
  }
}

}  // namespace

void Oa12OutputCharProps(const Oa12CharProps* props, Oa12State* state,
                         const HostFunctionTable* table) {
  if (!props || !state || !table) return;
  CharProps(props, SetsCharToggles(*props), state, table);
}

void Oa12EndRunProps(const Oa12CharProps* props, Oa12State* state, const HostFunctionTable* table) {
  if (!props || !state || !table) return;
  if (!(props->values & kCharToggleValues) && !(props->present & (kOa12CharHyperlink | kOa12CharSpacing)) &&
      props->strike == 0 && props->caps == 0 && props->baseline == 0)
    return;
  EndToggles(props, table);
}

void Oa12OutputRun(const Oa12Run* run, Oa12State* state, const HostFunctionTable* table) {
  if (!run || !state || !table) return;
  const Oa12Hyperlink& link = run->props.hyperlink;
  // Oa12OutputHyperlink sends nothing for a link without a target.
  if (LinkOpened(link)) Oa12OutputHyperlink(&link, state, table);
  // Oa12EndRunProps switches off only what these switched on: with none,
  // it sends nothing.
  const bool toggles = SetsCharToggles(run->props);
  CharProps(&run->props, toggles, state, table);
  if (run->kind == 1) FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialLineBreak);

  // A field the output computes goes out as its value, in place of the
  // text cached in the file; any other run sends its text.
  const uint32_t field = run->fieldType;
  if (field == kFieldSlideNumber) {
    PutSlideNumber(state, table);
  } else if (field >= kFieldDateTime && field < kFieldDateTime10) {
    FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialDate);
    if (field == kFieldDateTime8 || field == kFieldDateTime9) {
      FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialTime);
      FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialDateLong);
    }
  } else if (field >= kFieldDateTime10 && field <= kFieldDateTime13) {
    FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialDateLong);
  } else {
    PutRunText(*run, state, table);
  }

  if (toggles) Oa12EndRunProps(&run->props, state, table);
  if (LinkOpened(link)) FUT_HOST_CALL(table, HostEndObject, kOa12ObjHyperlink, kOa12HyperlinkEndId);
}

void Oa12GetRunColor(uint32_t* colour, const Oa12CharProps* props, Oa12State* state) {
  if (!colour || !props || !state) return;
  if (props->present & kOa12CharHyperlink) {
    *colour = 0xFFFFFFFFu;
    *colour = HyperlinkColor(state);
    return;
  }
  Oa12Color c;
  if (FillColor(props->fill, &c)) *colour = Oa12ResolveTextColor(&c, state);
}
