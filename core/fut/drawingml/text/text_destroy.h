// text_destroy.h: destroying a text body's paragraphs on their own.
#ifndef ZAV_DRAWINGML_TEXT_DESTROY_H
#define ZAV_DRAWINGML_TEXT_DESTROY_H

#include "oa12text.h"

// Frees the paragraphs, runs and text of body (not NULL) and clears its
// flags; the list style is left as it is.
void Oa12DestroyTextParas(Oa12TextBody* body);

#endif
