// layout_tables.h: the value tables of the layout-definition readers (rows
// sorted by name in byte order for UTXMLFindStringInMap) and the small
// conversions they share (library-internal).
#ifndef ZAV_DIAGRAMS_LAYOUT_TABLES_H
#define ZAV_DIAGRAMS_LAYOUT_TABLES_H

#include <stdint.h>

#include "oa12diagram.h"
#include "zavut_xml.h"

enum {
  kOa12DgmAlgorithmRows = 10,
  kOa12DgmParamRows = 55,
  kOa12DgmAxisRows = 13,
  kOa12DgmPointTypeRows = 10,
  kOa12DgmFunctionRows = 8,
  kOa12DgmFunctionArgRows = 10,
  kOa12DgmOperatorRows = 6,
  kOa12DgmHierBranchRows = 5,
  kOa12DgmConstraintTypeRows = 64
};

// Algorithm ids 1..10.
extern const UTXMLMAPENTRY kOa12DgmAlgorithms[kOa12DgmAlgorithmRows];
// Algorithm parameter ids 278..332 (their host attribute codes).
extern const UTXMLMAPENTRY kOa12DgmParams[kOa12DgmParamRows];
// Axis ids 0..12.
extern const UTXMLMAPENTRY kOa12DgmAxes[kOa12DgmAxisRows];
// Element-type ids 2..11.
extern const UTXMLMAPENTRY kOa12DgmPointTypes[kOa12DgmPointTypeRows];
// Function ids 1..8 of a condition.
extern const UTXMLMAPENTRY kOa12DgmFunctions[kOa12DgmFunctionRows];
// Function-argument ids 0..9.
extern const UTXMLMAPENTRY kOa12DgmFunctionArgs[kOa12DgmFunctionArgRows];
// Operator ids 1..6.
extern const UTXMLMAPENTRY kOa12DgmOperators[kOa12DgmOperatorRows];
// hierBranch values 0..4.
extern const UTXMLMAPENTRY kOa12DgmHierBranches[kOa12DgmHierBranchRows];
// Constraint type ids 0..63.
extern const UTXMLMAPENTRY kOa12DgmConstraintTypes[kOa12DgmConstraintTypeRows];

// Ids of the tables that the readers test.
enum {
  kOa12DgmAxisCh = 3,
  kOa12DgmAxisDes = 4,
  kOa12DgmAxisSelf = 12,
  kOa12DgmFuncCnt = 1,
  kOa12DgmFuncDepth = 2,
  kOa12DgmFuncMaxDepth = 3,
  kOa12DgmFuncPos = 4,
  kOa12DgmFuncVar = 8,
  kOa12DgmArgChMax = 4,
  kOa12DgmArgChPref = 5,
  kOa12DgmArgDir = 6,
  kOa12DgmArgHierBranch = 7,
  kOa12DgmHierBranchStd = 4
};

// The id of text in a table of rows, otherwise when it is absent (NULL) or
// not in the table.
uint32_t Oa12DgmLookup(const char16_t* text, const UTXMLMAPENTRY* table, uint32_t rows,
                       uint32_t otherwise);
template <uint32_t N>
uint32_t Oa12DgmLookup(const char16_t* text, const UTXMLMAPENTRY (&table)[N],
                       uint32_t otherwise = 0) {
  return Oa12DgmLookup(text, table, N, otherwise);
}

// O12wstrtodbl of the text times 10^scale, the power applied to the decimal
// digits themselves: "0.33" with scale 4 gives exactly 3300.
double Oa12DgmDecimal(const char16_t* text, uint32_t count, int32_t scale);

// A double from the file as a 32-bit integer: truncated toward zero,
// saturating at the 32-bit bounds; NaN gives 0.
int32_t Oa12DgmSaturate(double v);

// The unsigned decimal number at the start of units units of text (its
// digits up to the first other unit), saturating at UINT32_MAX.
uint32_t Oa12DgmUnsigned(const char16_t* text, uint32_t units);

// The child list of a layout-tree element that holds children (choose,
// else, forEach, if, layout node); NULL for the other kinds.
Oa12List* Oa12DgmChildList(const Oa12DgmLayoutChild* child);

#endif
