// text_attrs.h: one walk over the attributes of a start tag for the text
// readers that read several of them (library-internal).
#ifndef ZAV_DRAWINGML_TEXT_ATTRS_H
#define ZAV_DRAWINGML_TEXT_ATTRS_H

#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "fut_types.h"
#include "oa12tags.h"
#include "zavut_xml.h"

// Hands each main-group attribute of the current start tag that idOf(name)
// knows (a nonzero id below 32) to take(id, value), in document order, and
// answers the XML reader's failure to decode one (0 when all were read).
// Only the first attribute of each id counts, as a lookup by name would find
// it. One walk instead of a lookup per name: most tags carry none or few of
// the names asked for, and each lookup would search them all again. The
// walk starts from the tag's first attribute, so nothing may have walked
// this tag's attributes before.
template <typename IdOf, typename Take>
uint16_t Oa12TextEachAttr(UTXMLREADER* reader, IdOf idOf, Take take) {
  uint32_t seen = 0;
  uint32_t group = 0;
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
  uint16_t s = 0;
  while ((s = FutStatusWord(UTXMLGetNextAttribute(reader, &group, &name, &value, nullptr, nullptr))) == 0) {
    if (group != kOa12GroupMain || !name) continue;
    const uint32_t id = idOf(name);
    if (id == 0 || id >= 32 || (seen & (1u << id))) continue;
    seen |= 1u << id;
    if (value) take(id, value);
  }
  return s == kFutXmlTag ? 0 : s;
}

#endif
