// vml_read.h: the routines of the VML reading pass that its parts call
// across files: the reading loop and dispatcher, pens, brushes, images and
// the drawing object, and text boxes, text paths, comment text and form
// controls.
#ifndef FUT_VML_READ_H
#define FUT_VML_READ_H

#include <cstdint>

#include "vml/vml_internal.h"

// ---- Reading loop and dispatcher ----------------------------------------
// Reads the current shape from the reader's position until its root closes
// or the host asks for a break.
uint16_t VMLReadDrawingElements(UTXMLREADER* reader, VMLState* state);
// One VML tag of the reading pass.
uint16_t VMLDispatchElement(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);

// ---- Pens, brushes, images and the drawing object --------------------------
uint16_t VMLHandleStroke(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
uint16_t VMLHandleFill(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
uint16_t VMLHandleImageData(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* state);
void VMLOutputPenBrush(VMLState* state);
uint16_t VMLOutputFill(VMLState* state);
uint16_t VMLOutputImageObject(VMLImageRel* rel, uint32_t* id, VMLState* state);
uint16_t VMLOutputDrawingObject(VMLState* state);
// The image of a shape that ends (shape flag 2): sent, placed, or kept for
// the drawing object of an OLE shape.
uint16_t VMLOutputShapePicture(VMLState* state);

// ---- Text boxes, text paths, comment text and controls -------------------
// Reads the element whose start tag the reader stands on, and its content.
uint16_t VMLReadTextboxContent(UTXMLREADER* reader, VMLState* state);
void VMLOutputTextboxFrame(const VMLStyle* style, VMLState* state);
uint16_t VMLOutputTextPath(UTXMLREADER* reader, VMLState* state);
uint16_t VMLOutputCommentTextData(UTXMLREADER* reader, VMLState* state);
uint16_t VMLOutputControlObject(VMLState* state);
uint16_t VMLOutputControlGlyph(VMLState* state);

#endif
