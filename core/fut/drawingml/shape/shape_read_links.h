// shape_read_links.h: the operations of other DrawingML families that the
// shape readers and the shape output call (library-internal).
//
// Paint, text, paragraph and chart operations come from their headers. The
// table operations are referenced weakly: until that family is linked in,
// the address is null and the caller goes on without them (the element is
// skipped, the content is not sent); every call site checks it.
#ifndef ZAV_DRAWINGML_SHAPE_READ_LINKS_H
#define ZAV_DRAWINGML_SHAPE_READ_LINKS_H

#include <stdint.h>

#include "o12tagrecord.h"
#include "oa12chart.h"
#include "oa12paint.h"
#include "oa12textout.h"
#include "oa12textread.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12text.h"
#include "zavut_xml.h"

extern "C" {
// Tables: entered on tbl (pushed); zero-fills the record first.
FUT_EXPORT uint16_t Oa12ParseTBL(UTXMLREADER* reader, Oa12Table* table, Oa12State* state)
    __attribute__((weak));
// Table output.
FUT_EXPORT void Oa12OutputTable(Oa12Table* record, Oa12State* state,
                                const HostFunctionTable* table) __attribute__((weak));
// Diagram output.
FUT_EXPORT void Oa12OutputDiagram(Oa12Diagram* diagram, Oa12State* state,
                                  const HostFunctionTable* table) __attribute__((weak));
}

// VML drawings: the shape that a legacyDrawing names, and reading it out.
typedef struct VMLShapeEntry VMLShapeEntry;
typedef uint16_t (*VMLElementCallback)(uint32_t isText, O12TagRecord* tag, UTXMLREADER* reader,
                                       const char16_t* name, void* context);
extern "C" {
FUT_EXPORT uint16_t VMLFileGetDrawingInfo(VMLHandle* handle, uint32_t* shapeIndex,
                                          VMLShapeEntry** entry, uint16_t cacheIndex,
                                          const char16_t* id) __attribute__((weak));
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
