// shape_destroy.h: freeing what a shape owns without clearing the record
// (library-internal), for lists of records whose block is freed next.
#ifndef ZAV_DRAWINGML_SHAPE_DESTROY_H
#define ZAV_DRAWINGML_SHAPE_DESTROY_H

#include "oa12shape.h"

// Frees what the shape owns; the record itself is left as it was, its
// pointers dangling, so the record must not be used again.
void Oa12DestroyShapeOwned(Oa12Shape* shape);

#endif
