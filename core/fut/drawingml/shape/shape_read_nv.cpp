// Non-visual shape properties: cNvPr and cNvSpPr.

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

// Fills the identity part of a shape record from its non-visual properties: id, name, description,
// hidden flag, click hyperlink and the text-box mark. Oa12ParseCNVPR walks the attributes of the
// current start tag first and only then moves on to child tags. Oa12ParseCNVSPPR looks up one
// attribute and leaves the content and end tag to its caller. Both can set textBox and neither
// clears it, so a mark from either one is enough.
const uint32_t kCnvPrGroups[] = {kOa12GroupFilter, kOa12GroupMain, kOa12GroupPicture,
                                 kOa12GroupFilter2, kOa12GroupChartDrawing,
                                 kOa12GroupDiagramDrawing};
const uint32_t kCnvSpPrGroups[] = {kOa12GroupFilter, kOa12GroupMain, kOa12GroupFilter2,
                                   kOa12GroupChartDrawing, kOa12GroupDiagramDrawing};

// The length test comes first, so text shorter than the prefix is refused without being read past
// its end. Case matters.
bool StartsWith(const char16_t* text, uint32_t units, const char* ascii, uint32_t n) {
  if (units < n) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (text[i] != static_cast<unsigned char>(ascii[i])) return false;
  return true;
}

// A string of at least two units replaces the previous copy; false when the
// copy cannot be allocated (the string is then absent).
bool TakeString(Oa12String* s, const char16_t* text, uint32_t units) {
  if (units < 2) return true;
  // The old copy is freed and the fields cleared before the allocation, so a failure leaves a null
  // pointer with length 0 and not a pointer to freed memory.
  Oa12HeapFree(s->text);
  s->text = nullptr;
  s->length = 0;
  char16_t* copy = Oa12ShapeCopyText(text, units);
  if (!copy) return false;
  s->text = copy;
  s->length = units;
  return true;
}

}  // namespace

uint16_t Oa12ParseCNVPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  bool outOfMemory = false;
  uint32_t group = 0, units = 0;
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
  uint16_t failure = 0;
  while (Oa12ShapeNextAttr(reader, &group, &name, &value, &units, &failure)) {
    if (!name || !value || !Oa12GroupIn(group, kCnvPrGroups, 6)) continue;
    // The length counts the closing NUL, so "Box" arrives as 4 and gives n = 3; a length of 0 must
    // not wrap around.
    const uint32_t n = units > 0 ? units - 1 : 0;
    if (Oa12ReadTextIs(name, "id")) {
      shape->id = O12wstrtol(value, n);
    } else if (Oa12ReadTextIs(name, "name")) {
      // Seven units is the shorter prefix; StartsWith checks again for the eight of "Text Box". A
      // name such as "TextBox 3" marks the shape.
      if (n >= 7 && (StartsWith(value, n, "Text Box", 8) || StartsWith(value, n, "TextBox", 7)))
        shape->textBox = 1;
      if (!TakeString(&shape->name, value, n)) outOfMemory = true;
    } else if (Oa12ReadTextIs(name, "descr")) {
      if (!TakeString(&shape->description, value, n)) outOfMemory = true;
    } else if (Oa12ReadTextIs(name, "hidden")) {
      if (Oa12ReadIsTrue(value)) shape->flags |= kOa12ShapeHidden;
    }
  }
  // A failed string copy does not stop the walk, so the remaining attributes are still stored; the
  // XML reader's own failure is answered ahead of it.
  if (failure) [[unlikely]] return failure;
  if (outOfMemory) return kFutNoMemoryStack;
  const uint32_t own = loop.ownId();
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.id == own && Oa12GroupIn(tag.group, kCnvPrGroups, 6)) [[unlikely]] return 9;
    if (loop.IsMain(kOa12TagHlinkClick)) {
      // A second hlinkClick replaces the first.
      Oa12DestroyHyperlink(&shape->hyperlink);
      const uint16_t s = Oa12ParseHLINKCLICK(reader, &shape->hyperlink, state);
      if (s) [[unlikely]] return s;
      shape->flags |= kOa12ShapeHyperlink;
      continue;  // attributes only: its content and end tag come to this loop
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseCNVSPPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  uint32_t group = kOa12GroupMain;
  // An attribute without a prefix belongs to the group of its element, which is on top of the tag
  // stack; an empty stack or a group outside the list falls back to the main group.
  if (state->tagStack.top >= 0 && state->tagStack.entries)
    group = state->tagStack.entries[state->tagStack.top].group;
  if (!Oa12GroupIn(group, kCnvSpPrGroups, 5)) group = kOa12GroupMain;
  uint16_t failure = 0;
  if (Oa12ReadIsTrue(Oa12ShapeAttr(reader, group, "txBox", nullptr, &failure)))
    shape->textBox = 1;
  return failure;
}
