// The 54 preset pattern bitmaps checked against their names: foreground
// density (clear bits) by family, line orientation of the horizontal,
// vertical and diagonal patterns, and the grids as a row and a column.
#include <gtest/gtest.h>

#include <string>

#include "oa12paint.h"

namespace {

const uint8_t* Rows(const char* name) {
  uint64_t id = 0;
  std::u16string text(name, name + std::char_traits<char>::length(name));
  if (UTXMLFindStringInMap(text.c_str(), kOa12PresetPatternMap, kOa12PresetPatternRows, &id))
    return nullptr;
  return Oa12PatternRows(static_cast<uint32_t>(id));
}

// Foreground pixels: clear bits.
int Foreground(const uint8_t* rows) {
  int n = 0;
  for (int y = 0; y < 8; ++y) n += 8 - __builtin_popcount(rows[y]);
  return n;
}

bool Fg(const uint8_t* rows, int x, int y) { return !(rows[y & 7] & (0x80 >> (x & 7))); }

uint8_t RotateRight(uint8_t v) { return static_cast<uint8_t>(v >> 1 | v << 7); }
uint8_t RotateLeft(uint8_t v) { return static_cast<uint8_t>(v << 1 | v >> 7); }

TEST(PaintPatterns, EveryPresetHasABitmapWithBothColours) {
  EXPECT_EQ(Oa12PatternRows(0), nullptr);
  EXPECT_EQ(Oa12PatternRows(55), nullptr);
  for (uint32_t p = 1; p <= 54; ++p) {
    const uint8_t* rows = Oa12PatternRows(p);
    ASSERT_NE(rows, nullptr);
    const int fg = Foreground(rows);
    EXPECT_GT(fg, 0) << kOa12PresetPatternMap[p - 1].name;
    EXPECT_LT(fg, 64) << kOa12PresetPatternMap[p - 1].name;
  }
}

TEST(PaintPatterns, PercentPatternsGrowDenserWithTheirPercentage) {
  const char* const kOrder[] = {"pct5",  "pct10", "pct20", "pct25", "pct30", "pct40",
                                "pct50", "pct60", "pct70", "pct75", "pct80", "pct90"};
  const int kPercent[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
  int last = 0;
  for (size_t i = 0; i < std::size(kOrder); ++i) {
    const int fg = Foreground(Rows(kOrder[i]));
    EXPECT_GT(fg, last) << kOrder[i];
    // Near the name's percentage (the dense ones run a little darker).
    EXPECT_NEAR(fg * 100 / 64, kPercent[i], 15) << kOrder[i];
    last = fg;
  }
  EXPECT_EQ(Foreground(Rows("pct50")), 32);
  EXPECT_EQ(Foreground(Rows("pct25")), 16);
}

TEST(PaintPatterns, LinePatternsDrawThinForegroundLines) {
  // Single thin lines cover at most a quarter; light ones at most half;
  // dark ones half, wide ones three pixels in eight.
  for (const char* n : {"horz", "vert", "dnDiag", "upDiag", "cross", "lgGrid"})
    EXPECT_LE(Foreground(Rows(n)), 16) << n;
  for (const char* n : {"ltHorz", "ltVert", "ltDnDiag", "ltUpDiag", "smGrid", "dashHorz",
                        "dashVert", "dashDnDiag", "dashUpDiag", "narHorz", "narVert"})
    EXPECT_LE(Foreground(Rows(n)), 32) << n;
  for (const char* n : {"dkHorz", "dkVert", "dkDnDiag", "dkUpDiag"})
    EXPECT_EQ(Foreground(Rows(n)), 32) << n;
  for (const char* n : {"wdDnDiag", "wdUpDiag"}) EXPECT_EQ(Foreground(Rows(n)), 24) << n;
  // Each thin line pattern is lighter than its light and dark forms.
  EXPECT_LT(Foreground(Rows("horz")), Foreground(Rows("ltHorz")));
  EXPECT_LT(Foreground(Rows("vert")), Foreground(Rows("ltVert")));
  EXPECT_LT(Foreground(Rows("dnDiag")), Foreground(Rows("ltDnDiag")));
  EXPECT_LT(Foreground(Rows("upDiag")), Foreground(Rows("ltUpDiag")));
}

TEST(PaintPatterns, OrientationOfLinesAndDiagonals) {
  // Horizontal: every row is all foreground or all background.
  for (const char* n : {"horz", "ltHorz", "dkHorz", "narHorz"}) {
    const uint8_t* r = Rows(n);
    for (int y = 0; y < 8; ++y) EXPECT_TRUE(r[y] == 0x00 || r[y] == 0xFF) << n << " row " << y;
  }
  // Vertical: all rows equal.
  for (const char* n : {"vert", "ltVert", "dkVert", "narVert"}) {
    const uint8_t* r = Rows(n);
    for (int y = 1; y < 8; ++y) EXPECT_EQ(r[y], r[0]) << n << " row " << y;
  }
  // Down diagonals run from top left to bottom right: each row is the one
  // above moved one pixel right; up diagonals one pixel left.
  for (const char* n : {"dnDiag", "ltDnDiag", "dkDnDiag", "wdDnDiag"}) {
    const uint8_t* r = Rows(n);
    for (int y = 1; y < 8; ++y) EXPECT_EQ(r[y], RotateRight(r[y - 1])) << n << " row " << y;
  }
  for (const char* n : {"upDiag", "ltUpDiag", "dkUpDiag", "wdUpDiag"}) {
    const uint8_t* r = Rows(n);
    for (int y = 1; y < 8; ++y) EXPECT_EQ(r[y], RotateLeft(r[y - 1])) << n << " row " << y;
  }
  // The dashed diagonals keep their direction along each dash.
  const uint8_t* dn = Rows("dashDnDiag");
  const uint8_t* up = Rows("dashUpDiag");
  for (int y = 1; y < 4; ++y) {
    EXPECT_EQ(dn[y + 1], RotateRight(dn[y])) << y;
    EXPECT_EQ(up[y + 1], RotateLeft(up[y])) << y;
  }
  // The grids are one full foreground row plus one full foreground column
  // per cell.
  for (const char* n : {"cross", "lgGrid"}) {
    const uint8_t* r = Rows(n);
    int fullRows = 0;
    for (int y = 0; y < 8; ++y) fullRows += r[y] == 0x00;
    EXPECT_EQ(fullRows, 1) << n;
    int fullCols = 0;
    for (int x = 0; x < 8; ++x) {
      bool all = true;
      for (int y = 0; y < 8; ++y) all = all && Fg(r, x, y);
      fullCols += all;
    }
    EXPECT_EQ(fullCols, 1) << n;
    EXPECT_EQ(Foreground(r), 15) << n;
  }
}

}  // namespace
