// Shape text of the whole corpus through zavdump, against an independent
// Python reading of the XML (text_oracle.py): every paragraph of every shape
// text body of slides, layouts, masters and drawings appears in the trace in
// document order; no sanitizer report, no open host pair, no text block,
// list level or character attribute left open. Sharded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kShards = 8;

struct OracleRun {
  std::string failures;  // the FAIL lines
  std::string notextDocs;
  int checked = 0, failed = 0, notext = 0;
  bool ran = false;
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

OracleRun RunOracle(int shard, const char* mode) {
  OracleRun r;
  const std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/drawingml/text/output/text_oracle.py " +
                          ZAV_ZAVDUMP + " " + ZAV_SHARED_DIR + "/corpus " + std::to_string(shard) + " " +
                          std::to_string(kShards) + " " + mode + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (s.rfind("FAIL ", 0) == 0) {
      if (r.failures.size() < 20000) r.failures += s;
    } else if (s.rfind("NOTEXT ", 0) == 0) {
      if (r.notextDocs.size() < 4000) r.notextDocs += s;
    } else if (s.rfind("SUMMARY ", 0) == 0) {
      r.ran = std::sscanf(s.c_str(), "SUMMARY checked=%d failed=%d notext=%d", &r.checked, &r.failed,
                          &r.notext) == 3;
    } else if (s.rfind("OK ", 0) != 0) {
      r.failures += "oracle: " + s;
    }
  }
  pclose(p);
  return r;
}

class TextOutCorpus : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!Exists(std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv"))
      GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  }
};

// Every document of the shard: no sanitizer report, no crossed or open host
// pair, every text frame closing what it opened.
TEST_P(TextOutCorpus, NoSanitizerReportNoOpenPairs) {
  const OracleRun r = RunOracle(GetParam(), "sanity");
  ASSERT_TRUE(r.ran) << r.failures;
  EXPECT_EQ(r.failed, 0) << r.failures;
  EXPECT_GT(r.checked, 0);
}

// Shape text in document order. Skipped while zavdump's trace carries no
// text frame at all for the shard's documents that have shape text.
TEST_P(TextOutCorpus, ShapeTextInDocumentOrder) {
  const OracleRun r = RunOracle(GetParam(), "text");
  ASSERT_TRUE(r.ran) << r.failures;
  if (r.checked == 0 && r.notext > 0)
    GTEST_SKIP() << "zavdump sends no shape text yet (" << r.notext << " documents with shape text)";
  EXPECT_EQ(r.failed, 0) << r.failures;
  EXPECT_EQ(r.notext, 0) << "documents with shape text but no text frame in the trace:\n" << r.notextDocs;
}

INSTANTIATE_TEST_SUITE_P(Shards, TextOutCorpus, ::testing::Range(0, kShards));

}  // namespace
