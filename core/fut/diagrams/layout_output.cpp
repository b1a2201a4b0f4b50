// The layout definition tree as nested host objects, one per element, with
// its attributes as graphics attributes and its names registered as
// strings. The host receives the tree as data; nothing is evaluated here.
//
// The reader caps the tree's depth (kOa12DgmMaxLayoutDepth); the writer
// counts the depth as well, so a tree built by other means cannot take it
// deeper than the reader would.

#include <string.h>

#include "diagrams/dgm_output.h"
#include "diagrams/layout_tables.h"
#include "drawingml/shared/host_output.h"

namespace {

// Zero stands for an attribute that was not given and is not sent. Where zero is itself a
// meaningful value, as with val, callers test kOa12DgmValGiven instead.
void PutIfSet(const HostFunctionTable* table, uint32_t code, uint32_t value) {
  if (value != 0) Oa12DgmPutWord(table, code, value);
}

// Relies on the six attribute codes following each other from kDgmAttrAxis in the order of this
// array: cnt, at index 2, goes out as kDgmAttrAxis + 2. Reordering either side would label the
// values wrongly.
void PutValueLists(const Oa12DgmValueLists& v, const HostFunctionTable* table) {
  const Oa12List* lists[] = {&v.axis, &v.ptType, &v.cnt, &v.st, &v.step, &v.hideLastTrans};
  for (uint16_t i = 0; i < 6; ++i)
    Oa12OutputDgmValueList(lists[i], static_cast<uint16_t>(kDgmAttrAxis + i), table);
}

// Code and id must be those the object was begun with, and each object ends after its children,
// which is what nests them for the host.
void End(const HostFunctionTable* table, uint32_t code, uint32_t id) {
  FUT_HOST_CALL(table, HostEndObject, code, id);
}

// Declared ahead because the writers of nodes, choices, loops and conditions call it, and it calls
// them in turn.
void PutChildren(const Oa12List* children, uint32_t depth, Oa12State* state,
                 const HostFunctionTable* table);

// The depth is the node's own level, the root being 1; PutChildren does the counting up.
// Attributes go out before the children, so the host knows the node before anything nested in it
// arrives.
void PutNode(const Oa12DgmLayoutNode* node, uint32_t depth, Oa12State* state,
             const HostFunctionTable* table) {
  // These values have no codes of their own and are told apart by position alone, so their order
  // and number are part of what the host expects.
  const int32_t data[7] = {node->colorLabel,
                           node->styleLabel,
                           static_cast<int32_t>(node->chOrder),
                           node->chMax,
                           node->chPref,
                           static_cast<int32_t>(node->dir),
                           static_cast<int32_t>(node->hierBranch)};
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjLayoutNode, data);
  Oa12DgmPutName(table, kDgmAttrName, node->name);
  Oa12DgmPutName(table, kDgmAttrMoveWith, node->moveWith);
  PutChildren(&node->children, depth, state, table);
  End(table, kDgmObjLayoutNode, id);
}

void PutAlg(const Oa12DgmAlg* alg, Oa12State* state, const HostFunctionTable* table) {
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjAlg, &alg->type);
  // A list may have a count but no items block, so the block is tested as well.
  for (int32_t i = 0; alg->params.items && i < alg->params.count; ++i) {
    const Oa12DgmParam* p = OA12_LIST_AT(&alg->params, const Oa12DgmParam, i);
    // The parameter's type serves directly as the attribute code. A parameter without a type has
    // no code to go under, and one without a given value has nothing to send.
    if (p->type != 0 && (p->flags & kOa12DgmValGiven)) Oa12DgmPutName(table, p->type, p->value);
  }
  End(table, kDgmObjAlg, id);
}

// Writes choose and else alike. The code passed in is what tells them apart, and it has to be the
// same at begin and end.
void PutChoose(const Oa12DgmChoose* choose, uint32_t code, uint32_t depth, Oa12State* state,
               const HostFunctionTable* table) {
  const uint32_t id = Oa12DgmBegin(state, table, code, nullptr);
  Oa12DgmPutName(table, kDgmAttrName, choose->name);
  PutChildren(&choose->children, depth, state, table);
  End(table, code, id);
}

void PutForEach(const Oa12DgmForEach* each, uint32_t depth, Oa12State* state,
                const HostFunctionTable* table) {
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjForEach, nullptr);
  Oa12DgmPutName(table, kDgmAttrName, each->name);
  // The ref goes with the name's code, after the name.
  Oa12DgmPutName(table, kDgmAttrName, each->ref);
  PutValueLists(each->values, table);
  PutChildren(&each->children, depth, state, table);
  End(table, kDgmObjForEach, id);
}

void PutIf(const Oa12DgmIf* condition, uint32_t depth, Oa12State* state,
           const HostFunctionTable* table) {
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjIf, nullptr);
  Oa12DgmPutName(table, kDgmAttrName, condition->name);
  PutIfSet(table, kDgmAttrArg, condition->arg);
  PutIfSet(table, kDgmAttrFunc, condition->func);
  PutIfSet(table, kDgmAttrOp, condition->op);
  // Tested by flag and not by value, so that a condition comparing with 0 still sends its operand.
  if (condition->flags & kOa12DgmValGiven)
    Oa12DgmPutWord(table, kDgmAttrVal, static_cast<uint32_t>(condition->val));
  PutValueLists(condition->values, table);
  PutChildren(&condition->children, depth, state, table);
  End(table, kDgmObjIf, id);
}

// Has value lists but no children, so it needs no depth.
void PutPresOf(const Oa12DgmPresOf* presOf, Oa12State* state, const HostFunctionTable* table) {
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjPresOf, nullptr);
  PutValueLists(presOf->values, table);
  End(table, kDgmObjPresOf, id);
}

// Elements that hold children count one level each; the root node is at 1.
void PutChildren(const Oa12List* children, uint32_t depth, Oa12State* state,
                 const HostFunctionTable* table) {
  if (!children->items) return;
  // The level of the elements in this list. It is passed to the writers of elements that hold
  // children and compared with the limit below.
  const uint32_t inner = depth + 1;
  for (int32_t i = 0; i < children->count; ++i) {
    const Oa12DgmLayoutChild* c = OA12_LIST_AT(children, const Oa12DgmLayoutChild, i);
    if (!c->record) continue;
    // Past the limit only elements that can hold children are dropped, together with all below
    // them. Leaves such as an algorithm or a constraint list are still written, so a node at the
    // deepest level keeps its own settings.
    if (inner > kOa12DgmMaxLayoutDepth && Oa12DgmChildList(c)) continue;
    // The kind is the only record of what the untyped pointer refers to, so each cast must match
    // the type stored under that kind. Kinds without a case write nothing.
    switch (c->kind) {
      case kOa12DgmChildAlg:
        PutAlg(static_cast<const Oa12DgmAlg*>(c->record), state, table);
        break;
      case kOa12DgmChildChoose:
        PutChoose(static_cast<const Oa12DgmChoose*>(c->record), kDgmObjChoose, inner, state, table);
        break;
      case kOa12DgmChildElse:
        PutChoose(static_cast<const Oa12DgmElse*>(c->record), kDgmObjElse, inner, state, table);
        break;
      case kOa12DgmChildConstrLst:
        // The list gets no object of its own; every constraint in it becomes an object directly
        // under the enclosing element. Rule lists work the same way.
        Oa12OutputDgmConstraints(static_cast<const Oa12List*>(c->record), state, table);
        break;
      case kOa12DgmChildRuleLst:
        Oa12OutputDgmRules(static_cast<const Oa12List*>(c->record), state, table);
        break;
      case kOa12DgmChildForEach:
        PutForEach(static_cast<const Oa12DgmForEach*>(c->record), inner, state, table);
        break;
      case kOa12DgmChildIf:
        PutIf(static_cast<const Oa12DgmIf*>(c->record), inner, state, table);
        break;
      case kOa12DgmChildLayoutNode:
        PutNode(static_cast<const Oa12DgmLayoutNode*>(c->record), inner, state, table);
        break;
      case kOa12DgmChildShape:
        Oa12OutputDgmShape(static_cast<const Oa12DgmShape*>(c->record), state, table);
        break;
      case kOa12DgmChildPresOf:
        PutPresOf(static_cast<const Oa12DgmPresOf*>(c->record), state, table);
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Writes a whole tree, with the given node at level 1. If any argument is null, nothing is sent
// and no id is used up.
void Oa12OutputDgmLayoutNode(const Oa12DgmLayoutNode* node, Oa12State* state,
                             const HostFunctionTable* table) {
  if (node && state && table) PutNode(node, 1, state, table);
}

// The list is taken as the content of a level 1 element that the caller writes itself, so its own
// elements count as level 2.
void Oa12OutputDgmLayoutChildren(const Oa12List* children, Oa12State* state,
                                 const HostFunctionTable* table) {
  if (children && state && table) PutChildren(children, 1, state, table);
}

// The loop is treated as a root at level 1 wherever it stood in its tree, so it has the full depth
// available below it.
void Oa12OutputDgmForEach(const Oa12DgmForEach* each, Oa12State* state,
                          const HostFunctionTable* table) {
  if (each && state && table) PutForEach(each, 1, state, table);
}

void Oa12OutputDgmIf(const Oa12DgmIf* condition, Oa12State* state, const HostFunctionTable* table) {
  if (condition && state && table) PutIf(condition, 1, state, table);
}

// Each value goes out as a separate word under the same code, in list order. Zeros are sent too,
// unlike with PutIfSet, because dropping one would shift the values after it.
void Oa12OutputDgmValueList(const Oa12List* list, uint16_t code, const HostFunctionTable* table) {
  if (!list || !table || !list->items) return;
  for (int32_t i = 0; i < list->count; ++i)
    Oa12DgmPutWord(table, code, *OA12_LIST_AT(list, const uint32_t, i));
}

// One object per constraint, without children. Fields that are zero are left out, so the host has
// to supply its own default for them.
void Oa12OutputDgmConstraints(const Oa12List* constraints, Oa12State* state,
                              const HostFunctionTable* table) {
  if (!constraints || !state || !table || !constraints->items) return;
  for (int32_t i = 0; i < constraints->count; ++i) {
    const Oa12DgmConstraint* c = OA12_LIST_AT(constraints, const Oa12DgmConstraint, i);
    const uint32_t id = Oa12DgmBegin(state, table, kDgmObjConstraint, nullptr);
    PutIfSet(table, kDgmAttrFor, c->forAxis);
    Oa12DgmPutName(table, kDgmAttrForName, c->forName);
    PutIfSet(table, kDgmAttrOp, c->op);
    PutIfSet(table, kDgmAttrPtType, c->ptType);
    PutIfSet(table, kDgmAttrRefFor, c->refFor);
    Oa12DgmPutName(table, kDgmAttrRefForName, c->refForName);
    PutIfSet(table, kDgmAttrRefPtType, c->refPtType);
    PutIfSet(table, kDgmAttrRefType, c->refType);
    PutIfSet(table, kDgmAttrType, c->type);
    // A negative factor passes through the unsigned word with its bits unchanged, and the receiver
    // has to read it as signed again.
    PutIfSet(table, kDgmAttrFact, static_cast<uint32_t>(c->fact));
    // Goes by the flag, so a constraint to the value 0 differs from one that gives no value.
    if (c->flags & kOa12DgmValGiven) Oa12DgmPutWord(table, kDgmAttrVal, static_cast<uint32_t>(c->val));
    End(table, kDgmObjConstraint, id);
  }
}

// Same pattern as the constraints, but a rule has no operator and no reference side, and carries a
// maximum. As with fact, a maximum of 0 is not sent.
void Oa12OutputDgmRules(const Oa12List* rules, Oa12State* state, const HostFunctionTable* table) {
  if (!rules || !state || !table || !rules->items) return;
  for (int32_t i = 0; i < rules->count; ++i) {
    const Oa12DgmRule* r = OA12_LIST_AT(rules, const Oa12DgmRule, i);
    const uint32_t id = Oa12DgmBegin(state, table, kDgmObjRule, nullptr);
    PutIfSet(table, kDgmAttrFor, r->forAxis);
    Oa12DgmPutName(table, kDgmAttrForName, r->forName);
    PutIfSet(table, kDgmAttrPtType, r->ptType);
    PutIfSet(table, kDgmAttrType, r->type);
    PutIfSet(table, kDgmAttrFact, static_cast<uint32_t>(r->fact));
    PutIfSet(table, kDgmAttrMax, static_cast<uint32_t>(r->max));
    if (r->flags & kOa12DgmValGiven) Oa12DgmPutWord(table, kDgmAttrVal, static_cast<uint32_t>(r->val));
    End(table, kDgmObjRule, id);
  }
}

void Oa12OutputDgmShape(const Oa12DgmShape* shape, Oa12State* state, const HostFunctionTable* table) {
  if (!shape || !state || !table) return;
  // The id is taken even when nothing is sent.
  const uint32_t id = state->objectCounter++;
  if (shape->type == 0) return;
  // Begun by a direct host call and not through Oa12DgmBegin, because the id has already been
  // taken above.
  FUT_HOST_CALL(table, HostBeginObject, kDgmObjShape, id, nullptr);
  Oa12OutputDgmPresetShape(shape->type, &shape->adjusts, nullptr, table);
  // A length of 0 means that the shape has no picture. Otherwise the picture is not sent as data
  // but as a reference to its range, built up between Oa12BeginReference and Oa12EndReference.
  if (shape->pictureLength != 0) {
    HostReference record;
    Oa12BeginReference(table, &record);
    // The locator is added only if the state has one, and it goes ahead of the range.
    if (state->packageLocatorId != kOa12NoLocator)
      Oa12ReferenceProperty(table, kOa12RefLocator, state->packageLocatorId, 0);
    Oa12ReferenceProperty(table, state->encrypted ? kOa12RefRangeEncrypted : kOa12RefRange,
                          shape->pictureOffset, shape->pictureLength);
    if (shape->flags & kOa12DgmShapePictureFlag)
      Oa12ReferenceProperty(table, kOa12RefExtraRange, 14, 0);
    const uint32_t reference = Oa12EndReference(table, &record);
    // If no reference came about, only the picture attribute is missing; the shape itself is still
    // completed and ended.
    if (reference != kOa12NoReference) Oa12DgmPutWord(table, kDgmAttrPicture, reference);
  }
  PutIfSet(table, kDgmAttrRot, static_cast<uint32_t>(shape->rot));
  PutIfSet(table, kDgmAttrZOrderOff, static_cast<uint32_t>(shape->zOrderOff));
  PutIfSet(table, kDgmAttrHideGeom, shape->hideGeom);
  End(table, kDgmObjShape, id);
}
