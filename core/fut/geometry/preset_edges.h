// The four edges of a preset's text box (left, top, right, bottom, as
// distances within the frame box), from the preset's guides over a frame.
#ifndef FUT_GEOMETRY_PRESET_EDGES_H
#define FUT_GEOMETRY_PRESET_EDGES_H

#include "fut/geometry/preset_tables.h"

namespace futgeom {

// frame is {t, b, l, r, adj1, .., adj8} with t and l 0, r the box's width w
// and b its height h; names are the guide names of the four edges.

// Through a guide list holding the count guides (the box edges l, t, r, b
// give 0, 0, w, h; a name that binds to nothing gives 0). May throw what
// allocation throws.
void PresetEdgesByGuideList(const PresetGuide* guides, uint32_t count, const char* const names[4],
                            const double frame[12], double edges[4]);

// The same values computed in place, with no allocation: each guide's value
// once, from the values its operands had when it was entered. False, edges
// untouched, when the guides take a turn that only the list follows (a name
// that binds to a derived built-in or to nothing, a formula whose first token
// is not an operator, more names than this holds); the caller then builds the
// list.
bool PresetEdgesInPlace(const PresetGuide* guides, uint32_t count, const char* const names[4],
                        const double frame[12], double edges[4]);

}  // namespace futgeom

#endif  // FUT_GEOMETRY_PRESET_EDGES_H
