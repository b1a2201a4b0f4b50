// The chart writer's element handler: every tag of the chart part reaches it,
// in the graphic-data pass (where only the frame's chart element matters) and
// in the output walk, where chart space, chart, plot area, manual layout,
// 3-D view, walls and linked external data become host chart records and
// the other elements go to the series, text, group and axis writers.

#include <string.h>

#include "charts/chart_writer.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/state/related_parts.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12textread.h"
#include "pkg.h"

namespace {

constexpr uint32_t kRecSpaceBegin = 1040, kRecSpaceEnd = 1041;
constexpr uint32_t kAttrPlotFormat = 1042, kAttrPlotLayout = 1043, kAttrSpaceFormat = 1049;
constexpr uint32_t kRec3D = 1170;
constexpr uint32_t kAreaKind = 2;
constexpr uint32_t kNoFillColour = 0x2FFFFFF;
constexpr int32_t kFactorHeightExtra = 450;  // a height in factor mode starts below the top

// The relationship id of the current start tag, or NULL.
const char16_t* RelationshipId(UTXMLREADER* reader) {
  const char16_t* value = nullptr;
  if (UTXMLGetAttribute(reader, kOa12GroupRelationships, "id", &value, nullptr) != 0) return nullptr;
  return value;
}

// Reads read at the bookmark with a start tag of tagId pushed, then puts the
// reader back where it stood.
template <typename F>
uint16_t AtBookmark(const UTXMLBOOKMARK* mark, uint32_t tagId, UTXMLREADER* reader, Oa12ChartCtx* ctx,
                    F read) {
  UTXMLBOOKMARK here;
  // The present position is taken before anything moves, so a failure here leaves the reader
  // untouched.
  uint16_t s = FutStatusWord(UTXMLGetStateInfo(reader, &here));
  if (s) return s;
  s = FutStatusWord(UTXMLRestoreStateInfo(reader, mark));
  if (!s) {
    // The chart part's own namespace identity, recorded at the chart space's start tag, is
    // preferred; the constant stands in while it is still 0.
    const uint32_t identity = ctx->chart->identity ? ctx->chart->identity : static_cast<uint32_t>(kOa12NsChart);
    const O12TagRecord tag = {identity, tagId, 0, kOa12GroupChart};
    s = Oa12WithChartTagPushed(tag, ctx->state, read);
  }
  // Runs whether the restore or the read failed, so the caller's walk goes on from where it was.
  // The status answered is that of the bookmark or the read, not of this step.
  UTXMLRestoreStateInfo(reader, &here);
  return s;
}

bool Bookmark(UTXMLREADER* reader, UTXMLBOOKMARK* mark) {
  return UTXMLGetStateInfo(reader, mark) == 0;
}

bool OutputPass(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  // The frame's graphic data and the chart part have different readers. Comparing pointers tells
  // the passes apart, and the index test comes first so that the part's reader is asked for only
  // once a part is open.
  return ctx->chart->part >= 0 && reader == Oa12ChartReader(ctx);
}

// The spPr of the chart space or the plot area: attribute 1049 or 1042.
uint16_t AreaFormat(const O12TagRecord& tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  Oa12Shape shape;
  memset(&shape, 0, sizeof shape);
  const uint16_t s = Oa12ReadChartShape(&tag, &shape, reader, ctx);
  Oa12ChartAreaFormat format;
  // The same spPr tag serves both areas: kOa12ChartInPlot, set from the plot area's start tag to
  // its end tag, tells whose it is. A failed read does not stop the output. The format goes out
  // with what the shape holds, and the flag set below keeps DefaultAreaFormat from sending a
  // second one at the element's end.
  if (chart->outputFlags & kOa12ChartInPlot) {
    Oa12DefaultChartPlotFill(&shape, ctx);
    // The rectangle is taken as it stands now, so a layout read after this point does not change
    // the record already sent.
    Oa12MakeChartAreaFormat(&format, chart->plotRect, &shape, kAreaKind, ctx);
    Oa12ChartAttribute(ctx, kAttrPlotFormat, sizeof format, &format);
    chart->flags |= kOa12ChartPlotFormat;
  } else {
    Oa12DefaultChartSpaceFill(&shape, ctx);
    Oa12MakeChartAreaFormat(&format, chart->frameRect, &shape, kAreaKind, ctx);
    Oa12ChartAttribute(ctx, kAttrSpaceFormat, sizeof format, &format);
    chart->flags |= kOa12ChartAreaFormat;
  }
  Oa12DestroyShape(&shape);
  return s;
}

// The format of an area without shape properties: the defaults over an
// empty shape, no fill colour.
void DefaultAreaFormat(bool plot, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  Oa12Shape shape;
  memset(&shape, 0, sizeof shape);
  if (plot) Oa12DefaultChartPlotFill(&shape, ctx);
  else Oa12DefaultChartSpaceFill(&shape, ctx);
  Oa12ChartAreaFormat format;
  Oa12MakeChartAreaFormat(&format, plot ? chart->plotRect : chart->frameRect, &shape, kAreaKind, ctx);
  // Set after Oa12MakeChartAreaFormat, which may have taken a colour from the default fill. The
  // brush and border it derived from the defaults stay.
  format.fillColor = kNoFillColour;
  Oa12ChartAttribute(ctx, plot ? kAttrPlotFormat : kAttrSpaceFormat, sizeof format, &format);
  Oa12DestroyShape(&shape);
}

// A wall element: its spPr is bookmarked for the walls at the chart space's
// end; everything else inside is passed over.
uint16_t Wall(const O12TagRecord& own, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  // The mark and the flag are chosen by the same tests and must stay paired: Oa12OutputChartWalls
  // reads a bookmark only when its flag is set.
  UTXMLBOOKMARK* mark = own.id == kOa12ChTagBackWall ? &chart->backWall
                        : own.id == kOa12ChTagFloor  ? &chart->floor
                                                     : &chart->sideWall;
  const uint32_t flag = own.id == kOa12ChTagBackWall ? kOa12ChartBackWall
                        : own.id == kOa12ChTagFloor  ? kOa12ChartFloor
                                                     : kOa12ChartSideWall;
  return Oa12ChartChildren(own, reader, [&](const O12TagRecord& t, bool*) -> uint16_t {
    // The flag is raised only when the bookmark was taken. The step leaves *handled alone, so the
    // children walk skips the spPr content here; it is read later through the mark. A second spPr
    // would replace the first one's position.
    if (t.id == kOa12ChTagSpPr && Bookmark(reader, mark)) chart->flags |= flag;
    return 0;
  });
}

// Linked external data: the target of its relationship as a named string
// and the byte range of the part it names, in a reference ahead of a
// graphic object. A relationship or range that cannot be had sends nothing.
uint16_t ExternalData(const O12TagRecord& tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12State* state = ctx->state;
  const char16_t* id = RelationshipId(reader);
  PKGRelAttr attr;
  memset(&attr, 0, sizeof attr);
  IOByteRange range;
  memset(&range, 0, sizeof range);
  // The tests run left to right: the range is asked for only after the relationship was found and
  // has a target.
  if (id && state->pkgFile && FutStatusWord(PKGGetRelAttr(&attr, id, state->pkgFile)) == 0 && attr.target &&
      FutStatusWord(PKGGetFileRange(&range, id, state->pkgFile)) == 0) {
    const HostFunctionTable* table = ctx->table;
    // Preset, so that the object carries kOa12NoReference as its name if the host registers
    // nothing.
    uint32_t stringId = kOa12NoReference;
    FUT_HOST_CALL(table, HostRegisterString, attr.target, kOa12Charset, attr.targetLength, &stringId);
    HostReference record;
    // The reference is completed by Oa12EndReference before the object is sent, because the object
    // names it by record.id.
    Oa12BeginReference(table, &record);
    // The reference keeps 32-bit offsets: a range beyond them, or one that
    // does not end above its start, is left out.
    if (range.last > range.first && range.last <= 0xFFFFFFFFu)
      Oa12ReferenceRange(state, static_cast<uint32_t>(range.first),
                         static_cast<uint32_t>(range.last - range.first + 1));
    if (range.compressed) Oa12ReferenceProperty(table, kOa12RefExtraRange, range.compressed, 0);
    Oa12EndReference(table, &record);
    HostGraphicObject object;
    memset(&object, 0, sizeof object);
    object.size = sizeof object;
    object.flags = 8192;
    object.kind = 2;
    object.mediaReferenceId = record.id;
    object.altTextId = 0xFFFFFFFFu;
    object.nameId = stringId;
    FUT_HOST_CALL(table, HostPutGraphicObject, &object);
  }
  // Reached with or without an object sent, so the walk resumes after the element in both cases.
  return Oa12SkipChartElement(&tag, reader);
}

// The user shapes of the chart-drawing part, sent from its start with the
// state's output frame, flag, current shape and package part kept aside.
uint16_t UserShapes(Oa12ChartCtx* ctx) {
  Oa12State* state = ctx->state;
  Oa12Chart* chart = ctx->chart;
  if (chart->userShapes < 0) return 0;
  Oa12Part* slot = Oa12PartAt(state, chart->userShapes);
  // A missing slot, a slot with an error status or a reader that cannot be rewound gives 0: the
  // chart is kept without its user shapes.
  if (!slot || slot->status) return 0;
  UTXMLREADER* reader = Oa12PartReader(slot);
  if (!reader || UTXMLRestoreStateInfo(reader, &slot->start) != 0) return 0;
  const uint16_t flag = state->saved.outputFlag;
  // The frame is copied by value, since parsing the shapes changes the state's own one. All four
  // values are put back below whatever status the parse gives.
  const Oa12OutputFrame frame = state->saved.frame;
  Oa12Shape* current = state->currentShape;
  PKGFile* part = state->pkgFile;
  state->saved.outputFlag = kOa12OutputIdle;
  // Relationship ids are looked up through state->pkgFile, so it must name the drawing part while
  // that part's shapes are read.
  state->pkgFile = slot->part;
  const uint16_t s = Oa12ParseChartUserShapes(reader, ctx);
  state->pkgFile = part;
  state->currentShape = current;
  state->saved.frame = frame;
  state->saved.outputFlag = flag;
  return s;
}

}  // namespace

// ---- Shared pieces -----------------------------------------------------------

void Oa12ChartRecord(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(ctx->table, HostPutGraphicsRecord, code, size, data);
}

void Oa12ChartAttribute(const Oa12ChartCtx* ctx, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(ctx->table, HostPutGraphicsAttribute, code, size, data);
}

void Oa12ChartAttribute32(const Oa12ChartCtx* ctx, uint32_t code, uint32_t value) {
  // The host is handed the address of the parameter, which is valid only until this call returns.
  Oa12ChartAttribute(ctx, code, 4, &value);
}

Oa12ChartGroup* Oa12CurrentChartGroup(Oa12Chart* chart) {
  // With two groups, current is 0 or 1 while they are output and 2 after the last; 2 fails the
  // test, as does an empty table, so no pointer past the block is formed.
  if (!chart->groups.block.pointer || chart->groups.current >= chart->groups.count) return nullptr;
  return static_cast<Oa12ChartGroup*>(chart->groups.block.pointer) + chart->groups.current;
}

uint16_t Oa12ReadChartShape(const O12TagRecord* tag, Oa12Shape* shape, UTXMLREADER* reader,
                            Oa12ChartCtx* ctx) {
  return Oa12WithChartTagPushed(*tag, ctx->state, [&] { return Oa12ParseSPPR(reader, shape, ctx->state); });
}

uint16_t Oa12ReadChartShapeAt(const UTXMLBOOKMARK* mark, uint32_t tagId, Oa12Shape* shape,
                              UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  return AtBookmark(mark, tagId, reader, ctx, [&] { return Oa12ParseSPPR(reader, shape, ctx->state); });
}

uint16_t Oa12ReadChartTextAt(const UTXMLBOOKMARK* mark, Oa12TextBody* body, UTXMLREADER* reader,
                             Oa12ChartCtx* ctx) {
  return AtBookmark(mark, kOa12ChTagTxPr, reader, ctx,
                    [&] { return Oa12ParseTXBODY(reader, body, 1, ctx->state); });
}

void Oa12ChartLineColour(Oa12Line* line, uint32_t scheme, uint32_t modifier, int32_t amount) {
  // A colour the line already has wins. Oa12OutputChartWalls clears this flag on purpose when it
  // wants the scheme colour to replace one that came from the theme.
  if (line->fill.flags & kOa12FillHasColor) return;
  Oa12Color c;
  memset(&c, 0, sizeof c);
  c.value = kOa12SchemeBit | scheme;
  c.flags = modifier;
  // The modifier is both the flag stored in the colour and the choice of field: the amount goes to
  // tint or to shade, and the other stays 0.
  if (modifier == kOa12ColorTint) c.tint = amount;
  if (modifier == kOa12ColorShade) c.shade = amount;
  // Only a fill without a kind becomes solid; a kind that is already set is kept and just receives
  // the colour. The colour flag and the line's fill bit below must be set with it, or the new
  // colour stays unmarked.
  if (line->fill.kind == 0) line->fill.kind = kOa12FillSolid;
  line->fill.color = c;
  line->fill.flags |= kOa12FillHasColor;
  line->present |= kOa12LineFill;
}

uint32_t Oa12ChartShade(uint32_t colour, int32_t shade) {
  Oa12Color c;
  memset(&c, 0, sizeof c);
  c.value = colour;
  c.flags = kOa12ColorShade;
  c.shade = shade;
  return Oa12CalculateColor(&c);
}

Oa12ChartView3D Oa12GetChartView3D(const Oa12Chart* chart) {
  Oa12ChartView3D v;
  // The chart keeps the record as plain storage, so it is copied in and out instead of being
  // reached through a cast pointer. The answer is a copy: changes count only after
  // Oa12SetChartView3D writes them back.
  memcpy(&v, chart->view3D, sizeof v);
  return v;
}

void Oa12SetChartView3D(Oa12Chart* chart, const Oa12ChartView3D& view) {
  memcpy(chart->view3D, &view, sizeof view);
}

Oa12ChartOfPie Oa12GetChartOfPie(const Oa12Chart* chart) {
  Oa12ChartOfPie v;
  // A copy as with the 3-D record; Oa12SetChartOfPie has to store any change.
  memcpy(&v, chart->ofPie, sizeof v);
  return v;
}

void Oa12SetChartOfPie(Oa12Chart* chart, const Oa12ChartOfPie& ofPie) {
  memcpy(chart->ofPie, &ofPie, sizeof ofPie);
}

uint16_t Oa12OutputChartTitleAt(const UTXMLBOOKMARK* mark, uint32_t kind, UTXMLREADER* reader,
                                Oa12ChartCtx* ctx) {
  return AtBookmark(mark, kOa12ChTagTitle, reader, ctx, [&] {
    // Oa12OutputChartTitle takes its start tag as an argument, so a record equal to the one
    // AtBookmark pushed on the tag stack is built here, with the same fallback for the identity.
    const uint32_t identity = ctx->chart->identity ? ctx->chart->identity : static_cast<uint32_t>(kOa12NsChart);
    const O12TagRecord title = {identity, kOa12ChTagTitle, 0, kOa12GroupChart};
    return Oa12OutputChartTitle(kind, &title, reader, ctx);
  });
}

// ---- Area formats, layout, 3-D view, walls ---------------------------------------

void Oa12MakeChartAreaFormat(Oa12ChartAreaFormat* out, const int32_t* rect, Oa12Shape* shape,
                             uint32_t kind, Oa12ChartCtx* ctx) {
  memset(out, 0, sizeof *out);
  if (rect) memcpy(out->rect, rect, sizeof out->rect);
  out->kind = kind;
  out->fillColor = kNoFillColour;
  // Without a shape or a context the format is still usable: rectangle, kind and no fill colour,
  // with border and brush left at zero.
  if (!shape || !ctx) return;
  Oa12GetChartLineStyle(&out->border[0][0], &shape->line, ctx);
  Oa12Brush brush;
  memset(&brush, 0, sizeof brush);
  Oa12SetupFillBrush(&brush, &shape->fill, ctx->state, ctx->table);
  out->brush[0] = brush.style;
  out->brush[1] = brush.color;
  out->brush[2] = brush.hostId;
  uint32_t colour = 0;
  // fillColor keeps the no-colour value unless the fill yields a colour; the brush above is filled
  // in independently of that.
  if (Oa12GetChartFillColor(&colour, &shape->fill, ctx->state)) out->fillColor = colour;
}

uint16_t Oa12ParseChartLAYOUT(int32_t* rect, uint32_t* found, const O12TagRecord* tag,
                              UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!rect || !found || !tag || !reader || !ctx) return kFutBadArgument;
  *found = 0;
  // *found is already 0 here, so the caller sees no position and no size for an end tag.
  if (tag->flags & kO12TagEnd) return 0;
  const int32_t* f = ctx->chart->frameRect;
  // Widened before subtracting: the distance between two far-apart 32-bit edges may not fit in 32
  // bits. f holds left, top, right and bottom in that order.
  const int64_t width = static_cast<int64_t>(f[2]) - f[0];
  const int64_t height = static_cast<int64_t>(f[3]) - f[1];
  bool widthEdge = false, heightEdge = false;
  // A fraction of the frame's width or height, in whole twips.
  auto part = [](int64_t extent, double fraction) -> int64_t {
    // A width of 9600 at 0.25 gives 2400; a huge or non-finite fraction is held within 32 bits,
    // and NaN gives 0.
    return Oa12SaturateI32(static_cast<double>(extent) * fraction);
  };
  return Oa12ChartChildren(*tag, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    *handled = true;
    double d = 0;
    switch (t.id) {
      // manualLayout counts as handled so that the walk enters it and hands its children to this
      // same step.
      case kOa12ChTagManualLayout: case kOa12ChTagLayoutTarget:
        *handled = t.id == kOa12ChTagManualLayout;  // layoutTarget has no children to read
        return 0;
      case kOa12ChTagWMode:
        // Applies to a w read after it, so the mode has to precede the value in the element, as
        // hMode has to precede h.
        widthEdge = Oa12ChartValIs(reader, "edge");
        return 0;
      case kOa12ChTagHMode:
        heightEdge = Oa12ChartValIs(reader, "edge");
        return 0;
      case kOa12ChTagXMode: case kOa12ChTagYMode:
        // These modes are passed over: x and y are measured from the frame's left and top whatever
        // they say.
        return 0;
      case kOa12ChTagX:
        if (Oa12ChartDVal(reader, &d)) {
          // Written to rect at once, because w in factor mode adds to it. Bit 0x1 says a position
          // was read, from x or from y; 0x2 says the same for w or h. A value that does not parse
          // leaves both rect and the bits as they were.
          rect[0] = Oa12SaturateI32(static_cast<int64_t>(f[0]) + part(width, d));
          *found |= 0x1;
        }
        return 0;
      case kOa12ChTagY:
        if (Oa12ChartDVal(reader, &d)) {
          rect[1] = Oa12SaturateI32(static_cast<int64_t>(f[1]) + part(height, d));
          *found |= 0x1;
        }
        return 0;
      case kOa12ChTagW:
        if (Oa12ChartDVal(reader, &d)) {
          // In edge mode w places the right edge from the frame's left, otherwise from the plot's.
          // With a frame from 100 to 1100 and x 0.2, rect[0] is 300; w 0.5 then gives 800, or 600
          // in edge mode. Without an x, the left edge the caller passed in is used.
          rect[2] = Oa12SaturateI32(static_cast<int64_t>(widthEdge ? f[0] : rect[0]) + part(width, d));
          *found |= 0x2;
        }
        return 0;
      case kOa12ChTagH:
        if (Oa12ChartDVal(reader, &d)) {
          // With a frame from 0 to 2000 and y 0.1, rect[1] is 200; h 0.5 gives 200 + 450 + 1000 =
          // 1650, or 1000 in edge mode, where the extra is not added.
          const int64_t base = heightEdge ? f[1] : static_cast<int64_t>(rect[1]) + kFactorHeightExtra;
          rect[3] = Oa12SaturateI32(base + part(height, d));
          *found |= 0x2;
        }
        return 0;
      default:
        *handled = false;
        return 0;
    }
  });
}

uint16_t Oa12ParseChartVIEW3D(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (tag->flags & kO12TagEnd) return 0;
  Oa12Chart* chart = ctx->chart;
  // Starts from the stored record, so that the flags and pens set at the chart space's start
  // survive; the five values below are replaced even if the element is empty.
  Oa12ChartView3D v = Oa12GetChartView3D(chart);
  v.perspective = 15;
  v.rotX = 15;
  v.rotY = 20;
  v.zero2 = 0;
  v.gapDepth = 60;
  bool heightPercent = false, rightAngles = false;
  const uint16_t s = Oa12ChartChildren(*tag, reader, [&](const O12TagRecord& t, bool* handled) -> uint16_t {
    double d = 0;
    switch (t.id) {
      case kOa12ChTagHPercent:
        // Its presence counts, not its value: without it the 0x200 flag is added after the walk.
        heightPercent = true;
        break;
      case kOa12ChTagRAngAx:
        if (Oa12ChartBoolVal(reader)) {
          v.flags |= 0x400;
          rightAngles = true;
        }
        break;
      case kOa12ChTagPerspective:
        // The record holds half of the value: 30 becomes 15, which is also the preset, and 45
        // becomes 22. Right-angle axes read before it make the element's value count for nothing,
        // and the preset stays.
        if (!rightAngles && Oa12ChartDVal(reader, &d)) v.perspective = static_cast<uint32_t>(Oa12SaturateI32(d) / 2);
        break;
      case kOa12ChTagRotX:
        // A negative angle keeps its two's complement bits in the unsigned field: -20 is stored as
        // 0xFFFFFFEC.
        if (Oa12ChartDVal(reader, &d)) v.rotX = static_cast<uint32_t>(Oa12SaturateI32(d));
        break;
      case kOa12ChTagRotY:
        if (Oa12ChartDVal(reader, &d)) v.rotY = static_cast<uint32_t>(Oa12SaturateI32(d));
        break;
      default:
        return 0;
    }
    *handled = false;  // none of these has children: skipping passes the start tag only
    return 0;
  });
  if (!heightPercent) v.flags |= 0x200;
  // Stored even when the walk failed, with the values read up to then.
  Oa12SetChartView3D(chart, v);
  return s;
}

uint16_t Oa12OutputChartWalls(UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  Oa12State* state = ctx->state;
  Oa12ChartView3D v = Oa12GetChartView3D(chart);
  const bool pie = chart->type == kOa12ChartPie;
  const uint32_t style = chart->style;
  uint16_t status = 0;
  // The pens and brushes point into the local v, so the loop fills the record in place; it must be
  // stored and sent after the loop.
  struct Wall {
    uint32_t flag;
    const UTXMLBOOKMARK* mark;
    Oa12Pen* pen;
    uint32_t* brush;
  } walls[] = {
      {kOa12ChartBackWall, &chart->backWall, &v.backPen, v.backBrush},
      {kOa12ChartFloor, &chart->floor, &v.floorPen, v.floorBrush},
      {kOa12ChartSideWall, &chart->sideWall, &v.sidePen, v.sideBrush},
  };
  for (const Wall& w : walls) {
    Oa12Shape shape;
    memset(&shape, 0, sizeof shape);
    // A wall without a bookmarked spPr goes on with an empty shape and gets the style's defaults
    // below.
    if (chart->flags & w.flag) {
      const uint16_t s = Oa12ReadChartShapeAt(w.mark, kOa12ChTagSpPr, &shape, reader, ctx);
      // The first failure is remembered and the other walls are still worked out, so the 3-D
      // record goes out complete.
      if (s && !status) status = s;
    }
    const bool floor = w.flag == kOa12ChartFloor;
    if (!pie) {
      // From style 33 on, walls outside pie charts take the theme's fill. The theme line below is
      // for the floor alone, and for styles up to 40.
      if (style >= 33) Oa12ApplyThemeFillStyle(1, &shape.fill, ctx);
      if (floor && style < 41) {
        // Noted before the theme style is applied, since that may bring a colour of its own. If
        // the document gave none, the flag is cleared again; otherwise Oa12ChartLineColour would
        // return early and the tinted scheme colour, tx1 up to style 32 and dk1 from 33 to 40,
        // would not be set.
        const bool coloured = (shape.line.fill.flags & kOa12FillHasColor) != 0;
        Oa12ApplyThemeLineStyle(1, &shape.line, ctx);
        if (!coloured) {
          shape.line.fill.flags &= ~kOa12FillHasColor;
          Oa12ChartLineColour(&shape.line, style <= 32 ? kOa12SchemeTx1 : kOa12SchemeDk1, kOa12ColorTint,
                              45000);
        }
      }
    }
    Oa12Brush brush;
    memset(&brush, 0, sizeof brush);
    Oa12SetupFillBrush(&brush, &shape.fill, state, ctx->table);
    Oa12GetLinePen(w.pen, &shape.line, state);
    // The shading works on the finished brush colour, so it comes after Oa12SetupFillBrush: 65 %
    // for the floor, 75 % for the side wall, and the back wall unchanged.
    if (floor) brush.color = Oa12ChartShade(brush.color, 65000);
    if (w.flag == kOa12ChartSideWall) brush.color = Oa12ChartShade(brush.color, 75000);
    w.brush[0] = brush.style;
    w.brush[1] = brush.color;
    w.brush[2] = brush.hostId;
    Oa12DestroyShape(&shape);
  }
  Oa12SetChartView3D(chart, v);
  Oa12ChartRecord(ctx, kRec3D, sizeof v, &v);
  return status;
}

// ---- Chart space and chart -----------------------------------------------------

uint16_t Oa12ParseChartCHARTSPACE(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  if (!(tag->flags & kO12TagEnd)) {
    // One chart space is sent per chart; a later one is skipped whole, so its children do not
    // reach the dispatcher.
    if (chart->outputFlags & kOa12ChartSpaceSent) return Oa12SkipChartElement(tag, reader);
    chart->identity = tag->identity;
    // These resets come before any child is read, so a setting missing from the part has a defined
    // value. Zeroing the 3-D record also clears the flags that Oa12ParseChartVIEW3D only adds to.
    // Its perspective of 30 holds for a chart without a view3D element; with one, the preset is
    // 15.
    chart->overlap = 0;
    chart->gapWidth = 150;
    chart->plotLayout = 0;
    Oa12ChartView3D v;
    memset(&v, 0, sizeof v);
    v.perspective = 30;
    v.rotX = 15;
    v.rotY = 20;
    v.gapDepth = 60;
    Oa12SetChartView3D(chart, v);
    Oa12ChartOfPie o;
    memset(&o, 0, sizeof o);
    o.splitType = 1;
    o.secondSize = 75;
    o.gapWidth = 100;
    Oa12SetChartOfPie(chart, o);
    Oa12ChartRecord(ctx, kRecSpaceBegin);
    chart->outputFlags |= kOa12ChartInSpace;
    chart->outputFlags &= ~(kOa12ChartLegendSent | kOa12ChartAxesSent);
    return 0;
  }
  // An end tag whose start did not open the space does nothing, which keeps the begin and end
  // records paired.
  if (!(chart->outputFlags & kOa12ChartInSpace)) return 0;
  uint16_t status = 0;
  // The walls wait until the end because their formats were only bookmarked on the way and their
  // styling needs the chart's type and style.
  if (chart->grouping & kOa12Grouping3D) status = Oa12OutputChartWalls(reader, ctx);
  if (!(chart->flags & kOa12ChartAreaFormat)) DefaultAreaFormat(false, ctx);
  chart->outputFlags &= ~kOa12ChartInSpace;
  chart->outputFlags |= kOa12ChartSpaceSent;
  Oa12ChartRecord(ctx, kRecSpaceEnd);
  // User shapes follow the closed chart space. They are sent even if the walls failed, but the
  // walls' status is the one reported first.
  const uint16_t s = UserShapes(ctx);
  return status ? status : s;
}

uint16_t Oa12ParseChartCHART(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  Oa12Chart* chart = ctx->chart;
  if (!(tag->flags & kO12TagEnd)) {
    // Only the frame's chart element opens the part: one inside the chart
    // part has no relationship id, and a second one in the frame is passed
    // over.
    if (chart->part >= 0) return 0;
    const char16_t* id = RelationshipId(reader);
    if (!id || !ctx->state->pkgFile) return 0;
    // Opening stores the part's index in chart->part. From then on the test above turns away
    // further start tags, and OutputPass can recognise the part's reader.
    const uint16_t s = Oa12OpenPart(&chart->part, id, ctx->state->pkgFile, ctx->state);
    if (s) return s;
    return Oa12ScanChart(ctx);
  }
  // The frame's own chart end tag arrives with no chart space open and stops here. Inside the
  // part, the flag lets the axes go out once.
  if (!(chart->outputFlags & kOa12ChartInSpace) || (chart->outputFlags & kOa12ChartAxesSent)) return 0;
  // Set before the output, so a failure does not lead to a second attempt at another end tag.
  chart->outputFlags |= kOa12ChartAxesSent;
  const uint16_t s = Oa12OutputChartAxes(reader, ctx);
  if (s) return s;
  // No chart-type record for a chart without groups.
  if (chart->groups.count > 0 && chart->groups.block.pointer)
    Oa12OutputChartType(static_cast<const Oa12ChartGroup*>(chart->groups.block.pointer), ctx);
  return 0;
}

// ---- The dispatcher -------------------------------------------------------------

uint16_t Oa12HandleChartElement(const O12TagRecord* tag, UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!tag || !reader || !ctx || !ctx->chart) return kFutBadArgument;
  if (tag->group != kOa12GroupChart) return 0;
  // In the graphic-data pass only the frame's chart element matters.
  if (tag->id == kOa12ChTagChart) return Oa12ParseChartCHART(tag, reader, ctx);
  // Placed after the chart test: the frame's chart element comes from the other reader and would
  // be dropped here, and with it the opening of the part.
  if (!OutputPass(reader, ctx)) return 0;
  Oa12Chart* chart = ctx->chart;
  const bool end = (tag->flags & kO12TagEnd) != 0;
  switch (tag->id) {
    case kOa12ChTagChartSpace:
      return Oa12ParseChartCHARTSPACE(tag, reader, ctx);
    case kOa12ChTagBarChart: case kOa12ChTagBar3DChart: case kOa12ChTagLineChart:
    case kOa12ChTagLine3DChart: case kOa12ChTagAreaChart: case kOa12ChTagArea3DChart:
    case kOa12ChTagPieChart: case kOa12ChTagPie3DChart: case kOa12ChTagOfPieChart:
    case kOa12ChTagDoughnutChart: case kOa12ChTagRadarChart: case kOa12ChTagScatterChart:
    case kOa12ChTagBubbleChart: case kOa12ChTagStockChart: case kOa12ChTagSurfaceChart:
    case kOa12ChTagSurface3DChart:
      // Groups, like chartSpace and plotArea, need both tags, so they are handled before end tags
      // are dropped below.
      return Oa12OutputChartGroup(tag, reader, ctx);
    case kOa12ChTagPlotArea:
      if (!end) {
        chart->outputFlags |= kOa12ChartInPlot;
        return 0;
      }
      if (!(chart->outputFlags & kOa12ChartInPlot)) return 0;
      chart->outputFlags &= ~kOa12ChartInPlot;
      // Decided at the end tag, since an spPr may come anywhere inside the plot area. The layout
      // bits follow the format: 0x1 for a position, 0x2 for a size, 0 for no manual layout.
      if (!(chart->flags & kOa12ChartPlotFormat)) DefaultAreaFormat(true, ctx);
      Oa12ChartAttribute32(ctx, kAttrPlotLayout, chart->plotLayout);
      return 0;
    default:
      break;
  }
  // From here on only start tags count; the handlers below consume or skip their elements
  // themselves. A tag with id 0 returns without a skip.
  if (end || tag->id == 0) return 0;
  switch (tag->id) {
    case kOa12ChTagSpPr:
      return AreaFormat(*tag, reader, ctx);
    case kOa12ChTagCatAx: case kOa12ChTagValAx: case kOa12ChTagSerAx: case kOa12ChTagDateAx:
      return Oa12SkipChartElement(tag, reader);  // axes go out at the chart's end
    case kOa12ChTagLayout:
      return Oa12ParseChartLAYOUT(chart->plotRect, &chart->plotLayout, tag, reader, ctx);
    case kOa12ChTagLegend:
      return Oa12OutputChartLegend(tag, reader, ctx);
    case kOa12ChTagTitle:
      return Oa12OutputChartTitle(0, tag, reader, ctx);
    case kOa12ChTagSer: {
      const uint16_t s = Oa12OutputChartSeries(tag, reader, ctx);
      // Kept whether or not the series succeeded; pointCount is read after the call because the
      // value wanted is the one the series leaves behind.
      chart->lastPointCount = ctx->pointCount;
      return s;
    }
    case kOa12ChTagBackWall: case kOa12ChTagFloor: case kOa12ChTagSideWall:
      return Wall(*tag, reader, ctx);
    case kOa12ChTagCustSplit:
      // The bookmark has to be taken before the skip moves the reader past the content.
      if (Bookmark(reader, &chart->custSplit)) chart->flags |= kOa12ChartCustSplit;
      return Oa12SkipChartElement(tag, reader);
    case kOa12ChTagExternalData:
      return ExternalData(*tag, reader, ctx);
    case kOa12ChTagView3D:
      return Oa12ParseChartVIEW3D(tag, reader, ctx);
    default: {
      bool handled = false;
      // Group settings get the first chance. What they do not claim is skipped with its content,
      // so nested elements cannot be mistaken for ones this switch handles.
      const uint16_t s = Oa12ChartGroupSetting(tag, reader, ctx, &handled);
      if (handled) return s;
      return Oa12SkipChartElement(tag, reader);
    }
  }
}
