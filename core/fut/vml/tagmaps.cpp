// The five VML vocabularies and their registration on an XML reader.
#include "vml_internal.h"

namespace {

// Maps the element names of five XML namespaces to numeric ids and registers them on a reader.
// Each table is sorted by name, and a row of kVocabularies ties it to its namespace URI, namespace
// id and group. VMLAddTagMaps walks those rows and passes them on one by one. The id ranges don't
// overlap, so an id alone tells its vocabulary: 1 to 27 here, then 0x1001, 0x2001, 0x3001 and
// 0x4001 upward. Names sort by character code, capitals first, which puts "VMLFrame" before "arc".
const UTXMLMAPENTRY kVmlTags[] = {
    {1, "Action"},   {4, "Behavior"},   {20, "Sequence"}, {27, "VMLFrame"},  {2, "arc"},
    {3, "background"}, {5, "curve"},    {6, "f"},         {7, "fill"},       {8, "formulas"},
    {9, "group"},    {10, "h"},         {11, "handles"},  {12, "image"},     {13, "imagedata"},
    {14, "line"},    {15, "oval"},      {16, "path"},     {17, "polyline"},  {18, "rect"},
    {19, "roundrect"}, {21, "shadow"},  {22, "shape"},    {23, "shapetype"}, {24, "stroke"},
    {25, "textbox"}, {26, "textpath"},
};

// The ids don't follow the row order: "shapedefaults" has the lowest, 0x2001, but stands near the
// end. A new row goes to its place by name, whatever its id.
const UTXMLMAPENTRY kOfficeTags[] = {
    {0x2016, "OLEObject"},    {0x2017, "WordFieldCodes"}, {0x2004, "callout"},
    {0x2007, "colormenu"},    {0x2006, "colormru"},       {0x2008, "colors"},
    {0x2018, "complex"},      {0x2013, "entry"},          {0x2003, "extrusion"},
    {0x2010, "idmap"},        {0x2005, "lock"},           {0x2015, "proxy"},
    {0x2014, "r"},            {0x2011, "regrouptable"},   {0x2012, "rules"},
    {0x2001, "shapedefaults"}, {0x2009, "shapelayout"},   {0x2002, "skew"},
};

const UTXMLMAPENTRY kWordTags[] = {
    {0x1006, "anchorlock"}, {0x1004, "borderbottom"}, {0x1002, "borderleft"},
    {0x1003, "borderright"}, {0x1001, "bordertop"},   {0x1005, "wrap"},
};

const UTXMLMAPENTRY kPowerPointTags[] = {
    {0x4001, "iscomment"},
    {0x4002, "textdata"},
};

// Ids 0x3001.. in name order (the rows are sorted by name).
const UTXMLMAPENTRY kExcelTags[] = {
    {0x3001, "Accel"},        {0x3002, "Accel2"},         {0x3003, "Anchor"},
    {0x3004, "AutoFill"},     {0x3005, "AutoLine"},       {0x3006, "AutoPict"},
    {0x3007, "AutoScale"},    {0x3008, "CF"},             {0x3009, "Camera"},
    {0x300A, "Cancel"},       {0x300B, "Checked"},        {0x300C, "ClientData"},
    {0x300D, "ColHidden"},    {0x300E, "Colored"},        {0x300F, "Column"},
    {0x3010, "DDE"},          {0x3011, "Default"},        {0x3012, "DefaultSize"},
    {0x3013, "Disabled"},     {0x3014, "Dismiss"},        {0x3015, "DropLines"},
    {0x3016, "DropStyle"},    {0x3017, "Dx"},             {0x3018, "FirstButton"},
    {0x3019, "FmlaGroup"},    {0x301A, "FmlaLink"},       {0x301B, "FmlaMacro"},
    {0x301C, "FmlaPict"},     {0x301D, "FmlaRange"},      {0x301E, "FmlaTxbx"},
    {0x301F, "Help"},         {0x3020, "Horiz"},          {0x3021, "Inc"},
    {0x3022, "JustLastX"},    {0x3023, "LCT"},            {0x3024, "ListItem"},
    {0x3025, "LockText"},     {0x3026, "Locked"},         {0x3027, "MapOCX"},
    {0x3028, "Max"},          {0x3029, "Min"},            {0x302A, "MoveWithCells"},
    {0x302B, "MultiLine"},    {0x302C, "MultiSel"},       {0x302D, "NoThreeD"},
    {0x302E, "NoThreeD2"},    {0x302F, "Page"},           {0x3030, "PrintObject"},
    {0x3031, "RecalcAlways"}, {0x3032, "Row"},            {0x3033, "RowHidden"},
    {0x3034, "ScriptExtended"}, {0x3035, "ScriptLanguage"}, {0x3036, "ScriptLocation"},
    {0x3037, "ScriptText"},   {0x3038, "SecretEdit"},     {0x3039, "Sel"},
    {0x303A, "SelType"},      {0x303B, "SizeWithCells"},  {0x303C, "TextHAlign"},
    {0x303D, "TextVAlign"},   {0x303E, "UIObj"},          {0x303F, "VScroll"},
    {0x3040, "VTEdit"},       {0x3041, "Val"},            {0x3042, "ValidIds"},
    {0x3043, "Visible"},      {0x3044, "WidthMin"},
};

// One namespace as the reader is told about it. The rows pointer refers to a table in static
// storage and owns nothing; count must be the number of rows in that same table.
struct Vocabulary {
  const char* uri;
  uint32_t nsId;
  uint32_t group;
  const UTXMLMAPENTRY* rows;
  uint16_t count;
};

// Expands to two initialisers, the table and its row count. It needs the array itself, because
// sizeof on a pointer would give a wrong count.
#define VML_ROWS(t) t, static_cast<uint16_t>(sizeof t / sizeof t[0])
const Vocabulary kVocabularies[] = {
    {"urn:schemas-microsoft-com:vml", kVMLNsVml, kVMLGroupVml, VML_ROWS(kVmlTags)},
    {"urn:schemas-microsoft-com:office:office", kVMLNsOffice, kVMLGroupOffice,
     VML_ROWS(kOfficeTags)},
    {"urn:schemas-microsoft-com:office:word", kVMLNsWord, kVMLGroupWord, VML_ROWS(kWordTags)},
    {"urn:schemas-microsoft-com:office:excel", kVMLNsExcel, kVMLGroupExcel, VML_ROWS(kExcelTags)},
    {"urn:schemas-microsoft-com:office:powerpoint", kVMLNsPowerPoint, kVMLGroupPowerPoint,
     VML_ROWS(kPowerPointTags)},
};
#undef VML_ROWS

// These five checks fix the table sizes, so a row lost or added by accident stops the build. A
// deliberate change has to update the number too.
static_assert(sizeof kVmlTags / sizeof kVmlTags[0] == 27, "27 VML elements");
static_assert(sizeof kOfficeTags / sizeof kOfficeTags[0] == 18, "18 Office elements");
static_assert(sizeof kWordTags / sizeof kWordTags[0] == 6, "6 word-processing elements");
static_assert(sizeof kExcelTags / sizeof kExcelTags[0] == 68, "68 spreadsheet elements");
static_assert(sizeof kPowerPointTags / sizeof kPowerPointTags[0] == 2, "2 presentation elements");

}  // namespace

// Answers kFutBadArgument for a null reader and 0 otherwise.
FUT_EXPORT uint16_t VMLAddTagMaps(UTXMLREADER* reader) {
  if (!reader) return kFutBadArgument;
  for (const Vocabulary& v : kVocabularies) {
    // Registers in table order, VML first and PowerPoint last. The first failure ends the loop:
    // vocabularies already added stay on the reader, later ones aren't tried, and the result is
    // still 0.
    if (FutStatusWord(UTXMLAddTagMap(reader, v.uri, v.nsId, v.group, v.rows, v.count)) != 0) break;
  }
  return 0;
}
