// zavdump over real presentations: golden traces of the documents that
// show each reading (placeholder text through its styles, each master's
// theme, a dark layout's colour map, a group child on the page), and the
// placeholder paragraphs of the whole corpus against ph_oracle.py. Both
// skip when the corpus is absent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/run_process.h"
#include "host_check.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::Keep;
using zavdumptest::RunZavdump;
using zavdumptest::Section;

// Runs zavdump on real presentations in two ways. ZavdumpGolden takes a row of kGoldens, cuts the
// trace down to the row's parts and line prefixes, and compares the result with the golden file of
// the row's name. PlaceholderCorpus leaves the comparing to a Python script, started once for each
// shard number from 0 to kShards - 1, and reads the counts from its summary line. The script also
// gets kShards, so both sides divide the corpus alike.
constexpr int kShards = 4;

bool HaveCorpus() {
  // The word struct is needed, as stat is also the function called below. The manifest stands for
  // the whole corpus: if it is there but a document is not, the tests run and do not skip.
  struct stat st;
  return stat((std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv").c_str(), &st) == 0;
}

std::string Doc(const std::string& rel) { return std::string(ZAV_SHARED_DIR) + "/corpus/" + rel; }

struct GoldenCase {
  // Also the test's name suffix and the golden file's name, so it must be unique and hold letters,
  // digits and underscores only. The test body compares it with "master_themes" to add the font
  // declarations, so renaming that row would lose them.
  const char* name;
  const char* doc;
  std::vector<const char*> parts;        // sections of the trace kept, in order
  std::vector<std::string> keep;         // line prefixes kept ({} keeps all)
  const char* header;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case;
// otherwise it would print the struct's raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// In group_child the twips come from EMU divided by 635: 5454352 / 635 is 8589.53 and goes out as
// 8590, 4121696 / 635 is 6490.86 and goes out as 6491. The child's offset equals chOff, so it adds
// nothing.
const GoldenCase kGoldens[] = {
    {"placeholder_styles", "python-pptx/a9b1c1f5-ph-inherit-props.pptx", {"ppt/slides/slide1.xml"}, {},
     "Slide 1 of a9b1c1f5-ph-inherit-props: a title and a body placeholder with no properties\n"
     "of their own. The title takes the master's title style: 44 pt (880 twips), centred\n"
     "(12 a=3), +mj-lt (Calibri, font 0x10000; this theme's minor font is Calibri too), tx1\n"
     "black, no bullet. The body takes the master's body style: 32 pt (640 twips), its left\n"
     "margin (540 twips) and hanging indent, the bullet character in its own font (Arial)."},
    {"master_themes", "phppresentation/0d8b3182-Issue_00150.pptx",
     {"ppt/slideMasters/slideMaster1.xml", "ppt/slideMasters/slideMaster2.xml",
      "ppt/slideMasters/slideMaster3.xml"},
     {"zavdump:", "#48 HostDeclareFont", "#52 HostPutGraphicsAttribute code=275", "#103 HostSetTextColor",
      "#43 HostSelectFont"},
     "The three masters of Issue_00150, each read with its own theme (theme1 to theme3): each\n"
     "theme's fonts are declared when its master is first read (Verdana, then Calibri and\n"
     "Constantia, then Tw Cen MT), each master's text selects its own theme's fonts, and its\n"
     "scheme colours come from its own theme: master 3's accent1 rectangle (Rectangle 8) is\n"
     "brushed 94B6D2 (data 0000000094b6d2..., theme 3's accent1), not theme 1's F07F09."},
    {"dark_layout", "openxml-sdk/0c922ea8-Bug571679_Brownbag.pptx",
     {"ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml"},
     {"zavdump:", "#103 HostSetTextColor", "#3 HostPutChars"},
     "The master of Bug571679_Brownbag maps tx1 to dk1 and tx2 to dk2: its title goes out in\n"
     "0x555F77 and its body text in black (0x0). Its first layout overrides the map with\n"
     "tx1 = lt1, tx2 = lt2, bg1 = dk1: the same placeholder texts go out in the theme's lt2\n"
     "(0xC3DDEB) and lt1 (white, 0xFFFFFF) there."},
    {"group_child", "python-pptx/3227a1f0-shp-common-props.pptx", {"ppt/slides/slide1.xml"},
     {"zavdump:", "#62 HostBeginObject code=0x005C0010", "#51 HostPutGraphicsRecord code=7"},
     "Slide 1 of 3227a1f0-shp-common-props: the shape markers and preset records (left, top,\n"
     "right, bottom in twips). Shape 5, Oval 4, lies in Group 8 (off 5454352, 4121696; chOff\n"
     "5029200, 4343400; scale 1): its child offset (5029200, 4343400) goes out at the page\n"
     "position (8590, 6491) twips (8e210000 5b190000), 0x218E and 0x195B."},
};

class ZavdumpGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ZavdumpGolden, TraceShowsTheReading) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const GoldenCase& c = GetParam();
  const auto r = RunZavdump({Doc(c.doc)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string kept;
  for (const char* part : c.parts) {
    const std::vector<std::string> section = Section(r.out, part);
    // A part name that the trace does not have stops the test here, before an empty section could
    // pass into the golden text.
    ASSERT_FALSE(section.empty()) << part;
    if (c.keep.empty()) {
      for (const std::string& line : section) kept += line + "\n";
    } else {
      kept += Keep(section, c.keep);
    }
  }
  // The font declarations of every theme come before the first master.
  if (std::string(c.name) == "master_themes")
    kept = Keep(zavdumptest::Lines(r.out.substr(0, r.out.find("zavdump: slide master"))),
                {"#48 HostDeclareFont", "zavdump: drawings"}) + kept;
  EXPECT_GOLDEN(kept, std::string("tests/zavdump/golden/") + c.name + ".trace", c.header);
}

INSTANTIATE_TEST_SUITE_P(Documents, ZavdumpGolden, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.name); });

class PlaceholderCorpus : public ::testing::TestWithParam<int> {};

// Every placeholder paragraph of every plain presentation: alignment, size
// of its first run and bullet kind as sent equal what the Python reading of
// the inheritance chain gives.
TEST_P(PlaceholderCorpus, ParagraphsMatchTheInheritanceChain) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  // The script's error output is merged into its normal output, so a Python traceback is captured
  // along with the results.
  const std::string cmd = std::string(ZAV_PYTHON3) + " " + PH_ORACLE + " " + ZAVDUMP + " " + ZAV_SHARED_DIR +
                          "/corpus " + std::to_string(GetParam()) + " " + std::to_string(kShards) + " 2>&1";
  const zavtest::ScriptReport run = zavtest::RunScript(cmd, {"OK ", "SKIP "});
  // sscanf leaves alone what it cannot match, so without a summary line checked stays -1 and the
  // assertion below reports an unfinished script. A line cut after the first count leaves failed
  // at -1, which fails as well.
  int checked = -1, failed = -1, paragraphs = -1;
  std::sscanf(run.summary.c_str(), "SUMMARY checked=%d failed=%d paragraphs=%d", &checked, &failed,
              &paragraphs);
  const std::string& failures = run.failures;
  ASSERT_GE(checked, 0) << "the oracle did not finish:\n" << failures;
  EXPECT_EQ(failed, 0) << failures;
  // No failures among nothing checked would prove nothing, so each shard must have work of its
  // own; raising kShards too far for the corpus would fail here.
  EXPECT_GT(checked, 0);
  EXPECT_GT(paragraphs, 0);
  RecordProperty("paragraphs", paragraphs);
}

INSTANTIATE_TEST_SUITE_P(Shards, PlaceholderCorpus, ::testing::Range(0, kShards));

}  // namespace
