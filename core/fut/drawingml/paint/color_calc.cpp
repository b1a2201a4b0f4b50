// Final colour computation: integer HSL analysis and synthesis, the HSL
// modifiers, tint and shade, and the scheme-colour queries.

#include <math.h>

#include "drawingml/state/state_internal.h"
#include "oa12paint.h"

namespace {

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

struct Hsl {
  int64_t h, s, l;
};

// The analysis step: L = (max + min) * 100 / 51, S and H in integers.
Hsl Analyse(uint32_t colour) {
  const int64_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int64_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int64_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  Hsl out{0, 0, (mx + mn) * 100 / 51};
  if (mx == mn) return out;
  const int64_t d = mx - mn;
  out.s = out.l < 500 ? d * 1000 / (mx + mn) : d * 1000 / (510 - mx - mn);
  if (mx == r) out.h = (g - b) * 600 / d;
  else if (mx == g) out.h = (b - r) * 600 / d + 1200;
  else out.h = (r - g) * 600 / d + 2400;
  if (out.h < 0) out.h += 3600;
  if (out.h > 3600) out.h -= 3600;
  return out;
}

int64_t Level(int64_t m1, int64_t m2, int64_t h) {
  if (h < 600) return m1 + (m2 - m1) * h / 600;
  if (h < 1800) return m2;
  if (h < 2400) return m1 + (m2 - m1) * (2400 - h) / 600;
  return m1;
}

uint32_t Byte(int64_t level) { return static_cast<uint32_t>(Clamp64(level * 51 / 200, 0, 255)); }

// Synthesis over values already in range (hue 0..3600, S and L 0..1000).
uint32_t Synthesise(int64_t h, int64_t s, int64_t l) {
  if (s == 0) {
    const uint32_t c = static_cast<uint32_t>(Clamp64(l * 255 / 1000, 0, 255));
    return c << 16 | c << 8 | c;
  }
  const int64_t m2 = l < 500 ? (1000 + s) * l / 1000 : l + s - s * l / 1000;
  const int64_t m1 = 2 * l - m2;
  const int64_t hr = h + 1200 <= 3600 ? h + 1200 : h - 2400;
  const int64_t hb = h >= 1200 ? h - 1200 : h + 2400;
  return Byte(Level(m1, m2, hb)) << 16 | Byte(Level(m1, m2, h)) << 8 | Byte(Level(m1, m2, hr));
}

// A component after tint and shade, back to a byte. Truncated as the
// colour rules ask, but with a margin far below one step of 1/255 so that a
// component that is exactly 1.0 in exact arithmetic (and 0.99999999999999989
// after the gamma round trip in doubles) stays 255; out-of-range components
// (tint or shade outside 0..100000 in a record built by a caller) are
// clamped instead of wrapping.
uint32_t ComponentByte(double c) {
  double v = c * 255.0 + 1e-9;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace

uint32_t Oa12ConvertHSLtoRGB(uint32_t hue, uint32_t saturation, int32_t luminance) {
  // The synthesis is defined for hue 0..3600 and S, L 0..1000; values outside
  // are clamped so that no channel leaves its byte.
  return Synthesise(Clamp64(hue, 0, 3600), Clamp64(saturation, 0, 1000),
                    Clamp64(luminance, 0, 1000));
}

void Oa12ConvertRGBtoHSL(uint32_t colour, uint32_t* hue, uint32_t* saturation,
                         uint32_t* luminance) {
  if (!hue || !saturation || !luminance) return;
  const Hsl v = Analyse(colour);
  *hue = static_cast<uint32_t>(v.h);
  *saturation = static_cast<uint32_t>(v.s);
  *luminance = static_cast<uint32_t>(v.l > 1000 ? 1000 : v.l);
}

uint32_t Oa12CalculateColor(const Oa12Color* colour) {
  if (!colour) return 0;
  const uint32_t flags = colour->flags;
  uint32_t value = colour->value;
  if (flags & kOa12ColorHsl) {
    // Products and sums in 64 bits; each result is clamped to its range.
    Hsl v = Analyse(value);
    if (flags & kOa12ColorHueMod) v.h = Clamp64(v.h * colour->hueMod / 1000, 0, 3600);
    if (flags & kOa12ColorHueOff) v.h = Clamp64(v.h + colour->hueOff, 0, 3600);
    if (flags & kOa12ColorLumMod) v.l = Clamp64(v.l * colour->lumMod / 1000, 0, 1000);
    if (flags & kOa12ColorLumOff) v.l = Clamp64(v.l + colour->lumOff, 0, 1000);
    if (flags & kOa12ColorSatMod) v.s = Clamp64(v.s * colour->satMod / 1000, 0, 1000);
    if (flags & kOa12ColorSatOff) v.s = Clamp64(v.s + colour->satOff, 0, 1000);
    value = Synthesise(Clamp64(v.h, 0, 3600), Clamp64(v.s, 0, 1000), Clamp64(v.l, 0, 1000));
  }
  if (!(flags & (kOa12ColorTint | kOa12ColorShade))) return value;

  const bool gamma = (flags & kOa12ColorGamma) != 0;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    double c = ((value >> (8 * i)) & 0xFF) / 255.0;
    if (!gamma) c = c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
    if (flags & kOa12ColorTint) c = 1.0 - (1.0 - c) * colour->tint / 100000.0;
    if (flags & kOa12ColorShade) c = c * colour->shade / 100000.0;
    if (!gamma) {
      if (c < 0.0) c = 0.0;
      c = c <= 0.0031308 ? c * 12.92 : pow(c, 1.0 / 2.4) * 1.055 - 0.055;
    }
    out |= ComponentByte(c) << (8 * i);
  }
  return out;
}

uint16_t Oa12GetThemeColor(uint32_t scheme, uint32_t* colour, Oa12State* state) {
  if (!colour) return kFutNullArgument;
  *colour = 0xFFFFFFFFu;
  if (!state) return kFutNullArgument;
  const uint32_t i = scheme & ~kOa12SchemeBit;
  const Oa12Theme* over = Oa12StateOverride(state);
  const Oa12Theme* theme = over && (over->flags & kOa12ThemeColorScheme) ? over
                                                                          : Oa12StateTheme(state);
  if (!theme) return kFutMalformed;
  if (i >= kOa12SchemeCount) return kFutBadArgument;
  *colour = Oa12CalculateColor(&theme->colors[i]);
  return 0;
}

uint16_t Oa12GetMapColor(uint32_t scheme, uint32_t* colour, Oa12State* state) {
  if (!colour) return kFutNullArgument;
  *colour = 0xFFFFFFFFu;
  if (!state) return kFutNullArgument;
  if (!state->colorMap) return Oa12GetThemeColor(scheme, colour, state);
  const uint32_t i = scheme & ~kOa12SchemeBit;
  if (i >= kOa12SchemeCount) return kFutBadArgument;
  *colour = Oa12CalculateColor(&state->colorMap->colors[i]);
  return 0;
}
