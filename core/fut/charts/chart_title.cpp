// Chart and axis titles: the title element read to its end, its text style,
// its frame (record 1120) and its text: rich text paragraph by paragraph, a
// string reference's first entry, a series name or a default caption.

#include <string.h>

#include "charts/chart_output.h"
#include "charts/chart_text.h"
#include "charts/chart_writer.h"
#include "oa12shaperead.h"
#include "oa12textout.h"
#include "oa12textread.h"
#include "zavut_words.h"

namespace {

constexpr uint32_t kAlignCentre = 3;
constexpr uint32_t kNoFillColour = 0x2FFFFFF;  // an area format's "no fill colour"

// Empties the context's series strings and pool (blocks kept); the lookup of
// strings by point index goes too, so that it is rebuilt for what follows.
void ClearSeriesStrings(Oa12ChartCtx* ctx) {
  ctx->strings.count = 0;
  ctx->pool.used = 0;
  FUTFreeImp(&ctx->stringIndex.handle, &ctx->stringIndex.pointer);
  ctx->stringPoints = ctx->stringIndexed = 0;
}

// Number of name blocks of the chart's series names.
uint32_t NameBlocks(const Oa12Chart* chart) {
  const auto* e = static_cast<const Oa12ChartString*>(chart->names.block.pointer);
  uint32_t n = 0;
  for (uint32_t k = 0; e && k < chart->names.count; ++k) n += (e[k].flags & kOa12StringFirst) != 0;
  return n;
}

// The first name block of the chart in a text block.
void SendFirstName(int32_t style, Oa12ChartCtx* ctx) {
  const auto* e = static_cast<const Oa12ChartString*>(ctx->chart->names.block.pointer);
  Oa12OutputChartSeriesName(e ? e[0].series : 0, style, ctx);
}

// Rich title text: one text block, each paragraph with the title's style.
void SendRichText(uint32_t kind, Oa12TextBody* text, int32_t style, Oa12ChartCtx* ctx) {
  const HostFunctionTable* table = ctx->table;
  const Oa12Chart* chart = ctx->chart;
  Oa12ChartRecord(ctx, kOa12ChartRecText);
  for (int32_t p = 0; p < text->paras.count; ++p) {
    Oa12Para* para = OA12_LIST_AT(&text->paras, Oa12Para, p);
    FUT_HOST_CALL(table, HostSetTextStyle, static_cast<uint32_t>(style));
    // The paragraph's default run properties complete its end properties,
    // from which every run inherits.
    Oa12InheritCharProps(&para->endProps, &para->props.defaults);
    if (kind == kOa12TitleChart) {
      if (!(para->props.format.present & kOa12ParaAlign)) {
        para->props.format.alignment = kAlignCentre;
        para->props.format.present |= kOa12ParaAlign;
      }
      if (!(para->endProps.present & kOa12CharBold)) {
        para->endProps.values |= kOa12CharValueBold;
        para->endProps.present |= kOa12CharBold;
      }
    }
    for (int32_t r = 0; para->runs.items && r < para->runs.count; ++r) {
      Oa12CharProps* run = &OA12_LIST_AT(&para->runs, Oa12Run, r)->props;
      Oa12InheritCharProps(run, &para->endProps);
      if (kind != kOa12TitleChart && !(run->present & kOa12CharSize)) {
        run->size = chart->textSize;
        run->present |= kOa12CharSize;
      }
      if (run->fill.kind == kOa12FillNotGiven) {
        run->fill.kind = kOa12FillSolid;
        run->fill.flags = kOa12FillHasColor;
        memset(&run->fill.color, 0, sizeof run->fill.color);
        run->fill.color.value = chart->textColor;
        run->present |= kOa12CharFill;
      }
    }
    Oa12OutputPara(para, ctx->state, table);
    FUT_HOST_CALL(table, HostPutBreak, kOa12BreakParagraph, 0u);
  }
  Oa12ChartRecord(ctx, kOa12ChartRecTextEnd);
}

}  // namespace

uint16_t Oa12OutputChartTitle(uint32_t kind, const O12TagRecord* tag, UTXMLREADER* reader,
                              Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx || !ctx->chart || !ctx->state || !ctx->table) return kFutBadArgument;
  ClearSeriesStrings(ctx);
  Oa12TextBody text, props;
  memset(&text, 0, sizeof text);
  memset(&props, 0, sizeof props);
  Oa12Shape shape;
  memset(&shape, 0, sizeof shape);
  int32_t rect[4] = {0, 0, 0, 0};
  uint32_t found = 0;
  bool inText = false, rich = false, reference = false;

  const uint16_t status = Oa12ReadChartChildren(*tag, reader, [&](const O12TagRecord& t, bool* taken) -> uint16_t {
    if (t.group != kOa12GroupChart) return 0;
    const bool end = (t.flags & kO12TagEnd) != 0;
    if (t.id == kOa12ChTagTx) {
      inText = !end;  // entered: its rich text or string reference follows
      *taken = true;
      return 0;
    }
    if (end) return 0;
    switch (t.id) {
      case kOa12ChTagTxPr:  // also rich: inside tx the title's text
        *taken = true;
        if (inText) {
          rich = true;
          return Oa12ReadChartTextBody(t, reader, &text, ctx);
        }
        return Oa12ReadChartTextBody(t, reader, &props, ctx);
      case kOa12ChTagSpPr:
        *taken = true;
        Oa12DestroyShape(&shape);
        memset(&shape, 0, sizeof shape);
        return Oa12ReadChartShape(&t, &shape, reader, ctx);
      case kOa12ChTagLayout:
        *taken = true;
        return Oa12ParseChartLAYOUT(rect, &found, &t, reader, ctx);
      case kOa12ChTagStrRef:
        *taken = true;
        reference = true;
        return Oa12ParseChartStrData(&ctx->strings, &ctx->pool, &t, reader, ctx);
      default:
        return 0;  // overlay, extLst and the rest are skipped
    }
  });

  const int32_t style = Oa12DefineChartTextStyle(
      kind == kOa12TitleChart ? kOa12TextStyleChartTitle : kOa12TextStyleAxisTitle, &props, ctx);

  Oa12ChartAreaFormat area;
  Oa12MakeChartAreaFormat(&area, rect, &shape, 0, ctx);
  Oa12ChartTitleRecord record;
  memset(&record, 0, sizeof record);
  record.kind = kind;
  memcpy(record.rect, rect, sizeof record.rect);
  memcpy(record.border, area.border, sizeof record.border);
  memcpy(record.brush, area.brush, sizeof record.brush);
  record.fillColor = area.fillColor == kNoFillColour ? 0 : area.fillColor;
  record.layoutFound = found;
  Oa12ChartRecord(ctx, kOa12ChartRecTitle, sizeof record, &record);

  if (!rich) {
    const Oa12Chart* chart = ctx->chart;
    const uint32_t names = NameBlocks(chart);
    const bool pie = chart->type == kOa12ChartPie || chart->type == kOa12ChartDoughnut;
    if (reference)
      Oa12OutputChartStringText(&ctx->pool, &ctx->strings, 0, style, ctx);
    else if (kind != kOa12TitleChart)
      Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordAxisTitle), 0, style, ctx);
    else if (names == 1 || (pie && names > 0))
      SendFirstName(style, ctx);
    else
      Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordChartTitle), 0, style, ctx);
  } else if (text.paras.items && text.paras.count > 0 && (text.flags & kOa12BodyHasText)) {
    SendRichText(kind, &text, style, ctx);
  }
  Oa12ChartRecord(ctx, kOa12ChartRecTitleEnd);

  Oa12DestroyTextBody(&text);
  Oa12DestroyTextBody(&props);
  Oa12DestroyShape(&shape);
  return status;
}
