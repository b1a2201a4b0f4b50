// read_steps.h: the element-reading loop step and the attribute helpers that
// the paint, text and shape readers share (library-internal, hidden).
#ifndef ZAV_DRAWINGML_READ_STEPS_H
#define ZAV_DRAWINGML_READ_STEPS_H

#include <stdint.h>

#include "fut_types.h"
#include "o12tagrecord.h"
#include "oa12state.h"
#include "zavut_xml.h"

// What one loop step met.
enum { kOa12ReadStart = 0, kOa12ReadEnd = 1, kOa12ReadDone = 2 };

// One step of an element reader's loop over the element whose start tag
// made the state's tag stack top entryTop: text is passed over; a start tag
// is pushed (kOa12ReadStart); an end tag is popped (kOa12ReadEnd, or
// kOa12ReadDone when it closed the element itself). Any other reader answer,
// and a failing push or pop, is the status.
uint16_t Oa12ReadStep(UTXMLREADER* reader, Oa12State* state, int32_t entryTop, O12TagRecord* tag,
                      int* step);
// Skips the element just pushed, with everything inside it.
uint16_t Oa12ReadSkip(UTXMLREADER* reader, Oa12State* state);

// True when tag is the main DrawingML element id.
inline bool Oa12ReadIsMain(const O12TagRecord& tag, uint32_t id) {
  return tag.group == kOa12GroupMain && tag.id == id;
}
// An attribute's value of the current start tag, or NULL when absent;
// *units (may be NULL) its length without the NUL. Any other answer of the
// XML reader (a value it could not decode for want of memory) also reads as
// absent, and its status goes to *failure when failure is given and holds
// no earlier one.
// Inline: every attribute the readers ask for comes through here.
inline const char16_t* Oa12ReadAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                                    uint32_t* units, uint16_t* failure) {
  const char16_t* value = nullptr;
  uint32_t length = 0;
  const uint16_t s = FutStatusWord(UTXMLGetAttribute(reader, group, name, &value, &length));
  if (s != 0) {
    if (s != kFutNotFound && failure && !*failure) [[unlikely]]
      *failure = s;
    return nullptr;
  }
  if (!value) return nullptr;
  if (units) *units = length > 0 ? length - 1 : 0;
  return value;
}
// True for the out-of-memory statuses (the XML reader's, the element
// stack's and a record list's), which a reader that reads on past a bad
// child still answers.
bool Oa12ReadIsNoMemory(uint16_t status);
// Optional blanks and sign, then digits, read in 64 bits; digits beyond the
// 32-bit range keep the value at a bound far outside it, so nothing wraps.
// NULL and no digits read as 0.
int64_t Oa12ReadToInt(const char16_t* text);
// Equality of a NUL-terminated text (NULL reads as empty) with ASCII.
// Inline, with the two below: the readers test most values with these.
inline bool Oa12ReadTextIs(const char16_t* text, const char* ascii) {
  if (!text) return *ascii == 0;
  for (; *ascii; ++ascii, ++text) {
    if (*text != static_cast<unsigned char>(*ascii)) return false;
  }
  return *text == 0;
}
// The schema's boolean words: "1" and "true" read as true, "0" and "false"
// as false; Oa12ReadIsTrue and Oa12ReadIsFalse answer each.
inline bool Oa12ReadIsTrue(const char16_t* text) {
  return Oa12ReadTextIs(text, "1") || Oa12ReadTextIs(text, "true");
}
inline bool Oa12ReadIsFalse(const char16_t* text) {
  return Oa12ReadTextIs(text, "0") || Oa12ReadTextIs(text, "false");
}

// Oa12ReadAttr of an attribute in the main group, without its length.
inline const char16_t* Oa12ReadMainAttr(UTXMLREADER* reader, const char* name, uint16_t* failure) {
  return Oa12ReadAttr(reader, kOa12GroupMain, name, nullptr, failure);
}
// A main-group attribute read as Oa12ReadToInt does; false when absent.
inline bool Oa12ReadMainInt(UTXMLREADER* reader, const char* name, int64_t* value,
                            uint16_t* failure) {
  const char16_t* text = Oa12ReadMainAttr(reader, name, failure);
  if (!text) return false;
  *value = Oa12ReadToInt(text);
  return true;
}

#endif
