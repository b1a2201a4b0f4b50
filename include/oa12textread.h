/* oa12textread.h: the readers of DrawingML text bodies (body properties,
 * list styles, paragraphs, runs, line breaks and fields) and of paragraph
 * and character properties (pPr, list-style levels, rPr, bullets, spacing
 * and tab stops), with the inherit and default operations that complete
 * those properties level by level.
 *
 * Element readers follow the tag-stack protocol (o12tagstack.h): each is
 * entered with the XML reader on its element's start tag, already pushed on
 * the state's tag stack, and returns after popping that element's end tag,
 * unless its comment says it reads attributes only (the caller's loop then
 * meets the content and pops the end tag). Records are those of oa12text.h;
 * what the readers put into them is owned by the records and freed by the
 * Destroy operations there.
 *
 * Presence bits decide inheritance: a reader sets a field's bit with each
 * value it reads (only after the value's reader succeeded); an Inherit
 * operation copies a field only where the child's bit is clear and the
 * parent's set, and then sets the child's bit, so the first source applied
 * wins. */
#ifndef OA12TEXTREAD_H
#define OA12TEXTREAD_H

#include <stdint.h>

#include "oa12shape.h"
#include "oa12state.h"
#include "oa12text.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Text bodies ----------------------------------------------------------- */

/* A txBody (or a text body of the chart, diagram, chart-drawing,
 * diagram-drawing or filter vocabularies that carries the text body's tag
 * id). withDefaults non-zero gives the body, its paragraphs and runs their
 * defaults. 9 for a nested text body or a mismatched end tag; 30 when a
 * paragraph or run cannot be appended; 0xFF9A when text cannot grow. What
 * was read stays in the body (Oa12DestroyTextBody frees it). */
FUT_EXPORT uint16_t Oa12ParseTXBODY(UTXMLREADER* reader, Oa12TextBody* body, uint32_t withDefaults,
                                    Oa12State* state);
/* bodyPr: anchor, insets, wrapping, vertical text, rotation (added to the
 * body's transform), columns and autofit. */
FUT_EXPORT uint16_t Oa12ParseBODYPR(UTXMLREADER* reader, Oa12TextBody* body, uint32_t withDefaults,
                                    Oa12State* state);
/* lstStyle, or a filter's own list-style element (a master's title, body or
 * other text style): ends when the element it was entered on is closed. */
FUT_EXPORT uint16_t Oa12ParseStyleList(UTXMLREADER* reader, Oa12ListStyle* style, Oa12State* state);
/* One paragraph p. */
FUT_EXPORT uint16_t Oa12ParseP(UTXMLREADER* reader, Oa12Para* para, uint32_t withDefaults,
                               Oa12State* state);
/* A run r or a line break br. */
FUT_EXPORT uint16_t Oa12ParseR(UTXMLREADER* reader, Oa12Run* run, uint32_t withDefaults,
                               Oa12State* state);
/* The character content of a t, appended to the run's text through the
 * state's scratch buffer; the end tag of t is left to the caller's loop. */
FUT_EXPORT uint16_t Oa12ParseT(UTXMLREADER* reader, Oa12Run* run, Oa12State* state);
/* txSp of a connector or group: the text body and transform of the shape. */
FUT_EXPORT uint16_t Oa12ParseTXSP(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* Append one zeroed entry: 0, or 30 with the list left as it was. */
FUT_EXPORT uint16_t Oa12AddPara(Oa12List* paras);
FUT_EXPORT uint16_t Oa12AddRun(Oa12List* runs);

/* ---- Paragraph and character properties ----------------------------------- */

/* pPr into props (level, margins, indent, alignment, right-to-left,
 * bullets, spacing, tab stops, default character properties). */
FUT_EXPORT uint16_t Oa12ParsePPR(UTXMLREADER* reader, Oa12ParaProps* props, Oa12State* state);
/* One list-style level (defPPr, lvl1pPr .. lvl9pPr): pPr without "lvl" and
 * "rtl", with "defTabSz". The caller sets the level field. */
FUT_EXPORT uint16_t Oa12ParseStyleLevel(UTXMLREADER* reader, Oa12ParaProps* props, Oa12State* state);
/* rPr, defRPr or endParaRPr. */
FUT_EXPORT uint16_t Oa12ParseRPR(UTXMLREADER* reader, Oa12CharProps* props, Oa12State* state);
/* lnSpc, spcBef or spcAft into one spacing word (kOa12Percent: 240ths of a
 * line; else twips). */
FUT_EXPORT uint16_t Oa12ParseSpacing(UTXMLREADER* reader, uint32_t* value, Oa12State* state);
/* tabLst: each tab appended to tabs (Oa12TabStop). */
FUT_EXPORT uint16_t Oa12ParseTABLST(UTXMLREADER* reader, Oa12List* tabs, Oa12State* state);
/* Attributes only. buAutoNum: scheme, kind and first number. */
FUT_EXPORT uint16_t Oa12ParseBUAUTONUM(UTXMLREADER* reader, Oa12Bullet* bullet);
/* Attributes only. buSzPct and buSzPts: the bullet size. */
FUT_EXPORT uint16_t Oa12ParseBUSZPCT(UTXMLREADER* reader, Oa12Bullet* bullet);
FUT_EXPORT uint16_t Oa12ParseBUSZPTS(UTXMLREADER* reader, Oa12Bullet* bullet);
/* buClr: the colour element inside into the bullet colour. */
FUT_EXPORT uint16_t Oa12ParseBUCLR(UTXMLREADER* reader, Oa12Bullet* bullet, Oa12State* state);

/* Completes child from parent: alignment, spacing, margins, indent, default
 * tab and tab stops (a copy the child owns). Level, right-to-left and
 * bullets are left alone. */
FUT_EXPORT void Oa12InheritParaProps(Oa12ParaFormat* child, const Oa12ParaFormat* parent);
/* Completes the child's bullet: kind (with scheme and first number, or the
 * character), colour, font and size, or their follows-the-text bits. */
FUT_EXPORT void Oa12InheritBulletProps(Oa12ParaFormat* child, const Oa12ParaFormat* parent);
/* Completes character properties: size, baseline, bold, italic, underline,
 * strike, caps, spacing, the five fonts, the fill (a copy the child owns),
 * the effects bit and the font-reference colour. Language, hyperlink,
 * no-fill and right-to-left are not inherited. */
FUT_EXPORT void Oa12InheritCharProps(Oa12CharProps* child, const Oa12CharProps* parent);
/* Defaults of a fresh record, without presence bits (the character
 * defaults take the current shape's style font reference, or the theme's
 * minor font and the tx1 colour). */
FUT_EXPORT void Oa12SetDefaultParaProps(Oa12ParaFormat* format);
FUT_EXPORT void Oa12SetDefaultCharProps(Oa12CharProps* props, Oa12State* state);

#ifdef __cplusplus
}

/* Library-internal (hidden; reachable from the static library's tests). */

/* The loop step, skip and text helpers these readers share with the
 * other DrawingML families are in core/fut/drawingml/shared/read_steps.h. */
/* True when the start tag just pushed is a direct child of the element at
 * entryTop (anything deeper lies inside an element read for its attributes
 * only, and is skipped). */
bool Oa12TextIsChild(const Oa12State* state, int32_t entryTop);
/* An attribute's value of the current start tag (group of the DrawingML
 * main vocabulary), or NULL. When the XML reader could not decode the value
 * for want of memory, *failure receives its status (the first one kept)
 * and the attribute reads as absent; the element reader then answers it. */
const char16_t* Oa12TextAttr(UTXMLREADER* reader, const char* name, uint16_t* failure);
/* An integer attribute: optional blanks and sign, then digits, read in 64
 * bits and saturated there (no digits read as 0). False when absent. */
bool Oa12TextInt(UTXMLREADER* reader, const char* name, int64_t* value, uint16_t* failure);
/* EMU to twips, (v + 318) / 635 truncated toward zero, in 64 bits. */
int64_t Oa12EmuToTwips(int64_t emu);
/* v clamped to lo..hi. */
int64_t Oa12Clamp64(int64_t v, int64_t lo, int64_t hi);
/* Row id of text in a sorted value map, or 0 when absent. */
uint32_t Oa12TextLookup(const char16_t* text, const UTXMLMAPENTRY* map, uint32_t rows);
/* True for a text body's tag: the text body's id in the DrawingML, chart,
 * diagram, chart-drawing, diagram-drawing, markup-compatibility or filter
 * groups. */
bool Oa12IsTextBodyTag(const O12TagRecord* tag);

/* Value maps (rows sorted by name in byte order). */
enum {
  kOa12FieldTypeRows = 15,
  kOa12CharAttrRows = 15,
  kOa12UnderlineRows = 18,
  kOa12LanguageRows = 5,
  kOa12AutoNumRows = 41,
  kOa12VertRows = 7
};
extern const UTXMLMAPENTRY kOa12FieldTypeMap[kOa12FieldTypeRows];
extern const UTXMLMAPENTRY kOa12CharAttrMap[kOa12CharAttrRows];
extern const UTXMLMAPENTRY kOa12UnderlineMap[kOa12UnderlineRows];
extern const UTXMLMAPENTRY kOa12LanguageMap[kOa12LanguageRows];
extern const UTXMLMAPENTRY kOa12AutoNumMap[kOa12AutoNumRows];
extern const UTXMLMAPENTRY kOa12VertMap[kOa12VertRows];

/* Ids of the character-attribute map. */
enum {
  kOa12AttrAltLang = 1,
  kOa12AttrB = 2,
  kOa12AttrBaseline = 3,
  kOa12AttrCap = 4,
  kOa12AttrDirty = 5,
  kOa12AttrI = 6,
  kOa12AttrKern = 7,
  kOa12AttrKumimoji = 8,
  kOa12AttrLang = 9,
  kOa12AttrNormalizeH = 10,
  kOa12AttrSmtClean = 11,
  kOa12AttrSpc = 12,
  kOa12AttrStrike = 13,
  kOa12AttrSz = 14,
  kOa12AttrU = 15
};
enum { kOa12UnderlineNone = 13 };
enum { kOa12LanguageHebrew = 5 };
#endif

#endif /* OA12TEXTREAD_H */
