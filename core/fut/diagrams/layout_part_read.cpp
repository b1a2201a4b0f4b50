// The layout-definition part. Its structure is read through the part frame
// (root layoutDef) and its uniqueId gives the layout kind; the layout tree
// and its records come with the layout-definition reader, which takes over
// these two entry points.

#include "diagrams/dgm_part_reader.h"
#include "drawingml/shared/list_grow.h"
#include "oa12diagram.h"
#include "oa12tags.h"

namespace {

uint16_t LayoutRoot(UTXMLREADER* reader, void* context, Oa12State* state) {
  (void)state;
  uint16_t failure = 0;
  const char16_t* id = Oa12ReadAttr(reader, kOa12GroupDiagram, "uniqueId", nullptr, &failure);
  if (id) static_cast<Oa12Diagram*>(context)->layoutKind = Oa12DgmLayoutKind(id);
  return failure;
}

}  // namespace

uint16_t Oa12ParseDgmLayoutPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartPlan plan = {kOa12DgmMapMain2006_3, kOa12DgmTagLayoutDef, 0, LayoutRoot,
                                Oa12DgmSkipChild};
  return Oa12DgmReadPart(reader, part, state, plan, diagram);
}

// No reader fills a child's record yet: each is freed as one block.
void Oa12DestroyDgmLayoutChildren(Oa12List* children) {
  if (!children) return;
  if (children->block) {
    for (int32_t i = 0; i < children->count; ++i)
      Oa12HeapFree(OA12_LIST_AT(children, Oa12DgmLayoutChild, i)->record);
  }
  Oa12DestroyList(children);
}
