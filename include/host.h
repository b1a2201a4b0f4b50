/* host.h: the filter's host function table. 150 function positions at fixed
 * numbers and two pointer-sized host context values; the library calls 53 of
 * the positions, each with its own arguments followed by both contexts. Only
 * the answer of HostPutBreak is read; data comes back through out-parameters
 * (character buffer, string id, brush and gradient ids, the first word of a
 * reference record). The library never calls a position that is NULL. */
#ifndef FUT_HOST_H
#define FUT_HOST_H

#include "fut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Position numbers of the table, one name per position the library calls. */
enum HostPosition {
  kHostSetTextStyle = 1,
  kHostPutChars = 3,
  kHostGetCharBuffer = 5,
  kHostCommitCharBuffer = 6,
  kHostPutSpecialChar = 7,
  kHostSetTextPathSize = 8,
  kHostPutTabStop = 9,
  kHostPutBreak = 10,
  kHostSetDrawingKind = 23,
  kHostReportError = 25,
  kHostBeginColorList = 34,
  kHostPutListColor = 35,
  kHostEndColorList = 36,
  kHostBeginAlphaList = 40,
  kHostPutListAlpha = 41,
  kHostEndAlphaList = 42,
  kHostSelectFont = 43,
  kHostSetFontName = 44,
  kHostBeginFontTable = 46,
  kHostDeclareFont = 48,
  kHostEndFontTable = 49,
  kHostPutDrawingHeader = 50,
  kHostPutGraphicsRecord = 51,
  kHostPutGraphicsAttribute = 52,
  kHostEndTable = 54,
  kHostBeginTableRow = 55,
  kHostPutGraphicObject = 58,
  kHostBeginObject = 62,
  kHostEndObject = 63,
  kHostRegisterString = 64,
  kHostPutCellReference = 65,
  kHostSetValueFormat = 74,
  kHostPutValue = 75,
  kHostDefineListLevel = 84,
  kHostPutTextBodyLink = 87,
  kHostPlaceObject = 89,
  kHostPlaceAnchoredObject = 90,
  kHostPutTextBodyRecord = 91,
  kHostSetTextBorder = 102,
  kHostSetTextColor = 103,
  kHostSetCharset = 105,
  kHostDefineBrush = 106,
  kHostPutGradient = 107,
  kHostBeginReference = 111,
  kHostPutBooleanValue = 112,
  kHostSetExtAttribute = 114,
  kHostBeginProperties = 119,
  kHostBeginTable = 131,
  kHostBeginTableCell = 133,
  kHostSetAttribute = 142,
  kHostSetScriptFont = 145,
  kHostSetReferenceProperty = 146,
  kHostEndReference = 147,
  kHostPositionCount = 150
};

/* Function types of the called positions: the listed arguments, then the two
 * host context values. Every answer but HostPutBreak's is ignored. */
typedef uint32_t (*HostSetTextStyleFn)(uint32_t styleId, void* context1, void* context2);
typedef uint32_t (*HostPutCharsFn)(const char16_t* chars, uint32_t count, uint32_t charset, void* context1, void* context2);
typedef uint32_t (*HostGetCharBufferFn)(char16_t** buffer, uint32_t count, void* context1, void* context2);
typedef uint32_t (*HostCommitCharBufferFn)(uint32_t count, uint32_t charset, void* context1, void* context2);
typedef uint32_t (*HostPutSpecialCharFn)(uint32_t code, void* context1, void* context2);
typedef uint32_t (*HostSetTextPathSizeFn)(uint32_t size, void* context1, void* context2);
typedef uint32_t (*HostPutTabStopFn)(const void* rec, void* context1, void* context2);
typedef uint32_t (*HostPutBreakFn)(uint32_t code, uint32_t zero, void* context1, void* context2);
typedef uint32_t (*HostSetDrawingKindFn)(uint32_t kind, uint32_t six, const void* data, void* context1, void* context2);
typedef uint32_t (*HostReportErrorFn)(uint32_t code, void* context1, void* context2);
typedef uint32_t (*HostBeginColorListFn)(void* context1, void* context2);
typedef uint32_t (*HostPutListColorFn)(uint32_t r, uint32_t g, uint32_t b, void* context1, void* context2);
typedef uint32_t (*HostEndColorListFn)(void* context1, void* context2);
typedef uint32_t (*HostBeginAlphaListFn)(void* context1, void* context2);
typedef uint32_t (*HostPutListAlphaFn)(uint32_t a1, uint32_t a2, uint32_t a3, void* context1, void* context2);
typedef uint32_t (*HostEndAlphaListFn)(void* context1, void* context2);
typedef uint32_t (*HostSelectFontFn)(uint32_t fontId, void* context1, void* context2);
typedef uint32_t (*HostSetFontNameFn)(uint32_t which, const char16_t* name, void* context1, void* context2);
typedef uint32_t (*HostBeginFontTableFn)(void* context1, void* context2);
typedef uint32_t (*HostDeclareFontFn)(uint32_t fontId, uint32_t one, const char16_t* name, uint32_t length, uint32_t charset, void* context1, void* context2);
typedef uint32_t (*HostEndFontTableFn)(void* context1, void* context2);
typedef uint32_t (*HostPutDrawingHeaderFn)(const void* rec, void* context1, void* context2);
typedef uint32_t (*HostPutGraphicsRecordFn)(uint32_t code, uint32_t size, const void* data, void* context1, void* context2);
typedef uint32_t (*HostPutGraphicsAttributeFn)(uint32_t code, uint32_t size, const void* data, void* context1, void* context2);
typedef uint32_t (*HostEndTableFn)(void* context1, void* context2);
typedef uint32_t (*HostBeginTableRowFn)(uint32_t zero, uint32_t height, uint32_t two, uint32_t zero2, uint16_t one, uint16_t cells, void* context1, void* context2);
typedef uint32_t (*HostPutGraphicObjectFn)(const void* rec, void* context1, void* context2);
typedef uint32_t (*HostBeginObjectFn)(uint32_t code, uint32_t id, const void* data, void* context1, void* context2);
typedef uint32_t (*HostEndObjectFn)(uint32_t code, uint32_t id, void* context1, void* context2);
typedef uint32_t (*HostRegisterStringFn)(const char16_t* text, uint32_t charset, uint32_t length, uint32_t* outId, void* context1, void* context2);
typedef uint32_t (*HostPutCellReferenceFn)(const void* cell, uint32_t a, uint32_t b, uint32_t kind, void* context1, void* context2);
typedef uint32_t (*HostSetValueFormatFn)(uint32_t two, uint32_t zero, int32_t formatId, void* context1, void* context2);
typedef uint32_t (*HostPutValueFn)(uint32_t kind, uint32_t zero, const void* value, void* context1, void* context2);
typedef uint32_t (*HostDefineListLevelFn)(uint32_t ten, uint32_t level, const void* rec, void* context1, void* context2);
typedef uint32_t (*HostPutTextBodyLinkFn)(uint32_t zero, uint32_t id, uint32_t n, void* context1, void* context2);
typedef uint32_t (*HostPlaceObjectFn)(uint32_t zero, uint32_t id, const void* rec, void* context1, void* context2);
typedef uint32_t (*HostPlaceAnchoredObjectFn)(uint32_t flags, uint32_t id, const void* rec, void* context1, void* context2);
typedef uint32_t (*HostPutTextBodyRecordFn)(uint32_t kind, uint32_t n, const void* rec, void* context1, void* context2);
typedef uint32_t (*HostSetTextBorderFn)(uint32_t one, const void* rec, void* context1, void* context2);
typedef uint32_t (*HostSetTextColorFn)(uint32_t zero, uint32_t colour, void* context1, void* context2);
typedef uint32_t (*HostSetCharsetFn)(uint32_t charset, void* context1, void* context2);
typedef uint32_t (*HostDefineBrushFn)(uint32_t one, uint32_t size, uint32_t one2, const void* rec, uint32_t* outId, void* context1, void* context2);
typedef uint32_t (*HostPutGradientFn)(uint32_t code, const void* rec, uint32_t* outId, void* context1, void* context2);
typedef uint32_t (*HostBeginReferenceFn)(void* rec, void* context1, void* context2);
typedef uint32_t (*HostPutBooleanValueFn)(uint32_t code, void* context1, void* context2);
typedef uint32_t (*HostSetExtAttributeFn)(uint32_t code, uint32_t a, uint32_t b, uint32_t c, void* context1, void* context2);
typedef uint32_t (*HostBeginPropertiesFn)(uint32_t charset, uint32_t zero, uint32_t zero2, void* context1, void* context2);
typedef uint32_t (*HostBeginTableFn)(const void* rec, void* context1, void* context2);
typedef uint32_t (*HostBeginTableCellFn)(const void* rec, void* context1, void* context2);
typedef uint32_t (*HostSetAttributeFn)(uint32_t code, uint32_t a, uint32_t b, uint32_t c, void* context1, void* context2);
typedef uint32_t (*HostSetScriptFontFn)(uint32_t kind, uint32_t fontId, uint32_t script, uint32_t zero, void* context1, void* context2);
typedef uint32_t (*HostSetReferencePropertyFn)(uint32_t property, uint32_t value, uint32_t value2, void* context1, void* context2);
typedef uint32_t (*HostEndReferenceFn)(void* context1, void* context2);

typedef struct HostFunctionTable {
  void* Slot0; /* not called by the library */
  HostSetTextStyleFn HostSetTextStyle; /* 1 */
  void* Slot2; /* not called by the library */
  HostPutCharsFn HostPutChars; /* 3 */
  void* Slot4; /* not called by the library */
  HostGetCharBufferFn HostGetCharBuffer; /* 5 */
  HostCommitCharBufferFn HostCommitCharBuffer; /* 6 */
  HostPutSpecialCharFn HostPutSpecialChar; /* 7 */
  HostSetTextPathSizeFn HostSetTextPathSize; /* 8 */
  HostPutTabStopFn HostPutTabStop; /* 9 */
  HostPutBreakFn HostPutBreak; /* 10 */
  void* Slot11; /* not called by the library */
  void* Slot12; /* not called by the library */
  void* Slot13; /* not called by the library */
  void* Slot14; /* not called by the library */
  void* Slot15; /* not called by the library */
  void* Slot16; /* not called by the library */
  void* Slot17; /* not called by the library */
  void* Slot18; /* not called by the library */
  void* Slot19; /* not called by the library */
  void* Slot20; /* not called by the library */
  void* Slot21; /* not called by the library */
  void* Slot22; /* not called by the library */
  HostSetDrawingKindFn HostSetDrawingKind; /* 23 */
  void* Slot24; /* not called by the library */
  HostReportErrorFn HostReportError; /* 25 */
  void* Slot26; /* not called by the library */
  void* Slot27; /* not called by the library */
  void* Slot28; /* not called by the library */
  void* Slot29; /* not called by the library */
  void* Slot30; /* not called by the library */
  void* Slot31; /* not called by the library */
  void* Slot32; /* not called by the library */
  void* Slot33; /* not called by the library */
  HostBeginColorListFn HostBeginColorList; /* 34 */
  HostPutListColorFn HostPutListColor; /* 35 */
  HostEndColorListFn HostEndColorList; /* 36 */
  void* Slot37; /* not called by the library */
  void* Slot38; /* not called by the library */
  void* Slot39; /* not called by the library */
  HostBeginAlphaListFn HostBeginAlphaList; /* 40 */
  HostPutListAlphaFn HostPutListAlpha; /* 41 */
  HostEndAlphaListFn HostEndAlphaList; /* 42 */
  HostSelectFontFn HostSelectFont; /* 43 */
  HostSetFontNameFn HostSetFontName; /* 44 */
  void* Slot45; /* not called by the library */
  HostBeginFontTableFn HostBeginFontTable; /* 46 */
  void* Slot47; /* not called by the library */
  HostDeclareFontFn HostDeclareFont; /* 48 */
  HostEndFontTableFn HostEndFontTable; /* 49 */
  HostPutDrawingHeaderFn HostPutDrawingHeader; /* 50 */
  HostPutGraphicsRecordFn HostPutGraphicsRecord; /* 51 */
  HostPutGraphicsAttributeFn HostPutGraphicsAttribute; /* 52 */
  void* Slot53; /* not called by the library */
  HostEndTableFn HostEndTable; /* 54 */
  HostBeginTableRowFn HostBeginTableRow; /* 55 */
  void* Slot56; /* not called by the library */
  void* Slot57; /* not called by the library */
  HostPutGraphicObjectFn HostPutGraphicObject; /* 58 */
  void* Slot59; /* not called by the library */
  void* Slot60; /* not called by the library */
  void* Slot61; /* not called by the library */
  HostBeginObjectFn HostBeginObject; /* 62 */
  HostEndObjectFn HostEndObject; /* 63 */
  HostRegisterStringFn HostRegisterString; /* 64 */
  HostPutCellReferenceFn HostPutCellReference; /* 65 */
  void* Slot66; /* not called by the library */
  void* Slot67; /* not called by the library */
  void* Slot68; /* not called by the library */
  void* Slot69; /* not called by the library */
  void* Slot70; /* not called by the library */
  void* Slot71; /* not called by the library */
  void* Slot72; /* not called by the library */
  void* Slot73; /* not called by the library */
  HostSetValueFormatFn HostSetValueFormat; /* 74 */
  HostPutValueFn HostPutValue; /* 75 */
  void* Slot76; /* not called by the library */
  void* Slot77; /* not called by the library */
  void* Slot78; /* not called by the library */
  void* Slot79; /* not called by the library */
  void* Slot80; /* not called by the library */
  void* Slot81; /* not called by the library */
  void* Slot82; /* not called by the library */
  void* Slot83; /* not called by the library */
  HostDefineListLevelFn HostDefineListLevel; /* 84 */
  void* Slot85; /* not called by the library */
  void* Slot86; /* not called by the library */
  HostPutTextBodyLinkFn HostPutTextBodyLink; /* 87 */
  void* Slot88; /* not called by the library */
  HostPlaceObjectFn HostPlaceObject; /* 89 */
  HostPlaceAnchoredObjectFn HostPlaceAnchoredObject; /* 90 */
  HostPutTextBodyRecordFn HostPutTextBodyRecord; /* 91 */
  void* Slot92; /* not called by the library */
  void* Slot93; /* not called by the library */
  void* Slot94; /* not called by the library */
  void* Slot95; /* not called by the library */
  void* Slot96; /* not called by the library */
  void* Slot97; /* not called by the library */
  void* Slot98; /* not called by the library */
  void* Slot99; /* not called by the library */
  void* Slot100; /* not called by the library */
  void* Slot101; /* not called by the library */
  HostSetTextBorderFn HostSetTextBorder; /* 102 */
  HostSetTextColorFn HostSetTextColor; /* 103 */
  void* Slot104; /* not called by the library */
  HostSetCharsetFn HostSetCharset; /* 105 */
  HostDefineBrushFn HostDefineBrush; /* 106 */
  HostPutGradientFn HostPutGradient; /* 107 */
  void* Slot108; /* not called by the library */
  void* Slot109; /* not called by the library */
  void* Slot110; /* not called by the library */
  HostBeginReferenceFn HostBeginReference; /* 111 */
  HostPutBooleanValueFn HostPutBooleanValue; /* 112 */
  void* Slot113; /* not called by the library */
  HostSetExtAttributeFn HostSetExtAttribute; /* 114 */
  void* Slot115; /* not called by the library */
  void* Slot116; /* not called by the library */
  void* Slot117; /* not called by the library */
  void* Slot118; /* not called by the library */
  HostBeginPropertiesFn HostBeginProperties; /* 119 */
  void* Slot120; /* not called by the library */
  void* Slot121; /* not called by the library */
  void* Slot122; /* not called by the library */
  void* Slot123; /* not called by the library */
  void* Slot124; /* not called by the library */
  void* Slot125; /* not called by the library */
  void* Slot126; /* not called by the library */
  void* Slot127; /* not called by the library */
  void* Slot128; /* not called by the library */
  void* Slot129; /* not called by the library */
  void* Slot130; /* not called by the library */
  HostBeginTableFn HostBeginTable; /* 131 */
  void* Slot132; /* not called by the library */
  HostBeginTableCellFn HostBeginTableCell; /* 133 */
  void* Slot134; /* not called by the library */
  void* Slot135; /* not called by the library */
  void* Slot136; /* not called by the library */
  void* Slot137; /* not called by the library */
  void* Slot138; /* not called by the library */
  void* Slot139; /* not called by the library */
  void* Slot140; /* not called by the library */
  void* Slot141; /* not called by the library */
  HostSetAttributeFn HostSetAttribute; /* 142 */
  void* Slot143; /* not called by the library */
  void* Slot144; /* not called by the library */
  HostSetScriptFontFn HostSetScriptFont; /* 145 */
  HostSetReferencePropertyFn HostSetReferenceProperty; /* 146 */
  HostEndReferenceFn HostEndReference; /* 147 */
  void* Slot148; /* not called by the library */
  void* Slot149; /* not called by the library */
  void* context1; /* first host context, passed last but one to every call */
  void* context2; /* second host context, passed last to every call */
} HostFunctionTable;

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>
static_assert(sizeof(void*) == 8, "the table is laid out for 64-bit pointers");
static_assert(sizeof(HostFunctionTable) == 150 * 8 + 2 * 8, "HostFunctionTable is 150 positions and two contexts");
static_assert(offsetof(HostFunctionTable, context1) == 150 * 8, "contexts follow the 150 positions");
static_assert(offsetof(HostFunctionTable, context2) == 151 * 8, "second context last");
static_assert(offsetof(HostFunctionTable, HostSetTextStyle) == 1 * 8, "position 1");
static_assert(offsetof(HostFunctionTable, HostPutChars) == 3 * 8, "position 3");
static_assert(offsetof(HostFunctionTable, HostGetCharBuffer) == 5 * 8, "position 5");
static_assert(offsetof(HostFunctionTable, HostCommitCharBuffer) == 6 * 8, "position 6");
static_assert(offsetof(HostFunctionTable, HostPutSpecialChar) == 7 * 8, "position 7");
static_assert(offsetof(HostFunctionTable, HostSetTextPathSize) == 8 * 8, "position 8");
static_assert(offsetof(HostFunctionTable, HostPutTabStop) == 9 * 8, "position 9");
static_assert(offsetof(HostFunctionTable, HostPutBreak) == 10 * 8, "position 10");
static_assert(offsetof(HostFunctionTable, HostSetDrawingKind) == 23 * 8, "position 23");
static_assert(offsetof(HostFunctionTable, HostReportError) == 25 * 8, "position 25");
static_assert(offsetof(HostFunctionTable, HostBeginColorList) == 34 * 8, "position 34");
static_assert(offsetof(HostFunctionTable, HostPutListColor) == 35 * 8, "position 35");
static_assert(offsetof(HostFunctionTable, HostEndColorList) == 36 * 8, "position 36");
static_assert(offsetof(HostFunctionTable, HostBeginAlphaList) == 40 * 8, "position 40");
static_assert(offsetof(HostFunctionTable, HostPutListAlpha) == 41 * 8, "position 41");
static_assert(offsetof(HostFunctionTable, HostEndAlphaList) == 42 * 8, "position 42");
static_assert(offsetof(HostFunctionTable, HostSelectFont) == 43 * 8, "position 43");
static_assert(offsetof(HostFunctionTable, HostSetFontName) == 44 * 8, "position 44");
static_assert(offsetof(HostFunctionTable, HostBeginFontTable) == 46 * 8, "position 46");
static_assert(offsetof(HostFunctionTable, HostDeclareFont) == 48 * 8, "position 48");
static_assert(offsetof(HostFunctionTable, HostEndFontTable) == 49 * 8, "position 49");
static_assert(offsetof(HostFunctionTable, HostPutDrawingHeader) == 50 * 8, "position 50");
static_assert(offsetof(HostFunctionTable, HostPutGraphicsRecord) == 51 * 8, "position 51");
static_assert(offsetof(HostFunctionTable, HostPutGraphicsAttribute) == 52 * 8, "position 52");
static_assert(offsetof(HostFunctionTable, HostEndTable) == 54 * 8, "position 54");
static_assert(offsetof(HostFunctionTable, HostBeginTableRow) == 55 * 8, "position 55");
static_assert(offsetof(HostFunctionTable, HostPutGraphicObject) == 58 * 8, "position 58");
static_assert(offsetof(HostFunctionTable, HostBeginObject) == 62 * 8, "position 62");
static_assert(offsetof(HostFunctionTable, HostEndObject) == 63 * 8, "position 63");
static_assert(offsetof(HostFunctionTable, HostRegisterString) == 64 * 8, "position 64");
static_assert(offsetof(HostFunctionTable, HostPutCellReference) == 65 * 8, "position 65");
static_assert(offsetof(HostFunctionTable, HostSetValueFormat) == 74 * 8, "position 74");
static_assert(offsetof(HostFunctionTable, HostPutValue) == 75 * 8, "position 75");
static_assert(offsetof(HostFunctionTable, HostDefineListLevel) == 84 * 8, "position 84");
static_assert(offsetof(HostFunctionTable, HostPutTextBodyLink) == 87 * 8, "position 87");
static_assert(offsetof(HostFunctionTable, HostPlaceObject) == 89 * 8, "position 89");
static_assert(offsetof(HostFunctionTable, HostPlaceAnchoredObject) == 90 * 8, "position 90");
static_assert(offsetof(HostFunctionTable, HostPutTextBodyRecord) == 91 * 8, "position 91");
static_assert(offsetof(HostFunctionTable, HostSetTextBorder) == 102 * 8, "position 102");
static_assert(offsetof(HostFunctionTable, HostSetTextColor) == 103 * 8, "position 103");
static_assert(offsetof(HostFunctionTable, HostSetCharset) == 105 * 8, "position 105");
static_assert(offsetof(HostFunctionTable, HostDefineBrush) == 106 * 8, "position 106");
static_assert(offsetof(HostFunctionTable, HostPutGradient) == 107 * 8, "position 107");
static_assert(offsetof(HostFunctionTable, HostBeginReference) == 111 * 8, "position 111");
static_assert(offsetof(HostFunctionTable, HostPutBooleanValue) == 112 * 8, "position 112");
static_assert(offsetof(HostFunctionTable, HostSetExtAttribute) == 114 * 8, "position 114");
static_assert(offsetof(HostFunctionTable, HostBeginProperties) == 119 * 8, "position 119");
static_assert(offsetof(HostFunctionTable, HostBeginTable) == 131 * 8, "position 131");
static_assert(offsetof(HostFunctionTable, HostBeginTableCell) == 133 * 8, "position 133");
static_assert(offsetof(HostFunctionTable, HostSetAttribute) == 142 * 8, "position 142");
static_assert(offsetof(HostFunctionTable, HostSetScriptFont) == 145 * 8, "position 145");
static_assert(offsetof(HostFunctionTable, HostSetReferenceProperty) == 146 * 8, "position 146");
static_assert(offsetof(HostFunctionTable, HostEndReference) == 147 * 8, "position 147");

/* FUT_HOST_CALL(table, Name, args...): calls position Name of the table with
 * args and both contexts when the position is set; answers 0 otherwise. */
#define FUT_HOST_CALL(t, name, ...) \
  ((t)->name ? (t)->name(__VA_ARGS__ __VA_OPT__(,) (t)->context1, (t)->context2) : 0u)
#endif

#endif /* FUT_HOST_H */
