// shape_read_links.h: the operations of other DrawingML families that the
// shape readers and the shape output call (library-internal).
//
// Paint, text, paragraph, chart, table, diagram and VML lookup operations
// come from their headers. The VML reading calls are referenced weakly:
// until they are linked in, the address is null and the caller goes on
// without them (the drawing is not sent); every call site checks it.
#ifndef ZAV_DRAWINGML_SHAPE_READ_LINKS_H
#define ZAV_DRAWINGML_SHAPE_READ_LINKS_H

#include <stdint.h>

#include "o12tagrecord.h"
#include "oa12chart.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12textout.h"
#include "oa12textread.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12text.h"
#include "vml.h"
#include "zavut_xml.h"

// Reading a VML drawing out (the VML reading loop): referenced weakly until
// it is linked in; every call site checks the address.
extern "C" {
FUT_EXPORT uint16_t VMLFilePrepDrawing(VMLHandle* handle, int32_t shapeIndex, uint16_t mode)
    __attribute__((weak));
FUT_EXPORT uint16_t VMLFileReadDrawing(VMLHandle* handle, uint32_t shapeIndex, uint16_t cacheIndex,
                                       VMLElementCallback callback, void* context, uint32_t* done)
    __attribute__((weak));
// The reading position of a cached VML part's reader, so that a reading loop
// can tell a call that made no progress (optional; without it the loop
// relies on its cap alone).
FUT_EXPORT uint16_t VMLFileGetReadPosition(VMLHandle* handle, uint16_t cacheIndex,
                                           uint64_t* position) __attribute__((weak));
}

#endif
