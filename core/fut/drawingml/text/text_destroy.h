// text_destroy.h: destroying a text body's paragraphs on their own.
#ifndef ZAV_DRAWINGML_TEXT_DESTROY_H
#define ZAV_DRAWINGML_TEXT_DESTROY_H

#include "oa12text.h"

// Frees the paragraphs, runs and text of body (not NULL) and clears its
// paragraph list; the flags and the list style are left as they are.
void Oa12DestroyTextParas(Oa12TextBody* body);

#endif
