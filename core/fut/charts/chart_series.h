// chart_series.h: the series side of the chart output walk: data points,
// data labels, the series block and the value, bubble-size and category
// blocks inside it (library-internal).
#ifndef ZAV_CHARTS_CHART_SERIES_H
#define ZAV_CHARTS_CHART_SERIES_H

#include <stdint.h>

#include "charts/chart_output.h"

// One dPt of a series.
struct Oa12ChartDataPoint {
  uint16_t flags;           // kOa12DataPoint*
  uint16_t reserved;
  uint32_t index;           // idx; 0xFFFFFFFF when not given
  Oa12Shape shape;          // its spPr (the owner destroys it)
  uint32_t explosion;
};

enum { kOa12DataPointShape = 0x1, kOa12DataPointExplosion = 0x2 };

// The dPt entries of a series, in file order.
struct Oa12ChartDataPoints {
  FUTBlock block;           // Oa12ChartDataPoint
  uint32_t capacity;
  uint32_t count;
};

// One dLbl of a series' dLbls.
struct Oa12ChartDataLabel {
  uint32_t flags;           // kOa12DataLabel*
  uint32_t labelFlags;      // position flags, 0x200 layout, show flags, 0x800000 text,
                            // 0x10000000 rotation, 0x80000000 deleted
  uint32_t index;           // idx; 0xFFFFFFFF when not given
  int32_t rotation;         // degrees
  Oa12TextBody rich;
  Oa12TextBody textProps;
  // Position of the first series string its own strRef gave; 0xFFFFFFFF
  // when it gave none.
  uint32_t string;
};

enum {
  kOa12DataLabelTextProps = 0x1,
  kOa12DataLabelText = 0x2,
  kOa12DataLabelRich = 0x4
};

// A series' dLbls.
struct Oa12ChartDataLabels {
  uint32_t flags;           // kOa12Labels*
  FUTBlock block;           // Oa12ChartDataLabel
  uint32_t capacity;
  uint32_t count;
  int32_t format;           // host number format, -1 none
  Oa12TextBody textProps;
};

enum {
  kOa12LabelsText = 0x1,        // a label has text
  kOa12LabelsTextProps = 0x2,   // a label has text properties
  kOa12LabelsShown = 0x4,       // a label has position or show flags
  kOa12LabelsDeleted = 0x80000000u
};

// Entries a series keeps of dPt and of dLbl (each holds a shape or two text
// bodies of some kilobytes, so a part of small elements could otherwise ask
// for gigabytes): the elements beyond are read and dropped.
constexpr uint32_t kOa12ChartMaxDataPoints = 4096;
constexpr uint32_t kOa12ChartMaxDataLabels = 4096;

// ---- Series data -------------------------------------------------------
// The series' val or yVal element: record 1148, the values (or the cells of
// their ranges with option bit 1), record 1149. The reader's status.
uint16_t Oa12OutputChartSeriesValues(const O12TagRecord* tag, UTXMLREADER* reader,
                                     const Oa12ChartDataPoints* points, Oa12ChartCtx* ctx);
// The bubbleSize element: records 1165 and 1166 around the sizes, numbered
// like the values.
uint16_t Oa12OutputChartBubbleSizes(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
// The categories of the series (records 1153 to 1158 and 1154), their
// labels registered in the chart's table. The category read's status.
uint16_t Oa12OutputChartDataSheet(const Oa12ChartDataLabels* labels, const Oa12ChartGroup* group,
                                  UTXMLREADER* reader, Oa12ChartCtx* ctx);
// The n-th cell of the valid ranges, column by column, as a block; past the
// last cell an empty one.
void Oa12OutputChartCellRef(uint32_t n, const Oa12ChartCellRanges* ranges, int32_t style,
                            int32_t format, Oa12ChartCtx* ctx);

// Zeroed u32 words from the process heap, and their release.
void* Oa12AllocWords(uint32_t n);
void Oa12FreeWords(void* words);

// The first entry of each index i < n that passes want (dPt or dLbl by
// point), found through a table built in one pass; without memory for the
// table, by a search.
template <typename Entry>
class Oa12FirstByIndex {
 public:
  using Want = bool (*)(const Entry&);
  Oa12FirstByIndex(const Entry* entries, uint32_t count, uint32_t n, Want want)
      : entries_(entries), count_(count), n_(n), want_(want) {
    if (!entries || !count || !n) return;
    table_ = static_cast<uint32_t*>(Oa12AllocWords(n));
    if (!table_) return;
    for (uint32_t k = count; k-- > 0;)
      if (entries[k].index < n && want(entries[k])) table_[entries[k].index] = k + 1;
  }
  ~Oa12FirstByIndex() { Oa12FreeWords(table_); }
  Oa12FirstByIndex(const Oa12FirstByIndex&) = delete;
  Oa12FirstByIndex& operator=(const Oa12FirstByIndex&) = delete;
  const Entry* Find(uint32_t i) const {
    if (!entries_ || i >= n_) return nullptr;
    if (table_) return table_[i] ? entries_ + table_[i] - 1 : nullptr;
    for (uint32_t k = 0; k < count_; ++k)
      if (entries_[k].index == i && want_(entries_[k])) return entries_ + k;
    return nullptr;
  }

 private:
  const Entry* entries_;
  uint32_t count_, n_;
  Want want_;
  uint32_t* table_ = nullptr;
};

// ---- User shapes ---------------------------------------------------------
// The working record of the chart-drawing reader.
struct Oa12ChartAnchor {
  int32_t x, y, width, height;  // twips
  FUTBlock stack;               // u16 per open group: 0x1 a transform was pushed
  uint16_t depth;
  uint16_t capacity;
  Oa12Shape shape;
};

// Groups deeper than this are skipped whole.
constexpr uint16_t kOa12ChartMaxGroupDepth = 64;

uint32_t Oa12MakeRatio(int32_t numerator, int32_t denominator);

#endif
