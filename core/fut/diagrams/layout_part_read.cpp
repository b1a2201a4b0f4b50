// The layout-definition part: the layout kind from the root's uniqueId and
// the tree of the first top-level layout node (layout nodes, algorithms,
// iterations, conditions, presentation references; constraints, rules and
// shapes come from layout_rules_read.cpp), and freeing that tree.

#include <string.h>

#include "diagrams/dgm_part_reader.h"
#include "diagrams/layout_tables.h"
#include "drawingml/shared/list_grow.h"
#include "heap.h"
#include "oa12diagram.h"
#include "oa12tags.h"

namespace {

// No diagram element has this id: for the readers that read their own
// element nested in themselves.
constexpr uint32_t kNestingAllowed = 0xFFFFFFFFu;

// Longest word of any value table, plus room for the NUL.
constexpr uint32_t kWordUnits = 32;

// These five readers call one another as the elements nest, so they are declared ahead. Each takes
// its own depth, refuses one above kOa12DgmMaxLayoutDepth with kFutMalformed, and hands depth + 1
// to the elements inside. A choose and its if or else count as levels too: layoutNode, choose, if,
// layoutNode is depth 1, 2, 3, 4. The limit bounds both the stack used here and the recursion that
// later frees the tree.
uint16_t ReadNode(UTXMLREADER* reader, Oa12DgmLayoutNode* node, Oa12Diagram* diagram,
                  Oa12State* state, int32_t depth);
uint16_t ReadChoose(UTXMLREADER* reader, Oa12DgmChoose* choose, Oa12Diagram* diagram,
                    Oa12State* state, int32_t depth);
uint16_t ReadElse(UTXMLREADER* reader, Oa12DgmElse* otherwise, Oa12Diagram* diagram,
                  Oa12State* state, int32_t depth);
uint16_t ReadIf(UTXMLREADER* reader, Oa12DgmIf* condition, Oa12Diagram* diagram,
                Oa12State* state, int32_t depth);
uint16_t ReadForEach(UTXMLREADER* reader, Oa12DgmForEach* each, Oa12Diagram* diagram,
                     Oa12State* state, int32_t depth);

// A diagram-group attribute into a 48-unit field (left as it was when
// absent).
uint16_t ReadName(UTXMLREADER* reader, const char* attr, char16_t* field) {
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* value = Oa12ReadAttr(reader, kOa12GroupDiagram, attr, &units, &failure);
  // Without the attribute nothing is copied, so a field in a zero-filled record stays empty.
  if (value) Oa12DgmCopyName(field, value, units);
  return failure;
}

// The record of the entry just appended to a child list.
template <typename Record>
Record* LastRecord(Oa12List* children) {
  // Valid only right after a successful append. The record is a heap block of its own, so the
  // pointer does not depend on where the list keeps its entries.
  return static_cast<Record*>(
      OA12_LIST_AT(children, Oa12DgmLayoutChild, children->count - 1)->record);
}

// A word of a value list as a NUL-terminated text for a table lookup; a
// word longer than any table word reads as empty (id 0).
void Word(const char16_t* text, uint32_t units, char16_t (&word)[kWordUnits]) {
  // A word of 31 units is the longest that fits, since the last slot is kept for the terminator.
  // At 32 units the copy would fill the buffer and the NUL would land past its end.
  if (units >= kWordUnits) units = 0;
  memcpy(word, text, units * sizeof(char16_t));
  word[units] = 0;
}

// Selects how ReadValueList converts a word: a table id, an unsigned count, a signed number or a
// boolean.
enum ValueKind { kAxis, kPtType, kCnt, kSt, kStep, kHideLastTrans };

// One value-list attribute: a u32 entry per word (words split at spaces).
// An entry that cannot be allocated ends this list, which keeps the entries
// it had; nothing is reported.
void ReadValueList(const char16_t* text, uint32_t units, ValueKind kind, Oa12List* list) {
  uint32_t i = 0;
  // For " ch  des" (8 units) the first pass takes units 1 to 2 and appends 3, the second takes
  // units 5 to 7 and appends 4. Only the space separates words; other white space would become
  // part of a word.
  while (i < units) {
    while (i < units && text[i] == u' ') ++i;
    const uint32_t begin = i;
    while (i < units && text[i] != u' ') ++i;
    // Nothing was left but spaces. Without this test "ch " would get a second entry for an empty
    // word.
    if (i == begin) break;
    const char16_t* w = text + begin;
    const uint32_t n = i - begin;
    uint32_t value = 0;
    char16_t word[kWordUnits];
    switch (kind) {
      case kAxis:
        Word(w, n, word);
        value = Oa12DgmLookup(word, kOa12DgmAxes);
        break;
      case kPtType:
        Word(w, n, word);
        value = Oa12DgmLookup(word, kOa12DgmPointTypes);
        break;
      case kCnt:
        // The text is not NUL-terminated at the end of the word, so the length is passed on
        // instead of copying to the buffer.
        value = Oa12DgmUnsigned(w, n);
        break;
      case kSt:
      case kStep:
        // These two may be negative. The entry keeps the bits, so -1 is stored as 0xFFFFFFFF and
        // has to be cast back to int32_t when used.
        value = static_cast<uint32_t>(O12wstrtol(w, n));
        break;
      case kHideLastTrans:
        Word(w, n, word);
        value = Oa12ReadIsTrue(word) ? 1 : 0;
        break;
    }
    void* entry = nullptr;
    // The converted value is dropped here and the words after it are not read.
    if (Oa12DgmAppend(list, sizeof(uint32_t), INT32_MAX, &entry)) return;
    *static_cast<uint32_t*>(entry) = value;
  }
}

// The six value lists of forEach, if and presOf; empty attributes add
// nothing.
uint16_t ReadValueLists(UTXMLREADER* reader, Oa12DgmValueLists* lists) {
  struct Attr {
    const char* name;
    ValueKind kind;
    Oa12List* list;
  };
  // Pairs each attribute name with its conversion and its target list, so that one loop serves all
  // six.
  const Attr attrs[] = {
      {"axis", kAxis, &lists->axis}, {"ptType", kPtType, &lists->ptType},
      {"cnt", kCnt, &lists->cnt},    {"st", kSt, &lists->st},
      {"step", kStep, &lists->step}, {"hideLastTrans", kHideLastTrans, &lists->hideLastTrans},
  };
  uint16_t failure = 0;
  for (const Attr& a : attrs) {
    uint32_t units = 0;
    // A failure does not leave the loop; the status goes to the caller after the sixth attribute.
    // Lists filled by then stay in the record and are freed with it.
    const char16_t* text = Oa12ReadAttr(reader, kOa12GroupDiagram, a.name, &units, &failure);
    if (text) ReadValueList(text, units, a.kind, a.list);
  }
  return failure;
}

// Has to name the same lists as ReadValueLists fills; one left out here would leak its entries
// when the tree is freed.
void DestroyValueLists(Oa12DgmValueLists* lists) {
  Oa12List* all[] = {&lists->axis, &lists->ptType, &lists->cnt,
                     &lists->st,   &lists->step,   &lists->hideLastTrans};
  for (Oa12List* l : all) Oa12DestroyList(l);
}

// The child dispatch of layout nodes, else, if and forEach: the child gets
// its entry, then its reader fills the entry's record.
uint16_t ReadChild(UTXMLREADER* reader, const O12TagRecord& tag, Oa12List* children,
                   Oa12Diagram* diagram, Oa12State* state, int32_t depth, bool* handled) {
  *handled = false;
  // Ids are compared only within the diagram group. Returning with handled false leaves the
  // element to Oa12DgmChildren, which passes over it.
  if (tag.group != kOa12GroupDiagram) return 0;
  // This check comes before the append so that an unknown element leaves no entry. if and else are
  // not in the list, because they are accepted only directly inside choose, by ReadChoose.
  switch (tag.id) {
    case kOa12DgmChildAlg:
    case kOa12DgmChildChoose:
    case kOa12DgmChildConstrLst:
    case kOa12DgmChildForEach:
    case kOa12DgmChildLayoutNode:
    case kOa12DgmChildPresOf:
    case kOa12DgmChildRuleLst:
    case kOa12DgmChildShape:
      break;
    default:
      return 0;
  }
  *handled = true;
  // The tag id is stored as the entry's kind, so the element ids and the kOa12DgmChild values must
  // stay the same numbers. The entry goes in before its content is read: if the reader then fails,
  // the partly filled record is already in the tree and is freed with it.
  const uint16_t s = Oa12AddDgmLayoutChild(children, tag.id);
  if (s) return s;
  switch (tag.id) {
    case kOa12DgmChildAlg:
      return Oa12ParseDgmAlg(reader, LastRecord<Oa12DgmAlg>(children), state);
    case kOa12DgmChildChoose:
      return ReadChoose(reader, LastRecord<Oa12DgmChoose>(children), diagram, state, depth + 1);
    case kOa12DgmChildConstrLst:
      return Oa12ParseDgmConstrList(reader, LastRecord<Oa12List>(children), state);
    case kOa12DgmChildForEach:
      return ReadForEach(reader, LastRecord<Oa12DgmForEach>(children), diagram, state, depth + 1);
    case kOa12DgmChildLayoutNode:
      return ReadNode(reader, LastRecord<Oa12DgmLayoutNode>(children), diagram, state, depth + 1);
    case kOa12DgmChildPresOf:
      return Oa12ParseDgmPresOf(reader, LastRecord<Oa12DgmPresOf>(children), state);
    case kOa12DgmChildRuleLst:
      return Oa12ParseDgmRuleList(reader, LastRecord<Oa12List>(children), state);
    // Only shape can get here, since the first switch returned for every other id without a case
    // of its own.
    default:
      return Oa12ParseDgmShape(reader, LastRecord<Oa12DgmShape>(children), state);
  }
}

// The children of a layout-tree element through the child dispatch;
// ownId nested inside is malformed (kNestingAllowed: read recursively).
uint16_t ReadChildren(UTXMLREADER* reader, Oa12List* children, Oa12Diagram* diagram,
                      Oa12State* state, int32_t depth, uint32_t ownId) {
  // The lambda holds references to the arguments, which is fine because it is used only during
  // this call.
  return Oa12DgmChildren(reader, state, ownId, [&](const O12TagRecord& tag, bool* handled) {
    return ReadChild(reader, tag, children, diagram, state, depth, handled);
  });
}

// Name fields hold at most 48 units, so the match compares at most 48: the
// value with its terminator when it is shorter, else its first 48 units.
bool NameIs(const char16_t* field, const char16_t* value, uint32_t units) {
  // With "node1" (5 units) n is 6, so the terminator is compared too and a field holding "node10"
  // does not match. With 60 units n is 48, and the rest of the value is ignored just as it is
  // absent from the field.
  const uint32_t n = units < kOa12DgmNameUnits ? units + 1 : kOa12DgmNameUnits;
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t v = i < units ? value[i] : u'\0';
    if (field[i] != v) return false;
  }
  return true;
}

// styleLbl: the first colour label and the first style label of that name
// give the node their ids and are marked in use.
void ResolveStyleLabel(Oa12DgmLayoutNode* node, Oa12Diagram* diagram, const char16_t* value,
                       uint32_t units) {
  Oa12List* colors = &diagram->colorLabels;
  // The labels are searched now, while the node is being read, so the colour and style lists must
  // be filled before the layout part. With empty lists the node keeps -1 for both ids. The block
  // test covers a list that has no storage yet.
  for (int32_t i = 0; colors->block && i < colors->count; ++i) {
    Oa12DgmColorLabel* label = OA12_LIST_AT(colors, Oa12DgmColorLabel, i);
    if (!NameIs(label->name, value, units)) continue;
    node->colorLabel = static_cast<int32_t>(label->id);
    // The mark is not taken back if the rest of the node fails to read.
    label->flags |= kOa12DgmLabelInUse;
    break;
  }
  // Searched independently of the colours: a name may be found in one list, in both or in neither.
  Oa12List* styles = &diagram->styleLabels;
  for (int32_t i = 0; styles->block && i < styles->count; ++i) {
    Oa12DgmStyleLabel* label = OA12_LIST_AT(styles, Oa12DgmStyleLabel, i);
    if (!NameIs(label->name, value, units)) continue;
    node->styleLabel = static_cast<int32_t>(label->id);
    label->flags |= kOa12DgmLabelInUse;
    break;
  }
}

uint16_t ReadNode(UTXMLREADER* reader, Oa12DgmLayoutNode* node, Oa12Diagram* diagram,
                  Oa12State* state, int32_t depth) {
  // Tested before the node is touched, so a node that is too deep stays as it was allocated.
  if (depth > kOa12DgmMaxLayoutDepth) return kFutMalformed;
  // These defaults differ from the zero fill: -1 says that no label matched, and for chMax and
  // chPref that no number was given. They must be set before the attributes and varLst are read,
  // which overwrite them.
  node->colorLabel = node->styleLabel = -1;
  node->chMax = node->chPref = -1;
  node->dir = 0;
  node->hierBranch = kOa12DgmHierBranchStd;
  uint16_t failure = ReadName(reader, "name", node->name);
  if (!failure) failure = ReadName(reader, "moveWith", node->moveWith);
  uint32_t units = 0;
  const char16_t* label = Oa12ReadAttr(reader, kOa12GroupDiagram, "styleLbl", &units, &failure);
  // An empty styleLbl is left out because NameIs would compare just the terminator, and the first
  // label without a name would match.
  if (label && units) ResolveStyleLabel(node, diagram, label, units);
  const char16_t* order = Oa12ReadAttr(reader, kOa12GroupDiagram, "chOrder", nullptr, &failure);
  // "t" gives 1 and any other word 0; without the attribute the field is left alone.
  if (order) node->chOrder = Oa12ReadTextIs(order, "t") ? 1 : 0;
  if (failure) return failure;
  // A layout node may directly contain another, so its own id is not barred; the depth test alone
  // limits the nesting.
  return Oa12DgmChildren(
      reader, state, kNestingAllowed, [&](const O12TagRecord& tag, bool* handled) {
        // varLst is taken here and not in ReadChild because it becomes fields of this node, not an
        // entry among its children.
        if (Oa12DgmIs(tag, kOa12DgmTagVarLst)) {
          *handled = true;
          return Oa12ParseDgmVarList(reader, node, state);
        }
        // The depth passed is this node's own; ReadChild adds the 1 for readers that recurse.
        return ReadChild(reader, tag, &node->children, diagram, state, depth, handled);
      });
}

uint16_t ReadChoose(UTXMLREADER* reader, Oa12DgmChoose* choose, Oa12Diagram* diagram,
                    Oa12State* state, int32_t depth) {
  if (depth > kOa12DgmMaxLayoutDepth) return kFutMalformed;
  const uint16_t failure = ReadName(reader, "name", choose->name);
  if (failure) return failure;
  // A choose directly inside a choose is malformed, but one inside an if or else is read normally,
  // through ReadChild.
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagChoose, [&](const O12TagRecord& tag, bool* handled) {
        // Other elements are left unhandled and get no entry.
        const bool isIf = Oa12DgmIs(tag, kOa12DgmTagIf);
        *handled = isIf || Oa12DgmIs(tag, kOa12DgmTagElse);
        if (!*handled) return uint16_t{0};
        Oa12List* children = &choose->children;
        // if and else share one list and so keep their document order; the kind of the entry tells
        // them apart.
        const uint16_t s = Oa12AddDgmLayoutChild(children, tag.id);
        if (s) return s;
        return isIf ? ReadIf(reader, LastRecord<Oa12DgmIf>(children), diagram, state, depth + 1)
                    : ReadElse(reader, LastRecord<Oa12DgmElse>(children), diagram, state,
                               depth + 1);
      });
}

uint16_t ReadElse(UTXMLREADER* reader, Oa12DgmElse* otherwise, Oa12Diagram* diagram,
                  Oa12State* state, int32_t depth) {
  if (depth > kOa12DgmMaxLayoutDepth) return kFutMalformed;
  const uint16_t failure = ReadName(reader, "name", otherwise->name);
  if (failure) return failure;
  // An else holds the same kinds of children as a layout node, without varLst.
  return ReadChildren(reader, &otherwise->children, diagram, state, depth, kOa12DgmTagElse);
}

// The value of a condition by its function and argument. orgChart,
// bulEnabled, animOne, animLvl and resizeHandles carry 0.
int32_t ConditionValue(const Oa12DgmIf* condition, const char16_t* text, uint32_t units) {
  // func decides how the text is read, and arg matters only when func is var. For cnt, "3" gives
  // 3; for var with dir, "rev" gives 1.
  switch (condition->func) {
    case kOa12DgmFuncCnt:
    case kOa12DgmFuncDepth:
    case kOa12DgmFuncMaxDepth:
    case kOa12DgmFuncPos:
      return static_cast<int32_t>(Oa12DgmUnsigned(text, units));
    case kOa12DgmFuncVar:
      switch (condition->arg) {
        case kOa12DgmArgChMax:
        case kOa12DgmArgChPref:
          return static_cast<int32_t>(Oa12DgmUnsigned(text, units));
        case kOa12DgmArgDir:
          // The same 0 and 1 that Oa12ParseDgmVarList puts in a node's dir, so the two can be
          // compared directly.
          return Oa12ReadTextIs(text, "rev") ? 1 : 0;
        case kOa12DgmArgHierBranch:
          // An unknown word becomes std, the same default a node gets, and not 0, which is the id
          // of init.
          return static_cast<int32_t>(
              Oa12DgmLookup(text, kOa12DgmHierBranches, kOa12DgmHierBranchStd));
        default:
          return 0;
      }
    default:
      return 0;
  }
}

uint16_t ReadIf(UTXMLREADER* reader, Oa12DgmIf* condition, Oa12Diagram* diagram, Oa12State* state,
                int32_t depth) {
  // As in the other recursive readers, the depth is tested before any attribute is read.
  if (depth > kOa12DgmMaxLayoutDepth) return kFutMalformed;
  uint16_t failure = ReadName(reader, "name", condition->name);
  const char16_t* arg = Oa12ReadAttr(reader, kOa12GroupDiagram, "arg", nullptr, &failure);
  // Oa12DgmLookup accepts null text, so an absent attribute needs no test of its own and gives the
  // fallback id.
  condition->arg = Oa12DgmLookup(arg, kOa12DgmFunctionArgs);
  const char16_t* func = Oa12ReadAttr(reader, kOa12GroupDiagram, "func", nullptr, &failure);
  condition->func = Oa12DgmLookup(func, kOa12DgmFunctions);
  const char16_t* op = Oa12ReadAttr(reader, kOa12GroupDiagram, "op", nullptr, &failure);
  condition->op = Oa12DgmLookup(op, kOa12DgmOperators);
  // The status of the attribute reads above is tested here, so the value lists are not read after
  // a failure.
  if (!failure) failure = ReadValueLists(reader, &condition->values);
  uint32_t units = 0;
  // val must come after arg and func, because ConditionValue chooses the conversion by the ids
  // stored from them. The order of the attributes in the document does not matter, since each is
  // fetched by name.
  const char16_t* val = Oa12ReadAttr(reader, kOa12GroupDiagram, "val", &units, &failure);
  if (val) {
    // Zero is also a proper value, so the flag is what tells val="0" from no val. An empty val
    // counts as given here.
    condition->flags |= kOa12DgmValGiven;
    condition->val = ConditionValue(condition, val, units);
  }
  if (failure) return failure;
  return ReadChildren(reader, &condition->children, diagram, state, depth, kOa12DgmTagIf);
}

uint16_t ReadForEach(UTXMLREADER* reader, Oa12DgmForEach* each, Oa12Diagram* diagram,
                     Oa12State* state, int32_t depth) {
  if (depth > kOa12DgmMaxLayoutDepth) return kFutMalformed;
  uint16_t failure = ReadName(reader, "name", each->name);
  if (!failure) failure = ReadName(reader, "ref", each->ref);
  if (!failure) failure = ReadValueLists(reader, &each->values);
  if (failure) return failure;
  // A forEach may stand directly inside another, unlike else and if, which pass their own ids to
  // ReadChildren.
  return ReadChildren(reader, &each->children, diagram, state, depth, kNestingAllowed);
}

// layoutDef's uniqueId selects the layout kind through the correction
// table (an id the table lacks gives the kind without corrections).
uint16_t LayoutRoot(UTXMLREADER* reader, void* context, Oa12State*) {
  // The context is the diagram that Oa12ParseDgmLayoutPart hands to Oa12DgmReadPart.
  auto* diagram = static_cast<Oa12Diagram*>(context);
  uint16_t failure = 0;
  const char16_t* id = Oa12ReadAttr(reader, kOa12GroupDiagram, "uniqueId", nullptr, &failure);
  // Without a uniqueId the layout kind stays as it was.
  if (id) diagram->layoutKind = Oa12DgmLayoutKind(id);
  return failure;
}

// The first top-level layout node is the tree; the other children of the
// root (further nodes, title, description, category, sample data) are
// passed over.
uint16_t LayoutChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context,
                     Oa12State* state) {
  auto* diagram = static_cast<Oa12Diagram*>(context);
  // The flag doubles as the "already have one" test, so a second top-level node is skipped and
  // cannot append to the first one's children.
  if (!Oa12DgmIs(tag, kOa12DgmTagLayoutNode) || (diagram->flags & kOa12DgmLayoutTree))
    return Oa12ReadSkip(reader, state);
  // The root node is a member of the diagram and not an allocated record. Its depth is 1.
  const uint16_t s = ReadNode(reader, &diagram->rootNode, diagram, state, 1);
  // Set only after a complete read. On failure the flag stays clear although rootNode.children may
  // already hold entries, so it does not tell whether there is something to free.
  if (!s) diagram->flags |= kOa12DgmLayoutTree;
  return s;
}

// The allocation size for an entry's record; 0 means a kind that has none. Each size must match
// the type that ReadChild or ReadChoose passes to LastRecord for that kind.
size_t RecordSize(uint32_t kind) {
  switch (kind) {
    case kOa12DgmChildAlg:
      return sizeof(Oa12DgmAlg);
    case kOa12DgmChildChoose:
    case kOa12DgmChildElse:
      // An else record is allocated, and in Oa12DgmChildList also accessed, as an Oa12DgmChoose,
      // so the two types must keep the same layout.
      return sizeof(Oa12DgmChoose);
    case kOa12DgmChildConstrLst:
    case kOa12DgmChildRuleLst:
      // The record is itself the list of constraints or rules, with no structure around it.
      return sizeof(Oa12List);
    case kOa12DgmChildForEach:
      return sizeof(Oa12DgmForEach);
    case kOa12DgmChildIf:
      return sizeof(Oa12DgmIf);
    case kOa12DgmChildLayoutNode:
      return sizeof(Oa12DgmLayoutNode);
    case kOa12DgmChildPresOf:
      return sizeof(Oa12DgmPresOf);
    case kOa12DgmChildShape:
      return sizeof(Oa12DgmShape);
    default:
      return 0;
  }
}

}  // namespace

uint16_t Oa12ParseDgmLayoutPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  // The plan names the layoutDef root and the two callbacks: LayoutRoot for the root's attributes
  // and LayoutChild for its child elements.
  const Oa12DgmPartPlan plan = {kOa12DgmMapMain2006_3, kOa12DgmTagLayoutDef, 0, LayoutRoot,
                                LayoutChild};
  return Oa12DgmReadPart(reader, part, state, plan, diagram);
}

// Appends an entry and gives it a zero-filled record of the kind's type, owned by the list until
// Oa12DestroyDgmLayoutChildren frees it. The record is allocated first, so running out of memory
// there leaves the list unchanged, and a failed append gives the record back.
uint16_t Oa12AddDgmLayoutChild(Oa12List* children, uint32_t kind) {
  if (!children) return kFutNullArgument;
  const size_t size = RecordSize(kind);
  void* record = nullptr;
  if (size) {
    // The readers rely on the zero fill: they write only the attributes they find, and the lists
    // inside the record must start out empty.
    record = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    if (!record) return kFutNoMemoryList;
  }
  void* entry = nullptr;
  const uint16_t s = Oa12DgmAppend(children, sizeof(Oa12DgmLayoutChild), INT32_MAX, &entry);
  if (s) {
    Oa12HeapFree(record);
    return s;
  }
  auto* child = static_cast<Oa12DgmLayoutChild*>(entry);
  // An unknown kind still gets an entry, with kind 0 and a null record, and the call succeeds.
  child->kind = size ? kind : 0;
  child->record = record;
  return 0;
}

// The public readers check their arguments and start at depth 1, so the limit counts from the
// element given, not from the root of a document.
uint16_t Oa12ParseDgmLayoutNode(UTXMLREADER* reader, Oa12DgmLayoutNode* node,
                                Oa12Diagram* diagram, Oa12State* state) {
  if (!reader || !node || !diagram || !state) return kFutNullArgument;
  return ReadNode(reader, node, diagram, state, 1);
}

// Stores the variables directly in the node. The defaults come from ReadNode, so a variable that
// is absent or has no val keeps them.
uint16_t Oa12ParseDgmVarList(UTXMLREADER* reader, Oa12DgmLayoutNode* node, Oa12State* state) {
  if (!reader || !node || !state) return kFutNullArgument;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagVarLst, [&](const O12TagRecord& tag, bool* handled) {
        *handled = false;  // every variable is passed over after its value
        if (tag.group != kOa12GroupDiagram) return uint16_t{0};
        uint16_t failure = 0;
        uint32_t units = 0;
        const char16_t* val = Oa12ReadAttr(reader, kOa12GroupDiagram, "val", &units, &failure);
        if (!val) return failure;
        switch (tag.id) {
          case kOa12DgmTagChMax:
          case kOa12DgmTagChPref: {
            int32_t v = O12wstrtol(val, units);
            // Everything below -1 becomes -1, the value also used when nothing is given: "-5" is
            // stored as -1, "3" as 3.
            if (v < -1) v = -1;
            (tag.id == kOa12DgmTagChMax ? node->chMax : node->chPref) = v;
            break;
          }
          case kOa12DgmTagDir:
            node->dir = Oa12ReadTextIs(val, "rev") ? 1 : 0;
            break;
          case kOa12DgmTagHierBranch:
            // "init" is a known word and gives 0; a word not in the table gives std.
            node->hierBranch = Oa12DgmLookup(val, kOa12DgmHierBranches, kOa12DgmHierBranchStd);
            break;
          default:
            break;
        }
        return uint16_t{0};
      });
}

// Reads the algorithm's type and then one record for each param child, in document order and with
// duplicates kept.
uint16_t Oa12ParseDgmAlg(UTXMLREADER* reader, Oa12DgmAlg* alg, Oa12State* state) {
  if (!reader || !alg || !state) return kFutNullArgument;
  uint16_t failure = 0;
  const char16_t* type = Oa12ReadAttr(reader, kOa12GroupDiagram, "type", nullptr, &failure);
  alg->type = Oa12DgmLookup(type, kOa12DgmAlgorithms);
  if (failure) return failure;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagAlg, [&](const O12TagRecord& tag, bool* handled) {
        *handled = false;  // a param is passed over after its attributes
        if (!Oa12DgmIs(tag, kOa12DgmTagParam)) return uint16_t{0};
        void* entry = nullptr;
        // The record is added before its attributes are read, so a param of unknown type keeps its
        // place in the list.
        uint16_t s = Oa12DgmAppend(&alg->params, sizeof(Oa12DgmParam), INT32_MAX, &entry);
        if (s) return s;
        auto* param = static_cast<Oa12DgmParam*>(entry);
        const char16_t* t = Oa12ReadAttr(reader, kOa12GroupDiagram, "type", nullptr, &s);
        param->type = Oa12DgmLookup(t, kOa12DgmParams);
        uint32_t units = 0;
        const char16_t* val = Oa12ReadAttr(reader, kOa12GroupDiagram, "val", &units, &s);
        // An empty val is treated as absent: the text stays empty and the flag clear. A
        // condition's val differs, where empty still sets the flag.
        if (val && units) {
          // The value is kept as text, whatever the type of the param.
          Oa12DgmCopyName(param->value, val, units);
          param->flags |= kOa12DgmValGiven;
        }
        return s;
      });
}

// Starts a new depth count at this choose, as the other public readers do.
uint16_t Oa12ParseDgmChoose(UTXMLREADER* reader, Oa12DgmChoose* choose, Oa12Diagram* diagram,
                            Oa12State* state) {
  if (!reader || !choose || !diagram || !state) return kFutNullArgument;
  return ReadChoose(reader, choose, diagram, state, 1);
}

uint16_t Oa12ParseDgmElse(UTXMLREADER* reader, Oa12DgmElse* otherwise, Oa12Diagram* diagram,
                          Oa12State* state) {
  if (!reader || !otherwise || !diagram || !state) return kFutNullArgument;
  return ReadElse(reader, otherwise, diagram, state, 1);
}

uint16_t Oa12ParseDgmIf(UTXMLREADER* reader, Oa12DgmIf* condition, Oa12Diagram* diagram,
                        Oa12State* state) {
  if (!reader || !condition || !diagram || !state) return kFutNullArgument;
  return ReadIf(reader, condition, diagram, state, 1);
}

uint16_t Oa12ParseDgmForEach(UTXMLREADER* reader, Oa12DgmForEach* each, Oa12Diagram* diagram,
                             Oa12State* state) {
  if (!reader || !each || !diagram || !state) return kFutNullArgument;
  return ReadForEach(reader, each, diagram, state, 1);
}

// presOf has nothing but its value lists, so whatever it contains is skipped to bring the reader
// past the element.
uint16_t Oa12ParseDgmPresOf(UTXMLREADER* reader, Oa12DgmPresOf* presOf, Oa12State* state) {
  if (!reader || !presOf || !state) return kFutNullArgument;
  const uint16_t failure = ReadValueLists(reader, &presOf->values);
  if (failure) return failure;
  return Oa12ReadSkip(reader, state);
}

// The tree is at most kOa12DgmMaxLayoutDepth deep when the reader built it,
// so the recursion is bounded.
void Oa12DestroyDgmLayoutChildren(Oa12List* children) {
  if (!children) return;
  for (int32_t i = 0; children->block && i < children->count; ++i) {
    Oa12DgmLayoutChild* child = OA12_LIST_AT(children, Oa12DgmLayoutChild, i);
    // Entries of an unknown kind have no record, and nothing to free.
    if (!child->record) continue;
    // The inner list is part of the record, so the subtree has to go before the record does. This
    // covers everything choose, else and layoutNode own, which is why they have no case below.
    if (Oa12List* inner = Oa12DgmChildList(child)) Oa12DestroyDgmLayoutChildren(inner);
    switch (child->kind) {
      case kOa12DgmChildAlg:
        Oa12DestroyList(&static_cast<Oa12DgmAlg*>(child->record)->params);
        break;
      case kOa12DgmChildConstrLst:
      case kOa12DgmChildRuleLst:
        Oa12DestroyList(static_cast<Oa12List*>(child->record));
        break;
      // forEach and if own two things, the children freed above and the value lists freed here.
      case kOa12DgmChildForEach:
        DestroyValueLists(&static_cast<Oa12DgmForEach*>(child->record)->values);
        break;
      case kOa12DgmChildIf:
        DestroyValueLists(&static_cast<Oa12DgmIf*>(child->record)->values);
        break;
      case kOa12DgmChildPresOf:
        DestroyValueLists(&static_cast<Oa12DgmPresOf*>(child->record)->values);
        break;
      case kOa12DgmChildShape:
        Oa12DestroyArray(&static_cast<Oa12DgmShape*>(child->record)->adjusts);
        break;
      default:
        break;
    }
    Oa12HeapFree(child->record);
    // The entry must not keep a pointer to freed memory while the list still exists.
    child->record = nullptr;
  }
  // Frees the entries last, since the loop reads them. The Oa12List itself belongs to the record
  // or node that contains it and is not freed.
  Oa12DestroyList(children);
}
