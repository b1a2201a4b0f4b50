// Table output: golden traces of styled, numbered, merged, shaded,
// right-to-left and empty tables; a repeated output; the border pens.

#include <gtest/gtest.h>

#include <string>

#include "host_check.h"
#include "oa12shaperead.h"
#include "table_fixture.h"

using namespace tabletest;

namespace {

// Each column is 6350 EMU wider than the one before. At 635 EMU to a twip, Grid(3) gives 1000,
// 1010 and 1020 twips, so a cell sent with another column's width shows up in the trace.
std::string Grid(int n) {
  std::string g = "<a:tblGrid>";
  for (int i = 0; i < n; ++i) g += "<a:gridCol w=\"" + std::to_string(635000 + 6350 * i) + "\"/>";
  return g + "</a:tblGrid>";
}

// ppr is a complete pPr element and goes ahead of the run, where the schema wants it. The text is
// inserted as it stands, so it must not hold characters that XML needs escaped.
std::string Para(const std::string& text, const std::string& ppr = "") {
  return "<a:p>" + ppr + "<a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r></a:p>";
}

// attrs is joined straight onto the tag name and must therefore begin with a space, as in "
// gridSpan=\"3\"". tcpr follows the text body, in schema order. An empty Para still makes a
// paragraph with one run, unlike a bare tc element.
std::string Cell(const std::string& paras, const std::string& attrs = "",
                 const std::string& tcpr = "") {
  return "<a:tc" + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</a:txBody>" + tcpr +
         "</a:tc>";
}

// wholeTbl sets two borders that differ in width, colour and dash, so the trace tells the table's
// top edge (25400 EMU) from the lines between rows (12700 EMU). It names no left, right, bottom or
// insideV border. firstRow adds bold and a fill of its own, which has to win over the grey of
// wholeTbl when the table switches firstRow on.
const std::string kStyles =
    std::string("<a:tblStyleLst xmlns:a=\"") + dmlreader::kNsA + "\" def=\"s\">"
    "<a:tblStyle styleId=\"s\"><a:wholeTbl><a:tcStyle><a:tcBdr>"
    "<a:insideH><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
    "<a:prstDash val=\"sysDot\"/></a:ln></a:insideH>"
    "<a:top><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"405060\"/></a:solidFill></a:ln></a:top>"
    "</a:tcBdr><a:fill><a:solidFill><a:srgbClr val=\"E0E0E0\"/></a:solidFill></a:fill>"
    "</a:tcStyle></a:wholeTbl>"
    "<a:firstRow><a:tcTxStyle b=\"on\"/><a:tcStyle><a:fill><a:solidFill>"
    "<a:srgbClr val=\"003366\"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>"
    "</a:tblStyle></a:tblStyleLst>";

// One golden case: the table's XML, the path of the trace it must match, and a description that
// goes to EXPECT_GOLDEN along with the trace.
struct Case {
  const char* name;
  std::string table;
  const char* golden;
  const char* header;
};

// No startAt is given, so the numbers in the output come from counting the paragraphs. It has to
// stand above kCases, which copies it while the file's constants are initialised in the order of
// their declaration.
const std::string kNumbered =
    "<a:pPr><a:buFont typeface=\"+mj-lt\"/><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>";

// The position of the numbering case matters: two tests refer to it as kCases[1], so new cases
// belong after it unless those uses change too.
const Case kCases[] = {
    {"styled 2x2",
     "<a:tbl><a:tblPr firstRow=\"1\"><a:tableStyleId>s</a:tableStyleId></a:tblPr>" + Grid(2) +
         "<a:tr h=\"370840\">" + Cell(Para("A1")) + Cell(Para("B1")) + "</a:tr>"
         "<a:tr h=\"370840\">" + Cell(Para("A2") + Para("A2b"), "",
                                      "<a:tcPr marL=\"0\" anchor=\"b\"/>") +
         Cell(Para("B2")) + "</a:tr></a:tbl>",
     "tests/drawingml/table/golden/styled_2x2.trace",
     "A 2x2 table in the style \"s\" with a header row: frame 804, table begin, per row\n"
     "BeginTableRow then 224-byte cells (margins, widths from the grid, pens of the\n"
     "top/insideH borders by position, shading), each cell's paragraphs with break 1\n"
     "between them, break 20 after the cell and 19 after the row, then the end."},
    {"numbering across cells",
     "<a:tbl>" + Grid(2) + "<a:tr>" +
         Cell(Para("one", kNumbered) + Para("two", kNumbered) + Para("plain") +
              Para("three", kNumbered) + Para("four", kNumbered)) +
         Cell(Para("again", kNumbered)) + "</a:tr></a:tbl>",
     "tests/drawingml/table/golden/numbering.trace",
     "Automatic numbers continue within a cell (startAt 1, 2), an unbulleted paragraph\n"
     "restarts them (1, 2), and the next cell starts again at 1."},
    {"merges",
     "<a:tbl>" + Grid(3) + "<a:tr>" + Cell(Para("span"), " gridSpan=\"3\"") +
         Cell(Para(""), " hMerge=\"1\"") + Cell(Para(""), " hMerge=\"1\"") + "</a:tr><a:tr>" +
         Cell(Para("x"), " rowSpan=\"2\"") + Cell(Para("y")) + Cell(Para("z")) + "</a:tr><a:tr>" +
         Cell(Para(""), " vMerge=\"1\"") + Cell(Para("q")) + Cell(Para("r")) + "</a:tr></a:tbl>",
     "tests/drawingml/table/golden/merges.trace",
     "gridSpan 3 with two hMerge followers: merging bits 0x2, 0x3, 0x1 (flag 0x100);\n"
     "rowSpan 2 gives 0x8 and the vMerge cell below 0x4."},
    {"shading",
     "<a:tbl>" + Grid(4) + "<a:tr>" +
         Cell(Para("solid"), "", "<a:tcPr><a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill>"
                                 "</a:tcPr>") +
         Cell(Para("gradient"), "",
              "<a:tcPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
              "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/>"
              "</a:gradFill></a:tcPr>") +
         Cell(Para("alpha"), "",
              "<a:tcPr><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"50000\"/>"
              "</a:srgbClr></a:solidFill></a:tcPr>") +
         Cell(Para("none"), "", "<a:tcPr><a:noFill/></a:tcPr>") + "</a:tr></a:tbl>",
     "tests/drawingml/table/golden/shading.trace",
     "Cell shading: a solid fill (offset 56 = 1, its colour at 68), a gradient (white,\n"
     "with the brush at 76), a translucent fill (flag 0x40000 instead) and noFill (flag\n"
     "0x200 only)."},
    {"right to left",
     "<a:tbl><a:tblPr rtl=\"1\"><a:solidFill><a:srgbClr val=\"C0C0C0\"/></a:solidFill></a:tblPr>" +
         Grid(2) + "<a:tr>" + Cell(Para("a"), "", "<a:tcPr vert=\"vert\"/>") + "<a:tc/></a:tr>" +
         "</a:tbl>",
     "tests/drawingml/table/golden/rtl.trace",
     "A right-to-left table (word at offset 4 of the table record is 1) with a table\n"
     "fill (attribute 275, record 777), a vertical cell (rotation 90) and a cell\n"
     "without a text body (nothing after its record)."},
    {"no rows", "<a:tbl>" + Grid(2) + "</a:tbl>", "tests/drawingml/table/golden/no_rows.trace",
     "A table without rows: frame, table begin and end, attribute 1025, record 805."},
};

// A graphic frame of 1440 x 720 twips at (635, 1270) EMU, current in state.
Oa12Shape Frame() {
  Oa12Shape s{};
  s.id = 3;
  s.kind = kOa12KindTable;
  s.flags = kOa12ShapeXfrm;
  // With 635 EMU to a twip the offset is 1 by 2 twips, and the size is 914400 by 457200 EMU, one
  // inch by half an inch. Small unequal offsets make swapped axes or a missed conversion visible
  // in the trace.
  s.xfrm.x = 635;
  s.xfrm.y = 1270;
  s.xfrm.cx = 1440 * 635;
  s.xfrm.cy = 720 * 635;
  return s;
}

TEST(TableOutput, GoldenTraces) {
  for (const Case& c : kCases) {
    HeapBalance balance;
    State state;
    // Every case reads the same styles into a state of its own, before the table, so that a
    // table's style id has something to refer to.
    ASSERT_EQ(ReadStyles(kStyles, state.get()), 0) << c.name;
    TableGuard g;
    ASSERT_EQ(ReadTable(c.table, &g.table, state.get()), 0) << c.name;
    Oa12Shape shape = Frame();
    // The shape is borrowed, not handed over: it is a local of this pass and has to outlive both
    // outputs.
    state->currentShape = &shape;
    // Whatever was recorded up to here is dropped, so the golden trace holds the calls of the
    // output alone.
    state.host.Clear();
    Oa12OutputTable(&g.table, state.get(), state.host.table());
    EXPECT_PAIRS_CLOSED(state.host);
    EXPECT_GOLDEN(state.host.Trace(), c.golden, c.header);
    // A second output neither resolves nor renumbers again (the numbered
    // case sends new object ids; its numbers are checked below).
    const std::string first = state.host.Trace();
    // The first trace has been copied by now. Without this the second output would be appended to
    // it and the comparison would fail.
    state.host.Clear();
    Oa12OutputTable(&g.table, state.get(), state.host.table());
    // The addresses are compared to find the numbering case, which works because c is a reference
    // into kCases. With a copy of the element the two would never be equal and that case would be
    // compared as well.
    if (&c != &kCases[1]) {
      EXPECT_EQ(state.host.Trace(), first) << c.name;
    }
    // The shape goes out of scope before the state does, so the pointer is cleared first.
    state->currentShape = nullptr;
  }
}

// Blocks that the style parts and merges give cells during the output
// (gradient fills of the cell, of its borders by position and of merged
// cells' copies), beside the cells' own, are all freed with the table.
TEST(TableOutput, CellsFreeWhatTheStyleAndMergesGaveThem) {
  // Gradients are used throughout because such a fill owns a heap block. A copy that is dropped or
  // freed twice then upsets the heap, which plain solid colours would not show.
  const std::string gradient =
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill>";
  const std::string line = "<a:ln w=\"12700\">" + gradient + "</a:ln>";
  // All six border positions and the cell fill of wholeTbl carry a gradient. firstRow and band1H
  // then supply a fill and a top border again, so cells in those rows have more than one part to
  // take a block from.
  const std::string styles =
      std::string("<a:tblStyleLst xmlns:a=\"") + dmlreader::kNsA + "\" def=\"g\">"
      "<a:tblStyle styleId=\"g\"><a:wholeTbl><a:tcStyle><a:tcBdr>"
      "<a:left>" + line + "</a:left><a:right>" + line + "</a:right><a:top>" + line + "</a:top>"
      "<a:bottom>" + line + "</a:bottom><a:insideH>" + line + "</a:insideH>"
      "<a:insideV>" + line + "</a:insideV></a:tcBdr><a:fill>" + gradient + "</a:fill>"
      "</a:tcStyle></a:wholeTbl>"
      "<a:firstRow><a:tcStyle><a:fill>" + gradient + "</a:fill></a:tcStyle></a:firstRow>"
      "<a:band1H><a:tcStyle><a:tcBdr><a:top>" + line + "</a:top></a:tcBdr></a:tcStyle>"
      "</a:band1H></a:tblStyle></a:tblStyleLst>";
  // A right border and a fill of the cell's own, for cells that hold blocks before the style is
  // applied. What the style adds must not make them lose these.
  const std::string own = "<a:tcPr><a:lnR w=\"12700\">" + gradient + "</a:lnR>" + gradient +
                          "</a:tcPr>";
  // The rows are: a spanning two columns, its hMerge follower and c; d spanning two rows, e and a
  // bare cell; the vMerge follower, h and i. With firstRow on, banding counts from the second row
  // (1 - 1 = 0, even), so that row takes band1H and the third falls to band2H, which the style
  // lacks.
  const std::string table =
      "<a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>g</a:tableStyleId>"
      "</a:tblPr>" + Grid(3) + "<a:tr>" + Cell(Para("a"), " gridSpan=\"2\"", own) +
      Cell(Para(""), " hMerge=\"1\"") + Cell(Para("c")) + "</a:tr><a:tr>" +
      Cell(Para("d"), " rowSpan=\"2\"") + Cell(Para("e"), "", own) + "<a:tc/></a:tr><a:tr>" +
      Cell(Para(""), " vMerge=\"1\"") + Cell(Para("h")) + Cell(Para("i"), "", own) +
      "</a:tr></a:tbl>";
  // Being declared first it is destroyed last, after the table guard and the state, so its balance
  // covers the blocks that both of them hold.
  HeapBalance balance;
  State state;
  ASSERT_EQ(ReadStyles(styles, state.get()), 0);
  TableGuard g;
  ASSERT_EQ(ReadTable(table, &g.table, state.get()), 0);
  Oa12Shape shape = Frame();
  state->currentShape = &shape;
  Oa12OutputTable(&g.table, state.get(), state.host.table());
  state->currentShape = nullptr;
  // This is the hMerge follower beside a. It has no tcPr, so whatever its format holds now was
  // given to it during the output.
  const Oa12CellStyle& merged = CellAt(&g.table, 0, 1)->format;
  EXPECT_EQ(merged.fill.kind, static_cast<uint32_t>(kOa12FillGradient)) << "copied from the left";
  EXPECT_NE(merged.right.fill.block, nullptr);
  // Row 1, column 2 is the bare cell, with neither text body nor properties. It must still end up
  // with a border block of its own.
  EXPECT_NE(CellAt(&g.table, 1, 2)->format.top.fill.block, nullptr)
      << "a cell without properties takes the inside border above it";
}

// Reads the numbers from the table itself instead of the trace, as the golden test leaves the
// second trace of this case uncompared.
TEST(TableOutput, NumbersAndNothingWithoutACurrentShape) {
  HeapBalance balance;
  State state;
  TableGuard g;
  ASSERT_EQ(ReadTable(kCases[1].table, &g.table, state.get()), 0);
  state.host.Clear();
  // state->currentShape has not been set yet, which is the condition under test.
  Oa12OutputTable(&g.table, state.get(), state.host.table());
  EXPECT_TRUE(state.host.lines().empty()) << "no current shape: nothing is sent";
  Oa12Shape shape = Frame();
  state->currentShape = &shape;
  // Numbers are written into the table's own paragraphs. The second call would change them if it
  // counted again, so the check below covers both outputs at once.
  Oa12OutputTable(&g.table, state.get(), state.host.table());
  Oa12OutputTable(&g.table, state.get(), state.host.table());  // not renumbered
  const Oa12TextBody& body = CellAt(&g.table, 0, 0)->body;
  // The unbulleted third paragraph restarts the count, which gives 1, 2 and then 1, 2 again. The 0
  // only holds its place in the list: the loop skips index 2, where there is no automatic number
  // to compare.
  const uint16_t expected[] = {1, 2, 0, 1, 2};
  for (int i = 0; i < 5; ++i) {
    const Oa12Para* p = OA12_LIST_AT(&body.paras, Oa12Para, i);
    if (i == 2) continue;
    EXPECT_EQ(p->props.format.bullet.startAt, expected[i]) << "paragraph " << i;
  }
  state->currentShape = nullptr;
}

TEST(TableOutput, AGraphicFrameSendsItsTable) {
  HeapBalance balance;
  State state;
  Oa12Shape shape = Frame();
  // Frame() sets the table kind, so it is cleared here. The later check then proves that parsing
  // the graphicData element set it.
  shape.kind = kOa12KindNone;
  ASSERT_EQ(ReadElement(
                "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "table\"><a:tbl>" + Grid(1) + "<a:tr>" + Cell(Para("in a frame")) +
                    "</a:tr></a:tbl></a:graphicData></a:graphic>",
                "graphic", &shape, state.get(), Oa12ParseGRAPHIC),
            0);
  ASSERT_EQ(shape.kind, static_cast<uint32_t>(kOa12KindTable));
  ASSERT_NE(shape.graphicData, nullptr);
  state.host.Clear();
  // The test leaves currentShape alone. As a table sends nothing without one, finding its text in
  // the trace shows that Oa12OutputShape makes the shape current on the way to the table.
  Oa12OutputShape(nullptr, &shape, state.get());
  const std::string trace = state.host.Trace();
  EXPECT_NE(trace.find("HostBeginTable "), std::string::npos);
  EXPECT_NE(trace.find("text=\"in a frame\""), std::string::npos);
  EXPECT_PAIRS_CLOSED(state.host);
  // The table hangs from shape.graphicData and no guard holds it, so the shape has to be destroyed
  // by hand before the heap balance is checked.
  Oa12DestroyShape(&shape);
}

// The pen is three words: width, colour and style. The style depends on the fill kind first and
// then on the dash: a fill that is missing or none gives 1 even with dash 7, which gives 0 under a
// solid fill. Several dashes share a style, for example 1, 4 and 8 all give 128, and dash 0 gives
// 1 despite the solid fill.
TEST(TableOutput, BorderPenStyles) {
  HeapBalance balance;
  State state;
  const struct {
    uint32_t fillKind, dash, style;
  } cases[] = {
      {kOa12FillNotGiven, 7, 1}, {kOa12FillNone, 7, 1}, {kOa12FillSolid, 7, 0},
      {kOa12FillSolid, 1, 128},  {kOa12FillSolid, 4, 128}, {kOa12FillSolid, 8, 128},
      {kOa12FillSolid, 2, 256},  {kOa12FillSolid, 5, 256}, {kOa12FillSolid, 9, 256},
      {kOa12FillSolid, 3, 32},   {kOa12FillSolid, 11, 32}, {kOa12FillSolid, 6, 512},
      {kOa12FillSolid, 10, 512}, {kOa12FillSolid, 0, 1},
  };
  for (const auto& c : cases) {
    Oa12Line line{};
    line.dash = c.dash;
    line.width = 30;
    line.fill.kind = c.fillKind;
    line.fill.color.value = 0x123456;
    // No case expects a 9, so an entry that the call fails to write can't pass for a correct one.
    uint32_t pen[3] = {9, 9, 9};
    Oa12SetupBorderPen(pen, &line, state.get());
    EXPECT_EQ(pen[2], c.style) << "kind " << c.fillKind << " dash " << c.dash;
    // Under style 1 the width and colour entries are left unchecked. For the other styles both
    // must arrive unchanged, without conversion or scaling.
    if (c.style != 1) {
      EXPECT_EQ(pen[0], 30u);
      EXPECT_EQ(pen[1], 0x123456u);
    }
  }
}

}  // namespace
