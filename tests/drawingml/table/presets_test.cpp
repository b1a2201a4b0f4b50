// The built-in table styles: the style colour of every index, family spot
// checks, the theme-dependent family and the index range.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/dml_fixture.h"
#include "oa12paint.h"
#include "table_fixture.h"

using namespace tabletest;

namespace {

// Builds the built-in table styles by index and compares their parts with the expected colours,
// fills, borders, fonts and flags. Built wraps the build call and the freeing. ExpectedC works out
// the style colour from the index alone, and ShownC reads it from a place where that family shows
// it, so the two can be compared. The other tests check chosen parts, the family that draws on the
// theme's lines and fills, and indexes out of range. Each test declares HeapBalance first, so it
// is destroyed after the state and the styles.
constexpr uint32_t S(uint32_t scheme) { return kOa12SchemeBit + scheme; }
constexpr uint32_t kDk1 = S(kOa12SchemeDk1), kLt1 = S(kOa12SchemeLt1), kTx1 = S(kOa12SchemeTx1),
                   kBg1 = S(kOa12SchemeBg1);
// Counts from 1: Accent(1) is kOa12SchemeAccent1 itself and Accent(6) is five above it, so the
// accents must be consecutive values.
constexpr uint32_t Accent(int n) { return S(kOa12SchemeAccent1 + n - 1); }

// Owns one built style for the length of a scope. Don't copy it: the copy would hold the same
// contents, and its destructor would destroy them a second time.
struct Built {
  Oa12TableStyle style{};
  explicit Built(int32_t index, Oa12State* state) {
    Oa12GetPresetTableStyle(&style, index, u"x", 1, state);
  }
  ~Built() { Oa12DestroyTableStyle(&style); }
  const Oa12CellStyle& operator[](int part) const { return style.parts[part]; }
};

// The style colour C as the rules name it, written out per family: the
// first member dk1 or tx1, then accent1..6.
uint32_t ExpectedC(int index) {
  struct Family {
    int first, last;
    uint32_t base;
  };
  // Each range is seven long: the base colour, then accent1 to accent6. Index 21 lies in 19 to 25
  // and is not the first, so it gives Accent(21 - 19), which is accent2.
  static const Family families[] = {{1, 7, kDk1},    {12, 18, kTx1}, {19, 25, kTx1},
                                    {26, 32, kTx1},  {33, 39, kDk1}, {40, 46, kDk1},
                                    {47, 53, kDk1},  {54, 60, kDk1}};
  for (const Family& f : families)
    if (index >= f.first && index <= f.last)
      return index == f.first ? f.base : Accent(index - f.first);
  // Styles 8 to 11 fit no run of seven and step by two accents: 9 gives accent1, 10 accent3 and 11
  // accent5. The accent between shows up elsewhere; the spot checks expect accent2 in the header
  // of style 9.
  static const uint32_t pairs[] = {kDk1, Accent(1), Accent(3), Accent(5)};
  if (index >= 8 && index <= 11) return pairs[index - 8];
  return 0;  // 61: black
}

// Where each family shows C (a part's fill or a border's fill).
uint32_t ShownC(const Built& b, int index) {
  if (index <= 7) return b[kOa12PartFirstCol].fill.color.value;
  if (index <= 11) return b[kOa12PartWholeTbl].fill.color.value;
  if (index <= 18) return b[kOa12PartWholeTbl].top.fill.color.value;
  // Family 19 to 25 takes its whole-table borders from the theme's line styles, and
  // StyleColourOfEveryIndex runs without a theme. The top border of the last row has its colour
  // even then.
  if (index <= 25) return b[kOa12PartLastRow].top.fill.color.value;
  if (index <= 32) return b[kOa12PartWholeTbl].insideV.fill.color.value;
  if (index <= 46) return b[kOa12PartFirstRow].fill.color.value;
  if (index <= 53) return b[kOa12PartFirstCol].fill.color.value;
  return b[kOa12PartWholeTbl].top.fill.color.value;
}

TEST(TablePresets, StyleColourOfEveryIndex) {
  HeapBalance balance;
  State state;
  for (int index = 1; index <= 61; ++index) {
    Built b(index, state.get());
    EXPECT_EQ(ShownC(b, index), ExpectedC(index)) << "style " << index;
    EXPECT_EQ(b.style.background.kind, 0u) << "style " << index;
    EXPECT_EQ(b[kOa12PartWholeTbl].hasContent, 1u) << "style " << index;
    EXPECT_EQ(b[kOa12PartBand2H].hasContent, 0u) << "no built-in style has band2H";
    EXPECT_EQ(std::u16string(b.style.id), u"x");
  }
}

TEST(TablePresets, FamilySpotChecks) {
  HeapBalance balance;
  State state;
  ASSERT_EQ(Oa12AddTheme(&state->themes), 0);
  Oa12Theme* theme = OA12_LIST_AT(&state->themes, Oa12Theme, 0);
  // Only the font scheme is flagged, with 7 as a recognisable minor latin font. The parts that
  // carry fonts must show this 7, which ties them to the current theme.
  theme->flags = kOa12ThemeFontScheme;
  theme->minorFont.latin = 7;
  state->currentTheme = 0;

  struct Check {
    int index;
    int part;
    uint32_t fillKind, fillColor;
    uint32_t tint, shade, alpha;
    uint32_t text;  // 0: none
    bool bold, fonts;
  };
  const Check checks[] = {
      {1, kOa12PartWholeTbl, kOa12FillSolid, kDk1, 20000, 0, 0, kLt1, false, true},
      {1, kOa12PartBand1H, kOa12FillSolid, kDk1, 40000, 0, 0, 0, false, false},
      {2, kOa12PartBand1V, kOa12FillSolid, Accent(1), 0, 60000, 0, 0, false, false},
      {2, kOa12PartLastRow, kOa12FillSolid, Accent(1), 0, 40000, 0, 0, true, false},
      {9, kOa12PartWholeTbl, kOa12FillSolid, Accent(1), 20000, 0, 0, kDk1, false, true},
      {9, kOa12PartFirstRow, kOa12FillSolid, Accent(2), 0, 0, 0, kLt1, true, true},
      {13, kOa12PartBand1H, kOa12FillSolid, Accent(1), 0, 0, 20000, 0, false, false},
      {13, kOa12PartFirstRow, kOa12FillNone, 0, 0, 0, 0, 0, true, false},
      {41, kOa12PartFirstCol, kOa12FillSolid, Accent(1), 0, 0, 0, kLt1, true, true},
      {42, kOa12PartLastCol, kOa12FillSolid, Accent(2), 0, 0, 0, kLt1, true, true},
      {40, kOa12PartFirstCol, kOa12FillSolid, kDk1, 0, 0, 0, kLt1, true, true},
      {47, kOa12PartSeCell, 0, 0, 0, 0, 0, kDk1, true, true},
      {47, kOa12PartBand1H, kOa12FillSolid, kDk1, 20000, 0, 0, 0, false, false},
      {48, kOa12PartSwCell, 0, 0, 0, 0, 0, kDk1, true, true},
      {61, kOa12PartWholeTbl, 0, 0, 0, 0, 0, 0, false, false},
  };
  for (const Check& c : checks) {
    Built b(c.index, state.get());
    const Oa12CellStyle& p = b[c.part];
    const std::string where = "style " + std::to_string(c.index) + " part " + std::to_string(c.part);
    EXPECT_EQ(p.hasContent, 1u) << where;
    EXPECT_EQ(p.fill.kind, c.fillKind) << where;
    // Rows without a solid fill hold zeros in the colour columns; those are placeholders and are
    // not compared.
    if (c.fillKind == kOa12FillSolid) {
      EXPECT_EQ(p.fill.color.value, c.fillColor) << where;
      EXPECT_EQ(p.fill.color.tint, static_cast<int32_t>(c.tint)) << where;
      EXPECT_EQ(p.fill.color.shade, static_cast<int32_t>(c.shade)) << where;
      EXPECT_EQ(p.fill.color.alpha, static_cast<int32_t>(c.alpha)) << where;
    }
    // Compared in both directions, so a text colour also fails where none is expected. Scheme
    // colours carry kOa12SchemeBit, which leaves 0 free to mean none.
    EXPECT_EQ((p.flags & kOa12CellTextColor) != 0, c.text != 0) << where;
    if (c.text) {
      EXPECT_EQ(p.textColor.value, c.text) << where;
    }
    EXPECT_EQ((p.flags & kOa12CellBold) != 0, c.bold) << where;
    EXPECT_EQ((p.flags & kOa12CellFonts) != 0, c.fonts) << where;
    if (c.fonts) {
      EXPECT_EQ(p.fonts.latin, 7u) << where;
    }
  }
  // Style 61: six borders, solid, 20 twips, black.
  Built b61(61, state.get());
  const Oa12CellStyle& w = b61[kOa12PartWholeTbl];
  // 0x3C covers the left, right, top and bottom flags, and 0x300 adds the two inside ones.
  EXPECT_EQ(w.flags & 0x33Cu, 0x33Cu);
  for (const Oa12Line* l : {&w.left, &w.right, &w.top, &w.bottom, &w.insideH, &w.insideV}) {
    EXPECT_EQ(l->dash, 7u);
    EXPECT_EQ(l->width, 20u);
    EXPECT_EQ(l->present, static_cast<uint32_t>(kOa12LineDash | kOa12LineWidth | kOa12LineFill));
    EXPECT_EQ(l->fill.kind, static_cast<uint32_t>(kOa12FillSolid));
    EXPECT_EQ(l->fill.color.value, 0u);
  }
  // Style 1 lastCol: a left border (the inner edge), not a right one.
  Built b1(1, state.get());
  EXPECT_EQ(b1[kOa12PartLastCol].flags & (kOa12CellLeft | kOa12CellRight),
            static_cast<uint32_t>(kOa12CellLeft));
  EXPECT_EQ(b1[kOa12PartLastCol].left.width, 40u);
  EXPECT_EQ(b1[kOa12PartLastCol].left.fill.color.value, kLt1);
}

TEST(TablePresets, ThemeLinesAndFillOfTheThemedFamily) {
  HeapBalance balance;
  {
    // Without style lists: no border lines, the header fill has only C.
    State state;
    Built b(20, state.get());
    // The border flag is set even with no theme line to copy; only the line itself stays empty.
    EXPECT_EQ(b[kOa12PartWholeTbl].flags & kOa12CellLeft, static_cast<uint32_t>(kOa12CellLeft));
    EXPECT_EQ(b[kOa12PartWholeTbl].left.fill.kind, 0u);
    EXPECT_EQ(b[kOa12PartWholeTbl].left.present, 0u);
    EXPECT_EQ(b[kOa12PartFirstRow].fill.kind, 0u);
    EXPECT_EQ(b[kOa12PartFirstRow].fill.color.value, Accent(1));
    EXPECT_EQ(b[kOa12PartFirstRow].textColor.value, kBg1);
    EXPECT_EQ(b[kOa12PartWholeTbl].textColor.value, kTx1);
  }
  {
    State state;
    ASSERT_EQ(Oa12AddTheme(&state->themes), 0);
    Oa12Theme* theme = OA12_LIST_AT(&state->themes, Oa12Theme, 0);
    theme->flags = kOa12ThemeFormatScheme;
    Oa12Line* line = dmltest::Grow<Oa12Line>(&theme->lineStyles);
    line->dash = 3;
    line->width = 55;
    // The theme line has no fill of its own, so the solid accent2 expected in the band's top
    // border has to come from building the style.
    line->present = kOa12LineDash | kOa12LineWidth;
    dmltest::MakeGradientFill(dmltest::Grow<Oa12Fill>(&theme->fillStyles));
    state->currentTheme = 0;
    Built b(21, state.get());
    const Oa12CellStyle& band = b[kOa12PartBand1H];
    EXPECT_EQ(band.flags & 0x3Cu, static_cast<uint32_t>(kOa12CellTop | kOa12CellBottom));
    EXPECT_EQ(band.top.dash, 3u);
    EXPECT_EQ(band.top.width, 55u);
    EXPECT_EQ(band.top.fill.kind, static_cast<uint32_t>(kOa12FillSolid));
    EXPECT_EQ(band.top.fill.color.value, Accent(2));
    EXPECT_EQ(b[kOa12PartBand2V].flags & 0x3Cu,
              static_cast<uint32_t>(kOa12CellLeft | kOa12CellRight));
    EXPECT_EQ(b[kOa12PartFirstRow].fill.kind, static_cast<uint32_t>(kOa12FillGradient));
    EXPECT_EQ(b[kOa12PartFirstRow].fill.color.value, Accent(2));
    // This border has its own width of 80 and does not take the 55 of the theme line.
    EXPECT_EQ(b[kOa12PartLastRow].top.width, 80u);
  }
}

TEST(TablePresets, IndexOutsideTheRangeBuildsNothing) {
  HeapBalance balance;
  State state;
  // 0 and 62 lie just outside 1 to 61. The comparison spans the whole struct, so an id copied
  // before the range check would fail too.
  for (int32_t index : {-1, 0, 62, 1000}) {
    Oa12TableStyle style{};
    Oa12GetPresetTableStyle(&style, index, u"abc", 3, state.get());
    Oa12TableStyle zero{};
    EXPECT_EQ(std::memcmp(&style, &zero, sizeof style), 0) << index;
  }
}

}  // namespace
