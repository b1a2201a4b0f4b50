// chart_tagmaps.h: the chart and chart-drawing tag maps (library-internal;
// the ids are in oa12charttags.h).
#ifndef ZAV_CHARTS_CHART_TAGMAPS_H
#define ZAV_CHARTS_CHART_TAGMAPS_H

#include "oa12charttags.h"
#include "zavut_xml.h"

extern const UTXMLMAPENTRY kOa12ChartTagMap[kOa12ChartTagRows];
extern const UTXMLMAPENTRY kOa12ChartDrawingTagMap[kOa12ChartDrawingTagRows];

#endif
