// Stand-in definitions of the hooks that the diagram family defines. Each is
// weak: the family's own definition replaces it when that family is linked
// in. Until then no diagram record can be created, so the record's inner
// blocks do not exist; Oa12DestroyShape still frees the record itself.

#include "oa12shape.h"
#include "oa12state.h"

__attribute__((weak)) void Oa12DestroyDiagram(Oa12Diagram* diagram) { (void)diagram; }
