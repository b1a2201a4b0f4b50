// Chart text: the chart's text defaults (its default text style), the
// default character properties, text-style objects defined from a text
// body, the rotation of chart text, default captions and series names.

#include <string.h>

#include "charts/chart_output.h"
#include "charts/chart_text.h"
#include "charts/chart_writer.h"
#include "charts/series_data.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/shared/list_grow.h"
#include "oa12paint.h"
#include "oa12textout.h"
#include "oa12textread.h"
#include "zavut_words.h"

namespace {

constexpr uint32_t kDefaultTextSize = 200;  // twips: 10 points
constexpr uint32_t kDefaultCharPresent =
    kOa12CharSize | kOa12CharFill | kOa12CharLatin | kOa12CharEastAsian | kOa12CharComplex;
constexpr uint32_t kLastDarkTextStyle = 40;  // styles above take bg1 as text colour
constexpr uint32_t kAlignLeft = 1, kAlignCentre = 3;
constexpr uint32_t kWordCapacity = 256;  // units of a word string

// The 28-byte record of a text-style object.
struct TextStyleRecord {
  uint32_t size;    // 28
  uint32_t id;
  uint32_t one;     // 1
  uint32_t zero;
  int32_t none;     // -1
  int32_t parent;   // -1 for the chart's default style, else that style
  uint32_t id2;
};
static_assert(sizeof(TextStyleRecord) == 28, "text style record is 28 bytes");

void DestroyCharProps(Oa12CharProps* props) {
  Oa12DestroyFill(&props->fill);
  Oa12DestroyHyperlink(&props->hyperlink);
}

uint32_t BeginTextStyle(int32_t parent, Oa12ChartCtx* ctx) {
  const uint32_t id = ctx->state->objectCounter++;
  const TextStyleRecord record = {sizeof(TextStyleRecord), id, 1, 0, -1, parent, id};
  FUT_HOST_CALL(ctx->table, HostBeginObject, kOa12ObjTextStyle, id, &record);
  return id;
}

// A paragraph's character properties for chart text: its end-of-paragraph
// properties completed from the paragraph's default run properties (the
// defRPr of its pPr, where chart text properties keep their formatting).
// The result owns its own fill; DestroyCharProps frees it.
void ParagraphCharProps(Oa12CharProps* out, const Oa12Para& para) {
  memset(out, 0, sizeof *out);
  Oa12InheritCharProps(out, &para.endProps);
  Oa12InheritCharProps(out, &para.props.defaults);
}

const Oa12Para* FirstPara(const Oa12TextBody* body) {
  if (!body || !body->paras.items || body->paras.count <= 0) return nullptr;
  return OA12_LIST_AT(&body->paras, const Oa12Para, 0);
}

// The theme's minor font of a script (1 latin, 2 east-asian, 3 complex), or
// 0 (no font) when there is no theme to ask.
uint32_t MinorFont(uint32_t script, Oa12State* state) {
  uint32_t id = 0;
  return Oa12GetThemeFont(2, script, &id, state) == 0 ? id : 0;
}

// A solid fill of the chart's default text colour.
void DefaultTextFill(Oa12CharProps* props, const Oa12Chart* chart) {
  Oa12DestroyFill(&props->fill);
  memset(&props->fill, 0, sizeof props->fill);
  props->fill.kind = kOa12FillSolid;
  props->fill.flags = kOa12FillHasColor;
  props->fill.color.value = chart->textColor;
  props->present |= kOa12CharFill;
}

}  // namespace

uint16_t Oa12ReadChartTextBody(const O12TagRecord& t, UTXMLREADER* reader, Oa12TextBody* body,
                               Oa12ChartCtx* ctx) {
  Oa12DestroyTextBody(body);
  memset(body, 0, sizeof *body);
  return Oa12WithChartTagPushed(t, ctx->state, [&] { return Oa12ParseTXBODY(reader, body, 1, ctx->state); });
}

void Oa12DefaultChartCharProps(Oa12CharProps* props, Oa12ChartCtx* ctx) {
  if (!props || !ctx || !ctx->chart || !ctx->state) return;
  Oa12Chart* chart = ctx->chart;
  Oa12CharProps d;
  memset(&d, 0, sizeof d);
  d.present = kDefaultCharPresent;
  d.size = kDefaultTextSize;
  d.fill.kind = kOa12FillSolid;
  d.fill.flags = kOa12FillHasColor;
  d.fill.color.value =
      kOa12SchemeBit | (chart->style <= kLastDarkTextStyle ? kOa12SchemeTx1 : kOa12SchemeBg1);
  d.fonts.latin = MinorFont(1, ctx->state);
  d.fonts.eastAsian = MinorFont(2, ctx->state);
  d.fonts.complexScript = MinorFont(3, ctx->state);
  Oa12InheritCharProps(props, &d);
  DestroyCharProps(&d);
  chart->textSize = props->size;
  Oa12GetRunColor(&chart->textColor, props, ctx->state);
}

uint16_t Oa12OutputChartTextDefaults(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart || !ctx->state || !ctx->table) return kFutBadArgument;
  Oa12Chart* chart = ctx->chart;
  Oa12TextBody body;
  memset(&body, 0, sizeof body);
  uint32_t status = 0;
  if ((chart->textFlags & kOa12ChartSpaceText) && reader) {
    // The chart space's txPr, read again from the scan's bookmark; the
    // reader is put back where it stood.
    UTXMLBOOKMARK here;
    UTXMLGetStateInfo(reader, &here);
    status = UTXMLRestoreStateInfoEx(reader, &chart->spaceText);
    O12TagRecord t;
    if (status == 0) status = Oa12NextChartTag(reader, &t);
    if (status == 0) {
      status = !(t.flags & kO12TagEnd) && Oa12IsTextBodyTag(&t)
                   ? Oa12ReadChartTextBody(t, reader, &body, ctx)
                   : static_cast<uint32_t>(kFutMalformed);
    }
    UTXMLRestoreStateInfo(reader, &here);
  }

  const uint32_t id = BeginTextStyle(-1, ctx);
  chart->textStyle = static_cast<int32_t>(id);
  Oa12CharProps c;
  if (const Oa12Para* para = FirstPara(&body)) {
    ParagraphCharProps(&c, *para);
    Oa12DefaultChartCharProps(&c, ctx);
    Oa12OutputParaProps(&para->props.format, ctx->state, ctx->table);
    Oa12OutputCharProps(&c, ctx->state, ctx->table);
  } else {
    memset(&c, 0, sizeof c);
    Oa12ParaFormat p;
    memset(&p, 0, sizeof p);
    Oa12SetDefaultParaProps(&p);
    Oa12DefaultChartCharProps(&c, ctx);
    Oa12OutputCharProps(&c, ctx->state, ctx->table);
    Oa12OutputParaProps(&p, ctx->state, ctx->table);
  }
  FUT_HOST_CALL(ctx->table, HostEndObject, kOa12ObjTextStyle, id);
  DestroyCharProps(&c);
  Oa12DestroyTextBody(&body);
  return FutStatusWord(status);
}

int32_t Oa12DefineChartTextStyle(uint32_t kind, Oa12TextBody* body, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart || !ctx->state || !ctx->table) return -1;
  Oa12Chart* chart = ctx->chart;
  const bool title = kind == kOa12TextStyleChartTitle || kind == kOa12TextStyleAxisTitle;
  const Oa12Para* para = FirstPara(body);
  if (!para && !title) return chart->textStyle;

  // Copies: the body stays as it was (group label texts live on).
  Oa12ParaFormat p;
  Oa12CharProps c;
  if (para) {
    p = para->props.format;  // shares the tab stops, read only
    if (!(p.present & kOa12ParaAlign)) {
      p.alignment = kind == kOa12TextStyleLegend ? kAlignLeft : kAlignCentre;
      p.present |= kOa12ParaAlign;
    }
    ParagraphCharProps(&c, *para);
  } else {
    memset(&p, 0, sizeof p);
    Oa12SetDefaultParaProps(&p);
    p.alignment = kAlignCentre;
    memset(&c, 0, sizeof c);
  }
  if (!(c.present & kOa12CharSize)) {
    uint64_t size = chart->textSize;
    if (kind == kOa12TextStyleChartTitle) size = size * 6 / 5;
    c.size = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(size);
    c.present |= kOa12CharSize;
  }
  if (c.fill.kind == kOa12FillNotGiven) DefaultTextFill(&c, chart);
  if (title && !(c.present & kOa12CharBold)) {
    c.values |= kOa12CharValueBold;
    c.present |= kOa12CharBold;
  }

  const uint32_t id = BeginTextStyle(chart->textStyle, ctx);
  if (!(c.present & kOa12CharLatin)) c.fonts.latin = 0;
  Oa12OutputParaProps(&p, ctx->state, ctx->table);
  Oa12OutputCharProps(&c, ctx->state, ctx->table);
  FUT_HOST_CALL(ctx->table, HostEndObject, kOa12ObjTextStyle, id);
  DestroyCharProps(&c);
  return static_cast<int32_t>(id);
}

int32_t Oa12GetChartTextRotation(const Oa12TextBody* body) {
  if (!body) return 0;
  if (body->flags & kOa12BodyVert) {
    switch (body->vert) {
      case 1: case 3: case 4: case 6: case 7:
        return 90;
      case 5:
        return -90;
      default:
        break;  // horizontal: the rotation decides
    }
  }
  const int32_t r = body->xfrm.rot;
  if (r == 0 || r == -60000000 || r == -120000000) return 0;
  const int32_t d = r / 60000;
  return d % 360;
}

void Oa12OutputChartDefaultText(int32_t wordId, int32_t number, int32_t style, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->table) return;
  const HostFunctionTable* table = ctx->table;
  Oa12ChartRecord(ctx, kOa12ChartRecText);
  FUT_HOST_CALL(table, HostSetCharset, kOa12Charset);
  if (style != -1) FUT_HOST_CALL(table, HostSetTextStyle, static_cast<uint32_t>(style));
  if (wordId != -1) {
    char16_t word[kWordCapacity];
    const uint32_t n = UTGetWordString(static_cast<uint32_t>(wordId), word, kWordCapacity, 0);
    if (n > 0) Oa12PutTextThroughBuffer(table, word, n);
  }
  if (number != 0) {
    // The number's decimal digits, read as an unsigned 32-bit value.
    char16_t digits[10];
    uint32_t n = 0;
    for (uint32_t v = static_cast<uint32_t>(number); v; v /= 10) digits[n++] = u'0' + v % 10;
    char16_t text[10];
    for (uint32_t k = 0; k < n; ++k) text[k] = digits[n - 1 - k];
    FUT_HOST_CALL(table, HostPutChars, text, n, kOa12Charset);
  }
  FUT_HOST_CALL(table, HostPutSpecialChar, 13u);
  Oa12ChartRecord(ctx, kOa12ChartRecTextEnd);
}

void Oa12OutputChartSeriesName(uint32_t series, int32_t style, Oa12ChartCtx* ctx) {
  if (!ctx || !ctx->chart) return;
  uint32_t first = 0, end = 0;
  if (!Oa12FindChartSeriesName(ctx->chart, series, &first, &end)) {
    Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordSeries),
                               static_cast<int32_t>(series + 1), style, ctx);
    return;
  }
  Oa12ChartRecord(ctx, kOa12ChartRecText);
  for (uint32_t k = first; k < end; ++k)
    Oa12OutputChartString(&ctx->chart->pool, &ctx->chart->names, k, style, ctx);
  Oa12ChartRecord(ctx, kOa12ChartRecTextEnd);
}
