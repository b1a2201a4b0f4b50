// Chart-style defaults: what a chart's shape properties leave out is
// completed in the manner of the built-in chart styles, from the chart's
// style number and the current theme (or its override).

#include <string.h>

#include "charts/chart_internal.h"
#include "drawingml/state/state_internal.h"
#include "oa12paint.h"
#include "oa12shaperead.h"

namespace {

// Colour variant by style 0..48.
const uint8_t kStyleVariants[49] = {2, 1, 2, 5, 6, 7, 8, 9, 10, 1, 2, 5, 6, 7, 8, 9, 10,
                                    1, 2, 5, 6, 7, 8, 9, 10, 1, 2, 5, 6, 7, 8, 9, 10,
                                    1, 2, 5, 6, 7, 8, 9, 10, 4, 2, 5, 6, 7, 8, 9, 10};
// Indexed by series number modulo 6 in Oa12GetChartSeriesColor; these are the dk1 tints of variant
// 1, and kDarkTints4 holds those of variant 4.
const int32_t kDarkTints1[6] = {68500, 35000, 58000, 72500, 50500, 20000};
const int32_t kDarkTints4[6] = {5000, 55000, 78000, 15000, 70000, 30000};

// Any style above 48 becomes 0, which keeps the result a valid index into the 49 entries of
// kStyleVariants. Style 0 takes the same branches as style 2 throughout. ctx and ctx->chart are
// read unchecked, so callers test ctx first.
uint32_t Style(const Oa12ChartCtx* ctx) { return ctx->chart->style <= 48 ? ctx->chart->style : 0; }

// tintFlag both picks the field that receives the amount and becomes the colour's flags; with 0
// the amount is dropped and the plain scheme colour results. The value stays a scheme reference
// until someone maps it to RGB.
Oa12Color Scheme(uint32_t index, uint32_t tintFlag = 0, int32_t amount = 0) {
  Oa12Color c;
  memset(&c, 0, sizeof c);
  c.value = kOa12SchemeBit | index;
  if (tintFlag == kOa12ColorTint) c.tint = amount;
  if (tintFlag == kOa12ColorShade) c.shade = amount;
  c.flags = tintFlag;
  return c;
}

// The theme whose style lists apply: the override when it has a format
// scheme, else the current theme.
const Oa12Theme* StyleTheme(const Oa12State* state) {
  // Can return null when the current theme is missing, so both callers have a branch for having no
  // theme.
  const Oa12Theme* o = Oa12StateOverride(state);
  if (o && (o->flags & kOa12ThemeFormatScheme)) return o;
  return Oa12StateTheme(state);
}

bool FillHasColor(const Oa12Fill& fill) { return (fill.flags & kOa12FillHasColor) != 0; }

// Leaves the fill's kind alone; a caller that needs a visible solid fill has to set the kind as
// well.
void SetFillColor(Oa12Fill* fill, const Oa12Color& colour) {
  fill->color = colour;
  fill->flags |= kOa12FillHasColor;
}

void SetLineColor(Oa12Line* line, const Oa12Color& colour) {
  // Kind 0 means not yet chosen. A kind that is already there, such as a gradient taken from the
  // theme, is kept and only gains the colour.
  if (line->fill.kind == 0) line->fill.kind = kOa12FillSolid;
  SetFillColor(&line->fill, colour);
  line->present |= kOa12LineFill;
}

bool LineHasColor(const Oa12Line& line) { return FillHasColor(line.fill); }

// A theme style entry's colour is mostly the placeholder phClr, which stands
// for the colour that the chart default supplies next (series colour, bg1,
// tx1 ...). Taken over as it is, it would count as a colour of its own and
// resolve to black for every series, area and line; so a placeholder colour
// that came from the style entry leaves the fill without colour.
void DropPlaceholderColor(Oa12Fill* fill) {
  // Only the fill's own colour is cleared. Kind and block stay, so gradient stops may still hold
  // phClr and later take the colour set on the fill.
  if (FillHasColor(*fill) && fill->color.value == (kOa12SchemeBit | kOa12SchemePhClr)) {
    memset(&fill->color, 0, sizeof fill->color);
    fill->flags &= ~kOa12FillHasColor;
  }
}

// Wraps after six, so k = 7 gives the second accent. Relies on the accent indices being
// consecutive.
uint32_t Accent(uint32_t k) { return kOa12SchemeAccent1 + (k % 6); }

}  // namespace

void Oa12SetChartFillKind(Oa12Fill* fill, uint32_t kind) {
  // The block's type follows from the kind (pattern and gradient blocks differ), so a block of
  // another kind must go before the kind changes. The flags are put back afterwards so that the
  // record of which properties are set survives.
  if (fill->block && fill->kind != kind) {
    const uint32_t flags = fill->flags;
    Oa12DestroyFill(fill);
    fill->flags = flags;
  }
  fill->kind = kind;
}

// Merges one entry of the theme's fill styles into the fill. Index 0 means no style, and a null or
// empty list changes nothing.
void Oa12ApplyThemeFillStyle(uint32_t index, Oa12Fill* fill, Oa12ChartCtx* ctx) {
  if (!fill || !ctx || index == 0) return;
  const Oa12Theme* theme = StyleTheme(ctx->state);
  if (!theme) {
    if (fill->kind == 0) fill->kind = kOa12FillSolid;
    return;
  }
  const Oa12List& list = theme->fillStyles;
  if (!list.block || list.count <= 0) return;
  // Indexes 1 and 2 name the first two entries; anything higher means the last one, however long
  // the list is. With a single entry, index 2 finds nothing, while index 3 finds entry 0.
  const int32_t entry = index == 1 ? 0 : (index == 2 ? 1 : list.count - 1);
  if (entry >= list.count) return;
  // Must be read before the merge, since afterwards a colour from the theme can't be told from the
  // fill's own. A placeholder that the fill itself carried is therefore kept.
  const bool hadColor = FillHasColor(*fill);
  Oa12InheritFill(fill, OA12_LIST_AT(&list, const Oa12Fill, entry));
  if (!hadColor) DropPlaceholderColor(fill);
}

void Oa12ApplyThemeLineStyle(uint32_t index, Oa12Line* line, Oa12ChartCtx* ctx) {
  if (!line || !ctx || index == 0) return;
  const Oa12Theme* theme = StyleTheme(ctx->state);
  if (!theme) {
    // This also marks the width as present, so Oa12DefaultChartSeriesLine won't apply its own
    // width by style when there is no theme.
    line->dash = 7;
    Oa12SetChartFillKind(&line->fill, kOa12FillSolid);
    line->width = 15;
    line->present |= kOa12LineDash | kOa12LineWidth | kOa12LineFill;
    return;
  }
  const Oa12List& list = theme->lineStyles;
  // Unlike the fill styles, indexes above 3 are clamped to the third entry, not to the last one in
  // the list.
  const int32_t entry = static_cast<int32_t>(index > 3 ? 3 : index) - 1;
  if (!list.block || entry >= list.count) return;
  const bool hadColor = LineHasColor(*line);
  Oa12InheritLine(line, OA12_LIST_AT(&list, const Oa12Line, entry));
  if (!hadColor) DropPlaceholderColor(&line->fill);
}

// Colour of series i out of n. colour is both input and output: variant 3 and unknown variants
// start from the value passed in, so callers clear it first. The base colour comes from the
// variant; a light or dark step then separates series that would share it.
void Oa12GetChartSeriesColor(uint32_t i, uint32_t n, uint32_t variant, Oa12Color* colour,
                             Oa12ChartCtx* ctx) {
  if (!colour || !ctx) return;
  uint32_t cycle = 1;
  switch (variant) {
    case 1: *colour = Scheme(kOa12SchemeDk1, kOa12ColorTint, kDarkTints1[i % 6]); cycle = 6; break;
    case 2: *colour = Scheme(Accent(i)); cycle = 6; break;
    case 3: {
      const uint32_t value = colour->value;
      memset(colour, 0, sizeof *colour);
      colour->value = value;
      colour->flags = kOa12ColorShade;
      colour->shade = 50000;
      break;
    }
    case 4: *colour = Scheme(kOa12SchemeDk1, kOa12ColorTint, kDarkTints4[i % 6]); cycle = 6; break;
    case 5: case 6: case 7: case 8: case 9: case 10: *colour = Scheme(Accent(variant - 5)); break;
    default: break;
  }
  // Without a valid position among n series there is no step to work out, and the base colour is
  // returned as an unresolved scheme reference.
  if (n == 0 || i >= n) return;
  // k is the pass through the colour cycle, counted from 1, and m is the number of passes plus
  // one, so v stays below 200 and 225 - v can't wrap. With 12 series and a cycle of 6, m is 3:
  // series 0 gets v = 66 and shade 86400, series 6 gets v = 133 and tint 73600. With up to 6
  // series v is 100, giving tint 100000.
  const uint32_t k = i / cycle + 1;
  const uint32_t m = (n - 1) / cycle + 2;
  const uint32_t v = static_cast<uint32_t>(static_cast<uint64_t>(k) * 200 / m);
  // The base colour may already use the tint or shade field that the step needs, so it is first
  // reduced to plain RGB and the step is then stored on a cleared colour.
  Oa12Color resolved = *colour;
  if (resolved.value & kOa12SchemeBit) {
    uint32_t rgb = 0;
    Oa12GetMapColor(resolved.value, &rgb, ctx->state);
    resolved.value = rgb;
  }
  const uint32_t rgb = Oa12CalculateColor(&resolved);
  memset(colour, 0, sizeof *colour);
  colour->value = rgb;
  if (v < 100) {
    colour->flags = kOa12ColorShade;
    colour->shade = static_cast<int32_t>((v + 150) * 400);
  } else {
    colour->flags = kOa12ColorTint;
    colour->tint = static_cast<int32_t>((225 - v) * 800);
  }
}

// Only styles 9 to 16 and 33 to 40 have a default outline. For the others no theme line style is
// applied, and a line without a colour stays without one.
void Oa12DefaultChartSeriesOutline(uint32_t i, uint32_t n, Oa12Shape* shape, Oa12ChartCtx* ctx) {
  if (!shape || !ctx) return;
  const uint32_t style = Style(ctx);
  Oa12Color chosen;
  memset(&chosen, 0, sizeof chosen);
  bool have = true;
  if (style >= 9 && style <= 16) chosen = Scheme(kOa12SchemeLt1);
  else if (style == 33) chosen = Scheme(kOa12SchemeDk1);
  else if (style == 34) Oa12GetChartSeriesColor(i, n, 3, &chosen, ctx);  // black at shade 50000
  else if (style >= 35 && style <= 40) chosen = Scheme(Accent(style - 35));
  else have = false;
  // Taken before the theme style is merged, so the colour chosen by chart style replaces one that
  // the theme brings in, but never one the line had itself.
  const bool hadColor = LineHasColor(shape->line);
  if (have) Oa12ApplyThemeLineStyle(1, &shape->line, ctx);
  if (!hadColor) {
    shape->line.fill.color = chosen;
    if (have) SetLineColor(&shape->line, chosen);
  }
}

namespace {

void SeriesFill(uint32_t i, uint32_t n, Oa12Shape* shape, Oa12ChartCtx* ctx, bool threeD) {
  if (!shape || !ctx) return;
  const uint32_t style = Style(ctx);
  // The flag marks a fill that is already specified; such a fill skips the theme style but can
  // still receive the series colour below if it has none.
  if (!(shape->flags & kOa12ShapeFill)) {
    // Selects the theme's last fill style instead of the first. 3D series do so for just three
    // styles, flat ones for 17 to 32 and from 41 up.
    const bool third = threeD ? (style == 18 || style == 26 || style == 42)
                              : ((style >= 17 && style <= 32) || style >= 41);
    Oa12ApplyThemeFillStyle(third ? 3 : 1, &shape->fill, ctx);
    shape->flags |= kOa12ShapeFill;
  }
  if (!FillHasColor(shape->fill)) {
    Oa12Color c;
    memset(&c, 0, sizeof c);
    Oa12GetChartSeriesColor(i, n, kStyleVariants[style], &c, ctx);
    SetFillColor(&shape->fill, c);
  }
  Oa12DefaultChartSeriesOutline(i, n, shape, ctx);
}

}  // namespace

void Oa12DefaultChartSeriesFill(uint32_t i, uint32_t n, Oa12Shape* shape, Oa12ChartCtx* ctx) {
  SeriesFill(i, n, shape, ctx, false);
}

void Oa12DefaultChartSeriesFill3D(uint32_t i, uint32_t n, Oa12Shape* shape, Oa12ChartCtx* ctx) {
  SeriesFill(i, n, shape, ctx, true);
}

// Takes the series position from ctx->chart, not from arguments, so seriesIndex and seriesTotal
// must be set before the call.
void Oa12DefaultChartSeriesLine(Oa12Shape* shape, Oa12ChartCtx* ctx) {
  if (!shape || !ctx) return;
  const uint32_t style = Style(ctx);
  Oa12ApplyThemeLineStyle(1, &shape->line, ctx);
  if (!LineHasColor(shape->line)) {
    Oa12Color c;
    memset(&c, 0, sizeof c);
    Oa12GetChartSeriesColor(ctx->chart->seriesIndex, ctx->chart->seriesTotal, kStyleVariants[style], &c,
                            ctx);
    SetLineColor(&shape->line, c);
  }
  // Runs after the theme style, so a width from the line or the theme wins. Otherwise style 2
  // gives 45, style 27 gives 105 and style 12 gives 75.
  if (!(shape->line.present & kOa12LineWidth)) {
    shape->line.width = style <= 8 ? 45 : (style >= 25 && style <= 32 ? 105 : 75);
    shape->line.present |= kOa12LineWidth;
  }
}

void Oa12DefaultChartMarker(Oa12ChartMarker* marker, Oa12ChartCtx* ctx) {
  if (!marker || !ctx || !ctx->chart) return;
  // Automatic symbols by series index: diamond, square, triangle, x, star,
  // circle, plus, dot, dash.
  static const uint32_t kSymbols[9] = {0x4003, 0x4002, 0x4007, 6, 9, 0x4005, 4, 16, 12};
  const uint32_t style = Style(ctx);
  const uint32_t i = ctx->chart->seriesIndex, n = ctx->chart->seriesTotal;
  // An explicit symbol is kept. Automatic ones repeat after nine series, so series 9 gets the
  // diamond of series 0 again.
  if (marker->symbol == kOa12MarkerAuto) marker->symbol = kSymbols[i % 9];
  Oa12Shape* shape = &marker->shape;
  if (!(shape->flags & kOa12ShapeFill)) {
    Oa12ApplyThemeFillStyle((style >= 17 && style <= 32) || style >= 41 ? 3 : 1, &shape->fill, ctx);
    shape->flags |= kOa12ShapeFill;
  }
  // Computed once for both fill and border, so a marker that specifies neither has the two in the
  // same series colour.
  Oa12Color c;
  memset(&c, 0, sizeof c);
  Oa12GetChartSeriesColor(i, n, kStyleVariants[style], &c, ctx);
  if (!FillHasColor(shape->fill)) SetFillColor(&shape->fill, c);
  Oa12ApplyThemeLineStyle(1, &shape->line, ctx);
  if (!LineHasColor(shape->line)) SetLineColor(&shape->line, c);
}

void Oa12DefaultChartSpaceFill(Oa12Shape* shape, Oa12ChartCtx* ctx) {
  if (!shape || !ctx) return;
  const uint32_t style = Style(ctx);
  const bool noFill = (ctx->state->saved.options & kOa12OptionNoChartFill) != 0;
  if (!(shape->flags & kOa12ShapeFill)) {
    Oa12ApplyThemeFillStyle(1, &shape->fill, ctx);
    shape->flags |= kOa12ShapeFill;
  }
  Oa12Fill& fill = shape->fill;
  // Gradients and other kinds pass through untouched; only a solid or pattern fill that still
  // lacks a colour is completed here.
  if ((fill.kind == kOa12FillPattern || fill.kind == kOa12FillSolid) && !FillHasColor(fill)) {
    if (style <= 32) {
      if (noFill) {
        // Destroyed before the kind is set to none, so that no pattern block is left behind under
        // a kind that has no use for it.
        Oa12DestroyFill(&fill);
        fill.kind = kOa12FillNone;
      } else {
        SetFillColor(&fill, Scheme(kOa12SchemeBg1));
      }
    } else {
      SetFillColor(&fill, Scheme(style <= 40 ? kOa12SchemeLt1 : kOa12SchemeDk1));
    }
  }
  // From style 41 on the chart space gets neither a theme border nor a default border colour.
  if (style < 41) Oa12ApplyThemeLineStyle(1, &shape->line, ctx);
  if (!LineHasColor(shape->line) && style <= 40) {
    if (style <= 32 && noFill) {
      Oa12DestroyFill(&shape->line.fill);
      shape->line.fill.kind = kOa12FillNone;
    } else {
      SetLineColor(&shape->line,
                   Scheme(style <= 32 ? kOa12SchemeTx1 : kOa12SchemeDk1, kOa12ColorTint, 45000));
    }
  }
}

// 3D groupings are left alone. No theme fill style is used here: the fill is plain solid, or none
// if the option says so, whatever the style.
void Oa12DefaultChartPlotFill(Oa12Shape* shape, Oa12ChartCtx* ctx) {
  if (!shape || !ctx || (ctx->chart->grouping & kOa12Grouping3D)) return;
  const uint32_t style = Style(ctx);
  if (!(shape->flags & kOa12ShapeFill)) {
    Oa12SetChartFillKind(&shape->fill, (ctx->state->saved.options & kOa12OptionNoChartFill)
                                           ? kOa12FillNone
                                           : kOa12FillSolid);
    shape->flags |= kOa12ShapeFill;
  }
  if (shape->fill.kind == kOa12FillNone || FillHasColor(shape->fill)) return;
  // Styles 35 to 40 map to accents 1 to 6, so style 36 gives the second accent at tint 10000.
  if (style <= 32) SetFillColor(&shape->fill, Scheme(kOa12SchemeBg1));
  else if (style <= 34) SetFillColor(&shape->fill, Scheme(kOa12SchemeDk1, kOa12ColorTint, 10000));
  else if (style <= 40) SetFillColor(&shape->fill, Scheme(Accent(style - 35), kOa12ColorTint, 10000));
  else SetFillColor(&shape->fill, Scheme(kOa12SchemeDk1, kOa12ColorTint, 75000));
}

void Oa12DefaultChartLine(Oa12Line* line, Oa12ChartCtx* ctx) {
  if (!line || !ctx) return;
  const uint32_t style = Style(ctx);
  Oa12ApplyThemeLineStyle(1, line, ctx);
  // Checked after the theme style has been applied, so a real theme colour wins, while a dropped
  // placeholder falls through to the colour by style.
  if (LineHasColor(*line)) return;
  if (style <= 32) SetLineColor(line, Scheme(kOa12SchemeTx1));
  else if (style <= 34) SetLineColor(line, Scheme(kOa12SchemeDk1));
  else if (style <= 40) SetLineColor(line, Scheme(kOa12SchemeDk1, kOa12ColorShade, 75000));
  else SetLineColor(line, Scheme(kOa12SchemeLt1));
}

// Reduces a fill to one RGB colour. Returns 1 on success; on 0, *out has not been written, so
// callers must test the result before using it.
uint32_t Oa12GetChartFillColor(uint32_t* out, const Oa12Fill* fill, Oa12State* state) {
  if (!out || !fill) return 0;
  Oa12Color c;
  switch (fill->kind) {
    case kOa12FillSolid:
      if (!FillHasColor(*fill)) return 0;
      c = fill->color;
      break;
    case kOa12FillPattern: {
      const auto* p = static_cast<const Oa12PatternBlock*>(fill->block);
      // The signed comparison rejects presets with the top bit set as well as preset 0.
      if (!p || static_cast<int32_t>(p->preset) <= 0) return 0;
      c = p->foreground;
      break;
    }
    case kOa12FillGradient: {
      const auto* g = static_cast<const Oa12GradientBlock*>(fill->block);
      if (!g || !g->stops.block || g->stops.count <= 0) return 0;
      const auto* stops = static_cast<const Oa12GradientStop*>(g->stops.items);
      int32_t best = -1;
      // Circle and rectangle paths use the stop with the lowest position, other gradients the
      // highest one not above 100000. For stops at 0, 50000 and 100000 that is the first or the
      // last. Comparisons are strict, so among equal positions the earlier stop wins.
      const bool lowest = g->path == kOa12GradPathCircle || g->path == kOa12GradPathRect;
      for (int32_t k = 0; k < g->stops.count; ++k) {
        const int32_t p = stops[k].position;
        if (lowest) {
          if (best < 0 || p < stops[best].position) best = k;
          if (p == 0) break;
        } else if (p <= 100000 && (best < 0 || p > stops[best].position)) {
          best = k;
        }
      }
      if (best < 0) return 0;
      c = stops[best].color;
      // Only the value is replaced, so the stop's own tint or shade still applies to the fill's
      // colour.
      if (c.value == (kOa12SchemeBit | kOa12SchemePhClr)) c.value = fill->color.value;
      break;
    }
    default:
      return 0;
  }
  if (c.value & kOa12SchemeBit) {
    uint32_t rgb = 0;
    Oa12GetMapColor(c.value, &rgb, state);
    c.value = rgb;
  }
  *out = Oa12CalculateColor(&c);
  return 1;
}

// Writes 20 values to out: the same record of five (width, colour, dash code and two zeros) four
// times over. The caller must provide room for all of them.
void Oa12GetChartLineStyle(uint32_t* out, const Oa12Line* line, Oa12ChartCtx* ctx) {
  if (!out || !line || !ctx) return;
  Oa12Pen pen;
  memset(&pen, 0, sizeof pen);
  Oa12GetLinePen(&pen, line, ctx->state);
  static const uint32_t kDash[16] = {0, 128, 32, 256, 512, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int e = 0; e < 4; ++e) {
    out[e * 5 + 0] = pen.width;
    out[e * 5 + 1] = pen.color;
    // The mask keeps the index inside the 16 entries; higher bits of the pen style are ignored.
    out[e * 5 + 2] = kDash[pen.style & 0xF];
    out[e * 5 + 3] = 0;
    out[e * 5 + 4] = 0;
  }
}
