// Chart-style defaults: the series colour of every style and position
// against the rule written out independently here, the chart-area and
// plot-area defaults with and without option bit 4, the fill-colour table,
// and the border lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charts/chart_fixture.h"
#include "common/dml_fixture.h"
#include "host_check.h"
#include "oa12paint.h"

namespace {

using dmlreader::HeapBalance;

// A context over a state whose colour map gives every scheme colour its
// own literal value.
struct Ctx {
  Ctx() {
    std::memset(&map, 0, sizeof map);
    for (int k = 0; k < kOa12SchemeCount; ++k) map.colors[k].value = 0x101010u * (k + 1);
    Oa12SetColorMap(&map, state.get());
    std::memset(&chart, 0, sizeof chart);
    std::memset(&ctx, 0, sizeof ctx);
    ctx.table = &state->host;
    ctx.state = state.get();
    ctx.chart = &chart;
  }
  dmlreader::State state;
  Oa12ColorMap map;
  Oa12Chart chart;
  Oa12ChartCtx ctx;
};

// The rule as the style table states it: the variant by style, its base
// colour and cycle, then the position step.
struct Expected {
  Oa12Color colour;
};
Expected Rule(uint32_t style, uint32_t i, uint32_t n, const Oa12ColorMap& map) {
  uint32_t variant = 0;
  if (style == 0) variant = 2;
  else if (style == 41) variant = 4;
  else {
    const uint32_t row[8] = {1, 2, 5, 6, 7, 8, 9, 10};
    variant = row[(style - 1) % 8];
  }
  Oa12Color c{};
  uint32_t cycle = 1;
  const int32_t t1[6] = {68500, 35000, 58000, 72500, 50500, 20000};
  const int32_t t4[6] = {5000, 55000, 78000, 15000, 70000, 30000};
  if (variant == 1 || variant == 4) {
    c.value = kOa12SchemeBit | kOa12SchemeDk1;
    c.flags = kOa12ColorTint;
    const int32_t* tints = variant == 1 ? t1 : t4;
    c.tint = tints[i % 6];
    cycle = 6;
  } else if (variant == 2) {
    c.value = kOa12SchemeBit | (kOa12SchemeAccent1 + i % 6);
    cycle = 6;
  } else {
    c.value = kOa12SchemeBit | (kOa12SchemeAccent1 + variant - 5);
  }
  if (n > 0 && i < n) {
    const uint32_t v = (i / cycle + 1) * 200 / ((n - 1) / cycle + 2);
    Oa12Color base = c;
    base.value = Oa12CalculateColor(&map.colors[c.value & 0xFF]);
    const uint32_t rgb = Oa12CalculateColor(&base);
    c = Oa12Color{};
    c.value = rgb;
    if (v < 100) {
      c.flags = kOa12ColorShade;
      c.shade = static_cast<int32_t>((v + 150) * 400);
    } else {
      c.flags = kOa12ColorTint;
      c.tint = static_cast<int32_t>((225 - v) * 800);
    }
  }
  return {c};
}

TEST(ChartStyles, SeriesColourOfEveryStyleAndPosition) {
  Ctx c;
  static const uint8_t kVariants[49] = {2, 1, 2, 5, 6, 7, 8, 9, 10, 1, 2, 5, 6, 7, 8, 9, 10,
                                        1, 2, 5, 6, 7, 8, 9, 10, 1, 2, 5, 6, 7, 8, 9, 10,
                                        1, 2, 5, 6, 7, 8, 9, 10, 4, 2, 5, 6, 7, 8, 9, 10};
  for (uint32_t style = 0; style <= 48; ++style) {
    for (uint32_t n : {0u, 1u, 3u, 8u, 13u}) {
      for (uint32_t i = 0; i <= n + 1; ++i) {
        SCOPED_TRACE("style " + std::to_string(style) + " series " + std::to_string(i) + " of " +
                     std::to_string(n));
        Oa12Color got{};
        Oa12GetChartSeriesColor(i, n, kVariants[style], &got, &c.ctx);
        const Oa12Color want = Rule(style, i, n, c.map).colour;
        EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.tint, want.tint);
        EXPECT_EQ(got.shade, want.shade);
      }
    }
  }
  // The Part's own example: style 2, eight series.
  Oa12Color a{}, b{};
  Oa12GetChartSeriesColor(0, 8, 2, &a, &c.ctx);
  Oa12GetChartSeriesColor(6, 8, 2, &b, &c.ctx);
  EXPECT_EQ(a.shade, 86400);
  EXPECT_EQ(b.tint, 73600);
  EXPECT_EQ(a.value, b.value) << "both accent1";
}

// The marker of series i of n: an automatic symbol cycles by series index
// (9 comes back to the diamond), a given one stays; without a theme the fill
// becomes solid, and fill and line without colour take the series colour
// (a given colour stays); the line takes the theme-less line style.
TEST(ChartStyles, MarkerDefaults) {
  struct Case {
    uint32_t style, i, n, symbol;
    bool fillColour;
    uint32_t wantSymbol;
  };
  const Case cases[] = {
      {2, 0, 3, kOa12MarkerAuto, false, 0x4003}, {2, 1, 3, kOa12MarkerAuto, false, 0x4002},
      {18, 2, 3, kOa12MarkerAuto, false, 0x4007}, {41, 5, 12, kOa12MarkerAuto, false, 0x4005},
      {0, 8, 12, kOa12MarkerAuto, false, 12},    {34, 9, 12, kOa12MarkerAuto, false, 0x4003},
      {48, 7, 12, kOa12MarkerAuto, true, 16},    {2, 0, 1, kOa12MarkerNone, false, kOa12MarkerNone},
      {10, 1, 2, 9, true, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("style " + std::to_string(k.style) + " series " + std::to_string(k.i) + " of " +
                 std::to_string(k.n));
    HeapBalance balance;
    Ctx c;
    c.chart.style = k.style;
    c.chart.seriesIndex = k.i;
    c.chart.seriesTotal = k.n;
    Oa12ChartMarker marker{};
    marker.symbol = k.symbol;
    marker.size = kOa12MarkerDefaultSize;
    if (k.fillColour) {
      marker.shape.flags |= kOa12ShapeFill;
      marker.shape.fill.kind = kOa12FillSolid;
      marker.shape.fill.flags |= kOa12FillHasColor;
      marker.shape.fill.color.value = 0x123456;
    }
    Oa12DefaultChartMarker(&marker, &c.ctx);
    EXPECT_EQ(marker.symbol, k.wantSymbol);
    EXPECT_EQ(marker.size, kOa12MarkerDefaultSize);
    const Oa12Color want = Rule(k.style, k.i, k.n, c.map).colour;
    EXPECT_EQ(marker.shape.fill.kind, kOa12FillSolid);
    EXPECT_EQ(marker.shape.fill.color.value, k.fillColour ? 0x123456u : want.value);
    if (!k.fillColour) {
      EXPECT_EQ(marker.shape.fill.color.tint, want.tint);
      EXPECT_EQ(marker.shape.fill.color.shade, want.shade);
    }
    EXPECT_EQ(marker.shape.line.fill.kind, kOa12FillSolid);
    EXPECT_EQ(marker.shape.line.fill.color.value, want.value);
    EXPECT_EQ(marker.shape.line.fill.color.flags, want.flags);
    EXPECT_EQ(marker.shape.line.width, 15u);
    Oa12DestroyShape(&marker.shape);
  }
}

TEST(ChartStyles, ChartAndPlotAreaDefaultsAndOptionBit4) {
  struct Case {
    uint32_t style;
    bool option4;
    uint32_t fillKind, fillValue, lineKind, lineValue;
  };
  const uint32_t bg1 = kOa12SchemeBit | kOa12SchemeBg1, tx1 = kOa12SchemeBit | kOa12SchemeTx1;
  const uint32_t lt1 = kOa12SchemeBit | kOa12SchemeLt1, dk1 = kOa12SchemeBit | kOa12SchemeDk1;
  const Case cases[] = {
      {2, false, kOa12FillSolid, bg1, kOa12FillSolid, tx1},
      {2, true, kOa12FillNone, 0, kOa12FillNone, 0},
      {32, true, kOa12FillNone, 0, kOa12FillNone, 0},
      {33, true, kOa12FillSolid, lt1, kOa12FillSolid, dk1},
      {41, false, kOa12FillSolid, dk1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("style " + std::to_string(k.style) + (k.option4 ? " with option 4" : ""));
    HeapBalance balance;
    Ctx c;
    c.chart.style = k.style;
    Oa12SetOptions(kOa12OptionNoChartFill, k.option4, c.state.get());
    Oa12Shape space{};
    Oa12DefaultChartSpaceFill(&space, &c.ctx);  // no theme: style fill 1 gives a solid fill
    EXPECT_EQ(space.fill.kind, k.fillKind);
    if (k.fillValue) { EXPECT_EQ(space.fill.color.value, k.fillValue); }
    EXPECT_EQ(space.line.fill.kind, k.lineKind);
    if (k.lineValue) {
      EXPECT_EQ(space.line.fill.color.value, k.lineValue);
      EXPECT_EQ(space.line.fill.color.tint, 45000);
    }
    Oa12Shape plot{};
    Oa12DefaultChartPlotFill(&plot, &c.ctx);
    EXPECT_EQ(plot.fill.kind, k.option4 ? kOa12FillNone : kOa12FillSolid);
    Oa12DestroyShape(&space);
    Oa12DestroyShape(&plot);
  }
  // 3-D charts keep their plot area as it is.
  Ctx c;
  c.chart.grouping = kOa12Grouping3D;
  Oa12Shape plot{};
  Oa12DefaultChartPlotFill(&plot, &c.ctx);
  EXPECT_EQ(plot.fill.kind, 0u);
}

TEST(ChartStyles, FillColourTable) {
  Ctx c;
  auto solid = [](uint32_t value, bool has) {
    Oa12Fill f{};
    f.kind = kOa12FillSolid;
    f.flags = has ? kOa12FillHasColor : 0;
    f.color.value = value;
    return f;
  };
  uint32_t out = 0xDEAD;
  Oa12Fill f = solid(0x123456, true);
  EXPECT_EQ(Oa12GetChartFillColor(&out, &f, c.state.get()), 1u);
  EXPECT_EQ(out, 0x123456u);
  f = solid(kOa12SchemeBit | kOa12SchemeAccent2, true);
  EXPECT_EQ(Oa12GetChartFillColor(&out, &f, c.state.get()), 1u);
  EXPECT_EQ(out, c.map.colors[kOa12SchemeAccent2].value);
  out = 0xDEAD;
  f = solid(0x123456, false);
  EXPECT_EQ(Oa12GetChartFillColor(&out, &f, c.state.get()), 0u);
  EXPECT_EQ(out, 0xDEADu);
  Oa12Fill none{};
  none.kind = kOa12FillNone;
  EXPECT_EQ(Oa12GetChartFillColor(&out, &none, c.state.get()), 0u);

  Oa12PatternBlock pattern{};
  pattern.foreground.value = 0x0000FF;
  Oa12Fill p{};
  p.kind = kOa12FillPattern;
  p.block = &pattern;
  EXPECT_EQ(Oa12GetChartFillColor(&out, &p, c.state.get()), 0u) << "no preset";
  pattern.preset = 3;
  EXPECT_EQ(Oa12GetChartFillColor(&out, &p, c.state.get()), 1u);
  EXPECT_EQ(out, 0x0000FFu);

  struct GradCase {
    uint32_t path;
    int32_t positions[3];
    uint32_t want;
  };
  const GradCase grads[] = {
      {kOa12GradPathLinear, {0, 100000, 50000}, 0x22},
      {kOa12GradPathLinear, {0, 120000, 50000}, 0x33},
      {kOa12GradPathCircle, {40000, 20000, 0}, 0x33},
      {kOa12GradPathRect, {40000, 0, 0}, 0x22},
  };
  for (const GradCase& g : grads) {
    Oa12GradientBlock block{};
    block.path = g.path;
    auto* stops = dmltest::Grow<Oa12GradientStop>(&block.stops, 3) - 2;
    for (int k = 0; k < 3; ++k) {
      stops[k].position = g.positions[k];
      stops[k].color.value = 0x11u * (k + 1);
    }
    Oa12Fill gf{};
    gf.kind = kOa12FillGradient;
    gf.block = &block;
    EXPECT_EQ(Oa12GetChartFillColor(&out, &gf, c.state.get()), 1u);
    EXPECT_EQ(out, g.want) << g.path << " " << g.positions[0] << " " << g.positions[1];
    Oa12DestroyList(&block.stops);
  }
}

TEST(ChartStyles, BorderLinesAndLinesWithoutATheme) {
  Ctx c;
  Oa12Line line{};
  Oa12DefaultChartLine(&line, &c.ctx);  // no theme: a solid 15-twip line in tx1
  EXPECT_EQ(line.width, 15u);
  EXPECT_EQ(line.fill.kind, kOa12FillSolid);
  EXPECT_EQ(line.fill.color.value, kOa12SchemeBit | kOa12SchemeTx1);
  uint32_t borders[20];
  Oa12GetChartLineStyle(borders, &line, &c.ctx);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(borders[e * 5], 15u);
    EXPECT_EQ(borders[e * 5 + 1], c.map.colors[kOa12SchemeTx1].value);
    EXPECT_EQ(borders[e * 5 + 2], 0u);
  }
  line.dash = 3;  // a dot line
  line.present |= kOa12LineDash;
  Oa12GetChartLineStyle(borders, &line, &c.ctx);
  EXPECT_EQ(borders[2], 32u);
  Oa12DestroyLine(&line);
}

// The defaults complete a fill, line or label run's text fill the part did
// not give (or whose read stopped short) by giving it a solid kind; a block
// of the kind read before (a gradient's stop list, a linked picture's
// target) must go with it. The fixture has no theme, so even a whole
// gradient line of the chart space, a marker or a wall is turned solid.
// Each part, cut short or whole, is read and sent, and the frame torn down
// leaves no heap block behind.
TEST(ChartStyles, DefaultsThatReplaceAFillFreeWhatTheOldKindHeld) {
  const std::string gs = "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>";
  const std::string grad = gs + "</a:gsLst></a:gradFill>";
  const std::string bar = "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>";
  const std::string val = "<c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val>";
  const std::string head = charttest::ChartPart("");
  const std::string open = head.substr(0, head.size() - std::string("</c:chartSpace>").size());
  struct Case {
    const char* what;
    std::string part;  // a whole part, or one that ends early (no closing tags)
  };
  const Case cases[] = {
      {"plot area, ends in a stop", open + "<c:chart><c:plotArea><c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\">"},
      {"plot area, ends after a stop's colour", open + "<c:chart><c:plotArea><c:spPr>" + gs.substr(0, gs.size() - 7)},
      {"plot area, ends after the stop list", open + "<c:chart><c:plotArea><c:spPr>" + gs + "</a:gsLst>"},
      {"plot area, ends in a linked picture",
       open + "<c:chart><c:plotArea><c:spPr><a:blipFill><a:blip r:link=\"rL\"><a:alphaModFix amt=\"5\"/>"},
      {"plot area after a series, ends in a stop",
       open + "<c:chart><c:plotArea>" + bar + val + "</c:ser></c:barChart><c:spPr>" + gs},
      {"chart space line, ends in a stop", open + "<c:spPr><a:ln>" + gs},
      {"a label's second paragraph, ends in a run's stop",
       open + "<c:chart><c:plotArea>" + bar + val + "<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:tx><c:rich><a:bodyPr/>"
       "<a:p><a:r><a:t>Top</a:t></a:r></a:p><a:p><a:r><a:rPr>" + gs},
      {"chart space line, whole", charttest::ChartPart("<c:spPr><a:ln>" + grad + "</a:ln></c:spPr>")},
      {"marker line, whole",
       charttest::ChartPart("<c:chart><c:plotArea><c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                            "<c:marker><c:symbol val=\"circle\"/><c:spPr><a:ln>" + grad +
                            "</a:ln></c:spPr></c:marker>" + val + "</c:ser></c:lineChart></c:plotArea></c:chart>")},
      {"walls and floor lines, whole",
       charttest::ChartPart("<c:chart><c:view3D/><c:floor><c:spPr><a:ln>" + grad +
                            "</a:ln></c:spPr></c:floor><c:backWall><c:spPr><a:ln>" + grad +
                            "</a:ln></c:spPr></c:backWall><c:plotArea><c:bar3DChart><c:barDir val=\"col\"/>"
                            "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + val +
                            "</c:ser></c:bar3DChart></c:plotArea></c:chart>")},
  };
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rL\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"http://example.com/a.png\" TargetMode=\"External\"/></Relationships>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapBalance balance;
    charttest::Frame f(c.part, rels);
    f.Read(charttest::Graphic(charttest::ChartRef()));
    ASSERT_NE(f.chart(), nullptr);
    EXPECT_LT(f.OutputAll(), 1000);
    EXPECT_PAIRS_CLOSED(f.state.host);
  }
}

}  // namespace

namespace {

// A theme whose style lists hold the placeholder colour phClr, as every
// office theme's do: a solid fill, a gradient and a shaded solid line.
void LoadPlaceholderTheme(Oa12State* state) {
  const std::string theme =
      std::string("<?xml version=\"1.0\"?><a:theme xmlns:a=\"") + dmlreader::kNsA +
      "\" name=\"P\"><a:themeElements><a:fmtScheme name=\"m\"><a:fillStyleLst>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst></a:gradFill>"
      "</a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\">"
      "<a:shade val=\"95000\"/></a:schemeClr></a:solidFill></a:ln></a:lnStyleLst>"
      "</a:fmtScheme></a:themeElements></a:theme>";
  dmlreader::Reader reader(theme);
  ASSERT_TRUE(reader.ok());
  O12TagStackReset(&state->tagStack);
  ASSERT_EQ(Oa12ParseTheme(reader.get(), u"P", state), 0);
}

}  // namespace

// The theme's placeholder colour stands for the colour the default supplies:
// series fills, lines and markers take the series colour (not black, and not
// one colour for every series), the chart area bg1 with a tx1 outline, axis
// and auxiliary lines tx1; a colour the document gave is kept.
TEST(ChartStyles, ThemePlaceholderColourTakesTheDefaultColour) {
  HeapBalance balance;
  Ctx c;
  LoadPlaceholderTheme(c.state.get());
  c.chart.style = 2;
  c.chart.seriesTotal = 3;
  const uint32_t phClr = kOa12SchemeBit | kOa12SchemePhClr;
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("series " + std::to_string(i));
    c.chart.seriesIndex = i;
    const Oa12Color want = Rule(2, i, 3, c.map).colour;
    Oa12Shape fill{};
    Oa12DefaultChartSeriesFill(i, 3, &fill, &c.ctx);
    EXPECT_EQ(fill.fill.kind, kOa12FillSolid);
    EXPECT_EQ(fill.fill.color.value, want.value);
    Oa12Shape line{};
    Oa12DefaultChartSeriesLine(&line, &c.ctx);
    EXPECT_EQ(line.line.fill.color.value, want.value);
    EXPECT_EQ(line.line.width, 9525 / 635);
    Oa12ChartMarker marker{};
    Oa12DefaultChartMarker(&marker, &c.ctx);
    EXPECT_EQ(marker.shape.fill.color.value, want.value);
    EXPECT_EQ(marker.shape.line.fill.color.value, want.value);
    Oa12DestroyShape(&fill);
    Oa12DestroyShape(&line);
    Oa12DestroyShape(&marker.shape);
  }
  // Style 17 takes the gradient entry: no colour of its own, the series
  // colour goes to the fill, whose stops name the placeholder.
  c.chart.style = 17;
  Oa12Shape gradient{};
  Oa12DefaultChartSeriesFill(0, 3, &gradient, &c.ctx);
  EXPECT_EQ(gradient.fill.kind, kOa12FillGradient);
  EXPECT_NE(gradient.fill.color.value, phClr);
  EXPECT_TRUE(gradient.fill.flags & kOa12FillHasColor);
  Oa12DestroyShape(&gradient);

  c.chart.style = 2;
  Oa12Shape space{};
  Oa12DefaultChartSpaceFill(&space, &c.ctx);
  EXPECT_EQ(space.fill.color.value, kOa12SchemeBit | kOa12SchemeBg1);
  EXPECT_EQ(space.line.fill.color.value, kOa12SchemeBit | kOa12SchemeTx1);
  EXPECT_EQ(space.line.fill.color.tint, 45000);
  Oa12DestroyShape(&space);
  Oa12Line aux{};
  Oa12DefaultChartLine(&aux, &c.ctx);
  EXPECT_EQ(aux.fill.color.value, kOa12SchemeBit | kOa12SchemeTx1);
  Oa12DestroyFill(&aux.fill);

  // Colours the document gave stay, the placeholder included.
  Oa12Shape given{};
  given.flags = kOa12ShapeFill;
  given.fill.kind = kOa12FillSolid;
  given.fill.color.value = 0x123456;
  given.fill.flags = kOa12FillHasColor;
  given.line.fill.kind = kOa12FillSolid;
  given.line.fill.color.value = phClr;
  given.line.fill.flags = kOa12FillHasColor;
  given.line.present = kOa12LineFill;
  Oa12DefaultChartSeriesFill(0, 3, &given, &c.ctx);
  Oa12DefaultChartSeriesLine(&given, &c.ctx);
  EXPECT_EQ(given.fill.color.value, 0x123456u);
  EXPECT_EQ(given.line.fill.color.value, phClr);
  Oa12DestroyShape(&given);
}
