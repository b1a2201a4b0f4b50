// Table readers: grid, options, rows, cells, cell properties, the table-style
// part and its failures.

#include <gtest/gtest.h>

#include <string>

#include "table_fixture.h"

using namespace tabletest;

namespace {

// Feeds small XML texts to the table reader and the table-style reader and checks the structures,
// the status and the freeing. ReadTable fills the table held by a TableGuard, while ReadStyles
// fills the style list in the State; a table's tableStyleId is then looked up in that list, so the
// style part has to be read first. Status 0 is success, 9 is malformed input, and the kFutNoMemory
// values report failed growth or a reached limit. Two tests hand the parser to ExpectLossReported,
// which repeats the read with allocations failing.
constexpr const char* kTable =
    "<a:tbl>"
    "<a:tblPr firstRow=\"1\" bandRow=\"1\" rtl=\"1\" lastCol=\"true\"/>"
    "<a:tblGrid><a:gridCol w=\"-5\"/><a:gridCol w=\"914400\"/></a:tblGrid>"
    "<a:tr h=\"-1\">"
    "<a:tc gridSpan=\"0\"><a:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></a:txBody>"
    "<a:tcPr anchor=\"ctr\" marL=\"6350\" marT=\"-635\" vert=\"vert270\">"
    "<a:lnL w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:lnL>"
    "<a:lnL w=\"25400\"/><a:lnTlToBr/>"
    "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:noFill/></a:tcPr></a:tc>"
    "<a:tc gridSpan=\"-2\" hMerge=\"1\" vMerge=\"1\" rowSpan=\"2\"/>"
    "<a:tc><a:txBody><a:p/></a:txBody></a:tc>"
    "</a:tr>"
    "<a:tr h=\"370840\"><a:tc gridSpan=\"3\"/></a:tr>"
    "</a:tbl>";

// Reads kTable, where most values are odd on purpose: negative sizes, zero and negative spans, a
// repeated border and a repeated fill. The grid has two columns, so the third cell of the first
// row has no place and is dropped.
TEST(TableReaders, TableRowsCellsAndCellProperties) {
  HeapBalance balance;
  State state;
  TableGuard g;
  Oa12Table& t = g.table;
  ASSERT_EQ(ReadTable(kTable, &t, state.get()), 0);
  // "1" and "true" set an option.
  EXPECT_EQ(t.flags, static_cast<uint32_t>(kOa12TableFirstRow | kOa12TableBandRow | kOa12TableRtl |
                                           kOa12TableLastCol));
  // No tableStyleId was given, which leaves -1.
  EXPECT_EQ(t.styleIndex, -1);
  ASSERT_EQ(t.grid.count, 2);
  EXPECT_EQ(*OA12_LIST_AT(&t.grid, uint32_t, 0), 0u);  // negative width counts as 0
  EXPECT_EQ(*OA12_LIST_AT(&t.grid, uint32_t, 1), 914400u);
  ASSERT_EQ(t.rows.count, 2);
  const Oa12TableRow* r0 = OA12_LIST_AT(&t.rows, Oa12TableRow, 0);
  EXPECT_EQ(r0->height, 0u);  // h="-1" counts as 0
  // The sum of the row heights after negative ones are raised to 0: 0 + 370840. Heights keep the
  // units of the file, unlike the margins and line widths below.
  EXPECT_EQ(t.height, 370840u);
  ASSERT_EQ(r0->cellCount, 2) << "cells beyond the grid are skipped";

  const Oa12TableCell* a = CellAt(&t, 0, 0);
  EXPECT_EQ(a->flags, static_cast<uint32_t>(kOa12TableCellBody));  // gridSpan 0: no flag
  EXPECT_EQ(a->gridSpan, 0);
  EXPECT_EQ(a->format.hasContent, 1u);
  EXPECT_EQ(a->format.anchor, 0x30000u);
  // Margins are converted at 635 file units to one: 6350 / 635 = 10.
  EXPECT_EQ(a->format.marL, 10u);
  EXPECT_EQ(a->format.marT, 0u);  // negative margin counts as 0
  // marR and marB are absent from the XML, so these are the defaults, 144 and 72. They set no
  // flag, as the next check shows, whereas the negative marT does: the flag says that the
  // attribute was given, not that its value was usable.
  EXPECT_EQ(a->format.marR, 144u);
  EXPECT_EQ(a->format.marB, 72u);
  EXPECT_EQ(a->format.flags, static_cast<uint32_t>(kOa12CellAnchor | kOa12CellMarL | kOa12CellMarT |
                                                    kOa12CellLeft | kOa12CellFill));
  // 12700 / 635 = 20; the second lnL would have given 40.
  EXPECT_EQ(a->format.left.width, 20u) << "the first lnL wins";
  EXPECT_EQ(a->format.fill.kind, static_cast<uint32_t>(kOa12FillSolid)) << "the first fill wins";
  // The vert attribute stands on tcPr but is stored with the cell's text body, together with its
  // flag there.
  EXPECT_EQ(a->body.vert, 5u);
  EXPECT_NE(a->body.flags & kOa12BodyVert, 0u);

  const Oa12TableCell* b = CellAt(&t, 0, 1);
  // gridSpan="-2" leaves no GridSpan flag and a span of 0, just as "0" does in the first cell,
  // while rowSpan="2" is kept with its flag.
  EXPECT_EQ(b->flags, static_cast<uint32_t>(kOa12TableCellHMerge | kOa12TableCellVMerge |
                                             kOa12TableCellRowSpan));
  EXPECT_EQ(b->gridSpan, 0);
  EXPECT_EQ(b->rowSpan, 2);
  EXPECT_EQ(b->format.hasContent, 0u);  // defaults alone give no content
  EXPECT_EQ(b->format.marL, 144u);

  const Oa12TableCell* c = CellAt(&t, 1, 0);
  // A span of 3 is kept as written although the grid has only two columns, so code that walks the
  // columns can't take gridSpan as a bound.
  EXPECT_EQ(c->flags, static_cast<uint32_t>(kOa12TableCellGridSpan));
  EXPECT_EQ(c->gridSpan, 3);
}

// The table options and the cell merges are booleans: "1" and "true" are
// true; "0", "false" and words that are not booleans set nothing.
TEST(TableReaders, BooleanWordsOfOptionsAndMerges) {
  const struct {
    const char* value;
    bool set;
  } words[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false},
               {"on", false}, {"TRUE", false}, {"", false}};
  const struct {
    const char* name;
    uint32_t flag;
  } options[] = {{"firstRow", kOa12TableFirstRow}, {"lastRow", kOa12TableLastRow},
                 {"firstCol", kOa12TableFirstCol}, {"lastCol", kOa12TableLastCol},
                 {"bandRow", kOa12TableBandRow},   {"bandCol", kOa12TableBandCol},
                 {"rtl", kOa12TableRtl}};
  const struct {
    const char* name;
    uint32_t flag;
  } merges[] = {{"hMerge", kOa12TableCellHMerge}, {"vMerge", kOa12TableCellVMerge}};
  for (const auto& w : words) {
    for (const auto& o : options) {
      // A new balance, state and table for each pair of word and option, so one failing case can't
      // disturb the next.
      HeapBalance balance;
      State state;
      TableGuard g;
      const std::string xml = std::string("<a:tbl><a:tblPr ") + o.name + "=\"" + w.value + "\"/></a:tbl>";
      ASSERT_EQ(ReadTable(xml, &g.table, state.get()), 0) << xml;
      // Compares the whole flags word, so an option that also set another one's bit would fail.
      EXPECT_EQ(g.table.flags, w.set ? o.flag : 0u) << xml;
    }
    for (const auto& m : merges) {
      HeapBalance balance;
      State state;
      TableGuard g;
      // The single gridCol is needed: cells beyond the grid are skipped, and without a column
      // there would be no cell for CellAt to return.
      const std::string xml = std::string("<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr><a:tc ") +
                              m.name + "=\"" + w.value + "\"/></a:tr></a:tbl>";
      ASSERT_EQ(ReadTable(xml, &g.table, state.get()), 0) << xml;
      ASSERT_EQ(g.table.rows.count, 1) << xml;
      EXPECT_EQ(CellAt(&g.table, 0, 0)->flags & (kOa12TableCellHMerge | kOa12TableCellVMerge),
                w.set ? m.flag : 0u)
          << xml;
    }
  }
}

// Pairs each XML text with its status. The heights are summed in 32 unsigned bits: three times
// 2147483647 is 6442450941, past the largest value 4294967295, and is refused with 9. Twice that
// height plus 1 is exactly 4294967295 and still reads. An element nested in itself is refused as
// well, and an empty tableStyleId is accepted.
TEST(TableReaders, MalformedTables) {
  const struct {
    const char* name;
    std::string xml;
    uint16_t status;
  } cases[] = {
      {"nested tbl", "<a:tbl><a:tbl/></a:tbl>", 9},
      {"nested tr", "<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr><a:tr/></a:tr></a:tbl>", 9},
      {"nested tc",
       "<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr><a:tc><a:tc/></a:tc></a:tr></a:tbl>", 9},
      {"nested tcPr",
       "<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr><a:tc><a:tcPr><a:tcPr/></a:tcPr>"
       "</a:tc></a:tr></a:tbl>",
       9},
      {"nested tblPr", "<a:tbl><a:tblPr><a:tblPr/></a:tblPr></a:tbl>", 9},
      {"element in tableStyleId",
       "<a:tbl><a:tblPr><a:tableStyleId>{x<a:b/>}</a:tableStyleId></a:tblPr></a:tbl>", 9},
      {"row heights wrap",
       "<a:tbl><a:tr h=\"2147483647\"/><a:tr h=\"2147483647\"/><a:tr h=\"2147483647\"/></a:tbl>",
       9},
      {"heights just below the wrap",
       "<a:tbl><a:tr h=\"2147483647\"/><a:tr h=\"2147483647\"/><a:tr h=\"1\"/></a:tbl>", 0},
      {"empty tableStyleId", "<a:tbl><a:tblPr><a:tableStyleId/></a:tblPr></a:tbl>", 0},
  };
  for (const auto& c : cases) {
    HeapBalance balance;
    State state;
    // Declared last, so it is destroyed first and also frees what a refused read had already
    // stored.
    TableGuard g;
    EXPECT_EQ(ReadTable(c.xml, &g.table, state.get()), c.status) << c.name;
  }
}

TEST(TableReaders, CellCapAnswersOutOfMemory) {
  // 1024 rows of 64 empty cells: one more than the cap allows.
  std::string rows;
  std::string grid = "<a:tblGrid>";
  for (int i = 0; i < 64; ++i) grid += "<a:gridCol w=\"1\"/>";
  grid += "</a:tblGrid>";
  // 64 cells a row over 1024 rows make 65536 cells, and the cap is 65535.
  std::string row = "<a:tr>";
  for (int i = 0; i < 64; ++i) row += "<a:tc/>";
  row += "</a:tr>";
  for (int i = 0; i < 1024; ++i) rows += row;
  HeapBalance balance;
  State state;
  {
    TableGuard g;
    EXPECT_EQ(ReadTable("<a:tbl>" + grid + rows + "</a:tbl>", &g.table, state.get()),
              kFutNoMemoryStack);
    // The cells read before the limit stay in the table, and the row counts must agree with them:
    // their sum is exactly the cap, without the refused cell.
    int64_t cells = 0;
    for (int r = 0; r < g.table.rows.count; ++r)
      cells += OA12_LIST_AT(&g.table.rows, Oa12TableRow, r)->cellCount;
    EXPECT_EQ(cells, kOa12TableCellCap);
  }
  {
    // Exactly at the cap (the last row one cell short) reads.
    TableGuard g;
    // Cuts the last seven characters, the closing tag, and the seven before them, one empty cell,
    // then closes the row again. With 63 cells in the last row the total is 1023 * 64 + 63 =
    // 65535. The same state is used again here, so a read that hit the cap must leave it usable.
    const std::string shortRow = row.substr(0, row.size() - 7 - 7) + "</a:tr>";
    EXPECT_EQ(ReadTable("<a:tbl>" + grid + rows.substr(0, rows.size() - row.size()) + shortRow +
                            "</a:tbl>",
                        &g.table, state.get()),
              0);
  }
}

TEST(TableReaders, GrowthFailureLeavesTheListsWhole) {
  // Passes the parser, a function that describes a table as text and one that destroys it, along
  // with the three out-of-memory statuses.
  dmlreader::ExpectLossReported<Oa12Table, dmlreader::Reader>(
      Doc(kTable), "tbl", Oa12ParseTBL,
      [](const Oa12Table& t) {
        // Sums up the table as text. For a complete kTable the part after the flags is
        // 2/2/370840/2/1: two columns, two rows, the height, then the cells in each row.
        std::string d = std::to_string(t.flags) + "/" + std::to_string(t.grid.count) + "/" +
                        std::to_string(t.rows.count) + "/" + std::to_string(t.height);
        // Walks all the rows that the count claims, so after a failed growth the count must not
        // run ahead of the rows that are really there.
        for (int r = 0; r < t.rows.count; ++r)
          d += "/" + std::to_string(OA12_LIST_AT(&t.rows, Oa12TableRow, r)->cellCount);
        return d;
      },
      [](Oa12Table* t) { Oa12DestroyTable(t); }, 0,
      {kFutNoMemory, kFutNoMemoryStack, kFutNoMemoryList});
}

// Cells whose list styles, text and properties own blocks, read with every
// allocation failing in turn: a list-style level cut short (its tab stops or
// its gradient text fill allocated before any presence bit) is freed with
// the rest, and nothing is left on the heap.
TEST(TableReaders, CellBlocksAreFreedAfterEveryFailure) {
  const std::string gradient =
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill>";
  // One list style for each cell. The first covers tab stops alone, the second a gradient text
  // fill alone, and the third both in the default paragraph properties, followed by the last
  // level, lvl9pPr.
  const std::string lists[] = {
      "<a:lvl1pPr><a:tabLst><a:tab pos=\"914400\"/><a:tab pos=\"1828800\"/></a:tabLst>"
      "</a:lvl1pPr>",
      "<a:lvl2pPr><a:defRPr>" + gradient + "</a:defRPr></a:lvl2pPr>",
      "<a:defPPr><a:defRPr>" + gradient + "</a:defRPr><a:tabLst><a:tab pos=\"1\"/></a:tabLst>"
      "</a:defPPr><a:lvl9pPr marL=\"1\"/>",
  };
  // Builds three cells to match the three gridCol elements below. With fewer columns the last
  // cells would be skipped and their list styles would go untested. Each cell also has a gradient
  // in its run, in its bottom border and in its own fill.
  std::string row = "<a:tr>";
  for (const std::string& list : lists)
    row += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle>" + list + "</a:lstStyle><a:p><a:r>"
           "<a:rPr>" + gradient + "</a:rPr><a:t>x</a:t></a:r></a:p></a:txBody><a:tcPr>"
           "<a:lnB>" + gradient + "</a:lnB>" + gradient + "</a:tcPr></a:tc>";
  row += "</a:tr>";
  dmlreader::ExpectLossReported<Oa12Table, dmlreader::Reader>(
      Doc("<a:tbl><a:tblGrid><a:gridCol w=\"1\"/><a:gridCol w=\"1\"/><a:gridCol w=\"1\"/>"
          "</a:tblGrid>" + row + row + "</a:tbl>"),
      "tbl", Oa12ParseTBL,
      [](const Oa12Table& t) {
        // Describes a table by its row count and, for each cell, the list style's presence bits
        // and the format flags. This touches every cell the counts admit, including those of a row
        // that was cut short.
        std::string d = std::to_string(t.rows.count);
        for (int r = 0; r < t.rows.count; ++r) {
          // This row is the parsed one; the lambda captures nothing, so the XML string of the same
          // name outside plays no part.
          const Oa12TableRow* row = OA12_LIST_AT(&t.rows, Oa12TableRow, r);
          for (int c = 0; c < row->cellCount; ++c)
            d += "/" + std::to_string(row->cells[c].body.listStyle.present) + "." +
                 std::to_string(row->cells[c].format.flags);
        }
        return d;
      },
      [](Oa12Table* t) { Oa12DestroyTable(t); }, 0,
      {kFutNoMemory, kFutNoMemoryStack, kFutNoMemoryList});
}

// ---- The table-style part -------------------------------------------------------

constexpr const char* kStyleId = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";  // built-in 41

// Builds a part with two styles: "mine" at index 0 and the built-in id kStyleId at index 1. The
// argument is raw attribute text put into the root's start tag, so it needs its own leading space.
// The repeated fill and ln elements are there to show which one counts.
std::string StylePart(const std::string& def) {
  return std::string("<a:tblStyleLst xmlns:a=\"") + kNsA + "\"" + def + ">" +
         "<a:tblStyle styleId=\"mine\">"
         "<a:tblBg><a:fill><a:solidFill><a:srgbClr val=\"010203\"/></a:solidFill></a:fill>"
         "<a:fill><a:noFill/></a:fill></a:tblBg>"
         "<a:wholeTbl><a:tcTxStyle b=\"off\" i=\"on\"><a:srgbClr val=\"0000FF\"/></a:tcTxStyle>"
         "<a:tcStyle><a:tcBdr><a:left><a:ln w=\"12700\"/><a:ln w=\"25400\"/></a:left>"
         "<a:insideH><a:ln w=\"38100\"/></a:insideH></a:tcBdr>"
         "<a:fill><a:solidFill><a:srgbClr val=\"AABBCC\"/></a:solidFill></a:fill>"
         "</a:tcStyle></a:wholeTbl>"
         "<a:band2H/>"
         "</a:tblStyle>"
         "<a:tblStyle styleId=\"" + kStyleId + "\"><a:firstRow><a:tcTxStyle b=\"on\"/></a:firstRow>"
         "</a:tblStyle>"
         "</a:tblStyleLst>";
}

TEST(TableStyleReaders, PartStylesAndTheirParts) {
  HeapBalance balance;
  State state;
  ASSERT_EQ(ReadStyles(StylePart(" def=\"mine\""), state.get()), 0);
  ASSERT_EQ(state->tableStyles.count, 2);
  // The list's word holds the index of the default style. It is read as signed because -1 stands
  // for a def that matches no style.
  EXPECT_EQ(static_cast<int32_t>(state->tableStyles.word), 0);
  const Oa12TableStyle* s = OA12_LIST_AT(&state->tableStyles, Oa12TableStyle, 0);
  EXPECT_EQ(std::u16string(s->id), u"mine");
  EXPECT_EQ(s->background.kind, static_cast<uint32_t>(kOa12FillSolid)) << "the first fill wins";
  const Oa12CellStyle& w = s->parts[kOa12PartWholeTbl];
  EXPECT_EQ(w.hasContent, 1u);
  // "b" "off" sets nothing; only "on" counts.
  EXPECT_EQ(w.flags, static_cast<uint32_t>(kOa12CellItalic | kOa12CellTextColor | kOa12CellLeft |
                                            kOa12CellInsideH | kOa12CellFill));
  EXPECT_EQ(w.left.width, 20u) << "the first ln of a border wins";
  // 38100 / 635 = 60, the same conversion as for a cell's own borders. TableTakesItsStyle looks
  // for this 60 again in the table.
  EXPECT_EQ(w.insideH.width, 60u);
  // Colours are stored with red in the lowest byte, so the file's 0000FF, pure blue, becomes
  // 0xFF0000.
  EXPECT_EQ(w.textColor.value, 0xFF0000u);
  EXPECT_EQ(s->parts[kOa12PartBand2H].hasContent, 1u) << "an empty part still has content";
  EXPECT_EQ(s->parts[kOa12PartBand1H].hasContent, 0u);
}

// Covers how def picks the default style and which nestings are refused. A def must match a whole
// id: "mi" finds nothing and gives -1. The def of 48 characters matches no id either, yet gives 0,
// because it is ignored and the first style counts as if def were absent.
TEST(TableStyleReaders, DefaultIndexAndMalformedParts) {
  const struct {
    const char* name;
    std::string xml;
    uint16_t status;
    int32_t defaultIndex;
  } cases[] = {
      {"def names the second", StylePart(std::string(" def=\"") + kStyleId + "\""), 0, 1},
      {"def absent: the first", StylePart(""), 0, 0},
      {"def a prefix of an id", StylePart(" def=\"mi\""), 0, -1},
      {"def too long", StylePart(" def=\"" + std::string(48, 'x') + "\""), 0, 0},
      {"nested list",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA + "\"><a:tblStyleLst/></a:tblStyleLst>", 9,
       -1},
      {"nested style",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA +
           "\"><a:tblStyle><a:tblStyle/></a:tblStyle></a:tblStyleLst>",
       9, -1},
      {"nested part",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA +
           "\"><a:tblStyle><a:wholeTbl><a:band1H/></a:wholeTbl></a:tblStyle></a:tblStyleLst>",
       9, -1},
      {"nested tblBg",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA +
           "\"><a:tblStyle><a:tblBg><a:tblBg/></a:tblBg></a:tblStyle></a:tblStyleLst>",
       9, -1},
      {"nested border",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA +
           "\"><a:tblStyle><a:wholeTbl><a:tcStyle><a:tcBdr><a:left><a:top/></a:left>"
           "</a:tcBdr></a:tcStyle></a:wholeTbl></a:tblStyle></a:tblStyleLst>",
       9, -1},
      {"nested tcTxStyle",
       std::string("<a:tblStyleLst xmlns:a=\"") + kNsA +
           "\"><a:tblStyle><a:wholeTbl><a:tcTxStyle><a:tcTxStyle/></a:tcTxStyle></a:wholeTbl>"
           "</a:tblStyle></a:tblStyleLst>",
       9, -1},
  };
  for (const auto& c : cases) {
    HeapBalance balance;
    State state;
    EXPECT_EQ(ReadStyles(c.xml, state.get()), c.status) << c.name;
    // After a refused part the default index is not compared, so the -1 in those rows is only a
    // filler.
    if (c.status == 0) {
      EXPECT_EQ(static_cast<int32_t>(state->tableStyles.word), c.defaultIndex) << c.name;
    }
  }
}

TEST(TableStyleReaders, TableTakesItsStyle) {
  HeapBalance balance;
  State state;
  ASSERT_EQ(ReadStyles(StylePart(""), state.get()), 0);
  // The cases share one state and depend on their order. The third names a built-in id that the
  // part lacks, so the style is built and appended at index 2, which takes the list from 2 to 3.
  // The fourth must find that same entry, and the later ones, which match nothing, must leave the
  // length at 3.
  const struct {
    const char* name;
    std::string id;
    int32_t index;
    int32_t styles;  // list length afterwards
  } cases[] = {
      {"part style", "mine", 0, 2},
      {"built-in id defined by the part", kStyleId, 1, 2},
      {"undefined built-in id is built", "{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", 2, 3},
      {"and found again, not built twice", "{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", 2, 3},
      {"unknown id", "{00000000-0000-0000-0000-000000000000}", -1, 3},
      {"prefix of an id", "min", -1, 3},
      {"prefix of a built-in id", "{E8034E78-7F5D-4C2E-B375-FC64B27BC91", -1, 3},
      {"48 units is ignored", std::string(48, 'm'), -1, 3},
  };
  for (const auto& c : cases) {
    // The table goes after each case while the state lives on, so a style added by one case is
    // still in the list for the next.
    TableGuard g;
    ASSERT_EQ(ReadTable("<a:tbl><a:tblPr><a:tableStyleId>" + c.id + "</a:tableStyleId></a:tblPr>"
                        "</a:tbl>",
                        &g.table, state.get()),
              0)
        << c.name;
    EXPECT_EQ(g.table.styleIndex, c.index) << c.name;
    EXPECT_EQ(state->tableStyles.count, c.styles) << c.name;
    // The table must hold the contents of the style as well as its index: the background and the
    // width of 60 both come from "mine".
    if (c.index == 0) {
      EXPECT_EQ(g.table.style.background.kind, static_cast<uint32_t>(kOa12FillSolid)) << c.name;
      EXPECT_EQ(g.table.style.parts[kOa12PartWholeTbl].insideH.width, 60u) << c.name;
    }
    // The part defines only bold for the first row, so an exact match on that one flag rules out
    // the built-in style 41 under the same id.
    if (c.index == 1) {
      EXPECT_EQ(g.table.style.parts[kOa12PartFirstRow].flags,
                static_cast<uint32_t>(kOa12CellBold)) << "the part's own definition wins";
    }
  }
  // A table fill of its own is kept over the style's background.
  TableGuard g;
  // The fills come before the tableStyleId, so the style is found when the table already has a
  // fill. The result is the gradient and neither the solid background of "mine" nor the noFill; a
  // cell, by contrast, keeps the first of its fills.
  ASSERT_EQ(ReadTable("<a:tbl><a:tblPr><a:noFill/><a:gradFill/><a:tableStyleId>mine"
                      "</a:tableStyleId></a:tblPr></a:tbl>",
                      &g.table, state.get()),
            0);
  EXPECT_EQ(g.table.style.background.kind, static_cast<uint32_t>(kOa12FillGradient));
}

}  // namespace
