// The element handler that every tag of the chart part reaches, in the
// graphic-data pass and in the output walk, and the skip that chart readers
// share.

#include "charts/chart_internal.h"
#include "drawingml/state/related_parts.h"

namespace {

// The relationship id of the current start tag, or NULL.
const char16_t* RelationshipId(UTXMLREADER* reader) {
  const char16_t* value = nullptr;
  if (UTXMLGetAttribute(reader, kOa12GroupRelationships, "id", &value, nullptr) != 0) return nullptr;
  return value;
}

}  // namespace

uint16_t Oa12ParseChartCHART(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (tag->flags & kO12TagEnd) return 0;
  Oa12Chart* chart = ctx->chart;
  // Only the frame's chart element opens the part: one inside the chart part
  // has no relationship id, and a second one in the frame is passed over.
  if (chart->part >= 0) return 0;
  const char16_t* id = RelationshipId(reader);
  if (!id || !ctx->state->pkgFile) return 0;
  const uint16_t s = Oa12OpenPart(&chart->part, id, ctx->state->pkgFile, ctx->state);
  if (s) return s;
  return Oa12ScanChart(ctx);
}

uint16_t Oa12HandleChartElement(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx || !ctx->chart) return kFutBadArgument;
  if (tag->group != kOa12GroupChart) return 0;
  switch (tag->id) {
    case kOa12ChTagChart:
      return Oa12ParseChartCHART(tag, reader, ctx);
    default:
      return 0;
  }
}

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
