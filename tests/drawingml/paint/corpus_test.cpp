// The paint readers over the shared corpus: every theme part parses with
// status 0, its colour and font schemes read; every fill, outline and style
// reference in the slides, layouts, masters, drawings, charts and diagrams
// reads with status 0 and leaves nothing on the heap. One theme is checked
// by hand against its XML, with a golden trace of its font declarations.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/corpus_archive.h"
#include "common/corpus_manifest.h"
#include "host_check.h"
#include "paint_fixture.h"

namespace {

using painttest::HeapBalance;
using painttest::State;

// Four shard tests run the same loop over disjoint slices of the corpus packages. For each
// package, RunShard parses the theme parts into one State, makes the first theme current and then
// hands the drawing parts to WalkPart, so the theme pass has to come first. WalkPart keeps the tag
// stack itself and calls a paint reader only after pushing the tag which that reader handles.
// Counts gathers a shard's totals, and the floors checked at the end keep a run that found nothing
// from passing.
const std::string kShared = ZAV_SHARED_DIR;

struct Package {
  std::string path;
};

std::vector<Package> Packages() {
  std::vector<Package> out;
  for (std::string& path : zavtest::CorpusPaths(kShared + "/corpus")) out.push_back({std::move(path)});
  return out;
}

// Totals of one shard over its packages. A fill inside an outline is consumed by the line reader
// and so adds to lines, not to fills; refs adds fillRef and lnRef together; strict counts theme
// parts only.
struct Counts {
  int themes = 0, overrides = 0, strict = 0, fills = 0, lines = 0, refs = 0;
};

constexpr const char* kStrictMain = "http://purl.oclc.org/ooxml/drawingml/main";

// Takes ppt/theme/theme1.xml and also ppt/theme/themeOverride1.xml, because \w* covers the rest of
// the name; RunShard tells the two apart later.
const std::regex kThemePart(R"((^|/)theme/theme\w*\.xml$)");
// The last path segment may hold no slash, so ppt/slides/slide1.xml matches while
// ppt/slides/_rels/slide1.xml.rels does not.
const std::regex kDrawingPart(
    R"((^|/)(slides|slideLayouts|slideMasters|drawings|charts|diagrams)/[^/]*\.xml$)");

// Walks a part: every fill, outline and style reference of the DrawingML
// vocabulary goes to its reader, everything else is pushed and popped.
void WalkPart(UTXMLREADER* reader, Oa12State* state, const std::string& where, Counts* counts) {
  // A part abandoned after a failure can leave entries on the state's stack, which would upset the
  // pops and the final check of the next part.
  O12TagStackReset(&state->tagStack);
  for (;;) {
    O12TagRecord tag{};
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s == kFutXmlEnd) break;
    // A fatal assertion returns from WalkPart only, so RunShard still goes on to the next part.
    ASSERT_TRUE(s == 0 || s == kFutXmlTag) << where << ": " << s;
    if (tag.flags & kO12TagEnd) {
      ASSERT_EQ(FutStatusWord(O12TagStackPop(&tag, &state->tagStack)), 0) << where;
      continue;
    }
    // The start tag must be on the stack before a reader is called, since the reader consumes the
    // element through its end tag and pops this entry. For other elements the end-tag branch above
    // does the pop.
    ASSERT_EQ(FutStatusWord(O12TagStackPush(&tag, &state->tagStack)), 0);
    const bool main = tag.group == kOa12GroupMain;
    const bool pic = tag.group == kOa12GroupPicture;
    Oa12Fill fill{};
    Oa12Line line{};
    // 0xFFFF means that no reader was called, which keeps that case apart from status 0.
    uint16_t r = 0xFFFF;
    if (main && tag.id == kOa12TagSolidFill) r = Oa12ParseSOLIDFILL(reader, &fill, state);
    else if (main && tag.id == kOa12TagGradFill) r = Oa12ParseGRADFILL(reader, &fill, state);
    else if (main && tag.id == kOa12TagPattFill) r = Oa12ParsePATTFILL(reader, &fill, state);
    else if ((main || pic) && tag.id == kOa12TagBlipFill) r = Oa12ParseBLIPFILL(reader, &fill, state);
    else if (main && tag.id == kOa12TagFillRef) r = Oa12ParseFILLREF(reader, &fill, state);
    if (r != 0xFFFF) {
      EXPECT_EQ(r, 0) << where;
      (tag.id == kOa12TagFillRef ? counts->refs : counts->fills) += 1;
      Oa12DestroyFill(&fill);
      // After a failure the position inside the element is uncertain, so the rest of the part is
      // given up instead of yielding follow-on errors.
      if (r) return;
      continue;
    }
    if (main && (tag.id == kOa12TagLn || tag.id == kOa12TagLnL || tag.id == kOa12TagLnR ||
                 tag.id == kOa12TagLnT || tag.id == kOa12TagLnB))
      r = Oa12ParseLine(reader, &line, state);
    else if (main && tag.id == kOa12TagLnRef) r = Oa12ParseLNREF(reader, &line, state);
    if (r != 0xFFFF) {
      EXPECT_EQ(r, 0) << where;
      (tag.id == kOa12TagLnRef ? counts->refs : counts->lines) += 1;
      Oa12DestroyLine(&line);
      if (r) return;
    }
  }
  EXPECT_EQ(state->tagStack.top, -1) << where;
}

// Takes every shards-th package starting at shard: shard 1 of 4 gets indexes 1, 5, 9 and so on. A
// shards value of 0 would never leave the loop.
void RunShard(int shard, int shards) {
  if (!std::ifstream(kShared + "/corpus/MANIFEST.tsv")) GTEST_SKIP() << "no shared corpus";
  const std::vector<Package> packages = Packages();
  Counts counts;
  for (size_t i = shard; i < packages.size(); i += shards) {
    zavtest::Archive archive(packages[i].path);
    if (!archive.ok()) continue;  // not a ZIP package
    // Declared before State so that it is destroyed after it, when the state's own blocks are
    // already gone.
    HeapBalance balance;
    State state;
    const std::vector<std::string> names = archive.Names();
    for (const std::string& name : names) {
      if (!std::regex_search(name, kThemePart)) continue;
      std::string bytes;
      ASSERT_TRUE(archive.Read(name, &bytes)) << packages[i].path << " " << name;
      // Strict-conformance parts use namespaces that the DrawingML tag maps
      // do not register: nothing of them is DrawingML to the readers.
      if (bytes.find(kStrictMain) != std::string::npos) {
        ++counts.strict;
        continue;
      }
      painttest::Reader reader(bytes);
      ASSERT_TRUE(reader.ok());
      O12TagStackReset(&state->tagStack);
      if (name.find("themeOverride") != std::string::npos) {
        EXPECT_EQ(Oa12ParseThemeOverride(reader.get(), u"override", state.get()), 0)
            << packages[i].path << " " << name;
        ASSERT_GT(state->themeOverrides.count, 0);
        ++counts.overrides;
        continue;
      }
      EXPECT_EQ(Oa12ParseTheme(reader.get(), u"theme", state.get()), 0)
          << packages[i].path << " " << name;
      ASSERT_GT(state->themes.count, 0);
      // The theme just parsed is the last in the list: with three themes read, it is at index 2.
      const Oa12Theme& t =
          *OA12_LIST_AT(&state->themes, Oa12Theme, state->themes.count - 1);
      EXPECT_TRUE(t.flags & kOa12ThemeColorScheme) << packages[i].path << " " << name;
      EXPECT_TRUE(t.flags & kOa12ThemeFontScheme) << packages[i].path << " " << name;
      EXPECT_NE(t.majorFont.latin, 0u) << packages[i].path << " " << name;
      EXPECT_NE(t.minorFont.latin, 0u) << packages[i].path << " " << name;
      // The derived slots and the dark/light pairs are set.
      EXPECT_EQ(t.colors[kOa12SchemeTx1].value, t.colors[kOa12SchemeDk1].value);
      EXPECT_EQ(t.colors[kOa12SchemeBg1].value, t.colors[kOa12SchemeLt1].value);
      ++counts.themes;
    }
    // The first theme serves all drawing parts of the package, whichever theme their master names.
    // That is enough here, as WalkPart checks statuses and not the resulting colours.
    if (state->themes.count > 0) Oa12SetCurrentTheme(0, state.get());
    Oa12SetCurrentThemeOverride(-1, state.get());
    for (const std::string& name : names) {
      if (!std::regex_search(name, kDrawingPart)) continue;
      std::string bytes;
      ASSERT_TRUE(archive.Read(name, &bytes)) << packages[i].path << " " << name;
      painttest::Reader reader(bytes);
      ASSERT_TRUE(reader.ok());
      WalkPart(reader.get(), state.get(), packages[i].path + " " + name, &counts);
    }
  }
  ::testing::Test::RecordProperty("themes", counts.themes);
  ::testing::Test::RecordProperty("fills", counts.fills);
  ::testing::Test::RecordProperty("lines", counts.lines);
  ::testing::Test::RecordProperty("refs", counts.refs);
  std::printf("shard %d: %d themes, %d overrides (%d strict parts passed over), %d fills, "
              "%d lines, %d style references\n",
              shard, counts.themes, counts.overrides, counts.strict, counts.fills, counts.lines, counts.refs);
  // Each shard has to reach these floors alone, so a smaller corpus or another number of shards
  // may call for new values.
  EXPECT_GT(counts.themes, 50);
  EXPECT_GT(counts.fills, 100);
  EXPECT_GT(counts.lines, 50);
}

// The second argument must be the same in all four tests and equal their number; otherwise
// packages are left out or read twice.
TEST(PaintCorpus, Shard0) { RunShard(0, 4); }
TEST(PaintCorpus, Shard1) { RunShard(1, 4); }
TEST(PaintCorpus, Shard2) { RunShard(2, 4); }
TEST(PaintCorpus, Shard3) { RunShard(3, 4); }

// python-pptx's tbl-cell.pptx theme, checked by hand against its XML: the
// Office colour scheme, Calibri for both fonts, three line styles.
TEST(PaintCorpus, OfficeThemeCheckedByHand) {
  const std::string path = kShared + "/corpus/python-pptx/02df45aa-tbl-cell.pptx";
  if (!std::ifstream(path)) GTEST_SKIP() << "no shared corpus";
  HeapBalance balance;
  State state;
  zavtest::Archive archive(path);
  ASSERT_TRUE(archive.ok());
  std::string bytes;
  ASSERT_TRUE(archive.Read("ppt/theme/theme1.xml", &bytes));
  painttest::Reader reader(bytes);
  O12TagStackReset(&state->tagStack);
  ASSERT_EQ(Oa12ParseTheme(reader.get(), u"ppt/theme/theme1.xml", state.get()), 0);
  const Oa12Theme& t = *OA12_LIST_AT(&state->themes, Oa12Theme, 0);
  EXPECT_EQ(t.flags, 7u);
  // Indexed by scheme slot, with blue in the high byte and red in the low one: accent1 is 0xBD814F
  // here and 4F81BD in RGB order.
  const uint32_t kExpected[kOa12SchemeCount] = {
      0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7,  // accent1..6
      0xFFFFFF, 0xE1ECEE,                                          // bg1 = lt1, bg2 = lt2
      0x000000, 0x7D491F,                                          // dk1 (windowText), dk2
      0x800080, 0xFF0000,                                          // folHlink, hlink
      0xFFFFFF, 0xE1ECEE, 0x000000,                                // lt1, lt2, phClr (unset)
      0x000000, 0x7D491F};                                         // tx1 = dk1, tx2 = dk2
  for (int i = 0; i < kOa12SchemeCount; ++i) {
    uint32_t c = 0;
    ASSERT_EQ(Oa12GetThemeColor(i, &c, state.get()), 0);
    EXPECT_EQ(c, kExpected[i]) << "scheme index " << i;
  }
  // Equal values are expected because both latin faces name the same font, which is declared once.
  EXPECT_EQ(t.majorFont.latin, t.minorFont.latin);
  EXPECT_EQ(t.majorFont.eastAsian, 0u);
  EXPECT_EQ(t.majorFont.complexScript, 0u);
  EXPECT_NE(t.majorFont.script, 0u);
  EXPECT_EQ(t.fillStyles.count, 3);
  EXPECT_EQ(t.lineStyles.count, 3);
  EXPECT_EQ(t.bgFillStyles.count, 3);
  EXPECT_GOLDEN(state.host.Trace(), "tests/drawingml/paint/golden/office_theme_fonts.trace",
                "The fonts that the Office theme of python-pptx's tbl-cell.pptx declares:\n"
                "Calibri (latin of both the major and the minor font) and the Japanese\n"
                "script font, once each; empty ea/cs faces and the other scripts are not.");
}

}  // namespace
