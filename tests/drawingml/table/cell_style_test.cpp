// Cell formatting: which style part each cell takes over every combination
// of the six options, borders by position, and the inheritance of the text.

#include <gtest/gtest.h>

#include <string>

#include "common/dml_fixture.h"
#include "table_fixture.h"

using namespace tabletest;

namespace {

// A rows x cols table built in code; every style part has a solid fill whose
// colour value is the part index + 1 (none when the part is left out).
struct CodeTable {
  Oa12Table t{};
  CodeTable(int rows, int cols, uint32_t flags, uint32_t partsMask = 0x1FFF) {
    t.flags = flags;
    t.styleIndex = -1;
    for (int r = 0; r < rows; ++r) {
      Oa12TableRow* row = dmltest::Grow<Oa12TableRow>(&t.rows);
      row->cellCount = cols;
      row->cells = static_cast<Oa12TableCell*>(dmltest::HeapBytes(cols * sizeof(Oa12TableCell)));
    }
    for (int p = 0; p < kOa12TableStylePartCount; ++p) {
      if (!(partsMask & (1u << p))) continue;
      Oa12CellStyle& part = t.style.parts[p];
      part.hasContent = 1;
      part.flags = kOa12CellFill;
      part.fill.kind = kOa12FillSolid;
      part.fill.flags = kOa12FillHasColor;
      part.fill.color.value = static_cast<uint32_t>(p + 1);
    }
  }
  ~CodeTable() { Oa12DestroyTable(&t); }
  Oa12CellStyle& F(int r, int c) { return CellAt(&t, r, c)->format; }
};

// The oracle: the conditional parts in the order they are tried, each with
// the condition under which it applies; the first that applies gives the
// fill. Written from the rules, over a 4 x 4 table.
int Winner(int r, int c, uint32_t on) {
  const bool fr = on & kOa12TableFirstRow, lr = on & kOa12TableLastRow;
  const bool fc = on & kOa12TableFirstCol, lc = on & kOa12TableLastCol;
  const bool br = on & kOa12TableBandRow, bc = on & kOa12TableBandCol;
  const bool top = r == 0, bottom = r == 3, left = c == 0, right = c == 3;
  const int kr = fr ? r - 1 : r, kc = fc ? c - 1 : c;
  const struct {
    int part;
    bool applies;
  } order[] = {
      {kOa12PartNwCell, top && left && fr && fc},
      {kOa12PartNeCell, top && right && fr && lc},
      {kOa12PartSwCell, bottom && left && lr && fc},
      {kOa12PartSeCell, bottom && right && lr && lc},
      {kOa12PartFirstRow, top && fr},
      {kOa12PartLastRow, bottom && lr},
      {kOa12PartFirstCol, left && fc},
      {kOa12PartLastCol, right && lc},
      // The total row takes no row band, the total column no column band.
      {kOa12PartBand1H, br && !(bottom && lr) && kr % 2 == 0},
      {kOa12PartBand2H, br && !(bottom && lr) && kr % 2 != 0},
      {kOa12PartBand1V, bc && !(right && lc) && kc % 2 == 0},
      {kOa12PartBand2V, bc && !(right && lc) && kc % 2 != 0},
      {kOa12PartWholeTbl, true},
  };
  for (const auto& o : order)
    if (o.applies) return o.part;
  return -1;
}

TEST(CellStyle, EveryOptionCombinationOverA4x4Table) {
  HeapBalance balance;
  for (uint32_t on = 0; on < 64; ++on) {
    CodeTable table(4, 4, on);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        Oa12GetCellStyle(&table.t, r, c);
        const Oa12CellStyle& f = table.F(r, c);
        ASSERT_NE(f.flags & kOa12CellFill, 0u);
        EXPECT_EQ(static_cast<int>(f.fill.color.value) - 1, Winner(r, c, on))
            << "options 0x" << std::hex << on << std::dec << " cell " << r << "," << c;
      }
    }
  }
}

TEST(CellStyle, SingleCellTakesTheTopCorners) {
  HeapBalance balance;
  const uint32_t all = kOa12TableFirstRow | kOa12TableLastRow | kOa12TableFirstCol |
                       kOa12TableLastCol;
  const struct {
    const char* name;
    uint32_t parts;
    int winner;
  } cases[] = {
      {"nwCell", 0x1FFF, kOa12PartNwCell},
      {"nwCell empty: neCell", 0x1FFF & ~(1u << kOa12PartNwCell), kOa12PartNeCell},
      {"no top corners: firstRow, never seCell or swCell",
       0x1FFF & ~(1u << kOa12PartNwCell) & ~(1u << kOa12PartNeCell), kOa12PartFirstRow},
  };
  for (const auto& c : cases) {
    CodeTable table(1, 1, all, c.parts);
    Oa12GetCellStyle(&table.t, 0, 0);
    EXPECT_EQ(static_cast<int>(table.F(0, 0).fill.color.value) - 1, c.winner) << c.name;
  }
}

TEST(CellStyle, BordersByPosition) {
  HeapBalance balance;
  CodeTable table(3, 3, 0, 1u << kOa12PartWholeTbl);
  Oa12CellStyle& whole = table.t.style.parts[kOa12PartWholeTbl];
  // Widths name the border: left 1, right 2, top 3, bottom 4, insideH 5, insideV 6.
  Oa12Line* lines[] = {&whole.left, &whole.right, &whole.top, &whole.bottom, &whole.insideH,
                       &whole.insideV};
  for (int i = 0; i < 6; ++i) {
    lines[i]->width = static_cast<uint32_t>(i + 1);
    lines[i]->dash = 7;
  }
  whole.flags |= 0x33C;
  // The centre cell has a top border of its own, which it keeps.
  table.F(1, 1).flags = kOa12CellTop;
  table.F(1, 1).top.width = 99;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Oa12GetCellStyle(&table.t, r, c);
  const struct {
    int r, c;
    uint32_t left, right, top, bottom;
  } expected[] = {
      {0, 0, 1, 6, 3, 5}, {0, 1, 6, 6, 3, 5}, {0, 2, 6, 2, 3, 5},
      {1, 0, 1, 6, 5, 5}, {1, 1, 6, 6, 99, 5}, {1, 2, 6, 2, 5, 5},
      {2, 0, 1, 6, 5, 4}, {2, 1, 6, 6, 5, 4}, {2, 2, 6, 2, 5, 4},
  };
  for (const auto& e : expected) {
    const Oa12CellStyle& f = table.F(e.r, e.c);
    const std::string where = std::to_string(e.r) + "," + std::to_string(e.c);
    EXPECT_EQ(f.flags & 0x33Cu, 0x3Cu) << where << ": inside borders are never copied as such";
    EXPECT_EQ(f.left.width, e.left) << where;
    EXPECT_EQ(f.right.width, e.right) << where;
    EXPECT_EQ(f.top.width, e.top) << where;
    EXPECT_EQ(f.bottom.width, e.bottom) << where;
  }
}

TEST(CellStyle, TextInheritsListStyleCellFormattingAndTableDefaults) {
  HeapBalance balance;
  State state;
  const std::string styles =
      std::string("<a:tblStyleLst xmlns:a=\"") + kNsA + "\"><a:tblStyle styleId=\"s\">"
      "<a:wholeTbl><a:tcTxStyle b=\"on\"><a:schemeClr val=\"accent2\"/></a:tcTxStyle>"
      "</a:wholeTbl></a:tblStyle></a:tblStyleLst>";
  ASSERT_EQ(ReadStyles(styles, state.get()), 0);
  TableGuard g;
  ASSERT_EQ(ReadTable("<a:tbl><a:tblPr><a:tableStyleId>s</a:tableStyleId></a:tblPr>"
                      "<a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr><a:tc><a:txBody>"
                      "<a:bodyPr/><a:lstStyle><a:lvl1pPr algn=\"r\"><a:defRPr sz=\"2400\"/>"
                      "</a:lvl1pPr><a:lvl3pPr><a:defRPr sz=\"1000\"/></a:lvl3pPr></a:lstStyle>"
                      "<a:p><a:r><a:t>a</a:t></a:r>"
                      "<a:r><a:rPr b=\"0\"><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill>"
                      "</a:rPr><a:t>b</a:t></a:r></a:p>"
                      "<a:p><a:pPr lvl=\"2\"/><a:r><a:t>c</a:t></a:r></a:p>"
                      "<a:p><a:pPr lvl=\"1\"/><a:r><a:t>d</a:t></a:r></a:p>"
                      "</a:txBody></a:tc></a:tr></a:tbl>",
                      &g.table, state.get()),
            0);
  g.table.defaults.hasContent = 1;
  g.table.defaults.defaults.present = kOa12CharLatin;
  g.table.defaults.defaults.fonts.latin = 9;
  Oa12GetCellStyle(&g.table, 0, 0);
  Oa12TextBody& body = CellAt(&g.table, 0, 0)->body;
  ASSERT_EQ(body.paras.count, 3);
  auto run = [&](int p, int r) -> Oa12CharProps& {
    Oa12Para* para = OA12_LIST_AT(&body.paras, Oa12Para, p);
    return OA12_LIST_AT(&para->runs, Oa12Run, r)->props;
  };
  Oa12Para* first = OA12_LIST_AT(&body.paras, Oa12Para, 0);
  EXPECT_EQ(first->props.hasContent, 1u);
  EXPECT_EQ(first->props.format.alignment, 2u) << "paragraph properties of lvl1pPr";
  // Run a: the list level's size, the cell's bold and text colour, the
  // table's latin font.
  EXPECT_EQ(run(0, 0).size, 480u);
  EXPECT_NE(run(0, 0).present & kOa12CharBold, 0u);
  EXPECT_NE(run(0, 0).values & kOa12CharValueBold, 0u);
  EXPECT_EQ(run(0, 0).fill.kind, static_cast<uint32_t>(kOa12FillSolid));
  EXPECT_EQ(run(0, 0).fill.color.value, kOa12SchemeBit + kOa12SchemeAccent2);
  EXPECT_EQ(run(0, 0).fonts.latin, 9u);
  // Run b keeps its own bold off and its own fill.
  EXPECT_EQ(run(0, 1).values & kOa12CharValueBold, 0u);
  EXPECT_EQ(run(0, 1).fill.color.value, 0x563412u);
  // Level 2 (lvl="2" is the third level) takes lvl3pPr; level 1 with a lvl1pPr takes lvl2pPr.
  EXPECT_EQ(run(1, 0).size, 200u);
  EXPECT_NE(run(2, 0).size, 480u) << "lvl=\"1\" names lvl2pPr, which is empty";
}

// Formatting copied into cells owns the copied fill, also where the source
// names no fill in its flags (the copy takes the fill whatever they say):
// the table's destroy frees it.
TEST(CellStyle, CopiedFormattingIsFreedWithTheTable) {
  HeapBalance balance;
  Oa12CellStyle source{};
  source.hasContent = 1;
  source.flags = kOa12CellBold;
  dmltest::MakeGradientFill(&source.fill);
  {
    CodeTable table(1, 2, 0, 0);
    Oa12CopyCellStyle(&table.F(0, 1), &source);
    EXPECT_NE(table.F(0, 1).fill.block, nullptr);
    EXPECT_EQ(table.F(0, 1).flags, static_cast<uint32_t>(kOa12CellBold));
  }
  Oa12DestroyCellStyle(&source);
}

}  // namespace
