// The part-reader frame of the diagram parts, the diagram-drawing tag map
// and the list growth of the diagram records.

#include "diagrams/dgm_part_reader.h"

#include <string.h>

#include "drawingml/paint/fill_choice.h"
#include "drawingml/state/tagmaps.h"
#include "heap.h"
#include "o12tagstack.h"
#include "oa12paint.h"
#include "oa12tags.h"
#include "pkg.h"

// Supplies the frame in which the diagram parts are read, and the storage for their lists.
// Oa12DgmReadPart opens a part on a reader, registers the tag maps its plan asks for, looks for
// the root and passes the root's children to the plan's callback, then restores the shared
// Oa12State for the part around it. The tag stack in that state has to mirror the open elements
// throughout. Separately, Oa12DgmAppend and Oa12DgmGrow extend record lists whose capacity is
// worked out from the count alone. The table here maps diagram-drawing element names to ids, in
// ascending order of name.
const UTXMLMAPENTRY kOa12DspTagMap[kOa12DspTagRows] = {
    {kOa12DspTagBg, "bg"},
    {kOa12DspTagBgPr, "bgPr"},
    {kOa12DspTagBgRef, "bgRef"},
    {0x10014, "blipFill"},
    {kOa12DspTagCNvGraphicFramePr, "cNvGraphicFramePr"},
    {kOa12DspTagCNvGrpSpPr, "cNvGrpSpPr"},
    {0x10023, "cNvPr"},
    {0x10024, "cNvSpPr"},
    {kOa12DspTagCxnsp, "cxnsp"},
    {kOa12DspTagDataModelExt, "dataModelExt"},
    {kOa12DspTagDrawing, "drawing"},
    {kOa12DspTagGraphicFrame, "graphicFrame"},
    {kOa12DspTagGrpSp, "grpSp"},
    {kOa12DspTagGrpSpPr, "grpSpPr"},
    {kOa12DspTagNvGraphicFramePr, "nvGraphicFramePr"},
    {kOa12DspTagNvGrpSpPr, "nvGrpSpPr"},
    {kOa12DspTagNvPicPr, "nvPicPr"},
    {kOa12DspTagNvPr, "nvPr"},
    {0x10082, "nvSpPr"},
    {kOa12DspTagPic, "pic"},
    {kOa12DspTagSp, "sp"},
    {0x100A0, "spPr"},
    {kOa12DspTagSpTree, "spTree"},
    {0x100A8, "style"},
    {0x100C3, "txBody"},
    {kOa12DspTagTxXfrm, "txXfrm"},
};

namespace {

// Registers the maps without a need bit and those whose bit is set in maps, stopping at the first
// failure.
uint16_t Register(UTXMLREADER* reader, uint32_t maps) {
  struct Row {
    uint32_t need;  // 0: always
    const char* uri;
    uint32_t ns, group;
    const UTXMLMAPENTRY* table;
    uint16_t rows;
  };
  // The main tag map can be registered under two namespace uris with the same group, so code that
  // tests for kOa12GroupMain recognises elements of either namespace.
  const Row rows[] = {
      {0, kOa12UriMain, kOa12NsMain, kOa12GroupMain, kOa12MainTagMap, kOa12MainTagRows},
      {kOa12DgmMapMain2006_3, kOa12UriMain2006_3, kOa12NsMain2006_3, kOa12GroupMain,
       kOa12MainTagMap, kOa12MainTagRows},
      {0, kOa12UriDiagram, kOa12NsDiagram, kOa12GroupDiagram, kOa12DiagramTagMap,
       kOa12DiagramTagRows},
      {kOa12DgmMapDrawing, kOa12UriDiagramDrawing, kOa12NsDiagramDrawing, kOa12GroupDiagramDrawing,
       kOa12DspTagMap, kOa12DspTagRows},
      {0, kOa12UriRelationships, kOa12NsRelationships, kOa12GroupRelationships, kOa12RelTagMap,
       kOa12RelTagRows},
  };
  for (const Row& r : rows) {
    if (r.need && !(maps & r.need)) continue;
    const uint16_t s = FutStatusWord(UTXMLAddTagMap(reader, r.uri, r.ns, r.group, r.table, r.rows));
    if (s) return s;
  }
  return 0;
}

// A rootDspId of 0 means the plan has no root in the diagram-drawing group, so that group is then
// not compared at all.
bool IsRoot(const O12TagRecord& tag, const Oa12DgmPartPlan& plan) {
  if (tag.group == kOa12GroupDiagram) return tag.id == plan.rootId;
  return plan.rootDspId && tag.group == kOa12GroupDiagramDrawing && tag.id == plan.rootDspId;
}

// The root, its start tag pushed: its attributes, then each child.
uint16_t ReadRoot(UTXMLREADER* reader, Oa12State* state, const Oa12DgmPartPlan& plan,
                  void* context) {
  // Has to run before the loop advances the reader, while the root's start tag is still the
  // current one and its attributes can be read.
  if (plan.root) {
    const uint16_t s = plan.root(reader, context, state);
    if (s) return s;
  }
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    // A root element directly inside the root is malformed; it is not handed to the child
    // callback.
    if (IsRoot(loop.tag(), plan)) return kFutMalformed;
    const uint16_t s = plan.child(reader, loop.tag(), context, state);
    if (s) return s;
  }
  return loop.status();
}

// From before the root to its end tag. Elements before a root (or a part
// without one) are read through element by element.
uint16_t ReadFromStart(UTXMLREADER* reader, Oa12State* state, const Oa12DgmPartPlan& plan,
                       void* context) {
  // Left when the root is found or a status other than text or tag comes back, so a part without a
  // root ends with the status the reader gives there.
  for (;;) {
    O12TagRecord tag{};
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return s;
    if (tag.flags & kO12TagEnd) {
      const uint16_t popped = FutStatusWord(O12TagStackPop(&tag, &state->tagStack));
      if (popped) return popped;
      continue;
    }
    // The root is pushed as well before ReadRoot runs, which therefore starts with the root as the
    // top element.
    const uint16_t pushed = FutStatusWord(O12TagStackPush(&tag, &state->tagStack));
    if (pushed) return pushed;
    if (IsRoot(tag, plan)) return ReadRoot(reader, state, plan, context);
  }
}

}  // namespace

uint16_t Oa12DgmReadPart(UTXMLREADER* reader, PKGFile* part, Oa12State* state,
                         const Oa12DgmPartPlan& plan, void* context) {
  if (!reader || !part || !state || !plan.child) return kFutNullArgument;
  // Both values are saved because parts can be read while another part is still open on the same
  // state; they are put back below on success and on failure.
  const int32_t depth = state->tagStack.top;
  PKGFile* const previous = state->pkgFile;
  state->pkgFile = part;
  uint16_t status = FutStatusWord(UTXMLInit(reader, PKGGetHIOFILE(part)));
  if (!status) status = Register(reader, plan.maps);
  if (!status) status = ReadFromStart(reader, state, plan, context);
  // Runs whichever of the steps above failed, including UTXMLInit itself.
  UTXMLDeInit(reader);
  // A part that failed inside leaves its open elements behind: the outer
  // reader's elements must be on top again.
  if (state->tagStack.top > depth) state->tagStack.top = depth;
  // The stack is only ever lowered here. If the outer part stood at depth 3 and this one failed at
  // depth 7, the top returns to 3.
  state->pkgFile = previous;
  return status;
}

// A ready-made child callback for plans that take nothing from the root's children.
uint16_t Oa12DgmSkipChild(UTXMLREADER* reader, const O12TagRecord&, void*, Oa12State* state) {
  return Oa12ReadSkip(reader, state);
}

// Clears the whole field first, so a shorter name leaves no remains of a longer one and names can
// be compared as blocks. A value of 48 units or more fills the field with no NUL, so readers have
// to stop at the field's size.
void Oa12DgmCopyName(char16_t* field, const char16_t* value, uint32_t units) {
  memset(field, 0, kOa12DgmNameUnits * sizeof(char16_t));
  if (!value) return;
  if (units > kOa12DgmNameUnits) units = kOa12DgmNameUnits;
  memcpy(field, value, units * sizeof(char16_t));
}

// Adds one zeroed entry at the end. No capacity is stored: it follows from the count, so the block
// must have been grown here from empty with the same entry size. Growing may move the block and
// invalidates pointers to earlier entries. On failure block and count stay as they were and *entry
// is null.
uint16_t Oa12DgmGrow(void** block, int32_t* count, size_t entrySize, int32_t max, void** entry) {
  *entry = nullptr;
  // Without a block the count is not trusted and the list starts from empty.
  const int32_t n = *block ? *count : 0;
  if (n < 0 || n >= max) return kFutNoMemoryList;
  // Records of a kilobyte or more grow fourfold, so that a long list of them
  // is copied about a third as often: capacities 8, 32, 128, ...
  const bool large = entrySize >= kOa12DgmGrowLarge;
  // True when the count has reached the implied capacity. Small records are full at 0, 8, 16, 32
  // and so on. Large ones are full at 8, 32 and 128, the powers of two with an odd exponent (3, 5,
  // 7); at 16 the exponent is 4, and the block of 32 still has room.
  const bool full = n == 0 || (n >= kOa12DgmGrowMin && (n & (n - 1)) == 0 &&
                               (!large || (__builtin_ctz(static_cast<uint32_t>(n)) & 1) == 1));
  if (full) {
    const size_t capacity = n == 0 ? size_t{kOa12DgmGrowMin} : static_cast<size_t>(n) * (large ? 4 : 2);
    // Keeps the byte count of the allocation below from wrapping to a small number.
    if (capacity > SIZE_MAX / entrySize) return kFutNoMemoryList;
    // The result goes into a separate variable because a failed HeapReAlloc leaves the old block
    // allocated; overwriting *block with null would lose it.
    void* grown = *block ? HeapReAlloc(GetProcessHeap(), 0, *block, capacity * entrySize)
                         : HeapAlloc(GetProcessHeap(), 0, capacity * entrySize);
    if (!grown) return kFutNoMemoryList;
    *block = grown;
  }
  char* last = static_cast<char*>(*block) + static_cast<size_t>(n) * entrySize;
  // The allocation is not zeroed, so each entry is cleared as it is handed out. The parsers depend
  // on that for the fields they do not set.
  memset(last, 0, entrySize);
  *count = n + 1;
  *entry = last;
  return 0;
}

uint16_t Oa12DgmAppend(Oa12List* list, size_t entrySize, int32_t max, void** entry) {
  const uint16_t s = Oa12DgmGrow(&list->block, &list->count, entrySize, max, entry);
  // items repeats the block's address and must follow it whenever growth has moved it. After a
  // failure the block is unchanged, so the assignment is harmless.
  list->items = list->block;
  return s;
}

// Takes one of the four fill kinds if the tag is one. noFill is not asked for here, unlike in
// Oa12ParseDgmBackground, and *handled tells the caller whether the tag was a fill.
uint16_t Oa12DgmReadFill(UTXMLREADER* reader, const O12TagRecord& tag, Oa12Fill* fill,
                         Oa12State* state, bool* handled) {
  int met = 0;
  const uint16_t s = Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills, fill, state, &met);
  *handled = met != kOa12FillNotMet;
  return s;
}
