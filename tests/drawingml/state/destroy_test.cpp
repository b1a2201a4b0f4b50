// The destroy operations: every block a record owns is freed once, the
// record is zeroed (never freed), and partly filled or empty records are
// accepted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/dml_fixture.h"
#include "drawingml/shared/list_grow.h"
#include "oa12.h"
#include "oa12chart.h"

namespace {

using dmltest::Grow;
using dmltest::HeapBalance;

// Compares raw bytes, so padding counts as well as fields: a record passes only if no byte of it
// is left set. A size of zero gives true.
bool AllZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Two kinds of input that own nothing: zeroed records and null pointers. The heap's test count is
// read before the first destroy and must be unchanged after the last one.
TEST(DmlDestroy, EmptyRecordsFreeNothingAndStayZero) {
  HeapBalance balance;
  const uint64_t allocations = HeapTestCount();
  Oa12Shape shape{};
  Oa12DestroyShape(&shape);
  EXPECT_TRUE(AllZero(&shape, sizeof shape));
  Oa12List list{};
  // One list goes through five destroyers in a row, so each must leave it in a state that the next
  // still takes as empty. The bytes are checked once, after the last.
  Oa12DestroyShapeList(&list);
  Oa12DestroyGroupList(&list);
  Oa12DestroyFillList(&list);
  Oa12DestroyArray(&list);
  Oa12DestroyList(&list);
  EXPECT_TRUE(AllZero(&list, sizeof list));
  Oa12TextBody body{};
  Oa12DestroyTextBody(&body);
  EXPECT_TRUE(AllZero(&body, sizeof body));
  Oa12Table table{};
  Oa12DestroyTable(&table);
  EXPECT_TRUE(AllZero(&table, sizeof table));
  Oa12Theme theme{};
  Oa12DestroyTheme(&theme);
  EXPECT_TRUE(AllZero(&theme, sizeof theme));
  // Null pointers leave no record to look at, so the check here is that the calls return and the
  // heap count below has not moved.
  Oa12DestroyShape(nullptr);
  Oa12DestroyShapeList(nullptr);
  Oa12DestroyTextBody(nullptr);
  Oa12DestroyFill(nullptr);
  EXPECT_EQ(HeapTestCount(), allocations);
}

// The heap accounting opens before the shape is filled, so the scope of the balance takes in both
// the allocations and the frees. The byte check then covers the whole record, including fields
// that never held a pointer.
TEST(DmlDestroy, AShapeFreesEverythingItOwnsAndIsZeroed) {
  HeapBalance balance;
  Oa12Shape shape{};
  dmltest::MakeFullShape(&shape);
  Oa12DestroyShape(&shape);
  EXPECT_TRUE(AllZero(&shape, sizeof shape));
}

// Every place a shape can hold a block, each alone in an otherwise empty
// record: the shape's destroy, a shape list's destroy and (for the text
// body's places) the body's destroy free it, whichever field or level it is
// in; the destroys test groups of fields for blocks before they walk them.
TEST(DmlDestroy, EachBlockAShapeCanOwnIsFreedAlone) {
  using Place = std::function<void(Oa12Shape*)>;
  // inBody marks the places that lie under textBody. Those cases get a third round, in which the
  // text body is destroyed without its shape.
  struct Case { std::string name; Place place; bool inBody; };
  // The table holds 17 places, 9 outside the text body and 8 inside it. The loop below adds three
  // for each of ten list style levels, which makes 47 cases, 38 of them in the body.
  std::vector<Case> cases = {
      {"fill", [](Oa12Shape* s) { dmltest::MakeGradientFill(&s->fill); }, false},
      {"line fill", [](Oa12Shape* s) { dmltest::MakePatternFill(&s->line.fill); }, false},
      {"hyperlink", [](Oa12Shape* s) { dmltest::SetHyperlink(&s->hyperlink, u"#a", kOa12LinkInternal); }, false},
      {"picture fill", [](Oa12Shape* s) { dmltest::MakePictureFill(&s->pictureFill); }, false},
      {"adjusts", [](Oa12Shape* s) { Grow<Oa12Adjust>(&s->adjusts, 2); }, false},
      {"paths", [](Oa12Shape* s) {
         Grow<Oa12Path>(&s->paths, 2);
         // The nested lists hang off the second path (index 1), so a destroy that looked only into
         // the first path would leak the commands and the points.
         Grow<Oa12PathCommand>(&OA12_LIST_AT(&s->paths, Oa12Path, 1)->commands, 3);
         Oa12AddPoint(&OA12_LIST_AT(&s->paths, Oa12Path, 1)->points);
       }, false},
      {"media", [](Oa12Shape* s) { s->media.block = dmltest::HeapBytes(12); }, false},
      {"description", [](Oa12Shape* s) { dmltest::SetString(&s->description, u"d"); }, false},
      {"name", [](Oa12Shape* s) { dmltest::SetString(&s->name, u"n"); }, false},
      {"paragraph tabs", [](Oa12Shape* s) {
         Grow<Oa12TabStop>(&Grow<Oa12Para>(&s->textBody.paras, 2)->props.format.tabs);
       }, true},
      {"paragraph default fill", [](Oa12Shape* s) {
         dmltest::MakePictureFill(&Grow<Oa12Para>(&s->textBody.paras)->props.defaults.fill);
       }, true},
      {"paragraph default link", [](Oa12Shape* s) {
         dmltest::SetHyperlink(&Grow<Oa12Para>(&s->textBody.paras)->props.defaults.hyperlink, u"#b", 0);
       }, true},
      {"paragraph end fill", [](Oa12Shape* s) {
         dmltest::MakePatternFill(&Grow<Oa12Para>(&s->textBody.paras)->endProps.fill);
       }, true},
      {"paragraph end link", [](Oa12Shape* s) {
         dmltest::SetHyperlink(&Grow<Oa12Para>(&s->textBody.paras)->endProps.hyperlink, u"#c", 0);
       }, true},
      {"run fill", [](Oa12Shape* s) {
         Oa12Para* para = Grow<Oa12Para>(&s->textBody.paras);
         dmltest::MakeGradientFill(&Grow<Oa12Run>(&para->runs, 3)->props.fill);
       }, true},
      {"run link", [](Oa12Shape* s) {
         Oa12Para* para = Grow<Oa12Para>(&s->textBody.paras);
         dmltest::SetHyperlink(&Grow<Oa12Run>(&para->runs)->props.hyperlink, u"#d", 0);
       }, true},
      {"run text", [](Oa12Shape* s) {
         Oa12Para* para = Grow<Oa12Para>(&s->textBody.paras, 2);
         // A run's text is itself a list of char16_t units, so it is a block two levels down:
         // paragraph, run, text.
         Grow<char16_t>(&Grow<Oa12Run>(&para->runs)->text, 4);
       }, true},
  };
  for (int i = 0; i < 10; ++i) {
    const std::string level = "level " + std::to_string(i);
    // The lambdas run in the loop further down, after this one has ended, so i is captured by
    // value; a reference to it would dangle by then.
    cases.push_back({level + " tabs", [i](Oa12Shape* s) {
                       Grow<Oa12TabStop>(&s->textBody.listStyle.levels[i].format.tabs, 2);
                     }, true});
    cases.push_back({level + " fill", [i](Oa12Shape* s) {
                       dmltest::MakePictureFill(&s->textBody.listStyle.levels[i].defaults.fill);
                     }, true});
    cases.push_back({level + " link", [i](Oa12Shape* s) {
                       dmltest::SetHyperlink(&s->textBody.listStyle.levels[i].defaults.hyperlink, u"#e", 0);
                     }, true});
  }
  // Each round calls place on a fresh record, because the destroy of the round before has already
  // released that round's blocks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened inside the loop so that the heap is accounted for case by case, and a block left over
    // is reported under the name traced above.
    HeapBalance balance;
    Oa12Shape shape{};
    c.place(&shape);
    Oa12DestroyShape(&shape);
    EXPECT_TRUE(AllZero(&shape, sizeof shape));

    Oa12List list{};
    Oa12Shape entry{};
    c.place(&entry);
    // The entry is not destroyed after it is added: the list's destroy is what has to release its
    // block. Destroying both would risk freeing the same block twice.
    ASSERT_EQ(Oa12AddShape(&list, &entry), 0);
    Oa12DestroyShapeList(&list);
    EXPECT_EQ(list.block, nullptr);

    // Places outside the text body stop here, because destroying only the body would leave their
    // block allocated and upset the balance.
    if (!c.inBody) continue;
    Oa12Shape holder{};
    c.place(&holder);
    Oa12DestroyTextBody(&holder.textBody);
    EXPECT_EQ(holder.textBody.paras.block, nullptr);
    // All ten levels are checked whichever place was filled, so the nine levels that were never
    // touched must come out without blocks too.
    for (const Oa12ParaProps& level : holder.textBody.listStyle.levels) {
      EXPECT_EQ(level.format.tabs.block, nullptr);
      EXPECT_EQ(level.defaults.fill.block, nullptr);
      EXPECT_EQ(level.defaults.hyperlink.block, nullptr);
    }
  }
}

// Each graphic kind with its record: the kind's destroyer, then the record.
TEST(DmlDestroy, GraphicDataRecordsAreFreedByKind) {
  // The size is that of the record behind graphicData, which the test allocates by hand below. The
  // last row pairs a record with a kind that is none of the four graphic kinds; the record must be
  // freed all the same.
  struct Case { const char* name; uint32_t kind; size_t size; };
  const Case cases[] = {
      {"legacy drawing", kOa12KindLegacy, sizeof(Oa12LegacyDrawingRef)},
      {"chart", kOa12KindChart, sizeof(Oa12Chart)},
      {"diagram", kOa12KindDiagram, sizeof(Oa12Diagram)},
      {"table", kOa12KindTable, sizeof(Oa12Table)},
      {"record on a preset shape", 143, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    Oa12Shape shape{};
    shape.kind = c.kind;
    shape.graphicData = dmltest::HeapBytes(c.size);
    // Only the table gets blocks nested in its record: grid, default tabs, two style fills, and 2
    // rows of 3 cells. Each cell has a text body and two fills, so the walk has to release 6
    // bodies and 12 cell fills before the rows and the record.
    if (c.kind == kOa12KindTable) {
      auto* table = static_cast<Oa12Table*>(shape.graphicData);
      table->styleIndex = -1;
      Grow<uint32_t>(&table->grid, 3);
      Grow<Oa12TabStop>(&table->defaults.format.tabs, 2);
      dmltest::MakeGradientFill(&table->style.background);
      dmltest::MakePatternFill(&table->style.parts[kOa12PartBand1H].left.fill);
      for (int r = 0; r < 2; ++r) {
        Oa12TableRow* row = Grow<Oa12TableRow>(&table->rows);
        // The cells are a plain heap array and not a list, so cellCount is the only record of its
        // length and must match the 3 cells allocated on the next line.
        row->cellCount = 3;
        row->cells = static_cast<Oa12TableCell*>(dmltest::HeapBytes(3 * sizeof(Oa12TableCell)));
        for (int k = 0; k < 3; ++k) {
          dmltest::MakeTextBody(&row->cells[k].body);
          dmltest::MakePictureFill(&row->cells[k].format.fill);
          dmltest::MakeGradientFill(&row->cells[k].format.insideH.fill);
        }
      }
    }
    Oa12DestroyShape(&shape);
    EXPECT_TRUE(AllZero(&shape, sizeof shape));
  }
}

// A fill's destroy is not a plain zeroing of the record: kind, flags and block are reset, while
// the colour's value and flags must survive. Code that reuses a destroyed fill therefore still
// finds the old colour in it.
TEST(DmlDestroy, FillsFreeTheirKindBlocksAndKeepTheirColour) {
  HeapBalance balance;
  // The captureless lambda converts to the array's plain function pointer type, so the three
  // makers can share one loop.
  void (*makers[])(Oa12Fill*) = {dmltest::MakePictureFill,
                                 [](Oa12Fill* f) { dmltest::MakeGradientFill(f); },
                                 dmltest::MakePatternFill};
  for (auto make : makers) {
    Oa12Fill fill{};
    make(&fill);
    // The bits are added with |= so that whatever flags the maker set stay in place until the
    // destroy has to clear them all.
    fill.flags |= kOa12FillHasColor | kOa12FillRotWithShape;
    fill.color.value = 0x123456;
    fill.color.flags = kOa12ColorTint;
    Oa12DestroyFill(&fill);
    EXPECT_EQ(fill.kind, 0u);
    EXPECT_EQ(fill.flags, 0u);
    EXPECT_EQ(fill.block, nullptr);
    EXPECT_EQ(fill.color.value, 0x123456u);
    EXPECT_EQ(fill.color.flags, static_cast<uint32_t>(kOa12ColorTint));
  }
  // A line: its fill, dash and presence bits; the width stays.
  Oa12Line line{};
  line.dash = 7;
  line.present = kOa12LineDash | kOa12LineFill | kOa12LineWidth;
  line.width = 20;
  dmltest::MakeGradientFill(&line.fill);
  Oa12DestroyLine(&line);
  EXPECT_EQ(line.dash, 0u);
  EXPECT_EQ(line.present, 0u);
  EXPECT_EQ(line.width, 20u);
  EXPECT_EQ(line.fill.block, nullptr);
}

// These records are checked field by field and not as zero bytes, since a destroy may keep plain
// words: the paragraph's level is still 3 at the end, while its presence words and hasContent are
// 0.
TEST(DmlDestroy, TextBodiesListStylesAndParaProps) {
  HeapBalance balance;
  Oa12TextBody body{};
  dmltest::MakeTextBody(&body);
  body.anchor = 2;
  Oa12DestroyTextBody(&body);
  EXPECT_EQ(body.flags, 0u);
  EXPECT_EQ(body.paras.count, 0);
  EXPECT_EQ(body.paras.block, nullptr);
  EXPECT_EQ(body.listStyle.present, 0u);
  EXPECT_EQ(body.listStyle.levels[1].format.tabs.block, nullptr);

  Oa12ParaProps props{};
  props.level = 3;
  props.hasContent = 1;
  props.format.present = kOa12ParaTabs | kOa12ParaAlign;
  Grow<Oa12TabStop>(&props.format.tabs, 4);
  dmltest::MakeCharProps(&props.defaults);
  Oa12DestroyParaProps(&props);
  EXPECT_EQ(props.hasContent, 0u);
  EXPECT_EQ(props.format.present, 0u);
  EXPECT_EQ(props.defaults.present, 0u);
  EXPECT_EQ(props.format.tabs.block, nullptr);
  EXPECT_EQ(props.defaults.hyperlink.target, nullptr);
  EXPECT_EQ(props.level, 3u);
}

// Levels whose fills, links and tab lists hold no block but carry other
// words (a kind, flags, a colour, a mode, counts): destroying the style list
// leaves each field exactly as the field's own destroyer leaves it, and each
// level as Oa12DestroyParaProps leaves it; levels that own blocks free them.
TEST(DmlDestroy, LevelsWithoutBlocksAreClearedAsTheirFieldDestroyersClearThem) {
  HeapBalance balance;
  Oa12ListStyle style{};
  style.present = 1;
  for (int i = 0; i < 10; ++i) {
    Oa12ParaProps& level = style.levels[i];
    level.level = static_cast<uint32_t>(i);
    level.hasContent = 1;
    level.format.present = kOa12ParaAlign | kOa12ParaTabs;
    // A count without a block: level 4, for one, claims 7 tabs while its block is null. The
    // destroy must not walk the items on the strength of the count alone.
    level.format.tabs.count = 3 + i;
    level.format.tabs.word = 9;
    level.defaults.present = kOa12CharFill | kOa12CharSize;
    level.defaults.size = 240;
    level.defaults.fill.kind = kOa12FillSolid;
    level.defaults.fill.flags = kOa12FillHasColor;
    level.defaults.fill.color.value = 0x102030u + i;
    level.defaults.hyperlink.mode = kOa12LinkExternal;
    level.defaults.hyperlink.length = 4;
  }
  // Two levels own blocks: a tab array, a fill and a link.
  Grow<Oa12TabStop>(&style.levels[2].format.tabs, 2);
  dmltest::MakeCharProps(&style.levels[7].defaults);

  Oa12ListStyle expected;
  // Copied with memcpy and not by assignment because the levels are compared with memcmp later:
  // assignment need not carry over padding bytes, and a difference there would fail the test.
  std::memcpy(&expected, &style, sizeof style);
  for (int i = 0; i < 10; ++i) {
    // The byte copy shares its block pointers with style, so destroying these two levels in both
    // records would free the same blocks twice.
    if (i == 2 || i == 7) continue;  // their blocks are freed by the style's destroy below
    Oa12ParaProps& level = expected.levels[i];
    Oa12DestroyArray(&level.format.tabs);
    Oa12DestroyFill(&level.defaults.fill);
    Oa12DestroyHyperlink(&level.defaults.hyperlink);
    // These three words belong to the level itself and to no field destroyer called above, so the
    // expected copy clears them by hand.
    level.format.present = level.defaults.present = level.hasContent = 0;
  }
  Oa12DestroyStyleList(&style);
  EXPECT_EQ(style.present, 0u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const Oa12ParaProps& got = style.levels[i];
    EXPECT_EQ(got.format.tabs.block, nullptr);
    EXPECT_EQ(got.defaults.fill.block, nullptr);
    EXPECT_EQ(got.defaults.hyperlink.block, nullptr);
    // The expected copies of levels 2 and 7 were never cleared, so for these two only the null
    // block pointers can be checked.
    if (i == 2 || i == 7) continue;
    EXPECT_EQ(std::memcmp(&got, &expected.levels[i], sizeof got), 0);
    EXPECT_EQ(got.format.tabs.word, 9u);  // an array's destroyer keeps the second word
    EXPECT_EQ(got.defaults.fill.color.value, 0x102030u + i);
    // The size stays at 240 although the presence bits that announced it are cleared: a reader
    // must go by present and not by the value.
    EXPECT_EQ(got.defaults.size, 240u);
  }

  // A paragraph's own properties, through Oa12DestroyParaProps.
  Oa12ParaProps props;
  // Starts from level 0 as already cleared, which still carries the tab word 9, the colour
  // 0x102030 and size 240. The lines below set some words again, still without any block.
  std::memcpy(&props, &expected.levels[0], sizeof props);
  props.format.tabs.count = 5;
  props.defaults.fill.kind = kOa12FillPattern;
  props.defaults.hyperlink.mode = kOa12LinkInternal;
  props.defaults.hyperlink.length = 8;
  Oa12ParaProps want;
  std::memcpy(&want, &props, sizeof props);
  Oa12DestroyArray(&want.format.tabs);
  Oa12DestroyFill(&want.defaults.fill);
  Oa12DestroyHyperlink(&want.defaults.hyperlink);
  want.format.present = want.defaults.present = want.hasContent = 0;
  Oa12DestroyParaProps(&props);
  EXPECT_EQ(std::memcmp(&props, &want, sizeof props), 0);
}

TEST(DmlDestroy, ThemesAndTableStyles) {
  HeapBalance balance;
  Oa12Theme theme{};
  theme.flags = 7;
  theme.name[0] = u'T';
  dmltest::MakePictureFill(Grow<Oa12Fill>(&theme.fillStyles));
  dmltest::MakeGradientFill(Grow<Oa12Fill>(&theme.bgFillStyles));
  // Two lines are grown but only one gets a fill, so the theme's destroy meets an empty line
  // beside one that owns a block.
  dmltest::MakePatternFill(&Grow<Oa12Line>(&theme.lineStyles, 2)->fill);
  Oa12DestroyTheme(&theme);
  EXPECT_EQ(theme.flags, 0u);
  EXPECT_EQ(theme.fillStyles.count, 0);
  EXPECT_EQ(theme.lineStyles.count, 0);
  EXPECT_EQ(theme.bgFillStyles.count, 0);
  // The theme's name outlives its destroy, whereas the table style below must lose its id.
  EXPECT_EQ(theme.name[0], u'T');

  Oa12TableStyle style{};
  style.id[0] = u'{';
  dmltest::MakeGradientFill(&style.background);
  // Each part owns two blocks, its own fill and that of its bottom line, so both the cell level
  // and the border level of the walk are exercised in all parts.
  for (Oa12CellStyle& part : style.parts) {
    part.hasContent = 1;
    part.flags = kOa12CellFill | kOa12CellBottom;
    dmltest::MakePatternFill(&part.fill);
    dmltest::MakePictureFill(&part.bottom.fill);
  }
  Oa12DestroyTableStyle(&style);
  EXPECT_EQ(style.id[0], 0);
  for (const Oa12CellStyle& part : style.parts) {
    EXPECT_EQ(part.hasContent, 0u);
    EXPECT_EQ(part.flags, 0u);
  }
}

TEST(DmlDestroy, ArrayKeepsTheSecondWordListClearsIt) {
  HeapBalance balance;
  Oa12List a{};
  Grow<uint32_t>(&a, 3);
  a.word = 77;
  Oa12List b = a;
  // The copy took over a's word 77 but also a's pointers. They are dropped before b grows, or the
  // two destroys would free one block twice.
  b.block = b.items = nullptr;
  Grow<uint32_t>(&b, 2);
  Oa12DestroyArray(&a);
  Oa12DestroyList(&b);
  // Both lists held 77 before their destroy, so the different results come from the destroyers
  // alone: callers that need the second word afterwards must use Oa12DestroyArray.
  EXPECT_EQ(a.word, 77u);
  EXPECT_EQ(b.word, 0u);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(b.items, nullptr);
}

}  // namespace
