// shape_read_links.h: the operations of other DrawingML families that the
// shape readers and the shape output call (library-internal).
//
// Paint, text and paragraph operations come from their headers. The table
// and chart operations are referenced weakly: until those families are
// linked in, the address is null and the caller goes on without them (the
// element is skipped, the content is not sent); every call site checks it.
#ifndef ZAV_DRAWINGML_SHAPE_READ_LINKS_H
#define ZAV_DRAWINGML_SHAPE_READ_LINKS_H

#include <stdint.h>

#include "o12tagrecord.h"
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
// Charts: the record behind a chart frame, its elements inside graphic
// data, and its output.
FUT_EXPORT uint16_t Oa12NewChart(Oa12Shape* shape) __attribute__((weak));
FUT_EXPORT uint16_t Oa12ParseChartGraphicData(const O12TagRecord* tag, UTXMLREADER* reader,
                                              Oa12Shape* shape, Oa12State* state)
    __attribute__((weak));
FUT_EXPORT uint16_t Oa12BeginChartObject(Oa12Shape* shape, Oa12State* state,
                                         const HostFunctionTable* table) __attribute__((weak));
FUT_EXPORT uint16_t Oa12OutputChart(Oa12Shape* shape, Oa12State* state,
                                    const HostFunctionTable* table) __attribute__((weak));
FUT_EXPORT uint16_t Oa12OutputChartPlacement(Oa12Shape* shape, Oa12State* state,
                                             const HostFunctionTable* table) __attribute__((weak));
// Table output.
FUT_EXPORT void Oa12OutputTable(Oa12Table* record, Oa12State* state,
                                const HostFunctionTable* table) __attribute__((weak));
// Diagram output.
FUT_EXPORT void Oa12OutputDiagram(Oa12Diagram* diagram, Oa12State* state,
                                  const HostFunctionTable* table) __attribute__((weak));
}

#endif
