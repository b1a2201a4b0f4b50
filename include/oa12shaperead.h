/* oa12shaperead.h: reading a DrawingML shape (non-visual properties, shape
 * properties, transform, preset and custom geometry, picture, hyperlink,
 * video link, style references, graphic data) into an Oa12Shape, completing
 * a shape from a parent shape, and sending a shape to the host.
 *
 * Element readers follow the tag-stack protocol (o12tagstack.h): each is
 * entered with the XML reader on its element's start tag, already pushed on
 * the state's tag stack, and returns after popping that element's end tag,
 * unless its comment says it reads attributes only (the caller's loop then
 * meets the content and the end tag). They take the XML reader first, the
 * record second and the state last, and answer a 16-bit status. */
#ifndef OA12SHAPEREAD_H
#define OA12SHAPEREAD_H

#include <stdint.h>

#include "host.h"
#include "oa12host.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12text.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shape readers ---------------------------------------------------------- */

/* cNvPr: id, name (text-box prefix), descr, hidden; hlinkClick child. */
FUT_EXPORT uint16_t Oa12ParseCNVPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* cNvSpPr: txBox="1" sets the text-box flag. Attributes only; 0, or the XML
 * reader's status for a value it could not decode for want of memory. */
FUT_EXPORT uint16_t Oa12ParseCNVSPPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* spPr: transform, geometry, fill, line, effect list, each while not given. */
FUT_EXPORT uint16_t Oa12ParseSPPR(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* xfrm: rotation (normalised to 0..21600000), flips, off, ext, chOff, chExt. */
FUT_EXPORT uint16_t Oa12ParseXFRM(UTXMLREADER* reader, Oa12Xfrm* xfrm, Oa12State* state);
/* off (x, y) and ext (cx, cy; negative read as 0) into pair[0], pair[1];
 * an absent attribute leaves its field. Attributes only; 0, or the XML
 * reader's status for a value it could not decode for want of memory. */
FUT_EXPORT uint16_t Oa12ParseOFF(UTXMLREADER* reader, int32_t* pair);
FUT_EXPORT uint16_t Oa12ParseEXT(UTXMLREADER* reader, int32_t* pair);
/* prstGeom: the preset id of prst (unknown names leave the kind), avLst. */
FUT_EXPORT uint16_t Oa12ParsePRSTGEOM(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* avLst: one Oa12Adjust per gd ("val n" formulas; other formulas give 0). */
FUT_EXPORT uint16_t Oa12ParseAVLST(UTXMLREADER* reader, Oa12List* adjusts, Oa12State* state);
/* custGeom: pathLst; on success the kind becomes kOa12KindCustom. */
FUT_EXPORT uint16_t Oa12ParseCUSTGEOM(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* pathLst: one Oa12Path per path. */
FUT_EXPORT uint16_t Oa12ParsePATHLST(UTXMLREADER* reader, Oa12List* paths, Oa12State* state);
/* path: attributes, commands and their points; the valid word is set after
 * the reading, also when it failed. */
FUT_EXPORT uint16_t Oa12ParseCustPath(UTXMLREADER* reader, Oa12Path* path, Oa12State* state);
/* The pt children of one moveTo, lnTo, cubicBezTo or quadBezTo: the points
 * are appended and the path's last command gets their count. */
FUT_EXPORT uint16_t Oa12ParsePT(UTXMLREADER* reader, Oa12Path* path, Oa12State* state);
/* arcTo: wR, hR, stAng, swAng give two points (attributes only). */
FUT_EXPORT uint16_t Oa12ParseARCTO(UTXMLREADER* reader, Oa12Path* path, Oa12PathCommand* command);

/* Completes child from parent where the child lacks kind, transform, fill,
 * line or (for text bodies with content on both sides) body properties. */
FUT_EXPORT void Oa12InheritShapeProps(Oa12Shape* child, const Oa12Shape* parent);
/* A list-style level from its parent level: hasContent := 1, then paragraph
 * properties and default character properties by their presence bits. */
FUT_EXPORT void Oa12InheritStyle(Oa12ParaProps* level, const Oa12ParaProps* parent);

/* ---- Pictures, hyperlinks, style references, graphic data ---------------- */

/* pic: nvPicPr (cNvPr), blipFill (picture fill), spPr, style. */
FUT_EXPORT uint16_t Oa12ParsePIC(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* hlinkClick: the relationship's target and mode, or a "ppaction:" action
 * through the hyperlink callback. Attributes only. */
FUT_EXPORT uint16_t Oa12ParseHLINKCLICK(UTXMLREADER* reader, Oa12Hyperlink* link, Oa12State* state);
/* videoFile: the linked part's range and target. Attributes only; the
 * caller sets the shape's kOa12ShapeMedia afterwards. */
FUT_EXPORT uint16_t Oa12ParseVIDEOFILE(UTXMLREADER* reader, Oa12Media* media, Oa12State* state);
/* style: fillRef, lnRef, fontRef. */
FUT_EXPORT uint16_t Oa12ParseSTYLE(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* fontRef: the theme's major or minor fonts and a colour. */
FUT_EXPORT uint16_t Oa12ParseFONTREF(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state);
/* graphic: the first graphicData decides the kind. */
FUT_EXPORT uint16_t Oa12ParseGRAPHIC(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseGRAPHICDATA(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* mc:AlternateContent inside graphic data: filter elements of every Choice
 * go to the element callback; Fallback is skipped. */
FUT_EXPORT uint16_t Oa12ParseAlternateContent(UTXMLREADER* reader, Oa12Shape* shape,
                                              Oa12State* state);

/* ---- Shape output -------------------------------------------------------------- */

/* Sends one shape. done (may be NULL) is 0 on entry and 1 once the shape
 * went out completely; a shape whose output the host stopped (done 0) is
 * continued by calling again with the same shape. Without done the output
 * is never stopped. */
FUT_EXPORT void Oa12OutputShape(uint32_t* done, Oa12Shape* shape, Oa12State* state);
/* The frame transform (record 782), stored as the state's output frame. */
FUT_EXPORT void Oa12OutputTransform(Oa12Shape* shape, Oa12State* state,
                                    const HostFunctionTable* table);
/* The pen of a line (attribute 257's payload); answers pen. */
FUT_EXPORT Oa12Pen* Oa12GetLinePen(Oa12Pen* pen, const Oa12Line* line, Oa12State* state);
/* The brush of a fill (attribute 275's payload), sending the pattern
 * bitmap, gradient or picture-brush object it needs; answers brush. */
FUT_EXPORT Oa12Brush* Oa12SetupFillBrush(Oa12Brush* brush, const Oa12Fill* fill, Oa12State* state,
                                         const HostFunctionTable* table);
/* Attribute 275 with the fill's brush. */
FUT_EXPORT void Oa12OutputFill(const Oa12Fill* fill, Oa12State* state,
                               const HostFunctionTable* table);
/* Attribute 257 with the line's pen, then its head and tail ends. */
FUT_EXPORT void Oa12OutputLine(const Oa12Line* line, Oa12State* state,
                               const HostFunctionTable* table);
/* One line end: code kOa12AttrLineHead or kOa12AttrLineTail. */
FUT_EXPORT void Oa12OutputLineEnd(uint32_t code, const Oa12Line* line,
                                  const HostFunctionTable* table);
/* Opens the hyperlink object (reference first) when the target is not
 * empty; the caller ends it with HostEndObject(kOa12ObjHyperlink,
 * kOa12HyperlinkEndId). */
FUT_EXPORT void Oa12OutputHyperlink(const Oa12Hyperlink* link, Oa12State* state,
                                    const HostFunctionTable* table);
/* What the shape draws, by graphic kind (preset record or primitive,
 * custom paths; tables, charts, diagrams and VML drawings through their
 * families). */
FUT_EXPORT void Oa12OutputShapeContent(Oa12Shape* shape, Oa12State* state,
                                       const HostFunctionTable* table);
/* One custom-geometry path (nothing unless its valid word is set). */
FUT_EXPORT void Oa12OutputPath(const Oa12Shape* shape, const Oa12Path* path,
                               const HostFunctionTable* table);
/* The picture of the shape's picture fill (nothing without image data or a
 * link target). */
FUT_EXPORT void Oa12OutputPicture(Oa12Shape* shape, Oa12State* state,
                                  const HostFunctionTable* table);

/* ---- Save points ------------------------------------------------------------------ */

/* Order at a save point: Oa12SaveShape, then Oa12SaveState; on the way
 * back Oa12RestoreState, then Oa12RestoreShape (which reads the frame that
 * the state restore put back).
 *
 * Copies the shape's kind, flags and transform into the state's output
 * frame; for a chart, its data goes into the state's dynamic store under
 * savePoint and the chart's blocks are freed. 50 for a shape that is not a
 * chart; else the chart save's status. */
FUT_EXPORT uint16_t Oa12SaveShape(Oa12Shape* shape, uint16_t savePoint, Oa12State* state);
/* Copies them back from the output frame; for a chart, its data comes back
 * from exactly savePoint. 25 for a shape that is not a chart (or a chart
 * with nothing saved under savePoint); 15, shape untouched, when the shape
 * holds a graphic-data record and the saved frame's kind is not its own. */
FUT_EXPORT uint16_t Oa12RestoreShape(Oa12Shape* shape, uint16_t savePoint, Oa12State* state);

#ifdef __cplusplus
}

/* Library-internal (hidden; reachable from the static library's tests). */

/* Preset ids: the preset name's id (1..187), 0 when unknown. */
uint32_t Oa12PresetId(const char16_t* name);
/* The host record code of a preset id (1..187): the preset shape code, or
 * the primitive's record code for arc, ellipse, line, lineInv, pieWedge,
 * rect, roundRect and straightConnector1; 0 outside 1..187. */
uint32_t Oa12PresetHostCode(uint32_t presetId);
/* The adjust-name index (1 adj .. 9 adj8), 0 when unmapped. */
uint32_t Oa12AdjustNameIndex(const char16_t* name);
#endif

#endif /* OA12SHAPEREAD_H */
