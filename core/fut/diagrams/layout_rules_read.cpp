// The constraints, rules and shapes of a layout definition: constraint and
// rule lists with their factors and values, and a layout node's shape with
// its picture range and adjust values.

#include <math.h>

#include "diagrams/dgm_part_reader.h"
#include "diagrams/layout_tables.h"
#include "oa12adjust.h"
#include "oa12diagram.h"
#include "oa12shape.h"
#include "oa12tags.h"
#include "pkg.h"

namespace {

// The number times 10^scale, truncated and saturated into 32 bits.
int32_t Scaled(const char16_t* text, uint32_t units, int32_t scale) {
  return Oa12DgmSaturate(Oa12DgmDecimal(text, units, scale));
}

// for and refFor: ch, des and self; any other word leaves the field.
void ReadAxis(const char16_t* text, uint32_t* field) {
  const uint32_t axis = Oa12DgmLookup(text, kOa12DgmAxes);
  if (axis == kOa12DgmAxisCh || axis == kOa12DgmAxisDes || axis == kOa12DgmAxisSelf)
    *field = axis;
}

// val: x 10000; "INF" (which converts to 0) gives kOa12DgmValInf when inf
// is set. The flag is set in both cases.
void ReadVal(const char16_t* text, uint32_t units, bool inf, uint32_t* flags, int32_t* val) {
  *val = Scaled(text, units, 4);
  if (inf && *val == 0 && Oa12ReadTextIs(text, "INF")) *val = kOa12DgmValInf;
  *flags |= kOa12DgmValGiven;
}

// Attribute ids of constr and rule.
enum {
  kAttrFact = 1,
  kAttrFor,
  kAttrForName,
  kAttrMax,
  kAttrOp,
  kAttrPtType,
  kAttrRefFor,
  kAttrRefForName,
  kAttrRefPtType,
  kAttrRefType,
  kAttrType,
  kAttrVal
};
const UTXMLMAPENTRY kConstraintAttrs[] = {
    {kAttrFact, "fact"},           {kAttrFor, "for"},         {kAttrForName, "forName"},
    {kAttrMax, "max"},             {kAttrOp, "op"},           {kAttrPtType, "ptType"},
    {kAttrRefFor, "refFor"},       {kAttrRefForName, "refForName"},
    {kAttrRefPtType, "refPtType"}, {kAttrRefType, "refType"}, {kAttrType, "type"},
    {kAttrVal, "val"},
};

// The diagram-group attributes of the current start tag, in any order:
// each goes to take(id, value, units) with its id in kConstraintAttrs.
template <typename Take>
uint16_t EachAttr(UTXMLREADER* reader, Take take) {
  uint16_t failure = 0;
  uint32_t group = 0, length = 0;
  const char16_t *name = nullptr, *value = nullptr;
  while (Oa12ShapeNextAttr(reader, &group, &name, &value, &length, &failure)) {
    if (group != kOa12GroupDiagram || !value) continue;
    take(Oa12DgmLookup(name, kConstraintAttrs), value, length ? length - 1 : 0);
  }
  return failure;
}

// A list element: each entry element appends a zero-filled record and
// reads it; the list nested in itself is malformed.
template <typename Entry>
uint16_t ReadList(UTXMLREADER* reader, Oa12List* list, Oa12State* state, uint32_t listId,
                  uint32_t entryId, uint16_t (*read)(UTXMLREADER*, Entry*, Oa12State*)) {
  return Oa12DgmChildren(reader, state, listId, [&](const O12TagRecord& tag, bool* handled) {
    *handled = Oa12DgmIs(tag, entryId);
    if (!*handled) return uint16_t{0};
    void* entry = nullptr;
    const uint16_t s = Oa12DgmAppend(list, sizeof(Entry), INT32_MAX, &entry);
    return s ? s : read(reader, static_cast<Entry*>(entry), state);
  });
}

// The picture of a layout shape: its byte range in the package file, from
// the relationship that blip names in the state's package part.
void ReadPicture(const char16_t* id, Oa12DgmShape* shape, Oa12State* state) {
  if (!state->pkgFile) return;
  IOByteRange range{};
  if (FutStatusWord(PKGGetFileRange(&range, id, state->pkgFile)) != 0) return;
  // The record keeps 32-bit offsets and lengths: a range beyond them is no
  // picture.
  if (range.last <= range.first || range.last - range.first >= UINT32_MAX ||
      range.first > UINT32_MAX)
    return;
  shape->pictureOffset = static_cast<uint32_t>(range.first);
  shape->pictureLength = static_cast<uint32_t>(range.last - range.first + 1);
  if (range.compressed) shape->flags |= kOa12DgmShapePictureFlag;
}

}  // namespace

uint16_t Oa12ParseDgmConstrList(UTXMLREADER* reader, Oa12List* constraints, Oa12State* state) {
  if (!reader || !constraints || !state) return kFutNullArgument;
  return ReadList<Oa12DgmConstraint>(reader, constraints, state, kOa12DgmTagConstrLst,
                                     kOa12DgmTagConstr, Oa12ParseDgmConstr);
}

uint16_t Oa12ParseDgmRuleList(UTXMLREADER* reader, Oa12List* rules, Oa12State* state) {
  if (!reader || !rules || !state) return kFutNullArgument;
  return ReadList<Oa12DgmRule>(reader, rules, state, kOa12DgmTagRuleLst, kOa12DgmTagRule,
                               Oa12ParseDgmRule);
}

uint16_t Oa12ParseDgmConstr(UTXMLREADER* reader, Oa12DgmConstraint* c, Oa12State* state) {
  if (!reader || !c || !state) return kFutNullArgument;
  const uint16_t failure =
      EachAttr(reader, [&](uint32_t id, const char16_t* value, uint32_t units) {
        switch (id) {
          case kAttrFact:
            c->fact = Scaled(value, units, 4);
            break;
          case kAttrFor:
            ReadAxis(value, &c->forAxis);
            break;
          case kAttrRefFor:
            ReadAxis(value, &c->refFor);
            break;
          case kAttrForName:
            Oa12DgmCopyName(c->forName, value, units);
            break;
          case kAttrRefForName:
            Oa12DgmCopyName(c->refForName, value, units);
            break;
          case kAttrOp:
            c->op = Oa12DgmLookup(value, kOa12DgmOperators);
            break;
          case kAttrPtType:
            c->ptType = Oa12DgmLookup(value, kOa12DgmPointTypes);
            break;
          case kAttrRefPtType:
            c->refPtType = Oa12DgmLookup(value, kOa12DgmPointTypes);
            break;
          case kAttrType:
            c->type = Oa12DgmLookup(value, kOa12DgmConstraintTypes);
            break;
          case kAttrRefType:
            c->refType = Oa12DgmLookup(value, kOa12DgmConstraintTypes);
            break;
          case kAttrVal:
            ReadVal(value, units, true, &c->flags, &c->val);
            break;
          default:
            break;
        }
      });
  if (failure) return failure;
  return Oa12ReadSkip(reader, state);
}

uint16_t Oa12ParseDgmRule(UTXMLREADER* reader, Oa12DgmRule* r, Oa12State* state) {
  if (!reader || !r || !state) return kFutNullArgument;
  const uint16_t failure =
      EachAttr(reader, [&](uint32_t id, const char16_t* value, uint32_t units) {
        switch (id) {
          case kAttrFact:
            r->fact = Scaled(value, units, 4);
            break;
          case kAttrMax:
            r->max = Scaled(value, units, 4);
            break;
          case kAttrFor:
            ReadAxis(value, &r->forAxis);
            break;
          case kAttrForName:
            Oa12DgmCopyName(r->forName, value, units);
            break;
          case kAttrPtType:
            r->ptType = Oa12DgmLookup(value, kOa12DgmPointTypes);
            break;
          case kAttrType:
            r->type = Oa12DgmLookup(value, kOa12DgmConstraintTypes);
            break;
          case kAttrVal:
            ReadVal(value, units, false, &r->flags, &r->val);
            break;
          default:
            break;
        }
      });
  if (failure) return failure;
  return Oa12ReadSkip(reader, state);
}

uint16_t Oa12ParseDgmShape(UTXMLREADER* reader, Oa12DgmShape* shape, Oa12State* state) {
  if (!reader || !shape || !state) return kFutNullArgument;
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* blip =
      Oa12ReadAttr(reader, kOa12GroupRelationships, "blip", &units, &failure);
  if (blip && units) ReadPicture(blip, shape, state);
  const char16_t* type = Oa12ReadAttr(reader, kOa12GroupDiagram, "type", nullptr, &failure);
  if (type) {
    shape->type = Oa12DgmLookup(type, PresetShapeTypeMap, kOa12PresetCount, 0);
    if (!shape->type && Oa12ReadTextIs(type, "conn")) shape->type = kOa12DgmShapeConn;
  }
  const char16_t* hide = Oa12ReadAttr(reader, kOa12GroupDiagram, "hideGeom", nullptr, &failure);
  if (hide) shape->hideGeom = Oa12ReadIsTrue(hide) ? 1 : 0;
  const char16_t* rot = Oa12ReadAttr(reader, kOa12GroupDiagram, "rot", &units, &failure);
  if (rot) shape->rot = Scaled(rot, units, 1);
  const char16_t* z = Oa12ReadAttr(reader, kOa12GroupDiagram, "zOrderOff", &units, &failure);
  if (z) shape->zOrderOff = O12wstrtol(z, units);
  if (failure) return failure;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagShape, [&](const O12TagRecord& tag, bool* handled) {
        *handled = Oa12DgmIs(tag, kOa12DgmTagAdjLst);
        return *handled ? Oa12ParseDgmAdjList(reader, &shape->adjusts, state) : uint16_t{0};
      });
}

uint16_t Oa12ParseDgmAdjList(UTXMLREADER* reader, Oa12List* adjusts, Oa12State* state) {
  if (!reader || !adjusts || !state) return kFutNullArgument;
  return Oa12DgmChildren(
      reader, state, kOa12DgmTagAdjLst, [&](const O12TagRecord& tag, bool* handled) {
        *handled = false;  // an adj is passed over after its attributes
        if (!Oa12DgmIs(tag, kOa12DgmTagAdj)) return uint16_t{0};
        uint16_t s = Oa12AddAdjust(adjusts);
        if (s) return s;
        Oa12Adjust* adjust = OA12_LIST_AT(adjusts, Oa12Adjust, adjusts->count - 1);
        uint32_t units = 0;
        const char16_t* idx = Oa12ReadAttr(reader, kOa12GroupDiagram, "idx", &units, &s);
        if (idx) {
          const uint32_t n = Oa12DgmUnsigned(idx, units);
          adjust->nameIndex = n >= 1 && n <= 8 ? n + 1 : 0;
        }
        const char16_t* val = Oa12ReadAttr(reader, kOa12GroupDiagram, "val", &units, &s);
        if (val) {
          // Whole numbers are kept; fractions become 100000ths.
          const double v = O12wstrtodbl(val, units);
          adjust->value = Oa12DgmSaturate(v == trunc(v) ? v : Oa12DgmDecimal(val, units, 5));
        }
        return s;
      });
}
