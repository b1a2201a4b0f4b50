// The attribute and number helpers of the text readers (over the shared
// reading steps), and their value maps.

#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "oa12tags.h"
#include "oa12textread.h"

// Compares depths: a tag directly below the element entered at entryTop sits one above it on the
// stack, a grandchild two. Ask while the tag is still on the stack.
bool Oa12TextIsChild(const Oa12State* state, int32_t entryTop) {
  return state->tagStack.top == entryTop + 1;
}

const char16_t* Oa12TextAttr(UTXMLREADER* reader, const char* name, uint16_t* failure) {
  return Oa12ReadMainAttr(reader, name, failure);
}

bool Oa12TextInt(UTXMLREADER* reader, const char* name, int64_t* value, uint16_t* failure) {
  return Oa12ReadMainInt(reader, name, value, failure);
}

// A twip is 635 EMU. Adding 318 before the division rounds a non-negative length to the nearest
// twip: 12700, one point, gives 20.
int64_t Oa12EmuToTwips(int64_t emu) { return (emu + 318) / 635; }

// The lower bound is tested first, so callers must pass lo no greater than hi.
int64_t Oa12Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Returns 0 for a null text and for one not in the map, which is why no row of these maps may use
// the id 0.
uint32_t Oa12TextLookup(const char16_t* text, const UTXMLMAPENTRY* map, uint32_t rows) {
  uint64_t id = 0;
  if (!text || UTXMLFindStringInMap(text, map, rows, &id) != 0) return 0;
  return static_cast<uint32_t>(id);
}

// Covers each namespace in which a text body may be met. For another group the answer is false,
// and Oa12ParseTXBODY then treats the tag as an unknown element.
bool Oa12IsTextBodyTag(const O12TagRecord* tag) {
  if (tag->id != kOa12TagTxBody) return false;
  switch (tag->group) {
    case kOa12GroupMain:
    case kOa12GroupChart:
    case kOa12GroupDiagram:
    case kOa12GroupChartDrawing:
    case kOa12GroupDiagramDrawing:
    case kOa12GroupMarkupCompat:
    case kOa12GroupFilter:
    case kOa12GroupFilter2:
      return true;
    default:
      return false;
  }
}

// Rows stand in text order, with "datetime10" before "datetime2", while the ids follow the
// numbers: datetimeN has N + 2. The declared row count must match the rows, as missing ones would
// be filled with zeros and extra ones don't compile.
const UTXMLMAPENTRY kOa12FieldTypeMap[kOa12FieldTypeRows] = {
    {2, "datetime"},   {3, "datetime1"}, {12, "datetime10"}, {13, "datetime11"}, {14, "datetime12"},
    {15, "datetime13"}, {4, "datetime2"}, {5, "datetime3"},   {6, "datetime4"},   {7, "datetime5"},
    {8, "datetime6"},  {9, "datetime7"}, {10, "datetime8"},  {11, "datetime9"},  {1, "slidenum"}};

const UTXMLMAPENTRY kOa12CharAttrMap[kOa12CharAttrRows] = {
    {1, "altLang"}, {2, "b"},    {3, "baseline"},    {4, "cap"},       {5, "dirty"},
    {6, "i"},       {7, "kern"}, {8, "kumimoji"},    {9, "lang"},      {10, "normalizeH"},
    {11, "smtClean"}, {12, "spc"}, {13, "strike"},   {14, "sz"},       {15, "u"}};

// "none" has an id of its own, so a stated absence of underline differs from the 0 of an unknown
// text.
const UTXMLMAPENTRY kOa12UnderlineMap[kOa12UnderlineRows] = {
    {1, "dash"},         {2, "dashHeavy"},     {3, "dashLong"},     {4, "dashLongHeavy"},
    {5, "dbl"},          {6, "dotDash"},       {7, "dotDashHeavy"}, {8, "dotDotDash"},
    {9, "dotDotDashHeavy"}, {10, "dotted"},    {11, "dottedHeavy"}, {12, "heavy"},
    {13, "none"},        {14, "sng"},          {15, "wavy"},        {16, "wavyDbl"},
    {17, "wavyHeavy"},   {18, "words"}};

// The rows are in text order but the ids are not, so an id can't be used as a row index here.
const UTXMLMAPENTRY kOa12LanguageMap[kOa12LanguageRows] = {
    {5, "he-IL"}, {2, "ja-JP"}, {1, "ko-KR"}, {3, "zh-Hans"}, {4, "zh-Hant"}};

const UTXMLMAPENTRY kOa12AutoNumMap[kOa12AutoNumRows] = {
    {1, "alphaLcParenBoth"},     {2, "alphaLcParenR"},        {3, "alphaLcPeriod"},
    {4, "alphaUcParenBoth"},     {5, "alphaUcParenR"},        {6, "alphaUcPeriod"},
    {7, "arabic1Minus"},         {8, "arabic2Minus"},         {9, "arabicDbPeriod"},
    {10, "arabicDbPlain"},       {11, "arabicParenBoth"},     {12, "arabicParenR"},
    {13, "arabicPeriod"},        {14, "arabicPlain"},         {15, "circleNumDbPlain"},
    {16, "circleNumWdBlackPlain"}, {17, "circleNumWdWhitePlain"}, {18, "ea1ChsPeriod"},
    {19, "ea1ChsPlain"},         {20, "ea1ChtPeriod"},        {21, "ea1ChtPlain"},
    {22, "ea1JpnChsDbPeriod"},   {23, "ea1JpnKorPeriod"},     {24, "ea1JpnKorPlain"},
    {25, "hebrew2Minus"},        {26, "hindiAlpha1Period"},   {27, "hindiAlphaPeriod"},
    {28, "hindiNumParenR"},      {29, "hindiNumPeriod"},      {30, "romanLcParenBoth"},
    {31, "romanLcParenR"},       {32, "romanLcPeriod"},       {33, "romanUcParenBoth"},
    {34, "romanUcParenR"},       {35, "romanUcPeriod"},       {36, "thaiAlphaParenBoth"},
    {37, "thaiAlphaParenR"},     {38, "thaiAlphaPeriod"},     {39, "thaiNumParenBoth"},
    {40, "thaiNumParenR"},       {41, "thaiNumPeriod"}};

// "horz" has an id too, so the body reader sets its direction bit for a stated horizontal text as
// well.
const UTXMLMAPENTRY kOa12VertMap[kOa12VertRows] = {
    {1, "eaVert"}, {2, "horz"}, {3, "mongolianVert"}, {4, "vert"},
    {5, "vert270"}, {6, "wordArtVert"}, {7, "wordArtVertRtl"}};
