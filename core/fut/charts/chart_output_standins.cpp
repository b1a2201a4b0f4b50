// Weak stand-ins for the chart output routines that are still being built:
// each is replaced by its real definition in the same library. They send
// nothing and pass the element over, so the walk stays balanced.

#include <cstring>

#include "charts/chart_output.h"

// Gives the chart output routines definitions that let the library link and the walk run before
// the full ones exist. A strong definition of the same signature in the link takes precedence over
// a weak one, so adding it needs no change here. Routines that return a value answer with a
// neutral one, and several that get an element's start tag skip to its end.
#define ZAV_WEAK __attribute__((weak))

ZAV_WEAK void Oa12MakeChartAreaFormat(Oa12ChartAreaFormat* out, const int32_t* rect, Oa12Shape*,
                                      uint32_t kind, Oa12ChartCtx*) {
  std::memset(out, 0, sizeof *out);
  if (rect) std::memcpy(out->rect, rect, sizeof out->rect);
  // Set after the memset because 0 would mean black here, while this value says that the fill
  // yields no colour.
  out->fillColor = 0x2FFFFFF;
  out->kind = kind;
}
// Leaves rect and found as the caller set them, so the legend goes on with a zero rectangle and no
// position or size flags.
ZAV_WEAK uint16_t Oa12ParseChartLAYOUT(int32_t*, uint32_t*, const O12TagRecord* tag,
                                       UTXMLREADER* reader, Oa12ChartCtx*) {
  return Oa12SkipChartElement(tag, reader);
}
ZAV_WEAK uint16_t Oa12OutputChartTextDefaults(UTXMLREADER*, Oa12ChartCtx*) { return 0; }
ZAV_WEAK void Oa12DefaultChartCharProps(Oa12CharProps*, Oa12ChartCtx*) {}
// The legend takes -1 as no style: an entry with this answer falls back to the legend's own style.
ZAV_WEAK int32_t Oa12DefineChartTextStyle(uint32_t, Oa12TextBody*, Oa12ChartCtx*) { return -1; }
ZAV_WEAK int32_t Oa12GetChartTextRotation(const Oa12TextBody*) { return 0; }
ZAV_WEAK void Oa12OutputChartDefaultText(int32_t, int32_t, int32_t, Oa12ChartCtx*) {}
ZAV_WEAK uint16_t Oa12OutputChartTitle(uint32_t, const O12TagRecord* tag, UTXMLREADER* reader,
                                       Oa12ChartCtx*) {
  return Oa12SkipChartElement(tag, reader);
}
ZAV_WEAK uint16_t Oa12OutputChartLegend(const O12TagRecord* tag, UTXMLREADER* reader,
                                        Oa12ChartCtx*) {
  return Oa12SkipChartElement(tag, reader);
}
ZAV_WEAK uint16_t Oa12OutputChartGroup(const O12TagRecord*, UTXMLREADER*, Oa12ChartCtx*) {
  return 0;
}
ZAV_WEAK void Oa12OutputChartType(const Oa12ChartGroup*, Oa12ChartCtx*) {}
ZAV_WEAK void Oa12OutputChartHiLowLines(const Oa12Line*, Oa12ChartCtx*) {}
ZAV_WEAK uint32_t Oa12GetChartStockRole(uint32_t, Oa12ChartCtx*) { return 260; }
ZAV_WEAK uint16_t Oa12OutputChartAxis(uint32_t, UTXMLREADER*, Oa12ChartCtx*) { return 0; }
ZAV_WEAK uint16_t Oa12OutputChartSeries(const O12TagRecord* tag, UTXMLREADER* reader,
                                        Oa12ChartCtx*) {
  return Oa12SkipChartElement(tag, reader);
}
ZAV_WEAK uint16_t Oa12ParseChartUserShapes(UTXMLREADER*, Oa12ChartCtx*) { return 0; }
// The legend still calls this once per category, but no entry text is sent.
ZAV_WEAK void Oa12OutputChartLabel(uint32_t, int32_t, int32_t, Oa12ChartCtx*) {}
ZAV_WEAK void Oa12OutputChartString(const Oa12ChartPool*, const Oa12ChartStrings*, uint32_t,
                                    int32_t, Oa12ChartCtx*) {}
ZAV_WEAK void Oa12OutputChartStringText(const Oa12ChartPool*, const Oa12ChartStrings*, uint32_t,
                                        int32_t, Oa12ChartCtx*) {}
