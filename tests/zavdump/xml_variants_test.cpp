// zavdump over corpus documents whose XML parts are written again in an
// equivalent form by xml_variants.py (prefixes renamed, the default
// namespace moved, attributes reordered, quotes and white space, references,
// UTF-16 and Latin-1, comments, CDATA, ...): each trace and listing must equal
// the original document's. A sample of the corpus in shards; skips when the
// corpus is absent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "common/run_process.h"

namespace {

constexpr int kShards = 8;

bool HaveCorpus() {
  struct stat st;
  return stat((std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv").c_str(), &st) == 0;
}

class XmlVariants : public ::testing::TestWithParam<int> {};

TEST_P(XmlVariants, RewrittenPartsGiveTheSameTrace) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const std::string cmd = std::string(ZAV_PYTHON3) + " " + XML_VARIANTS + " --zavdump " + ZAVDUMP +
                          " --corpus " + ZAV_SHARED_DIR + "/corpus --shard " + std::to_string(GetParam()) +
                          " " + std::to_string(kShards) + " 2>&1";
  const zavtest::ScriptReport run = zavtest::RunScript(cmd, {"OK "});
  int checked = -1, failed = -1;
  std::sscanf(run.summary.c_str(), "SUMMARY checked=%d failed=%d", &checked, &failed);
  const std::string& failures = run.failures;
  ASSERT_GE(checked, 0) << "the rewriter did not finish:\n" << failures;
  EXPECT_EQ(failed, 0) << failures;
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, XmlVariants, ::testing::Range(0, kShards));

}  // namespace
