// The chart model scan: the chart part read once, right after it opened.

#include "charts/chart_internal.h"

uint16_t Oa12ScanChart(Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return kFutBadArgument;
  UTXMLREADER* reader = Oa12ChartReader(ctx);
  if (!reader) return kFutBadArgument;
  // The output walk starts from here: the part's start.
  return FutStatusWord(UTXMLGetStateInfo(reader, &ctx->chart->position));
}
