// text_destroy.h: destroying a text body's paragraphs on their own, and
// freeing what a body owns without clearing it (library-internal).
#ifndef ZAV_DRAWINGML_TEXT_DESTROY_H
#define ZAV_DRAWINGML_TEXT_DESTROY_H

#include "oa12text.h"

// Frees the paragraphs, runs and text of body (not NULL) and clears its
// flags; the list style is left as it is.
void Oa12DestroyTextParas(Oa12TextBody* body);

// Frees what body (not NULL) owns, as Oa12DestroyTextBody does, and leaves
// every word of it as it was, its pointers dangling: for a body in a record
// that is zeroed or freed next.
void Oa12FreeTextBodyBlocks(Oa12TextBody* body);

#endif
