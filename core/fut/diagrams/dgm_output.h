// dgm_output.h: the host codes of a diagram's semantic output and the small
// steps its writers share (library-internal).
#ifndef ZAV_DIAGRAMS_DGM_OUTPUT_H
#define ZAV_DIAGRAMS_DGM_OUTPUT_H

#include <stdint.h>

#include "host.h"
#include "oa12diagram.h"

// Objects of the semantic output (the low 16 bits give the size of the data
// passed with the begin call).
enum : uint32_t {
  kDgmObjDiagram = 0x202C0010,
  kDgmObjHeader = 0x002D0018,
  kDgmObjPoint = 0x002E0014,
  kDgmObjColorLabel = 0x00300000,
  kDgmObjStyleLabel = 0x00310000,
  kDgmObjFillColors = 0x00320008,
  kDgmObjLineColors = 0x00330008,
  kDgmObjBullet = 0x00340000,
  kDgmObjLayoutNode = 0x0035001C,
  kDgmObjAlg = 0x00360004,
  kDgmObjChoose = 0x00370000,
  kDgmObjIf = 0x00380000,
  kDgmObjElse = 0x00390000,
  kDgmObjForEach = 0x003A0000,
  kDgmObjConstraint = 0x003B0000,
  kDgmObjRule = 0x003C0000,
  kDgmObjPresOf = 0x003D0000,
  kDgmObjShape = 0x003E0000,
  kDgmObjTextStyle = 0xA008001C
};

// Graphics attributes (always 4 bytes, except the 48-byte custom block).
enum : uint32_t {
  kDgmAttrName = 333,
  kDgmAttrMoveWith = 334,
  kDgmAttrAxis = 335,  // 335..340: the six value lists in Oa12DgmValueLists order
  kDgmAttrPtType = 336,
  kDgmAttrArg = 341,
  kDgmAttrFunc = 342,
  kDgmAttrOp = 343,
  kDgmAttrVal = 344,
  kDgmAttrFor = 345,
  kDgmAttrForName = 346,
  kDgmAttrRefFor = 347,
  kDgmAttrRefForName = 348,
  kDgmAttrRefPtType = 349,
  kDgmAttrRefType = 350,
  kDgmAttrType = 351,
  kDgmAttrFact = 352,
  kDgmAttrMax = 353,
  kDgmAttrPicture = 354,
  kDgmAttrRot = 355,
  kDgmAttrZOrderOff = 356,
  kDgmAttrHideGeom = 357,
  kDgmAttrColorLabel = 358,
  kDgmAttrStyleLabel = 359,
  kDgmAttrPresAssoc = 360,
  kDgmAttrPresName = 361,
  kDgmAttrPresStyleCnt = 362,
  kDgmAttrPresStyleIdx = 363,
  kDgmAttrCustom = 364
};

// HostPutGraphicsAttribute with a 4-byte value.
void Oa12DgmPutWord(const HostFunctionTable* table, uint32_t code, uint32_t value);

// Registers a name field (at most 48 units, up to its NUL) and sends its
// string id as attribute code; an empty name is neither registered nor
// sent.
void Oa12DgmPutName(const HostFunctionTable* table, uint32_t code, const char16_t* name);

// Takes a fresh id (the state's object counter, then raised) and begins the
// object with it; answers the id that ends it.
uint32_t Oa12DgmBegin(Oa12State* state, const HostFunctionTable* table, uint32_t code,
                      const void* data);

#endif
