// The legend: its position, layout, frame and text styles (the legend's and
// each entry's), then one entry per category label (pie and doughnut charts,
// and bubble and scatter charts that vary colours by point) or per series.

#include <string.h>

#include "charts/chart_output.h"
#include "charts/chart_text.h"
#include "charts/chart_writer.h"
#include "heap.h"
#include "oa12textread.h"

namespace {

// Reads the legend element once, collecting position, layout rectangle, frame shape and text
// styles in locals, and sends the legend's records only after the read. Styles holds one text
// style per entry to be sent, indexed by the idx value in the element. Once the read is over,
// entries without a style take the legend's own, and the start record, attributes, entries and end
// record go out in that order.
constexpr uint32_t kPositionRight = 4;
constexpr uint32_t kOrientVertical = 1, kOrientHorizontal = 2;
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

const UTXMLMAPENTRY kPositions[] = {{16, "b"}, {2, "l"}, {4, "r"}, {8, "t"}};

// The entries' text styles: count i32, all -1 at first.
class Styles {
 public:
  ~Styles() { FUTFreeImp(&block_.handle, &block_.pointer); }
  // The size is computed in 64 bits because the allocator is given 32: 0x40000000 entries of 4
  // bytes would wrap to 0. A count of 0 allocates nothing, so at() is valid only for k below
  // count().
  bool Init(uint32_t count) {
    count_ = count;
    if (!count) return true;
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(int32_t);
    if (bytes > 0xFFFFFFF0u || FUTAllocImp(&block_.handle, &block_.pointer, static_cast<uint32_t>(bytes)) != 0)
      return false;
    for (uint32_t k = 0; k < count; ++k) at(k) = -1;
    return true;
  }
  uint32_t count() const { return count_; }
  int32_t& at(uint32_t k) { return static_cast<int32_t*>(block_.pointer)[k]; }

 private:
  FUTBlock block_{};
  uint32_t count_ = 0;
};

}  // namespace

uint16_t Oa12OutputChartLegend(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx || !ctx->chart || !ctx->state || !ctx->table) return kFutBadArgument;
  Oa12Chart* chart = ctx->chart;
  // One legend per chart: each would list every series (or category), so
  // many legends would cost their number times the series'.
  if (chart->outputFlags & kOa12ChartLegendSent) return Oa12SkipChartElement(tag, reader);
  chart->outputFlags |= kOa12ChartLegendSent;
  const auto* groups = static_cast<const Oa12ChartGroup*>(chart->groups.block.pointer);
  const Oa12ChartGroup* first = groups && chart->groups.count ? groups : nullptr;
  const bool pie = chart->type == kOa12ChartPie || chart->type == kOa12ChartDoughnut;
  const bool points = (chart->type == kOa12ChartBubble || chart->type == kOa12ChartScatter) &&
                      first && (first->flags & kOa12GroupVaryColors);
  const bool byCategory = pie || points;

  Styles styles;
  // A pie with 5 category labels gets 5 slots, however many series it has. When the allocation
  // fails the element is still skipped, so the reader ends up past it, and an error from that skip
  // takes precedence.
  if (!styles.Init(byCategory ? chart->labels.count : chart->seriesTotal)) {
    const uint16_t s = Oa12SkipChartElement(tag, reader);
    return s ? s : static_cast<uint16_t>(kFutNoMemoryStack);
  }

  Oa12Shape shape;
  memset(&shape, 0, sizeof shape);
  Oa12TextBody body;
  memset(&body, 0, sizeof body);
  int32_t rect[4] = {0, 0, 0, 0};
  uint32_t found = 0, position = kPositionRight, entry = kNoEntry;
  int32_t legendStyle = chart->textStyle;
  bool inEntry = false;

  const uint16_t status = Oa12ReadChartChildren(*tag, reader, [&](const O12TagRecord& t, bool* taken) -> uint16_t {
    if (t.group != kOa12GroupChart) return 0;
    const bool end = (t.flags & kO12TagEnd) != 0;
    // Taking the start tag without reading on lets the entry's children arrive at this same
    // handler, where inEntry tells them from the legend's own. Clearing entry keeps one entry's
    // index from carrying over to the next.
    if (t.id == kOa12ChTagLegendEntry) {
      inEntry = !end;
      entry = kNoEntry;
      *taken = true;
      return 0;
    }
    if (end) return 0;
    switch (t.id) {
      case kOa12ChTagIdx: {
        uint32_t v = 0;
        if (inEntry && Oa12ChartUVal(reader, &v)) entry = v;
        return 0;
      }
      case kOa12ChTagTxPr: {
        *taken = true;
        uint16_t s = Oa12ReadChartTextBody(t, reader, &body, ctx);
        if (!s) {
          // An entry's text that comes before its idx, or whose idx is past the table, is dropped:
          // kNoEntry is above any count that Init accepts.
          if (!inEntry)
            legendStyle = Oa12DefineChartTextStyle(kOa12TextStyleLegend, &body, ctx);
          else if (entry < styles.count())
            styles.at(entry) = Oa12DefineChartTextStyle(kOa12TextStyleLegend, &body, ctx);
        }
        Oa12DestroyTextBody(&body);
        return s;
      }
      case kOa12ChTagLegendPos: {
        uint64_t v = 0;
        const char16_t* text = Oa12ChartVal(reader);
        if (text && UTXMLFindStringInMap(text, kPositions, 4, &v) == 0) position = static_cast<uint32_t>(v);
        return 0;
      }
      case kOa12ChTagLayout:
        *taken = true;
        return Oa12ParseChartLAYOUT(rect, &found, &t, reader, ctx);
      case kOa12ChTagSpPr:
        *taken = true;
        // A repeated spPr replaces the earlier one, whose contents must be freed before the memset
        // wipes the pointers to them.
        Oa12DestroyShape(&shape);
        memset(&shape, 0, sizeof shape);
        return Oa12ReadChartShape(&t, &shape, reader, ctx);
      default:
        return 0;  // overlay and the rest are skipped
    }
  });

  // "t" (8) and "b" (16) lay the entries out horizontally; the default 4 is vertical.
  const uint32_t orientation = position == 8 || position == 16 ? kOrientHorizontal : kOrientVertical;
  // Done after the read because the legend's txPr may follow the entries: with legend style 5 and
  // only entry 1 set to 7, three entries become 5, 7, 5.
  for (uint32_t k = 0; k < styles.count(); ++k)
    if (styles.at(k) == -1) styles.at(k) = legendStyle;

  // Sent even after a failed read, so this record still gets its end record; the read's status is
  // returned last.
  Oa12ChartRecord(ctx, kOa12ChartRecLegend);
  Oa12ChartAttribute32(ctx, kOa12ChartAttrLegendPos, position);
  Oa12ChartAttribute32(ctx, kOa12ChartAttrLegendOrient, orientation);
  Oa12ChartAreaFormat area;
  Oa12MakeChartAreaFormat(&area, rect, &shape, 1, ctx);
  Oa12ChartAttribute(ctx, kOa12ChartAttrLegendFormat, sizeof area, &area);
  Oa12ChartAttribute32(ctx, kOa12ChartAttrLegendLayout, found);

  // A surface chart's legend keeps its frame but lists no entries.
  if (!(first && first->type == kOa12ChartSurface)) {
    if (byCategory) {
      for (uint32_t k = 0; k < styles.count(); ++k) Oa12OutputChartLabel(k, styles.at(k), -1, ctx);
    } else if (legendStyle != -1 || inEntry) {
      Oa12ChartAttribute32(ctx, kOa12ChartAttrLegendSeries, chart->seriesTotal);
      for (uint32_t s = 0; s < styles.count(); ++s) Oa12OutputChartSeriesName(s, styles.at(s), ctx);
    }
  }
  Oa12ChartRecord(ctx, kOa12ChartRecLegendEnd);
  Oa12DestroyShape(&shape);
  return status;
}
