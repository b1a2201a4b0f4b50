// Readers of paragraphs, runs, line breaks, fields and run text.

#include <stdint.h>
#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "drawingml/shared/read_steps.h"
#include "heap.h"
#include "oa12tags.h"
#include "oa12textread.h"

namespace {

// Appends units to a run's text, the array's capacity growing
// geometrically; false (text unchanged) when it cannot grow.
bool AppendText(Oa12List* text, const char16_t* units, uint32_t n) {
  // An empty chunk is a success and allocates nothing, so Oa12ParseT can pass on the reader's
  // last, empty chunk.
  if (n == 0) return true;
  // Without a block the text counts as empty, whatever count holds.
  const int64_t old = text->block ? text->count : 0;
  const int64_t total = old + n;
  // The count field is a signed 32-bit number, so a longer text is refused before anything is
  // changed.
  if (old < 0 || total > INT32_MAX) return false;
  void* grown = Oa12GrowBlock(text->block, static_cast<size_t>(total), sizeof(char16_t));
  if (!grown) return false;
  memcpy(static_cast<char16_t*>(grown) + old, units, static_cast<size_t>(n) * sizeof(char16_t));
  // The grown block may lie elsewhere, so block and items are both replaced, and only once the new
  // units are in place.
  text->block = grown;
  text->items = grown;
  text->count = static_cast<int32_t>(total);
  return true;
}

bool HasText(const Oa12Run* run) { return run->text.block && run->text.count > 0; }

// Appends a run to the paragraph and points *run at it.
uint16_t NewRun(Oa12Para* para, Oa12Run** run) {
  // The new run is the last in the list. Callers finish with the pointer before they add another
  // run, since growing the list may move its elements.
  const uint16_t s = Oa12AddRun(&para->runs);
  if (s) [[unlikely]] return s;
  *run = OA12_LIST_AT(&para->runs, Oa12Run, para->runs.count - 1);
  return 0;
}

// fld: a run with a field type, its properties and text.
uint16_t ReadField(UTXMLREADER* reader, Oa12Run* run, uint32_t withDefaults, Oa12State* state) {
  uint16_t failure = 0;
  // The type is looked up before failure is checked, but a failed read leaves the function before
  // the field type is put to use.
  run->fieldType = Oa12TextLookup(Oa12ReadMainAttr(reader, "type", &failure), kOa12FieldTypeMap,
                                  kOa12FieldTypeRows);
  if (failure) [[unlikely]] return failure;
  // A field takes the default character properties as the runs around it
  // do: a slide number or a date looks like the text it stands in.
  if (withDefaults) Oa12SetDefaultCharProps(&run->props, state);
  // The tag stack depth on entry marks the field's own level: Oa12ReadStep uses it to tell when
  // the field has ended, and Oa12TextIsChild to tell direct children from deeper elements.
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    // A field directly inside a field is rejected, not skipped.
    if (child && tag.id == kOa12TagFld) [[unlikely]] return kFutMalformed;
    // Read over the defaults set above, so properties given in the file take precedence.
    if (child && tag.id == kOa12TagRPr) s = Oa12ParseRPR(reader, &run->props, state);
    else if (child && tag.id == kOa12TagT) s = Oa12ParseT(reader, run, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

}  // namespace

// Adds to the text the run already has, so several t elements in one run are joined in order.
uint16_t Oa12ParseT(UTXMLREADER* reader, Oa12Run* run, Oa12State* state) {
  if (!reader || !run || !state) [[unlikely]] return kFutNullArgument;
  for (;;) {
    uint32_t n = 0;
    // The scratch buffer belongs to the state and is overwritten by each read, so every chunk is
    // copied into the run before the next one is fetched.
    const uint16_t s = FutStatusWord(
        UTXMLReadContent(reader, 0, state->scratch, kOa12ScratchUnits, &n));
    if (s) [[unlikely]] return s;
    // A count beyond the buffer would make AppendText read past its end.
    if (n > kOa12ScratchUnits) [[unlikely]] return kFutMalformed;
    if (!AppendText(&run->text, state->scratch, n)) return kFutNoMemoryStack;
    // The reader fills the buffer while text is left, so a short chunk is
    // the last one.
    if (n < kOa12ScratchUnits) return 0;
  }
}

uint16_t Oa12ParseR(UTXMLREADER* reader, Oa12Run* run, uint32_t withDefaults, Oa12State* state) {
  if (!reader || !run || !state) [[unlikely]] return kFutNullArgument;
  // The defaults have to come before the loop, or they would overwrite what rPr has set.
  if (withDefaults) Oa12SetDefaultCharProps(&run->props, state);
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    // Oa12ParseP also calls this function for br elements, so a run or a break nested directly in
    // either of them is malformed.
    if (child && (tag.id == kOa12TagR || tag.id == kOa12TagBr)) [[unlikely]] return kFutMalformed;
    if (child && tag.id == kOa12TagRPr) s = Oa12ParseRPR(reader, &run->props, state);
    else if (child && tag.id == kOa12TagT) s = Oa12ParseT(reader, run, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

// Children are handled in file order and each r, br or fld adds one run, so the run list keeps the
// order of the text. Any failure ends the read at once, with the runs added so far left in the
// paragraph.
uint16_t Oa12ParseP(UTXMLREADER* reader, Oa12Para* para, uint32_t withDefaults, Oa12State* state) {
  if (!reader || !para || !state) [[unlikely]] return kFutNullArgument;
  // Without defaults the paragraph keeps whatever the caller has put into it.
  if (withDefaults) {
    Oa12SetDefaultParaProps(&para->props.format);
    Oa12SetDefaultCharProps(&para->props.defaults, state);
  }
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    Oa12Run* run = nullptr;
    // Elements of other groups and deeper descendants are turned into 0, so that an equal id among
    // them is not mistaken for one of these children and they are skipped.
    switch (child ? tag.id : 0u) {
      case kOa12TagP:
        return kFutMalformed;
      case kOa12TagPPr:
        s = Oa12ParsePPR(reader, &para->props, state);
        break;
      case kOa12TagEndParaRPr:
        s = Oa12ParseRPR(reader, &para->endProps, state);
        break;
      case kOa12TagR:
        if ((s = NewRun(para, &run)) != 0) [[unlikely]] return s;
        s = Oa12ParseR(reader, run, withDefaults, state);
        // A run without text also loses its underline value, so the output does not switch
        // underlining on for it.
        if (HasText(run)) para->hasText = 1;
        else run->props.values &= ~static_cast<uint32_t>(kOa12CharValueUnderline);
        if (run->props.present & kOa12CharEffects) para->hasEffects = 1;
        break;
      case kOa12TagBr:
        if ((s = NewRun(para, &run)) != 0) [[unlikely]] return s;
        s = Oa12ParseR(reader, run, withDefaults, state);
        // Set after the parse; Oa12OutputRun sends a line break for this kind. A break alone does
        // not mark the paragraph as having text.
        run->kind = 1;
        break;
      case kOa12TagFld:
        if ((s = NewRun(para, &run)) != 0) [[unlikely]] return s;
        s = ReadField(reader, run, withDefaults, state);
        // A field with a known type counts as text even when its cached text is empty, because the
        // output can compute its value, as it does for a slide number.
        if (run->fieldType || HasText(run)) para->hasText = 1;
        break;
      default:
        s = Oa12ReadSkip(reader, state);
        break;
    }
    if (s) [[unlikely]] return s;
  }
}
