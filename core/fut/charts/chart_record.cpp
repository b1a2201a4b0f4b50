// The chart record: creation on the frame shape, and what it owns.

#include <string.h>

#include "charts/chart_internal.h"
#include "heap.h"
#include "oa12text.h"

// Manages the memory behind a chart: the record hung on the frame shape, which outlives a single
// pass, and the working context with blocks of its own. Creating a record is a no-op when the
// shape already has graphic data, so callers may repeat it. Destroying frees what the record owns
// but not the record itself, which stays on the shape with its counts at 0; the save relies on
// this once its snapshots are written.
uint16_t Oa12NewChart(Oa12Shape* shape) {
  if (!shape) return kFutBadArgument;
  if (shape->graphicData) return 0;
  auto* chart = static_cast<Oa12Chart*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12Chart)));
  if (!chart) return kFutNoMemoryList;
  // The memory comes zeroed, but 0 could be a real index or style, so none is marked by -1.
  chart->part = -1;
  chart->textStyle = -1;
  chart->userShapes = -1;
  chart->currentAxis = -1;
  for (Oa12ChartAxis& axis : chart->axes) axis.id = 0xFFFFFFFFu;
  shape->graphicData = chart;
  return 0;
}

void Oa12DestroyChart(Oa12Shape* shape) {
  if (!shape || !shape->graphicData) return;
  auto* chart = static_cast<Oa12Chart*>(shape->graphicData);
  FUTFreeImp(&chart->labels.block.handle, &chart->labels.block.pointer);
  chart->labels.count = 0;
  // The label text bodies hang off the group entries, so they go before the block that holds those
  // entries.
  if (auto* groups = static_cast<Oa12ChartGroup*>(chart->groups.block.pointer)) {
    for (uint16_t i = 0; i < chart->groups.count; ++i) Oa12DestroyTextBody(&groups[i].labelText);
  }
  FUTFreeImp(&chart->groups.block.handle, &chart->groups.block.pointer);
  chart->groups.count = 0;
  chart->groups.current = 0;
  FUTFreeImp(&chart->names.block.handle, &chart->names.block.pointer);
  chart->names.capacity = chart->names.count = 0;
  FUTFreeImp(&chart->pool.block.handle, &chart->pool.block.pointer);
  chart->pool.capacity = chart->pool.used = 0;
}

// The table pointer leads into state, so state must outlive the context.
void Oa12InitChartCtx(Oa12ChartCtx* ctx, Oa12State* state, Oa12Shape* shape, Oa12Chart* chart) {
  memset(ctx, 0, sizeof *ctx);
  ctx->table = &state->host;
  ctx->state = state;
  ctx->shape = shape;
  ctx->chart = chart;
  ctx->seriesTextStyle = -1;
  ctx->valuesFormat = -1;
  ctx->bubbleFormat = -1;
  ctx->numData.formatOffset = 0xFFFFFFFFu;
  ctx->numData.format = -1;
}

// Frees only the context's own blocks; the chart's pool is a separate one and stays.
void Oa12FreeChartCtx(Oa12ChartCtx* ctx) {
  FUTFreeImp(&ctx->pool.block.handle, &ctx->pool.block.pointer);
  ctx->pool.capacity = ctx->pool.used = 0;
  FUTFreeImp(&ctx->strings.block.handle, &ctx->strings.block.pointer);
  ctx->strings.capacity = ctx->strings.count = 0;
  FUTFreeImp(&ctx->numData.points.handle, &ctx->numData.points.pointer);
  ctx->numData.capacity = ctx->numData.count = 0;
  FUTFreeImp(&ctx->labelIndex.handle, &ctx->labelIndex.pointer);
  ctx->labelSlots = ctx->labelIndexed = 0;
  FUTFreeImp(&ctx->stringIndex.handle, &ctx->stringIndex.pointer);
  ctx->stringPoints = ctx->stringIndexed = 0;
}
