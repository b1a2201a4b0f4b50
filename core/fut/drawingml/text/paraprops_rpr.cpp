// Reader of character properties: rPr, defRPr and endParaRPr.

#include <stdint.h>

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "oa12textread.h"


namespace {

constexpr int64_t kMaxSize = 80000;  // twips: 4000 points

// False when a language name cannot be in kOa12LanguageMap (or is missing):
// its first unit is none of the map's (he-IL, ja-JP, ko-KR, zh-Hans, zh-Hant).
bool MayBeMappedLanguage(const char16_t* value) {
  if (!value) return false;
  switch (value[0]) {
    case u'h': case u'j': case u'k': case u'z': return true;
    default: return false;
  }
}

void ReadCharAttribute(uint32_t id, const char16_t* value, Oa12CharProps* p) {
  switch (id) {
    case kOa12AttrB:
      if (Oa12ReadIsTrue(value)) p->values |= kOa12CharValueBold;
      else if (Oa12ReadIsFalse(value)) p->values &= ~static_cast<uint32_t>(kOa12CharValueBold);
      p->present |= kOa12CharBold;
      break;
    case kOa12AttrI:
      if (Oa12ReadIsTrue(value)) p->values |= kOa12CharValueItalic;
      else if (Oa12ReadIsFalse(value)) p->values &= ~static_cast<uint32_t>(kOa12CharValueItalic);
      p->present |= kOa12CharItalic;
      break;
    case kOa12AttrU: {
      const uint32_t u = Oa12TextLookup(value, kOa12UnderlineMap, kOa12UnderlineRows);
      if (!u) break;
      if (u == kOa12UnderlineNone) p->values &= ~static_cast<uint32_t>(kOa12CharValueUnderline);
      else p->values |= kOa12CharValueUnderline;
      p->present |= kOa12CharUnderline;
      break;
    }
    case kOa12AttrStrike:
      if (Oa12ReadTextIs(value, "sngStrike")) p->strike = 12;
      else if (Oa12ReadTextIs(value, "dblStrike")) p->strike = 40;
      else if (Oa12ReadTextIs(value, "noStrike")) p->strike = 0;
      p->present |= kOa12CharStrike;
      break;
    case kOa12AttrCap:
      if (Oa12ReadTextIs(value, "all")) p->caps = 9;
      else if (Oa12ReadTextIs(value, "small")) p->caps = 6;
      else if (Oa12ReadTextIs(value, "none")) p->caps = 0;
      p->present |= kOa12CharCaps;
      break;
    case kOa12AttrSz: {
      // Hundredths of a point to twips; the quotient is taken as unsigned,
      // so a negative size ends at the largest one.
      const int64_t twips = Oa12Clamp64(Oa12ReadToInt(value), INT32_MIN, INT32_MAX) / 5;
      const uint32_t asUnsigned = static_cast<uint32_t>(static_cast<int32_t>(twips));
      p->size = static_cast<uint32_t>(Oa12Clamp64(asUnsigned, 20, kMaxSize));
      p->present |= kOa12CharSize;
      break;
    }
    case kOa12AttrSpc:
      p->spacing = static_cast<int32_t>(Oa12Clamp64(Oa12ReadToInt(value) / 5, -kMaxSize, kMaxSize));
      p->present |= kOa12CharSpacing;
      break;
    case kOa12AttrBaseline:
      p->baseline = static_cast<int32_t>(
          Oa12Clamp64(Oa12ReadToInt(value), INT32_MIN, INT32_MAX) / 100);
      p->present |= kOa12CharBaseline;
      break;
    case kOa12AttrLang: {
      // Nearly every run names a language the map lacks (en-US and the
      // like); only a name starting as a mapped one is looked up.
      if (!MayBeMappedLanguage(value)) break;
      const uint32_t lang = Oa12TextLookup(value, kOa12LanguageMap, kOa12LanguageRows);
      if (!lang) break;
      p->language = lang;
      if (lang == kOa12LanguageHebrew) p->values |= kOa12CharValueRtl;
      break;
    }
    default:
      break;
  }
}

// The id of a character attribute that ReadCharAttribute reads, by its
// local name (exactly as kOa12CharAttrMap would give it); 0 for any other.
uint32_t CharAttrId(const char16_t* n) {
  if (!n) return 0;
  switch (n[0]) {
    case u'b':
      return n[1] == 0 ? kOa12AttrB : Oa12ReadTextIs(n, "baseline") ? kOa12AttrBaseline : 0;
    case u'i':
      return n[1] == 0 ? kOa12AttrI : 0;
    case u'u':
      return n[1] == 0 ? kOa12AttrU : 0;
    case u'c':
      return Oa12ReadTextIs(n, "cap") ? kOa12AttrCap : 0;
    case u'l':
      return Oa12ReadTextIs(n, "lang") ? kOa12AttrLang : 0;
    case u's':
      if (n[1] == u'z') return n[2] == 0 ? kOa12AttrSz : 0;
      if (Oa12ReadTextIs(n, "spc")) return kOa12AttrSpc;
      return Oa12ReadTextIs(n, "strike") ? kOa12AttrStrike : 0;
    default:
      return 0;
  }
}

// The attributes in document order; the XML reader's failure to decode one
// for want of memory is the answer.
uint16_t ReadCharAttributes(UTXMLREADER* reader, Oa12CharProps* p) {
  uint32_t group = 0;
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
  uint16_t s = 0;
  while ((s = FutStatusWord(UTXMLGetNextAttribute(reader, &group, &name, &value, nullptr, nullptr))) == 0) {
    if (group != kOa12GroupMain) continue;
    const uint32_t id = CharAttrId(name);
    if (id) ReadCharAttribute(id, value, p);
  }
  return s == kFutXmlTag ? 0 : s;
}

uint16_t ReadFont(UTXMLREADER* reader, uint32_t* font, uint32_t bit, Oa12CharProps* p,
                  Oa12State* state) {
  uint32_t id = 0;
  const uint16_t s = Oa12ParseFontFace(reader, &id, state);
  if (s) [[unlikely]] return s;
  if (id) {
    *font = id;
    p->present |= bit;
  }
  return 0;
}

}  // namespace

uint16_t Oa12ParseRPR(UTXMLREADER* reader, Oa12CharProps* props, Oa12State* state) {
  if (!reader || !props || !state) [[unlikely]] return kFutNullArgument;
  const uint16_t failure = ReadCharAttributes(reader, props);
  if (failure) [[unlikely]] return failure;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (tag.group != kOa12GroupMain || !Oa12TextIsChild(state, entryTop)) {
      if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
      continue;
    }
    switch (tag.id) {
      case kOa12TagRPr:
      case kOa12TagDefRPr:
      case kOa12TagEndParaRPr:
        return kFutMalformed;
      case kOa12TagLatin:
        s = ReadFont(reader, &props->fonts.latin, kOa12CharLatin, props, state);
        break;
      case kOa12TagEa:
        s = ReadFont(reader, &props->fonts.eastAsian, kOa12CharEastAsian, props, state);
        break;
      case kOa12TagCs:
        s = ReadFont(reader, &props->fonts.complexScript, kOa12CharComplex, props, state);
        break;
      case kOa12TagSym:
        s = ReadFont(reader, &props->fonts.symbol, kOa12CharSymbol, props, state);
        break;
      case kOa12TagSolidFill:
      case kOa12TagGradFill:
      case kOa12TagPattFill: {
        // A gradient or pattern also counts as an effect.
        Oa12DestroyFill(&props->fill);
        int met = 0;
        s = Oa12ReadFillChoice(reader, tag, kOa12TakeSolid | kOa12TakeGrad | kOa12TakePatt,
                               &props->fill, state, &met);
        if (!s)
          props->present |=
              tag.id == kOa12TagSolidFill ? kOa12CharFill : kOa12CharFill | kOa12CharEffects;
        break;
      }
      case kOa12TagNoFill:
        // The fill itself is left as it is; the loop meets the end tag.
        props->values |= kOa12CharValueNoFill;
        break;
      case kOa12TagLn:
      case kOa12TagEffectLst:
        s = Oa12ReadSkip(reader, state);
        if (!s) props->present |= kOa12CharEffects;
        break;
      case kOa12TagHlinkClick:
        // A second hyperlink replaces the first.
        Oa12DestroyHyperlink(&props->hyperlink);
        s = Oa12ParseHLINKCLICK(reader, &props->hyperlink, state);
        if (!s) props->present |= kOa12CharHyperlink;
        break;
      default:
        s = Oa12ReadSkip(reader, state);
        break;
    }
    if (s) [[unlikely]] return s;
  }
}
