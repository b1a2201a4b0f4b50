// The skip that chart readers share (the element handler is the chart
// writer's, chart_writer.cpp).

#include "charts/chart_internal.h"
uint16_t Oa12SkipChartElement(const O12TagRecord* tag, UTXMLREADER* reader) {
  if (!tag || !reader) return kFutBadArgument;
  if ((tag->flags & kO12TagEnd) || tag->id == 0) return 0;
  // Depth counts nested start tags of the same element; a hostile part can
  // nest no deeper than the reader's own depth limit.
  uint64_t depth = 1;
  for (;;) {
    O12TagRecord t;
    const uint16_t s = Oa12NextChartTag(reader, &t);
    if (s) return s;
    if (t.identity != tag->identity || t.id != tag->id) continue;
    if (t.flags & kO12TagEnd) {
      if (--depth == 0) return 0;
    } else {
      ++depth;
    }
  }
}
