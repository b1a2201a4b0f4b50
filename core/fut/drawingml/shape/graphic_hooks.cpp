// Stand-in definitions of the hooks that the chart family defines. Each is
// weak: the family's own definition replaces it when that family is linked
// in. Until then no chart record can be created, so the record's inner
// blocks do not exist; Oa12DestroyShape still frees the record itself.

#include "oa12shape.h"
#include "oa12state.h"

__attribute__((weak)) void Oa12DestroyChart(Oa12Shape* shape) { (void)shape; }

// The chart vocabularies are registered by the chart family.
__attribute__((weak)) uint16_t Oa12AddChartTagMaps(UTXMLREADER* reader) {
  (void)reader;
  return 0;
}
