// shape_read_links.h: the operations of other DrawingML families that the
// shape readers and the shape output call (library-internal).
//
// Each is referenced weakly: until its family is linked in, the address is
// null and the caller goes on without it (the element is skipped, the
// content is not sent). Every call site checks the address first.
#ifndef ZAV_DRAWINGML_SHAPE_READ_LINKS_H
#define ZAV_DRAWINGML_SHAPE_READ_LINKS_H

#include <stdint.h>

#include "o12tagrecord.h"
#include "oa12paint.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12text.h"
#include "zavut_xml.h"

// Fills, lines and style references (declared in oa12paint.h).
#pragma weak Oa12ParseSOLIDFILL
#pragma weak Oa12ParseGRADFILL
#pragma weak Oa12ParsePATTFILL
#pragma weak Oa12ParseBLIPFILL
#pragma weak Oa12ParseNOFILL
#pragma weak Oa12ParseLine
#pragma weak Oa12CopyFill
#pragma weak Oa12CopyLine
#pragma weak Oa12ParseFILLREF
#pragma weak Oa12ParseLNREF

extern "C" {
// Paragraph and character properties.
FUT_EXPORT void Oa12InheritParaProps(Oa12ParaFormat* child, const Oa12ParaFormat* parent)
    __attribute__((weak));
FUT_EXPORT void Oa12InheritCharProps(Oa12CharProps* child, const Oa12CharProps* parent)
    __attribute__((weak));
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
// Text output: the shape's text body.
FUT_EXPORT void Oa12OutputTextBody(Oa12Shape* shape, Oa12State* state,
                                   const HostFunctionTable* table) __attribute__((weak));
// Table output.
FUT_EXPORT void Oa12OutputTable(Oa12Table* record, Oa12State* state,
                                const HostFunctionTable* table) __attribute__((weak));
}

#endif
