// vml_text.h: what the text and control files of the VML family share: the
// flags of the current-shape block that they read, the lookup of a
// relationship that the part's VML refers to and the opening of its member,
// and the drawing object's record and sheet placement.
#ifndef FUT_VML_TEXT_H
#define FUT_VML_TEXT_H

#include <cstdint>

#include "vml/vml_internal.h"

// Flags of VMLShapeBlock.flags.
enum : uint32_t {
  kVMLBlockTextBox = 0x1,
  kVMLBlockImage = 0x2,
  kVMLBlockTextPath = 0x4,
  kVMLBlockTextAnchor = 0x8,
  kVMLBlockTextData = 0x10,
  kVMLBlockControl = 0x20,
  kVMLBlockChecked = 0x40,
  kVMLBlockCheckBox = 0x80,
  kVMLBlockRadio = 0x100
};

// The current part's relationship whose Id is the length units (with the
// NUL) of id, or null.
const VMLImageRel* VMLFindImageRel(const char16_t* id, uint32_t length, VMLState* state);

// The package member that an internal target of units units (below 512)
// names, opened on the state's archive for the caller to close; null when
// it cannot be opened.
HIOFILE VMLOpenMember(const char16_t* target, uint32_t units, VMLState* state);

// The placement of a spreadsheet picture (188 bytes) from the drawing
// record: its first 84 bytes, the mean horizontal and vertical wrap
// distances, bytes 100 to 191 and the word at 192.
void VMLSheetPlacement(const VMLDrawingRecord& d, uint8_t* out);

// The object that stands for the current shape's drawing: sends the
// reference to the embedded drawing (16384, serial | 0x100000, 6), fills
// the head of g (size, kind 1, the position block's height and width as
// full and visible sizes, the picture groups, 1654 at 16, the reference at
// 160, -1 at 164) and answers the reference id.
uint32_t VMLBeginDrawingGraphic(HostGraphicObject* g, VMLState* state);

#endif
