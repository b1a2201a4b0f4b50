// dgm_part_reader.h: the frame that every diagram part reader runs in, the
// diagram-drawing tag map and the small helpers the diagram readers share
// (library-internal).
#ifndef ZAV_DIAGRAMS_DGM_PART_READER_H
#define ZAV_DIAGRAMS_DGM_PART_READER_H

#include <stddef.h>
#include <stdint.h>

#include "drawingml/shape/shape_read_steps.h"
#include "o12tagrecord.h"
#include "oa12diagram.h"
#include "oa12state.h"
#include "zavut_xml.h"

// Tag ids of the diagram-drawing vocabulary (group kOa12GroupDiagramDrawing),
// by position in its map; the names it shares with DrawingML carry their
// main-map ids.
enum Oa12DspTag : uint32_t {
  kOa12DspTagBg = 1,
  kOa12DspTagBgPr = 2,
  kOa12DspTagBgRef = 3,
  kOa12DspTagCNvGraphicFramePr = 5,
  kOa12DspTagCNvGrpSpPr = 6,
  kOa12DspTagCxnsp = 9,
  kOa12DspTagDataModelExt = 10,
  kOa12DspTagDrawing = 11,
  kOa12DspTagGraphicFrame = 12,
  kOa12DspTagGrpSp = 13,
  kOa12DspTagGrpSpPr = 14,
  kOa12DspTagNvGraphicFramePr = 15,
  kOa12DspTagNvGrpSpPr = 16,
  kOa12DspTagNvPicPr = 17,
  kOa12DspTagNvPr = 18,
  kOa12DspTagPic = 20,
  kOa12DspTagSp = 21,
  kOa12DspTagSpTree = 23,
  kOa12DspTagTxXfrm = 0x100C8
};

enum { kOa12DspTagRows = 26 };
extern const UTXMLMAPENTRY kOa12DspTagMap[kOa12DspTagRows];

// Vocabularies a part reader registers beyond the DrawingML main, diagram
// and relationships namespaces.
enum : uint32_t {
  kOa12DgmMapMain2006_3 = 0x1,  // the pre-standard DrawingML main form
  kOa12DgmMapDrawing = 0x2      // the diagram-drawing vocabulary
};

// What one part reader reads: the root element and a reader of each of its
// children.
struct Oa12DgmPartPlan {
  uint32_t maps;       // kOa12DgmMap* bits
  uint32_t rootId;     // the root's id in the diagram group
  uint32_t rootDspId;  // its id in the diagram-drawing group, 0 when none
  // The root's attributes, the reader standing on its start tag (pushed);
  // NULL when none are read.
  uint16_t (*root)(UTXMLREADER* reader, void* context, Oa12State* state);
  // One child of the root, its start tag pushed: the reader consumes the
  // child up to and including its end tag (Oa12ReadSkip for what it does not
  // handle). A non-zero answer ends the part with it.
  uint16_t (*child)(UTXMLREADER* reader, const O12TagRecord& tag, void* context, Oa12State* state);
};

// Reads an opened part from before its root: the part becomes the state's
// package part, an XML reader is started in reader (zero-filled by the
// caller) with the vocabularies of plan registered, and the root's children
// go to plan.child. 0 when the root's end tag was met; 9 for the root nested
// in itself; 0xFF9B for a part without the root; the first failing status of
// the set-up, the tag stack or a child otherwise. On every way out the
// reader is freed, the state's package part put back and its tag stack cut
// back to the depth it had on entry.
uint16_t Oa12DgmReadPart(UTXMLREADER* reader, PKGFile* part, Oa12State* state,
                         const Oa12DgmPartPlan& plan, void* context);

// The child reader of a part whose children are all passed over.
uint16_t Oa12DgmSkipChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context,
                          Oa12State* state);

// Reads the children of the element whose start tag is on top of the
// state's tag stack, up to and including its end tag: a diagram element
// ownId inside it (the element nested in itself) is malformed; every other
// child goes to read(tag, &handled), which reads it and sets handled, or
// leaves it to be passed over. The first failing status ends the reading.
// Oa12DgmChildrenIn takes the element's tag group (the diagram-drawing
// elements nest in theirs).
template <typename Read>
uint16_t Oa12DgmChildrenIn(UTXMLREADER* reader, Oa12State* state, uint32_t ownGroup,
                           uint32_t ownId, Read read) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.group == ownGroup && tag.id == ownId) return kFutMalformed;
    bool handled = false;
    const uint16_t s = read(tag, &handled);
    if (s) return s;
    if (!handled && !loop.Skip()) return loop.status();
  }
  return loop.status();
}

template <typename Read>
uint16_t Oa12DgmChildren(UTXMLREADER* reader, Oa12State* state, uint32_t ownId, Read read) {
  return Oa12DgmChildrenIn(reader, state, kOa12GroupDiagram, ownId, read);
}

// A DrawingML fill element (solidFill, gradFill, pattFill, blipFill) read
// into fill, *handled set; any other element leaves *handled clear.
uint16_t Oa12DgmReadFill(UTXMLREADER* reader, const O12TagRecord& tag, Oa12Fill* fill,
                         Oa12State* state, bool* handled);

// True for the diagram element id.
inline bool Oa12DgmIs(const O12TagRecord& tag, uint32_t id) {
  return tag.group == kOa12GroupDiagram && tag.id == id;
}

// Copies a value into a 48-unit name field: at most 48 units, the rest of
// the field zero (no terminator when the value fills it).
void Oa12DgmCopyName(char16_t* field, const char16_t* value, uint32_t units);

// Appends a zero-filled entry to an array that grows geometrically (its
// capacity is implied by its count: kOa12DgmGrowMin while the count is not
// above it, else the smallest power of two not below the count, of four times
// kOa12DgmGrowMin for entries of kOa12DgmGrowLarge bytes or more; only these
// functions append). 30 when max entries are there already or the heap
// refuses; block and count are then as they were.
enum { kOa12DgmGrowMin = 8, kOa12DgmGrowLarge = 1024 };
uint16_t Oa12DgmGrow(void** block, int32_t* count, size_t entrySize, int32_t max, void** entry);
// The same for an Oa12List (its items follow its block).
uint16_t Oa12DgmAppend(Oa12List* list, size_t entrySize, int32_t max, void** entry);

#endif
