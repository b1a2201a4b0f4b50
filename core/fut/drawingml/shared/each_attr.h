// each_attr.h: one walk over the attributes of a start tag for the readers
// that read several of them (library-internal).
#ifndef ZAV_DRAWINGML_EACH_ATTR_H
#define ZAV_DRAWINGML_EACH_ATTR_H

#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "fut_types.h"
#include "zavut_xml.h"

// Hands each attribute of the current start tag in the given group that
// idOf(name) knows (a nonzero id below 32) to take(id, value, units), in
// document order, units being the value's length without its NUL; answers
// the XML reader's failure to decode one (0 when all were read). Only the
// first attribute of each id counts, as a lookup by name would find it; the
// walk stops once every id of all (a mask of 1 << id) was met. One walk
// instead of a lookup per name, which searches all the tag's attributes
// again; but the walk decodes the name of each attribute it meets, so it
// pays where the names asked for are many or mostly absent. The walk starts
// from the tag's first attribute, so nothing may have walked this tag's
// attributes before; nor may the reader match attributes of any namespace
// (kUTXMLOptionAnyNamespaceAttrs), under which a lookup ignores the group.
template <typename IdOf, typename Take>
uint16_t Oa12ReadEachAttr(UTXMLREADER* reader, uint32_t group, uint32_t all, IdOf idOf, Take take) {
  uint32_t seen = 0;
  uint32_t g = 0;
  uint32_t length = 0;
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
  uint16_t s = 0;
  while (seen != all &&
         (s = FutStatusWord(UTXMLGetNextAttribute(reader, &g, &name, &value, nullptr, &length))) == 0) {
    if (g != group || !name) continue;
    const uint32_t id = idOf(name);
    if (id == 0 || id >= 32 || (seen & (1u << id))) continue;
    seen |= 1u << id;
    if (value) take(id, value, length > 0 ? length - 1 : 0);
  }
  return s == kFutXmlTag ? 0 : s;
}

#endif
