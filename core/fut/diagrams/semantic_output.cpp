// The output of a diagram frame's content. A complete diagram whose drawing
// part gave shapes goes out as that drawing; any other complete diagram
// goes out as its semantic model: one object for the diagram holding a
// header (layout kind, default labels, background, the colour and style
// labels in use and the layout definition tree), then the points with their
// text.

#include <string.h>

#include "diagrams/dgm_output.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/text/text_output_internal.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

// Writes a diagram to the host as nested begin and end calls, and an object's end must repeat the
// code and id of its begin. Oa12OutputDiagram is the entry and chooses between the drawing and
// PutSemantic. PutSemantic opens the diagram and its header, lets the label functions fill the
// header, closes it and only then sends the points. The colour label function hands its fill and
// line lists to Oa12OutputDgmColorList. Colours are resolved against the shared state, whose
// object counter also gives the header its id.
constexpr uint32_t kNoLabel = 0xFFFFFFFFu;

// Kinds of colour lists in their object's data.
enum : uint32_t { kFillList = 1, kLineList = 2 };

// The text style data of a style label with a font reference.
struct TextStyle {
  // Holds the structure's own byte size, so it must change together with the fields and the
  // assertion below.
  uint32_t size;  // 28
  uint32_t label;
  uint32_t zero[2];
  uint32_t none[3];  // 0xFFFFFFFF
};
static_assert(sizeof(TextStyle) == 28, "text style data is 28 bytes");

// Sent by address when the header object begins, so the order and width of the fields are what the
// host receives.
struct Header {
  uint32_t layoutKind;
  uint32_t colorLabel;
  uint32_t styleLabel;
  uint32_t brush[3];  // style, colour, object id
};
static_assert(sizeof(Header) == 24, "header data is 24 bytes");

// Turns a list position into the label's id. A negative index, one past the end (3 in a list of 3)
// or a list without items gives 0xFFFFFFFF, so the header can carry a missing default without a
// separate flag.
template <typename Label>
uint32_t LabelId(const Oa12List& labels, int32_t index) {
  if (index < 0 || index >= labels.count || !labels.items) return kNoLabel;
  return OA12_LIST_AT(&labels, const Label, index)->id;
}

// An alpha entry: the colour's opacity in 0..255; a colour without alpha is
// opaque.
uint32_t Alpha(const Oa12Color& c) {
  if (!(c.flags & kOa12ColorAlpha)) return 255;
  // Alpha is counted in 100000ths: 50000 gives 127.5, which the cast below cuts to 127.
  const double a = static_cast<double>(c.alpha) * 255.0 / 100000.0;
  if (!(a > 0)) return 0;
  return a >= 255 ? 255u : static_cast<uint32_t>(a);
}

// An id of 0 means the reference names no font for that script, and the host's setting is left
// alone. The Latin font is also selected as the current font; the other three are set for their
// script only.
void PutFonts(const Oa12FontRef& fonts, const HostFunctionTable* table) {
  if (fonts.latin != 0) {
    FUT_HOST_CALL(table, HostSelectFont, fonts.latin);
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, fonts.latin, kOa12ScriptLatin, 0u);
  }
  if (fonts.eastAsian != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, fonts.eastAsian, kOa12ScriptEastAsian, 0u);
  if (fonts.complexScript != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, fonts.complexScript, kOa12ScriptComplex, 0u);
  if (fonts.symbol != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, fonts.symbol, kOa12ScriptSymbol, 0u);
}

void PutTextStyle(const Oa12DgmStyleLabel& label, Oa12State* state, const HostFunctionTable* table) {
  // The label's own id travels in the data, while the object itself is begun and ended under
  // textStyleId.
  const TextStyle data = {sizeof(TextStyle), label.id, {0, 0}, {kNoLabel, kNoLabel, kNoLabel}};
  FUT_HOST_CALL(table, HostBeginObject, kDgmObjTextStyle, label.textStyleId, &data);
  PutFonts(label.font, table);
  // The font reference's colour, or the map colour of tx1; resolved into a
  // copy, so the label keeps its scheme colour for later outputs.
  Oa12Color colour;
  memset(&colour, 0, sizeof colour);
  if (label.font.flags & kOa12FontRefColor)
    colour = label.font.color;
  else
    colour.value = kOa12SchemeBit | kOa12SchemeTx1;
  FUT_HOST_CALL(table, HostSetTextColor, 0u, Oa12ResolveTextColor(&colour, state));
  FUT_HOST_CALL(table, HostEndObject, kDgmObjTextStyle, label.textStyleId);
}

void PutSemantic(Oa12Diagram* d, Oa12State* state, const HostFunctionTable* table) {
  const Oa12Xfrm& fx = state->saved.frame.xfrm;
  // Left, top, right and bottom. The sums are made in 64 bits because a signed 32-bit addition
  // could overflow; x 100 with width 50 gives right 150.
  const int32_t rect[4] = {fx.x, fx.y, static_cast<int32_t>(static_cast<int64_t>(fx.x) + fx.cx),
                           static_cast<int32_t>(static_cast<int64_t>(fx.y) + fx.cy)};
  // Linking comes before anything below reads the label lists, the default label indexes or the
  // layout tree.
  if (!(d->flags & kOa12DgmPrepared)) Oa12LinkDiagram(d);
  FUT_HOST_CALL(table, HostBeginObject, kDgmObjDiagram, d->id, rect);

  // Kept in a local because the counter has moved on and may move further before the header is
  // ended with this same id.
  const uint32_t headerId = state->objectCounter++;
  Header header = {d->layoutKind,
                   LabelId<Oa12DgmColorLabel>(d->colorLabels, d->defaultColorLabel),
                   LabelId<Oa12DgmStyleLabel>(d->styleLabels, d->defaultStyleLabel),
                   {kOa12BrushNone, 0, 0}};
  if (d->flags & kOa12DgmBackground) {
    Oa12Brush brush;
    // The brush is set up before the header begins, since its style, colour and host id go out
    // inside the header's data. Without a background the header keeps kOa12BrushNone and two
    // zeros.
    Oa12SetupFillBrush(&brush, &d->background, state, table);
    header.brush[0] = brush.style;
    header.brush[1] = brush.color;
    header.brush[2] = brush.hostId;
  }
  FUT_HOST_CALL(table, HostBeginObject, kDgmObjHeader, headerId, &header);
  Oa12OutputDgmColorLabels(d, state, table);
  Oa12OutputDgmStyleLabels(d, state, table);
  if (d->flags & kOa12DgmLayoutTree) Oa12OutputDgmLayoutNode(&d->rootNode, state, table);
  FUT_HOST_CALL(table, HostEndObject, kDgmObjHeader, headerId);
  // The header is closed first, so the points are its siblings inside the diagram object and not
  // its children.
  Oa12OutputDgmPoints(d, state, table);
  FUT_HOST_CALL(table, HostEndObject, kDgmObjDiagram, d->id);
}

}  // namespace

void Oa12OutputDgmColorList(const Oa12DgmColorList* list, uint32_t code, Oa12State* state,
                            const HostFunctionTable* table) {
  // A missing or empty list sends nothing at all, not an empty object.
  if (!list || !state || !table || list->count <= 0 || !list->colors) return;
  uint32_t kind = 0;
  if (code == kDgmObjFillColors) kind = kFillList;
  if (code == kDgmObjLineColors) kind = kLineList;
  // Any code other than the fill and line codes is refused before an object is begun, so no begin
  // is left without its end.
  if (kind == 0) return;
  const uint32_t data[2] = {kind, list->method};
  const uint32_t id = Oa12DgmBegin(state, table, code, data);
  FUT_HOST_CALL(table, HostBeginColorList);
  for (int32_t i = 0; i < list->count; ++i) {
    const uint32_t rgb = Oa12ResolveTextColor(&list->colors[i], state);
    // The components go out from the low byte up: 0x00332211 is sent as 0x11, 0x22, 0x33.
    FUT_HOST_CALL(table, HostPutListColor, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  }
  FUT_HOST_CALL(table, HostEndColorList);
  FUT_HOST_CALL(table, HostBeginAlphaList);
  // Runs over the same entries in the same order as the colour loop, so alpha entry i belongs to
  // colour i.
  for (int32_t i = 0; i < list->count; ++i) {
    const uint32_t a = Alpha(list->colors[i]);
    FUT_HOST_CALL(table, HostPutListAlpha, a, a, a);
  }
  FUT_HOST_CALL(table, HostEndAlphaList);
  FUT_HOST_CALL(table, HostEndObject, code, id);
}

void Oa12OutputDgmColorLabels(Oa12Diagram* diagram, Oa12State* state, const HostFunctionTable* table) {
  if (!diagram || !state || !table || !diagram->colorLabels.items) return;
  for (int32_t i = 0; i < diagram->colorLabels.count; ++i) {
    const Oa12DgmColorLabel& label = *OA12_LIST_AT(&diagram->colorLabels, const Oa12DgmColorLabel, i);
    // Labels without the in-use flag are left out, which keeps the header to what the diagram
    // needs.
    if (!(label.flags & kOa12DgmLabelInUse)) continue;
    FUT_HOST_CALL(table, HostBeginObject, kDgmObjColorLabel, label.id, nullptr);
    Oa12OutputDgmColorList(&label.fillColors, kDgmObjFillColors, state, table);
    Oa12OutputDgmColorList(&label.lineColors, kDgmObjLineColors, state, table);
    FUT_HOST_CALL(table, HostEndObject, kDgmObjColorLabel, label.id);
  }
}

void Oa12OutputDgmStyleLabels(Oa12Diagram* diagram, Oa12State* state, const HostFunctionTable* table) {
  if (!diagram || !state || !table || !diagram->styleLabels.items) return;
  for (int32_t i = 0; i < diagram->styleLabels.count; ++i) {
    const Oa12DgmStyleLabel& label = *OA12_LIST_AT(&diagram->styleLabels, const Oa12DgmStyleLabel, i);
    if (!(label.flags & kOa12DgmLabelInUse)) continue;
    FUT_HOST_CALL(table, HostBeginObject, kDgmObjStyleLabel, label.id, nullptr);
    // Fill, line and font are independent: each goes out only if its flag is set, and a label with
    // none of them is still sent as an empty object.
    if (label.flags & kOa12DgmStyleFill) Oa12OutputFill(&label.fill, state, table);
    if (label.flags & kOa12DgmStyleLine) Oa12OutputLine(&label.line, state, table);
    if (label.flags & kOa12DgmStyleFont) PutTextStyle(label, state, table);
    FUT_HOST_CALL(table, HostEndObject, kDgmObjStyleLabel, label.id);
  }
}

void Oa12OutputDiagram(Oa12Diagram* diagram, Oa12State* state, const HostFunctionTable* table) {
  // An incomplete diagram produces no output, not even an empty object.
  if (!diagram || !state || !table || !(diagram->flags & kOa12DgmComplete)) return;
  // The flag alone is not enough: without a shape block or with a count of 0 the diagram falls
  // through to its semantic model.
  if ((diagram->flags & kOa12DgmDrawing) && diagram->shapes.block && diagram->shapes.count > 0) {
    // The fixup must come before the drawing is sent, and is passed over for a diagram already
    // marked prepared.
    if (!(diagram->flags & kOa12DgmPrepared)) Oa12FixupDiagramDrawing(state->formatId, diagram);
    Oa12OutputDgmDrawing(diagram, state, table);
    return;
  }
  PutSemantic(diagram, state, table);
}
