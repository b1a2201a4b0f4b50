// Reading a colour element: its base value and its modifiers.

#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"
#include "oa12tags.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A name looked up in a value map: true and *id when found.
bool Lookup(const char16_t* text, const UTXMLMAPENTRY* map, uint32_t rows, uint64_t* id) {
  return text && UTXMLFindStringInMap(text, map, rows, id) == 0;
}

// The base value given by the element's own attributes. Answers a status
// for an srgbClr whose value does not parse, and when an attribute could not
// be decoded for want of memory.
uint16_t ReadBase(UTXMLREADER* reader, uint32_t tagId, Oa12Color* colour) {
  const uint32_t g = kOa12GroupMain;
  uint64_t id = 0;
  uint16_t failure = 0;
  switch (tagId) {
    case kOa12TagSrgbClr: {
      const char16_t* val = Oa12PaintAttr(reader, g, "val", &failure);
      if (failure) [[unlikely]] return failure;
      uint32_t rgb = 0;
      const uint16_t s = FutStatusWord(UTXMLGetRGBColor(val, &rgb));
      if (s) [[unlikely]] return s;
      colour->value = rgb;
      return 0;
    }
    case kOa12TagScrgbClr: {
      static const char* const kNames[3] = {"r", "g", "b"};
      uint32_t value = 0;
      for (int i = 0; i < 3; ++i) {
        int32_t v = 0;
        Oa12PaintInt(reader, g, kNames[i], &v, &failure);
        v = Clamp(v, 0, 100000);
        value |= static_cast<uint32_t>(kOa12ScRgbTable[(v + 500) / 1000]) << (8 * i);
      }
      if (failure) [[unlikely]] return failure;
      colour->value = value;
      return 0;
    }
    case kOa12TagHslClr: {
      int32_t hue = 0, sat = 0, lum = 100000;
      Oa12PaintInt(reader, g, "hue", &hue, &failure);
      Oa12PaintInt(reader, g, "sat", &sat, &failure);
      Oa12PaintInt(reader, g, "lum", &lum, &failure);
      if (failure) [[unlikely]] return failure;
      colour->value = Oa12ConvertHSLtoRGB(static_cast<uint32_t>(Clamp(hue / 6000, 0, 3600)),
                                          static_cast<uint32_t>(Clamp(sat / 100, 0, 1000)),
                                          Clamp(lum / 100, 0, 1000));
      return 0;
    }
    case kOa12TagSchemeClr:
      if (Lookup(Oa12PaintAttr(reader, g, "val", &failure), kOa12SchemeMap, kOa12SchemeMapRows,
                 &id))
        colour->value = kOa12SchemeBit + static_cast<uint32_t>(id);
      return failure;
    case kOa12TagPrstClr:
      if (Lookup(Oa12PaintAttr(reader, g, "val", &failure), kOa12PresetColorMap,
                 kOa12PresetColorRows, &id))
        colour->value = static_cast<uint32_t>(id);
      return failure;
    case kOa12TagSysClr: {
      const char16_t* val = Oa12PaintAttr(reader, g, "val", &failure);
      if (Oa12ReadTextIs(val, "window")) colour->value = 0xFFFFFF;
      else if (Oa12ReadTextIs(val, "windowText")) colour->value = 0x000000;
      return failure;
    }
    default:
      return 0;
  }
}

// A modifier element's "val" into the record; the status when the value
// could not be decoded for want of memory.
uint16_t ReadModifier(UTXMLREADER* reader, uint32_t tagId, Oa12Color* colour) {
  int32_t v = 0;
  uint16_t failure = 0;
  if (!Oa12PaintInt(reader, kOa12GroupMain, "val", &v, &failure)) [[unlikely]] return failure;
  switch (tagId) {
    case kOa12TagTint:
      colour->tint = Clamp(v, 0, 100000);
      colour->flags |= kOa12ColorTint;
      break;
    case kOa12TagShade:
      colour->shade = Clamp(v, 0, 100000);
      colour->flags |= kOa12ColorShade;
      break;
    case kOa12TagAlpha:
      colour->alpha = Clamp(v, 0, 100000);
      colour->flags |= kOa12ColorAlpha;
      break;
    case kOa12TagHueMod:
      colour->hueMod = v < 0 ? 0 : v / 100;
      colour->flags |= kOa12ColorHsl | kOa12ColorHueMod;
      break;
    case kOa12TagHueOff:
      colour->hueOff = v / 6000;
      colour->flags |= kOa12ColorHsl | kOa12ColorHueOff;
      break;
    case kOa12TagLumMod:
      colour->lumMod = v < 0 ? 0 : v / 100;
      colour->flags |= kOa12ColorHsl | kOa12ColorLumMod;
      break;
    case kOa12TagLumOff:
      colour->lumOff = v / 100;
      colour->flags |= kOa12ColorHsl | kOa12ColorLumOff;
      break;
    case kOa12TagSatMod:
      colour->satMod = v < 0 ? 0 : v / 100;
      colour->flags |= kOa12ColorHsl | kOa12ColorSatMod;
      break;
    case kOa12TagSatOff:
      colour->satOff = v / 100;
      colour->flags |= kOa12ColorHsl | kOa12ColorSatOff;
      break;
    default:
      break;
  }
  return 0;
}

bool IsModifier(uint32_t id) {
  switch (id) {
    case kOa12TagTint:
    case kOa12TagShade:
    case kOa12TagAlpha:
    case kOa12TagHueMod:
    case kOa12TagHueOff:
    case kOa12TagLumMod:
    case kOa12TagLumOff:
    case kOa12TagSatMod:
    case kOa12TagSatOff:
      return true;
    default:
      return false;
  }
}

}  // namespace

uint16_t Oa12ParseColorType(UTXMLREADER* reader, uint32_t tagId, Oa12Color* colour,
                            Oa12State* state) {
  if (!reader || !colour || !state) [[unlikely]] return kFutNullArgument;
  colour->flags = 0;
  uint16_t s = ReadBase(reader, tagId, colour);
  if (s) [[unlikely]] return s;

  // Children until the element's own end tag. Modifier elements are read
  // for their attribute and their end tags popped here; any other child
  // (extension lists, unknown elements, other namespaces) is skipped whole.
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12PaintIsColor(&tag)) [[unlikely]] return kFutMalformed;
    if (tag.group == kOa12GroupMain && IsModifier(tag.id)) {
      s = ReadModifier(reader, tag.id, colour);
      if (s) [[unlikely]] return s;
      continue;
    }
    s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}
