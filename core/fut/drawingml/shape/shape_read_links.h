// shape_read_links.h: the operations of other DrawingML families that the
// shape readers and the shape output call (library-internal).
//
// Paint, text, paragraph, chart, table, diagram and VML lookup operations
// come from their headers, the VML reading calls too.
#ifndef ZAV_DRAWINGML_SHAPE_READ_LINKS_H
#define ZAV_DRAWINGML_SHAPE_READ_LINKS_H

#include <stdint.h>

#include "o12tagrecord.h"
#include "oa12chart.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12textout.h"
#include "oa12textread.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12text.h"
#include "vml.h"
#include "zavut_xml.h"

// Reading a VML drawing out (the VML reading loop) is declared in vml.h.

#endif
