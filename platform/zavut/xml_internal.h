// xml_internal.h: what the reader's own tests reach beyond the public
// interface: the namespace URIs of the current element and attributes, as
// UTF-8 bytes of the part (before entity decoding).
#ifndef ZAVUT_XML_INTERNAL_H
#define ZAVUT_XML_INTERNAL_H

#include <stdint.h>

#include "zavut_xml.h"

namespace zavxml {

// The namespace URI of the current element: false when it has none. The
// text is the declaration's value as written (references not decoded).
bool ElementNamespace(UTXMLREADER* reader, const char** uri, uint32_t* length);
// The namespace URI of the attribute that UTXMLGetNextAttribute delivered
// last: false when it has none (an unprefixed attribute has none).
bool AttributeNamespace(UTXMLREADER* reader, const char** uri, uint32_t* length);
// Bytes the reader holds on the heap now (the part and its tables).
uint64_t HeapBytes(UTXMLREADER* reader);

}  // namespace zavxml

#endif
