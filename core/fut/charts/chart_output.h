// chart_output.h: the routines of the chart output walk that its parts call
// across files: the writer and its text (chart space, layout, area formats,
// titles, legend, chart text, groups, axes) and the series side (series data,
// series, data points and labels, user shapes).
#ifndef ZAV_CHARTS_CHART_OUTPUT_H
#define ZAV_CHARTS_CHART_OUTPUT_H

#include <stdint.h>

#include "charts/chart_internal.h"

// The 116-byte payload of the plot-area (1042), chart-area (1049), legend
// (1058) and data-label (1144) formats.
struct Oa12ChartAreaFormat {
  int32_t rect[4];          // left, top, right, bottom in twips
  uint32_t border[4][5];    // four equal lines: width, colour, dash flags, 0, 0
  uint32_t brush[3];        // style, colour, host object id
  uint32_t fillColor;       // 0x00BBGGRR, 0x2FFFFFF when the fill yields none
  uint32_t kind;            // 2 plot and chart area, 1 legend
};
static_assert(sizeof(Oa12ChartAreaFormat) == 116, "area format is 116 bytes");

// ---- Writer side --------------------------------------------------------
// Fills an area format from rect and the shape's line and fill (the caller
// has applied the defaults it wants).
void Oa12MakeChartAreaFormat(Oa12ChartAreaFormat* out, const int32_t* rect, Oa12Shape* shape,
                             uint32_t kind, Oa12ChartCtx* ctx);
// Entered on layout, returns after its end tag; rect changes only by what
// the layout gives; *found gets 0x1 position, 0x2 size.
uint16_t Oa12ParseChartLAYOUT(int32_t* rect, uint32_t* found, const O12TagRecord* tag,
                              UTXMLREADER* reader, Oa12ChartCtx* ctx);
// Chart text: default character properties, text styles (kinds 0 labels
// and axes, 1 chart title, 2 axis title, 3 legend), the rotation of a text
// body, default texts (word string id or -1, number), titles and legend.
uint16_t Oa12OutputChartTextDefaults(UTXMLREADER* reader, Oa12ChartCtx* ctx);
void Oa12DefaultChartCharProps(Oa12CharProps* props, Oa12ChartCtx* ctx);
int32_t Oa12DefineChartTextStyle(uint32_t kind, Oa12TextBody* body, Oa12ChartCtx* ctx);
int32_t Oa12GetChartTextRotation(const Oa12TextBody* body);
void Oa12OutputChartDefaultText(int32_t wordId, int32_t number, int32_t style, Oa12ChartCtx* ctx);
uint16_t Oa12OutputChartTitle(uint32_t kind, const O12TagRecord* tag, UTXMLREADER* reader,
                              Oa12ChartCtx* ctx);
uint16_t Oa12OutputChartLegend(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
// Chart groups and types.
uint16_t Oa12OutputChartGroup(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
void Oa12OutputChartType(const Oa12ChartGroup* first, Oa12ChartCtx* ctx);
void Oa12OutputChartHiLowLines(const Oa12Line* line, Oa12ChartCtx* ctx);
uint32_t Oa12GetChartStockRole(uint32_t series, Oa12ChartCtx* ctx);
// Axes (always 0).
uint16_t Oa12OutputChartAxis(uint32_t axis, UTXMLREADER* reader, Oa12ChartCtx* ctx);

// ---- Series side --------------------------------------------------------
// Entered on the ser start tag, returns after its end tag.
uint16_t Oa12OutputChartSeries(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
// Reads and sends the whole chart-drawing part from its start.
uint16_t Oa12ParseChartUserShapes(UTXMLREADER* reader, Oa12ChartCtx* ctx);
// Series data texts: one category label of the chart's table; one string of
// a string list (a text block inside records 1024 and 1025 for the Text form).
void Oa12OutputChartLabel(uint32_t label, int32_t style, int32_t format, Oa12ChartCtx* ctx);
void Oa12OutputChartString(const Oa12ChartPool* pool, const Oa12ChartStrings* strings,
                           uint32_t position, int32_t style, Oa12ChartCtx* ctx);
void Oa12OutputChartStringText(const Oa12ChartPool* pool, const Oa12ChartStrings* strings,
                               uint32_t position, int32_t style, Oa12ChartCtx* ctx);

#endif
