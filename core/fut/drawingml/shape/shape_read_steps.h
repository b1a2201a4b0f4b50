// shape_read_steps.h: the reading-loop steps and attribute helpers that the
// shape, picture, hyperlink, style and graphic-data readers share
// (library-internal).
#ifndef ZAV_DRAWINGML_SHAPE_READ_STEPS_H
#define ZAV_DRAWINGML_SHAPE_READ_STEPS_H

#include <stddef.h>
#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "fut_base.h"
#include "o12tagrecord.h"
#include "oa12state.h"
#include "zavut_xml.h"

// The reading loop (Oa12ReadStep) over the element whose start tag is on top
// of the state's tag stack at construction: Next() reads past text, pushes a
// start tag (answering kStart) and pops an end tag (kEnd, or kDone when the
// element itself closed). A reader status other than a tag or text, and a
// failing push or pop, is kept in status() and answered as kFail.
class Oa12ShapeLoop {
 public:
  enum Step { kStart, kEnd, kDone, kFail };
  Oa12ShapeLoop(UTXMLREADER* reader, Oa12State* state)
      : reader_(reader), state_(state), entryTop_(state->tagStack.top), tag_{} {
    if (entryTop_ >= 0 && state->tagStack.entries) {
      ownGroup_ = state->tagStack.entries[entryTop_].group;
      ownId_ = state->tagStack.entries[entryTop_].id;
    } else {
      ownGroup_ = kOa12GroupMain;
      ownId_ = 0;
    }
  }
  Step Next() {
    int step = kOa12ReadStart;
    const uint16_t s = Oa12ReadStep(reader_, state_, entryTop_, &tag_, &step);
    if (s) [[unlikely]]
      return Fail(s);
    return step == kOa12ReadStart ? kStart : step == kOa12ReadEnd ? kEnd : kDone;
  }
  // Moves to the next child start tag, passing over end tags of inner
  // elements: true on a start tag; false when the element is done (status
  // 0) or the loop failed (status() tells).
  bool NextChild() {
    for (;;) {
      switch (Next()) {
        case kStart:
          return true;
        case kEnd:
          continue;
        case kDone:
        case kFail:
          return false;
      }
    }
  }
  // Skips the child just pushed; false (status kept) when the skip fails.
  bool Skip();
  // Records a status (ending the loop) and answers kFail.
  Step Fail(uint16_t status) {
    status_ = status;
    return kFail;
  }
  const O12TagRecord& tag() const { return tag_; }
  uint16_t status() const { return status_; }
  // The tag group of the element itself (its attributes without prefix are
  // in it); the main group when the stack was empty.
  uint32_t ownGroup() const { return ownGroup_; }
  uint32_t ownId() const { return ownId_; }
  bool IsMain(uint32_t id) const { return tag_.group == kOa12GroupMain && tag_.id == id; }

 private:
  UTXMLREADER* reader_;
  Oa12State* state_;
  int32_t entryTop_;
  uint32_t ownGroup_, ownId_;
  O12TagRecord tag_;
  uint16_t status_ = 0;
};

// True when group is one of the n groups.
inline bool Oa12GroupIn(uint32_t group, const uint32_t* groups, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (groups[i] == group) return true;
  return false;
}

// The value of an attribute of the current start tag, or NULL; *units (may
// be NULL) its length without the NUL. A value the XML reader could not
// decode for want of memory also reads as NULL, and its status goes to
// *failure unless that holds an earlier one; the element reader answers it.
inline const char16_t* Oa12ShapeAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                                     uint32_t* units, uint16_t* failure) {
  return Oa12ReadAttr(reader, group, name, units, failure);
}
// A decimal attribute (O12wstrtol over its units); false when absent (and
// when lost to memory, as for Oa12ShapeAttr). Inline: offsets, extents and
// path points come through here.
inline bool Oa12ShapeDec(UTXMLREADER* reader, uint32_t group, const char* name, int32_t* value,
                         uint16_t* failure) {
  uint32_t units = 0;
  const char16_t* text = Oa12ShapeAttr(reader, group, name, &units, failure);
  if (!text) return false;
  *value = O12wstrtol(text, units);
  return true;
}
// The next attribute of the current start tag (UTXMLGetNextAttribute):
// true for one; false when none is left, and also when the XML reader could
// not decode one for want of memory, whose status then goes to *failure.
bool Oa12ShapeNextAttr(UTXMLREADER* reader, uint32_t* group, const char16_t** name,
                       const char16_t** value, uint32_t* length, uint16_t* failure);
// A heap copy of units characters, with a NUL after them when nul is set
// (the block is always one unit longer than the text); NULL when out of
// memory.
char16_t* Oa12ShapeCopyText(const char16_t* text, uint32_t units);

#endif
