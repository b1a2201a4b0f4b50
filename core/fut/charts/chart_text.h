// chart_text.h: what the chart text files (defaults, text styles, titles,
// legend) share with each other and with the axis output (library-internal).
#ifndef ZAV_CHARTS_CHART_TEXT_H
#define ZAV_CHARTS_CHART_TEXT_H

#include <stdint.h>

#include "charts/chart_internal.h"

// Host chart records and attributes of the chart text.
enum {
  kOa12ChartRecText = 1024,         // a text block begins
  kOa12ChartRecTextEnd = 1025,
  kOa12ChartRecLegend = 1056,
  kOa12ChartRecLegendEnd = 1057,
  kOa12ChartAttrLegendFormat = 1058,  // 116-byte area format, kind 1
  kOa12ChartAttrLegendLayout = 1059,  // layout found flags
  kOa12ChartAttrLegendOrient = 1060,  // 1 vertical, 2 horizontal
  kOa12ChartAttrLegendSeries = 1061,  // series total
  kOa12ChartAttrLegendPos = 1062,     // 2 l, 4 r, 8 t, 16 b
  kOa12ChartRecTitle = 1120,        // Oa12ChartTitleRecord
  kOa12ChartRecTitleEnd = 1121
};

// Text-style kinds of Oa12DefineChartTextStyle.
enum {
  kOa12TextStyleLabels = 0,  // data labels and axes
  kOa12TextStyleChartTitle = 1,
  kOa12TextStyleAxisTitle = 2,
  kOa12TextStyleLegend = 3
};

// Title kinds of Oa12OutputChartTitle: 0 the chart title, else the axis
// role + 2.
enum { kOa12TitleChart = 0, kOa12TitleAxisBase = 2 };

// Payload of record 1120.
struct Oa12ChartTitleRecord {
  uint32_t kind;            // 0 chart title, 2..7 axis role + 2
  int32_t rect[4];          // manual layout, else 0
  uint32_t border[4][5];    // as in Oa12ChartAreaFormat
  uint32_t brush[3];        // style, colour, host object id
  uint32_t fillColor;       // 0 when the fill yields none
  uint32_t zero;
  uint32_t layoutFound;     // 0x1 position, 0x2 size
};
static_assert(sizeof(Oa12ChartTitleRecord) == 124, "title record is 124 bytes");

// Reads the text body whose start tag t the reader has just delivered (the
// tag is pushed on the state's tag stack for the read and the stack put back)
// into body, destroyed and cleared first, with the body defaults.
uint16_t Oa12ReadChartTextBody(const O12TagRecord& t, UTXMLREADER* reader, Oa12TextBody* body,
                               Oa12ChartCtx* ctx);

// Sends the name of series s (its own block of the chart's series names,
// Oa12FindChartSeriesName) in a text block (record 1024, each entry of the
// block, record 1025), or the default caption "Series" with the number s + 1
// when the series has no name of its own.
void Oa12OutputChartSeriesName(uint32_t series, int32_t style, Oa12ChartCtx* ctx);

#endif
