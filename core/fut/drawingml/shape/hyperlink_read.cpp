// The click hyperlink of non-visual properties (hlinkClick).

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12shaperead.h"
#include "pkg.h"

namespace {

// The callback's buffer has one unit more than this, so a text of 256 units still has a zero after
// it.
const uint32_t kCallbackUnits = 256;

// A relationship the package lacks (no such id, or no relationships part)
// counts as no relationship at all: the shape is read on without it.
bool RelationshipAbsent(uint16_t status) { return status == kFutRelAbsent || status == kFutPkgAbsent; }

uint16_t SetTarget(Oa12Hyperlink* link, const char16_t* text, uint32_t units) {
  // An empty text is no failure: the mode set by the caller stays and the link has no target.
  if (units == 0) return 0;
  char16_t* copy = Oa12ShapeCopyText(text, units);
  if (!copy) {
    link->mode = kOa12LinkNone;
    return kFutNoMemoryStack;
  }
  // Both fields point to the same copy, so it must be freed only once.
  link->block = copy;
  link->target = copy;
  link->length = units;
  return 0;
}

}  // namespace

uint16_t Oa12ParseHLINKCLICK(UTXMLREADER* reader, Oa12Hyperlink* link, Oa12State* state) {
  link->mode = kOa12LinkNone;
  uint32_t idUnits = 0;
  uint16_t failure = 0;
  const char16_t* id = Oa12ShapeAttr(reader, kOa12GroupRelationships, "id", &idUnits, &failure);
  if (!id) return failure;
  // A relationship id in an open package decides alone; the action is looked at only when the id
  // is empty or there is no package.
  if (state->pkgFile && idUnits > 0) {
    PKGRelAttr rel;
    memset(&rel, 0, sizeof rel);
    const uint16_t s = FutStatusWord(PKGGetRelAttr(&rel, id, state->pkgFile));
    if (RelationshipAbsent(s)) return 0;
    if (s) [[unlikely]] return s;
    if (rel.external == 0xFFFF) return 0;
    // The relationship's value is stored unchanged as the mode, so it has to agree with the
    // kOa12Link values that output compares.
    link->mode = rel.external;
    const uint16_t copied = SetTarget(link, rel.target, rel.target ? rel.targetLength : 0);
    return copied;
  }
  // The action attribute is looked up in the group of the element on top of the stack, or in the
  // main group when the stack is empty.
  uint32_t group = kOa12GroupMain;
  if (state->tagStack.top >= 0 && state->tagStack.entries)
    group = state->tagStack.entries[state->tagStack.top].group;
  uint32_t units = 0;
  const char16_t* action = Oa12ShapeAttr(reader, group, "action", &units, &failure);
  if (failure) [[unlikely]] return failure;
  static const char kPrefix[] = "ppaction:";
  // The prefix has 9 units; shorter texts are turned away first, so the comparison stays inside
  // the text.
  if (!action || units < 9 || !state->hyperlinkCallback) return 0;
  for (int i = 0; i < 9; ++i)
    if (action[i] != static_cast<unsigned char>(kPrefix[i])) return 0;
  char16_t buffer[kCallbackUnits + 1];
  memset(buffer, 0, sizeof buffer);
  Oa12HyperlinkCallbackInfo info = {state->hyperlinkContext, action};
  if (state->hyperlinkCallback(3, buffer, &info) != 0) return 0;
  uint32_t n = 0;
  while (n < kCallbackUnits && buffer[n]) ++n;
  if (n == 0) return 0;
  // The mode is set before the copy because SetTarget takes it back when memory runs out.
  link->mode = kOa12LinkInternal;
  return SetTarget(link, buffer, n);
}
