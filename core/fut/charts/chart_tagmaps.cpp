// Registration of the chart vocabularies on a reader.

#include "charts/chart_tagmaps.h"

#include "drawingml/state/tagmaps.h"
#include "oa12chart.h"

// Registers the chart and chart-drawing tag tables on a reader. Both chart URIs share one group
// and one table under different namespace ids, so parsers test a single group whichever URI a
// document uses. The first failure ends the loop and its status is returned.
uint16_t Oa12AddChartTagMaps(UTXMLREADER* reader) {
  struct Registration {
    const char* uri;
    uint32_t nsId;
    uint32_t group;
    const UTXMLMAPENTRY* table;
    uint16_t rows;
  };
  static const Registration kRegistrations[] = {
      {kOa12UriChart, kOa12NsChart, kOa12GroupChart, kOa12ChartTagMap, kOa12ChartTagRows},
      {kOa12UriChart2006_3, kOa12NsChart2006_3, kOa12GroupChart, kOa12ChartTagMap,
       kOa12ChartTagRows},
      {kOa12UriChartDrawing, kOa12NsChartDrawing, kOa12GroupChartDrawing,
       kOa12ChartDrawingTagMap, kOa12ChartDrawingTagRows},
  };
  for (const Registration& r : kRegistrations) {
    const uint16_t s = FutStatusWord(UTXMLAddTagMap(reader, r.uri, r.nsId, r.group, r.table, r.rows));
    if (s) return s;
  }
  return 0;
}
