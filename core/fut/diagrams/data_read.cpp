// The data model of a diagram: points with their shape properties, style
// and text, connections, background, outline and the extension that names
// the drawing part.

#include <string.h>

#include "diagrams/dgm_part_reader.h"
#include "diagrams/layout_tables.h"
#include "drawingml/paint/fill_choice.h"
#include "drawingml/shape/shape_read_steps.h"
#include "drawingml/state/tagmaps.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "oa12textread.h"

namespace {

// Turns the XML of a diagram's data model into an Oa12Diagram. Oa12ParseDgmDataPart hands
// DataChild to the part reader, which calls it for the children of the root; DataChild sends each
// to the parser for its kind and skips the rest. Points and connections go through ReadList, which
// appends a zeroed entry and then reads into it, while background, outline and drawing
// relationship are single values marked present by a bit in diagram->flags. Within a point, the
// style found in prSet is held apart and merged after the children are read. Functions return 0 or
// a status word, and the first failure ends the read.
const UTXMLMAPENTRY kPointTypes[] = {
    {kOa12DgmPtAsst, "asst"},         {kOa12DgmPtDoc, "doc"},   {kOa12DgmPtNode, "node"},
    {kOa12DgmPtParTrans, "parTrans"}, {kOa12DgmPtPres, "pres"}, {kOa12DgmPtSibTrans, "sibTrans"},
};

// A connection without a type counts as parOf, and a type not listed here becomes
// kOa12DgmCxnOther; Oa12ParseDgmCxn applies both rules.
const UTXMLMAPENTRY kCxnTypes[] = {
    {kOa12DgmCxnParOf, "parOf"},
    {kOa12DgmCxnPresOf, "presOf"},
};

// prSet attributes: 1..13 the custom values (flag 1 << (id - 1)), then the
// presentation attributes.
enum {
  // These values must match the literal ids in kPrSetAttrs. Oa12ParseDgmPrSet also relies on 1 to
  // 13 being contiguous, because it computes both the flag bit and the value slot from the id.
  kPrCustAng = 1,
  kPrCustFlipHor = 2,
  kPrCustFlipVert = 3,
  kPrCustLast = 13,
  kPrPresAssocID = 14,
  kPrPresName = 15,
  kPrPresStyleCnt = 16,
  kPrPresStyleIdx = 17,
  kPrPresStyleLbl = 18
};
// The rows run in ascending order of name, and the ids are written as plain numbers, so a change
// to the enum above has to be repeated here by hand. Id 0 is kept free, since the lookup in
// Oa12ParseDgmPrSet uses it for an unknown name.
const UTXMLMAPENTRY kPrSetAttrs[] = {
    {1, "custAng"},
    {2, "custFlipHor"},
    {3, "custFlipVert"},
    {4, "custLinFactNeighborX"},
    {5, "custLinFactNeighborY"},
    {6, "custLinFactX"},
    {7, "custLinFactY"},
    {8, "custRadScaleInc"},
    {9, "custRadScaleRad"},
    {10, "custScaleX"},
    {11, "custScaleY"},
    {12, "custSzX"},
    {13, "custSzY"},
    {14, "presAssocID"},
    {15, "presName"},
    {16, "presStyleCnt"},
    {17, "presStyleIdx"},
    {18, "presStyleLbl"},
};

// Gives 0 to 15 for a hex digit of either case and -1 for any other unit, which ReadModelId takes
// as the sign that the text is no GUID.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads the attribute name of the current start tag as a model id: a braced
// GUID or a decimal number (one leading '-' allowed); anything else gives
// form none. An absent or empty value leaves the id as it was.
uint16_t ReadModelId(UTXMLREADER* reader, const char* name, Oa12DgmModelId* id) {
  // The id is built in a local and assigned at the end, so a failed attribute read leaves the
  // caller's id untouched, while a present but unusable value replaces it with form none.
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* v = Oa12ReadAttr(reader, kOa12GroupDiagram, name, &units, &failure);
  if (!v || units == 0) return failure;
  Oa12DgmModelId parsed{};
  // A braced GUID has 38 units: two braces, 32 hex digits and 4 dashes. A text of another length
  // or without both braces is tried as a decimal number instead.
  if (units == 38 && v[0] == u'{' && v[37] == u'}') {
    parsed.form = kOa12DgmIdGuid;
    unsigned nibble = 0;
    for (unsigned i = 1; i <= 36 && parsed.form; ++i) {
      // The dashes of the 8-4-4-4-12 grouping, counted with the opening brace at index 0: 8 digits
      // fill 1 to 8, so the first dash is at 9, then 14, 19 and 24.
      const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
      if (dash) {
        if (v[i] != u'-') parsed.form = kOa12DgmIdNone;
        continue;
      }
      const int d = HexDigit(v[i]);
      if (d < 0) {
        parsed.form = kOa12DgmIdNone;
        continue;
      }
      // Two digits make a byte, high half first, and dashes do not advance nibble. For "{1A..."
      // the 1 gives guid[0] = 0x10 and the A makes it 0x1A. The bytes therefore stand in the order
      // written, not in the memory layout of a Windows GUID structure.
      parsed.guid[nibble / 2] |= static_cast<uint8_t>(nibble % 2 ? d : d << 4);
      ++nibble;
    }
  } else {
    // At most 47 units are examined and kept; the field keeps its NUL.
    const uint32_t n = units < kOa12DgmNameUnits - 1 ? units : kOa12DgmNameUnits - 1;
    // The sign is skipped for the digit check but kept in the copied text. A lone "-" has n = 1
    // and first = 1, so it holds no digits and gives form none.
    const uint32_t first = v[0] == u'-' ? 1 : 0;
    bool digits = n > first;
    for (uint32_t i = first; i < n && digits; ++i) digits = v[i] >= u'0' && v[i] <= u'9';
    if (digits) {
      parsed.form = kOa12DgmIdDecimal;
      memcpy(parsed.digits, v, n * sizeof(char16_t));
    }
  }
  // A GUID that fails midway has already filled some bytes. Clearing them makes all ids of form
  // none identical.
  if (!parsed.form) memset(&parsed, 0, sizeof parsed);
  *id = parsed;
  return 0;
}

// The style a prSet gave, applied once spPr is read: it fills only what
// spPr left unset, as a shape's style reference does after its properties.
void ApplyStyle(Oa12Shape* shape, Oa12Shape* style) {
  // A group fill counts as a fill of the shape's own, so it too keeps the style's fill out.
  if ((style->flags & kOa12ShapeFill) && !(shape->flags & (kOa12ShapeFill | kOa12ShapeGroupFill))) {
    Oa12DestroyFill(&shape->fill);
    shape->fill = style->fill;
    // The fill has moved to the shape by plain struct copy. Zeroing the source leaves one owner;
    // otherwise the Oa12DestroyShape call on the style in Oa12ParseDgmPoint would release what the
    // shape now holds. The line and the line's fill below are moved the same way.
    memset(&style->fill, 0, sizeof style->fill);
    shape->flags |= kOa12ShapeFill;
  }
  if (style->flags & kOa12ShapeLine) {
    // With no line of its own the shape takes the style's line whole. Otherwise the two are
    // merged: a missing line fill is moved over first, then Oa12InheritLine deals with the
    // remaining properties.
    if (!(shape->flags & kOa12ShapeLine)) {
      Oa12DestroyLine(&shape->line);
      shape->line = style->line;
      memset(&style->line, 0, sizeof style->line);
    } else {
      if (!(shape->line.present & kOa12LineFill) && (style->line.present & kOa12LineFill)) {
        Oa12DestroyFill(&shape->line.fill);
        shape->line.fill = style->line.fill;
        memset(&style->line.fill, 0, sizeof style->line.fill);
        shape->line.present |= kOa12LineFill;
      }
      Oa12InheritLine(&shape->line, &style->line);
    }
    shape->flags |= kOa12ShapeLine;
  }
  if ((style->flags & kOa12ShapeFontRef) && !(shape->flags & kOa12ShapeFontRef)) {
    shape->fontRef = style->fontRef;
    shape->flags |= kOa12ShapeFontRef;
  }
}

// whole: the outline of the diagram from its ln.
uint16_t ReadWhole(UTXMLREADER* reader, Oa12Diagram* diagram, Oa12State* state) {
  // An element other than the main group's ln is reported as not handled, which leaves it to
  // Oa12DgmChildren.
  return Oa12DgmChildren(reader, state, kOa12DgmTagWhole,
                         [&](const O12TagRecord& tag, bool* handled) {
                           *handled = tag.group == kOa12GroupMain && tag.id == kOa12TagLn;
                           if (!*handled) return uint16_t{0};
                           // A repeated outline replaces the one read before.
                           Oa12DestroyLine(&diagram->outline);
                           memset(&diagram->outline, 0, sizeof diagram->outline);
                           // The flag is cleared before parsing and set again on success alone, so
                           // a failed parse does not leave the diagram claiming an outline.
                           diagram->flags &= ~kOa12DgmOutline;
                           const uint16_t s = Oa12ParseLine(reader, &diagram->outline, state);
                           if (!s) diagram->flags |= kOa12DgmOutline;
                           return s;
                         });
}

// A list element (ptLst, cxnLst): each entry element appends a zero-filled
// entry, at most max, and reads it.
template <typename Entry>
uint16_t ReadList(UTXMLREADER* reader, Oa12State* state, uint32_t listId, uint32_t entryId,
                  Oa12List* list, int32_t max, uint16_t (*read)(UTXMLREADER*, Entry*, Oa12State*)) {
  return Oa12DgmChildren(reader, state, listId, [&](const O12TagRecord& tag, bool* handled) {
    *handled = Oa12DgmIs(tag, entryId);
    if (!*handled) return uint16_t{0};
    void* entry = nullptr;
    // The entry is counted in the list before it is read, so a failed read leaves it there partly
    // filled. Its address holds only until the next append, which may move the block; reading it
    // to the end before the next one is appended keeps that in order.
    const uint16_t s = Oa12DgmAppend(list, sizeof(Entry), max, &entry);
    return s ? s : read(reader, static_cast<Entry*>(entry), state);
  });
}

// The child callback of the data part. The order of the children does not matter, as each has its
// own place in the diagram, and a second ptLst or cxnLst adds to the entries already read instead
// of replacing them.
uint16_t DataChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context, Oa12State* state) {
  auto* diagram = static_cast<Oa12Diagram*>(context);
  if (tag.group == kOa12GroupDiagram) {
    switch (tag.id) {
      case kOa12DgmTagPtLst:
        return Oa12ParseDgmPointList(reader, &diagram->points, state);
      case kOa12DgmTagCxnLst:
        return Oa12ParseDgmCxnList(reader, &diagram->connections, state);
      case kOa12DgmTagBg: {
        // A repeated background replaces the one read before.
        Oa12DestroyFill(&diagram->background);
        memset(&diagram->background, 0, sizeof diagram->background);
        // As with the outline, the bit is dropped first and returns only when the new background
        // was read without failure.
        diagram->flags &= ~kOa12DgmBackground;
        const uint16_t s = Oa12ParseDgmBackground(reader, &diagram->background, state);
        if (!s) diagram->flags |= kOa12DgmBackground;
        return s;
      }
      case kOa12DgmTagWhole:
        return ReadWhole(reader, diagram, state);
      case kOa12DgmTagExtLst:
        return Oa12ParseDgmDataExt(reader, diagram, state);
      default:
        break;
    }
  }
  // Reached by elements of other groups and by diagram elements without a case above. They are
  // passed over without failing the part.
  return Oa12ReadSkip(reader, state);
}

}  // namespace

uint16_t Oa12ParseDgmDataPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                              Oa12State* state) {
  // Checked here because Oa12DgmReadPart does not look at its context argument; it tests reader,
  // part and state itself.
  if (!diagram) return kFutNullArgument;
  // The 0 means that no diagram-drawing element is accepted as root, and the null that the root's
  // attributes are not read.
  const Oa12DgmPartPlan plan = {kOa12DgmMapMain2006_3 | kOa12DgmMapDrawing, kOa12DgmTagDataModel, 0,
                                nullptr, DataChild};
  return Oa12DgmReadPart(reader, part, state, plan, diagram);
}

uint16_t Oa12ParseDgmPointList(UTXMLREADER* reader, Oa12List* points, Oa12State* state) {
  if (!reader || !points || !state) return kFutNullArgument;
  return ReadList<Oa12DgmPoint>(reader, state, kOa12DgmTagPtLst, kOa12DgmTagPt, points,
                                kOa12DgmMaxPoints, Oa12ParseDgmPoint);
}

// Expects a zero-filled point, as ReadList supplies, and sets just the fields whose default is not
// zero.
uint16_t Oa12ParseDgmPoint(UTXMLREADER* reader, Oa12DgmPoint* point, Oa12State* state) {
  if (!reader || !point || !state) return kFutNullArgument;
  // Names this point's shape as the current one while its children are read. It is reset at the
  // end because the point lives in a list block that the next append may move.
  state->currentShape = &point->shape;
  point->id = state->objectCounter++;
  point->type = kOa12DgmPtNode;
  // Here and below -1 marks "not set", because 0 could be a real index, count or order number.
  point->order = point->parent = point->parTrans = point->sibTrans = -1;
  point->colorLabel = point->styleLabel = -1;
  point->presAssoc = point->presStyleCnt = point->presStyleIdx = -1;
  uint16_t status = ReadModelId(reader, "modelId", &point->modelId);
  const char16_t* type = Oa12ReadAttr(reader, kOa12GroupDiagram, "type", nullptr, &status);
  // This has to come before the children: Oa12ParseDgmPrSet looks at point->type to decide whether
  // the presentation attributes are read. An absent type leaves node, an unlisted one gives
  // kOa12DgmPtOther.
  if (type) point->type = Oa12DgmLookup(type, kPointTypes, kOa12DgmPtOther);

  // Collects the style from prSet apart from the point's own shape, so that spPr takes precedence
  // wherever it stands among the children. It must start zeroed, since ApplyStyle tests its flags
  // and Oa12DestroyShape runs on it even when no style was read.
  Oa12Shape style;
  memset(&style, 0, sizeof style);
  if (!status) {
    status =
        Oa12DgmChildren(reader, state, kOa12DgmTagPt, [&](const O12TagRecord& tag, bool* handled) {
          *handled = tag.group == kOa12GroupDiagram;
          // A tag of another group is turned into 0 and falls to the default, so an equal id from
          // that group is not mistaken for prSet, spPr or t.
          switch (*handled ? tag.id : 0) {
            case kOa12DgmTagPrSet:
              return Oa12ParseDgmPrSet(reader, point, &style, state);
            case kOa12DgmTagSpPr:
              return Oa12ParseSPPR(reader, &point->shape, state);
            case kOa12DgmTagT:
              return Oa12ParseTXBODY(reader, &point->shape.textBody, 0, state);
            default:
              *handled = false;
              return uint16_t{0};
          }
        });
  }
  // Merging and destroying also run after a failure, so whatever the style still owns is released
  // on this path too.
  ApplyStyle(&point->shape, &style);
  Oa12DestroyShape(&style);
  state->currentShape = nullptr;
  return status;
}

uint16_t Oa12ParseDgmPrSet(UTXMLREADER* reader, Oa12DgmPoint* point, Oa12Shape* style,
                           Oa12State* state) {
  if (!reader || !point || !style || !state) return kFutNullArgument;
  uint16_t failure = 0;
  // For a point of another type the attributes are ignored, but a style child is still read below.
  if (point->type == kOa12DgmPtPres) {
    uint32_t group = 0, length = 0;
    const char16_t *name = nullptr, *value = nullptr;
    while (Oa12ShapeNextAttr(reader, &group, &name, &value, &length, &failure)) {
      if (group != kOa12GroupDiagram || !value) continue;
      // The reported length includes the terminating NUL; a length of 5 means 4 units of text. A
      // length of 0 is kept from wrapping around.
      const uint32_t units = length ? length - 1 : 0;
      const uint32_t id = Oa12DgmLookup(name, kPrSetAttrs, 0);
      if (id >= kPrCustAng && id <= kPrCustLast) {
        // Notes which custom attributes were present. custScaleX, for example, has id 10 and sets
        // bit 9, 0x200.
        point->custom.flags |= 1u << (id - 1);
        // The two flips have a flag but no value slot, so the slots close up around them: custAng
        // goes to values[0], id 4 to values[1], and so on up to id 13 in values[10].
        if (id == kPrCustAng)
          point->custom.values[0] = O12wstrtol(value, units);
        else if (id > kPrCustFlipVert)
          point->custom.values[id - 3] = O12wstrtol(value, units);
      } else if (id == kPrPresName) {
        Oa12DgmCopyName(point->presName, value, units);
      } else if (id == kPrPresStyleLbl) {
        Oa12DgmCopyName(point->presStyleLbl, value, units);
      } else if (id == kPrPresStyleCnt) {
        point->presStyleCnt = O12wstrtol(value, units);
      } else if (id == kPrPresStyleIdx) {
        point->presStyleIdx = O12wstrtol(value, units);
      }
    }
    if (failure) return failure;
    // The association is a model id like the point's own.
    failure = ReadModelId(reader, "presAssocID", &point->presAssocId);
    if (failure) return failure;
  }
  // Reads the style child into the caller's separate shape and leaves other children to
  // Oa12DgmChildren.
  return Oa12DgmChildren(reader, state, kOa12DgmTagPrSet,
                         [&](const O12TagRecord& tag, bool* handled) {
                           *handled = Oa12DgmIs(tag, kOa12DgmTagStyle);
                           return *handled ? Oa12ParseSTYLE(reader, style, state) : uint16_t{0};
                         });
}

uint16_t Oa12ParseDgmCxnList(UTXMLREADER* reader, Oa12List* connections, Oa12State* state) {
  if (!reader || !connections || !state) return kFutNullArgument;
  return ReadList<Oa12DgmCxn>(reader, state, kOa12DgmTagCxnLst, kOa12DgmTagCxn, connections,
                              kOa12DgmMaxConnections, Oa12ParseDgmCxn);
}

// Reads the attributes of a connection and no children. Expects a zero-filled entry, so an id
// whose attribute is absent keeps form none.
uint16_t Oa12ParseDgmCxn(UTXMLREADER* reader, Oa12DgmCxn* cxn, Oa12State* state) {
  if (!reader || !cxn || !state) return kFutNullArgument;
  cxn->type = kOa12DgmCxnParOf;
  cxn->srcOrd = cxn->destOrd = -1;
  uint16_t failure = 0;
  const char16_t* type = Oa12ReadAttr(reader, kOa12GroupDiagram, "type", nullptr, &failure);
  if (type) cxn->type = Oa12DgmLookup(type, kCxnTypes, kOa12DgmCxnOther);
  struct IdAttr {
    const char* name;
    Oa12DgmModelId* id;
  };
  const IdAttr ids[] = {{"srcId", &cxn->srcId},
                        {"destId", &cxn->destId},
                        {"parTransId", &cxn->parTransId},
                        {"sibTransId", &cxn->sibTransId}};
  for (const IdAttr& a : ids) {
    const uint16_t s = ReadModelId(reader, a.name, a.id);
    // The remaining ids are still read after a failure, but the first status is the one reported.
    if (s && !failure) failure = s;
  }
  struct OrdAttr {
    const char* name;
    int32_t* value;
  };
  const OrdAttr ords[] = {{"srcOrd", &cxn->srcOrd}, {"destOrd", &cxn->destOrd}};
  for (const OrdAttr& a : ords) {
    const char16_t* text = Oa12ReadAttr(reader, kOa12GroupDiagram, a.name, nullptr, &failure);
    uint32_t value = 0;
    // Text that UTXMLGetDecDWord refuses leaves the order at -1 and does not count as a failure.
    if (text && UTXMLGetDecDWord(text, &value, nullptr) == 0)
      *a.value = static_cast<int32_t>(value);
  }
  if (failure) return failure;
  // Passes over the rest of the element so that the list continues at the next connection.
  return Oa12ReadSkip(reader, state);
}

// Looks for the dataModelExt element inside an ext with the drawing uri and keeps its relId. One
// loop covers all levels: continue after a start tag goes into that element, while Skip passes
// over it with its content.
uint16_t Oa12ParseDgmDataExt(UTXMLREADER* reader, Oa12Diagram* diagram, Oa12State* state) {
  if (!reader || !diagram || !state) return kFutNullArgument;
  Oa12ShapeLoop loop(reader, state);
  // The stack depth of the ext whose uri names the drawing extension while
  // the loop is inside it, else -1.
  int32_t recognised = -1;
  for (;;) {
    const Oa12ShapeLoop::Step step = loop.Next();
    if (step == Oa12ShapeLoop::kFail) return loop.status();
    if (step == Oa12ShapeLoop::kDone) return 0;
    if (step == Oa12ShapeLoop::kEnd) {
      // Once the stack is lower than the recognised ext, that ext has ended. With the ext at depth
      // 5, the ends of its children leave the top at 5 or more; its own end brings it to 4 and
      // recognition stops.
      if (recognised > state->tagStack.top) recognised = -1;
      continue;
    }
    const O12TagRecord& tag = loop.tag();
    // The loop starts inside an extLst, so another one nested in it is refused.
    if (Oa12DgmIs(tag, kOa12DgmTagExtLst)) return kFutMalformed;
    if (loop.IsMain(kOa12TagExt)) {
      uint16_t failure = 0;
      const char16_t* uri = Oa12ReadAttr(reader, kOa12GroupMain, "uri", nullptr, &failure);
      if (failure) return failure;
      if (!uri) continue;  // its children are read by this loop
      if (Oa12ReadTextIs(uri, kOa12UriDiagramDrawing)) {
        // A matching ext nested in another keeps the outer depth, so the end of the inner one does
        // not stop recognition early. An ext with a different uri falls through to Skip.
        if (recognised < 0) recognised = state->tagStack.top;
        continue;
      }
    } else if (tag.group == kOa12GroupDiagramDrawing && tag.id == kOa12DspTagDataModelExt &&
               recognised >= 0 && !(diagram->flags & kOa12DgmDrawing)) {
      // The first relId taken wins: once kOa12DgmDrawing is set, later dataModelExt elements are
      // skipped.
      uint32_t group = 0, length = 0;
      const char16_t *name = nullptr, *value = nullptr;
      uint16_t failure = 0;
      while (Oa12ShapeNextAttr(reader, &group, &name, &value, &length, &failure)) {
        if (!Oa12ReadTextIs(name, "relId") || !value) continue;
        // Length counts the NUL here as well. A value too long for the field is passed over and
        // not cut, since a shortened relationship id would name something else.
        if (length < 1 || length > kOa12DgmNameUnits - 1) continue;
        memset(diagram->drawingRelId, 0, sizeof diagram->drawingRelId);
        // Copies the text without its NUL; the cleared field supplies the terminator. A length of
        // 8 copies 7 units.
        memcpy(diagram->drawingRelId, value, (length - 1) * sizeof(char16_t));
        diagram->flags |= kOa12DgmDrawing;
        break;
      }
      if (failure) return failure;
    }
    if (!loop.Skip()) return loop.status();
  }
}

uint16_t Oa12ParseDgmBackground(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) return kFutNullArgument;
  // Sets the result for a bg without any fill child; a fill met below replaces it.
  Oa12ParseNOFILL(fill);
  return Oa12DgmChildren(reader, state, kOa12DgmTagBg, [&](const O12TagRecord& tag, bool* handled) {
    // noFill is taken and the element itself passed over.
    int met = 0;
    const uint16_t s =
        Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills | kOa12TakeNoFill, fill, state, &met);
    *handled = met == kOa12FillConsumed;
    return s;
  });
}
