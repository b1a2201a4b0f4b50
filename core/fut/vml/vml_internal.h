// vml_internal.h: what the VML family's files share: the id-map type, the
// cache's internal operations, the style, length and colour readers, and
// the pre-scan entry. Everything works on the state's current part.
#ifndef FUT_VML_INTERNAL_H
#define FUT_VML_INTERNAL_H

#include <cstdint>

#include "tqcore.h"
#include "vml.h"

// A part's id map: key string -> shape index + 1.
using VMLIdMap = qel::FastHashMap<const qel::WString*, unsigned long>;

constexpr uint16_t kVMLNoIndex = 0xFFFF;

// ---- State (state.cpp) ------------------------------------------------------

// The state of a handle, or null.
inline VMLState* VMLStateOf(VMLHandle* handle) { return handle ? handle->state : nullptr; }
// Makes cache entry index the current part: 0, or 15 when index is 0xFFFF or
// not below the cache count.
uint16_t VMLSelectPart(uint16_t index, VMLState* state);
// The shape entries of the current part, and shape i of it (null when out
// of range).
VMLShapeEntry* VMLShapeAt(uint32_t index, VMLState* state);
// The state's current shape in its current part, or null.
inline VMLShapeEntry* VMLCurrentShape(VMLState* state) {
  return state->currentShape >= 0 ? VMLShapeAt(static_cast<uint32_t>(state->currentShape), state)
                                  : nullptr;
}

// ---- Growth of the state's arrays (cache.cpp) -------------------------------

// Makes room for one more element of a block of elementSize bytes holding
// *capacity elements: grows by step when count has reached the capacity.
// 13 when the capacity would pass cap; the allocator's status when it
// refuses (the old block kept).
uint16_t VMLGrowBlock(FUTBlock* block, uint32_t* capacity, uint32_t count, uint32_t step,
                      uint32_t elementSize, uint32_t cap);
uint16_t VMLGrowBlock16(FUTBlock* block, uint16_t* capacity, uint16_t count, uint16_t step,
                        uint32_t elementSize, uint16_t cap);

// ---- String pool and cache (cache.cpp) --------------------------------------

uint16_t VMLAddPoolString(uint32_t* offset, const char16_t* text, uint32_t count, VMLState* state);
// The pooled string at offset, or an empty string for an offset past the
// pool's used units.
const char16_t* VMLPoolString(uint32_t offset, const VMLState* state);

uint16_t VMLFindFileEntry(uint16_t* index, const char16_t* name, uint32_t length, VMLState* state);
uint16_t VMLAddFileEntry(uint16_t* index, const char16_t* name, uint32_t length, VMLState* state);
// Frees what a cache entry holds (arrays, reader, member, maps).
void VMLFreeFileEntry(VMLFileEntry* entry);

// Registers the shape whose start tag reader stands on; the key of the id map
// is its id followed by its style text when withStyle is set.
uint16_t VMLAddShapeEntry(uint32_t* index, UTXMLREADER* reader, uint32_t withStyle,
                          VMLState* state);
// Index of the shape whose key is text followed by suffix (suffix may be
// null), or -1.
int32_t VMLFindShapeById(const char16_t* text, const char16_t* suffix, VMLState* state);
int32_t VMLFindShapeBySpid(const char16_t* text, const char16_t* suffix, VMLState* state);
int32_t VMLFindShape(const char16_t* text, VMLState* state);
int32_t VMLFindShapeByIdAndStyle(UTXMLREADER* reader, uint32_t withStyle, VMLState* state);
uint16_t VMLFindShapeType(const char16_t* id, VMLState* state);
uint16_t VMLAddImageRel(PKGFile* part, const char16_t* id, uint32_t length, uint16_t* index,
                        VMLState* state);
uint16_t VMLSetShapeOLE(PKGFile* part, const char16_t* id, uint32_t length, uint32_t shapeIndex,
                        VMLState* state);

// ---- Pre-scan (scan.cpp) ------------------------------------------------------

// Scans a whole part (root null) or the inline block enclosed by the element
// whose identity and tag id root gives, filling the current part's entry.
uint16_t VMLScanDrawing(const uint32_t* root, PKGFile* part, UTXMLREADER* reader,
                        VMLState* state);
// w:wrap into the VMLDrawInfo position block (word-processing host): 0, or
// 18 when the attribute walk ends abnormally.
uint16_t VMLHandleWrap(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
// Fills anchor words 0..8 of a word-processing shape from the position block.
void VMLComputeAnchorPosition(VMLShapeEntry* entry, VMLState* state);
// box: x, y, width, height; width and height become at least 50 around the
// same centre.
void VMLEnforceMinSize(int32_t* box);
// Reads on to the end tag that closes the element whose start tag tag is
// (nested elements of the same identity counted); 0xFFFF when the reader
// fails first.
uint16_t VMLSkipElement(const O12TagRecord* tag, UTXMLREADER* reader);

// ---- Style attribute and values (style.cpp, values.cpp) ------------------------

struct VMLDecimal {
  int32_t mantissa;
  int16_t power;
};

// Kinds of a parsed length.
enum : uint32_t {
  kVMLLenNone = 1,
  kVMLLenUnsigned = 3,
  kVMLLenSigned = 4,
  kVMLLenDecimal = 5,
  kVMLLenPx = 6,
  kVMLLenEm = 7,
  kVMLLenEx = 8,
  kVMLLenIn = 9,
  kVMLLenCm = 10,
  kVMLLenMm = 11,
  kVMLLenPt = 12,
  kVMLLenPc = 13,
  kVMLLenPercent = 14,
  kVMLLenDeg = 15,
  kVMLLenGrad = 16,
  kVMLLenRad = 17,
  kVMLLenMs = 18,
  kVMLLenS = 19,
  kVMLLenHz = 20,
  kVMLLenKhz = 21,
  kVMLLenFd = 23,
};

struct VMLLength {
  uint32_t kind;
  int32_t integer;      // integer kinds
  VMLDecimal decimal;   // decimal kinds
};

// Flags of VMLStyle.flags.
enum : uint32_t {
  kVMLStyleLeft = 0x1,
  kVMLStyleMarginLeft = 0x2,
  kVMLStyleCenterX = 0x4,
  kVMLStyleTop = 0x10,
  kVMLStyleMarginTop = 0x20,
  kVMLStyleCenterY = 0x40,
  kVMLStyleFitShape = 0x100,
  kVMLStyleWidth = 0x10000,
  kVMLStyleHeight = 0x20000,
  kVMLStyleZIndex = 0x40000,
  kVMLStyleRotation = 0x80000,
  kVMLStyleFlipX = 0x100000,
  kVMLStyleFlipY = 0x200000,
  kVMLStyleLayoutFlow = 0x400000,
  kVMLStyleTextAnchor = 0x800000,
  kVMLStyleHidden = 0x1000000,
  kVMLStyleWrapLeft = 0x10000000,
  kVMLStyleWrapRight = 0x20000000,
  kVMLStyleWrapTop = 0x40000000,
  kVMLStyleWrapBottom = 0x80000000u,
};

// A parsed style attribute; zero-filled by its user before parsing.
struct VMLStyle {
  uint32_t flags;
  uint16_t position;     // static 0, absolute 1, relative 2
  uint16_t layoutFlow;
  int32_t rotation;      // tenths of a degree
  uint32_t textAnchor;
  VMLPositionBlock box;  // z-index to percent flags
  int32_t fontSize;      // half points
  char16_t fontFamily[64];
};
static_assert(sizeof(VMLStyle) == 252, "VMLStyle is 252 bytes");

// Every reader takes the text with its length and reads no unit at or past
// text + length; a NUL also ends the text.
uint16_t VMLParseStyle(VMLStyle* style, const char16_t* text, uint32_t length, VMLState* state);
uint16_t VMLParseLength(VMLLength* out, const char16_t* text, uint32_t length, uint32_t* end,
                        VMLState* state);
uint16_t VMLLengthToTwips(const VMLLength* length, int32_t* out);
uint16_t VMLParseDecimal(const char16_t* text, uint32_t length, VMLDecimal* out, uint16_t* end);
int32_t VMLDecimalToInt(VMLDecimal d);
VMLDecimal VMLDecimalMulInt(uint32_t factor, VMLDecimal d);
uint16_t VMLParseColor(const char16_t* text, uint32_t length, uint32_t* colour);
uint16_t VMLNormalizeRotation(VMLStyle* style);

// An optional sign and decimal digits of text[0..length), wrapping in 32
// bits; *consumed (optional) is the units read, 0 when no digit was found.
int32_t VMLReadInteger(const char16_t* text, uint32_t length, uint32_t* consumed);

// ---- Formulas, adjust values and path strings (formulas.cpp, path.cpp) ------------

uint16_t VMLParseAdjustValues(const char16_t* text, uint32_t length, VMLState* state);
// Evaluates one formula into *slot and counts it; past the 128th result of
// one v:formulas nothing is evaluated (0, count unchanged).
uint16_t VMLEvalFormula(const char16_t* text, uint32_t length, int32_t* slot, VMLState* state);
uint16_t VMLFormulaArgument(const char16_t* text, uint32_t length, int32_t* value,
                            uint32_t* consumed, VMLState* state);
uint16_t VMLFormulaNamedValue(const char16_t* text, uint32_t length, int32_t* value,
                              uint16_t* consumed, VMLState* state);
uint16_t VMLSetPathText(const char16_t* text, uint32_t length, VMLState* state);
uint16_t VMLParsePoint(const char16_t* text, uint32_t length, int32_t* consumed, VMLState* state);
// Appends a point to the point buffer (13 at the cap of 65535 points).
uint16_t VMLAddPoint(int32_t x, int32_t y, VMLState* state);
uint32_t VMLPathIsRectangle(VMLState* state);
uint16_t VMLOutputPath(VMLState* state);

// ---- Frames, placement and transforms (frames.cpp) -----------------------------

// Pushes the frame of a shape-like element; 13 when the stack cannot grow
// (the stack as it was).
uint16_t VMLPushFrame(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
// Pops the frames above count that a read cut short left open (783 for each
// that pushed a transform) and points the top frame at what remains.
void VMLPopFramesTo(uint16_t count, VMLState* state);
// Places the top frame by style (may be null) and its coordinate system
// (coordFlags: 1 coordorigin given, 2 coordsize given), opens the drawing
// when it is not open, and sends the frame's transform.
uint16_t VMLApplyShapeStyle(VMLStyle* style, uint16_t coordFlags, VMLState* state);
uint16_t VMLBeginFrame(VMLStyle* style, VMLState* state);
uint16_t VMLOutputTransform(VMLState* state);
// Pops the top frame (783 when it sent a transform), maps the shape's
// bounds into the parent's coordinates and asks the host whether to go on.
uint16_t VMLEndShape(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
// Maps n (x, y) pairs from frame's coordinate system into its placement box.
uint16_t VMLScalePoints(const VMLFrame* frame, int32_t* points, uint16_t n);
// a x b / c in 32 bits: absolute values in 64 bits, both factors halved
// with the divisor while the product would not fit.
int32_t VMLMulDiv(int32_t a, int32_t b, int32_t c);

// Length of text up to its NUL, reading at most max units.
uint32_t VMLTextLength(const char16_t* text, uint32_t max);

// A tag group of the VML vocabularies (VML, Office, Word, Excel,
// PowerPoint).
inline bool VMLIsVmlGroup(uint32_t g) {
  return g == kVMLGroupVml || g == kVMLGroupWord || g == kVMLGroupOffice || g == kVMLGroupExcel ||
         g == kVMLGroupPowerPoint;
}

// The value of an attribute of the current start tag (its length with the
// NUL in *length, when given), or null.
inline const char16_t* VMLGetAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                                  uint32_t* length) {
  const char16_t* v = nullptr;
  uint32_t n = 0;
  if (UTXMLGetAttribute(reader, group, name, &v, &n) != 0 || !v) return nullptr;
  if (length) *length = n;
  return v;
}

// The group of the relationships namespace, as the DrawingML tag maps
// register it.
constexpr uint32_t kVMLGroupRelationships = 0x10000;

// The relationship Id of the current start tag: r:id (its namespace
// registered or not), else o:relid; its length with the NUL in *length.
inline const char16_t* VMLRelationshipId(UTXMLREADER* reader, uint32_t* length) {
  const char16_t* v = VMLGetAttr(reader, kVMLGroupRelationships, "id", length);
  if (!v) v = VMLGetAttr(reader, 0, "id", length);
  if (!v) v = VMLGetAttr(reader, kVMLGroupOffice, "relid", length);
  return v;
}

// An attribute value of length units (with its NUL) equals the ASCII text,
// compared with the NUL.
inline bool VMLValueIs(const char16_t* value, uint32_t length, const char* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  if (!value || length != n + 1) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (value[i] != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// A length in twips (VMLParseLength, VMLLengthToTwips): false when the text
// gives none, *out then unchanged.
bool VMLLengthTwips(const char16_t* text, uint32_t length, VMLState* state, int32_t* out);

#endif
