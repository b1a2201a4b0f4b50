// destroy_fields.h: a test of several block fields of a large record at once
// (library-internal). Most fills, links and lists of a shape or a list-style
// level own nothing, so the destroyers test them together before freeing.
#ifndef ZAV_DRAWINGML_DESTROY_FIELDS_H
#define ZAV_DRAWINGML_DESTROY_FIELDS_H

#include <stdint.h>

// A block pointer as bits, to test several fields for blocks with one
// branch: the or of them is non-zero when any holds a block.
inline uintptr_t Oa12BlockBits(const void* block) { return reinterpret_cast<uintptr_t>(block); }

#endif
