// zavdump over every corpus document with VML: it ends with 0 and without a
// sanitizer report or an unbalanced pair, and the VML shapes it draws equal
// the independent count of count_drawn.py: stand-alone drawing objects (ids
// serial | 0x100000) for workbooks and word-processing documents, graphic
// frames drawing their VML shape in mode 2 for presentations. Skips when the
// corpus is absent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/corpus_manifest.h"
#include "host_check.h"
#include "zavdump/zavdump_run.h"

namespace {

constexpr int kShards = 2;

std::string Corpus() { return std::string(ZAV_SHARED_DIR) + "/corpus"; }

// The documents of the manifest whose features name VML, unencrypted.
std::vector<std::string> VmlDocuments() {
  return zavtest::CorpusDocuments(Corpus(), "vml");
}

std::string Oracle(const std::string& doc) {
  const std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/vml/count_drawn.py '" +
                          Corpus() + "/" + doc + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class VmlCorpus : public ::testing::TestWithParam<int> {};

TEST_P(VmlCorpus, DrawsTheShapesTheOracleCounts) {
  struct stat st;
  if (stat((Corpus() + "/MANIFEST.tsv").c_str(), &st) != 0) GTEST_SKIP() << "no corpus at " << Corpus();
  const std::vector<std::string> docs = VmlDocuments();
  ASSERT_GT(docs.size(), 40u);
  const std::regex object("^#62 HostBeginObject code=0xA0150000 id=0x1[0-9A-F]{5} ");
  int compared = 0, shapes = 0;
  for (size_t i = static_cast<size_t>(GetParam()); i < docs.size(); i += kShards) {
    const std::string& doc = docs[i];
    const auto r = zavdumptest::RunZavdump({Corpus() + "/" + doc});
    EXPECT_EQ(r.exitCode, 0) << doc << "\n" << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << doc << "\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << doc << "\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("out of order"), std::string::npos) << doc << "\n" << r.err.substr(0, 2000);
    int objects = 0, frames = 0;
    for (const std::string& line : zavdumptest::Lines(r.out)) {
      objects += std::regex_search(line, object);
      frames += line.rfind("zavdump: graphic frame ", 0) == 0 && line.find("(mode 2)") != std::string::npos;
    }
    const std::string expected = Oracle(doc);
    if (expected == "unreadable") continue;  // not well-formed for expat: nothing to compare
    EXPECT_EQ("objects " + std::to_string(objects) + " frames " + std::to_string(frames), expected) << doc;
    ++compared;
    shapes += objects + frames;
  }
  std::printf("documents compared with the independent count: %d, VML shapes drawn: %d\n", compared, shapes);
  EXPECT_GT(compared, 15);
}

INSTANTIATE_TEST_SUITE_P(Shards, VmlCorpus, ::testing::Range(0, kShards));

// The lines of section from the first that begins with from, up to and
// including the first after it that begins with to ("" keeps the rest).
std::string From(const std::vector<std::string>& section, const std::string& from, const std::string& to) {
  std::string out;
  bool in = false;
  for (const std::string& line : section) {
    if (!in && line.rfind(from, 0) == 0) in = true;
    if (!in) continue;
    out += line + "\n";
    if (!to.empty() && line.rfind(to, 0) == 0) break;
  }
  return out;
}

// One document of each road as a golden trace.
TEST(VmlCorpusGolden, EachRoadAsATrace) {
  struct stat st;
  if (stat((Corpus() + "/MANIFEST.tsv").c_str(), &st) != 0) GTEST_SKIP() << "no corpus at " << Corpus();
  struct Case {
    const char* doc;
    const char* part;
    const char* from;
    const char* to;
  } cases[] = {
      {"openxml-sdk/624173b9-Comments.xlsx", "xl/drawings/vmlDrawing1.vml", "zavdump: VML part", ""},
      {"openxml-sdk/14b667c6-pict_pict.docx", "", "zavdump: VML block", ""},
      {"python-pptx/a448dc27-shp-access-ole-object.pptx", "ppt/slides/slide1.xml",
       "zavdump: graphic frame 2: VML", "#63 HostEndObject code=0x005C0010"},
  };
  std::string trace;
  for (const Case& c : cases) {
    const auto r = zavdumptest::RunZavdump({Corpus() + "/" + c.doc});
    ASSERT_EQ(r.exitCode, 0) << c.doc << r.err;
    // A word-processing part without DrawingML shapes has no part line.
    const std::string kept =
        From(*c.part ? zavdumptest::Section(r.out, c.part) : zavdumptest::Lines(r.out), c.from, c.to);
    EXPECT_FALSE(kept.empty()) << c.doc;
    trace += std::string("== ") + c.doc + "\n" + kept;
  }
  EXPECT_GOLDEN(trace, "tests/zavdump/golden/vml_roads.trace",
                "The three VML roads of zavdump, one corpus document each (see the file).");
}

}  // namespace
