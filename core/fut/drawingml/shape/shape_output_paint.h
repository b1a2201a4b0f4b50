// shape_output_paint.h: colour resolution and the picture data reference
// shared by the pen, brush and picture output (library-internal).
#ifndef ZAV_DRAWINGML_SHAPE_OUTPUT_PAINT_H
#define ZAV_DRAWINGML_SHAPE_OUTPUT_PAINT_H

#include <stdint.h>

#include "host.h"
#include "oa12fill.h"
#include "oa12host.h"
#include "oa12shape.h"
#include "oa12state.h"

// A colour for output: a scheme value replaced through the colour map (the
// theme without one; 0xFFFFFFFF when it cannot be resolved), then the
// colour's own modifiers applied.
uint32_t Oa12ShapeColor(const Oa12Color* colour, Oa12State* state);

// True when the colour is fully transparent (alpha given and 0).
bool Oa12ShapeColorClear(const Oa12Color* colour);

// The data reference of a picture block (linked target or embedded range):
// answers the reference id the host left in the record.
uint32_t Oa12PictureReference(const Oa12PictureBlock* picture, Oa12State* state,
                              const HostFunctionTable* table);

// The full size of a picture of frame cx x cy enlarged by its source
// rectangle, and the crops and visible size that follow from it; in 64 bits
// and saturated to 32.
struct Oa12PictureSize {
  int32_t fullWidth, fullHeight;
  int32_t cropTop, cropLeft, cropBottom, cropRight;
  int32_t visibleWidth, visibleHeight;
};
void Oa12PictureSizes(const Oa12PictureBlock* picture, int32_t cx, int32_t cy,
                      Oa12PictureSize* size);

// The graphic object of a picture or picture brush: size 196, kind 1, the
// full size (0 when tiled), crops and visible size, the word at byte 140
// and the reference id; the caller adds the rest.
void Oa12PictureObject(const Oa12PictureSize& size, bool tiled, uint32_t word140,
                       uint32_t reference, HostGraphicObject* object);

// The shape's transform with its lengths in twips (as read when the shape's
// twips flag is set).
Oa12Xfrm Oa12TwipsXfrm(const Oa12Shape* shape);

// The image-effects object (brightness, contrast, greyscale, bi-level,
// duotone), when the block has any of them or softEdge is set; placeholder
// is the colour that a duotone placeholder colour takes (NULL: none).
void Oa12PictureEffects(const Oa12PictureBlock* picture, bool softEdge,
                        const Oa12Color* placeholder, Oa12State* state,
                        const HostFunctionTable* table);

#endif
