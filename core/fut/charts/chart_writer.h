// chart_writer.h: what the chart writer's files (element handler, groups,
// axes) share: attribute values, host records, and the reading of an
// element again from a bookmark (library-internal).
#ifndef ZAV_CHARTS_CHART_WRITER_H
#define ZAV_CHARTS_CHART_WRITER_H

#include <stdint.h>

#include "charts/chart_output.h"
#include "charts/chart_values.h"

// HostPutGraphicsRecord / HostPutGraphicsAttribute.
void Oa12ChartRecord(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size = 0, const void* data = nullptr);
void Oa12ChartAttribute(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size, const void* data);
void Oa12ChartAttribute32(const Oa12ChartCtx* ctx, uint32_t code, uint32_t value);

// Oa12ReadChartChildren over the start tags of the chart group only: step
// consumes the element or answers *handled false to have it skipped; other
// start tags are skipped and end tags passed over.
template <typename F>
uint16_t Oa12ChartChildren(const O12TagRecord& own, UTXMLREADER* reader, F step) {
  return Oa12ReadChartChildren(own, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    if ((t.flags & kO12TagEnd) || t.group != kOa12GroupChart) return 0;
    return step(t, handled);
  });
}

// The group being output, or NULL once past the last one (settings met
// there are ignored).
Oa12ChartGroup* Oa12CurrentChartGroup(Oa12Chart* chart);

// Reads an element of the chart part again from the bookmark taken right
// after its start tag: a start tag of the chart group with the part's
// namespace and tag id is pushed on the state's tag stack for the reader,
// the stack is put back and the reader returns to where it stood.
uint16_t Oa12ReadChartShapeAt(const UTXMLBOOKMARK* mark, uint32_t tagId, Oa12Shape* shape,
                              UTXMLREADER* reader, Oa12ChartCtx* ctx);
uint16_t Oa12ReadChartTextAt(const UTXMLBOOKMARK* mark, Oa12TextBody* body, UTXMLREADER* reader,
                             Oa12ChartCtx* ctx);
// A title read again from its bookmark and sent with the title kind.
uint16_t Oa12OutputChartTitleAt(const UTXMLBOOKMARK* mark, uint32_t kind, UTXMLREADER* reader,
                                Oa12ChartCtx* ctx);
// Every axis of the axis table with its title (the chart's end): the first
// non-zero status.
uint16_t Oa12OutputChartAxes(UTXMLREADER* reader, Oa12ChartCtx* ctx);
// The element whose start tag was just read, by a DrawingML reader that
// expects its start tag on the state's tag stack.
uint16_t Oa12ReadChartShape(const O12TagRecord* tag, Oa12Shape* shape, UTXMLREADER* reader,
                            Oa12ChartCtx* ctx);

// A line without colour takes the scheme colour at the tint (or shade).
void Oa12ChartLineColour(Oa12Line* line, uint32_t scheme, uint32_t modifier, int32_t amount);
// A 0x00BBGGRR colour at a shade (1000ths of a percent).
uint32_t Oa12ChartShade(uint32_t colour, int32_t shade);

// Chart-space start and end, the plot area's end, the chart's end (axes,
// their titles, chart types).
uint16_t Oa12ParseChartCHARTSPACE(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
uint16_t Oa12ParseChartVIEW3D(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx);
uint16_t Oa12OutputChartWalls(UTXMLREADER* reader, Oa12ChartCtx* ctx);
// Group settings of the output walk (barDir, grouping, gap and pie values,
// series lines, high-low lines ...): 0 and *handled false for other tags.
uint16_t Oa12ChartGroupSetting(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx,
                               bool* handled);

// The 3-D record (1170) and the of-pie record (1173), kept in the chart.
struct Oa12ChartView3D {
  uint32_t zero;
  uint32_t perspective;
  uint32_t rotX, rotY;
  uint32_t zero2;
  uint32_t gapDepth;
  uint32_t flags;          // 0x200 no hPercent, 0x400 right-angle axes
  Oa12Pen backPen, floorPen, sidePen;
  uint32_t backBrush[3], floorBrush[3], sideBrush[3];
};
static_assert(sizeof(Oa12ChartView3D) == 112, "3-D record is 112 bytes");

struct Oa12ChartOfPie {
  uint32_t splitType;      // 0 cust, 1 auto and pos, 2 val, 3 percent
  uint8_t position[8];     // f64, or an i32 in its first half
  uint32_t zero;
  uint32_t positionKind;   // 4 double, 1 integer
  uint32_t secondSize;
  uint32_t gapWidth;
};
static_assert(sizeof(Oa12ChartOfPie) == 28, "of-pie record is 28 bytes");

Oa12ChartView3D Oa12GetChartView3D(const Oa12Chart* chart);
void Oa12SetChartView3D(Oa12Chart* chart, const Oa12ChartView3D& view);
Oa12ChartOfPie Oa12GetChartOfPie(const Oa12Chart* chart);
void Oa12SetChartOfPie(Oa12Chart* chart, const Oa12ChartOfPie& ofPie);

#endif
