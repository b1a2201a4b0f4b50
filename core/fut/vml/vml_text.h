// vml_text.h: what the text and control files of the VML family share: the
// flags of the current-shape block that they read, and the lookup of a
// relationship that the part's VML refers to.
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

#endif
