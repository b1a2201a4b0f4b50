// The colours part (colour labels with their fill and line colour lists)
// and the quick-style part (style labels with their theme references).

#include <string.h>

#include "diagrams/dgm_part_reader.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

bool IsDgm(const O12TagRecord& tag, uint32_t id) {
  return tag.group == kOa12GroupDiagram && tag.id == id;
}

// The label's name attribute into its 48-unit field.
uint16_t ReadName(UTXMLREADER* reader, char16_t* field) {
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* name = Oa12ReadAttr(reader, kOa12GroupDiagram, "name", &units, &failure);
  if (name) Oa12DgmCopyName(field, name, units);
  return failure;
}

uint16_t ColorsChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context,
                     Oa12State* state) {
  if (!IsDgm(tag, kOa12DgmTagStyleLbl)) return Oa12ReadSkip(reader, state);
  void* entry = nullptr;
  const uint16_t s = Oa12DgmAppend(static_cast<Oa12List*>(context), sizeof(Oa12DgmColorLabel),
                                   INT32_MAX, &entry);
  if (s) return s;
  return Oa12ParseDgmColorLabel(reader, static_cast<Oa12DgmColorLabel*>(entry), state);
}

uint16_t ReadStyleLabel(UTXMLREADER* reader, Oa12DgmStyleLabel* label, Oa12State* state) {
  label->id = state->objectCounter++;
  label->textStyleId = state->objectCounter++;
  const uint16_t failure = ReadName(reader, label->name);
  if (failure) return failure;
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (IsDgm(tag, kOa12DgmTagStyleLbl)) return kFutMalformed;
    if (IsDgm(tag, kOa12DgmTagStyle)) {
      const uint16_t s = Oa12ParseDgmStyleRefs(reader, label, state);
      if (s) return s;
      continue;
    }
    if (!loop.Skip()) return loop.status();
  }
  return loop.status();
}

uint16_t StyleChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context,
                    Oa12State* state) {
  if (!IsDgm(tag, kOa12DgmTagStyleLbl)) return Oa12ReadSkip(reader, state);
  void* entry = nullptr;
  const uint16_t s = Oa12DgmAppend(static_cast<Oa12List*>(context), sizeof(Oa12DgmStyleLabel),
                                   INT32_MAX, &entry);
  if (s) return s;
  return ReadStyleLabel(reader, static_cast<Oa12DgmStyleLabel*>(entry), state);
}

}  // namespace

uint16_t Oa12ParseDgmColorsPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartSpec spec = {kOa12DgmMapMain2006_3, kOa12DgmTagColorsDef, 0, nullptr,
                                ColorsChild};
  return Oa12DgmReadPart(reader, part, state, spec, &diagram->colorLabels);
}

uint16_t Oa12ParseDgmStylePart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                               Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartSpec spec = {kOa12DgmMapMain2006_3, kOa12DgmTagStyleDef, 0, nullptr,
                                StyleChild};
  return Oa12DgmReadPart(reader, part, state, spec, &diagram->styleLabels);
}

uint16_t Oa12ParseDgmColorLabel(UTXMLREADER* reader, Oa12DgmColorLabel* label, Oa12State* state) {
  if (!reader || !label || !state) return kFutNullArgument;
  label->id = state->objectCounter++;
  const uint16_t failure = ReadName(reader, label->name);
  if (failure) return failure;
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (IsDgm(tag, kOa12DgmTagStyleLbl)) return kFutMalformed;
    Oa12DgmColorList* list = IsDgm(tag, kOa12DgmTagFillClrLst)  ? &label->fillColors
                             : IsDgm(tag, kOa12DgmTagLinClrLst) ? &label->lineColors
                                                                : nullptr;
    if (list) {
      const uint16_t s = Oa12ParseDgmColorList(reader, list, state);
      if (s) return s;
      continue;
    }
    if (!loop.Skip()) return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseDgmColorList(UTXMLREADER* reader, Oa12DgmColorList* list, Oa12State* state) {
  if (!reader || !list || !state) return kFutNullArgument;
  uint16_t failure = 0;
  const char16_t* meth = Oa12ReadAttr(reader, kOa12GroupDiagram, "meth", nullptr, &failure);
  if (failure) return failure;
  list->method = !meth                          ? kOa12DgmMethSpan
                 : Oa12ReadTextIs(meth, "cycle")  ? kOa12DgmMethCycle
                 : Oa12ReadTextIs(meth, "repeat") ? kOa12DgmMethRepeat
                 : Oa12ReadTextIs(meth, "span")   ? kOa12DgmMethSpan
                                                  : kOa12DgmMethOther;
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (IsDgm(tag, kOa12DgmTagFillClrLst) || IsDgm(tag, kOa12DgmTagLinClrLst))
      return kFutMalformed;
    if (Oa12PaintIsColor(&tag)) {
      void* block = list->colors;
      void* entry = nullptr;
      uint16_t s = Oa12DgmGrow(&block, &list->count, sizeof(Oa12Color), INT32_MAX, &entry);
      list->colors = static_cast<Oa12Color*>(block);
      if (!s) s = Oa12ParseColorType(reader, tag.id, static_cast<Oa12Color*>(entry), state);
      if (s) return s;
      continue;
    }
    if (!loop.Skip()) return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseDgmStyleRefs(UTXMLREADER* reader, Oa12DgmStyleLabel* label, Oa12State* state) {
  if (!reader || !label || !state) return kFutNullArgument;
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (IsDgm(tag, kOa12DgmTagStyle)) return kFutMalformed;
    uint16_t s = 0;
    if (loop.IsMain(kOa12TagLnRef)) {
      s = Oa12ParseLNREF(reader, &label->line, state);
      if (!s) label->flags |= kOa12DgmStyleLine;
    } else if (loop.IsMain(kOa12TagFillRef)) {
      s = Oa12ParseFILLREF(reader, &label->fill, state);
      if (!s) label->flags |= kOa12DgmStyleFill;
    } else if (loop.IsMain(kOa12TagFontRef)) {
      s = Oa12ParseFONTREF(reader, &label->font, state);
      if (!s) label->flags |= kOa12DgmStyleFont;
    } else if (!loop.Skip()) {
      return loop.status();
    }
    if (s) return s;
  }
  return loop.status();
}
