// series_data.h: what the series data readers share with the scan and the
// writer (library-internal).
#ifndef ZAV_CHARTS_SERIES_DATA_H
#define ZAV_CHARTS_SERIES_DATA_H

#include <stdint.h>

#include "oa12chart.h"

// Copies the current element's text (at most limit units) into the pool,
// NUL-terminated; *offset and *length (without the NUL) say where. The
// pool's growth status (the text read so far stays terminated).
uint16_t Oa12ReadChartTextInto(Oa12ChartPool* pool, UTXMLREADER* reader, uint32_t limit,
                               uint32_t* offset, uint32_t* length);

// Room for n more units in the pool (grown in steps of 512 units, by at
// least half its size): 0, or 0xFF9A when it cannot grow.
uint16_t Oa12ChartPoolRoom(Oa12ChartPool* pool, uint64_t n);

// Reads a formula (the current f element) and asks the filter for its cell
// ranges (element-callback code 2); *resolved when the filter answered 0.
// The formula is dropped from the pool afterwards.
uint16_t Oa12AskChartFormula(Oa12ChartCellRanges* ranges, Oa12ChartPool* pool, UTXMLREADER* reader,
                             Oa12ChartCtx* ctx, bool* resolved);

// The n-th cell of the valid ranges, column by column (rows varying
// fastest), into cell's sheet, row and column; false beyond the last cell.
bool Oa12ChartRangeCell(const Oa12ChartCellRanges* ranges, uint32_t n, Oa12ChartString* cell);

// The point of index among numbered and sorted points (by halving), or null.
const Oa12ChartPoint* Oa12FindChartPoint(const Oa12ChartNumData* data, uint32_t index);

// The name block of a series among the chart's series names (blocks start
// at an entry with kOa12StringFirst and carry their owner's number): its
// entries [*first, *end). False when the series has no name.
bool Oa12FindChartSeriesName(const Oa12Chart* chart, uint32_t series, uint32_t* first, uint32_t* end);

#endif
