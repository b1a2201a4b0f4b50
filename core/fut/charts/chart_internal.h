// chart_internal.h: what the chart files share (library-internal).
#ifndef ZAV_CHARTS_CHART_INTERNAL_H
#define ZAV_CHARTS_CHART_INTERNAL_H

#include <stdint.h>

#include "o12tagstack.h"
#include "oa12chart.h"
#include "oa12charttags.h"

// The shape's chart record, or NULL when it is not a chart frame with one.
inline Oa12Chart* Oa12ChartOf(Oa12Shape* shape) {
  if (!shape || shape->kind != kOa12KindChart) return nullptr;
  return static_cast<Oa12Chart*>(shape->graphicData);
}

// A context over the state's host table, the frame and its chart; the
// per-series scratch zeroed (no blocks yet).
void Oa12InitChartCtx(Oa12ChartCtx* ctx, Oa12State* state, Oa12Shape* shape, Oa12Chart* chart);
// Frees the context's blocks (pool, strings, points).
void Oa12FreeChartCtx(Oa12ChartCtx* ctx);

// Gives the fill another kind, keeping its flags and colour. The block is
// known only by the kind, so a block of the old one (a gradient whose read
// stopped short, say, with its stop list) is freed with what it owns first.
void Oa12SetChartFillKind(Oa12Fill* fill, uint32_t kind);

// The reader of the chart's part (NULL when the part never opened).
UTXMLREADER* Oa12ChartReader(Oa12ChartCtx* ctx);

// A reader answer that delivers a tag: 0, and 0xFFFF as the element stack
// takes it.
inline bool Oa12ChartIsTag(uint32_t status) {
  return status == 0 || FutStatusWord(status) == kFutXmlTag;
}

// The next tag of the reader, text passed over: 0 with *tag filled, else the
// reader's status (the end of the part included).
inline uint16_t Oa12NextChartTag(UTXMLREADER* reader, O12TagRecord* tag) {
  for (;;) {
    const uint32_t r = UTXMLReadNextTag(reader, tag, nullptr);
    if (r == kFutXmlText) continue;
    return Oa12ChartIsTag(r) ? 0 : FutStatusWord(r);
  }
}

// Reads the children of the element whose start tag is own up to its end
// tag, handing each other tag to handle (an answer other than 0 ends the
// read and is returned); a start tag that handle does not take (*taken left
// false) is skipped whole.
template <typename F>
uint16_t Oa12ReadChartChildren(const O12TagRecord& own, UTXMLREADER* reader, F handle) {
  if (own.flags & kO12TagEnd) return 0;  // a lone end tag has no children
  for (;;) {
    O12TagRecord t;
    uint16_t s = Oa12NextChartTag(reader, &t);
    if (s) return s;
    const bool end = (t.flags & kO12TagEnd) != 0;
    if (end && t.identity == own.identity && t.id == own.id) return 0;
    bool taken = false;
    s = handle(t, &taken);
    if (!s && !taken && !end) s = Oa12SkipChartElement(&t, reader);
    if (s) return s;
  }
}

// Runs a DrawingML element reader with the start tag t pushed on the
// state's tag stack, as those readers expect; the stack is put back
// afterwards.
template <typename F>
uint16_t Oa12WithChartTagPushed(const O12TagRecord& t, Oa12State* state, F read) {
  O12TagStack* stack = &state->tagStack;
  const int32_t top = stack->top;
  uint16_t s = O12TagStackPush(&t, stack);
  if (!s) s = read();
  stack->top = top;
  return s;
}

// The chart element: opens the chart part (graphic-data pass) and starts
// the scan.
uint16_t Oa12ParseChartCHART(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);

#endif
