/* oa12paint.h: reading and resolving DrawingML paint: colours and their
 * modifiers, themes and theme overrides with their fonts and style lists,
 * colour maps, fills, outlines and the style references that complete a fill
 * or an outline from the theme.
 *
 * Element readers follow the tag-stack protocol (o12tagstack.h): each is
 * entered with the XML reader on its element's start tag, already pushed on
 * the state's tag stack, and returns after popping that element's end tag,
 * unless its comment says it reads attributes only. Records are those of
 * oa12color.h, oa12fill.h, oa12line.h and oa12theme.h. */
#ifndef OA12PAINT_H
#define OA12PAINT_H

#include <stdint.h>

#include "oa12color.h"
#include "oa12fill.h"
#include "o12tagrecord.h"
#include "oa12line.h"
#include "oa12state.h"
#include "oa12theme.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Colours ------------------------------------------------------------ */

/* Reads one of the six colour elements (tagId: its main-map id) with its
 * modifiers into colour. Clears only the flags word; the value is written
 * only when the element gives one. */
FUT_EXPORT uint16_t Oa12ParseColorType(UTXMLREADER* reader, uint32_t tagId, Oa12Color* colour,
                                       Oa12State* state);
/* The literal value with its HSL modifiers, tint and shade applied
 * (0x00BBGGRR); alpha is not applied. */
FUT_EXPORT uint32_t Oa12CalculateColor(const Oa12Color* colour);
FUT_EXPORT uint32_t Oa12ConvertHSLtoRGB(uint32_t hue, uint32_t saturation, int32_t luminance);
/* Writes nothing unless all three pointers are given. */
FUT_EXPORT void Oa12ConvertRGBtoHSL(uint32_t colour, uint32_t* hue, uint32_t* saturation,
                                    uint32_t* luminance);
/* A scheme colour through the state's colour map (through the theme when no
 * map is installed). *colour is 0xFFFFFFFF unless the answer is 0. */
FUT_EXPORT uint16_t Oa12GetMapColor(uint32_t scheme, uint32_t* colour, Oa12State* state);
/* A scheme colour of the current override (when it has a colour scheme) or
 * of the current theme. */
FUT_EXPORT uint16_t Oa12GetThemeColor(uint32_t scheme, uint32_t* colour, Oa12State* state);

/* ---- Themes, colour maps and fonts --------------------------------------- */

/* Reads a theme part from before its root; adds one theme named name and
 * makes it the current theme. */
FUT_EXPORT uint16_t Oa12ParseTheme(UTXMLREADER* reader, const char16_t* name, Oa12State* state);
/* The same for a theme-override part; the new override becomes current. */
FUT_EXPORT uint16_t Oa12ParseThemeOverride(UTXMLREADER* reader, const char16_t* name,
                                           Oa12State* state);
/* Index of the first theme (override) of that name, compared over at most
 * 256 units, or -1. */
FUT_EXPORT int32_t Oa12FindTheme(const char16_t* name, Oa12State* state);
FUT_EXPORT int32_t Oa12FindThemeOverride(const char16_t* name, Oa12State* state);
/* Reads the attributes of a colour-map element into map (values only);
 * neither its children nor its end tag. 0, or the XML reader's status when
 * it could not decode an attribute for want of memory. */
FUT_EXPORT uint16_t Oa12ParseColorMap(UTXMLREADER* reader, Oa12ColorMap* map, Oa12State* state);
/* which: 1 major, 2 minor; script: 1 latin, 2 east-asian, 3 complex. */
FUT_EXPORT uint16_t Oa12GetThemeFont(uint32_t which, uint32_t script, uint32_t* fontId,
                                     Oa12State* state);
/* The host font id of the "typeface" attribute of the current element
 * (attributes only): theme font references resolved, other names given one
 * id each through the typeface cache and declared to the host once. */
FUT_EXPORT uint16_t Oa12ParseFontFace(UTXMLREADER* reader, uint32_t* fontId, Oa12State* state);

/* ---- Fills ------------------------------------------------------------------ */

FUT_EXPORT uint16_t Oa12ParseSOLIDFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseGRADFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParsePATTFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseBLIPFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
/* Destroys the previous content and sets kind 3; reads nothing (the caller
 * consumes the element). */
FUT_EXPORT uint16_t Oa12ParseNOFILL(Oa12Fill* fill);
/* The fill wrapper of table styles: one of the five fill elements inside. */
FUT_EXPORT uint16_t Oa12ParseFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseBLIP(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state);
/* Attributes of tile only; 0, or the XML reader's status for a value it
 * could not decode for want of memory. */
FUT_EXPORT uint16_t Oa12ParseTILE(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state);
/* Deep copy: the destination's old content is destroyed first. */
FUT_EXPORT void Oa12CopyFill(Oa12Fill* destination, const Oa12Fill* source);
/* Completes the child from the parent where the child lacks colour or kind. */
FUT_EXPORT void Oa12InheritFill(Oa12Fill* child, const Oa12Fill* parent);

/* ---- Lines and style references ------------------------------------------- */

/* ln, lnL, lnR, lnT or lnB. */
FUT_EXPORT uint16_t Oa12ParseLine(UTXMLREADER* reader, Oa12Line* line, Oa12State* state);
/* Attributes of headEnd or tailEnd only; 0, or the XML reader's status for
 * a value it could not decode for want of memory. */
FUT_EXPORT uint16_t Oa12ParseLineEnd(UTXMLREADER* reader, Oa12LineEnd* end);
FUT_EXPORT void Oa12CopyLine(Oa12Line* destination, const Oa12Line* source);
FUT_EXPORT void Oa12InheritLine(Oa12Line* child, const Oa12Line* parent);
/* fillRef / lnRef: complete the target from the referenced theme style. The
 * theme's style entries are only looked at: the target receives deep
 * copies, nothing of the theme is ever owned or freed through it. */
FUT_EXPORT uint16_t Oa12ParseFILLREF(UTXMLREADER* reader, Oa12Fill* target, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseLNREF(UTXMLREADER* reader, Oa12Line* target, Oa12State* state);

/* ---- Typeface cache and theme lists ------------------------------------- */

/* Font id of a cached typeface (length and all units equal), or 0. */
FUT_EXPORT uint32_t Oa12FindFont(const Oa12FontCache* cache, const char16_t* name, uint32_t length);
/* Appends a zeroed cache entry: 0 or 0xFF9A. */
FUT_EXPORT uint16_t Oa12AddFont(Oa12FontCache* cache);
/* Appends a zeroed theme: 0 or 30. */
FUT_EXPORT uint16_t Oa12AddTheme(Oa12List* themes);
/* Appends a zeroed fill: 0 or 0xFF9A. */
FUT_EXPORT uint16_t Oa12AddFillStyle(Oa12List* fills);

#ifdef __cplusplus
}

/* Library-internal operations (hidden; reachable from the static library's
 * tests and the other DrawingML families). */


/* Attribute helpers of the paint readers (over the shared reading steps
 * of core/fut/drawingml/shared/read_steps.h). */
/* An attribute's value of the current start tag, or NULL. When failure is
 * given and the XML reader could not decode the value for want of memory,
 * *failure receives its status (the first one kept) and the attribute reads
 * as absent; the element reader then answers it. */
const char16_t* Oa12PaintAttr(UTXMLREADER* reader, uint32_t group, const char* name,
                              uint16_t* failure = nullptr);
/* An integer attribute (optional sign and digits, leading blanks passed
 * over), saturated to 32 bits; no digits read as 0. False when absent. */
bool Oa12PaintInt(UTXMLREADER* reader, uint32_t group, const char* name, int32_t* value,
                  uint16_t* failure = nullptr);
/* True for a start or end tag of one of the six colour elements. */
bool Oa12PaintIsColor(const O12TagRecord* tag);

/* Theme readers, each entered on its element's start tag. */
uint16_t Oa12ParseCLRSCHEME(UTXMLREADER* reader, Oa12Color* colours, Oa12State* state);
uint16_t Oa12ParseThemeColor(UTXMLREADER* reader, Oa12Color* colour, Oa12State* state);
uint16_t Oa12ParseFMTSCHEME(UTXMLREADER* reader, Oa12Theme* theme, Oa12State* state);
uint16_t Oa12ParseFILLSTYLE(UTXMLREADER* reader, Oa12List* fills, Oa12State* state);
uint16_t Oa12ParseLNSTYLELST(UTXMLREADER* reader, Oa12List* lines, Oa12State* state);
uint16_t Oa12ParseFONTSCHEME(UTXMLREADER* reader, Oa12Theme* theme, Oa12State* state);
/* majorFont, minorFont (and the table-style text style's font collection). */
uint16_t Oa12ParseFontCollection(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state);
/* Attributes of an a:font element: only the Japanese script is taken. */
uint16_t Oa12ParseFontScript(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state);

/* Fill readers' parts. */
/* The children of an element that holds a colour: each colour element is
 * read into colour (*got, when given, set for each one read without
 * failure), any other child skipped; a child that is the main-group element
 * nestedId is malformed (kOa12NoNesting: no such check). */
constexpr uint32_t kOa12NoNesting = 0xFFFFFFFFu;
uint16_t Oa12ReadColorChildren(UTXMLREADER* reader, uint32_t nestedId, Oa12Color* colour,
                               bool* got, Oa12State* state);
uint16_t Oa12ParseGSLST(UTXMLREADER* reader, Oa12List* stops, Oa12State* state);
uint16_t Oa12ParseGradPath(UTXMLREADER* reader, Oa12GradientBlock* gradient, Oa12State* state);
uint16_t Oa12ParseSTRETCH(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state);
uint16_t Oa12ParseCLRCHANGE(UTXMLREADER* reader, Oa12Color* from, Oa12Color* to, Oa12State* state);

/* Value maps (rows sorted by name; ids as the records store them). */
enum {
  kOa12SchemeMapRows = 17,
  kOa12PresetColorRows = 140,
  kOa12PresetPatternRows = 54,
  kOa12DashMapRows = 11,
  kOa12LineEndMapRows = 6
};
extern const UTXMLMAPENTRY kOa12SchemeMap[kOa12SchemeMapRows];       /* id: scheme index */
extern const UTXMLMAPENTRY kOa12PresetColorMap[kOa12PresetColorRows]; /* id: 0x00BBGGRR */
extern const UTXMLMAPENTRY kOa12PresetPatternMap[kOa12PresetPatternRows]; /* id: 1..54 */
extern const UTXMLMAPENTRY kOa12DashMap[kOa12DashMapRows];           /* id: 1..11 */
extern const UTXMLMAPENTRY kOa12LineEndMap[kOa12LineEndMapRows];     /* id: 1..6 */
/* scRGB entry p = round(255 * (p / 100) ^ (1 / 2.2)), p = 0..100. */
extern const uint8_t kOa12ScRgbTable[101];

/* The 8 x 8 bitmap of a preset pattern (1..54): eight row bytes from the
 * top, bit 7 the leftmost pixel; a clear bit is foreground, a set bit
 * background. NULL for any other preset. */
const uint8_t* Oa12PatternRows(uint32_t preset);
#endif

#endif /* OA12PAINT_H */
