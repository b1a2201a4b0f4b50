// The attribute helpers of the paint readers, over the shared reading steps.

#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"
#include "oa12tags.h"

const char16_t* Oa12PaintAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                              uint16_t* failure) {
  return Oa12ReadAttr(reader, group, name, nullptr, failure);
}

// Returns false and leaves *value alone when no text comes back, so a default preset by the caller
// stands. Absence and a failed decode look the same in the result; the caller has to look at
// failure to tell them apart.
bool Oa12PaintInt(UTXMLREADER* reader, uint32_t group, const char* name, int32_t* value,
                  uint16_t* failure) {
  const char16_t* text = Oa12PaintAttr(reader, group, name, failure);
  if (!text) return false;
  const int64_t v = Oa12ReadToInt(text);
  *value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  return true;
}

// The id is compared only inside the main group, so an element of another namespace with an equal
// id is not taken for a colour.
bool Oa12PaintIsColor(const O12TagRecord* tag) {
  if (tag->group != kOa12GroupMain) return false;
  switch (tag->id) {
    case kOa12TagSrgbClr:
    case kOa12TagScrgbClr:
    case kOa12TagHslClr:
    case kOa12TagSchemeClr:
    case kOa12TagPrstClr:
    case kOa12TagSysClr:
      return true;
    default:
      return false;
  }
}
