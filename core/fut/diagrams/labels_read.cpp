// The colours part (colour labels with their fill and line colour lists)
// and the quick-style part (style labels with their theme references).

#include <string.h>

#include "diagrams/dgm_part_reader.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

// The label's name attribute into its 48-unit field.
uint16_t ReadName(UTXMLREADER* reader, char16_t* field) {
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* name = Oa12ReadAttr(reader, kOa12GroupDiagram, "name", &units, &failure);
  // A label without a name is no error: the field keeps the zeros it was appended with, and
  // failure stays 0.
  if (name) Oa12DgmCopyName(field, name, units);
  return failure;
}

// Takes two ids from the state's counter before anything can fail. With the counter at 7 the label
// gets 7, its text style 8, and the next object 9.
uint16_t ReadStyleLabel(UTXMLREADER* reader, Oa12DgmStyleLabel* label, Oa12State* state) {
  label->id = state->objectCounter++;
  label->textStyleId = state->objectCounter++;
  const uint16_t failure = ReadName(reader, label->name);
  if (failure) return failure;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagStyleLbl, [&](const O12TagRecord& tag, bool* handled) {
        *handled = Oa12DgmIs(tag, kOa12DgmTagStyle);
        return *handled ? Oa12ParseDgmStyleRefs(reader, label, state) : uint16_t{0};
      });
}

// A styleLbl of the root appends a zero-filled label and reads it; any
// other child is passed over.
template <typename Label, uint16_t (*Read)(UTXMLREADER*, Label*, Oa12State*)>
uint16_t LabelChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context, Oa12State* state) {
  // Colour and style parts both name their entries styleLbl, so one template serves both roots;
  // Label fixes the entry size and Read the content.
  if (!Oa12DgmIs(tag, kOa12DgmTagStyleLbl)) return Oa12ReadSkip(reader, state);
  void* entry = nullptr;
  // The entry is appended before it is read, so a label whose read fails remains in the list,
  // partly filled. The entry pointer holds during Read, since neither reader appends to this same
  // list.
  const uint16_t s =
      Oa12DgmAppend(static_cast<Oa12List*>(context), sizeof(Label), INT32_MAX, &entry);
  return s ? s : Read(reader, static_cast<Label*>(entry), state);
}

}  // namespace

// Each styleLbl under colorsDef becomes one entry of diagram->colorLabels, the list that
// LabelChild gets as its context. The diagram is checked first because the address of its member
// is taken before the part is read.
uint16_t Oa12ParseDgmColorsPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartPlan plan = {kOa12DgmMapMain2006_3, kOa12DgmTagColorsDef, 0, nullptr,
                                LabelChild<Oa12DgmColorLabel, Oa12ParseDgmColorLabel>};
  return Oa12DgmReadPart(reader, part, state, plan, &diagram->colorLabels);
}

// Differs from the colours part in the root tag, the label type and the list that receives the
// labels.
uint16_t Oa12ParseDgmStylePart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                               Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartPlan plan = {kOa12DgmMapMain2006_3, kOa12DgmTagStyleDef, 0, nullptr,
                                LabelChild<Oa12DgmStyleLabel, ReadStyleLabel>};
  return Oa12DgmReadPart(reader, part, state, plan, &diagram->styleLabels);
}

// Expects a zero-filled label, as LabelChild supplies it. It takes one id, where a style label
// takes two.
uint16_t Oa12ParseDgmColorLabel(UTXMLREADER* reader, Oa12DgmColorLabel* label, Oa12State* state) {
  if (!reader || !label || !state) return kFutNullArgument;
  label->id = state->objectCounter++;
  const uint16_t failure = ReadName(reader, label->name);
  if (failure) return failure;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagStyleLbl, [&](const O12TagRecord& tag, bool* handled) {
        // Both lists have the same form, so the tag only decides which one is filled. A repeated
        // list element appends its colours to the earlier ones and sets the method anew.
        Oa12DgmColorList* list = Oa12DgmIs(tag, kOa12DgmTagFillClrLst)  ? &label->fillColors
                                 : Oa12DgmIs(tag, kOa12DgmTagLinClrLst) ? &label->lineColors
                                                                        : nullptr;
        *handled = list != nullptr;
        return list ? Oa12ParseDgmColorList(reader, list, state) : uint16_t{0};
      });
}

uint16_t Oa12ParseDgmColorList(UTXMLREADER* reader, Oa12DgmColorList* list, Oa12State* state) {
  if (!reader || !list || !state) return kFutNullArgument;
  uint16_t failure = 0;
  const char16_t* meth = Oa12ReadAttr(reader, kOa12GroupDiagram, "meth", nullptr, &failure);
  if (failure) return failure;
  // A missing meth counts as span, while an unknown word is kept apart as kOa12DgmMethOther and
  // does not fail the read.
  list->method = !meth                            ? kOa12DgmMethSpan
                 : Oa12ReadTextIs(meth, "cycle")  ? kOa12DgmMethCycle
                 : Oa12ReadTextIs(meth, "repeat") ? kOa12DgmMethRepeat
                 : Oa12ReadTextIs(meth, "span")   ? kOa12DgmMethSpan
                                                  : kOa12DgmMethOther;
  // Either list element inside a list is malformed.
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagFillClrLst, [&](const O12TagRecord& tag, bool* handled) {
        if (Oa12DgmIs(tag, kOa12DgmTagLinClrLst)) return uint16_t{kFutMalformed};
        *handled = Oa12PaintIsColor(&tag);
        if (!*handled) return uint16_t{0};
        void* block = list->colors;
        void* entry = nullptr;
        uint16_t s = Oa12DgmGrow(&block, &list->count, sizeof(Oa12Color), INT32_MAX, &entry);
        // Growing may move the block, and Oa12DgmGrow works on a plain void pointer, so the
        // address is written back at once, before the result is looked at.
        list->colors = static_cast<Oa12Color*>(block);
        if (!s) s = Oa12ParseColorType(reader, tag.id, static_cast<Oa12Color*>(entry), state);
        return s;
      });
}

// Reads the line, fill and font references of a style label. Other children in the main namespace
// are reported as unhandled, as are those of other namespaces.
uint16_t Oa12ParseDgmStyleRefs(UTXMLREADER* reader, Oa12DgmStyleLabel* label, Oa12State* state) {
  if (!reader || !label || !state) return kFutNullArgument;
  return Oa12DgmChildren(reader, state, kOa12DgmTagStyle,
                         [&](const O12TagRecord& tag, bool* handled) {
                           uint16_t s = 0;
                           uint32_t flag = 0;
                           *handled = tag.group == kOa12GroupMain;
                           if (!*handled) return s;
                           if (tag.id == kOa12TagLnRef) {
                             s = Oa12ParseLNREF(reader, &label->line, state);
                             flag = kOa12DgmStyleLine;
                           } else if (tag.id == kOa12TagFillRef) {
                             s = Oa12ParseFILLREF(reader, &label->fill, state);
                             flag = kOa12DgmStyleFill;
                           } else if (tag.id == kOa12TagFontRef) {
                             s = Oa12ParseFONTREF(reader, &label->font, state);
                             flag = kOa12DgmStyleFont;
                           } else {
                             *handled = false;
                           }
                           // The flag is raised only for a reference that was read completely, so
                           // a set flag means that its field can be used. For an unhandled child
                           // flag is 0 and nothing changes.
                           if (!s) label->flags |= flag;
                           return s;
                         });
}
