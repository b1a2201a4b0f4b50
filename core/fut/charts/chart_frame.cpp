// The frame hooks: the graphic-data entry, the chart's drawing object begun
// from the frame transform, the tag-by-tag output walk over the chart part
// with its pause and resume, and the placement of the chart object.

#include <string.h>

#include "charts/chart_internal.h"
#include "charts/chart_output.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/state/related_parts.h"
#include "oa12paint.h"

namespace {

// Frame words of the drawing header and the chart image (values the host
// protocol fixes).
constexpr uint32_t kHeaderFlags = 0x10000002u;
constexpr uint32_t kHeaderExtra[4] = {0x00FFFFFFu, 0, 0x02FFFFFFu, 0};
constexpr uint32_t kChartDateBase = 2415020;  // HostSetExtAttribute 84: date base of values
constexpr uint32_t kExtAttrDateBase = 84;
constexpr uint32_t kDrawingKindWord = 6;  // second word of HostSetDrawingKind
constexpr uint32_t kImageWord16 = 1654;
constexpr uint32_t kImageWord140 = 42;
// Left, top, right and bottom insets. The first two become the plot rectangle's origin, the last
// two come off the frame's width and height: a frame of 9000 by 6000 gives 595, 324, 7463, 5000.
constexpr int32_t kPlotInset[4] = {595, 324, 1537, 1000};

// While the state has no colour map, the output walk resolves scheme colours
// through a map built from the current theme.
void ThemeColorMap(Oa12ColorMap* map, Oa12State* state) {
  // Only the last four slots differ from their source: bg1 and bg2 take lt1 and lt2, tx1 and tx2
  // take dk1 and dk2.
  static const struct {
    uint32_t slot, from;
  } kSlots[] = {
      {kOa12SchemeAccent1, kOa12SchemeAccent1}, {kOa12SchemeAccent2, kOa12SchemeAccent2},
      {kOa12SchemeAccent3, kOa12SchemeAccent3}, {kOa12SchemeAccent4, kOa12SchemeAccent4},
      {kOa12SchemeAccent5, kOa12SchemeAccent5}, {kOa12SchemeAccent6, kOa12SchemeAccent6},
      {kOa12SchemeDk1, kOa12SchemeDk1},         {kOa12SchemeDk2, kOa12SchemeDk2},
      {kOa12SchemeFolHlink, kOa12SchemeFolHlink}, {kOa12SchemeHlink, kOa12SchemeHlink},
      {kOa12SchemeLt1, kOa12SchemeLt1},         {kOa12SchemeLt2, kOa12SchemeLt2},
      {kOa12SchemePhClr, kOa12SchemePhClr},     {kOa12SchemeBg1, kOa12SchemeLt1},
      {kOa12SchemeBg2, kOa12SchemeLt2},         {kOa12SchemeTx1, kOa12SchemeDk1},
      {kOa12SchemeTx2, kOa12SchemeDk2},
  };
  memset(map, 0, sizeof *map);
  for (const auto& s : kSlots) {
    uint32_t colour = 0;
    // A theme colour that cannot be read leaves its slot at zero from the memset.
    if (Oa12GetThemeColor(s.from, &colour, state) == 0) map->colors[s.slot].value = colour;
  }
}

}  // namespace

UTXMLREADER* Oa12ChartReader(Oa12ChartCtx* ctx) {
  return Oa12PartReader(Oa12PartAt(ctx->state, ctx->chart->part));
}

// A shape without a chart is not an error and gives 0. The context lives for one tag only, so
// whatever must last from tag to tag has to be kept in the chart.
uint16_t Oa12ParseChartGraphicData(const O12TagRecord* tag, UTXMLREADER* reader, Oa12Shape* shape,
                                   Oa12State* state) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !tag || !state) return 0;
  Oa12ChartCtx ctx;
  Oa12InitChartCtx(&ctx, state, shape, chart);
  const uint16_t status = Oa12HandleChartElement(tag, reader, &ctx);
  Oa12FreeChartCtx(&ctx);
  return status;
}

// Has to run before Oa12OutputChart, which starts from the position and flags set here, and before
// Oa12OutputChartPlacement, which needs the open flag and imageId.
uint16_t Oa12BeginChartObject(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !state || !table || chart->part < 0) return kFutBadArgument;
  Oa12Part* slot = Oa12PartAt(state, chart->part);
  // Refusing here leaves kOa12ChartObjectOpen unset by this call, and no host call has been made
  // yet.
  if (!slot || slot->status) return kFutBadArgument;
  chart->position = slot->start;
  chart->groups.current = 0;
  // A plain assignment, so it also clears marks of an earlier walk such as the split position and
  // the high-low record already sent.
  chart->flags = kOa12ChartTextDefaults;
  chart->outputFlags &= ~kOa12ChartSpaceSent;  // this output walks the part from its start

  // With reserved2 set, the frame already stored in the chart is used as it stands. Otherwise the
  // shape's transform is copied and turned into twips unless it is in twips already: 914400 EMU,
  // one inch, becomes 1440.
  if (!shape->reserved2) {
    chart->frame = shape->xfrm;
    if (!shape->twips) {
      chart->frame.x = Oa12EmuToTwips(chart->frame.x);
      chart->frame.y = Oa12EmuToTwips(chart->frame.y);
      chart->frame.cx = Oa12EmuToTwips(chart->frame.cx);
      chart->frame.cy = Oa12EmuToTwips(chart->frame.cy);
    }
  }
  const int32_t cx = chart->frame.cx, cy = chart->frame.cy;
  chart->frameRect[0] = chart->frameRect[1] = 0;
  chart->frameRect[2] = cx;
  chart->frameRect[3] = cy;
  chart->plotRect[0] = kPlotInset[0];
  chart->plotRect[1] = kPlotInset[1];
  // Subtracted in 64 bits so that an extreme width cannot overflow. A frame narrower than the
  // inset gives a negative right edge, which PieGroup turns into radius 0.
  chart->plotRect[2] = static_cast<int32_t>(static_cast<int64_t>(cx) - kPlotInset[2]);
  chart->plotRect[3] = static_cast<int32_t>(static_cast<int64_t>(cy) - kPlotInset[3]);
  chart->seriesNumber = 0;

  // The number is kept in the chart because Oa12OutputChartPlacement ends this object and refers
  // to it later.
  chart->imageId = state->objectCounter++;
  chart->outputFlags |= kOa12ChartObjectOpen;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjDrawing, chart->imageId, nullptr);
  FUT_HOST_CALL(table, HostSetDrawingKind, kOa12DrawingKindChart, kDrawingKindWord, nullptr);
  HostDrawingHeader header;
  memset(&header, 0, sizeof header);
  header.size = sizeof header;
  header.right = cx;
  header.bottom = cy;
  // 1440 units to the inch makes the header's right and bottom edges twips, matching the converted
  // frame.
  header.unitsX = header.unitsY = 1440;
  header.flags = kHeaderFlags;
  memcpy(header.extra, kHeaderExtra, sizeof header.extra);
  FUT_HOST_CALL(table, HostPutDrawingHeader, &header);
  FUT_HOST_CALL(table, HostSetCharset, kOa12Charset);
  FUT_HOST_CALL(table, HostSetExtAttribute, kExtAttrDateBase, kChartDateBase, 1, 0);
  return 0;
}

// Can be called again after a pause: chart->position is where the walk starts and where it leaves
// off, and the text defaults are not repeated because their flag is cleared once they are out.
uint16_t Oa12OutputChart(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !state || !table) return kFutBadArgument;
  Oa12ChartCtx ctx;
  Oa12InitChartCtx(&ctx, state, shape, chart);
  ctx.table = table;
  UTXMLREADER* reader = Oa12ChartReader(&ctx);
  if (!reader) return kFutBadArgument;

  Oa12ColorMap themeMap;
  // The map lives on this function's stack, so the state may point to it only until the walk ends.
  // ownMap remembers whether the pointer must be reset.
  const bool ownMap = state->colorMap == nullptr;
  if (ownMap) {
    ThemeColorMap(&themeMap, state);
    state->colorMap = &themeMap;
  }
  PKGFile* previous = state->pkgFile;
  // Code called during the walk sees the chart's part as the current package file. The previous
  // one is put back below.
  state->pkgFile = Oa12PartAt(state, chart->part)->part;

  // The chart's text defaults go out once per output, before its first tag
  // (a failed read of the chart space's text properties still defines them).
  if (chart->flags & kOa12ChartTextDefaults) {
    Oa12OutputChartTextDefaults(reader, &ctx);
    chart->flags &= ~kOa12ChartTextDefaults;
  }

  // Comes after the text defaults, since they are given the same reader and may move it.
  uint32_t status = UTXMLRestoreStateInfo(reader, &chart->position);
  while (status == 0) {
    O12TagRecord tag;
    status = Oa12NextChartTag(reader, &tag);
    if (status) break;
    status = Oa12HandleChartElement(&tag, reader, &ctx);
    // The host is asked after an element has been handled, so a pause falls between two elements
    // and none is sent twice.
    if (!(state->saved.options & kOa12OptionNoChartBreaks) &&
        FUT_HOST_CALL(table, HostPutBreak, kOa12BreakChartElement, 0) == 1) {
      // outputFlag tells a pause from a finished chart, as both return 0.
      state->saved.outputFlag = kOa12OutputStopped;
      status = 0;
      break;
    }
  }
  // Runs however the loop ended, before the context is freed.
  UTXMLGetStateInfo(reader, &chart->position);

  state->pkgFile = previous;
  if (ownMap) state->colorMap = nullptr;
  Oa12FreeChartCtx(&ctx);
  const uint16_t word = FutStatusWord(status);
  // The end of the XML is the normal way out of the loop and counts as success.
  return word == kFutXmlEnd ? 0 : word;
}

// Ends the drawing object, wraps it in a picture object that refers to it by number, and places
// that picture at the frame's position.
uint16_t Oa12OutputChartPlacement(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !state || !table) return kFutBadArgument;
  // Only an object that was begun is closed and placed: a frame whose chart
  // part never opened sends nothing at all.
  if (!(chart->outputFlags & kOa12ChartObjectOpen)) return kFutBadArgument;
  // Cleared at once, so a second call without a new begin is refused.
  chart->outputFlags &= ~kOa12ChartObjectOpen;
  // A shape in twips is used directly. Otherwise the frame converted by Oa12BeginChartObject is
  // taken.
  const Oa12Xfrm& x = shape->twips ? shape->xfrm : chart->frame;

  FUT_HOST_CALL(table, HostPutBreak, kOa12BreakDrawing, 0);
  FUT_HOST_CALL(table, HostEndObject, kOa12ObjDrawing, chart->imageId);

  HostGraphicObject image;
  memset(&image, 0, sizeof image);
  image.size = sizeof image;
  image.kind = 1;
  image.word16 = kImageWord16;
  image.fullHeight = image.visibleHeight = static_cast<uint32_t>(x.cy);
  image.fullWidth = image.visibleWidth = static_cast<uint32_t>(x.cx);
  image.word140 = kImageWord140;
  if (shape->name.text && shape->name.length > 0) {
    // Preset to all ones, which stays in place if the host writes no id.
    uint32_t id = 0xFFFFFFFFu;
    FUT_HOST_CALL(table, HostRegisterString, shape->name.text, kOa12Charset, shape->name.length, &id);
    image.flags |= kHostGraphicAltText;
    image.altTextId = id;
  }
  // The host writes the reference id into the object's word at 160.
  auto* record = reinterpret_cast<HostReference*>(&image.referenceId);
  Oa12BeginReference(table, record);
  Oa12ReferenceProperty(table, kOa12RefEmbeddedDrawing, chart->imageId, kOa12DrawingKindChart);
  Oa12EndReference(table, record);

  // The counter moves on only after the picture is closed, and the same id is used for begin, end
  // and placement.
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjPicture, id, nullptr);
  FUT_HOST_CALL(table, HostPutGraphicObject, &image);
  FUT_HOST_CALL(table, HostEndObject, kOa12ObjPicture, id);
  state->objectCounter = id + 1;

  HostPlacement placement;
  memset(&placement, 0, sizeof placement);
  placement.one = 1;
  placement.two = 2;
  placement.left = x.x;
  placement.top = x.y;
  placement.word72 = 24;
  placement.width = x.cx;
  placement.height = x.cy;
  FUT_HOST_CALL(table, HostPlaceObject, 0, id, &placement);
  return 0;
}
