// vml_shapes.h: the handlers of the shape-like VML elements (v:shape,
// v:shapetype, v:rect, v:roundrect, v:oval, v:line, v:polyline, v:arc,
// v:group) and of v:path and v:textbox, which the dispatcher calls for both
// their start and end tags.
#ifndef FUT_VML_SHAPES_H
#define FUT_VML_SHAPES_H

#include <cstdint>

#include "vml_internal.h"

// One start or end tag of those elements: 0, 18 when the attribute walk of
// a start tag ended abnormally, 13 when a frame cannot be pushed, or the
// status of the element's own reads.
uint16_t VMLShapeElement(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);

#endif
